// tests/library/direct3d/d3dpoly_test.cpp
#include "library/direct3d/d3dpoly.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/3dvisual/fog.h"
#include "library/3dvisual/terrain.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"
#include "library/graphics/loadgfx.h"
#include "platform/device3d.h"
#include "tests/support/device_log.h"
#include "tests/support/display_setup.h"

using namespace skarn;

namespace {

using test_support::calls_of;

// A projected polygon of n vertices on a small circle around (30, 30), eye depth `depth`.
std::vector<vertex_record> polygon(int n, float depth = 100.0f)
{
    // The vector gets its full size before any link is made and does not grow afterwards, so the
    // addresses stored in next stay good. Returning the local keeps the same buffer, which leaves
    // the links valid for the caller.
    std::vector<vertex_record> v(static_cast<size_t>(n));
    const float x[6] = {20, 40, 45, 30, 15, 10};
    const float y[6] = {20, 20, 30, 40, 35, 25};
    for (int i = 0; i < n; i++) {
        // Past i = 5 the six corners repeat, so a 256-vertex polygon retraces the same outline;
        // the fan limit test needs only its count.
        v[i].sx = x[i % 6];
        v[i].sy = y[i % 6];
        v[i].sz = 0.5f;
        // The reciprocal of the eye depth: the default 100 gives 0.01, the rhw that the textured
        // rows of the layout test expect.
        v[i].rhw = 1.0f / depth;
        v[i].fy = depth;
        v[i].colour = 0xFF808080u;
        // The top byte of specular carries the fog factor: 255 is clear, 0 is fully fogged.
        v[i].specular = 0xFF000000u;
        v[i].fu = static_cast<float>(i & 1);
        v[i].fv = static_cast<float>(i >> 1 & 1);
        // The last record is not linked, so its next keeps its initial null and ends the list.
        if (i + 1 < n)
            v[i].next = &v[i + 1];
    }
    return v;
}

// The display's device in an open scene, with two textures in the stash's first slots.
struct primitives : testing::Test {
    // Points into the stash returned by DDGetTexTextures; the fixture fills two of its slots but
    // does not own it.
    TextureStash* stash = nullptr;

    // The globals set here outlive a test, so each test starts by putting them back to known
    // values.
    void SetUp() override
    {
        test_support::set_up_display();
        stash = DDGetTexTextures();
        ASSERT_NE(stash, nullptr);
        for (int i = 0; i < 2; i++)
            ASSERT_EQ(platform::create_texture(8, 8, platform::texture_pixel_format(platform::texture_format::r5g6b5),
                                               &stash->slots[i].texture_in_use),
                      platform::device_ok);
        // The cached texture and the device's stage have to agree, otherwise the first draw could
        // skip a set_texture call or make an extra one, and the counts below would shift.
        lasttexture = 0;
        platform::set_texture(0, 0);
        polycount = 0;
        // Zero keeps the terrain's second pass off until a test asks for it. The offset of 1 makes
        // slot 1 the micro texture that goes with slot 0.
        micro_detail = 0;
        micro_texture_offset = 1;
        // The largest int32 as the fog start keeps fog out of the way; the line test sets its own
        // range.
        fog_min = 0x7FFFFFFF;
        ASSERT_EQ(D3DBeginScene(), 0);
        // Cleared last, so that the calls made by the set-up above do not enter any test's counts.
        platform::clear_device_log();
    }
    // Closes the scene that SetUp opened, so that scenecount returns to its former value before
    // the next test.
    void TearDown() override
    {
        D3DEndScene();
        micro_texture_offset = -1;
    }
    const Gtex* slot(int i) { return &stash->slots[i]; }
};

} // namespace

