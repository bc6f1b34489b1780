// source/avionics/vcmouse.h
#pragma once

namespace skarn {

// The in-game pointer over the cockpit.
// Stand-ins until it is built: each notes its call (source/calllog.h).
// The pointer stops and starts following the mouse (the virtual cockpit turns the head with it).
void disable_ingame_mouse_updating();
void enable_ingame_mouse_updating();

} // namespace skarn
