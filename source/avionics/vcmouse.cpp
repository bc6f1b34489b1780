// source/avionics/vcmouse.cpp
#include "source/avionics/vcmouse.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "library/debug/debug.h"
#include "library/graphics/loadgfx.h"
#include "library/graphics/sprite.h"
#include "library/system/mouse.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cameras.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/faults.h"
#include "source/avionics/fueldisp.h"
#include "source/avionics/hotas/hotas.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/lights.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/flir.h"
#include "source/avionics/mfd/laser.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/avionics/switches.h"
#include "source/avionics/ufc/ufc.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/drone/user_controls.h"
#include "source/gameloop.h"
#include "source/models/engine.h"
#include "source/models/engine_faults.h"
#include "source/radar/radar.h"
#include "source/sound/gamefx.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Turns mouse reports into a pointer over the cockpit and into presses of its switches. The window
// thread queues each report, and the game thread drains the queue into move_ingame_mouse, which
// moves the pointer, gathers edge scroll and passes the counts on to the display, camera, head or
// HOTAS cursor. check_vcmouse then finds the area under the pointer and runs its handler from a
// table, while held or on release; the handlers change avionics state and redraw switches.
// generate_mouse_positions has to fill the areas first, and update_ingame_mouse has to run before
// the scan, since it puts the shape back to the arrow.
static const char vcmouse_source[] = "source/avionics/vcmouse.cpp";

// ---- The pointer -----------------------------------------------------------------------------------

// Until the pointer moves, it rests inside the screen, where it scrolls nothing.
int32_t ingame_mouse_x = 320, ingame_mouse_y = 240, ingame_mouse_delta_x, ingame_mouse_delta_y, ingame_mouse_b;
int32_t ingame_mouse_updating = 1, ingame_mouse_drawing = 1;
int32_t ingame_mouse_cursor_type, ingame_mouse_cursor_width = 11, ingame_mouse_cursor_height = 18;
// Fast clock reading at which the pointer stops being drawn. It is pushed forward by each move
// made while updating is on, even one of zero counts.
int32_t ingame_mouse_cursor_timeout;

// File, hot spot x and y, width, height, pixels. The index is the cursor type, and the width and
// height must equal those of the bitmap, or initialise_ingame_mouse refuses the picture.
ingame_mouse_cursor ingame_mouse_cursors[ingame_mouse_cursor_types] = {
    {"c_arrow.bmp", 0, 0, 11, 18, nullptr}, {"c_push.bmp", 4, 1, 15, 24, nullptr},
    {"c_turn.bmp", 4, 6, 18, 21, nullptr},  {"c_drag.bmp", 8, 9, 16, 20, nullptr},
    {"c_radar.bmp", 6, 8, 13, 17, nullptr},
};

// 4 s of the 5 ms fast clock.
constexpr int32_t cursor_hide_time = 800;

// ---- The queue of moves ----------------------------------------------------------------------------
// One producer (the window thread's notify) and one consumer (the game thread). An entry is
// published by the head; the game thread claims it before reading, and the window thread claims
// the newest one before adding a move into it when the queue is full, so neither ever reads an
// entry the other is writing.
enum : int32_t { slot_free, slot_ready, slot_merging, slot_taken };
// The fields are atomic because the window thread may still add to an entry that is already
// published. The state decides who may touch the other three: only the thread that moved it from
// slot_ready to slot_merging or slot_taken.
struct queued_move {
    std::atomic<int32_t> dx, dy, buttons;
    std::atomic<int32_t> state;
};
// A power of two, so that the index modulo the size stays continuous when the 32-bit head and tail
// counters wrap.
constexpr uint32_t move_queue_size = 256;
static queued_move move_queue[move_queue_size];
static std::atomic<uint32_t> move_queue_head;   // written by the window thread
static std::atomic<uint32_t> move_queue_tail;   // written by the game thread

// Game thread: a button change run and not yet seen by an area scan. The next waits for the
// scan, so that a press and its release never fall between two scans. In frames without a scan
// (views other than the 2D cockpit) one change a frame goes through.
static int32_t unscanned_button_change;
// Set at the end of check_vcmouse and cleared by update_ingame_mouse, which reads it to learn
// whether the frame before had a scan.
static int32_t scanned_this_frame;

