// source/drone/ground.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// The surface laws: vehicles outside battle cells, ships and trains; each notes its call until
// the surface movement is built.
void update_ground_drone(drone_record* drone);
void update_water_drone(drone_record* drone);
void update_train(drone_record* drone);

// The point a formation slot aims at: formation 0 the current waypoint (the drone's own
// position without one); otherwise that point plus the entry's offset turned into the drone's
// heading, z = the waypoint's z + dz.
void get_drone_drive_to_point(const drone_record* drone, int32_t formation, int32_t entry, int32_t point[3]);

// An offset (dx to the right, dy ahead) turned into a heading with the table sines.
void rotate_formation_offset(uint32_t heading, int32_t dx, int32_t dy, int32_t* x, int32_t* y);

} // namespace skarn
