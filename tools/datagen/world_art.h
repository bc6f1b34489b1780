// tools/datagen/world_art.h
// The presentable form of the world's pictures: the terrain and micro textures, the sea, the
// cloud pictures, the sun and moon, the overlays, the time-of-day colour tables and the object
// textures. Sizes and layouts are those of the fixture form's writers.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/datagen/picture.h"

namespace datagen {

// A terrain texture of tertext.lst (terrain_texture_grass ...): side x side red, green, blue
// bytes that tile without a seam.
std::vector<uint8_t> terrain_texture_art(int32_t texture, int32_t side);
picture micro_texture_art(int32_t side);
// Cloud picture n of the layer: grey billows, denser with n, tiling.
picture cloud_picture_art(int32_t n, int32_t side);
// An overlay of 3ddata\ by its file name ("nightv.bmp" ...), side x side.
picture overlay_art(const char* name, int32_t side);
// The masked 1-5-5-5 texel of the moon's and the sun's discs at the offset from the middle
// (units of half the side); black where they are see-through.
uint16_t moon_texel(double dx, double dy);
uint16_t sun_texel(double dx, double dy);
// A billowing puff of smoke or steam of the grey and radius at the offset: its opacity and
// its level, 0 to 1.
void puff(double dx, double dy, double grey, double radius, uint32_t seed, double* alpha, double* level);
// The colour map's light on a post at a height (0 sea level to 1 the highest), by day or at
// dusk, as 0xRRGGBB.
uint32_t colour_map_art(double height, int32_t x, int32_t y, bool dusk);
// Row r (0 night to 23 day) of time-of-day table t as 0xRRGGBB.
uint32_t colour_table_art(int32_t table, int32_t row);
// The picture of object texture slot s, side x side red, green, blue bytes; empty for a slot
// the presentable form leaves empty.
std::vector<uint8_t> object_texture_art(int32_t slot, int32_t side);

} // namespace datagen
