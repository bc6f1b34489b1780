// source/warmodel/target_search.h
#pragma once
#include <cstdint>

namespace skarn {

struct target_handle;
struct vec3d;

// Random searches of the side's drones between a minimum and a maximum horizontal range of a
// position: the own handle of a live drone, or none. Air targets are helicopters and aircraft,
// ground targets every other class. Until the war model's grid exists the first such drone of
// the pool is taken.
target_handle* get_random_air_target_in_range(const vec3d* position, int32_t side, int32_t minimum, int32_t maximum);
target_handle* get_random_ground_target_in_range(const vec3d* position, int32_t side, int32_t minimum, int32_t maximum);

// Entry war_model_random() mod min(count, 50) of the side's ground list of the sector; none
// without drawing when the side has no ground drone listed there. The position is not used.
target_handle* get_random_ground_target_in_sector(const vec3d* position, int32_t x_sector, int32_t y_sector,
                                                  int32_t side);

// A random air-defence site of the side between the ranges: an Artillery - Air Defence drone or a
// static site still standing in a sector of that side. Until the ring searches are built only the
// position's own sector is searched: its first such drone, else its first standing static site.
target_handle* get_random_air_defense_target(const vec3d* position, int32_t side, int32_t minimum, int32_t maximum);

} // namespace skarn