// Signed overflow is undefined in C++, so the sum is made unsigned, where it wraps.
static int32_t wrapping_add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Runs on the window thread and never drops a move: with the queue full, the counts are summed
// into the newest entry and its buttons replaced. Summing keeps the total travel right, though a
// button state overwritten this way is not seen by the game.
void post_ingame_mouse_move(int32_t dx, int32_t dy, int32_t buttons)
{
    const uint32_t head = move_queue_head.load(std::memory_order_relaxed);
    for (;;) {
        // Acquire pairs with the release store of the tail in take_queued_move, so the slot is
        // reused only after the game thread has finished reading it.
        const uint32_t tail = move_queue_tail.load(std::memory_order_acquire);
        // The unsigned difference is the number of waiting entries even across the wrap: head 2
        // and tail 4294967294 give 4.
        if (head - tail < move_queue_size) {
            queued_move& m = move_queue[head % move_queue_size];
            m.dx.store(dx, std::memory_order_relaxed);
            m.dy.store(dy, std::memory_order_relaxed);
            m.buttons.store(buttons, std::memory_order_relaxed);
            m.state.store(slot_ready, std::memory_order_relaxed);
            // The release store publishes the entry; the fields have to be written before it, or
            // the game thread could read a slot half filled.
            move_queue_head.store(head + 1, std::memory_order_release);
            return;
        }
        // Full: the move is added into the newest entry.
        queued_move& newest = move_queue[(head - 1) % move_queue_size];
        // compare_exchange_strong overwrites expected on failure, so it is set to slot_ready again
        // on each pass of the loop.
        int32_t expected = slot_ready;
        if (newest.state.compare_exchange_strong(expected, slot_merging, std::memory_order_acquire)) {
            newest.dx.store(wrapping_add(newest.dx.load(std::memory_order_relaxed), dx), std::memory_order_relaxed);
            newest.dy.store(wrapping_add(newest.dy.load(std::memory_order_relaxed), dy), std::memory_order_relaxed);
            newest.buttons.store(buttons, std::memory_order_relaxed);
            newest.state.store(slot_ready, std::memory_order_release);
            return;
        }
        // The game thread is taking the newest entry, so the queue has just emptied: look again.
    }
}

// Takes the oldest queued move; false when there is none, or when it must wait.
static bool take_queued_move(int32_t& dx, int32_t& dy, int32_t& buttons)
{
    // Only the game thread writes the tail, so its own copy needs no ordering. The acquire load of
    // the head below is what makes the entry's fields visible.
    const uint32_t tail = move_queue_tail.load(std::memory_order_relaxed);
    if (tail == move_queue_head.load(std::memory_order_acquire))
        return false;
    queued_move& m = move_queue[tail % move_queue_size];
    // Once a change has run unscanned, moves with the same buttons still pass and the next change
    // waits. With a queued press, drag and release, the press and drag run now, and the release
    // stays at the front until check_vcmouse has seen the press.
    if (unscanned_button_change && m.buttons.load(std::memory_order_relaxed) != ingame_mouse_b)
        return false;
    int32_t expected = slot_ready;
    // Being added to: it is ready again at the next drain.
    if (!m.state.compare_exchange_strong(expected, slot_taken, std::memory_order_acquire))
        return false;
    dx = m.dx.load(std::memory_order_relaxed);
    dy = m.dy.load(std::memory_order_relaxed);
    buttons = m.buttons.load(std::memory_order_relaxed);
    // The slot is marked free before the tail moves on. After the tail store the window thread may
    // fill the slot again, and a later write here would wipe out its slot_ready.
    m.state.store(slot_free, std::memory_order_relaxed);
    move_queue_tail.store(tail + 1, std::memory_order_release);
    return true;
}

// Called from update_ingame_mouse, check_vcmouse and draw_ingame_mouse, so that each works with
// the latest pointer. The comparison has to come before move_ingame_mouse, which overwrites
// ingame_mouse_b with the new buttons.
void drain_ingame_mouse_moves()
{
    int32_t dx, dy, buttons;
    while (take_queued_move(dx, dy, buttons)) {
        if (buttons != ingame_mouse_b)
            unscanned_button_change = 1;
        move_ingame_mouse(dx, dy, buttons);
    }
}

static void empty_move_queue()
{
    // Skips whatever is queued by moving the tail up to the head. The tail belongs to the game
    // thread, so this may only be called there.
    move_queue_tail.store(move_queue_head.load(std::memory_order_acquire), std::memory_order_release);
}

// ---- Moves -----------------------------------------------------------------------------------------

static void turn_onboard_camera(int32_t dx, int32_t dy)
{
    // A quarter of a degree a count.
    onboard_view_rx += static_cast<binary_angle>(static_cast<int64_t>(dx) * 11930465 / 4);
    // 11930465 is one degree as a binary angle, 2^32 / 360 rounded, so 4 counts turn the camera
    // one degree. The product is 64-bit to keep a large count from overflowing before the
    // division. dy is negated, so moving the mouse down lowers the angle.
    onboard_view_ry += static_cast<binary_angle>(-static_cast<int64_t>(dy) * 11930465 / 4);
}

