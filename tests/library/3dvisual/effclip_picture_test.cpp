// tests/library/3dvisual/effclip_picture_test.cpp
// Translucent effect quads drawn double-sided on the game's back buffer: one facing each way,
// and one fading from opaque to clear across the left edge of the view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "library/3dvisual/3dview.h"
#include "library/3dvisual/effclip.h"
#include "library/3dvisual/fog.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/texture.h"
#include "platform/device3d.h"
#include "tests/support/device_view.h"

using namespace skarn;

namespace {

constexpr int32_t view_w = 480, view_h = 360;       // on the 640 x 480 back buffer
constexpr uint32_t clear_colour = 0xFF204020u;
constexpr uint16_t texel = 0xFFFF;                  // white: the vertex colour shows as it is

// A quad at depth y centred on (x, z) in eye space, half-size h; the corners run anticlockwise
// or clockwise as seen from the eye.
vertex_record* place_quad(float x, float y, float z, float h, bool clockwise, uint32_t left, uint32_t right)
{
    const float dx[4] = {-h, h, h, -h}, dz[4] = {-h, -h, h, h};
    for (int i = 0; i < 4; i++) {
        int k = clockwise ? 3 - i : i;
        quad[i].fx = x + dx[k];
        quad[i].fy = y;
        quad[i].fz = z + dz[k];
        quad[i].fu = dx[k] < 0 ? 0.0f : 1.0f;
        quad[i].fv = dz[k] < 0 ? 1.0f : 0.0f;
        quad[i].colour = dx[k] < 0 ? left : right;
    }
    return &quad[0];
}

// Screen position of an eye-space point, as the view projects it.
float screen_x(float x, float y) { return fl_half_viewport_width_3d * (1.0f + x * static_cast<float>(view_fov_scaler) / y); }
float screen_y(float z, float y)
{
    return fl_half_viewport_height_3d * (1.0f - z * static_cast<float>(view_fov_scaler) * fl_scale_z_eye / y);
}

} // namespace

TEST(fill_3d_gouraud_shaded_double_sided_textured_polygon, draws_effect_quads_facing_either_way_and_fades_them)
{
    test_support::set_up_3d_view(view_w, view_h);
    fog_min = 0x7FFFFFFF;
    fog_convert = 0.0f;

    Gtex slot{};
    ASSERT_TRUE(test_support::create_solid_texture(texel, &slot.texture_in_use));

    ASSERT_EQ(D3DBeginScene(), 0);
    platform::clear(0, nullptr, platform::clear_target | platform::clear_z_buffer, clear_colour, 0.0f);
    platform::set_render_state(platform::render_state_dither_enable, 0);
    set_cached_state(platform::render_state_cull_mode, platform::cull_counter_clockwise);
    // Red facing one way, blue the other; green fading from opaque to clear across the left edge.
    EXPECT_NE(fill_3d_gouraud_shaded_double_sided_textured_polygon(
                  place_quad(40, 400, 40, 40, false, 0xFFFF4040u, 0xFFFF4040u), &slot), nullptr);
    EXPECT_NE(fill_3d_gouraud_shaded_double_sided_textured_polygon(
                  place_quad(140, 400, 40, 40, true, 0xFF4040FFu, 0xFF4040FFu), &slot), nullptr);
    EXPECT_NE(fill_3d_gouraud_shaded_double_sided_textured_polygon(
                  place_quad(-160, 300, -30, 100, false, 0xFF40FF40u, 0x0040FF40u), &slot), nullptr);
    EXPECT_EQ(current_state[platform::render_state_cull_mode], platform::cull_counter_clockwise);
    D3DEndScene();

    bool saved = false;
    std::vector<uint16_t> frame = test_support::read_and_save_target(640, 480, "effect_quads.png", &saved);
    EXPECT_TRUE(saved);

    auto at = [&](float x, float y) { return frame[static_cast<int32_t>(y) * 640 + static_cast<int32_t>(x)]; };
    auto red = [](uint16_t p) { return p >> 11; };
    auto green = [](uint16_t p) { return (p >> 5) & 63; };
    auto blue = [](uint16_t p) { return p & 31; };
    float row_high = screen_y(40, 400);
    float row_low = screen_y(-30, 300);

    // Both windings drawn at the centres of their quads.
    EXPECT_EQ(red(at(screen_x(40, 400), row_high)), 31);
    EXPECT_EQ(blue(at(screen_x(140, 400), row_high)), 31);
    // The fading quad, from x = -260 to -60: over half opaque at the screen's left edge, the
    // background showing through towards its clear end.
    ASSERT_LT(screen_x(-260, 300), 0.0f);
    uint16_t edge = at(1, row_low);
    uint16_t clear_end = at(screen_x(-65, 300), row_low);
    EXPECT_GT(green(edge), green(clear_end));
    EXPECT_LE(std::abs(static_cast<int>(green(clear_end)) - 0x40 / 4), 3) << std::hex << clear_end;
    // The fade runs one way only.
    for (int32_t x = 2; x < screen_x(-65, 300); x++)
        EXPECT_LE(green(at(static_cast<float>(x), row_low)), green(at(static_cast<float>(x - 1), row_low))) << x;
    // Nothing outside the viewport.
    EXPECT_EQ(at(view_w + 5, row_low), at(630, 470));
    platform::release_texture(slot.texture_in_use);
}
