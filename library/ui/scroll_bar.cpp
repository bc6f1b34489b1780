// library/ui/scroll_bar.cpp
#include "library/ui/scroll_bar.h"

#include <algorithm>

#include "library/direct3d/colour.h"
#include "library/system/mouse.h"
#include "library/ui/box.h"
#include "library/ui/clip.h"
#include "library/ui/object.h"
#include "library/ui/objman.h"
#include "library/ui/picture.h"
#include "library/ui/repaint.h"
#include "library/ui/uoaccess.h"

namespace skarn {

// Both scroll bar kinds share one set of routines, which pick the x or y axis from the object's
// type. A press either grabs the thumb or starts a page step, and captures the mouse; moves and
// the release then go through the same notify routine until the capture is dropped. The grip
// offsets and state below are single globals, so they describe one press at a time, the one on
// captured_object. Drawing and hit testing use the same thumb calculation, so what is seen is what
// can be grabbed.
int32_t scroll_dx, scroll_dy;
// -1 for a press before the thumb, 1 for one after it, 0 while dragging; 0 is also the initial
// value, so it means a drag only while a bar is captured.
int32_t scroll_state;

static bool vertical(const ui_object* bar)
{
    return bar->type == ui_type_vertical_scroll_bar;
}

// The bar's first and last pixel along its length, and a point's coordinate along it.
static int32_t start_of(const ui_object* bar) { return vertical(bar) ? bar->y1 : bar->x1; }
static int32_t end_of(const ui_object* bar) { return vertical(bar) ? bar->y2 : bar->x2; }
static int32_t along(const ui_object* bar, const event_record* e) { return vertical(bar) ? e->y : e->x; }

// Works in 64 bits so wide ranges do not overflow. With a bar from 100 to 204, range 0 to 49,
// position 10 and size 20, inside is 100, the top is 102 + 10 * 100 / 50 = 122 and the
// proportional length is 40.
thumb_extent scroll_bar_thumb(const ui_object* bar)
{
    int64_t length_of_bar = static_cast<int64_t>(end_of(bar)) - start_of(bar);
    int64_t n = static_cast<int64_t>(bar->range_max) - bar->range_min + 1;
    // An inverted range would otherwise divide by zero or a negative count.
    if (n < 1)
        n = 1;
    int64_t inside = length_of_bar - 4;
    int64_t top = start_of(bar) + 2 + (static_cast<int64_t>(bar->slider_position) - bar->range_min) * inside / n;
    int64_t length = std::max<int64_t>(smallest_thumb, inside * bar->slider_size / n);
    int64_t bottom = top + length;
    int64_t limit = end_of(bar) - 2;
    // Near the end the thumb is cut short at the limit; if too little remains, its top is pulled
    // back to leave 12 pixels.
    if (bottom > limit) {
        bottom = limit;
        if (bottom - top < smallest_thumb)
            top = end_of(bar) - 14;
    }
    return {static_cast<int32_t>(top), static_cast<int32_t>(bottom)};
}

// The position travels in the third field, while y and time are copied from the causing event.
static void send(ui_object* bar, int32_t type, int32_t z, int32_t position, const event_record* from)
{
    event_record e = {type, z, position, from->y, from->time};
    notify(bar, &e);
}

static void press(ui_object* bar, const event_record* e)
{
    thumb_extent t = scroll_bar_thumb(bar);
    int32_t at = along(bar, e);
    // Where the thumb was gripped, kept so that release can put the pointer back on the same spot.
    scroll_dx = e->x - (vertical(bar) ? bar->x1 : t.top);
    scroll_dy = e->y - (vertical(bar) ? t.top : bar->y1);
    if (at < t.top) {
        scroll_state = -1;
    } else if (at > t.bottom) {
        scroll_state = 1;
    } else {
        // From here the pointer moves in range units along one line.
        scroll_state = 0;
        mouse_off();
        if (vertical(bar)) {
            set_mouse_area(0, bar->range_min, 0, bar->range_max);
            set_mouse_position(0, bar->slider_position);
        } else {
            set_mouse_area(bar->range_min, 0, bar->range_max, 0);
            set_mouse_position(bar->slider_position, 0);
        }
        bar->on = 1;
    }
    captured_object = bar;
}

// The event's coordinate is already a range value, because press confined the pointer to the
// range, so no pixel conversion is needed.
static void drag_to(ui_object* bar, const event_record* e)
{
    set_object_slider(bar, along(bar, e), bar->slider_size);
    send(bar, ui_event_slider_dragged, 0, bar->slider_position, e);
    repaint_object(bar, 0);
}

static void release(ui_object* bar, const event_record* e)
{
    captured_object = nullptr;
    if (scroll_state == 0) {
        // The last position must be taken before the mouse area is reset, and the thumb measured
        // after it, so the pointer reappears where the thumb ended up.
        drag_to(bar, e);
        reset_mouse_area();
        thumb_extent t = scroll_bar_thumb(bar);
        if (vertical(bar))
            set_mouse_position(bar->x1 + scroll_dx, t.top + scroll_dy);
        else
            set_mouse_position(t.top + scroll_dx, bar->y1 + scroll_dy);
        mouse_on();
    } else if (pointer_over(bar, e)) {
        // A page step happens on release, and only over the bar. With position 95, size 10 and
        // maximum 100, it stops at 100.
        int32_t position = scroll_state < 0 ? std::max(bar->range_min, bar->slider_position - bar->slider_size)
                                            : std::min(bar->range_max, bar->slider_position + bar->slider_size);
        set_object_slider(bar, position, bar->slider_size);
        send(bar, ui_event_activated, scroll_state, bar->slider_position, e);
        repaint_object(bar, 0);
    }
    bar->on = 0;
}

// While captured, further presses are ignored, as are moves during a page press.
static void notify_scroll_bar(ui_object* bar, event_record* event)
{
    if (captured_object != bar) {
        if (event->type == ui_event_mouse_button && event->z == 1)
            press(bar, event);
        return;
    }
    if (event->type == ui_event_mouse_move && scroll_state == 0)
        drag_to(bar, event);
    else if (event->type == ui_event_mouse_button && event->z == 0)
        release(bar, event);
}

void notify_vertical_scroll_bar(ui_object* bar, event_record* event) { notify_scroll_bar(bar, event); }
void notify_horizontal_scroll_bar(ui_object* bar, event_record* event) { notify_scroll_bar(bar, event); }

// ---- Drawing ----

static uint16_t grey(int32_t level)
{
    return GetRGBColour(level, level, level);
}

static void draw_scroll_bar(ui_object* bar)
{
    bool translucent = parent_moves_translucently(bar);
    if (!(bar->flags & ui_clear)) {
        if (translucent)
            fill_translucent_clipped_block(bar->x1, bar->y1, bar->x2, bar->y2);
        else
            fill_clipped_rgb_block(bar->x1, bar->y1, bar->x2, bar->y2, grey(50));
    }
    draw_clipped_inv_surround(bar->x1, bar->y1, bar->x2, bar->y2);

    // The thumb, with ridges across it every 3 pixels.
    thumb_extent t = scroll_bar_thumb(bar);
    bool v = vertical(bar);
    int32_t x1 = v ? bar->x1 + 2 : t.top, y1 = v ? t.top : bar->y1 + 2;
    int32_t x2 = v ? bar->x2 - 2 : t.bottom, y2 = v ? t.bottom : bar->y2 - 2;
    if (!translucent)
        fill_clipped_rgb_block(x1, y1, x2, y2, grey(100));
    // A thumb from 190 to 202 gets ridges at 194 and 197.
    for (int32_t r = t.top + 4; r < t.bottom - 4; r += 3) {
        if (v)
            draw_clipped_surround(bar->x1 + 4, r, bar->x2 - 4, r + 1);
        else
            draw_clipped_surround(r, bar->y1 + 4, r + 1, bar->y2 - 4);
    }
    draw_clipped_surround(x1, y1, x2, y2);
}

void draw_ui_vertical_scroll_bar(ui_object* bar) { draw_scroll_bar(bar); }
void draw_ui_horizontal_scroll_bar(ui_object* bar) { draw_scroll_bar(bar); }

} // namespace skarn
