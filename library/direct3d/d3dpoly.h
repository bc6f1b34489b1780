// library/direct3d/d3dpoly.h
#pragma once
#include <cstdint>

#include "platform/device3d.h"

namespace skarn {

// The transformed-and-lit vertices every primitive and the rectangle fill build their draws in;
// a polygon has at most this many.
constexpr int32_t glob_vertex_count = 256;
extern platform::tl_vertex glob_vertex[glob_vertex_count];

// One point at the screen pixel with the given depth and ARGB colour: flat, blended, untextured.
void D3DSetPoint(int32_t x, int32_t y, float depth, uint32_t colour);

} // namespace skarn