TEST_F(primitives, set_a_texture_only_when_it_differs_from_the_last_one)
{
    auto p = polygon(4);
    D3DDrawGouraudShadedTexturedPoly(p.data(), slot(0));
    D3DDrawUnshadedTexturedPoly(p.data(), slot(0));
    // Two different draw functions share the one cached texture, so the second finds slot 0
    // already set.
    EXPECT_EQ(calls_of(platform::device_call::set_texture).size(), 1u);
    D3DDrawFineMeshedPoly(p.data(), 0x80FF0000u);           // untextured: the stage is cleared
    D3DDrawFineMeshedPoly(p.data(), 0x80FF0000u);
    D3DDrawGouraudShadedTexturedPoly(p.data(), slot(0));
    auto textures = calls_of(platform::device_call::set_texture);
    // The log still holds the first call: slot 0, then 0 for the untextured pair, then slot 0
    // again. The second untextured draw adds nothing.
    ASSERT_EQ(textures.size(), 3u);
    EXPECT_EQ(textures[1]->texture, 0u);
    EXPECT_EQ(textures[2]->texture, slot(0)->texture_in_use);
    EXPECT_EQ(calls_of(platform::device_call::draw_primitive).size(), 5u);
    EXPECT_EQ(current_state[platform::render_state_shade_mode], platform::shade_gouraud);
    EXPECT_EQ(current_state[platform::render_state_alpha_blend_enable], 1u);
}

TEST_F(primitives, a_null_texture_draws_untextured_with_the_stage_cleared)
{
    auto p = polygon(3);
    // Slot 1 is bound first so that the null draw has a texture to clear; starting from 0 it would
    // leave no call to look at.
    D3DDrawGouraudShadedTexturedPoly(p.data(), slot(1));
    D3DDrawGouraudShadedTexturedPoly(p.data(), nullptr);
    auto textures = calls_of(platform::device_call::set_texture);
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures[1]->texture, 0u);
    EXPECT_EQ(lasttexture, 0u);
    EXPECT_EQ(calls_of(platform::device_call::draw_primitive).size(), 2u);
}

TEST_F(primitives, fans_count_their_triangles_and_draw_nothing_below_three_or_above_256_vertices)
{
    // A fan of n vertices makes n - 2 triangles: 5 gives 3 and 256 gives 254. Both 2 and 257 draw
    // nothing, but only 257 counts as oversized.
    struct { int vertices; int32_t triangles; size_t draws; } cases[] = {
        {5, 3, 1}, {3, 1, 1}, {2, 0, 0}, {257, 0, 0}, {256, 254, 1},
    };
    for (auto c : cases) {
        platform::clear_device_log();
        polycount = 0;
        // This counter runs on from case to case, so the check below takes the difference, whereas
        // polycount is simply reset.
        int32_t dropped = oversized_polygons;
        auto p = polygon(c.vertices);
        D3DDrawGouraudShadedTexturedPoly(p.data(), slot(0));
        auto draws = calls_of(platform::device_call::draw_primitive);
        ASSERT_EQ(draws.size(), c.draws) << c.vertices;
        EXPECT_EQ(polycount, c.triangles) << c.vertices;
        EXPECT_EQ(oversized_polygons - dropped, c.vertices > 256 ? 1 : 0);
        if (c.draws) {
            EXPECT_EQ(draws[0]->primitive, platform::primitive_triangle_fan);
            EXPECT_EQ(draws[0]->vertex_count, c.vertices);
            EXPECT_EQ(draws[0]->flags, platform::draw_do_not_clip);
        }
    }
}

