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

} // namespace skarn
