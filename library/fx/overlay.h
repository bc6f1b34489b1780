// library/fx/overlay.h
#pragma once
#include <cstdint>

namespace skarn {

struct Gtex;

// Screen overlays laid over the finished view, each one display-sized quadrilateral blended by
// its vertex alpha inside a scene of its own: night vision, red-out and black-out, the glare of
// the sun, and rain or snow. The game loop and the cockpit draw them after the 3D frame: the
// weather before the cockpit, then over it the glare, night vision and g-force.

// Texture stash slots of the screen overlays and the weather, -1 until the game textures are
// loaded.
extern int32_t night_v_texture;
extern int32_t red_out_blotch_texture;
extern int32_t black_out_texture;
extern int32_t rain_texture_index;
extern int32_t snow_texture_index;

// The stash slot of an index; none for -1 or before the game textures are loaded, and a pass
// over no slot draws untextured.
const Gtex* overlay_texture(int32_t slot);

// ---- Night vision ---------------------------------------------------------------------------------

// The green wash at the goggles' level, alpha at most 240; with faulty goggles three frames in
// ten are left out at random.
void draw_night_vision_fx();

// ---- G-force ---------------------------------------------------------------------------------------

// Red-out and black-out strengths, 0 to 1, written by the cockpit's g-force code.
extern float lib_red_out, lib_black_out;

// A red tint over the blotch texture; nothing at strength 0.
void red_out_weather();
// A darkening window onto the blotch texture that grows and turns with the strength, opaque
// black from 0.5 up; nothing at strength 0.
void black_out_weather();
// Red-out if any, else black-out. The cockpit makes its own choice, black-out first.
void update_gforce_fx();

// ---- Glare -------------------------------------------------------------------------------------------

extern float blind;     // the glare strength of the frame

void reset_blinded();
void set_blinded(float amount);
// Fades a glare left over; in the frame order it is already 0 when this runs.
void update_blinded();
// A white wash of alpha blind x 255, at most 200; drawn every frame, at alpha 0 without glare.
void draw_blinded_effect();

// ---- Weather ------------------------------------------------------------------------------------------

extern int32_t spin;    // the texture's turn in degrees, 0 to 359
extern float size;      // the texture's scale, 1.0

// The weather texture scrolled to a random place and turned by step degrees more, lit by the
// ambient object light; nothing above the clouds or without the weather effects flag.
void weather(int32_t texture_slot, int32_t step);
void draw_rain_fx(int32_t step);
void draw_snow_fx(int32_t step);

} // namespace skarn