TEST_F(primitives, lay_out_their_vertices_and_flags_by_kind)
{
    std::fill(std::begin(modified_rgb_values), std::end(modified_rgb_values), 0);
    // Colour index 7 has its three components at 21, 22 and 23. The meshed rows must pack them as
    // 0x112233 under their own alpha, 0x40 or 0x20.
    modified_rgb_values[7 * 3] = 0x11;
    modified_rgb_values[7 * 3 + 1] = 0x22;
    modified_rgb_values[7 * 3 + 2] = 0x33;
    auto p = polygon(3);
    // These fields feed the 2D row alone: screen_x gives sx 12, y 1000 gives sz 1/3 and rhw 0.5,
    // and the fixed-point u of 1 << 21 gives tu 0.5. The other rows keep sx 20 from the projected
    // position.
    p[0].screen_x = 12;
    p[0].y = 1000;
    p[0].u = 1 << 21;
    // Lambdas without captures convert to plain function pointers, which lets draw functions with
    // different parameters share one table.
    struct {
        void (*draw)(std::vector<vertex_record>&, const Gtex*);
        uint32_t flags, shade, diffuse, specular;
        float sx, sz, rhw, tu;    // tu -1: not looked at
    } cases[] = {
        {[](auto& v, auto t) { D3DDrawGouraudShadedClippedTexturedPoly(v.data(), t); }, 0, platform::shade_gouraud,
         0xFF808080u, 0xFF000000u, 20, 0.5f, 0.01f, 0},
        {[](auto& v, auto t) { D3DDrawConstantShadedTexturedPoly(v.data(), 0x40302010u, t); },
         platform::draw_do_not_clip, platform::shade_flat, 0x40302010u, 0xFF000000u, 20, 0.5f, 0.01f, 0},
        {[](auto& v, auto t) { D3DDraw2DGouraudShadedTexturedPoly(v.data(), t); }, 0, platform::shade_gouraud,
         0xFF808080u, 0xFF000000u, 12, 1.0f / 3.0f, 0.5f, 0.5f},
        {[](auto& v, auto) { D3DDrawMediumMeshedPoly(v.data(), 7); }, platform::draw_do_not_clip,
         platform::shade_flat, 0x40112233u, 0xFF000000u, 20, 0.5f, 1.0f, -1},
        {[](auto& v, auto) { D3DDrawCoarseMeshedPoly(v.data(), 7); }, platform::draw_do_not_clip,
         platform::shade_flat, 0x20112233u, 0xFF000000u, 20, 0.5f, 1.0f, -1},
        {[](auto& v, auto) { D3DDrawFineMeshedPoly(v.data(), 0x80FF0000u); }, platform::draw_do_not_clip,
         platform::shade_gouraud, 0x80FF0000u, 0xFF000000u, 20, 0.0001f, 1.0f, -1},
    };
    int row = 0;
    for (auto& c : cases) {
        platform::clear_device_log();
        c.draw(p, slot(0));
        auto draws = calls_of(platform::device_call::draw_primitive);
        ASSERT_EQ(draws.size(), 1u) << row;
        EXPECT_EQ(draws[0]->flags, c.flags) << row;
        EXPECT_EQ(current_state[platform::render_state_shade_mode], c.shade) << row;
        // The vertices of the latest draw stay in glob_vertex, so each row has to be checked
        // before the next one overwrites them.
        const platform::tl_vertex& g = glob_vertex[0];
        EXPECT_EQ(g.diffuse, c.diffuse) << row;
        EXPECT_EQ(g.specular, c.specular) << row;
        EXPECT_FLOAT_EQ(g.sx, c.sx) << row;
        EXPECT_FLOAT_EQ(g.sz, c.sz) << row;
        EXPECT_FLOAT_EQ(g.rhw, c.rhw) << row;
        if (c.tu >= 0) {   // untextured rows leave the texture coordinates alone
            EXPECT_FLOAT_EQ(g.tu, c.tu) << row;
        }
        row++;
    }
}

TEST_F(primitives, the_state_only_polygons_draw_nothing_and_clear_the_texture)
{
    auto p = polygon(3);
    // The two functions that also take a colour are wrapped to fit the common signature.
    void (*calls[])(vertex_record*) = {
        [](vertex_record* v) { D3DDrawFlatShadedPoly(v, 1); },
        [](vertex_record* v) { D3DDrawTranslucentPoly(v, 1); },
        D3DDrawGouraudShadedPoly,
        D3DDrawRGBGouraudShadedPoly,
    };
    for (auto call : calls) {
        // Leaves a texture bound before each call, so that a lasttexture of 0 afterwards must be
        // the call's own doing. The log is cleared next to leave this draw out of the count.
        D3DDrawGouraudShadedTexturedPoly(p.data(), slot(0));
        platform::clear_device_log();
        call(p.data());
        EXPECT_TRUE(calls_of(platform::device_call::draw_primitive).empty());
        EXPECT_EQ(lasttexture, 0u);
    }
    EXPECT_EQ(current_state[platform::render_state_alpha_blend_enable], 0u);
}

