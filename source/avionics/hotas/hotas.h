// source/avionics/hotas/hotas.h
#pragma once
#include <cstdint>

namespace skarn {

// The HOTAS display cursor: which display it is on and whether the mouse moves it.
// Stand-ins until the cursor is built: each notes its call (source/calllog.h).
// The display holding the cursor: 0 left DDI, 1 right DDI, 3 the MPCD.
extern int32_t current_hotas_display;
extern int32_t hotas_mouse_control;     // the mouse moves the cursor
int32_t is_hotas_under_mouse_control();
void initialise_hotas();
void clear_hotas_displays();
void scan_hotas_controls();
// The mouse goes back from the display cursor to the pointer, or over to the cursor.
void disable_hotas_mouse_control();
void enable_hotas_mouse_control();
// The cursor onto a display (-1 none).
void set_hotas_to_display(int32_t id);
// The displays the cursor can be on (0, 1 the DDIs, 2 the UFC, 3 the MPCD, added at flight start
// with their screen rectangles), the pointer's moves while the mouse steers the cursor, the
// cursor's screen position and button, and its drawing on one display. Until the cursor is built
// the displays are only noted, the moves do nothing and the cursor sits at 0, 0 unpressed.
void add_hotas_display(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
void hotas_move_by_mouse(int32_t dx, int32_t dy, int32_t button);
int32_t get_hotas_x();
int32_t get_hotas_y();
int32_t get_hotas_b();
void draw_hotas_display(int32_t id);

} // namespace skarn
