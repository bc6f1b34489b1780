// tests/library/3dvisual/effclip_test.cpp
#include "library/3dvisual/effclip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/3dvisual/3dview.h"
#include "library/3dvisual/fog.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/material.h"
#include "library/direct3d/texture.h"
#include "platform/device3d.h"
#include "tests/support/device_log.h"
#include "tests/support/device_view.h"

using namespace skarn;

namespace {

using test_support::calls_of;

// Checks how textured effect polygons are clipped to the view, projected, fogged and then either
// drawn or stored as triangles. A test writes corners into the shared quad list and passes the
// head of the list to a clip or fill function. It then walks the list that comes back and reads
// the device log to see which calls were made and in what order. The quad list and the log are
// global, so a later fill_quad or log clear replaces what an earlier step left there.
constexpr int32_t view_size = 256;      // a square viewport: clip space is 0.003 x the eye space

// Eye space has x to the right, y as the depth and z up. The defaults give opaque white and zero
// texture coordinates, so a test about geometry alone lists three numbers a corner.
struct corner {
    float x, y, z;
    uint32_t colour = 0xFFFFFFFFu;
    float u = 0.0f, v = 0.0f;
};

// The shared quad list filled in as an effect drawer fills it.
vertex_record* fill_quad(const corner (&c)[4])
{
    // Only position, colour and texture coordinates are written. The next links stay as quad
    // already holds them, in order and ending in null at the fourth record, and the clipper
    // follows them to find the end.
    for (int i = 0; i < 4; i++) {
        quad[i].fx = c[i].x;
        quad[i].fy = c[i].y;
        quad[i].fz = c[i].z;
        quad[i].colour = c[i].colour;
        quad[i].fu = c[i].u;
        quad[i].fv = c[i].v;
    }
    return &quad[0];
}

std::vector<vertex_record*> list(vertex_record* first)
{
    std::vector<vertex_record*> out;
    // The cap ends the walk at 301 nodes, so a list linked back on itself cannot hang the test.
    for (vertex_record* v = first; v && out.size() <= 300; v = v->next)
        out.push_back(v);
    return out;
}

std::vector<const platform::device_log_entry*> cull_sets()
{
    std::vector<const platform::device_log_entry*> out;
    // The pointers lead into the log itself, so comparing their addresses with those of draw
    // entries tells which call came first.
    for (const platform::device_log_entry* e : calls_of(platform::device_call::set_render_state))
        if (e->state == platform::render_state_cull_mode)
            out.push_back(e);
    return out;
}

// The display's device in an open scene at 90 degrees, the cull mode counter-clockwise as the
// scene has it, no fog, and one texture.
struct effect_clipper : testing::Test {
    Gtex slot{};

    void SetUp() override
    {
        test_support::set_up_3d_view(view_size, view_size);
        // With the scaler at 1 and a square viewport, a point is in view when neither x nor z
        // exceeds its depth in size. The tests' positions depend on this: at depth 100 the four
        // side planes lie 100 from the axis.
        set_view_fov(90.0);
        // Fog takes fog_convert off a specular alpha of 255 for each unit beyond fog_min, so a
        // zero rate with the largest start keeps the alpha at 255.
        fog_min = 0x7FFFFFFF;
        fog_convert = 0.0f;
        ASSERT_EQ(platform::create_texture(8, 8, platform::texture_pixel_format(platform::texture_format::r5g6b5),
                                           &slot.texture_in_use),
                  platform::device_ok);
        ASSERT_EQ(D3DBeginScene(), 0);
        // Set before the log is cleared, so that cull_sets() finds only the changes made by the
        // function under test.
        set_cached_state(platform::render_state_cull_mode, platform::cull_counter_clockwise);
        platform::clear_device_log();
    }
    void TearDown() override
    {
        D3DEndScene();
        platform::release_texture(slot.texture_in_use);
    }
};

} // namespace

