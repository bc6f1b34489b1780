// library/direct3d/d3dscene.cpp
#include "library/direct3d/d3dscene.h"

#include "library/direct3d/d3dpoly.h"

namespace skarn {

// Keeps a shadow copy of what the device was last told, so repeated requests for the same state
// stop here. The state setters pass through set_cached_state, which compares with current_state
// before calling the device, except for the fog colour, which goes straight there. lasttexture
// does the same job for the texture on stage 0. Scene calls nest through scenecount, and the
// rectangle fill uses both caches before drawing from the shared glob_vertex array.
int32_t scenecount;
uint32_t current_state[render_state_cache_size];
platform::texture_id lasttexture;
platform::texture_id handle;
float zbias;
int32_t polycount;

// Nested pairs collapse into one: begin, begin, end, end takes scenecount through 1, 2, 1, 0, and
// the device hears only the first begin and the last end.
int32_t D3DBeginScene()
{
    int32_t result = 0;
    if (scenecount == 0)
        result = platform::begin_scene();
    scenecount++;
    return result;
}

int32_t D3DEndScene()
{
    scenecount--;
    if (scenecount != 0)
        return 0;
    return platform::end_scene();
}

void set_cached_state(uint32_t state, uint32_t value)
{
    // A state number of 5000 or more has no cache entry, so it is dropped without reaching the
    // device.
    if (state >= static_cast<uint32_t>(render_state_cache_size))
        return;
    if (current_state[state] == value)
        return;
    platform::set_render_state(state, value);
    current_state[state] = value;
}

void clear_stage_texture()
{
    if (lasttexture == 0)
        return;
    platform::set_texture(0, 0);
    lasttexture = 0;
}

void D3DTextureWrapOn() { set_cached_state(platform::render_state_texture_address, platform::texture_address_wrap); }
void D3DTextureWrapOff() { set_cached_state(platform::render_state_texture_address, platform::texture_address_clamp); }
void D3DZWriteEnable() { set_cached_state(platform::render_state_z_write_enable, 1); }
void D3DZWriteDisable() { set_cached_state(platform::render_state_z_write_enable, 0); }
void D3DSetZBias(int32_t bias) { set_cached_state(platform::render_state_z_bias, static_cast<uint32_t>(bias)); }

// With blending enabled the result is source x 0 + target x 1, the target unchanged. The enable
// itself is not touched here.
void D3DColourWritesOff()
{
    set_cached_state(platform::render_state_source_blend, platform::blend_zero);
    set_cached_state(platform::render_state_dest_blend, platform::blend_one);
}

void D3DColourWritesOn()
{
    set_cached_state(platform::render_state_source_blend, platform::blend_source_alpha);
    set_cached_state(platform::render_state_dest_blend, platform::blend_inverse_source_alpha);
}

// Wireframe, point and solid share one fill state, so the last call wins and either Off function
// returns to solid.
void WireFrameOn() { set_cached_state(platform::render_state_fill_mode, platform::fill_wireframe); }
void WireFrameOff() { set_cached_state(platform::render_state_fill_mode, platform::fill_solid); }
void VertexFrameOn() { set_cached_state(platform::render_state_fill_mode, platform::fill_point); }
void VertexFrameOff() { set_cached_state(platform::render_state_fill_mode, platform::fill_solid); }

void D3DSetFogColour(uint8_t r, uint8_t g, uint8_t b)
{
    // Packs to ARGB with full alpha: 0x12, 0x34, 0x56 gives 0xFF123456.
    uint32_t colour = 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
    platform::set_render_state(platform::render_state_fog_colour, colour);
}

void D3DFillRGBBlock(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
{
    set_cached_state(platform::render_state_shade_mode, platform::shade_gouraud);
    set_cached_state(platform::render_state_alpha_blend_enable, 0);
    clear_stage_texture();
    // The corners run round the rectangle, so the fan's triangles 0-1-2 and 0-2-3 cover it without
    // overlap.
    const int32_t corners[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    for (int i = 0; i < 4; i++) {
        platform::tl_vertex& v = glob_vertex[i];
        v.sx = static_cast<float>(corners[i][0]);
        v.sy = static_cast<float>(corners[i][1]);
        v.sz = 0.0f;
        v.rhw = 1.0f;       // untextured: any positive value draws the same
        v.diffuse = colour;
        // Alpha 0xFF in the specular colour is the fog factor for no fog.
        v.specular = 0xFF000000u;
        v.tu = 0.0f;
        v.tv = 0.0f;
    }
    platform::draw_primitive(platform::primitive_triangle_fan, platform::tl_vertex_format, glob_vertex, 4, 0);
}

} // namespace skarn
