// library/ui/uoaccess.cpp
#include "library/ui/uoaccess.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "library/debug/debug.h"
#include "library/system/mouse.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "library/ui/objman.h"
#include "library/ui/picture.h"
#include "library/ui/repaint.h"
#include "library/ui/utext.h"

namespace skarn {

// Holds the setters and getters for the state of a ui object. A setter stores into the object and,
// where the change shows, asks for a repaint, has the object tree rebuilt or sends an event.
// Corners are kept in absolute coordinates while callers mostly work relative to the parent, so
// parent_x1 and parent_y1 convert between the two. On/off properties share one flags word, written
// through set_flag and read through flag_word. Visibility is worked out by retree, so code that
// reads it first runs a rebuild that is still pending. The object itself is not checked for null.
static const char* const source_path = "\\library\\ui\\uoaccess";

// Lines 0 .. 8191 can be selected one by one.
static constexpr int32_t last_selectable_line = 8191;

// Any nonzero state counts as on, and the other bits of the word stay as they are.
static void set_flag(ui_object* o, uint32_t flag, int32_t on)
{
    if (on)
        o->flags |= flag;
    else
        o->flags &= ~flag;
}

// Sets the flag and says whether it changed.
static bool change_flag(ui_object* o, uint32_t flag, int32_t on)
{
    // Comparing the whole word is enough, since set_flag can alter only the bits named in flag.
    uint32_t before = o->flags;
    set_flag(o, flag, on);
    return o->flags != before;
}

// A set flag reads as -1, with all bits on, so callers should test for nonzero and not compare
// with 1.
static int32_t flag_word(const ui_object* o, uint32_t flag)
{
    return (o->flags & flag) ? -1 : 0;
}

// Skips the repaint when the value is already there. T is deduced from both arguments, so the
// value must have exactly the field's type.
template <typename T>
static void store_and_repaint(ui_object* o, T& word, T value)
{
    if (word == value)
        return;
    word = value;
    repaint_object(o, 0);
}

// The caller owns the copy and releases it with std::free. A null result means either a null text
// or no memory.
char* copy_text(const char* text)
{
    if (!text)
        return nullptr;
    // One more for the closing zero: "abc" takes 4 bytes.
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

// An object without a parent counts from 0, so its relative and absolute coordinates are the same.
static int32_t parent_x1(const ui_object* o) { return o->parent ? o->parent->x1 : 0; }
static int32_t parent_y1(const ui_object* o) { return o->parent ? o->parent->y1 : 0; }

// ---- Position and size ----

void set_object_position(ui_object* object, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The corners are relative to the parent. The size is the plain difference, as in
    // get_object_width: x1 = 10 and x2 = 30 make a width of 20.
    move_object(object, x1, y1);
    resize_object(object, x2 - x1, y2 - y1);
}

void set_object_position_clip(ui_object* object, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Placed first, because this turns the relative corners into the absolute ones that can be
    // compared with the parent's.
    set_object_position(object, x1, y1, x2, y2);
    const ui_object* p = object->parent;
    if (!p)
        return;
    // With a parent at 100 to 200, a request for 80 to 150 lands at 180 to 250 and is cut to 180
    // to 200.
    object->x1 = std::max(object->x1, p->x1);
    object->y1 = std::max(object->y1, p->y1);
    object->x2 = std::min(object->x2, p->x2);
    object->y2 = std::min(object->y2, p->y2);
    // The corners were written directly and not through move_object or resize_object, so the
    // rebuild has to be requested and run here.
    retree_pending = 1;
    retree();
}

void set_object_centre(ui_object* object, int32_t x, int32_t y)
{
    // Halves are cut to whole pixels: a width of 25 centred on x = 100 starts at 88.
    move_object(object, x - get_object_width(object) / 2, y - get_object_height(object) / 2);
}

// The object takes the rectangle (absolute) and says so with events 16 and 17 even where its
// place or size stayed.
static void take_area(ui_object* o, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Both answers are needed before the calls below, which overwrite the corners they are
    // compared with.
    bool moves = o->x1 != x1 || o->y1 != y1;
    bool resizes = get_object_width(o) != x2 - x1 || get_object_height(o) != y2 - y1;
    // move_object takes a place relative to the parent, so the parent's corner is subtracted from
    // the absolute one.
    move_object(o, x1 - parent_x1(o), y1 - parent_y1(o));
    // Sent from here only when the corner stayed; a real move leaves the event to move_object. The
    // size below is handled the same way.
    if (!moves)
        notify_event(o, ui_event_moved, 0, get_object_x(o), get_object_y(o));
    resize_object(o, x2 - x1, y2 - y1);
    if (!resizes)
        notify_event(o, ui_event_resized, 0, x2 - x1, y2 - y1);
}

// The root's parent area is the display.
static void parent_area(const ui_object* o, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2)
{
    if (o->parent) {
        *x1 = o->parent->x1;
        *y1 = o->parent->y1;
        *x2 = o->parent->x2;
        *y2 = o->parent->y2;
        return;
    }
    *x1 = video_screen_x_min;
    *y1 = video_screen_y_min;
    *x2 = video_screen_x_max;
    *y2 = video_screen_y_max;
}

void set_object_client_area(ui_object* object)
{
    int32_t x1, y1, x2, y2;
    parent_area(object, &x1, &y1, &x2, &y2);
    // Leaves one pixel free on each side: a parent from 0 to 100 gives 1 to 99, a width of 98.
    take_area(object, x1 + 1, y1 + 1, x2 - 1, y2 - 1);
}

void set_object_parent_area(ui_object* object)
{
    int32_t x1, y1, x2, y2;
    parent_area(object, &x1, &y1, &x2, &y2);
    take_area(object, x1, y1, x2, y2);
}

void auto_size_object(ui_object* object)
{
    // Looked up by type, which must be a valid index of the table. A type without a function keeps
    // its size.
    if (auto_size_function size = object_auto_size[object->type])
        size(object);
}

// Shifts the object back inside the parent without changing its size.
void fit_to_parent(ui_object* object)
{
    const ui_object* p = object->parent;
    if (!p)
        return;
    int32_t dx = 0, dy = 0;
    // The left edge is tested first, so an object that sticks out on both sides is lined up on the
    // left. With a parent from 0 to 100, an object at 90 to 120 gets dx = -20 and ends at 70 to
    // 100.
    if (object->x1 < p->x1)
        dx = p->x1 - object->x1;
    else if (object->x2 > p->x2)
        dx = p->x2 - object->x2;
    if (object->y1 < p->y1)
        dy = p->y1 - object->y1;
    else if (object->y2 > p->y2)
        dy = p->y2 - object->y2;
    move_object(object, get_object_x(object) + dx, get_object_y(object) + dy);
}

// ---- Scroll bars and numbers ----

void set_object_range(ui_object* object, int32_t min, int32_t max)
{
    // The slider position is not touched here; it is fitted to the range when set_object_slider is
    // next called.
    if (object->range_min == min && object->range_max == max)
        return;
    object->range_min = min;
    object->range_max = max;
    repaint_object(object, 0);
}

void set_object_slider(ui_object* object, int32_t position, int32_t size)
{
    // In a range of 0 to 50 a position of 70 is stored as 50. The size is taken as given.
    if (position < object->range_min)
        position = object->range_min;
    else if (position > object->range_max)
        position = object->range_max;
    // Compared after the clamp, so pushing on past an end that has been reached causes no further
    // repaint.
    if (object->slider_position == position && object->slider_size == size)
        return;
    object->slider_position = position;
    object->slider_size = size;
    repaint_object(object, 0);
}

// Texts and pictures follow a scroll bar; other types ignore it.
void scroll_object(ui_object* object, ui_object* scroll_bar)
{
    if (object->type == ui_type_text)
        scroll_text_object(object, scroll_bar);
    else if (object->type == ui_type_picture)
        scroll_picture_object(object, scroll_bar);
}

void set_object_units(ui_object* object, int32_t units) { object->units = units; }

// Below the minimum a value is raised to it; any other value is limited by the maximum.
static void clamp_value(ui_object* o)
{
    // Without an integer attached there is nothing to clamp, and the limits are just kept for
    // later. Otherwise the caller's own integer is rewritten: with a maximum of 3, a 5 becomes 3.
    if (o->value) {
        if (*o->value < o->min_value)
            *o->value = o->min_value;
        else if (*o->value > o->max_value)
            *o->value = o->max_value;
    }
    // The repaint goes to the parent, not to the object, and is asked for even when the value
    // stayed as it was.
    repaint_object(o->parent, 0);
}

void set_object_value(ui_object* object, int32_t* value)
{
    // Only the address is kept, so the integer must live as long as the object refers to it. It is
    // not clamped here; that happens when a limit is set.
    object->value = value;
    repaint_object(object->parent, 0);
}

void set_object_min_value(ui_object* object, int32_t min)
{
    // The clamp that follows works at once with both limits as they now stand, including the
    // maximum set earlier.
    object->min_value = min;
    clamp_value(object);
}

void set_object_max_value(ui_object* object, int32_t max)
{
    object->max_value = max;
    clamp_value(object);
}

// ---- State words ----

void set_object_on(ui_object* object, int32_t state)
{
    // An unchanged state sends no event, so a handler that sets the same state again does not set
    // itself off. States are compared as numbers, so 1 and -1 count as different.
    if (object->on == state)
        return;
    // Stored before the event goes out, so a handler that asks for the state gets the new one.
    object->on = state;
    repaint_object(object, 0);
    notify_event(object, ui_event_on_changed, state, 0, 0);
}

void set_object_colour(ui_object* object, uint32_t colour) { store_and_repaint(object, object->colour, colour); }
void set_object_item(ui_object* object, intptr_t item) { store_and_repaint(object, object->item, item); }

// Keeps the pointer in the same word as a number. get_object_item_object is meaningful only for
// items that were set as objects.
void set_object_item(ui_object* object, ui_object* item)
{
    set_object_item(object, reinterpret_cast<intptr_t>(item));
}

void set_object_interaction(ui_object* object, int32_t on) { set_flag(object, ui_interaction, on); }

void set_object_foreground(ui_object* object, int32_t on)
{
    if (on) {
        // Foreground and background exclude each other, so setting one clears the other in the
        // same step.
        object->flags = (object->flags | ui_foreground) & ~ui_background;
        object_top(object);
    } else {
        // Switching foreground off also sends the object to the back, but does not give it the
        // background flag.
        object->flags &= ~ui_foreground;
        object_back(object);
    }
}

void set_object_background(ui_object* object, int32_t on)
{
    if (on) {
        object->flags = (object->flags | ui_background) & ~ui_foreground;
        object_back(object);
    } else {
        // The mirror case: an object that stops being background is brought to the top.
        object->flags &= ~ui_background;
        object_top(object);
    }
}

void set_object_displayable(ui_object* object, int32_t on)
{
    // Brings displayed and the visible rectangle up to date before they are read below.
    if (retree_pending)
        retree();
    int32_t was_displayed = object->displayed;
    // Kept now because the rebuild works the visible rectangle out anew, and a hidden object's old
    // area still has to be repainted.
    int32_t old[4] = {object->visible_x1, object->visible_y1, object->visible_x2, object->visible_y2};
    // No change means no rebuild, no repaint and no event.
    if (!change_flag(object, ui_displayable, on))
        return;
    retree_pending = 1;
    retree();
    // Redraws what the object had covered. If it was not on display there is no such area.
    if (was_displayed)
        repaint_area(old[0], old[1], old[2], old[3], 0);
    repaint_object(object, 0);
    // The event carries 1 or 0, while get_object_displayable answers -1 or 0 for the same flag.
    notify_event(object, ui_event_displayable_changed, on ? 1 : 0, 0, 0);
    // The mouse has not moved, but the object under it may now be another one, so its current
    // position is passed in again.
    change_object(mouse_pointer_x, mouse_pointer_y);
}

void set_object_moveable(ui_object* object, int32_t on) { set_flag(object, ui_moveable, on); }
void set_object_selectable(ui_object* object, int32_t on) { set_flag(object, ui_selectable, on); }

void set_object_multiple_lines(ui_object* object, int32_t on)
{
    // Either way the earlier selection is dropped. Having a bitmap is what marks multiple
    // selection: without one, selected_line alone counts.
    std::free(object->selection_bitmap);
    object->selection_bitmap = nullptr;
    object->selection_size = 0;
    object->selected_line = 0;
    // Set in both modes, so switching multiple lines off leaves the object selectable.
    object->flags |= ui_selectable;
    if (!on)
        return;
    object->selection_bitmap = static_cast<uint8_t*>(std::calloc(8, 1));
    // If the memory is refused, pointer and size stay null and 0, and the object goes on with a
    // single selected line.
    if (object->selection_bitmap)
        object->selection_size = 8;
}

void set_object_clear(ui_object* object, int32_t on)
{
    if (change_flag(object, ui_clear, on))
        repaint_object(object, 0);
}

void set_object_part_palette(ui_object* object, int32_t word) { object->part_palette = word; }
void set_object_up_down(ui_object* object, int32_t on) { set_flag(object, ui_up_down, on); }
void set_object_move_right(ui_object* object, int32_t on) { set_flag(object, ui_move_right, on); }
void set_object_default_menu(ui_object* object, int32_t on) { set_flag(object, ui_default_menu, on); }
void set_object_default_action(ui_object* object, int32_t on) { set_flag(object, ui_default_action, on); }
void set_object_thread(ui_object* object, uint32_t thread) { object->thread = thread; }

void set_object_low_priority(ui_object* object)
{
    // A thread of 0 means none has been set, and the call does nothing. The thread therefore has
    // to be given before its priority.
    if (object->thread)
        set_thread_low_priority(object->thread);
}

void set_object_high_priority(ui_object* object)
{
    if (object->thread)
        set_thread_high_priority(object->thread);
}

// ---- Notification ----

// Event types past the mask's 32 bits reach no user function.
static uint32_t event_bit(int32_t event)
{
    // The range test also keeps the shift defined. Event 16 gives 65536, while event 40 or -1
    // gives 0.
    return event >= 0 && event < 32 ? 1u << event : 0;
}

void set_object_notify(ui_object* object, notify_function notify) { object->notify = notify; }
// Replaces the whole mask, so it goes before any set_object_notify_also: only 16, then also 17,
// leaves bits 16 and 17 set. An event without a bit leaves the mask empty.
void set_object_notify_only(ui_object* object, int32_t event) { object->event_mask = event_bit(event); }
void set_object_notify_also(ui_object* object, int32_t event) { object->event_mask |= event_bit(event); }
// For an event without a bit this masks with all ones and changes nothing.
void set_object_notify_not(ui_object* object, int32_t event) { object->event_mask &= ~event_bit(event); }
void set_object_notify_when_redraw(ui_object* object, int32_t on) { set_flag(object, ui_notify_when_redraw, on); }

void set_object_mouse(ui_object* object, mouse_pointer* pointer)
{
    object->mouse_pointer_shape = pointer;
    // The pointer on screen changes at once only when the mouse is on this object. Null shows the
    // arrow, but the field keeps the null and get_object_mouse_pointer returns it.
    if (mouse_object == object)
        set_mouse_pointer(pointer ? pointer : mp_arrow);
}

void set_object_screen(ui_object* object, screen_record* screen)
{
    // Repaints even when the same screen is set again; set_object_font does likewise for a font.
    object->own_screen = screen;
    repaint_object(object, 0);
}

void set_object_font(ui_object* object, const text_font* font)
{
    object->font = font;
    repaint_object(object, 0);
}

// ---- Texts ----

void set_object_text_selected_line(ui_object* object, int32_t line)
{
    // The line is stored without a range check. It decides what counts as selected only while
    // there is no bitmap.
    store_and_repaint(object, object->selected_line, line);
}

void set_object_text_justify(ui_object* object, int32_t on)
{
    set_flag(object, ui_justify, on);
    // Justifying changes the layout, so the lines worked out so far no longer count as valid, and
    // the view goes back to the first line.
    object->flags &= ~ui_lines_valid;
    object->start_line = 0;
    repaint_object(object, 0);
}

void set_object_text_colour(ui_object* object, uint32_t colour)
{
    // Texts use the object's second colour, separate from the one set_object_colour stores.
    object->second_colour = colour;
    repaint_object(object, 0);
}

// The bitmap grows to line / 8 + 8 bytes when the line's byte lies past it.
static bool grow_selection(ui_object* o, int32_t line)
{
    int32_t byte = line / 8;
    if (byte < o->selection_size && o->selection_bitmap)
        return true;
    int32_t size = byte + 8;
    // The result goes into its own variable, because on failure the old bitmap is still valid and
    // still belongs to the object. With no bitmap yet, realloc allocates a fresh one.
    uint8_t* grown = static_cast<uint8_t*>(std::realloc(o->selection_bitmap, static_cast<size_t>(size)));
    if (!grown)
        return false;
    int32_t kept = o->selection_bitmap ? o->selection_size : 0;
    std::memset(grown + kept, 0, static_cast<size_t>(size - kept));
    o->selection_bitmap = grown;
    o->selection_size = size;
    return true;
}

void set_object_text_set_line_selected(ui_object* object, int32_t line, int32_t on)
{
    if (line < 0 || line > last_selectable_line) {
        debug_log_fatal_long("Set Object Text Set Line Selected (%08x, %d, %d)", source_path, 1187,
                             static_cast<unsigned>(object_index(object)), line, on);
        return;
    }
    // Creates the bitmap if there is none, which turns a single selection into a multiple one even
    // when the line is being switched off. Without memory the selection stays as it was.
    if (!grow_selection(object, line))
        return;
    // Taken only after the growth, which may have moved the bitmap.
    uint8_t& byte = object->selection_bitmap[line / 8];
    uint8_t bit = static_cast<uint8_t>(128 >> (line % 8));
    uint8_t before = byte;
    if (on)
        byte |= bit;
    else
        byte &= static_cast<uint8_t>(~bit);
    if (byte != before)
        repaint_object(object, 0);
}

void set_object_text_shadowed(ui_object* object, int32_t on)
{
    store_and_repaint(object, object->shadowed, on);
}

// ---- Pictures (their types give these their effect) ----

void set_object_sprite(ui_object* object, const sprite_record* sprite)
{
    // The object refers to the caller's record and makes no copy, so the record has to stay valid
    // while it is set.
    object->sprite = sprite;
    repaint_object(object, 0);
}

// Unlike set_object_sprite, this and the setters below only store their value and ask for no
// repaint.
void set_object_picture_text(ui_object* object, int32_t on) { object->picture_transparent = on; }
void set_object_picture_start_line(ui_object* object, int32_t line) { object->picture_start_line = line; }
void set_object_picture_display_height(ui_object* object, int32_t lines) { object->picture_display_height = lines; }
// Takes no state: this and the next two can switch their flag on but not off.
void set_object_no_border(ui_object* object) { object->flags |= ui_no_border; }
void set_object_translucent_move(ui_object* object) { object->flags |= ui_translucent_move; }
void set_object_trans_sprite(ui_object* object) { object->flags |= ui_translucent_sprite; }
void set_object_active_key(ui_object* object, int32_t key) { object->active_key = key; }

// ---- Getters ----

int32_t get_object_x_min(const ui_object* object) { return object->x1; }
int32_t get_object_y_min(const ui_object* object) { return object->y1; }
int32_t get_object_x_max(const ui_object* object) { return object->x2; }
int32_t get_object_y_max(const ui_object* object) { return object->y2; }
// Relative to the parent's corner. With a parent at 100 and an object from 120 to 150, left is 20,
// right 50 and width 30.
int32_t get_object_x(const ui_object* object) { return object->x1 - parent_x1(object); }
int32_t get_object_y(const ui_object* object) { return object->y1 - parent_y1(object); }
int32_t get_object_left(const ui_object* object) { return object->x1 - parent_x1(object); }
int32_t get_object_top(const ui_object* object) { return object->y1 - parent_y1(object); }
int32_t get_object_right(const ui_object* object) { return object->x2 - parent_x1(object); }
int32_t get_object_bottom(const ui_object* object) { return object->y2 - parent_y1(object); }
// Turns an absolute coordinate into one counted from the object's own corner; it is negative to
// the left of the object.
int32_t get_object_relative_x(const ui_object* object, int32_t x) { return x - object->x1; }
int32_t get_object_relative_y(const ui_object* object, int32_t y) { return y - object->y1; }
int32_t get_object_width(const ui_object* object) { return object->x2 - object->x1; }
int32_t get_object_height(const ui_object* object) { return object->y2 - object->y1; }

// Gives the lowest edge of the direct children, counted from this object's top. With y1 = 50 and
// children ending at 80 and 120 the result is 70. Children that are not displayed count too.
int32_t get_object_children_bottom(const ui_object* object)
{
    if (!object->first_child)
        return 0;
    // Starts from a real child and not from 0, since absolute coordinates may be negative.
    int32_t bottom = object->first_child->y2;
    for (const ui_object* c = object->first_child; c; c = c->next_sibling)
        bottom = std::max(bottom, c->y2);
    return bottom - object->y1;
}

ui_object* get_object_parent(const ui_object* object) { return object->parent; }
int32_t get_object_on(const ui_object* object) { return object->on; }
uint32_t get_object_colour(const ui_object* object) { return object->colour; }
intptr_t get_object_item(const ui_object* object) { return object->item; }
ui_object* get_object_item_object(const ui_object* object) { return reinterpret_cast<ui_object*>(object->item); }
uint32_t get_object_thread(const ui_object* object) { return object->thread; }
mouse_pointer* get_object_mouse_pointer(const ui_object* object) { return object->mouse_pointer_shape; }
screen_record* get_object_screen(const ui_object* object) { return object->own_screen; }
const sprite_record* get_object_sprite(const ui_object* object) { return object->sprite; }
const text_font* get_object_font(const ui_object* object) { return object->font; }
// Hands out the object's own pointer and not a copy, so the caller must not free it.
const char* get_object_text(const ui_object* object) { return object->text; }
int32_t get_object_text_start_line(const ui_object* object) { return object->start_line; }
int32_t get_object_text_number_of_lines(const ui_object* object) { return object->line_count; }
int32_t get_object_text_selected_line(const ui_object* object) { return object->selected_line; }
int32_t get_object_part_palette(const ui_object* object) { return object->part_palette; }
int32_t get_object_active_key(const ui_object* object) { return object->active_key; }
int32_t get_object_range_min(const ui_object* object) { return object->range_min; }
int32_t get_object_range_max(const ui_object* object) { return object->range_max; }
int32_t get_object_slider_position(const ui_object* object) { return object->slider_position; }
// Returns the slider size, the second value given to set_object_slider, and not the width of the
// range.
int32_t get_object_slider_range(const ui_object* object) { return object->slider_size; }
int32_t get_object_min_value(const ui_object* object) { return object->min_value; }
int32_t get_object_max_value(const ui_object* object) { return object->max_value; }

int32_t get_object_interaction(const ui_object* object) { return flag_word(object, ui_interaction); }
int32_t get_object_foreground(const ui_object* object) { return flag_word(object, ui_foreground); }
int32_t get_object_background(const ui_object* object) { return flag_word(object, ui_background); }
int32_t get_object_displayable(const ui_object* object) { return flag_word(object, ui_displayable); }
int32_t get_object_moveable(const ui_object* object) { return flag_word(object, ui_moveable); }
int32_t get_object_selectable(const ui_object* object) { return flag_word(object, ui_selectable); }
int32_t get_object_clear(const ui_object* object) { return flag_word(object, ui_clear); }
int32_t get_object_default_menu(const ui_object* object) { return flag_word(object, ui_default_menu); }
int32_t get_object_default_action(const ui_object* object) { return flag_word(object, ui_default_action); }
int32_t get_object_text_justified(const ui_object* object) { return flag_word(object, ui_justify); }
int32_t get_object_up_down(const ui_object* object) { return flag_word(object, ui_up_down); }
int32_t get_object_move_right(const ui_object* object) { return flag_word(object, ui_move_right); }

int32_t get_object_displayed(ui_object* object)
{
    // Unlike get_object_displayable, which reads the object's own flag, this gives the state
    // worked out by retree, so a pending rebuild has to run first.
    if (retree_pending)
        retree();
    return object->displayed;
}

int32_t get_object_text_line_selected(const ui_object* object, int32_t line)
{
    // Without a bitmap there is a single selected line, and the answer is 1 or 0.
    if (!object->selection_bitmap)
        return line == object->selected_line;
    // Negative lines need their own test: -3 / 8 is 0 in C++, so the size test alone would let
    // them through. Lines past the bitmap count as not selected.
    if (line < 0 || line / 8 >= object->selection_size)
        return 0;
    return object->selection_bitmap[line / 8] & (128 >> (line % 8));
}

uint32_t get_object_notify_for_event(const ui_object* object, int32_t event)
{
    // The result is the event's bit and not 1; it is 0 for events outside 0 to 31.
    return object->event_mask & event_bit(event);
}

} // namespace skarn
