// library/ui/number.cpp
#include "library/ui/number.h"

#include <cstring>

#include "library/direct3d/colour.h"
#include "library/graphics/font.h"
#include "library/ui/box.h"
#include "library/ui/clip.h"
#include "library/ui/menu.h"
#include "library/ui/object.h"
#include "library/ui/objman.h"
#include "library/ui/picture.h"
#include "library/ui/repaint.h"
#include "library/ui/uoaccess.h"
#include "library/ui/utext.h"

namespace skarn {

// Handles and draws one decimal digit of an integer shared by a row of sibling objects. A left
// press in notify_number captures the object; while it is captured, ticks repeat the step, moves
// choose the zone again and the release commits the value and ends the capture. The globals below
// describe that single press, whichever digit holds it. A right press opens a menu instead, and
// notify_number_menu writes the chosen digit into the integer.
int32_t last_on_number;
int32_t last_time;
int32_t number_has_moved;
int32_t last_click = number_click_idle;

static const char number_picture[] = "uidata\\smllest1.bmp";

// Every number shows the same picture, whatever its file name was.
static void force_picture(ui_object* o)
{
    // Tested first because this runs at each draw, and a null name must not reach strcmp.
    if (!o->picture_file_name || std::strcmp(o->picture_file_name, number_picture) != 0)
        set_object_picture_file(o, number_picture);
}

static int32_t value_of(const ui_object* o)
{
    return o->value ? *o->value : 0;
}

static int32_t units_of(const ui_object* o)
{
    // The result is a divisor elsewhere, so units that were not set count as 1.
    return o->units > 0 ? o->units : 1;
}

// Below the minimum gives the minimum, anything else at most the maximum.
static int32_t limited(const ui_object* o, int64_t v)
{
    // The 64-bit argument lets callers add units near the ends of the int32_t range without
    // wrapping. The minimum is tested first, so it wins if the two limits cross.
    if (v < o->min_value)
        return o->min_value;
    return v > o->max_value ? o->max_value : static_cast<int32_t>(v);
}

static void store_value(ui_object* o, int32_t v)
{
    if (o->value)
        *o->value = v;
    // The whole parent is repainted because a carry changes other digits: 9 to 10 alters the tens
    // as well.
    repaint_object(o->parent, 0);
}

// One step of the units in the zone of the press; true when the zone steps at all.
static bool step(ui_object* o, int32_t zone, const event_record* e)
{
    if (zone != number_click_up && zone != number_click_down)
        return false;
    int64_t units = zone == number_click_up ? units_of(o) : -static_cast<int64_t>(units_of(o));
    int32_t v = limited(o, value_of(o) + units);
    store_value(o, v);
    notify_with(o, ui_event_activated, v, e);
    // A step held back by a limit counts too, so the release still sends the commit event.
    number_has_moved = 1;
    return true;
}

// The zone of a pointer over the number, the expanding press kept.
static int32_t zone_at(const ui_object* o, int32_t y)
{
    if (y < o->y1 + number_zone)
        return number_click_up;
    if (y > o->y2 - number_zone)
        return number_click_down;
    return last_click == number_click_expanding ? number_click_expanding : number_click_idle;
}

// Grows (or shrinks) the number by a zone above and below.
static void set_expanded(ui_object* o, int32_t on)
{
    // Without this test a second call with the same state would grow or shrink the number again.
    if (o->on == on)
        return;
    int32_t zone = on ? number_zone : -number_zone;
    set_object_on(o, on);
    // Top 100 and height 20 become top 88 and height 44, so the middle stays where the collapsed
    // digit was.
    move_object(o, get_object_left(o), get_object_top(o) - zone);
    resize_object(o, get_object_width(o), get_object_height(o) + 2 * zone);
}

static void collapse_siblings(ui_object* o, bool keep_this_one)
{
    ui_object* first = o->parent ? o->parent->first_child : o;
    for (ui_object* c = first; c; c = c->next_sibling)
        if (c->type == ui_type_number && c->on && !(keep_this_one && c == o))
            set_expanded(c, 0);
}

void do_number_push(ui_object* number)
{
    collapse_siblings(number, true);
    set_expanded(number, 1);
}

void do_number_pop(ui_object* number)
{
    collapse_siblings(number, false);
}

static void press(ui_object* o, event_record* e)
{
    captured_object = o;
    last_on_number = o->on;
    last_time = e->time + number_first_repeat;
    number_has_moved = 0;
    if (o->on) {
        last_click = zone_at(o, e->y);
        // A press on an expanded digit must not inherit the expanding state from an earlier press
        // that never reached release; in the middle it counts as idle.
        if (last_click == number_click_expanding)
            last_click = number_click_idle;
        step(o, last_click, e);
    } else {
        last_click = number_click_expanding;
    }
    do_number_push(o);
}

static void open_digit_menu(ui_object* o, const event_record* e)
{
    last_click = number_click_idle;
    do_number_pop(o);
    create_menu(o, e->x, e->y,
                {tag_menu_text, 0, "0", tag_menu_text, 1, "1", tag_menu_text, 2, "2", tag_menu_text, 3, "3",
                 tag_menu_text, 4, "4", tag_menu_text, 5, "5", tag_menu_text, 6, "6", tag_menu_text, 7, "7",
                 tag_menu_text, 8, "8", tag_menu_text, 9, "9", tag_notify, notify_number_menu, 0});
}

static void release(ui_object* o, const event_record* e)
{
    captured_object = nullptr;
    if (number_has_moved)
        notify_with(o, ui_event_value_committed, value_of(o), e);
    // A press that expanded the digit, or one ending in a zone, leaves it expanded. Ending in the
    // middle of a digit that was already expanded, or outside it, collapses it.
    if (pointer_over(o, e) && last_click != number_click_idle) {
        last_click = number_click_idle;
    } else {
        do_number_pop(o);
        last_click = number_click_idle;
    }
    repaint_object(o, 0);
}

void notify_number(ui_object* number, event_record* event)
{
    if (event->type == ui_event_displayable_changed) {
        force_picture(number);
        if (event->z == 0)
            destroy_screen_for_object(number);
        else
            load_object_picture_file(number);
        return;
    }
    if (captured_object != number) {
        if (event->type != ui_event_mouse_button)
            return;
        if (event->z == 1)
            press(number, event);
        else if (event->z == 2)
            open_digit_menu(number, event);
        return;
    }
    switch (event->type) {
    case ui_event_tick:
        // Ticks count in words that wrap; the difference tells which comes first.
        if (static_cast<int32_t>(static_cast<uint32_t>(event->time) - static_cast<uint32_t>(last_time)) > 0) {
            last_time = event->time + number_repeat;
            step(number, last_click, event);
        }
        break;
    case ui_event_mouse_move:
        // Leaving the number pauses the repeats, and returning to a zone resumes them. It also
        // drops the expanding state.
        last_click = pointer_over(number, event) ? zone_at(number, event->y) : number_click_idle;
        break;
    case ui_event_mouse_button:
        if (event->z == 0)
            release(number, event);
        break;
    default:
        break;
    }
}

void notify_number_menu(ui_object* menu, event_record* event)
{
    if (event->type != ui_event_activated)
        return;
    ui_object* o = get_object_item_object(menu);
    // The number may have been destroyed while its menu was open.
    if (!object_alive(o))
        return;
    int64_t units = units_of(o);
    int64_t v = value_of(o);
    // Takes units off until this digit is 0, leaving the lower ones alone: 47 with units 10 goes
    // down to 7, and choosing 3 then gives 37.
    for (int32_t k = 0; k < 10 && (v / units) % 10 != 0; k++)
        v -= units;
    int32_t chosen = limited(o, v + event->z * units);
    store_value(o, chosen);
    notify_with(o, ui_event_activated, chosen, event);
    notify_with(o, ui_event_value_committed, chosen, event);
}

void draw_ui_number(ui_object* number)
{
    force_picture(number);
    load_object_picture_file(number);
    if (parent_moves_translucently(number)) {
        draw_translucent_move(number);
        return;
    }
    const screen_record* s = number->own_screen;
    int32_t text_y = number->y1 + 3;
    if (number->on) {
        draw_object_screen(s, number->x1, number->y1, number->x2, number->y1 + number_zone, 0);
        draw_object_screen(s, number->x1, number->y2 - number_zone, number->x2, number->y2, 0);
        // Skips the upper zone, so the digit does not shift on screen when the number expands.
        text_y += number_zone;
    } else {
        draw_object_screen(s, number->x1, number->y1, number->x2, number->y2, 0);
    }
    int32_t digit = (value_of(number) / units_of(number)) % 10;
    // The remainder keeps the sign of the value: -47 with units 10 gives -4, drawn as 4.
    char text[2] = {static_cast<char>('0' + (digit < 0 ? -digit : digit)), 0};
    draw_text_shadowed(&rgb_5x9, text, number->x1 + 3, text_y, GetRGBColour(255, 255, 255), 0);
}

} // namespace skarn
