// source/warmodel/target_search.h
#pragma once
#include <cstdint>

namespace skarn {

struct target_handle;
struct vec3d;

// ---- Ring searches --------------------------------------------------------------------------------
// The side's drones (1 allied, 2 enemy) between a minimum and a maximum range of a position,
// found through the war model's grid: square rings of sectors around the position's sector are
// walked nearest first, from the minimum's ring to the maximum's (each rounded to the nearest
// sector, half rounding down; at most ring 3), and one result of the first ring that has any is
// drawn with war_model_random. Air targets are helicopters and aircraft at 30 ft or more.
using sector_search = target_handle* (*)(const vec3d* position, int32_t x_sector, int32_t y_sector, int32_t side);
target_handle* the_loop(sector_search search, const vec3d* position, int32_t side, int32_t minimum, int32_t maximum);

target_handle* get_closest_air_target(const vec3d* position, int32_t side, int32_t minimum, int32_t maximum);
target_handle* get_closest_ground_target(const vec3d* position, int32_t side, int32_t minimum, int32_t maximum);
target_handle* get_random_air_target_in_range(const vec3d* position, int32_t side, int32_t minimum, int32_t maximum);
target_handle* get_random_ground_target_in_range(const vec3d* position, int32_t side, int32_t minimum, int32_t maximum);
target_handle* get_closest_air_defense_target(const vec3d* position, int32_t side, int32_t minimum, int32_t maximum);
target_handle* get_random_air_defense_target(const vec3d* position, int32_t side, int32_t minimum, int32_t maximum);

// ---- Per-sector searches --------------------------------------------------------------------------
// Over the first min(count, 50) entries of the side's list of the sector; none when the side has
// no record there or nothing listed (the random ones then draw nothing). The random ones ignore
// the position.
target_handle* get_closest_air_target_in_sector(const vec3d* position, int32_t x_sector, int32_t y_sector, int32_t side);
target_handle* get_closest_ground_target_in_sector(const vec3d* position, int32_t x_sector, int32_t y_sector, int32_t side);
// None when the drawn drone is destroyed or below 30 ft (no second draw).
target_handle* get_random_air_target_in_sector(const vec3d* position, int32_t x_sector, int32_t y_sector, int32_t side);
target_handle* get_random_ground_target_in_sector(const vec3d* position, int32_t x_sector, int32_t y_sector,
                                                  int32_t side);
// As get_random_ground_target_in_sector, but none when the drawn drone is destroyed.
target_handle* get_rndm_grnd_trgt_in_sctr(const vec3d* position, int32_t x_sector, int32_t y_sector, int32_t side);
// Air-defence sites: the mobile ones are listed ground drones of task type 19.
target_handle* get_closest_mobile_air_defense_target_in_sector(const vec3d* position, int32_t x_sector,
                                                               int32_t y_sector, int32_t side);
target_handle* get_random_mobile_air_defense_target_in_sector(const vec3d* position, int32_t x_sector,
                                                              int32_t y_sector, int32_t side);
// The static sites: the AAA then SAM slots of gameplay_data, only in a sector whose side
// is the wanted one. The closest skips a site whose handle is destroyed, the random
// one a site whose ground object is.
target_handle* get_closest_static_air_defense_target_in_sector(const vec3d* position, int32_t x_sector,
                                                               int32_t y_sector, int32_t side);
target_handle* get_random_static_air_defense_target_in_sector(const vec3d* position, int32_t x_sector,
                                                              int32_t y_sector, int32_t side);
// A static site first, else a mobile one.
target_handle* get_closest_air_defense_target_in_sector(const vec3d* position, int32_t x_sector, int32_t y_sector,
                                                        int32_t side);
// A mobile site first, else a static one.
target_handle* get_random_air_defense_target_in_sector(const vec3d* position, int32_t x_sector, int32_t y_sector,
                                                       int32_t side);

} // namespace skarn