// Applies one move on the game thread, from the queue or from the helpers below. The display and
// HOTAS calls run in any view and even with updating off; updating governs only the pointer, the
// scroll and the hide timer.
void move_ingame_mouse(int32_t dx, int32_t dy, int32_t buttons)
{
    // The deltas hold this move only while the calls below run; they are zeroed at the end, so the
    // delta getters read 0 between moves.
    ingame_mouse_delta_x = dx;
    ingame_mouse_delta_y = dy;
    ingame_mouse_b = buttons;
    if (ingame_mouse_updating) {
        // The push past an edge, for the frame's scroll: the moves of the frame made while the
        // pointer already sat on that edge. Reaching the edge is no push, so a move that only
        // brings the pointer there scrolls nothing, however the moves fall into frames.
        const bool pushing_x = ingame_mouse_x <= 0 || ingame_mouse_x >= cockpit_screen_w;
        // Both tests have to come before the pointer is moved. With x at 5, a move of -20 stops at
        // 0 and scrolls nothing; the next move of -3 starts on the edge and adds -3 to the scroll.
        const bool pushing_y = ingame_mouse_y <= 0 || ingame_mouse_y >= cockpit_screen_h;
        // The sum is made in 64 bits so that a huge count cannot overflow before the clamp. The
        // range includes the screen width itself, which is why the edge test above compares with
        // >=.
        ingame_mouse_x = static_cast<int32_t>(
            std::clamp(static_cast<int64_t>(ingame_mouse_x) + dx, int64_t{0}, static_cast<int64_t>(cockpit_screen_w)));
        ingame_mouse_y = static_cast<int32_t>(
            std::clamp(static_cast<int64_t>(ingame_mouse_y) + dy, int64_t{0}, static_cast<int64_t>(cockpit_screen_h)));
        // The scroll is gathered only in view 0 with the game loop active. It is added up rather
        // than set, since several moves may be drained in one frame.
        if (view_mode == 0 && game_loop_really_active) {
            if (pushing_x)
                cursor_cockpit_scroll_x = wrapping_add(cursor_cockpit_scroll_x, dx);
            if (pushing_y)
                cursor_cockpit_scroll_y = wrapping_add(cursor_cockpit_scroll_y, dy);
        }
        reset_ingame_mouse_cursor_timeout();
    }
    move_avionics_display(dx, dy, buttons);
    if (game_loop_really_active) {
        if (view_mode == 4) {
            turn_onboard_camera(dx, dy);
        } else if (view_mode == 17) {
            set_free_roam_rotation(dx, dy);
        } else if (view_mode == 21 && !is_hotas_under_mouse_control()) {
            set_virtual_cockpit_rotation(dx, vcockpit_invert_mouse ? -dy : dy);
        }
    }
    hotas_move_by_mouse(dx, dy, buttons);
    ingame_mouse_delta_x = 0;
    ingame_mouse_delta_y = 0;
}

// Works out the counts from the present position, so it lands on x, y within the screen limits and
// only while updating is on. Like the move-by helper it passes buttons 0, which also lets go of
// any button held.
void move_ingame_mouse_to(int32_t x, int32_t y) { move_ingame_mouse(x - ingame_mouse_x, y - ingame_mouse_y, 0); }
void move_ingame_mouse_by(int32_t dx, int32_t dy) { move_ingame_mouse(dx, dy, 0); }
void trigger_ingame_mouse_button1() { move_ingame_mouse(0, 0, 1); }
void trigger_ingame_mouse_button2() { move_ingame_mouse(0, 0, 2); }

// ---- Set-up ----------------------------------------------------------------------------------------

void deinitialise_ingame_mouse()
{
    // The pointers are cleared as well as freed: initialise_ingame_mouse takes a null as a picture
    // to load, and draw_ingame_mouse draws nothing for it.
    for (ingame_mouse_cursor& c : ingame_mouse_cursors) {
        std::free(c.pixels);
        c.pixels = nullptr;
    }
}

// Can be called again: pictures already loaded are skipped. The notify function is set only after
// all the pictures have loaded, so either early return leaves the queue without this producer.
void initialise_ingame_mouse()
{
    for (ingame_mouse_cursor& c : ingame_mouse_cursors) {
        if (c.pixels)
            continue;
        char name[cockpit_name_size];
        std::snprintf(name, sizeof name, "%s", get_cockpit_filename(c.file));
        // The picture's own size comes first: one of another size would not fit its shape.
        uint16_t* pixels = nullptr;
        int32_t width = 0, height = 0;
        if (!load_and_allocate_16bit_graphics(name, &pixels, &width, &height)) {
            debug_log_fatal_long("Cannot load the pointer picture %s", vcmouse_source, __LINE__, name);
            return;
        }
        if (width != c.width || height != c.height) {
            std::free(pixels);
            debug_log_fatal_long("The pointer picture %s is %d x %d, not %d x %d", vcmouse_source, __LINE__, name,
                                 width, height, c.width, c.height);
            return;
        }
        c.pixels = pixels;
    }
    set_mouse_notify_function(post_ingame_mouse_move);
    // Taken off the exit list before being added, so that a repeated set-up does not list it
    // twice.
    unregister_exit(deinitialise_ingame_mouse);
    register_exit(deinitialise_ingame_mouse);
}

// Centres the pointer, releases the buttons and throws away the queued moves, so that motion from
// before the reset does not shift the centred pointer. Clearing unscanned_button_change lets the
// first new press through at once.
void reset_ingame_mouse()
{
    note_call("reset_ingame_mouse");
    ingame_mouse_updating = 1;
    ingame_mouse_drawing = 1;
    ingame_mouse_x = cockpit_screen_w / 2;
    ingame_mouse_y = cockpit_screen_h / 2;
    ingame_mouse_b = 0;
    ingame_mouse_delta_x = 0;
    ingame_mouse_delta_y = 0;
    set_ingame_mouse_cursor(cursor_arrow);
    empty_move_queue();
    unscanned_button_change = 0;
    scanned_this_frame = 0;
    set_mouse_position(cockpit_screen_w / 2, cockpit_screen_h / 2);
}

// Once a frame, ahead of check_vcmouse. If the last frame had no scan, the held-back button change
// is let go here, before the drain; otherwise buttons would stay stuck in views that never scan.
// The arrow is set last, for the scan to replace over an area.
void update_ingame_mouse()
{
    if (!scanned_this_frame)
        unscanned_button_change = 0;
    scanned_this_frame = 0;
    drain_ingame_mouse_moves();
    set_ingame_mouse_cursor(cursor_arrow);
}

