// source/menus/topten.h
#pragma once
#include "library/system/event.h"

namespace skarn {

struct ui_object;

// The quick-start top ten: its screen, opened by no control.
extern ui_object* top_ten_screen;

// The screen alone: its rows, the last score and the invincible toggle on the quick-start
// screens come with the top ten table.
void initialise_top_ten_screen();
void initialise_top_ten();
void notify_top_ten_screen(ui_object* object, event_record* event);
void notify_quick_start_screen(ui_object* object, event_record* event);

} // namespace skarn
