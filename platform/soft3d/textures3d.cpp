// platform/soft3d/textures3d.cpp
#include "platform/soft3d/textures3d.h"

#include <cstddef>
#include <cstring>

namespace platform {

// Keeps textures in a fixed table and hands them out as numbered handles. new_texture takes a free
// slot, find_texture turns a handle back into it, and widen_texels expands the stored texels into
// the 32-bit copy that drawing samples. The dirty flag links the two forms: it is set on a new
// texture and cleared by widening, so code that writes memory has to set it again.
static texture_slot textures[texture_slots];
static int32_t next_texture_slot;

texture_slot* find_texture(texture_id id)
{
    // The low 12 bits hold slot + 1 and the rest the generation: 0x3005 is slot 4, generation 3.
    // Low bits of 0 wrap to a huge index, which the range test refuses.
    uint32_t index = (id & 0xFFF) - 1;
    if (id == 0 || index >= static_cast<uint32_t>(texture_slots))
        return nullptr;
    texture_slot& t = textures[index];
    return t.used && t.generation == id >> 12 ? &t : nullptr;
}

texture_slot* new_texture(texture_format format, int32_t width, int32_t height, texture_id* id)
{
    int32_t index = -1;
    for (int32_t i = 0; i < texture_slots && index < 0; ++i) {
        int32_t k = (next_texture_slot + i) % texture_slots;
        if (!textures[k].used)
            index = k;
    }
    if (index < 0)
        return nullptr;
    next_texture_slot = (index + 1) % texture_slots;
    texture_slot& t = textures[index];
    t.used = true;
    t.locked = false;
    t.dirty = true;
    t.format = format;
    t.width = width;
    t.height = height;
    t.pitch = width * (format == texture_format::a8r8g8b8 ? 4 : 2);
    // Rounded up to whole words: 3 by 3 texels of 16 bits are 18 bytes, so 5 words.
    t.memory.assign((static_cast<size_t>(t.pitch) * height + 3) / 4, 0);
    // The handle has 20 bits for this; a new generation makes handles to the slot's earlier
    // textures fail in find_texture.
    t.generation = (t.generation + 1) & 0xFFFFF;
    if (t.generation == 0)
        t.generation = 1;
    *id = t.generation << 12 | static_cast<uint32_t>(index + 1);
    return &t;
}

static uint32_t widen5(uint32_t v)
{
    // The top bits are repeated below, so 31 gives 255 and 16 gives 132; a plain shift would stop
    // at 248.
    return v << 3 | v >> 2;
}

static uint32_t widen_texel(texture_format format, uint32_t p)
{
    uint32_t a, r, g, b;
    switch (format) {
    case texture_format::a8r8g8b8:
        return p;
    case texture_format::r5g6b5:
        a = 255, r = widen5(p >> 11), g = (p >> 5) & 63, b = widen5(p & 31);
        g = g << 2 | g >> 4;
        break;
    case texture_format::a1r5g5b5:
        a = p & 0x8000 ? 255 : 0, r = widen5((p >> 10) & 31), g = widen5((p >> 5) & 31);
        b = widen5(p & 31);
        break;
    default:
        // 17 spreads 0 to 15 over 0 to 255: 8 gives 136.
        a = (p >> 12) * 17, r = ((p >> 8) & 15) * 17, g = ((p >> 4) & 15) * 17, b = (p & 15) * 17;
        break;
    }
    return a << 24 | r << 16 | g << 8 | b;
}

// The texels as the spans sample them: 0xAARRGGBB in rows of width + 1, each row's first texel
// copied after its last and the first row after the last (see raster_texture).
void widen_texels(texture_slot& t)
{
    t.dirty = false;
    int32_t pitch = t.width + 1;
    t.widened.resize(raster_texel_count(t.width, t.height));
    const uint8_t* base = reinterpret_cast<const uint8_t*>(t.memory.data());
    for (int32_t y = 0; y < t.height; ++y) {
        const uint8_t* row = base + static_cast<size_t>(y) * t.pitch;
        uint32_t* out = t.widened.data() + static_cast<size_t>(y) * pitch;
        for (int32_t x = 0; x < t.width; ++x) {
            uint32_t p;
            if (t.format == texture_format::a8r8g8b8) {
                uint32_t v;
                std::memcpy(&v, row + static_cast<size_t>(x) * 4, 4);
                p = v;
            } else {
                uint16_t v;
                std::memcpy(&v, row + static_cast<size_t>(x) * 2, 2);
                p = v;
            }
            out[x] = widen_texel(t.format, p);
        }
    }
    repeat_texture_edges(t.widened.data(), t.width, t.height);
    t.raster = {t.widened.data(), t.width, t.height, pitch};
}

} // namespace platform
