// tools/datagen/terrain.h
// The terrain of both war zones: the post grid NVGRDPST.BIN, the micro textures (micro.lst, its
// bitmap and micro.raw) and the terrain textures (tertext.lst and its t24\ files).
#pragma once
#include <cstdint>
#include <string>

namespace datagen {

// The fixture island: posts 120 to 136 on both axes. Its west part (posts x 120 to 128) is flat
// land at sea level; its east part (posts x 128 to 136) holds hills falling to 0 at its edges.
constexpr int32_t island_first_post = 120;
constexpr int32_t island_flat_end_post = 128;
constexpr int32_t island_last_post = 136;
constexpr int32_t island_highest_feet = 3000;

// The island's hills: the top post, its height and the radius (posts) at which it reaches 0.
struct hill {
    int32_t x, y, feet;
    double radius;
};
inline constexpr hill island_hills[] = {
    {131, 124, 3000, 3.0}, {132, 131, 2500, 3.5}, {134, 128, 1800, 2.0}, {130, 134, 1200, 1.8},
};

// Terrain texture numbers in tertext.lst.
enum : int32_t {
    terrain_texture_grass = 0,      // flat land and low ground
    terrain_texture_scrub = 1,
    terrain_texture_rock = 2,
    terrain_texture_snow = 3,
    terrain_texture_sea = 4,
};
constexpr int32_t terrain_texture_files = 5;
// The textures are squares of 16 x 16 texels in two tones, so that a sample inside one shows
// one texel colour whatever the filter.
constexpr int32_t terrain_texture_block = 16;

bool write_terrain(const std::string& folder);

} // namespace datagen