void set_ingame_mouse_cursor(int32_t type)
{
    // A type outside the table is ignored and the old shape stays, so ingame_mouse_cursor_type can
    // be used as an index without a check when drawing.
    if (type < 0 || type >= ingame_mouse_cursor_types)
        return;
    ingame_mouse_cursor_type = type;
    ingame_mouse_cursor_width = ingame_mouse_cursors[type].width;
    ingame_mouse_cursor_height = ingame_mouse_cursors[type].height;
}

void disable_ingame_mouse_updating()
{
    note_call("disable_ingame_mouse_updating");
    ingame_mouse_updating = 0;
}

void enable_ingame_mouse_updating()
{
    note_call("enable_ingame_mouse_updating");
    ingame_mouse_updating = 1;
}

void enable_ingame_mouse_drawing() { ingame_mouse_drawing = 1; }
void disable_ingame_mouse_drawing() { ingame_mouse_drawing = 0; }
int32_t get_ingame_mouse_x() { return ingame_mouse_x; }
int32_t get_ingame_mouse_y() { return ingame_mouse_y; }
int32_t get_ingame_mouse_button1() { return ingame_mouse_b; }
int32_t get_ingame_mouse_button2() { return ingame_mouse_b >> 1; }
int32_t get_ingame_mouse_delta_x() { return ingame_mouse_delta_x; }
int32_t get_ingame_mouse_delta_y() { return ingame_mouse_delta_y; }

// The sum may wrap, which draw_ingame_mouse allows for by testing the difference. Set at clock
// 2147483600, the time-out becomes -2147482896, and subtracting the clock still gives 800 left.
void reset_ingame_mouse_cursor_timeout() { ingame_mouse_cursor_timeout = wrapping_add(fast_clock(), cursor_hide_time); }

// ---- Drawing ---------------------------------------------------------------------------------------

void draw_ingame_mouse()
{
    // Drained before the tests for drawing and time-out, so moves still take effect while the
    // pointer is hidden, and a move just made can bring it back in this very frame.
    drain_ingame_mouse_moves();
    if (!ingame_mouse_drawing)
        return;
    // Before the time-out, told apart from after it across the clock's wrap.
    if (wrapping_add(ingame_mouse_cursor_timeout, -fast_clock()) <= 0)
        return;
    const ingame_mouse_cursor& c = ingame_mouse_cursors[ingame_mouse_cursor_type];
    if (!c.pixels)
        return;
    // The picture is shifted so that its hot spot sits on the pointer. The lower clamp keeps it
    // from starting off the screen: with hot_x 8 and the pointer at 3, it is drawn at 0, not -5.
    int32_t x = std::clamp(ingame_mouse_x - c.hot_x, 0, cockpit_screen_w);
    int32_t y = std::clamp(ingame_mouse_y - c.hot_y, 0, cockpit_screen_h);
    sprite_record s{c.width, c.height, 0, 0, c.pixels};
    draw_sprite_16(&s, x, y);
}

// ---- The mouse areas ------------------------------------------------------------------------------

enum : int32_t {
    // These values index vc_handlers, so both lists have to keep the same order; vc_handler_count
    // stays last as the size.
    h_mfd, h_ufcd, h_ifei, h_hud, h_mastersection, h_fuelsys, h_mpcd, h_rivet, h_misccockpitright,
    h_misccockpitleft, h_fire, vc_handler_count,
};
using vc_handler = void (*)(int32_t id, int32_t x, int32_t y, int32_t buttons);
static const vc_handler vc_handlers[vc_handler_count] = {
    vc_handler_mfd,     vc_handler_ufcd,  vc_handler_ifei,  vc_handler_hud,
    vc_handler_mastersection, vc_handler_fuelsys, vc_handler_mpcd, vc_handler_rivet,
    vc_handler_misccockpitright, vc_handler_misccockpitleft, vc_handler_fire,
};