TEST_F(primitives, terrain_gets_the_micro_texture_only_near_the_eye)
{
    micro_detail = 4;
    // With all three vertices at 60000 no part is near enough, so only the base pass is drawn.
    auto far = polygon(3, 60000.0f);
    D3DDrawRGBGouraudShadedTexturedPoly(far.data(), slot(0));
    EXPECT_EQ(calls_of(platform::device_call::draw_primitive).size(), 1u);

    platform::clear_device_log();
    auto near = polygon(3, 25600.0f);
    // The depths 25600, 0 and 51200 put one vertex halfway through the fade, one at the eye and
    // one where the detail has just vanished. The alphas below are then 50, 100 and 0.
    near[1].fy = 0.0f;
    near[2].fy = 51200.0f;
    D3DDrawRGBGouraudShadedTexturedPoly(near.data(), slot(0));
    auto draws = calls_of(platform::device_call::draw_primitive);
    ASSERT_EQ(draws.size(), 2u);
    auto textures = calls_of(platform::device_call::set_texture);
    // Slot 0 is still bound from the far polygon, so the base pass sets nothing and the one call
    // logged belongs to the detail pass.
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0]->texture, slot(1)->texture_in_use);
    EXPECT_EQ(glob_vertex[0].diffuse, 0x32808080u);         // 4 x 25 x (1 - 1/2) = 50
    EXPECT_EQ(glob_vertex[1].diffuse >> 24, 100u);
    EXPECT_EQ(glob_vertex[2].diffuse >> 24, 0u);
    // Vertex 1 has fu 1, so the detail pass doubles the texture coordinates.
    EXPECT_EQ(glob_vertex[1].tu, 2.0f);
    EXPECT_EQ(current_state[platform::render_state_texture_address], platform::texture_address_clamp);
    EXPECT_EQ(polycount, 2);                                // the detail pass is not counted

    platform::clear_device_log();
    // The same near polygon at the lowest non-zero setting tried here gets the base pass alone.
    micro_detail = 1;
    D3DDrawRGBGouraudShadedTexturedPoly(near.data(), slot(0));
    EXPECT_EQ(calls_of(platform::device_call::draw_primitive).size(), 1u);
}

TEST_F(primitives, lines_are_unblended_palette_colours_and_the_line_list_is_fogged_by_depth)
{
    // The factor is 255 - (y - 1000) x 0.01: y 1000 gives 255, y 1100 gives 254, and y 1000000
    // would go far below zero, so it is held at 0.
    fog_min = 1000;
    fog_convert = 0.01f;
    auto p = polygon(3);
    p[0].y = 1000;
    p[1].y = 1100;
    p[2].y = 1000000;
    D3DDrawLineList(p.data(), 0);
    EXPECT_EQ(glob_vertex[0].specular, 0xFF000000u);
    EXPECT_EQ(glob_vertex[1].specular, 254u << 24);
    EXPECT_EQ(glob_vertex[2].specular, 0u);
    D3DDrawLine(1, 2, 30, 40, 0);
    // Read straight after its call, because the next line draw writes over the same vertices.
    EXPECT_EQ(glob_vertex[1].sz, 1.0f);
    D3DDrawZLine(1, 2, 5, 30, 40, 5, 0);
    EXPECT_EQ(glob_vertex[1].sz, 0.0f);
    auto draws = calls_of(platform::device_call::draw_primitive);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0]->primitive, platform::primitive_line_strip);
    EXPECT_EQ(draws[0]->vertex_count, 3);
    EXPECT_EQ(draws[1]->primitive, platform::primitive_line_list);
    EXPECT_EQ(current_state[platform::render_state_alpha_blend_enable], 0u);
    EXPECT_EQ(current_state[platform::render_state_shade_mode], platform::shade_flat);
}

