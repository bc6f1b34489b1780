// library/fx/afterburn.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- Afterburner flames and muzzle flashes -------------------------------------------------------
// A flame is a shimmering cone of 90 faint camera-facing quads between a nozzle and the flame's
// tip: 40 narrow core quads over 50 wide glow quads. The player's two flames are kept here and
// drawn by the frame driver after the object buffer; every other flame comes through the object
// buffer.

// The player's afterburners: world positions of the nozzles and the flame tips, and the flames'
// radii in world units. Written by the setters every frame the aircraft code runs.
extern int32_t lafter_start[3], lafter_end[3], rafter_start[3], rafter_end[3];
extern float left_ab_radius, right_ab_radius;

void set_left_after_burner(const int32_t start[3], const int32_t end[3], float radius);
void set_right_after_burner(const int32_t start[3], const int32_t end[3], float radius);

// Draws one flame from start to end (world positions, left as they are) in 0xRRGGBB colours:
// the core runs from the core colour to the inner one, the glow from the core colour to the
// outer one. Nothing unless the configuration has afterburners on; depth writes are off after.
void AfterBurner(float radius, const int32_t start[3], const int32_t end[3], uint32_t core_colour,
                 uint32_t inner_colour, uint32_t outer_colour);

// A tank's muzzle flash at a world position: placed on the screen as a line of no length.
void TankMuzzle(const int32_t position[3]);

} // namespace skarn