// Each row is id, x0, y0, x1, y1, kind and handler, in panorama coordinates before scaling. The id
// is what the handler switches on and is not the row's index. Row order matters, since a press
// takes the first match: area 46 lies wholly inside area 45, so it has to come before it, or it
// could never be pressed.
const vc_control vc_controls_640x480[vc_control_count] = {
    {0, 349, 531, 368, 549, area_hold, h_mfd},
    {1, 507, 531, 525, 549, area_hold, h_mfd},
    {2, 754, 531, 772, 549, area_hold, h_mfd},
    {3, 912, 531, 930, 549, area_hold, h_mfd},
    {21, 427, 356, 447, 376, area_click, h_mfd},
    {22, 831, 356, 851, 376, area_click, h_mfd},
    {23, 531, 365, 544, 379, area_hold, h_ufcd},
    {24, 531, 464, 544, 479, area_hold, h_ufcd},
    {25, 531, 397, 544, 412, area_click, h_ufcd},
    {26, 531, 433, 544, 445, area_click, h_ufcd},
    {27, 582, 493, 595, 508, area_hold, h_ufcd},
    {28, 633, 493, 646, 508, area_hold, h_ufcd},
    {29, 686, 493, 699, 508, area_hold, h_ufcd},
    {32, 586, 541, 604, 561, area_click, h_ufcd},
    {33, 326, 421, 346, 438, area_click, h_misccockpitleft},
    {34, 309, 529, 346, 555, area_click, h_misccockpitleft},
    {55, 351, 593, 365, 604, area_click, h_misccockpitleft},
    {49, 343, 607, 358, 618, area_click, h_misccockpitleft},
    {50, 343, 622, 358, 633, area_click, h_misccockpitleft},
    {51, 343, 637, 358, 648, area_click, h_misccockpitleft},
    {52, 359, 608, 373, 618, area_click, h_misccockpitleft},
    {53, 359, 622, 373, 633, area_click, h_misccockpitleft},
    {54, 359, 637, 373, 648, area_click, h_misccockpitleft},
    {36, 943, 495, 961, 512, area_click, h_misccockpitright},
    {4, 543, 507, 562, 526, area_click, h_hud},
    {5, 622, 542, 640, 560, area_click, h_hud},
    {30, 602, 510, 623, 533, area_hold, h_hud},
    {31, 657, 510, 678, 533, area_hold, h_hud},
    {35, 717, 507, 736, 526, area_click, h_hud},
    {6, 318, 460, 333, 469, area_click, h_mastersection},
    {7, 318, 470, 333, 479, area_click, h_mastersection},
    {8, 317, 482, 339, 514, area_click, h_mastersection},
    {9, 381, 634, 395, 649, area_hold, h_fuelsys},
    {10, 532, 754, 548, 777, area_hold, h_mpcd},
    {11, 731, 754, 747, 777, area_hold, h_mpcd},
    {12, 509, 662, 527, 683, area_hold, h_mpcd},
    {13, 488, 662, 506, 683, area_hold, h_mpcd},
    {42, 531, 567, 549, 585, area_click, h_mpcd},
    {43, 731, 567, 749, 585, area_hold, h_mpcd},
    {14, 1101, 608, 1105, 611, area_click, h_rivet},
    {15, 1113, 613, 1118, 617, area_click, h_rivet},
    {16, 1126, 618, 1130, 622, area_click, h_rivet},
    {17, 980, 659, 1062, 732, area_click, h_misccockpitright},
    {20, 935, 751, 965, 780, area_click, h_misccockpitright},
    {18, 250, 750, 275, 770, area_click, h_misccockpitleft},
    {19, 252, 683, 298, 734, area_click, h_misccockpitleft},
    {37, 381, 576, 401, 595, area_hold, h_ifei},
    {38, 386, 609, 399, 622, area_hold, h_ifei},
    {39, 384, 665, 402, 683, area_click, h_ifei},
    {40, 407, 665, 425, 683, area_click, h_ifei},
    {41, 447, 665, 465, 683, area_click, h_ifei},
    {44, 205, 747, 236, 773, area_click, h_misccockpitleft},
    {46, 303, 761, 328, 780, area_click, h_misccockpitleft},
    {45, 295, 746, 343, 780, area_click, h_misccockpitleft},
    {47, 974, 749, 996, 774, area_click, h_misccockpitright},
    {48, 1003, 749, 1025, 774, area_click, h_misccockpitright},
    {56, 429, 334, 445, 349, area_click, h_fire},
    {57, 834, 334, 850, 349, area_click, h_fire},
    {58, 808, 334, 822, 349, area_click, h_fire},
    {59, 454, 334, 471, 349, area_click, h_fire},
};
vc_control vc_controls[vc_control_count];

// Scales from the constant table each time, not from the last result, so it can be run again
// without the scaling building up. Until it has run, all the areas are just the point 0, 0.
void generate_mouse_positions()
{
    for (int32_t i = 0; i < vc_control_count; i++) {
        vc_control c = vc_controls_640x480[i];
        c.x0 = cockpit_scaled(c.x0);
        c.y0 = cockpit_scaled(c.y0);
        c.x1 = cockpit_scaled(c.x1);
        c.y1 = cockpit_scaled(c.y1);
        vc_controls[i] = c;
    }
}

// The area scan's memory: the area pressed (-1 none), the buttons of the last frame, the MPCD
// rockers' last buttons and how far the rivets were clicked in their order.
static int32_t pressed_area = -1;
// Holds the buttons of the last scan, not of the last move. check_vcmouse compares it with the
// present buttons to find presses and releases.
static int32_t last_frame_buttons;
static int32_t mpcd_knob_last_buttons;
static int32_t rivet_sequence;

enum : int32_t {
    sound_jettison_button = 603,
    sound_mpcd_rocker = 605,
    sound_knob_click = 606,
    sound_volume = 607,
    sound_toggle = 608,
    sound_ifei_switch = 609,
};

static bool inside(const vc_control& c, int32_t x, int32_t y)
{
    // All four edges count as inside, so areas that share an edge would both match there.
    return x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
}

static void run_area(int32_t area, int32_t x, int32_t y, int32_t buttons)
{
    const vc_control& c = vc_controls[area];
    if (c.handler >= 0 && c.handler < vc_handler_count)
        vc_handlers[c.handler](c.id, x, y, buttons);
}

