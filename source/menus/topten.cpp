// source/menus/topten.cpp
#include "source/menus/topten.h"

#include "source/calllog.h"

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

int32_t quick_start_score;

void record_quick_start_score(int32_t) { note_call("record_quick_start_score"); }

void initialise_quick_start_score() { note_call("initialise_quick_start_score"); }
void do_top_ten() { note_call("do_top_ten"); }

} // namespace skarn
