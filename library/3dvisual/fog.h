// library/3dvisual/fog.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- Fog range ------------------------------------------------------------------------------------
// Vertex fog: a vertex at eye depth d below fog_min is clear (factor 255); beyond it the factor
// is 255 - min(255, (d - fog_min) x fog_convert), so that fog is total at fog_max. A fog range
// of 0 or less gives fog_convert 0: no fog. Until the first update fog_min lies beyond every
// depth.

// Fractions set by the weather: fog is total at far x the visual range and starts at close x
// that depth. 0.0 until a weather sets them, which is no fog.
extern float close_fog_level;
extern float far_fog_level;

extern int32_t fog_max;         // world units
extern int32_t fog_min;
extern int32_t fog_range;       // fog_max - fog_min
extern float fog_convert;       // fog steps (of 255) per world unit beyond fog_min

void set_metfx_fog(float close, float far);
// The factor of a vertex at float eye depth `depth` (world units x 0.003), as terrain and
// features fog their vertices.
uint32_t vertex_fog_factor(float depth);
// Once a frame, from the configured visual range.
void update_fog();
void RecalculateFogValues();
// Fog total at the visual range and starting at the fraction of it; not used by the game.
void SetFog(float fraction);
void SetFogMinAndMax(int32_t min, int32_t max);
// The factor of a vertex of the floating-point eye space (world units x 0.003), whose depth is
// taken back to world units as 333 x depth.
uint32_t float_eye_fog_factor(float depth);

// The device's fog colour from the land-fog trunk (every frame) or the sky-fog trunk.
void use_land_fog();
void use_sky_fog();

// ---- Lightning ----------------------------------------------------------------------------------
// A flash runs for a few frames, lighting every second one: the cloud underside, the cloud top
// and the direct light on objects and terrain take the cloud-bottom colour raised by the flash
// colour. The flicker is carried from one flash to the next.

extern int32_t lightning_flash_on;      // frames of the flash still to run
extern int32_t lightning_where;         // kept with the flash, not used for the colours
extern int32_t lightning_flicker;       // 1: the next flash frame is lit
extern int32_t flash_r, flash_g, flash_b;

// 0.0 to 1.0 from a generator of its own, so that lightning leaves the shared sequence alone.
double vorparand();
// The generator's seed, for tests that want a known run of flashes.
void seed_vorparand(uint32_t seed);

void do_metfx_lightning_flash(int32_t where);
void set_lightning_colours(int32_t r, int32_t g, int32_t b);
// One flash frame, inside the lighting update before the trunks' int colours are refreshed.
void update_lightning();

} // namespace skarn