// Presses are tracked by area: the area where the buttons went down keeps the press until they are
// all up, and no other area reacts meanwhile. Sliding off pauses a held control and sliding back
// resumes it; letting go elsewhere runs nothing, which is how a click is called off.
void check_vcmouse()
{
    note_call("check_vcmouse");
    drain_ingame_mouse_moves();
    // 1. The pointer in the panorama.
    int32_t offset_x = 0, offset_y = 0;
    get_virtual_cockpit_offsets(&offset_x, &offset_y);
    // The panorama begins half a screen to the left of the unscrolled view. At scale 1 on a
    // 640-wide screen, offsets of 0 and 240 put a pointer at 35, 300 on panorama point 355, 540,
    // inside the area with id 0.
    const int32_t px = cockpit_screen_w / 2 + ingame_mouse_x + offset_x;
    const int32_t py = ingame_mouse_y + offset_y;
    // 2. The shape: the last area under the pointer.
    for (const vc_control& c : vc_controls)
        if (inside(c, px, py))
            set_ingame_mouse_cursor(c.kind == area_click ? cursor_push : cursor_turn);
    const int32_t buttons = ingame_mouse_b;
    // 3. Press: the first area under the pointer.
    if (buttons && !last_frame_buttons) {
        // Only going from no button to some button picks an area, so a second button added during
        // a hold keeps the first area. A press on empty panel leaves -1, and sliding onto a switch
        // afterwards does not work it.
        pressed_area = -1;
        for (int32_t i = 0; i < vc_control_count; i++)
            if (inside(vc_controls[i], px, py)) {
                pressed_area = i;
                break;
            }
    }
    // Worked out after the press step, so a hold area already runs in the frame it is pressed.
    const bool over_pressed = pressed_area >= 0 && inside(vc_controls[pressed_area], px, py);
    // 4. Hold.
    if (buttons && over_pressed && vc_controls[pressed_area].kind == area_hold)
        run_area(pressed_area, px, py, buttons);
    // 5. Release, over the area pressed.
    if (!buttons && last_frame_buttons && pressed_area >= 0) {
        // By now the buttons are 0, so a click area is given those of the last scan to tell button
        // 1 from button 2. A hold area is given 0, which its handler takes as the release.
        if (over_pressed)
            run_area(pressed_area, px, py, vc_controls[pressed_area].kind == area_click ? last_frame_buttons : 0);
        pressed_area = -1;
    }
    // 6.
    last_frame_buttons = buttons;
    // The press or release has now been seen, so the next drain may let the following button
    // change through.
    unscanned_button_change = 0;
    scanned_this_frame = 1;
}

// ---- Handlers --------------------------------------------------------------------------------------

// Button 2 up, any other button down, none nothing.
static int32_t button_step(int32_t buttons)
{
    // Both buttons together, 3, count as down.
    return buttons == 2 ? 1 : buttons ? -1 : 0;
}

// Hold areas call this every scan, so a level goes from 0 to 1 in about 20 scans. The release's 0
// adds nothing.
static void step_level(float& level, int32_t buttons)
{
    level = std::clamp(level + 0.05f * static_cast<float>(button_step(buttons)), 0.0f, 1.0f);
}

// A knob of whole steps within 0..top; true when it moved.
static bool step_knob(int32_t& value, int32_t buttons, int32_t top)
{
    // The clamp makes a step at either end come out unchanged, so the callers stay silent there. A
    // value that was outside the range is brought back in and counts as moved.
    int32_t moved = std::clamp(value + button_step(buttons), 0, top);
    bool changed = moved != value;
    value = moved;
    return changed;
}

void vc_handler_mfd(int32_t id, int32_t, int32_t, int32_t buttons)
{
    switch (id) {
    case 0: step_level(mfd_left_brightness, buttons); break;
    case 1: step_level(mfd_left_contrast, buttons); break;
    case 2: step_level(mfd_right_brightness, buttons); break;
    case 3: step_level(mfd_right_contrast, buttons); break;
    case 21: toggle_left_mfd_display_mode(buttons); break;
    case 22: toggle_right_mfd_display_mode(buttons); break;
    default: break;
    }
}

// Held at the top, the knob stays at 12 without a sound. The switch is redrawn on every call, the
// release included.
static void step_volume(int32_t& volume, int32_t buttons, int32_t switch_index)
{
    if (step_knob(volume, buttons, 12))
        play_cockpit_sound_effect(sound_volume);
    redraw_cockpit_switch(switch_index);
}

void vc_handler_ufcd(int32_t id, int32_t, int32_t, int32_t buttons)
{
    switch (id) {
    case 23: step_volume(ufc_vol1, buttons, 15); break;
    case 24: step_volume(ufc_vol2, buttons, 16); break;
    case 25:
    case 26:
        // Both switches are redrawn because choosing one channel affects how the pair shows.
        set_ufc_channel(id == 25 ? 1 : 2);
        redraw_cockpit_switch(17);
        redraw_cockpit_switch(18);
        break;
    case 27: adjust_ufc_brightness(buttons); break;
    case 28: adjust_ufc_contrast(buttons); break;
    case 29: adjust_ufc_symbology_brightness(buttons); break;
    case 32:
        if (step_knob(aoa_indexer_brightness_value, buttons, 3))
            play_cockpit_sound_effect(sound_knob_click);
        redraw_cockpit_switch(24);
        break;
    default: break;
    }
}

