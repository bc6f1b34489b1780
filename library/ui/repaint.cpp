// library/ui/repaint.cpp
#include "library/ui/repaint.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "library/2dvisual/draw2d.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/direct3d/colour.h"
#include "library/graphics/ddraw.h"
#include "library/graphics/loadgfx.h"
#include "library/graphics/screen.h"
#include "library/os/file.h"
#include "library/system/keyboard.h"
#include "library/system/mouse.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "library/ui/clip.h"
#include "library/ui/object.h"
#include "library/ui/objman.h"
#include "library/ui/picture.h"
#include "platform/display.h"
#include "platform/thread.h"
#include "platform/window.h"

namespace skarn {

// Collects the rectangles that need repainting and brings them to the display in two stages.
// repaint_area clips a request and cuts it against the queue; the update thread takes off one area
// at a time, draws the objects into menu_screen and widens a pending band. The display thread then
// presents the rows of that band, taking the mouse pointer and rubber lines into account. The
// stages are linked by words the threads sleep on: update_required for the first,
// redisplay_screen_semaphore and display_screen_active for the second. Screen shots and the UI
// palette are handled here too.
int32_t video_screen_width = 640;
int32_t video_screen_height = 480;

repaint_area_record repaint_areas[max_repaint_areas];
// Head and tail are both null when the queue is empty, and areas leave in the order they were
// appended. No two queued areas overlap, since an area is appended only to an empty queue or after
// the overlap test.
repaint_area_record* repaint_head;
repaint_area_record* repaint_tail;
int32_t repaint_count;
int32_t max_repaint_count;
// The areas queued or being drawn, plus one while a request from the window thread waits.
int32_t update_required;

screen_record* menu_screen;
int32_t display_screen_active;
int32_t redisplay_screen_semaphore;
int32_t ui_continuous_move = 1;
int32_t ui_translucent_windows;

// While the box is shown, its coordinates must stay as drawn, because the same XOR is what erases
// it.
int32_t rubber_box;
int32_t rubber_box_x1, rubber_box_y1, rubber_box_x2, rubber_box_y2;
int32_t rubber_line[max_rubber_lines];
rubber_line_record rubber_line_ends[max_rubber_lines];
// The number of set entries in rubber_line.
int32_t rubber_lines;

static const char* const source_path = "\\library\\ui\\repaint";
static const char continuous_move_preference[] = "UI Continuous Move";

static constexpr int32_t key_alt_m = KEY_ALT | 0x32;
static constexpr uint32_t update_screen_priority = high_priority;
static constexpr uint32_t display_screen_priority = higher_priority;
static constexpr int32_t root_poll_time = 20;       // clock units between looks for the root
static constexpr int32_t max_screen_shots = 10000;
static constexpr int32_t ui_palette_first = 246;
static constexpr int32_t ui_palette_count = 7;

// ---- The pool ----

repaint_area_record* allocate_repaint_area()
{
    for (repaint_area_record& a : repaint_areas) {
        if (!a.in_use) {
            a = repaint_area_record{nullptr, 1, 0, 0, 0, 0};
            return &a;
        }
    }
    debug_log_fatal_long("Cannot Allocate Repaint Area", source_path, 96);
    return nullptr;
}

void free_repaint_area(repaint_area_record* area)
{
    if (!area || !area->in_use) {
        debug_log_fatal_long("Cannot Free Repaint Area", source_path, 118);
        return;
    }
    // Only the mark is cleared, and the slot can be handed out at once, so callers read next and
    // the coordinates before freeing.
    area->in_use = 0;
}

// ---- The queue ----

// update_required is also raised by the window thread (see below).
static void add_to_update_required(int32_t delta)
{
    std::atomic_ref<int32_t>(update_required).fetch_add(delta);
}

static void count_queued(int32_t delta)
{
    repaint_count += delta;
    max_repaint_count = std::max(max_repaint_count, repaint_count);
    add_to_update_required(delta);
}

static void append_area(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    repaint_area_record* a = allocate_repaint_area();
    if (!a)
        return;
    a->x1 = x1;
    a->y1 = y1;
    a->x2 = x2;
    a->y2 = y2;
    if (repaint_tail)
        repaint_tail->next = a;
    else
        repaint_head = a;
    repaint_tail = a;
    // Counted after linking, so a thread woken by update_required finds the area.
    count_queued(1);
}

// Takes the whole queue off; returns its first area and how many there were.
static repaint_area_record* detach_queue(int32_t* count)
{
    // The areas stay linked and in use; whoever takes the chain must free each of them.
    repaint_area_record* first = repaint_head;
    *count = repaint_count;
    repaint_head = repaint_tail = nullptr;
    count_queued(-*count);
    return first;
}

// Takes the whole queue off and hands each area to the routine before freeing it.
template <typename Visit>
static void empty_queue(Visit visit)
{
    int32_t count;
    repaint_area_record* a = detach_queue(&count);
    while (a) {
        // Read first, as the slot may be reused once freed.
        repaint_area_record* next = a->next;
        visit(*a);
        free_repaint_area(a);
        a = next;
    }
}

void collapse_repaint_areas(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2)
{
    // Grows the caller's rectangle to the bounding box of itself and the whole queue, which is
    // left empty: (10, 10, 20, 20) with a queued (100, 50, 120, 60) becomes (10, 10, 120, 60).
    empty_queue([&](const repaint_area_record& a) {
        *x1 = std::min(*x1, a.x1);
        *y1 = std::min(*y1, a.y1);
        *x2 = std::max(*x2, a.x2);
        *y2 = std::max(*y2, a.y2);
    });
}

static bool overlaps(const repaint_area_record* a, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Edges are inclusive: columns 0 to 9 and 10 to 19 do not overlap, 0 to 10 and 10 to 19 do.
    return a->x1 <= x2 && a->x2 >= x1 && a->y1 <= y2 && a->y2 >= y1;
}

static bool contains(const repaint_area_record* a, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return a->x1 <= x1 && a->x2 >= x2 && a->y1 <= y1 && a->y2 >= y2;
}

// The window thread asks for repaints when the window is activated, while a logical thread
// may be working on the queue: its rectangles wait here for the Update Screen thread.
static std::mutex outside_lock;
static bool outside_waiting;
static int32_t outside_x1, outside_y1, outside_x2, outside_y2;

static bool from_outside_the_scheduler()
{
    if (!platform::is_window_thread())
        return false;
    int32_t running = read_flag(current_thread);
    // The window thread may itself be running the current logical thread. The matching identifier
    // shows this, and it may then use the queue directly.
    return running < 0 || thread[running].identifier != platform::current_os_thread_id();
}

static void queue_from_outside(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    {
        std::lock_guard<std::mutex> hold(outside_lock);
        // Waiting requests merge into one bounding box. Only the first raises update_required,
        // which matches the single decrement when the box is taken.
        if (outside_waiting) {
            x1 = std::min(x1, outside_x1);
            y1 = std::min(y1, outside_y1);
            x2 = std::max(x2, outside_x2);
            y2 = std::max(y2, outside_y2);
        } else {
            add_to_update_required(1);
        }
        outside_waiting = true;
        outside_x1 = x1;
        outside_y1 = y1;
        outside_x2 = x2;
        outside_y2 = y2;
    }
    // Called once the lock is released, so the woken side does not have to wait for it.
    nudge_scheduler();
}

static void take_outside_requests()
{
    int32_t x1, y1, x2, y2;
    {
        std::lock_guard<std::mutex> hold(outside_lock);
        if (!outside_waiting)
            return;
        outside_waiting = false;
        x1 = outside_x1;
        y1 = outside_y1;
        x2 = outside_x2;
        y2 = outside_y2;
        // Takes back the one added by queue_from_outside; the repaint_area call below counts what
        // it really queues.
        add_to_update_required(-1);
    }
    // The lock is given up first, because repaint_area can take it again through
    // queue_from_outside and the mutex is not recursive.
    repaint_area(x1, y1, x2, y2, 0);
}

void repaint_area(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t priority)
{
    // 1: nothing while exiting, nothing wholly off the display.
    if (read_flag(already_exiting) || x1 > x2 || y1 > y2)
        return;
    if (x2 < video_screen_x_min || y2 < video_screen_y_min || x1 > video_screen_x_max || y1 > video_screen_y_max)
        return;
    // 2
    x1 = std::max(x1, video_screen_x_min);
    y1 = std::max(y1, video_screen_y_min);
    x2 = std::min(x2, video_screen_width - 1);
    y2 = std::min(y2, video_screen_height - 1);
    if (from_outside_the_scheduler()) {
        queue_from_outside(x1, y1, x2, y2);
        return;
    }
    // 3: the area about to be queued would be more than the queue keeps.
    if (repaint_count >= repaint_collapse_count)
        collapse_repaint_areas(&x1, &y1, &x2, &y2);
    // 4, 5
    if (!repaint_head) {
        append_area(x1, y1, x2, y2);
        return;
    }
    // An area wholly inside a queued one adds nothing. This holds with priority too: the queued
    // area keeps its place.
    for (const repaint_area_record* a = repaint_head; a; a = a->next)
        if (contains(a, x1, y1, x2, y2))
            return;
    // 6
    if (!priority) {
        repaint_area_internal(x1, y1, x2, y2);
        return;
    }
    // 7: the older areas come back behind it, without what it covers.
    int32_t count;
    repaint_area_record* old = detach_queue(&count);
    // The queue is empty at this point, so the new area becomes its head and is drawn next.
    append_area(x1, y1, x2, y2);
    while (old) {
        repaint_area_record* next = old->next;
        // Copied so that the slot is back in the pool before the pieces of this area need slots.
        repaint_area_record kept = *old;
        free_repaint_area(old);
        repaint_area(kept.x1, kept.y1, kept.x2, kept.y2, 0);
        old = next;
    }
}

// Queues only what the queue does not yet cover, by splitting around the first overlapping area. A
// new (0, 0, 99, 99) over a queued (40, 40, 59, 59) gives four pieces: rows 0 to 39 at full width,
// columns 0 to 39 and 60 to 99 of rows 40 to 59, and rows 60 to 99 at full width. Each piece
// returns through repaint_area, as it may meet further areas.
void repaint_area_internal(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const repaint_area_record* a = repaint_head;
    while (a && !overlaps(a, x1, y1, x2, y2))
        a = a->next;
    if (!a) {
        append_area(x1, y1, x2, y2);
        return;
    }
    // The parts outside the area, each cut against the queue again; the area may go meanwhile.
    const repaint_area_record cut = *a;
    if (y1 < cut.y1)
        repaint_area(x1, y1, x2, cut.y1 - 1, 0);
    // The side pieces are limited to the rows shared with the cut area, so they do not overlap the
    // pieces above and below.
    int32_t top = std::max(y1, cut.y1);
    int32_t bottom = std::min(y2, cut.y2);
    if (x1 < cut.x1)
        repaint_area(x1, top, cut.x1 - 1, bottom, 0);
    if (x2 > cut.x2)
        repaint_area(cut.x2 + 1, top, x2, bottom, 0);
    if (y2 > cut.y2)
        repaint_area(x1, cut.y2 + 1, x2, y2, 0);
}

void repaint_object(ui_object* object, int32_t priority)
{
    if (read_flag(already_exiting) || !object_exists(object))
        return;
    // Remembered before retree, which may find the object hidden: the place it has left must be
    // repainted as well.
    int32_t was_displayed = object->displayed;
    if (retree_pending)
        retree();
    if (object->displayed || was_displayed)
        repaint_area(object->visible_x1, object->visible_y1, object->visible_x2, object->visible_y2, priority);
}

// ---- Drawing ----

static uint16_t white()
{
    return GetRGBColour(255, 255, 255);
}

static void draw_object(ui_object* object)
{
    // Such an object is sent an event in place of its type's draw function, so its handlers do the
    // drawing.
    if (object->flags & ui_notify_when_redraw) {
        notify_event(object, ui_event_redraw, 0, 0, 0);
        return;
    }
    if (draw_function draw = draw_object_function[object->type])
        draw(object);
}

static void update_objects_inside(const repaint_area_record& area)
{
    for (int32_t i = 0; i < object_count; i++) {
        // A copy, because the list may be rebuilt while this loop yields.
        const object_redraw r = object_redraws[i];
        // A record destroyed while this loop yielded is not drawn.
        if (!object_exists(r.object))
            continue;
        // Another thread may have selected its own screen during the yield.
        if (get_active_screen() != menu_screen)
            set_active_screen(menu_screen);
        // The overlap of the object's visible part, the repaint area and the screen. Visible
        // columns 50 to 200 and area columns 100 to 300 leave 100 to 200 to draw.
        int32_t x1 = std::max({r.x1, area.x1, 0});
        int32_t y1 = std::max({r.y1, area.y1, 0});
        int32_t x2 = std::min({r.x2, area.x2, menu_screen->width - 1});
        int32_t y2 = std::min({r.y2, area.y2, menu_screen->height - 1});
        if (x1 <= x2 && y1 <= y2) {
            set_screen_extent(x1, y1, x2, y2);
            draw_object(r.object);
        }
        // A turn after each object keeps other threads and the pointer moving during a long
        // repaint.
        quick_yield();
        update_mouse_pointer();
    }
    if (get_active_screen() != menu_screen)
        set_active_screen(menu_screen);
    // Without this, later drawing would stay clipped to the last object's part.
    reset_screen_extent();
}

void initialise_update_screen()
{
    repaint_area(0, 0, video_screen_width - 1, video_screen_height - 1, 1);
    if (!menu_screen) {
        menu_screen = create_screen(menu_screen_width, menu_screen_height);
        // Registered only when the screen is created, so a second call does not add another exit
        // routine.
        register_exit(destroy_update_screen);
    }
    set_active_screen(menu_screen);
}

void destroy_update_screen()
{
    empty_queue([](const repaint_area_record&) {});
    repaint_count = 0;
    // A plain store also drops the count of a window thread request that was not taken.
    std::atomic_ref<int32_t>(update_required).store(0);
    if (menu_screen)
        destroy_screen(menu_screen);
    // The null pointer makes update_screen skip the drawing and do_display_screen return early.
    menu_screen = nullptr;
}

// Handles a single area and returns how many are left, so the calling thread can give way between
// areas.
int32_t update_screen()
{
    take_outside_requests();
    // 1
    if (retree_pending)
        retree();
    // 2
    repaint_area_record* head = repaint_head;
    if (!head) {
        std::atomic_ref<int32_t>(update_required).store(0);
        return 0;
    }
    // Copied and unlinked before any drawing, since the handlers run there and the threads given a
    // turn may change the queue.
    const repaint_area_record area = *head;
    repaint_head = head->next;
    if (!repaint_head)
        repaint_tail = nullptr;
    free_repaint_area(head);
    // Only repaint_count drops here. update_required keeps its one until the area is drawn, so it
    // still counts the area in progress.
    repaint_count--;
    int32_t was_active = display_screen_active;
    // The display thread checks this word before presenting, so it does not start on a half drawn
    // area.
    store_flag(display_screen_active, 0);
    // 3, 4
    if (menu_screen) {
        update_objects_inside(area);
        // Drawn after the objects so that it lies on top: a cursor at (100, 50) covers column 101,
        // rows 53 to 61.
        if (cursor_flash)
            draw_clipped_vline(cursor_x + 1, cursor_y + 3, cursor_y + 11, white());
    }
    // 5
    redisplay_screen(area.x1, area.y1, area.x2, area.y2);
    store_flag(display_screen_active, was_active);
    add_to_update_required(-1);
    // 6
    if (menu_screen && numLoggedSprites > 0) {
        DrawUISprites();
        // The sprites may lie outside the repainted area, so the whole screen is marked.
        redisplay_screen(0, 0, 639, 479);
    }
    return repaint_count;
}

static void wait_for_root()
{
    // The threads may start before the root object exists, so this looks again at each interval.
    while (!root_object)
        sleep(root_poll_time);
}

void update_screen_thread()
{
    set_priority(update_screen_priority);
    wait_for_root();
    int32_t continuous = ui_continuous_move;
    get_preferences_int(continuous_move_preference, &continuous);
    ui_continuous_move = continuous;
    set_preferences_int(continuous_move_preference, continuous);
    register_key(key_alt_m, toggle_continuous_move);
    initialise_update_screen();
    for (;;) {
        // While areas remain the thread only yields; it sleeps when the queue is empty, until
        // update_required is raised.
        if (update_screen() > 0)
            quick_yield();
        else
            sleep_on(&update_required);
    }
}

// ---- The display ----

struct redisplay_band {
    int32_t x1, y1, x2, y2;
};
// Inside out on purpose: the first min and max against it give exactly the first rectangle.
static constexpr redisplay_band empty_band = {menu_screen_width, menu_screen_height, -1, -1};
static redisplay_band pending_band = empty_band;
static redisplay_band last_band = {0, 0, menu_screen_width - 1, menu_screen_height - 1};

void redisplay_screen(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Coordinates are clamped, not rejected, so a rectangle outside the screen marks its nearest
    // edge.
    x1 = std::clamp(x1, 0, menu_screen_width - 1);
    y1 = std::clamp(y1, 0, menu_screen_height - 1);
    x2 = std::clamp(x2, 0, menu_screen_width - 1);
    y2 = std::clamp(y2, 0, menu_screen_height - 1);
    pending_band.x1 = std::min(pending_band.x1, x1);
    pending_band.y1 = std::min(pending_band.y1, y1);
    pending_band.x2 = std::max(pending_band.x2, x2);
    pending_band.y2 = std::max(pending_band.y2, y2);
    // Raised after the band is widened, so the display thread wakes to a complete band.
    store_flag(redisplay_screen_semaphore, 1);
}

void set_display_screen_active()
{
    store_flag(display_screen_active, 1);
    // The right and bottom edges are one past the screen here; repaint_area trims them.
    repaint_area(0, 0, menu_screen_width, menu_screen_height, 1);
}

void set_display_screen_inactive()
{
    store_flag(display_screen_active, 0);
}

// The pointer updater keeps off the buffers while this is held.
template <typename Work>
static void with_pointer_updates_held(Work work)
{
    std::atomic_ref<int32_t> held(display_screen_semaphore);
    // A count and not a flag, so holds can nest. The work must run to its end, as the release
    // follows it.
    held.fetch_add(1);
    work();
    held.fetch_sub(1);
}

static void take_pointer_off_front()
{
    // The flag tells whether the saved pixels belong to a pointer now on the buffer. Restoring
    // them twice would put old pixels over newer ones.
    if (!mouse_has_been_saved)
        return;
    restore_mouse_pointer_background(0);
    mouse_has_been_saved = 0;
}

static void put_pointer_on_front()
{
    if (mouse_on_count <= 0 || mouse_has_been_saved)
        return;
    // The background is saved before the pointer is drawn, or the pointer would be saved as
    // background.
    store_mouse_pointer_background(0);
    draw_mouse_pointer(0);
    mouse_has_been_saved = 1;
}

// What the pointer left on one buffer: where, and the pixels it covers there.
struct pointer_place {
    int32_t saved;
    int32_t x, y;
    uint16_t under[40 * 40];
};
static_assert(sizeof pointer_place::under == sizeof softwarebuf);

static void keep_pointer_place(pointer_place* p)
{
    // Flag, position and pixels describe one pointer and are moved together; a mix would restore
    // pixels at the wrong place.
    p->saved = mouse_has_been_saved;
    p->x = lastmx;
    p->y = lastmy;
    std::memcpy(p->under, softwarebuf, sizeof softwarebuf);
}

static void bring_back_pointer_place(const pointer_place& p)
{
    mouse_has_been_saved = p.saved;
    lastmx = p.x;
    lastmy = p.y;
    std::memcpy(softwarebuf, p.under, sizeof softwarebuf);
}

static void draw_pointer_into_back_buffer()
{
    // The pointer state now describes the back buffer, so the caller must have kept the front one.
    // It stays 0 when no pointer is drawn.
    mouse_has_been_saved = 0;
    if (mouse_on_count <= 0 || !FakeOldScreen())
        return;
    // Each successful FakeOldScreen is paired with an EndFakeOldScreen, on this path and in the
    // restoring routine.
    store_software_mouse_pointer_background();
    draw_software_mouse_pointer();
    EndFakeOldScreen();
    mouse_has_been_saved = 1;
}

// Puts back on the back buffer what lies under the pointer as the saved area has it.
static void restore_back_under_pointer()
{
    if (!mouse_has_been_saved || !FakeOldScreen())
        return;
    restore_software_mouse_pointer_background();
    EndFakeOldScreen();
}

// The same for the pointer of the given place, keeping the pointer's state as it is.
static void clear_pointer_from_back_buffer(const pointer_place& place)
{
    static pointer_place now;
    // The current state is set aside, the given place is used for the restore, and the current
    // state comes back. The static copy means two threads must not be in here together.
    keep_pointer_place(&now);
    bring_back_pointer_place(place);
    restore_back_under_pointer();
    bring_back_pointer_place(now);
}

static void xor_rubber_box()
{
    int32_t x1 = rubber_box_x1, y1 = rubber_box_y1, x2 = rubber_box_x2, y2 = rubber_box_y2;
    draw_clipped_xored_video_line(x1, y1, x2, y1);
    if (y2 != y1)
        draw_clipped_xored_video_line(x1, y2, x2, y2);
    // The sides leave out the corners, which the top and bottom have toggled already.
    if (y2 - y1 < 2)
        return;
    // A second XOR on a corner would cancel the first. For rows 10 to 20 the sides cover 11 to 19.
    draw_clipped_xored_video_line(x1, y1 + 1, x1, y2 - 1);
    if (x2 != x1)
        draw_clipped_xored_video_line(x2, y1 + 1, x2, y2 - 1);
}

static void xor_rubber_line(int32_t n)
{
    const rubber_line_record& l = rubber_line_ends[n];
    draw_clipped_xored_video_line(l.x1, l.y1, l.x2, l.y2);
}

static void xor_all_rubber()
{
    // XOR is its own inverse: the same call removes the shapes before the copy and draws them
    // again after it, provided the coordinates have not changed in between.
    for (int32_t n = 0; n < max_rubber_lines; n++)
        if (rubber_line[n])
            xor_rubber_line(n);
    if (rubber_box)
        xor_rubber_box();
}

static bool rubber_shown()
{
    return rubber_box || rubber_lines > 0;
}

// Presents the changed rows of menu_screen, either by a flip or by a direct copy. In both cases
// the pointer and the rubber shapes must not be left behind in a buffer, which dictates the order
// of the steps.
void do_display_screen()
{
    if (!menu_screen) {
        redisplay_screen_semaphore = 0;
        return;
    }
    // 1: the rows of both bands; a flipped back buffer is two pictures old.
    int32_t top = std::max(std::min(pending_band.y1, last_band.y1), 0);
    // One span covers both bands and the rows between them: pending rows 100 to 150 and last rows
    // 300 to 320 give 100 to 320.
    int32_t bottom = std::min(std::max(pending_band.y2, last_band.y2), menu_screen->height - 1);
    int32_t step = menu_screen->width + menu_screen->modulo;
    screen_record* band = top <= bottom
        ? assign_screen(menu_screen->width, bottom - top + 1, menu_screen->modulo,
                        menu_screen->pixels + static_cast<ptrdiff_t>(top) * step)
        : nullptr;
    bool flips = read_flag(video_double_buffer) != 0;
    if (band) {
        // The band is a view onto the pixels of menu_screen starting at row top, so it carries its
        // own position on the display.
        band->video_x = video_screen_x_min;
        band->video_y = top;
        with_pointer_updates_held([&] {
            // 2
            int32_t shown = mouse_on_count;
            // Read once, so that the pointer handling before and after the flip follows the same
            // answer.
            bool rubber = rubber_shown();
            if (!flips || rubber)
                take_pointer_off_front();
            if (!flips)
                mouse_on_count = 0;
            xor_all_rubber();
            // 3
            set_active_screen(band);
            display_screen();
            static pointer_place front_pointer;
            // Drawing the pointer into the back buffer overwrites the shared pointer state, so the
            // state of the front is kept first.
            keep_pointer_place(&front_pointer);
            if (flips)
                draw_pointer_into_back_buffer();
            if (DDFlip()) {
                // The buffer shown until now is the back buffer: the old pointer comes off it.
                if (flips)
                    clear_pointer_from_back_buffer(front_pointer);
            } else if (flips) {
                // Nothing changed places: the pointer drawn into the back buffer comes off it.
                restore_back_under_pointer();
                // The front is still the buffer on show, so the state must describe its pointer
                // again.
                bring_back_pointer_place(front_pointer);
            }
            update_ui_palette();
            // 4
            if (flips && rubber)
                take_pointer_off_front();
            // After a flip with rubber shapes the pointer has been taken off again, so its pixels
            // stay out of this XOR.
            xor_all_rubber();
            mouse_on_count = shown;
            // Does nothing when the flip has already brought a pointer to the front.
            put_pointer_on_front();
        });
    }
    // 5
    last_band = pending_band;
    // Each band is presented twice, as pending and then as last: rows changed for one picture are
    // copied again for the next, which brings the other buffer up to date.
    pending_band = empty_band;
    redisplay_screen_semaphore = 0;
    set_active_screen(menu_screen);
    if (band)
        destroy_screen(band);
}

void display_screen_thread()
{
    set_priority(low_priority);
    wait_for_root();
    set_priority(display_screen_priority);
    if (menu_screen)
        set_active_screen(menu_screen);
    // With the whole display as the last band, the first picture covers every row.
    last_band = {video_screen_x_min, video_screen_y_min, video_screen_x_max, video_screen_y_max};
    for (;;) {
        sleep_on(&redisplay_screen_semaphore);
        // After each wait the loop starts over, so all conditions are checked again. The semaphore
        // is not cleared here, so a pending band is not lost while the display is inactive.
        if (!read_flag(display_screen_active)) {
            sleep_on(&display_screen_active);
            continue;
        }
        // Buffers cannot be locked while another application is in front.
        if (!read_flag(app_active)) {
            sleep_on(&app_active);
            continue;
        }
        if (!read_flag(already_exiting) && redisplay_screen_semaphore)
            do_display_screen();
    }
}

// ---- Rubber box and lines ----

// The pointer's own pixels are kept out of every XOR.
template <typename Work>
static void with_pointer_off(Work work)
{
    with_pointer_updates_held([&] {
        take_pointer_off_front();
        work();
        put_pointer_on_front();
    });
}

void display_rubber_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    with_pointer_off([&] {
        // The old box is erased with its old coordinates before they are replaced.
        if (rubber_box)
            xor_rubber_box();
        // The corners may come in any order; xor_rubber_box relies on x1 <= x2 and y1 <= y2.
        rubber_box_x1 = std::min(x1, x2);
        rubber_box_y1 = std::min(y1, y2);
        rubber_box_x2 = std::max(x1, x2);
        rubber_box_y2 = std::max(y1, y2);
        rubber_box = 1;
        xor_rubber_box();
    });
}

