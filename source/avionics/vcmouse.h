// source/avionics/vcmouse.h
#pragma once
#include <cstdint>

namespace skarn {

// The in-game pointer over the 2D cockpit and the cockpit's 60 mouse areas. The pointer scrolls
// the cockpit at the screen's edges, turns the onboard camera and the virtual cockpit's head,
// drags the moveable displays and steers the HOTAS cursor.
//
// The window thread reports every mouse move; here that only appends {dx, dy, buttons} to a
// ring, which the game thread drains at the top of each frame and again before the area scan
// and the pointer's drawing. So all the pointer's, the scroll's, the head's and the displays'
// state is written on the game thread.

// ---- The pointer -----------------------------------------------------------------------------------
// In cockpit-screen pixels, 0 .. width and 0 .. height inclusive; this move's deltas; the
// buttons (bit 0 first, bit 1 second); the pointer moves and is drawn while the two are set.
extern int32_t ingame_mouse_x, ingame_mouse_y, ingame_mouse_delta_x, ingame_mouse_delta_y, ingame_mouse_b;
extern int32_t ingame_mouse_updating, ingame_mouse_drawing;
// The shape 0-4 and its size; the fast-clock time (5 ms units) after which it is hidden.
extern int32_t ingame_mouse_cursor_type, ingame_mouse_cursor_width, ingame_mouse_cursor_height;
extern int32_t ingame_mouse_cursor_timeout;

// The five shapes, by type: arrow, push (over a click area), turn (over a hold area), drag and
// radar (the displays choose those two).
enum : int32_t {
    cursor_arrow, cursor_push, cursor_turn, cursor_drag, cursor_radar, ingame_mouse_cursor_types,
};
struct ingame_mouse_cursor {
    char file[32];
    int32_t hot_x, hot_y;
    int32_t width, height;
    uint16_t* pixels;           // width x height, loaded at start-up
};
extern ingame_mouse_cursor ingame_mouse_cursors[ingame_mouse_cursor_types];

// ---- The mouse areas -------------------------------------------------------------------------------
// A rectangle of panorama pixels, inclusive on all sides, given for 640 x 480 and scaled once at
// start-up. A click area runs its handler once, on release over it; a hold area every frame
// while a button is held over it and once more with buttons 0 on release.
enum : int32_t { area_click = 0, area_hold = 1 };
struct vc_control {
    int32_t id;
    int32_t x0, y0, x1, y1;
    int32_t kind;
    int32_t handler;            // index into the handler table
};
static_assert(sizeof(vc_control) == 28);
constexpr int32_t vc_control_count = 60;
extern const vc_control vc_controls_640x480[vc_control_count];
extern vc_control vc_controls[vc_control_count];     // at the cockpit's resolution

// Handlers take (control id, pointer x and y in the panorama, buttons: 1 first, 2 second); an id
// a handler does not know does nothing.
void vc_handler_mfd(int32_t id, int32_t x, int32_t y, int32_t buttons);
void vc_handler_ufcd(int32_t id, int32_t x, int32_t y, int32_t buttons);
void vc_handler_ifei(int32_t id, int32_t x, int32_t y, int32_t buttons);
void vc_handler_hud(int32_t id, int32_t x, int32_t y, int32_t buttons);
void vc_handler_mastersection(int32_t id, int32_t x, int32_t y, int32_t buttons);
void vc_handler_fuelsys(int32_t id, int32_t x, int32_t y, int32_t buttons);
void vc_handler_mpcd(int32_t id, int32_t x, int32_t y, int32_t buttons);
void vc_handler_rivet(int32_t id, int32_t x, int32_t y, int32_t buttons);
void vc_handler_misccockpitright(int32_t id, int32_t x, int32_t y, int32_t buttons);
void vc_handler_misccockpitleft(int32_t id, int32_t x, int32_t y, int32_t buttons);
void vc_handler_fire(int32_t id, int32_t x, int32_t y, int32_t buttons);

// ---- Set-up --------------------------------------------------------------------------------------
// At program start: the areas scaled to the cockpit's resolution.
void generate_mouse_positions();
// At program start: the five shapes from the resolution's cockpit folder (a missing one, or one
// not of its size, is fatal and named), the notify installed, the exit handler registered.
void initialise_ingame_mouse();
void deinitialise_ingame_mouse();
// At each flight's frame loop start: pointer centred, on and drawn, arrow, nothing queued, and
// the system pointer at the screen's centre.
void reset_ingame_mouse();

// ---- Each frame ------------------------------------------------------------------------------------
// At the frame's top: the queued moves, then the arrow (the scans of the frame may choose
// another shape).
void update_ingame_mouse();
// View 0 with the cockpit shown: the pointer's shape by the area under it, press, hold, release.
void check_vcmouse();
// Over the cockpit in view 0, until 4 s after the pointer last moved.
void draw_ingame_mouse();
// Runs the queued moves in their order.
void drain_ingame_mouse_moves();

// ---- Moves ----------------------------------------------------------------------------------------
// The notify the window thread calls: queues the move. A full queue adds the move into its
// newest entry.
void post_ingame_mouse_move(int32_t dx, int32_t dy, int32_t buttons);
// One move: the pointer, the edge scroll, the displays, the camera or head, the HOTAS cursor.
void move_ingame_mouse(int32_t dx, int32_t dy, int32_t buttons);
void move_ingame_mouse_to(int32_t x, int32_t y);
void move_ingame_mouse_by(int32_t dx, int32_t dy);
void trigger_ingame_mouse_button1();
void trigger_ingame_mouse_button2();

void set_ingame_mouse_cursor(int32_t type);
// Off on entering the virtual cockpit (the mouse turns the head), on on leaving it.
void disable_ingame_mouse_updating();
void enable_ingame_mouse_updating();
void enable_ingame_mouse_drawing();
void disable_ingame_mouse_drawing();
int32_t get_ingame_mouse_x();
int32_t get_ingame_mouse_y();
int32_t get_ingame_mouse_button1();     // the button bits
int32_t get_ingame_mouse_button2();     // the bits shifted right by one
int32_t get_ingame_mouse_delta_x();
int32_t get_ingame_mouse_delta_y();
// The pointer is hidden 4 s from now unless it moves again.
void reset_ingame_mouse_cursor_timeout();

// ---- Keys ----------------------------------------------------------------------------------------
// The FLIR switch up or down a step, the laser designator switch stepped.
int32_t switch_flir_up(int32_t key);
int32_t switch_flir_down(int32_t key);
int32_t switch_ldt_up(int32_t key);
int32_t switch_ldt_down(int32_t key);

} // namespace skarn
