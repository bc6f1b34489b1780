// platform/soft3d/textures3d.h
#pragma once
#include <cstdint>
#include <vector>

#include "platform/device3d.h"
#include "platform/soft3d/raster3d.h"

// The textures of the 3D device: the slots their handles name, their texels in the declared
// format as the caller locks and writes them, and the same widened to 0xAARRGGBB for sampling,
// made again the first time a texture is drawn with after it was written.

namespace platform {

constexpr int32_t texture_slots = 4095;     // the index fits the low 12 bits of a handle

struct texture_slot {
    bool used, locked, dirty;
    uint32_t generation;
    texture_format format;
    int32_t width, height, pitch;
    std::vector<uint32_t> memory;           // texels in the declared format
    std::vector<uint32_t> widened;          // 0xAARRGGBB for sampling (16-bit formats)
    raster_texture raster;
};

// The live texture of the handle, or null.
texture_slot* find_texture(texture_id id);
// A free slot made a texture of the format and size, its texels 0, its handle in id; null when
// every slot is taken. Slots are taken round from the one after the last taken, and a slot's
// handle changes with every texture it holds.
texture_slot* new_texture(texture_format format, int32_t width, int32_t height, texture_id* id);
// The texels as the spans sample them: 0xAARRGGBB in rows of width + 1, each row's first texel
// copied after its last and the first row after the last (see raster_texture).
void widen_texels(texture_slot& t);

} // namespace platform