void remove_rubber_box()
{
    if (!rubber_box)
        return;
    with_pointer_off([] {
        xor_rubber_box();
        rubber_box = 0;
    });
}

void display_rubber_line(int32_t n, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (n < 0 || n >= max_rubber_lines)
        return;
    with_pointer_off([&] {
        // A line already shown is erased and moved; only a new one raises the count.
        if (rubber_line[n]) {
            xor_rubber_line(n);
        } else {
            rubber_line[n] = 1;
            rubber_lines++;
        }
        rubber_line_ends[n] = {x1, y1, x2, y2};
        xor_rubber_line(n);
    });
}

void remove_rubber_line(int32_t n)
{
    if (n < 0 || n >= max_rubber_lines || !rubber_line[n])
        return;
    with_pointer_off([n] {
        // Erased while its end points are still known, then marked as free.
        xor_rubber_line(n);
        rubber_line[n] = 0;
        rubber_lines--;
    });
}

void remove_all_rubber_lines()
{
    with_pointer_off([] {
        for (int32_t n = 0; n < max_rubber_lines; n++) {
            if (rubber_line[n])
                xor_rubber_line(n);
            rubber_line[n] = 0;
        }
        rubber_lines = 0;
    });
}

// ---- Screen shots ----

// A field of the given width widened to 8 bits by repeating its top bits: white stays white.
static uint8_t widen(int32_t field, int32_t bits)
{
    uint32_t v = static_cast<uint32_t>(field);
    // For 5 bits this is v << 3 | v >> 2: 31 gives 248 | 7 = 255 and 16 gives 128 | 4 = 132. For 6
    // bits it is v << 2 | v >> 4, and 63 also gives 255.
    return static_cast<uint8_t>(v << (8 - bits) | v >> (2 * bits - 8));
}

