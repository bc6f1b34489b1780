// library/ui/number.h
#pragma once
#include <cstdint>

#include "library/system/event.h"

namespace skarn {

struct ui_object;

// ---- Numbers (type 15): one decimal digit of the caller's integer. A field is a row of
//      sibling numbers sharing the integer, with units 1, 10, 100 ... A click expands a digit
//      by number_zone pixels above and below; holding the button in the upper (lower) zone
//      steps the value up (down) by the units at once, again after 100 ticks and then every 20,
//      within the minimum and the maximum. Each step sends event 13 and the release event 15
//      (z the value) when the press changed it. The right button offers the digits 0 to 9. ----

constexpr int32_t number_zone = 12;
constexpr int32_t number_first_repeat = 100;   // ticks from the press to the first repeat
constexpr int32_t number_repeat = 20;          // ticks between repeats

// Where the press in progress is: 0 the up zone, 1 the down zone, 2 pressed while collapsed,
// 3 idle or the middle.
enum : int32_t {
    number_click_up = 0,
    number_click_down = 1,
    number_click_expanding = 2,
    number_click_idle = 3,
};

extern int32_t last_on_number;      // the on state before the press
extern int32_t last_time;           // when the next repeat is due, in ticks
extern int32_t number_has_moved;    // the value changed during this press
extern int32_t last_click;

void notify_number(ui_object* number, event_record* event);
void notify_number_menu(ui_object* menu, event_record* event);
// Expands the number and collapses every other expanded number of its parent.
void do_number_push(ui_object* number);
// Collapses every expanded number of the number's parent, the number too.
void do_number_pop(ui_object* number);
void draw_ui_number(ui_object* number);

} // namespace skarn
