// library/3dvisual/nightvis.h
#pragma once
#include <cstdint>

namespace skarn {

// The diffuse colour of unshaded textured faces: white while night vision is off.
extern uint32_t unshaded_colour;

// The night-vision colour, which nothing changes, and the same as fractions: the tint the light
// trunks take under night vision.
extern int32_t nightvfx_r, nightvfx_g, nightvfx_b;
extern float nightvfx_r_over255, nightvfx_g_over255, nightvfx_b_over255;

// A bright thing in view (an explosion, a flame, a tracer) dazzles the goggles by the amount.
void add_bright_thing_to_night_vision_fx_brightness(float amount);

// ---- Test hooks ---------------------------------------------------------------------------------

// Every call of add_bright_thing_to_night_vision_fx_brightness is counted; the amounts of the
// first bright_thing_log_size calls after a clear are kept in order.
constexpr int32_t bright_thing_log_size = 64;
extern float bright_thing_log[bright_thing_log_size];
extern int32_t bright_thing_calls;
void clear_bright_thing_log();

} // namespace skarn
