// tools/datagen/map_palette.h
// The war zones' map palettes: the 40 height-band colours of the flat map, one band every 250
// feet from sea level, as a JASC text palette padded to 256 colours.
#pragma once
#include <cstdint>
#include <string>

namespace datagen {

constexpr int32_t map_height_bands = 40;

// Band b's colour as 0xRRGGBB: green lowland through brown hills and grey rock to pale snow,
// none of them white (no lightness of 1.0).
uint32_t map_band_colour(int32_t band);

// The palette's name as the game's war-zone selection passes it, relative to the data folder
// ("island.WZ\island.pal").
std::string map_palette_name(const char* war_zone);

// Land and sea colours the tests and benchmarks hand to the war-zone selection with the path.
inline constexpr uint8_t map_land_colour[3] = {96, 88, 64};
inline constexpr uint8_t map_sea_colour[3] = {16, 48, 120};

bool write_map_palettes(const std::string& folder);

} // namespace datagen
