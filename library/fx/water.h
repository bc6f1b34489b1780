// library/fx/water.h
#pragma once
#include <cstdint>

namespace skarn {

// Texture stash slot of the splash mist, -1 until the game textures are loaded; the ripples and
// the spout follow it in the stash.
extern int32_t splash_texture_index;

// A water impact at x, y, z: a base of growing ripples, its splashes thrown at vz and a spout.
// growth sets the ripples' and the spout's speed, spread the splashes' scatter. Returns 0 when
// water effects are off or the pools are full. (Until the water effects are built it only
// counts the requests.)
int32_t create_water_base(int32_t x, int32_t y, int32_t z, int32_t vx, int32_t vy, int32_t vz, int32_t growth,
                          int32_t spread);

// Test hook: the number of create_water_base calls so far, taken or refused.
int32_t water_base_requests();

} // namespace skarn
