// source/avionics/vcmouse.cpp
#include "source/avionics/vcmouse.h"

#include "source/calllog.h"

namespace skarn {

void disable_ingame_mouse_updating() { note_call("disable_ingame_mouse_updating"); }
void enable_ingame_mouse_updating() { note_call("enable_ingame_mouse_updating"); }

} // namespace skarn
