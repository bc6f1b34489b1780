// source/warmodel/ewr.h
#pragma once
#include <cstdint>

namespace skarn {

struct target_handle;

// ---- Early-warning radar cover ---------------------------------------------------------------
// Each sector is split into 3 x 3 patches; each side's record of a sector (the war model's grid)
// holds the floor of every patch, the lowest height at which the side's radars see an aircraft
// there (0x7FFFFFFF: no cover), and the radar that last lowered one of them. Cover is spread
// once per flight when the war model is set up and never rebuilt.

constexpr int32_t ewr_patch_size = 1398101;            // a third of a sector, rounded down
constexpr int32_t ewr_patches = 192;                   // on a side of the map

// Spreads the radar's cover around it, for the side holding sector (x_sector, y_sector): its
// own patch first, then square rings of patches out to (range value div 2) x 3 + 1. A radar in
// a sector of neither side gives none.
void insert_radar_in_war_model(int32_t x_sector, int32_t y_sector, target_handle* radar);
// Sets patch (px, py) of the side's cover from the radar standing in patch (origin_px,
// origin_py): the floor rises with terrain in the way and, behind it, with the distance from
// the radar. A patch keeps a lower floor it already has.
void insert_radar_data(int32_t side, target_handle* radar, int32_t origin_px, int32_t origin_py, int32_t px,
                       int32_t py);

// The side's floor at a world position; 0x7FFFFFFF where it has no cover (and in the last 64
// units of the map, which fall outside the last patch).
int32_t get_allied_EWR_floor(int32_t x, int32_t y);
int32_t get_enemy_EWR_floor(int32_t x, int32_t y);
// The radar owning the side's cover of the position's sector, or none.
target_handle* get_allied_EWR(int32_t x, int32_t y);
target_handle* get_enemy_EWR(int32_t x, int32_t y);
// 0 while the radar owning the side's cover of the sector works; 1 when it is destroyed or the
// side has no cover there.
int32_t get_allied_EWR_status(int32_t x_sector, int32_t y_sector);
int32_t get_enemy_EWR_status(int32_t x_sector, int32_t y_sector);

// The approximate terrain height at the patch's centre.
int32_t get_EWR_patch_terrain_elevation(int32_t px, int32_t py);

} // namespace skarn
