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

} // namespace skarn
