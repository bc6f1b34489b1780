// library/ui/menu.h
#pragma once

namespace skarn {

struct text_font;
struct ui_object;

extern const text_font* menu_font;  // the font of menu texts

void install_menu_font();
// A new menu lays its texts and lines out from the top again.
void reset_menu_object(ui_object* menu);

} // namespace skarn
