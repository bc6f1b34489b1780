// library/fx/effect.h
#pragma once
#include <cstdint>

#include "library/maths/matrix.h"

namespace skarn {

struct Gtex;
struct vertex_record;

// What the ribbon and flame effects share: their pictures and the eye of the frame.

// The game texture in stash slot `index` of the texture device; none before the game textures
// are loaded or for a slot outside the stash (the effects then draw in their vertex colours).
const Gtex* effect_texture(int32_t index);

// A world position in the eye space of the frame (x right, y depth, z up, world units): its
// offset from the eye, wrapping like 32-bit words, times the eye matrix.
vec3d world_to_eye(const int32_t world[3]);

// The same placed into a polygon vertex for the effect clipper (fx, fy, fz).
void set_eye_vertex(vertex_record* v, const int32_t world[3]);

// A colour's channel, 0..255, from an ARGB or 0xRRGGBB word.
inline int32_t colour_channel(uint32_t colour, int32_t shift)
{
    return static_cast<int32_t>((colour >> shift) & 0xFF);
}

} // namespace skarn