TEST_F(primitives, a_point_after_a_fully_fogged_draw_is_clear)
{
    auto p = polygon(3);
    // A zero specular leaves fully fogged vertices behind in glob_vertex. The point reuses entry 0
    // and has to write its own specular, or it would vanish into the fog colour.
    for (auto& v : p)
        v.specular = 0;
    D3DDrawGouraudShadedTexturedPoly(p.data(), slot(0));
    D3DSetPoint(5, 6, 0.25f, 0xFFFFFFFFu);
    EXPECT_EQ(glob_vertex[0].specular, 0xFF000000u);
    EXPECT_EQ(lasttexture, 0u);
}

// With colour writes off a blended draw only fills in depth: the pixel stays as it was to the
// bit, and a later draw behind that depth is hidden while one in front shows.
TEST(colour_writes, off_a_polygon_leaves_the_colour_and_writes_its_depth)
{
    // The device draws straight into these two vectors, with row pitches given in bytes, so they
    // must outlive it; the test releases the device before they go out of scope.
    std::vector<uint16_t> colour(64 * 64);
    std::vector<float> depth(64 * 64);
    platform::colour_target c = {colour.data(), 64 * 2, 64, 64};
    platform::depth_target d = {depth.data(), 64 * 4, 64, 64};
    ASSERT_EQ(platform::create_device(platform::hal_device_guid, c, &d), platform::device_ok);
    // The cached states describe the previous device. Marking them unknown makes the next switches
    // reach the new one.
    for (uint32_t& state : current_state)
        state = render_state_unknown;
    lasttexture = 0;
    // With depth cleared to 0 and greater-or-equal as the test, a larger z is nearer: 0.5 passes
    // over the clear value, 0.4 is then hidden and 0.6 shows.
    platform::set_render_state(platform::render_state_z_func, platform::compare_greater_equal);
    D3DColourWritesOn();
    ASSERT_EQ(platform::begin_scene(), platform::device_ok);
    platform::clear(0, nullptr, platform::clear_target | platform::clear_z_buffer, 0xFF204060u, 0.0f);
    auto p = polygon(5);
    // The first polygon paints colour only, so the 0.5 found later can come only from the draw
    // made with colour writes off.
    D3DZWriteDisable();
    D3DDrawConstantShadedTexturedPoly(p.data(), 0xFFC08040u, nullptr);
    // Drawing has to be finished before the test reads the pixel memory directly.
    platform::flush_device();
    const uint16_t painted = colour[30 * 64 + 30];
    ASSERT_NE(painted, colour[0]);
    ASSERT_EQ(depth[30 * 64 + 30], 0.0f) << "painted without depth";

    D3DColourWritesOff();
    D3DZWriteEnable();
    // Opaque black would plainly change the painted pixel if colour still got through.
    D3DDrawConstantShadedTexturedPoly(p.data(), 0xFF000000u, nullptr);
    D3DZWriteDisable();
    D3DColourWritesOn();
    platform::flush_device();
    EXPECT_EQ(colour[30 * 64 + 30], painted);
    EXPECT_EQ(depth[30 * 64 + 30], 0.5f);

    // Depth writes are off again, so both draws test against the stored 0.5. The hidden one goes
    // first, since the visible one changes the pixel that is compared.
    for (float z : {0.4f, 0.6f}) {
        for (auto& v : p)
            v.sz = z;
        D3DDrawConstantShadedTexturedPoly(p.data(), 0xFFFFFFFFu, nullptr);
        platform::flush_device();
        EXPECT_EQ(colour[30 * 64 + 30] != painted, z > 0.5f) << z;
    }
    platform::end_scene();
    // After the off and on switches the ordinary alpha blend factors must be in force, or later
    // translucent draws would mix wrongly.
    uint32_t source = 0, dest = 0;
    platform::get_render_state(platform::render_state_source_blend, &source);
    platform::get_render_state(platform::render_state_dest_blend, &dest);
    EXPECT_EQ(source, platform::blend_source_alpha);
    EXPECT_EQ(dest, platform::blend_inverse_source_alpha);
    platform::release_device();
}
