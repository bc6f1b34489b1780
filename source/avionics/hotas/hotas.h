// source/avionics/hotas/hotas.h
#pragma once

namespace skarn {

// The HOTAS display cursor.
// Stand-in until it is built: notes its call (source/calllog.h).
// The mouse goes back from the display cursor to the pointer.
void disable_hotas_mouse_control();

} // namespace skarn
