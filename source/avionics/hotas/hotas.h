// source/avionics/hotas/hotas.h
#pragma once
#include <cstdint>

namespace skarn {

// The HOTAS display cursor: a small cross the pilot moves over one cockpit display with keys
// (O left, P right, I up, K down; Ins and Del press), or with the mouse in the virtual
// cockpit, so that the display's buttons work without the pointer. Home moves it to the next
// display. The displays register their screen rectangles at flight start.

// Display ids: 0 left DDI, 1 right DDI, 2 up-front control, 3 MPCD. The cursor is kept from the
// display's left edge and from its bottom edge.
struct hotas_display {
    int32_t x, y;
    int32_t width, height;
    int32_t display_id;
    int32_t cursor_x, cursor_y;
};
constexpr int32_t max_hotas_displays = 5;
extern hotas_display hotas_displays[max_hotas_displays];
extern int32_t num_hotas_displays;
extern int32_t current_hotas_display;   // index of the record holding the cursor
// 0 none, 1 Ins held, 2 Del held or a mouse press.
extern int32_t hotas_button;
// Game tick until which the cursor counts as active: 120 s after each move or press.
extern int32_t hotas_cursor_timeout;
extern int32_t hotas_mouse_control;     // the mouse moves the cursor
extern int32_t hotas_mouse_pressing_button;

// Flight start: Home (scan code 71) bound to the next display; the records emptied.
void initialise_hotas();
void clear_hotas_displays();
// Appends a record (five at most) with the cursor at its centre.
void add_hotas_display(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
// Home: the next record, after the last the first.
int32_t hotas_trigger_next_display(int32_t key_code = 0);
// The record with that id becomes current; -1 or an unknown id changes nothing.
void set_hotas_to_display(int32_t id);

// Each frame in views 0 and 21: the press keys, then the four moves, none while Alt, Shift or
// Ctrl is held.
void scan_hotas_controls();
// One step of trunc(4 x cockpit_multiplier + 0.5) pixels, held inside the display.
void hotas_move_up();
void hotas_move_down();
void hotas_move_left();
void hotas_move_right();
// The pointer's moves while the mouse steers the cursor (y down on the screen, up on the cursor).
void hotas_move_by_mouse(int32_t dx, int32_t dy, int32_t button);
void hotas_move(int32_t dx, int32_t dy);
void enable_hotas_mouse_control();
void disable_hotas_mouse_control();
int32_t is_hotas_under_mouse_control();
void reset_hotas_cursor_timeout();

// The current record's display id (-1 with none registered), the cursor on the screen (y down),
// in its display (y up from the bottom) and the button.
int32_t get_current_hotas_display();
int32_t get_hotas_x();
int32_t get_hotas_y();
int32_t get_hotas_x_in_display();
int32_t get_hotas_y_in_display();
int32_t get_hotas_b();

// The cross on the display with that id when the cursor is there, dimmed by the display's power
// while it is active.
void draw_hotas_display(int32_t id);
// An older drawing of the cursor, into the virtual cockpit's textures; nothing calls it.
void draw_hotas();

} // namespace skarn
