// library/ui/scroll_bar.h
#pragma once
#include <cstdint>

#include "library/system/event.h"

namespace skarn {

struct ui_object;

// ---- Scroll bars: vertical (type 13) and horizontal (type 14), mirror images of each other.
//      A range (minimum, maximum), a slider position within it and a slider size (the page).
//      A press beside the thumb pages by the size on its release over the bar (event 13, z -1
//      or 1, x the new position); dragging the thumb moves the position with the pointer
//      (event 14, x the position, for every move and once more on the release). During the
//      drag the mouse itself counts in range units: it is held to column 0 (row 0 for the
//      horizontal bar) and to the range, and put back where it grabbed the thumb afterwards. ----

constexpr int32_t smallest_thumb = 12;

extern int32_t scroll_dx, scroll_dy;   // the press point less the thumb's corner
// -1 paging up or left, 1 paging down or right, 0 dragging.
extern int32_t scroll_state;

// The thumb's first and last pixel along the bar (y for the vertical bar, x for the horizontal).
struct thumb_extent {
    int32_t top, bottom;
};
thumb_extent scroll_bar_thumb(const ui_object* bar);

void notify_vertical_scroll_bar(ui_object* bar, event_record* event);
void notify_horizontal_scroll_bar(ui_object* bar, event_record* event);
void draw_ui_vertical_scroll_bar(ui_object* bar);
void draw_ui_horizontal_scroll_bar(ui_object* bar);

} // namespace skarn
