// source/menus/topten.cpp
#include "source/menus/topten.h"

#include "source/menus/frontend.h"

namespace skarn {

ui_object* top_ten_screen;

void initialise_top_ten_screen()
{
    top_ten_screen = create_menu_screen("Top Ten Screen", "menuscrn\\topten.lbm", notify_top_ten_screen);
}

void initialise_top_ten() {}
void notify_top_ten_screen(ui_object*, event_record*) {}
void notify_quick_start_screen(ui_object*, event_record*) {}

} // namespace skarn
