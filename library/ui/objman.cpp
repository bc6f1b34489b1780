// library/ui/objman.cpp
#include "library/ui/objman.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "library/debug/debug.h"
#include "library/graphics/font.h"
#include "library/system/keyboard.h"
#include "library/system/mouse.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "library/ui/menu.h"
#include "library/ui/repaint.h"

namespace skarn {

ui_object* mouse_object;
ui_object* keyboard_object;
ui_object* joystick_object;
ui_object* captured_object;

object_redraw object_redraws[max_objects];
int32_t object_count;
int32_t max_object_count;
int32_t retree_count;
int32_t retree_pending;

int32_t cursor_x, cursor_y;
int32_t cursor_flag;
int32_t cursor_on;
int32_t cursor_flash;

static constexpr uint32_t object_manager_priority = 50;
static constexpr uint32_t object_manager_stack = 8192;
static constexpr int32_t cursor_flash_time = 50;    // clock units between the phases
static constexpr int32_t resize_box_inset = 15;     // from the right and bottom edges
static constexpr int32_t key_alt_s = KEY_ALT | 0x1F;

// ---- The Object Manager ----

void install_object_manager()
{
    install_menu_font();
    register_key(key_alt_s, do_screen_shot);
    set_display_screen_active();
    create_thread("Object Manager", object_manager, object_manager_stack);
    create_thread("Update Screen", update_screen_thread, 0);
    create_thread("Display Screen", display_screen_thread, 0);
    create_thread("Cursor Flash", cursor_flash_thread, 0);
    register_exit(destroy_root_object);
}

int32_t check_active_key(const event_record*)
{
    return 0;
}

void dispatch_event(event_record* e)
{
    if (!captured_object && e->type == ui_event_mouse_move)
        change_object(e->x, e->y);
    ui_object* target;
    if (e->type == ui_event_key) {
        if (do_key_event(e) || check_active_key(e))
            return;
        target = keyboard_object;
    } else if (e->type >= ui_event_joystick_first && e->type <= ui_event_joystick_last) {
        target = joystick_object;
    } else {
        target = captured_object ? captured_object : mouse_object;
    }
    notify(target, e);
}

// It sleeps on the queue's pending count, which it holds one higher while it handles an event:
// whoever waits for it to go idle sees it busy until the handler is done.
void object_manager()
{
    std::atomic_ref<int32_t> pending(db_16bit.events_queued);
    set_priority(object_manager_priority);
    sleep_on(&db_16bit.events_queued);
    for (;;) {
        event_record e;
        if (!get_event(&e)) {
            update_mouse_pointer();
            yield();
            continue;
        }
        pending.fetch_add(1);
        dispatch_event(&e);
        pending.fetch_sub(1);
        quick_yield();
    }
}

// ---- Delivery ----

void notify(ui_object* object, event_record* event)
{
    if (!object_exists(object))
        return;
    if (event->type == ui_event_mouse_button && event->z == 1) {
        const ui_object* parent = object->parent;
        if (!parent || parent->item != ui_item_keep_order)
            object_top(object);
        if (object->thread)
            set_thread_high_priority(object->thread);
    } else if (object->thread) {
        set_thread_higher_priority(object->thread);
    }
    if (object->flags & ui_default_action) {
        if (notify_function handler = object_notify[object->type])
            handler(object, event);
    }
    // The handler may have destroyed the object outright.
    if (!object_exists(object))
        return;
    uint32_t bit = event->type >= 0 && event->type < 32 ? 1u << event->type : 0;
    if (object->notify && !(object->flags & ui_destroy_soon) && (object->event_mask & bit))
        object->notify(object, event);
    if (object_exists(object) && (object->flags & ui_destroy_soon)) {
        object->flags &= ~ui_destroy_soon;
        destroy_object(object);
    }
}

void notify_event(ui_object* object, int32_t type, int32_t z, int32_t x, int32_t y)
{
    event_record e = {type, z, x, y, type == ui_event_redraw ? 0 : fast_clock()};
    notify(object, &e);
}

// ---- Visible areas and the drawing list ----

// A full pool is more than the second-level cache holds. Records are taken from the front of
// the pool, so those that the walk meets next mostly lie a little further on: they are asked
// for ahead, the three lines that the walk reads of each. Past the end of the pool a prefetch
// does nothing, so the address is not checked.
static void prefetch_ahead(const ui_object* o)
{
    uintptr_t p = reinterpret_cast<uintptr_t>(o) + 20 * sizeof(ui_object);
    __builtin_prefetch(reinterpret_cast<const void*>(p + offsetof(ui_object, first_child)));
    __builtin_prefetch(reinterpret_cast<const void*>(p + offsetof(ui_object, visible_y2)));
    __builtin_prefetch(reinterpret_cast<const void*>(p + offsetof(ui_object, flags)));
}

// The four words of a rectangle (x1, y1, x2, y2) worked on at once.
typedef int32_t rectangle_words __attribute__((vector_size(16)));
typedef uint64_t rectangle_halves __attribute__((vector_size(16)));
static_assert(offsetof(ui_object, y2) == offsetof(ui_object, x1) + 12);
static_assert(offsetof(ui_object, visible_y2) == offsetof(ui_object, visible_x1) + 12);
static_assert(offsetof(object_redraw, y2) == 12);

static rectangle_words load_words(const void* record, size_t offset)
{
    rectangle_words w;
    std::memcpy(&w, static_cast<const char*>(record) + offset, sizeof w);
    return w;
}

static void store_words(void* record, size_t offset, rectangle_words w)
{
    std::memcpy(static_cast<char*>(record) + offset, &w, sizeof w);
}

static bool any_set(rectangle_words mask)
{
#if defined(__SSE2__)
    return _mm_movemask_epi8(reinterpret_cast<__m128i>(mask)) != 0;
#else
    rectangle_halves h = reinterpret_cast<rectangle_halves>(mask);
    return (h[0] | h[1]) != 0;
#endif
}

static bool differ(rectangle_words a, rectangle_words b)
{
#if defined(__SSE2__)
    return _mm_movemask_epi8(reinterpret_cast<__m128i>(a == b)) != 0xFFFF;
#else
    return any_set(a != b);
#endif
}

// Each walk first links the previous-sibling words, then visits the siblings from the back.
// The records' words are written only where they change, so that an unchanged tree leaves
// their lines clean.
static ui_object* link_siblings(ui_object* first)
{
    ui_object* last = nullptr;
    for (ui_object* s = first; s; s = s->next_sibling) {
        if (s->previous_sibling != last)
            s->previous_sibling = last;
        last = s;
    }
    return last;
}

static void hide_subtree(ui_object* first)
{
    for (ui_object* s = link_siblings(first); s; s = s->previous_sibling) {
        s->displayed = 0;
        if (s->first_child)
            hide_subtree(s->first_child);
    }
}

// Appends the shown siblings and their subtrees from `out` on; returns the new end of the list.
static object_redraw* show_siblings(ui_object* first, rectangle_words clip, object_redraw* out)
{
    constexpr rectangle_words bottom_right = {0, 0, -1, -1};
    for (ui_object* s = link_siblings(first); s; s = s->previous_sibling) {
        rectangle_words r = load_words(s, offsetof(ui_object, x1));
        // Apart when x1 > clip x2, y1 > clip y2, clip x1 > x2 or clip y1 > y2.
        rectangle_words near = __builtin_shufflevector(r, clip, 0, 1, 4, 5);
        rectangle_words far = __builtin_shufflevector(clip, r, 2, 3, 6, 7);
        if (!(s->flags & ui_displayable) || any_set(near > far)) {
            s->displayed = 0;
            if (s->first_child)
                hide_subtree(s->first_child);
            continue;
        }
        prefetch_ahead(s);
        // The greater top-left and the lesser bottom-right corner.
        rectangle_words keep = (r > clip) ^ bottom_right;
        rectangle_words visible = clip ^ ((r ^ clip) & keep);
        if (s->displayed != 1)
            s->displayed = 1;
        if (differ(load_words(s, offsetof(ui_object, visible_x1)), visible))
            store_words(s, offsetof(ui_object, visible_x1), visible);
        if (out < object_redraws + max_objects) {
            store_words(out, 0, visible);
            out->object = s;
            out++;
        }
        if (s->first_child)
            out = show_siblings(s->first_child, visible, out);
    }
    return out;
}

void tree(ui_object* first, int32_t visible, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (visible)
        object_count = static_cast<int32_t>(
            show_siblings(first, rectangle_words{x1, y1, x2, y2}, object_redraws + object_count) - object_redraws);
    else
        hide_subtree(first);
}

void retree()
{
    object_count = 0;
    if (root_object)
        tree(root_object, 1, video_screen_x_min, video_screen_y_min, video_screen_x_max, video_screen_y_max);
    max_object_count = std::max(max_object_count, object_count);
    retree_pending = 0;
    retree_count++;
}

ui_object* get_object_at(int32_t x, int32_t y)
{
    if (retree_pending)
        retree();
    // The list's own rectangle first: the flags lie in the records, spread over the pool.
    for (int32_t i = object_count - 1; i >= 0; i--) {
        const object_redraw& r = object_redraws[i];
        if (x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2 && (r.object->flags & ui_interaction))
            return r.object;
    }
    return nullptr;
}

void change_object(int32_t x, int32_t y)
{
    if (captured_object)
        return;
    ui_object* now = get_object_at(x, y);
    if (now == mouse_object)
        return;
    notify_event(mouse_object, ui_event_pointer_left, 0, x, y);
    // A leave handler may have destroyed the object entered.
    if (!object_alive(now))
        now = nullptr;
    notify_event(now, ui_event_pointer_entered, 0, x, y);
    if (!object_alive(now))
        now = nullptr;
    mouse_object = now;
    mouse_pointer* shape = now ? now->mouse_pointer_shape : nullptr;
    set_mouse_pointer(shape ? shape : mp_arrow);
}

// ---- Moving and sizing ----

static void repaint_visible(const ui_object* o)
{
    if (o->displayed)
        repaint_area(o->visible_x1, o->visible_y1, o->visible_x2, o->visible_y2, 1);
}

void move_object_relative(ui_object* object, int32_t dx, int32_t dy)
{
    object->x1 += dx;
    object->x2 += dx;
    object->y1 += dy;
    object->y2 += dy;
    object->visible_x1 += dx;
    object->visible_x2 += dx;
    object->visible_y1 += dy;
    object->visible_y2 += dy;
    for (ui_object* c = object->first_child; c; c = c->next_sibling)
        move_object_relative(c, dx, dy);
}

void move_object(ui_object* object, int32_t x, int32_t y)
{
    int32_t px = object->parent ? object->parent->x1 : 0;
    int32_t py = object->parent ? object->parent->y1 : 0;
    int32_t dx = px + x - object->x1;
    int32_t dy = py + y - object->y1;
    if (dx == 0 && dy == 0)
        return;
    if (retree_pending)
        retree();
    repaint_visible(object);
    move_object_relative(object, dx, dy);
    retree_pending = 1;
    retree();
    repaint_visible(object);
    notify_event(object, ui_event_moved, 0, object->x1 - px, object->y1 - py);
}

void resize_object(ui_object* object, int32_t width, int32_t height)
{
    if (object->x2 - object->x1 == width && object->y2 - object->y1 == height)
        return;
    object->flags |= ui_resized;
    if (object->displayed) {
        repaint_area(object->visible_x1, object->visible_y1, object->visible_x2, object->visible_y2, 1);
        repaint_area(object->x1, object->y1, object->x1 + width, object->y1 + height, 1);
    }
    object->x2 = object->x1 + width;
    object->y2 = object->y1 + height;
    for (ui_object* c = object->first_child; c; c = c->next_sibling)
        if (c->type == ui_type_resize_box)
            move_object(c, width - resize_box_inset, height - resize_box_inset);
    retree_pending = 1;
    notify_event(object, ui_event_resized, 0, width, height);
}

// ---- Z-order: foreground siblings at the head, background ones at the tail ----

static ui_object* predecessor(const ui_object* o)
{
    ui_object* before = nullptr;
    for (ui_object* s = o->parent->first_child; s && s != o; s = s->next_sibling)
        before = s;
    return before;
}

static void unlink_sibling(ui_object* o)
{
    ui_object* before = predecessor(o);
    if (before)
        before->next_sibling = o->next_sibling;
    else if (o->parent->first_child == o)
        o->parent->first_child = o->next_sibling;
    o->next_sibling = nullptr;
}

// Inserts after `before`, or at the head for null.
static void insert_after(ui_object* o, ui_object* before)
{
    ui_object* parent = o->parent;
    if (before) {
        o->next_sibling = before->next_sibling;
        before->next_sibling = o;
    } else {
        o->next_sibling = parent->first_child;
        parent->first_child = o;
    }
}

// The last of the foreground siblings at the head of the list, or null.
static ui_object* last_foreground(const ui_object* parent)
{
    ui_object* last = nullptr;
    for (ui_object* s = parent->first_child; s && (s->flags & ui_foreground); s = s->next_sibling)
        last = s;
    return last;
}

// The sibling before the first one that matches, or the last sibling when none does.
template <typename Match>
static ui_object* before_first(const ui_object* parent, Match match)
{
    ui_object* before = nullptr;
    for (ui_object* s = parent->first_child; s; s = s->next_sibling) {
        if (match(s))
            return before;
        before = s;
    }
    return before;
}

static bool only_child(const ui_object* o)
{
    return o->parent->first_child == o && !o->next_sibling;
}

// Both raise the parent first; the root (or nothing) only marks the tree. Null when nothing
// more is to be done.
static ui_object* raise_parent(ui_object* object)
{
    if (!object)
        return nullptr;
    if (!object->parent) {
        retree_pending = 1;
        return nullptr;
    }
    object_top(object->parent);
    return object->parent;
}

void object_top(ui_object* object)
{
    ui_object* parent = raise_parent(object);
    if (!parent || only_child(object))
        return;
    ui_object* was_after = predecessor(object);
    unlink_sibling(object);
    ui_object* after;
    if (object->flags & ui_foreground)
        after = nullptr;
    else if (object->flags & ui_background)
        after = before_first(parent, [](const ui_object* s) { return (s->flags & ui_background) != 0; });
    else
        after = last_foreground(parent);
    insert_after(object, after);
    if (after != was_after) {
        retree_pending = 1;
        repaint_object(object, 0);
    }
}

void object_back(ui_object* object)
{
    ui_object* parent = raise_parent(object);
    if (!parent)
        return;
    if (!only_child(object)) {
        unlink_sibling(object);
        ui_object* after;
        if (object->flags & ui_foreground)
            after = last_foreground(parent);
        else if (object->flags & ui_background)
            after = before_first(parent, [](const ui_object*) { return false; });
        else
            after = before_first(parent, [](const ui_object* s) {
                return (s->flags & ui_background) && !(s->flags & ui_foreground);
            });
        insert_after(object, after);
    }
    retree_pending = 1;
    repaint_object(object, 0);
}

void sleep_on_object_displayed(ui_object* object)
{
    one_shot_sleep_on(&object->displayed);
}

// ---- The text cursor ----

static void repaint_cursor()
{
    repaint_area(cursor_x, cursor_y, cursor_x + 2, cursor_y + 15, 0);
}

void set_cursor(int32_t x, int32_t y, int32_t on)
{
    repaint_cursor();
    cursor_x = x;
    cursor_y = y;
    cursor_flag = on;
    store_flag(cursor_on, 1);
}

void update_keyboard_cursor(ui_object* object)
{
    if (!object) {
        set_cursor(0, 0, 0);
        return;
    }
    int32_t width = object->text ? get_text_string_width(object->text) : 0;
    int32_t indent = (object->flags & ui_move_right) ? 4 : 1;
    set_cursor(object->x1 + width + indent, object->y1, 1);
}

// While the cursor is wanted it flashes; once it is not, the thread sleeps on cursor_on until
// set_cursor wakes it.
void cursor_flash_thread()
{
    sleep_on(&cursor_on);
    for (;;) {
        store_flag(cursor_on, cursor_flag);
        cursor_flash = cursor_flag ? !cursor_flash : 0;
        repaint_cursor();
        sleep(cursor_flash_time);
    }
}

} // namespace skarn
