// library/3dvisual/nightvis.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- The night-vision colour ------------------------------------------------------------------

// The diffuse colour of unshaded textured faces: white while night vision is off, the
// night-vision colour while it is on.
extern uint32_t unshaded_colour;

// The night-vision colour, which nothing changes, and the same as fractions: the tint the light
// trunks take under night vision.
extern int32_t nightvfx_r, nightvfx_g, nightvfx_b;
extern float nightvfx_r_over255, nightvfx_g_over255, nightvfx_b_over255;

extern int32_t nightvfx;    // 1 while the goggles are on; kept for the cockpit, read by nothing

// Sets unshaded_colour and nightvfx as the pilot switches the goggles on or off.
void nightv_fx_on();
void nightv_fx_off();

// ---- How bright the goggles see the scene ------------------------------------------------------

// The strength of the green wash (0 none, 1 full), and the brightness collected since the last
// update.
extern float night_vision_fx_level;
extern float night_vision_fx_requested_level;
extern int32_t night_vision_fx_faulty;              // nonzero: the wash flickers
extern int32_t night_vision_greeniness_factor;      // 60; kept for the cockpit, read by nothing

// Level and request to 0, and the colour's fractions; the cockpit's night-vision reset.
void initialise_night_vision_fx();
// Called every frame the game runs; there is nothing to reset.
void reset_night_vision_fx();

// Adds a positive amount to the brightness requested this frame; others add nothing.
void add_to_night_vision_fx_brightness(float amount);
// A bright thing in view (an explosion, a flame, a tracer) dazzles the goggles by the amount,
// but only through the pilot's own eye while blinding by bright lights is allowed.
void add_bright_thing_to_night_vision_fx_brightness(float amount);

// Once a frame: daylight adds to the request; a brighter request takes effect at once, a darker
// one is followed by 0.08 a frame; the request starts again from 0.
void update_night_vision();

void set_night_vision_fx_faulty(int32_t flag);
void set_night_vision_greeniness_factor(int32_t value);
void inc_night_vision_greeniness_factor();
void dec_night_vision_greeniness_factor();

// ---- Test hooks ---------------------------------------------------------------------------------

// Every call of add_bright_thing_to_night_vision_fx_brightness is counted, whether or not it
// dazzles; the amounts of the first bright_thing_log_size calls after a clear are kept in order.
constexpr int32_t bright_thing_log_size = 64;
extern float bright_thing_log[bright_thing_log_size];
extern int32_t bright_thing_calls;
void clear_bright_thing_log();

} // namespace skarn
