// tools/datagen/textures.h
// The effect textures of the game-texture table under 3ddata\: raw alpha and masked files and
// the overlay bitmaps.
#pragma once
#include <cstdint>
#include <string>

namespace datagen {

// Sizes the tests know: raw files are square.
constexpr int32_t raw_texture_size = 32;
constexpr int32_t overlay_size = 64;
constexpr int32_t fireball_frames = 16;     // explode.raw and expl1.raw to expl15.raw

// The high half of every texel word of the raw files, which the loader must ignore.
constexpr uint32_t raw_texel_filler = 0xA5A50000u;

bool write_game_textures(const std::string& folder);

} // namespace datagen