// A two-way crank switch: toggled between 0 and 1, left alone at other values.
static void toggle_crank_switch(int32_t& position, int32_t switch_index)
{
    if (position != 0 && position != 1)
        return;
    position = 1 - position;
    play_cockpit_sound_effect(sound_ifei_switch);
    redraw_cockpit_switch(switch_index);
}

void vc_handler_ifei(int32_t id, int32_t, int32_t, int32_t buttons)
{
    switch (id) {
    case 37:
        if (buttons == 2)
            increase_bingo_fuel_level();
        else if (buttons)
            decrease_bingo_fuel_level();
        break;
    case 38:
        // A hold area, so this runs every scan: the switch is 1 while held and 0 on release.
        // Testing the old position first gives one sound for each press instead of one a scan.
        if (buttons && ifei_reset_switch_pos != 1)
            play_cockpit_sound_effect(sound_ifei_switch);
        ifei_reset_switch_pos = buttons ? 1 : 0;
        redraw_cockpit_switch(30);
        break;
    case 39:
        // This area only moves the switch from 1 to 0; at any other position the click does
        // nothing and is silent.
        if (ifei_apu_switch_pos == 1) {
            ifei_apu_switch_pos = 0;
            play_cockpit_sound_effect(sound_ifei_switch);
            redraw_cockpit_switch(31);
        }
        break;
    case 40: toggle_crank_switch(ifei_crank_l_eng_switch_pos, 32); break;
    case 41: toggle_crank_switch(ifei_crank_r_eng_switch_pos, 33); break;
    default: break;
    }
}

void vc_handler_hud(int32_t id, int32_t, int32_t, int32_t buttons)
{
    // The knobs' direction: 1 down, 2 up; the release's 0 only recomputes.
    const int32_t direction = buttons == 2 ? 2 : buttons ? 1 : 0;
    switch (id) {
    case 4: cycle_hud_symbol_reject_switch(0); break;
    case 5: toggle_altitude_modes(0); break;
    case 30: adjust_hud_brightness(direction); break;
    case 31: adjust_hud_hue(direction); break;
    case 35: toggle_day_night_switch(); break;
    default: break;
    }
}

void vc_handler_mastersection(int32_t id, int32_t, int32_t, int32_t)
{
    switch (id) {
    // Clicking the button of the mode already set goes back to mode 1: from mode 2, id 6 sets 1,
    // while from mode 3 it sets 2.
    case 6: set_master_mode(get_aircraft_master_mode() == 2 ? 1 : 2); break;
    case 7: set_master_mode(get_aircraft_master_mode() == 3 ? 1 : 3); break;
    case 8: toggle_master_arm(0); break;
    default: break;
    }
}

void vc_handler_fuelsys(int32_t id, int32_t, int32_t, int32_t buttons)
{
    if (id != 9)
        return;
    step_level(fuel_sys_brightness, buttons);
    redraw_cockpit_switch(3);
}

static void step_mpcd_rocker(float& level, int32_t buttons, int32_t switch_index)
{
    step_level(level, buttons);
    Up_or_Down = buttons == 2 ? 2 : buttons ? 0 : 1;
    redraw_cockpit_switch(switch_index);
    // Sounds on any change of buttons, so pressing and letting go each play once and the scans
    // between are silent. The last buttons are shared by both rockers.
    if (buttons != mpcd_knob_last_buttons)
        play_cockpit_sound_effect(sound_mpcd_rocker);
    mpcd_knob_last_buttons = buttons;
}

void vc_handler_mpcd(int32_t id, int32_t, int32_t, int32_t buttons)
{
    switch (id) {
    case 10: step_mpcd_rocker(mpcd_brightness, buttons, 5); break;
    case 11: step_mpcd_rocker(mpcd_contrast, buttons, 6); break;
    // Ids 12 and 13 are hold areas, so the value keeps stepping each scan while a button is down;
    // the release's 0 takes neither branch.
    case 12:
        if (buttons == 2)
            increase_mpcd_course_heading();
        else if (buttons)
            decrease_mpcd_course_heading();
        break;
    case 13:
        if (buttons == 2)
            increase_mpcd_hsel();
        else if (buttons)
            decrease_mpcd_hsel();
        break;
    case 42:
    case 43:
        // The knob's release (buttons 0) is no step.
        if (buttons)
            Test_Those_Switches(id, buttons);
        break;
    default: break;
    }
}

void vc_handler_rivet(int32_t id, int32_t, int32_t, int32_t)
{
    // The count runs 0, 1, 2 and back to 0 after the third rivet in order. A wrong rivet starts it
    // again, but rivet 14 already counts as the first: clicking 14, 15, 14 leaves 1, not 0.
    if (id < 14 || id > 16)
        return;
    // The three rivets clicked in their order; nothing shows it.
    rivet_sequence = id - 14 == rivet_sequence ? (rivet_sequence + 1) % 3 : id == 14 ? 1 : 0;
}

