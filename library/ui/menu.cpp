// library/ui/menu.cpp
#include "library/ui/menu.h"

#include "library/graphics/font.h"

namespace skarn {

const text_font* menu_font;

// The 16-bit font prints in the text colour; the palette font would ink black on every
// 16-bit screen.
void install_menu_font()
{
    menu_font = &rgb_5x9;
}

// Menus are not laid out yet.
void reset_menu_object(ui_object*) {}

} // namespace skarn
