// source/menus/topten.cpp
#include "source/menus/topten.h"

#include "source/calllog.h"

#include "source/menus/frontend.h"
#include "source/menus/qstart.h"

namespace skarn {

// Creates the top ten screen and adds an invincible toggle to the quick-start screen. The notify
// handlers are empty, and the score functions only note their calls.
ui_object* top_ten_screen;

// The quick-start screen has to be created first; otherwise the toggle pair is skipped and its two
// button pointers are left untouched.
void initialise_top_ten_screen()
{
    top_ten_screen = create_menu_screen("Top Ten Screen", "menuscrn\\topten.lbm", notify_top_ten_screen);
    // The quick-start screen's invincible pair; its last score and the rows come with the top ten.
    if (quick_start_screen)
        create_toggle_pair(quick_start_screen, "Invincible button on", "Invincible word", 200, "menuscrn\\QSinv.bmp",
                           notify_quick_start_invincible, notify_quick_start_invincible_word, &invincible_button,
                           &invincible_word_button);
}

void initialise_top_ten() {}
void notify_top_ten_screen(ui_object*, event_record*) {}
void notify_quick_start_screen(ui_object*, event_record*) {}

int32_t quick_start_score;

// The score argument is dropped; quick_start_score keeps its value.
void record_quick_start_score(int32_t) { note_call("record_quick_start_score"); }

void initialise_quick_start_score() { note_call("initialise_quick_start_score"); }
void do_top_ten() { note_call("do_top_ten"); }

} // namespace skarn
