// tests/library/fx/lensflare_test.cpp
// The lens flare: its intensity and blinding looking at the sun and off it, no flare at dusk,
// the glows alone in the pilot's view, one square placed on the screen where it is asked for,
// and the chain strung along sun to centre as worked out here in doubles.
#include "library/fx/lensflare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/direct3d/d3dscene.h"
#include "library/fx/overlay.h"
#include "library/maths/matrix.h"
#include "platform/device3d.h"
#include "tests/library/fx/overlay_view.h"
#include "tests/support/device_log.h"
#include "tests/support/engine_frame.h"

using namespace skarn;
using overlay_test::overlay_view;

namespace {

constexpr double q31 = 2147483648.0;

binary_angle degrees(double d)
{
    return static_cast<binary_angle>(static_cast<int64_t>(std::llround(d * 11930464.711111111)));
}

const double factors[14] = {0, 0, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4, 0.65, 0.7, 0.85, 0.95, 1.1, 1.2};
const int32_t alphas[14] = {0, 0, 255, 255, 74, 74, 64, 64, 100, 255, 255, 64, 90, 120};

// An eye at the heading and pitch given, and the flare of a light `off` degrees above where it
// looks, at the darkness given.
struct flare : overlay_view {
    int32_t light[3] = {};

    void look(double heading, double pitch, double off, double darkness, uint16_t more_flags = 0)
    {
        get_transformation_matrix(degrees(heading), degrees(pitch), 0, eye.matrix);
        initialise_3d_viewpoint(&eye);
        int32_t towards[9];
        get_transformation_matrix(degrees(heading), degrees(pitch + off), 0, towards);
        for (int i = 0; i < 3; i++)
            light[i] = towards[3 + i];
        primary_light_level = static_cast<int32_t>(std::min(std::ceil(darkness * q31), 2147483647.0));
        visual_configuration.more_flags = more_flags;
        blind = 0;
        platform::clear_device_log();
        lens_flare(light);
    }
    int32_t draws() const
    {
        return static_cast<int32_t>(test_support::calls_of(platform::device_call::draw_primitive).size());
    }
};

} // namespace