// The FLIR switch a step up (2 off -> 1 standby -> 0 on) or down, its sensor following.
static void step_flir_switch(int32_t buttons)
{
    // Here button 1 lowers the number and button 2 raises it, the reverse of button_step, because
    // the top position is 0. Both buttons together do nothing.
    int32_t from = flir_switch_image;
    int32_t to = from;
    if (buttons == 1 && from > 0)
        to = from - 1;
    else if (buttons == 2 && from < 2)
        to = from + 1;
    // Returning at an end stop, or from a position outside 0 to 2, avoids both the sound and a
    // repeated command to the sensor.
    if (to == from || from < 0 || from > 2)
        return;
    flir_switch_image = to;
    play_cockpit_sound_effect(sound_toggle);
    redraw_cockpit_switch(39);
    // The switch has already moved by now, so it works even when there is no display or no sensor
    // to follow it.
    Flir* flir = global_mfd_flir_display ? global_mfd_flir_display->flir : nullptr;
    if (!flir)
        return;
    if (to == 1)
        Flir__switch_to_standby(flir);
    else if (to == 0)
        Flir__switch_on(flir);
    else
        Flir__switch_off(flir);
}

void vc_handler_misccockpitright(int32_t id, int32_t, int32_t, int32_t buttons)
{
    switch (id) {
    case 17: skarn_toggle_arrestor_hook(); break;
    case 20: cycle_radar(buttons); break;
    case 36: Test_Those_Switches(36, buttons); break;
    case 47: step_flir_switch(buttons); break;
    case 48:
        // Either button goes on to the next state, so there is no step back and the two LDT keys
        // act alike.
        play_cockpit_sound_effect(sound_toggle);
        if (buttons)
            set_next_flir_ldt_switch_state();
        break;
    default: break;
    }
}

// The seven station buttons by id 49-55: their jett_pylon_sel entries and switches.
struct jettison_station_area {
    int32_t station, switch_index;
};
// Indexed by id - 49, so the rows have to stay in id order: id 52 takes row 3, station 4 and
// switch 44.
static const jettison_station_area station_areas[7] = {
    {2, 41}, {1, 42}, {0, 43}, {4, 44}, {5, 45}, {6, 46}, {3, 47},
};

void vc_handler_misccockpitleft(int32_t id, int32_t, int32_t, int32_t buttons)
{
    switch (id) {
    case 18:
        if (buttons == 2)
            toggle_flap_switch_down();
        else
            toggle_flap_switch_up();
        play_cockpit_sound_effect(sound_toggle);
        break;
    case 19: operate_skarn_landing_gear(); break;
    case 33: discharge_fire_extinguisher(0); break;
    case 34: activate_emergency_jettison(0); break;
    case 44: Test_Those_Switches(44, buttons); break;
    case 45:
        // Turns round without stops through five positions. C++ keeps the sign in %, so 5 is
        // added: from 0 a step down gives -1, then 4; from 4 a step up gives 0.
        jett_sel_switch_pos = ((jett_sel_switch_pos + button_step(buttons)) % 5 + 5) % 5;
        play_cockpit_sound_effect(sound_knob_click);
        redraw_cockpit_switch(37);
        break;
    case 46:
        jett_push_switch_pos = 1;
        play_cockpit_sound_effect(sound_jettison_button);
        redraw_cockpit_switch(38);
        break;
    default:
        if (id >= 49 && id <= 55) {
            const jettison_station_area& a = station_areas[id - 49];
            // Any nonzero selection becomes 0 and 0 becomes 1, so each click flips one station and
            // leaves the others alone.
            jett_pylon_sel[a.station] = jett_pylon_sel[a.station] ? 0 : 1;
            play_cockpit_sound_effect(sound_jettison_button);
            redraw_cockpit_switch(a.switch_index);
        }
        break;
    }
}

// Each button works only while its own warning condition is set; otherwise the click is ignored
// without a sound.
void vc_handler_fire(int32_t id, int32_t, int32_t, int32_t)
{
    switch (id) {
    case 56:
        if (!skarn_faults.engine_fire[0])
            return;
        play_cockpit_sound_effect(sound_toggle);
        select_fire_extinguisher_left(0);
        break;
    case 57:
        if (!skarn_faults.engine_fire[1])
            return;
        play_cockpit_sound_effect(sound_toggle);
        select_fire_extinguisher_right(0);
        break;
    case 58:
        if (!skarn_fault_bit(fault_apu_fire))
            return;
        play_cockpit_sound_effect(sound_toggle);
        select_fire_extinguisher_apu(0);
        break;
    case 59:
        if (!(skarn_condition & condition_master_caution))
            return;
        play_cockpit_sound_effect(sound_toggle);
        turn_off_caution_light(0);
        break;
    default: break;
    }
}

// ---- Keys ------------------------------------------------------------------------------------------

// The keys work the switches as their areas' buttons do.
static int32_t press_right_cockpit_switch(int32_t id, int32_t buttons)
{
    // The pointer position is given as 0, 0 because that handler does not use it. Calling it
    // directly leaves the scan's pressed area alone, so a key can be used during a mouse hold.
    vc_handler_misccockpitright(id, 0, 0, buttons);
    return 1;
}

int32_t switch_flir_up(int32_t) { return press_right_cockpit_switch(47, 1); }
int32_t switch_flir_down(int32_t) { return press_right_cockpit_switch(47, 2); }
int32_t switch_ldt_up(int32_t) { return press_right_cockpit_switch(48, 1); }
int32_t switch_ldt_down(int32_t) { return press_right_cockpit_switch(48, 2); }

} // namespace skarn
