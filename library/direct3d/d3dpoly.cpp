// library/direct3d/d3dpoly.cpp
#include "library/direct3d/d3dpoly.h"

#include "library/direct3d/d3dscene.h"

namespace skarn {

platform::tl_vertex glob_vertex[glob_vertex_count];

void D3DSetPoint(int32_t x, int32_t y, float depth, uint32_t colour)
{
    set_cached_state(platform::render_state_shade_mode, platform::shade_flat);
    set_cached_state(platform::render_state_alpha_blend_enable, 1);
    clear_stage_texture();
    platform::tl_vertex& v = glob_vertex[0];
    v.sx = static_cast<float>(x);
    v.sy = static_cast<float>(y);
    v.sz = depth;
    v.rhw = 1.0f;
    v.diffuse = colour;
    platform::draw_primitive(platform::primitive_point_list, platform::tl_vertex_format, glob_vertex, 1,
                             platform::draw_do_not_clip);
}

} // namespace skarn
