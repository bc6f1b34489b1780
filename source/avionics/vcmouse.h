// source/avionics/vcmouse.h
#pragma once
#include <cstdint>

namespace skarn {

// The cockpit's mouse areas and the FLIR and laser switches their keys also move.
// Stand-ins until they are built: each notes its call (source/calllog.h).
void check_vcmouse();
int32_t switch_flir_up(int32_t key);
int32_t switch_flir_down(int32_t key);
int32_t switch_ldt_up(int32_t key);
int32_t switch_ldt_down(int32_t key);
// The pointer stops and starts following the mouse (the virtual cockpit turns the head with it).
void disable_ingame_mouse_updating();
void enable_ingame_mouse_updating();

} // namespace skarn
