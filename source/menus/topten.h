// source/menus/topten.h
#pragma once
#include <cstdint>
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

// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
extern int32_t quick_start_score;
void record_quick_start_score(int32_t score);
void initialise_quick_start_score();
void do_top_ten();

} // namespace skarn
