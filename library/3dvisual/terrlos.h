// library/3dvisual/terrlos.h
#pragma once
#include <cstdint>

namespace skarn {

// Whether the terrain hides p2 from p1 (world positions x, y, z): 1 clear, 0 blocked. The
// terrain height is sampled along the segment, never at p2; a sample is blocked where the
// terrain lies above it. n is a small shift (3 or 4): the plain tests take 2^n samples 1/2^n
// apart, the weighted ones 2^n samples over the first 1/2^n and 2^n - 1 beyond it. With both
// ends above the highest terrain nothing is sampled.
int32_t terrain_los_clear(const int32_t p1[3], const int32_t p2[3], int32_t n);
int32_t terrain_weighted_los_clear(const int32_t p1[3], const int32_t p2[3], int32_t n);
// When blocked, out receives the last clear sample (p1 when the first sample is blocked); it is
// left alone when the line is clear.
int32_t terrain_los_clear_position(const int32_t p1[3], const int32_t p2[3], int32_t out[3], int32_t n);
int32_t terrain_weighted_los_clear_position(const int32_t p1[3], const int32_t p2[3], int32_t out[3], int32_t n);

// ---- Test hook ------------------------------------------------------------------------------

// The height query the tests sample through (get_terrain_elevation by default); null restores it.
using los_height_function = int32_t (*)(int32_t x, int32_t y);
void set_los_height_seam(los_height_function query);

} // namespace skarn
