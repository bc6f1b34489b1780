// library/fx/tracer.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"

namespace skarn {

struct object_3d_instance;
struct vertex_record;

// ---- Tracers ----------------------------------------------------------------------------------------
// A tracer round is drawn as a glowing streak instead of its shape: a cross of two ribbons laid
// 200 feet along the round's forward axis, each a faint wide glow over a bright narrow core that
// fades towards its far end.

// Texture stash slot of the tracer streak, -1 until the game textures are loaded.
extern int32_t tracer_index;

// The draw routine of the tracer shapes: draws the streak of the instance at its world
// viewpoint, hands the night-vision goggles their share of its glow by its range, and returns
// 0 so that the shape's own faces are not drawn.
int32_t fx_tracer_fire(object_3d_instance* instance, vertex_record* vertices, viewpoint* world,
                       int32_t level_of_detail);

// One long edge of a ribbon: a = position + width axis x offset, b = a + length axis x length
// (Q31 axes, world units), both stored in eye space in the two polygon vertices.
void MakeHalfQuad(vertex_record* a, vertex_record* b, const int32_t width_axis[3], const int32_t length_axis[3],
                  int32_t offset, int32_t length, const viewpoint* position);

} // namespace skarn