TEST_F(effect_clipper, a_quad_in_view_is_copied_scaled_projected_and_drawn_double_sided)
{
    ASSERT_NEAR(view_fov_scaler, 1.0, 1e-12);
    vertex_record* first = fill_quad({{-10, 100, -20, 0xFF102030u, 0, 1},
                                      {10, 100, -20, 0x80405060u, 1, 1},
                                      {10, 200, 20, 0x00708090u, 1, 0},
                                      {-10, 200, 20, 0x40A0B0C0u, 0, 0}});
    vertex_record* clipped = fill_3d_gouraud_shaded_double_sided_textured_polygon(first, &slot);
    ASSERT_EQ(clipped, &vertex_buffer[0]);

    // No plane pass: the copy is the first four records of the pool, in order.
    std::vector<vertex_record*> out = list(clipped);
    ASSERT_EQ(out.size(), 4u);
    // The first corner, (-10, 100, -20), becomes (-0.03, 0.3, -0.06) in clip space. It lands at sx
    // = 128 - 0.1 x 128 = 115.2 and sy = 128 + 0.2 x 128 = 153.6, as z points up and screen y
    // down. Its sz is 1 / (1 + 900 / 12582.912), about 0.933; a greater depth gives a smaller
    // value.
    for (int i = 0; i < 4; i++) {
        const vertex_record& v = *out[i];
        EXPECT_EQ(out[i], &vertex_buffer[i]);
        EXPECT_FLOAT_EQ(v.fx, quad[i].fx * 0.003f);
        EXPECT_FLOAT_EQ(v.fy, quad[i].fy * 0.003f);
        EXPECT_FLOAT_EQ(v.fz, quad[i].fz * 0.003f);
        EXPECT_EQ(v.colour, quad[i].colour);
        EXPECT_EQ(v.fu, quad[i].fu);
        EXPECT_EQ(v.fv, quad[i].fv);
        EXPECT_EQ(v.outcode, 0);
        EXPECT_EQ(v.specular, 0xFF000000u);
        EXPECT_NEAR(v.sx, 128.0 + quad[i].fx / quad[i].fy * 128.0, 1e-3);
        EXPECT_NEAR(v.sy, 128.0 - quad[i].fz / quad[i].fy * 128.0, 1e-3);
        EXPECT_FLOAT_EQ(v.rhw, 1.0f / v.fy);
        EXPECT_NEAR(v.sz, 1.0 / (1.0 + quad[i].fy * 0.003 * 3000.0 / 12582.912), 1e-6);
    }
    // The caller's list is left as it was.
    EXPECT_EQ(quad[0].fx, -10.0f);
    EXPECT_EQ(quad[2].fy, 200.0f);
    EXPECT_EQ(quad[3].next, nullptr);
    EXPECT_EQ(quad[1].next, &quad[2]);

    // Culling off before the draw, counter-clockwise after it.
    std::vector<const platform::device_log_entry*> culls = cull_sets();
    std::vector<const platform::device_log_entry*> draws = calls_of(platform::device_call::draw_primitive);
    ASSERT_EQ(culls.size(), 2u);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(culls[0]->value, platform::cull_none);
    EXPECT_LT(culls[0], draws[0]);
    EXPECT_EQ(culls[1]->value, platform::cull_counter_clockwise);
    EXPECT_GT(culls[1], draws[0]);
    EXPECT_EQ(draws[0]->vertex_count, 4);
    EXPECT_EQ(current_state[platform::render_state_cull_mode], platform::cull_counter_clockwise);
}

TEST_F(effect_clipper, a_quad_across_the_left_edge_gets_crossings_with_the_channels_between)
{
    // The left plane x = -depth meets the edges half way between x = -200 and x = 0.
    vertex_record* first = fill_quad({{-200, 100, -10, 0xFF00FF20u, 0, 0},
                                      {0, 100, -10, 0x00FF0040u, 1, 0},
                                      {0, 100, 10, 0x00FF0040u, 1, 1},
                                      {-200, 100, 10, 0xFF00FF20u, 0, 1}});
    vertex_record* clipped = fill_3d_gouraud_shaded_double_sided_textured_polygon(first, &slot);
    ASSERT_NE(clipped, nullptr);
    std::vector<vertex_record*> out = list(clipped);
    ASSERT_EQ(out.size(), 4u);
    int crossings = 0;
    // The two corners at x = 0 come through with their own colour, which is how the loop tells
    // them from the two crossings at x = -100.
    for (vertex_record* v : out) {
        EXPECT_EQ(v->outcode, 0);
        if (v->colour == 0x00FF0040u)
            continue;
        crossings++;
        // Each channel is interpolated on its own and truncated: hex FF and 00 meet at 127.5, kept
        // as 7F, while 20 and 40 meet at 30.
        EXPECT_EQ(v->colour, 0x7F7F7F30u) << std::hex << v->colour;
        EXPECT_FLOAT_EQ(v->fu, 0.5f);
        EXPECT_FLOAT_EQ(v->fx, -v->fy);
        EXPECT_NEAR(v->sx, 0.0, 1e-3);
    }
    EXPECT_EQ(crossings, 2);
    EXPECT_EQ(calls_of(platform::device_call::draw_primitive).size(), 1u);
}

