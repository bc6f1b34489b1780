// source/avionics/hotas/hotas.cpp
#include "source/avionics/hotas/hotas.h"

#include "source/calllog.h"

namespace skarn {

int32_t current_hotas_display;
int32_t hotas_mouse_control;

int32_t is_hotas_under_mouse_control() { return hotas_mouse_control; }
void initialise_hotas() { note_call("initialise_hotas"); }
void clear_hotas_displays() { note_call("clear_hotas_displays"); }
void scan_hotas_controls() { note_call("scan_hotas_controls"); }
void disable_hotas_mouse_control()
{
    note_call("disable_hotas_mouse_control");
    hotas_mouse_control = 0;
}
void enable_hotas_mouse_control() { hotas_mouse_control = 1; }
void set_hotas_to_display(int32_t id) { current_hotas_display = id; }

void add_hotas_display(int32_t, int32_t, int32_t, int32_t, int32_t) { note_call("add_hotas_display"); }
void hotas_move_by_mouse(int32_t, int32_t, int32_t) {}
int32_t get_hotas_x() { return 0; }
int32_t get_hotas_y() { return 0; }
int32_t get_hotas_b() { return 0; }
void draw_hotas_display(int32_t) {}

} // namespace skarn
