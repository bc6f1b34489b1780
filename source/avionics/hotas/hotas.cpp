// source/avionics/hotas/hotas.cpp
#include "source/avionics/hotas/hotas.h"

#include "source/calllog.h"

namespace skarn {

void disable_hotas_mouse_control() { note_call("disable_hotas_mouse_control"); }

} // namespace skarn