TEST_F(effect_clipper, a_quad_through_the_eye_plane_and_every_side_keeps_what_lies_in_view)
{
    // Wider than the view on every side and reaching behind the eye.
    vertex_record* first = fill_quad({{-500, -50, -500}, {500, -50, -500}, {500, 300, 500}, {-500, 300, 500}});
    // The quad slopes upwards with depth. It enters the bottom of the view at a depth of about
    // 92.6, where z = -depth, and leaves the top at about 192.3, where z = depth. Between them it
    // is cut at x = -depth and x = depth, which leaves at least four corners.
    vertex_record* clipped = float_clip_3d_gouraud_shaded_textured_polygon(first);
    ASSERT_NE(clipped, nullptr);
    std::vector<vertex_record*> out = list(clipped);
    EXPECT_GE(out.size(), 4u);
    for (vertex_record* v : out) {
        EXPECT_EQ(v->outcode, 0);
        // Projection divides by the depth, so a corner kept at or behind the eye would have no
        // usable screen position.
        EXPECT_GT(v->fy, 0.0f);
        EXPECT_GE(v->sx, -1e-3f);
        EXPECT_LE(v->sx, view_size + 1e-3f);
        EXPECT_GE(v->sy, -1e-3f);
        EXPECT_LE(v->sy, view_size + 1e-3f);
    }
}

TEST_F(effect_clipper, nothing_left_gives_null_and_leaves_the_cull_mode_alone)
{
    // At depth 100 the right and top planes lie at 100, so quads that start at 150 are wholly
    // outside. A quad with zero depth counts as nothing left, just as one behind the eye does.
    struct {
        const char* what;
        corner c[4];
    } cases[] = {
        {"behind the eye", {{-10, -100, -10}, {10, -100, -10}, {10, -100, 10}, {-10, -100, 10}}},
        {"at the eye", {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}},
        {"beyond the right edge", {{150, 100, -10}, {300, 100, -10}, {300, 100, 10}, {150, 100, 10}}},
        {"above the view", {{-10, 100, 150}, {10, 100, 150}, {10, 100, 300}, {-10, 100, 300}}},
    };
    for (auto& c : cases) {
        platform::clear_device_log();
        vertex_record* first = fill_quad(c.c);
        // Both fills can take the same list because clipping works on a copy and leaves the
        // caller's corners alone.
        EXPECT_EQ(fill_3d_gouraud_shaded_double_sided_textured_polygon(first, &slot), nullptr) << c.what;
        EXPECT_EQ(fill_3d_gouraud_shaded_textured_polygon(first, &slot), nullptr) << c.what;
        EXPECT_TRUE(cull_sets().empty()) << c.what;
        EXPECT_TRUE(calls_of(platform::device_call::draw_primitive).empty()) << c.what;
    }
    // A null head is accepted as an empty polygon.
    EXPECT_EQ(float_clip_3d_gouraud_shaded_textured_polygon(nullptr), nullptr);
}

TEST_F(effect_clipper, fog_goes_into_the_specular_alpha_only)
{
    fog_min = 1000;
    fog_convert = 0.1f;
    // Depths in world units: 333 x 0.003 x depth is just under the depth itself.
    struct { float depth; uint32_t specular; } cases[] = {
        {10, 0xFF000000u},
        {1000, 0xFF000000u},            // 999 world units of fog distance: still clear
        {1100, static_cast<uint32_t>(255.0f - 0.1f * (333.0f * (1100 * 0.003f) - 1000.0f)) << 24},
        {20000, 0u},
    };
    for (auto c : cases) {
        // A half-size of a tenth of the depth keeps the quad inside the side planes at each
        // distance, so no crossing is involved.
        float w = c.depth * 0.1f;
        vertex_record* first = fill_quad({{-w, c.depth, -w, 0xFF123456u}, {w, c.depth, -w, 0xFF123456u},
                                          {w, c.depth, w, 0xFF123456u}, {-w, c.depth, w, 0xFF123456u}});
        vertex_record* clipped = float_clip_3d_gouraud_shaded_textured_polygon(first);
        ASSERT_NE(clipped, nullptr) << c.depth;
        for (vertex_record* v : list(clipped)) {
            EXPECT_EQ(v->specular, c.specular) << c.depth;
            EXPECT_EQ(v->colour, 0xFF123456u) << c.depth;
        }
    }
}

