// library/direct3d/d3dpoly.cpp
#include "library/direct3d/d3dpoly.h"

#include <bit>

#include "library/3dvisual/fog.h"
#include "library/3dvisual/terrain.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"
#include "library/graphics/loadgfx.h"

namespace skarn {

// Draws points, lines and polygons from linked lists of projected vertices. A typical draw sets
// shading and blending, puts its texture on stage 0 or clears it, copies the list into the shared
// glob_vertex in one of several layouts, and sends that array to the device. The array outlives
// the call: the detail pass draws the previous fan from it again, and some layouts leave fields as
// an earlier draw wrote them. The texture last set is remembered in lasttexture, so it has to stay
// in step with the device.
platform::tl_vertex glob_vertex[glob_vertex_count];

void D3DSetPoint(int32_t x, int32_t y, float depth, uint32_t colour)
{
    set_cached_state(platform::render_state_shade_mode, platform::shade_flat);
    // With blending on, the alpha in the top byte of the colour decides how much of the background
    // shows through.
    set_cached_state(platform::render_state_alpha_blend_enable, 1);
    clear_stage_texture();
    platform::tl_vertex& v = glob_vertex[0];
    v.sx = static_cast<float>(x);
    v.sy = static_cast<float>(y);
    v.sz = depth;
    v.rhw = 1.0f;
    v.diffuse = colour;
    v.specular = 0xFF000000u;   // a point is never fogged, whatever the last draw left here
    platform::draw_primitive(platform::primitive_point_list, platform::tl_vertex_format, glob_vertex, 1,
                             platform::draw_do_not_clip);
}

// ---- Primitives of projected vertex lists -----------------------------------------------------

int32_t micro_detail;
// Counts the lists that were too long for glob_vertex and therefore not drawn at all.
int32_t oversized_polygons;

// Tells the device to skip clipping, so lists drawn with it must already lie inside the viewport.
// With device_clips they may reach beyond it.
static constexpr uint32_t no_clip = platform::draw_do_not_clip;
static constexpr uint32_t device_clips = 0;
// Integer u and v carry 22 fraction bits: 2097152 becomes 0.5.
static constexpr float fixed_uv = 1.0f / 4194304.0f;                    // 2^22 is 1.0
// Just under 1.0, so under the greater-or-equal depth test an overlay passes in front of nearly
// everything.
static const float overlay_depth = std::bit_cast<float>(0x3F7FFF58u);  // 0.99999
// The depth at which the detail texture has faded to nothing.
static constexpr float micro_fade_depth = 51200.0f;

// Where a primitive takes its vertices' position, depth and texture coordinates from.
enum class layout : uint8_t {
    projected,      // sx, sy, sz, rhw, specular, fu, fv
    screen_2d,      // screen_x, screen_y, 1 / (0.003 y), 0.5, no fog, u, v
    projected_2d,   // sx, sy, 1 / (0.003 sz), 0.5, no fog, fu, fv
    overlay,        // screen_x, screen_y, 0.99999, 0.5, u, v; specular as it was
    fine_meshed,    // sx, sy, 0.0001, 1.0, specular
    meshed,         // sx, sy, sz, 1.0, specular
    line_list,      // screen_x, screen_y, 0.0, 1.0, fog from the integer depth y
};

static void set_shade_and_blend(uint32_t shade, uint32_t blend)
{
    set_cached_state(platform::render_state_shade_mode, shade);
    set_cached_state(platform::render_state_alpha_blend_enable, blend);
}

static void use_texture(const Gtex* texture)
{
    // No texture means handle 0, the same value InitD3DIntegration gives lasttexture for a new
    // device. The early return saves setting a texture that is already there.
    handle = texture ? texture->texture_in_use : 0;
    if (handle == lasttexture)
        return;
    platform::set_texture(0, handle);
    lasttexture = handle;
}

static uint32_t palette_colour(uint32_t index, uint32_t alpha)
{
    // Three bytes to a palette entry, and only the low byte of the index counts: 0x102 reads entry
    // 2, at bytes 6 to 8.
    const uint8_t* rgb = &modified_rgb_values[(index & 0xFF) * 3];
    return alpha << 24 | static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
}

static uint32_t line_fog(int32_t depth)
{
    // The result goes into the top byte of the specular colour, where 255 is no fog and 0 is full
    // fog.
    if (depth < fog_min)
        return 255;
    // Subtracted in 64 bits so that extreme depths cannot overflow. With fog_min 1000 and
    // fog_convert 0.05, depth 3000 gives 100 and the function returns 155.
    float f = static_cast<float>(int64_t{depth} - fog_min) * fog_convert;
    // The negated test also catches a NaN, which then counts as full fog.
    if (!(f < 255.0f))
        f = 255.0f;
    if (f < 0.0f)
        f = 0.0f;
    return static_cast<uint32_t>(255.0f - f);
}

// Copies the list into glob_vertex with the diffuse colour given or, when own_colour is false,
// the vertices' own. -1 for a list that glob_vertex cannot hold.
static int32_t copy_vertices(const vertex_record* first, layout how, bool own_colour, uint32_t colour)
{
    int32_t n = 0;
    for (const vertex_record* v = first; v; v = v->next) {
        // Tested before the write, so a list of exactly glob_vertex_count vertices still fits. A
        // longer one is dropped whole instead of being drawn with corners missing.
        if (n == glob_vertex_count) {
            oversized_polygons++;
            return -1;
        }
        platform::tl_vertex& g = glob_vertex[n++];
        // Stored first because each layout below reads it back. The new vertex is built completely
        // before it is assigned, so the old g fields can be used in it.
        g.diffuse = own_colour ? v->colour : colour;
        switch (how) {
        case layout::projected:
            g = {v->sx, v->sy, v->sz, v->rhw, g.diffuse, v->specular, v->fu, v->fv};
            break;
        case layout::screen_2d:
            // The reciprocal makes near vertices larger, as the greater-or-equal test needs: y 500
            // gives a depth of about 0.67 and y 1000 about 0.33.
            g = {static_cast<float>(v->screen_x), static_cast<float>(v->screen_y),
                 1.0f / (0.003f * static_cast<float>(v->y)), 0.5f, g.diffuse, 0xFF000000u,
                 static_cast<float>(v->u) * fixed_uv, static_cast<float>(v->v) * fixed_uv};
            break;
        case layout::projected_2d:
            g = {v->sx, v->sy, 1.0f / (0.003f * v->sz), 0.5f, g.diffuse, 0xFF000000u, v->fu, v->fv};
            break;
        case layout::overlay:
            g = {static_cast<float>(v->screen_x), static_cast<float>(v->screen_y), overlay_depth, 0.5f, g.diffuse,
                 g.specular, static_cast<float>(v->u) * fixed_uv, static_cast<float>(v->v) * fixed_uv};
            break;
        case layout::fine_meshed:
            // The texture coordinates stay as an earlier draw left them, here and in the next two
            // layouts. That does not show, because their callers clear the stage texture first.
            g = {v->sx, v->sy, 0.0001f, 1.0f, g.diffuse, v->specular, g.tu, g.tv};
            break;
        case layout::meshed:
            g = {v->sx, v->sy, v->sz, 1.0f, g.diffuse, v->specular, g.tu, g.tv};
            break;
        case layout::line_list:
            g = {static_cast<float>(v->screen_x), static_cast<float>(v->screen_y), 0.0f, 1.0f, g.diffuse,
                 line_fog(v->y) << 24, g.tu, g.tv};
            break;
        }
    }
    return n;
}

// One polygon as a fan of its vertices; the count drawn, 0 for none.
static int32_t draw_fan(const vertex_record* first, layout how, bool own_colour, uint32_t colour, uint32_t flags)
{
    int32_t n = copy_vertices(first, how, own_colour, colour);
    // Covers the -1 of an oversized list as well as lists too short for a triangle.
    if (n < 3)
        return 0;
    platform::draw_primitive(platform::primitive_triangle_fan, platform::tl_vertex_format, glob_vertex, n, flags);
    // A fan of n vertices is n - 2 triangles, so a five-sided polygon adds 3.
    polycount += n - 2;
    return n;
}

static int32_t textured_fan(vertex_record* first, const Gtex* texture, uint32_t shade, layout how, uint32_t flags)
{
    // Blending is on for these fans, so the alpha in each vertex's own colour takes effect.
    set_shade_and_blend(shade, 1);
    use_texture(texture);
    return draw_fan(first, how, true, 0, flags);
}

void D3DDrawGouraudShadedTexturedPoly(vertex_record* first, const Gtex* texture)
{
    textured_fan(first, texture, platform::shade_gouraud, layout::projected, no_clip);
}

void D3DDrawFlatShadedTexturedPoly(vertex_record* first, const Gtex* texture)
{
    // Gouraud shading here too: the polygon looks flat only when all its vertices carry the same
    // colour.
    textured_fan(first, texture, platform::shade_gouraud, layout::projected, no_clip);
}

void D3DDrawUnshadedTexturedPoly(vertex_record* first, const Gtex* texture)
{
    textured_fan(first, texture, platform::shade_gouraud, layout::projected, no_clip);
}

void D3DDrawGouraudShadedClippedTexturedPoly(vertex_record* first, const Gtex* texture)
{
    textured_fan(first, texture, platform::shade_gouraud, layout::projected, device_clips);
}

void D3DDraw2DGouraudShadedTexturedPoly(vertex_record* first, const Gtex* texture)
{
    textured_fan(first, texture, platform::shade_gouraud, layout::screen_2d, device_clips);
}

void D3DDraw2DGouraudShadedTexturedPoly2(vertex_record* first, const Gtex* texture)
{
    textured_fan(first, texture, platform::shade_gouraud, layout::projected_2d, device_clips);
}

void D3DDrawOverlayPoly(vertex_record* first, const Gtex* texture)
{
    textured_fan(first, texture, platform::shade_gouraud, layout::overlay, device_clips);
}

void D3DDrawConstantShadedTexturedPoly(vertex_record* first, uint32_t colour, const Gtex* texture)
{
    set_shade_and_blend(platform::shade_flat, 1);
    use_texture(texture);
    // The one colour given replaces the vertices' own, so flat shading loses nothing.
    draw_fan(first, layout::projected, false, colour, no_clip);
}

void D3DDrawGouraudShadedTexturedPolyLineList(vertex_record* first, const Gtex* texture)
{
    set_shade_and_blend(platform::shade_gouraud, 1);
    use_texture(texture);
    // The list becomes an open strip: n vertices make n - 1 lines, the last is not joined to the
    // first, and polycount is left alone.
    int32_t n = copy_vertices(first, layout::projected, true, 0);
    if (n < 2)
        return;
    platform::draw_primitive(platform::primitive_line_strip, platform::tl_vertex_format, glob_vertex, n, no_clip);
}

// The stash slot of the micro texture; none before the terrain has loaded it.
static const Gtex* micro_texture()
{
    TextureStash* stash = DDGetTexTextures();
    // The offset is checked against the stash's capacity before it is used as an index. The
    // pointer returned leads into the stash and is good only as long as the stash exists.
    if (!stash || !stash->slots || micro_texture_offset < 0 || micro_texture_offset >= stash->capacity)
        return nullptr;
    return &stash->slots[micro_texture_offset];
}

// The detail texture over the fan just drawn, at twice the frequency, fading out with depth.
static void micro_texture_pass(const vertex_record* first, int32_t n)
{
    // A micro_detail of 1 switches the pass off. Only the first vertex's depth decides whether the
    // polygon is near enough.
    if (micro_detail == 1 || first->fy > micro_fade_depth)
        return;
    const Gtex* micro = micro_texture();
    if (!micro)
        return;
    const vertex_record* v = first;
    for (int32_t i = 0; i < n; i++, v = v->next) {
        // Worked out for each vertex, so the detail fades across a polygon: micro_detail 4 at a
        // depth of 12800 gives 100 * 0.75 = 75. Vertices beyond the fade depth come out negative
        // and get alpha 0.
        float a = static_cast<float>(micro_detail) * 25.0f * (1.0f - v->fy / micro_fade_depth);
        uint32_t alpha = !(a > 0.0f) ? 0 : a >= 255.0f ? 255 : static_cast<uint32_t>(a);
        platform::tl_vertex& g = glob_vertex[i];
        // Only alpha and texture coordinates change. The positions and depths must stay those of
        // the first fan, so that the second one covers the same pixels and passes the depth test
        // on equal depths.
        g.diffuse = (g.diffuse & 0x00FFFFFFu) | alpha << 24;
        g.tu *= 2.0f;
        g.tv *= 2.0f;
    }
    use_texture(micro);
    // Doubled coordinates can run past 1.0 (0.75 becomes 1.5), so the texture has to repeat.
    // Wrapping is switched off again for the draws that follow.
    D3DTextureWrapOn();
    platform::draw_primitive(platform::primitive_triangle_fan, platform::tl_vertex_format, glob_vertex, n, no_clip);
    D3DTextureWrapOff();
}

void D3DDrawRGBGouraudShadedTexturedPoly(vertex_record* first, const Gtex* texture)
{
    // The count matters to the second pass, which changes that many entries of glob_vertex and
    // walks the list as far. With 0 nothing was drawn, and there is nothing to lay detail over.
    int32_t n = textured_fan(first, texture, platform::shade_gouraud, layout::projected, no_clip);
    if (n)
        micro_texture_pass(first, n);
}

static void untextured_fan(vertex_record* first, uint32_t shade, layout how, uint32_t colour)
{
    set_shade_and_blend(shade, 1);
    clear_stage_texture();
    draw_fan(first, how, false, colour, no_clip);
}

void D3DDrawFineMeshedPoly(vertex_record* first, uint32_t colour)
{
    // Takes a finished colour with its own alpha, while the medium and coarse meshes look theirs
    // up in the palette.
    untextured_fan(first, platform::shade_gouraud, layout::fine_meshed, colour);
}

void D3DDrawMediumMeshedPoly(vertex_record* first, uint32_t index)
{
    // Alpha 0x40 lets about a quarter of the colour through; the coarse mesh, at 0x20, shows about
    // an eighth.
    untextured_fan(first, platform::shade_flat, layout::meshed, palette_colour(index, 0x40));
}

void D3DDrawCoarseMeshedPoly(vertex_record* first, uint32_t index)
{
    untextured_fan(first, platform::shade_flat, layout::meshed, palette_colour(index, 0x20));
}

static void states_only(uint32_t shade, uint32_t blend)
{
    // Sends no vertices: it leaves the shading, the blending and an empty texture stage in place,
    // which the line draws below use as their set-up.
    set_shade_and_blend(shade, blend);
    clear_stage_texture();
}

void D3DDrawFlatShadedPoly(vertex_record*, uint32_t) { states_only(platform::shade_flat, 0); }
void D3DDrawTranslucentPoly(vertex_record*, uint32_t) { states_only(platform::shade_flat, 1); }
void D3DDrawGouraudShadedPoly(vertex_record*) { states_only(platform::shade_gouraud, 0); }
void D3DDrawRGBGouraudShadedPoly(vertex_record*) { states_only(platform::shade_gouraud, 0); }

// ---- Lines --------------------------------------------------------------------------------------

static void draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, float depth, uint32_t index)
{
    states_only(platform::shade_flat, 0);
    uint32_t colour = palette_colour(index, 0xFF);
    // Both ends share one depth and carry the specular value for no fog, so a line keeps its plain
    // palette colour over its whole length.
    glob_vertex[0] = {static_cast<float>(x1), static_cast<float>(y1), depth, 1.0f, colour, 0xFF000000u, 0, 0};
    glob_vertex[1] = {static_cast<float>(x2), static_cast<float>(y2), depth, 1.0f, colour, 0xFF000000u, 0, 0};
    platform::draw_primitive(platform::primitive_line_list, platform::tl_vertex_format, glob_vertex, 2, no_clip);
}

void D3DDrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t index)
{
    // At 1.0 the line passes the greater-or-equal test against every depth from 0 to 1.
    draw_line(x1, y1, x2, y2, 1.0f, index);
}

void D3DDrawZLine(int32_t x1, int32_t y1, int32_t, int32_t x2, int32_t y2, int32_t, uint32_t index)
{
    // The two depths passed in are not used. The line lies at 0.0, the far end, so anything stored
    // with a larger depth hides it.
    draw_line(x1, y1, x2, y2, 0.0f, index);
}

void D3DDrawLineList(vertex_record* first, uint32_t index)
{
    states_only(platform::shade_flat, 0);
    // One palette colour for the whole strip, but each vertex is fogged by its own integer depth.
    int32_t n = copy_vertices(first, layout::line_list, false, palette_colour(index, 0xFF));
    if (n < 2)
        return;
    platform::draw_primitive(platform::primitive_line_strip, platform::tl_vertex_format, glob_vertex, n, no_clip);
}

} // namespace skarn
