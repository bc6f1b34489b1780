// library/3dvisual/d3dstand.cpp
#include "library/3dvisual/d3dstand.h"

#include "platform/device3d.h"

namespace skarn {

// Counts nested scenes so that only the outermost begin and end reach the platform, and passes the
// z-write switches straight to the render state. The point and polygon functions draw nothing.
static int32_t scene_depth;

int32_t D3DBeginScene()
{
    int32_t result = 0;
    if (scene_depth == 0)
        result = platform::begin_scene();
    // Rises whatever begin_scene returned, so each begin needs its matching end.
    scene_depth++;
    return result;
}

int32_t D3DEndScene()
{
    scene_depth--;
    if (scene_depth == 0)
        return platform::end_scene();
    return 0;
}

void D3DZWriteEnable()
{
    platform::set_render_state(platform::render_state_z_write_enable, 1);
}

void D3DZWriteDisable()
{
    platform::set_render_state(platform::render_state_z_write_enable, 0);
}

void D3DSetPoint(int32_t, int32_t, float, uint32_t) {}
void D3DDrawFlatShadedPoly(vertex_record*, uint32_t) {}
void D3DDrawFineMeshedPoly(vertex_record*, uint32_t) {}
void D3DDrawCoarseMeshedPoly(vertex_record*, uint32_t) {}
void D3DDrawTranslucentPoly(vertex_record*, uint32_t) {}
void D3DDrawGouraudShadedPoly(vertex_record*) {}

} // namespace skarn
