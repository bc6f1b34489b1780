// tests/support/d3d_quad.h
// A textured screen rectangle drawn straight through the 3D device, until the primitives exist.
#pragma once
#include <cstdint>

#include "library/direct3d/d3dpoly.h"
#include "library/direct3d/d3dscene.h"
#include "platform/device3d.h"

namespace test_support {

// Columns x1 to x2 - 1 and rows y1 to y2 - 1 show the texture once, at the given depth, with
// white diffuse and no fog; inside the open scene.
inline void draw_textured_quad(float x1, float y1, float x2, float y2, platform::texture_id texture, float z = 0.5f)
{
    if (texture != skarn::lasttexture) {
        platform::set_texture(0, texture);
        skarn::lasttexture = texture;
    }
    const float corners[4][4] = {{x1, y1, 0, 0}, {x2, y1, 1, 0}, {x2, y2, 1, 1}, {x1, y2, 0, 1}};
    for (int i = 0; i < 4; i++)
        skarn::glob_vertex[i] = {corners[i][0], corners[i][1], z, 1.0f, 0xFFFFFFFFu, 0xFF000000u, corners[i][2],
                                 corners[i][3]};
    platform::draw_primitive(platform::primitive_triangle_fan, platform::tl_vertex_format, skarn::glob_vertex, 4,
                             platform::draw_do_not_clip);
}

} // namespace test_support