TEST_F(flare, straight_at_the_sun_in_daylight_glows_550_wide_and_blinds_by_0_96)
{
    // Along the world's axes the sun lies exactly ahead.
    look(0, 0, 0, 0.0);
    ASSERT_EQ(flare_element_count, 14);
    EXPECT_EQ(draws(), 14);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(flare_element_log[i].size, 550) << i;
        EXPECT_EQ(flare_element_log[i].colour >> 24, 255u) << i;
    }
    EXPECT_EQ(flare_element_log[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(flare_element_log[1].colour, 0xFFFFE6E6u);
    EXPECT_EQ(flare_element_log[0].z, 0.05f);
    for (int i = 1; i < 14; i++)
        EXPECT_EQ(flare_element_log[i].z, 0.999f) << i;
    for (int i = 2; i < 14; i++)
        EXPECT_EQ(static_cast<int32_t>(flare_element_log[i].colour >> 24), alphas[i]) << i;
    EXPECT_NEAR(blind, 0.96f, 1e-5);
    // The sun sits in the middle of the screen: every element with it.
    for (int i = 0; i < 14; i++) {
        EXPECT_NEAR(flare_element_log[i].x, width / 2, 1) << i;
        EXPECT_NEAR(flare_element_log[i].y, height / 2, 1) << i;
    }
    EXPECT_EQ(scenecount, 0);
    EXPECT_FALSE(platform::in_scene());
}

TEST_F(flare, thirty_degrees_off_draws_the_rings_at_0_5625_of_their_alpha)
{
    look(30, -10, 30, 0.0);
    ASSERT_EQ(flare_element_count, 14);
    double m = 0.5625;
    // Within the light vector's 23 bits of the exact products.
    EXPECT_NEAR(flare_element_log[0].size, 550 * m, 1);
    EXPECT_NEAR(flare_element_log[0].colour >> 24, 255 * m, 1);
    for (int i = 2; i < 14; i++)
        EXPECT_NEAR(flare_element_log[i].colour >> 24, alphas[i] * m, 1) << i;
    // The table's 8,192 steps of sine leave the angle within a few hundredths of a degree.
    EXPECT_NEAR(blind, (m - 0.4) * 1.6, 1e-3);
    // Far enough off, the flare is too weak to blind.
    look(30, -10, 45, 0.0);
    EXPECT_EQ(flare_element_count, 14);
    EXPECT_EQ(blind, 0.0f);
}

TEST_F(flare, the_colours_follow_the_brightness_and_dusk_draws_nothing)
{
    // Darkness 0.25: brightness 0.75.
    look(0, 0, 0, 0.25);
    ASSERT_EQ(flare_element_count, 14);
    EXPECT_EQ(flare_element_log[0].colour, 0xBFBFBFBFu);      // alpha 255 x 0.75 too
    EXPECT_EQ(flare_element_log[1].colour, 0xBFBFACACu);
    EXPECT_EQ(flare_element_log[13].colour, 0x789D9DBFu);     // alpha 120, colour 210k, 210k, 255k
    for (double darkness : {0.45, 0.6, 1.0}) {
        look(0, 0, 0, darkness);
        EXPECT_EQ(flare_element_count, 0) << darkness;
        EXPECT_EQ(platform::device_log_count(), 0) << darkness;
        EXPECT_EQ(blind, 0.0f);
    }
    // Nor with the sun behind the eye.
    look(0, 0, 0, 0.0);
    const int32_t behind[3] = {-light[0], -light[1], -light[2]};
    flare_element_count = 0;
    platform::clear_device_log();
    blind = 0.0f;
    lens_flare(behind);
    EXPECT_EQ(flare_element_count, 0);
    EXPECT_EQ(platform::device_log_count(), 0);
    EXPECT_EQ(blind, 0.0f);
}

TEST_F(flare, a_sun_just_in_front_of_the_eyes_plane_draws_nothing_visible)
{
    // Straight along the identity eye's right axis but for one unit ahead: the sun's screen place
    // is billions of pixels off, the rings' alpha and the glows' size come to 0.
    look(0, 0, 0, 0.0);
    const int32_t sideways[3] = {0x7FFFFFFF, 0x100, 0};
    blind = 0.0f;
    platform::reset_invisible_primitive_count();
    lens_flare(sideways);
    ASSERT_EQ(flare_element_count, 14);
    EXPECT_EQ(flare_element_log[0].size, 0);
    EXPECT_EQ(flare_element_log[0].x, 2147483647);
    for (int i = 2; i < 14; i++)
        EXPECT_EQ(flare_element_log[i].colour >> 24, 0u) << i;
    EXPECT_EQ(platform::invisible_primitive_count(), 14);
    EXPECT_EQ(blind, 0.0f);
}

TEST_F(flare, the_pilots_own_view_draws_only_the_two_glows)
{
    look(200, 10, 5, 0.0, visual_pilot_eye);
    EXPECT_EQ(flare_element_count, 2);
    EXPECT_EQ(draws(), 2);
    EXPECT_GT(blind, 0.0f);
    look(200, 10, 5, 0.0, visual_no_blinding | visual_game_bit);
    EXPECT_EQ(flare_element_count, 14);
}

TEST_F(flare, flare_circle_lays_its_square_centred_where_asked)
{
    platform::begin_scene();
    platform::clear(0, nullptr, platform::clear_target | platform::clear_z_buffer, 0xFF000000u, 0.0f);
    platform::end_scene();
    struct { int32_t x, y, size; } squares[] = {{200, 150, 41}, {451, 300, 80}, {100, 380, 20}};
    D3DBeginScene();
    for (auto s : squares)
        flare_circle(s.x, s.y, 0.5f, flare_lens, s.size, 255, 255, 255, 255, 1.0f);
    D3DEndScene();
    std::vector<uint16_t> frame = read_and_save("flare_circles.png");
    for (auto s : squares) {
        int32_t h = s.size / 2;
        double sum = 0, sx = 0, sy = 0;
        for (int32_t y = s.y - h - 4; y < s.y + h + 4; y++)
            for (int32_t x = s.x - h - 4; x < s.x + h + 4; x++) {
                uint16_t p = frame[static_cast<size_t>(y) * width + x];
                double bright = (p >> 5) & 63;
                if (!bright)
                    continue;
                EXPECT_TRUE(x >= s.x - h && x < s.x + h && y >= s.y - h && y < s.y + h)
                    << "lit at " << x << ", " << y << " outside the square of " << s.x << ", " << s.y;
                sum += bright;
                sx += bright * (x + 0.5);
                sy += bright * (y + 0.5);
            }
        ASSERT_GT(sum, 0);
        EXPECT_NEAR(sx / sum, s.x, 1.0);
        EXPECT_NEAR(sy / sum, s.y, 1.0);
    }
}

TEST_F(flare, a_frame_strings_the_chain_from_the_sun_through_the_centre)
{
    visual_configuration_record config = default_visual_config;
    config.light_heading = degrees(30 + 180 + 12);     // travelling away: the sun ahead, right
    config.light_pitch = degrees(-60);
    get_transformation_matrix(degrees(30), degrees(50), 0, eye.matrix);
    // The first frame of each pair sets the light level the second's flare reads.
    std::vector<uint16_t> without, with;
    for (bool flare_on : {false, true}) {
        config.flags = static_cast<uint16_t>(default_visual_config.flags | (flare_on ? visual_lens_flare : 0));
        set_3d_visual_configuration(&config);
        draw_3d_visual(&eye);
        platform::begin_scene();
        platform::clear(0, nullptr, platform::clear_target | platform::clear_z_buffer, 0xFF203048u, 0.0f);
        platform::end_scene();
        flare_element_count = 0;
        draw_3d_visual(&eye);
        (flare_on ? with : without) = read_and_save(flare_on ? "lens_flare_frame.png" : "lens_flare_frame_off.png");
    }
    ASSERT_EQ(flare_element_count, 14);

    double toward[3] = {ls_uvec[0] / q31, ls_uvec[1] / q31, ls_uvec[2] / q31};
    double sun_x, sun_y;
    ASSERT_TRUE(test_support::project_direction(eye.matrix, toward, view_fov_scaler, width, height, &sun_x, &sun_y));
    ASSERT_GT(std::hypot(sun_x - width / 2.0, sun_y - height / 2.0), 60.0) << "the sun off the centre";
    for (int i = 0; i < 14; i++) {
        double x = sun_x + (width / 2.0 - sun_x) * factors[i];
        double y = sun_y + (height / 2.0 - sun_y) * factors[i];
        EXPECT_NEAR(flare_element_log[i].x, x, 1.0) << i;
        EXPECT_NEAR(flare_element_log[i].y, y, 1.0) << i;
    }
    // The glows brighten the sky around the sun; the far corner away from the chain is untouched.
    size_t near_sun = static_cast<size_t>(sun_y + 60) * width + static_cast<size_t>(sun_x - 60);
    EXPECT_GT(((with[near_sun] >> 5) & 63) - ((without[near_sun] >> 5) & 63), 4);
    EXPECT_EQ(with[static_cast<size_t>(height - 2) * width + 1], without[static_cast<size_t>(height - 2) * width + 1]);
    EXPECT_GT(blind, 0.0f);
}
