// library/3dvisual/3dmain.h
#pragma once
#include <cstdint>

#include "library/maths/matrix.h"

namespace skarn {

// A world position followed by a Q31 orientation matrix (rows: right, forward, up).
struct viewpoint {
    vec3d position;
    int32_t matrix[9];
};
static_assert(sizeof(viewpoint) == 48);

extern viewpoint vp;        // the eye of the frame being drawn
extern vec3d delta_vp;      // world movement of the eye since the last frame drawn

} // namespace skarn