TEST_F(effect_clipper, the_plain_fill_draws_without_touching_the_cull_mode)
{
    vertex_record* first = fill_quad({{-10, 100, -10}, {10, 100, -10}, {10, 100, 10}, {-10, 100, 10}});
    EXPECT_NE(fill_3d_gouraud_shaded_textured_polygon(first, &slot), nullptr);
    EXPECT_TRUE(cull_sets().empty());
    EXPECT_EQ(calls_of(platform::device_call::draw_primitive).size(), 1u);
}

TEST_F(effect_clipper, the_buffered_fill_adds_triangles_to_the_texture_material_and_draws_nothing)
{
    EXPECT_EQ(fill_buffered_3d_gouraud_shaded_double_sided_textured_polygon(&quad[0], &slot), 0)
        << "no buffer for the texture";
    slot.material = CreateMaterialBuffer(10, &slot);
    ASSERT_NE(slot.material, nullptr);
    platform::clear_device_log();

    vertex_record* first = fill_quad({{-10, 100, -10}, {10, 100, -10}, {10, 100, 10}, {-10, 100, 10}});
    // The result is the number of triangles added. A fan over n corners has n - 2 of them, so the
    // uncut quad gives 2.
    EXPECT_EQ(fill_buffered_3d_gouraud_shaded_double_sided_textured_polygon(first, &slot), 2);
    first = fill_quad({{-10, -100, -10}, {10, -100, -10}, {10, -100, 10}, {-10, -100, 10}});
    EXPECT_EQ(fill_buffered_3d_gouraud_shaded_double_sided_textured_polygon(first, &slot), 0) << "behind the eye";
    // The quad behind the eye added nothing, so the count is still that of the first fill.
    EXPECT_EQ(slot.material->count, 2);
    EXPECT_TRUE(calls_of(platform::device_call::draw_primitive).empty());
    EXPECT_TRUE(cull_sets().empty());
    // The stored triangles are the projected fan of the clipped copy.
    EXPECT_NEAR(material_store(slot.material)[0].sx, 128.0 - 10.0 / 100.0 * 128.0, 1e-3);
    // The buffer goes before TearDown releases the texture of the slot it was created for.
    DestroyMaterial(slot.material);
    slot.material = nullptr;
}

TEST_F(effect_clipper, a_polygon_that_would_run_past_the_vertex_pool_gives_null)
{
    // A fan of n points round a circle that crosses the right edge: each pass adds up to two.
    auto circle = [](int n, float cx) {
        std::vector<vertex_record> v(static_cast<size_t>(n));
        for (int i = 0; i < n; i++) {
            double a = 2.0 * M_PI * i / n;
            v[i].fx = static_cast<float>(cx + 50.0 * std::cos(a));
            v[i].fy = 100.0f;
            v[i].fz = static_cast<float>(50.0 * std::sin(a));
            v[i].colour = 0xFFFFFFFFu;
            // The links point into the vector's own storage. Returning v moves or elides it, so
            // they stay valid; a copy would leave them pointing at the old elements.
            if (i + 1 < n)
                v[i].next = &v[i + 1];
        }
        return v;
    };
    // The circle spans x = 30 to 130 at depth 100, so only the right plane cuts it. The 250 copies
    // and two crossings need 252 records.
    std::vector<vertex_record> fits = circle(250, 80.0f);
    EXPECT_NE(float_clip_3d_gouraud_shaded_textured_polygon(&fits[0]), nullptr);
    // Here 255 copies and two crossings need 257 records, one more than the uncut circle of 256
    // below takes up.
    std::vector<vertex_record> tight = circle(255, 80.0f);
    EXPECT_EQ(float_clip_3d_gouraud_shaded_textured_polygon(&tight[0]), nullptr);
    // Centred on the axis with radius 50, the circle meets no plane, so the copy alone has to fit.
    std::vector<vertex_record> whole = circle(256, 0.0f);
    EXPECT_NE(float_clip_3d_gouraud_shaded_textured_polygon(&whole[0]), nullptr);
    std::vector<vertex_record> too_long = circle(300, 0.0f);
    EXPECT_EQ(float_clip_3d_gouraud_shaded_textured_polygon(&too_long[0]), nullptr);
}