struct screen_shot_name {
    char text[24];
    explicit screen_shot_name(int32_t number)
    {
        // Number 7 gives shot0007.raw; the limit of 10000 keeps the number at four digits.
        std::snprintf(text, sizeof text, "shot%04d.raw", static_cast<int>(number));
    }
};

// The first free number from the shots already there; max_screen_shots when none is left.
static int32_t next_screen_shot(int32_t from)
{
    int32_t number = from;
    while (number < max_screen_shots && file_exists(screen_shot_name(number).text))
        number++;
    return number;
}

void take_screen_shot()
{
    int32_t number = next_screen_shot(0);
    if (number == max_screen_shots) {
        debug_log_fatal_long("Too many Screen Shots", source_path, 1532);
        return;
    }
    screen_shot_name shot(number);
    const char* name = shot.text;
    // The picture as it is presented, through the gamma ramp.
    platform::surface_memory front = platform::display_surface_memory(platform::surface_id::front);
    std::vector<uint16_t> shown(static_cast<size_t>(front.width) * front.height);
    // The row length is in bytes, two for each 16-bit pixel.
    if (!front.memory || !platform::copy_front_for_present(shown.data(), front.width * 2)) {
        debug_log_message_long("No picture for the screen shot %s", source_path, 1538, name);
        return;
    }
    bool is_565 = DDIs16Bit() != 0;
    std::vector<uint8_t> rgb(shown.size() * 3);
    for (size_t i = 0; i < shown.size(); i++) {
        int32_t r, g, b;
        split_16bit_colour(shown[i], 16, is_565, &r, &g, &b);
        rgb[3 * i] = widen(r, 5);
        // Green has six bits in the 565 layout and five otherwise, while red and blue have five in
        // both.
        rgb[3 * i + 1] = widen(g, is_565 ? 6 : 5);
        rgb[3 * i + 2] = widen(b, 5);
    }
    // The name is claimed as the shot is put in place: another copy of the game on the same
    // user folder may take it first, and the shot then takes the next free number.
    for (;;) {
        // Cleared so that an EEXIST left by an earlier call is not taken for the result of this
        // one.
        errno = 0;
        if (save_new_file_verbose(name, rgb.data(), static_cast<int32_t>(rgb.size()), source_path, 1542))
            return;
        // Only a name already taken leads to another try. The search starts one higher each time,
        // so the loop ends at the limit at the latest.
        if (errno != EEXIST || (number = next_screen_shot(number + 1)) == max_screen_shots)
            break;
        shot = screen_shot_name(number);
    }
    // A shot that cannot be written is not worth ending the program for.
    debug_log_message_long("Cannot write the screen shot %s: %s", source_path, 1542, name,
                           errno ? std::strerror(errno) : "unknown reason");
}

int32_t do_screen_shot(int32_t)
{
    take_screen_shot();
    return 1;
}

int32_t toggle_continuous_move(int32_t)
{
    ui_continuous_move = ui_continuous_move ? 0 : 1;
    // Stored at once, so update_screen_thread reads the choice back at its next start.
    set_preferences_int(continuous_move_preference, ui_continuous_move);
    return 1;
}

// ---- The palette ----

// Greys from light to dark, the UI's own colours of the 8-bit screens.
static const uint8_t standard_ui_palette[ui_palette_count * 3] = {
    224, 224, 224, 192, 192, 192, 160, 160, 160, 128, 128, 128, 96, 96, 96, 64, 64, 64, 32, 32, 32,
};
// Null selects the standard greys. The caller's array is not copied and is read again at each
// display, so it must stay valid, with 21 bytes for the seven colours.
static const uint8_t* user_ui_palette;

void update_ui_palette()
{
    set_palette_colours(ui_palette_first, ui_palette_count, user_ui_palette ? user_ui_palette : standard_ui_palette);
}

void set_ui_palette(const uint8_t* palette)
{
    user_ui_palette = palette;
    update_ui_palette();
}

} // namespace skarn
