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

} // namespace skarn
