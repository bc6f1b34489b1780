// tests/library/fx/cockpit_frame_test.cpp
// Whole frames over the fixture island with the sun low ahead: the pilot's own view with the
// HUD glass, the two glows and the glare the flare leaves, and the outside view with the whole
// chain; saved as PNGs for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/fog.h"
#include "library/direct3d/colour.h"
#include "library/fx/hudglass.h"
#include "library/fx/lensflare.h"
#include "library/fx/overlay.h"
#include "library/ltrunks/ltrunks.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/matrix.h"
#include "tests/library/fx/overlay_view.h"
#include "tests/support/device_view.h"
#include "tests/support/engine_frame.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/terrain.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

constexpr int32_t foot = 256;
constexpr int32_t width = 640, height = 480;

binary_angle degrees(double d)
{
    return static_cast<binary_angle>(static_cast<int64_t>(std::llround(d * 11930464.711111111)));
}

struct cockpit_frame : testing::Test {
    visual_initialisation_record record{};
    viewpoint eye{};
    visual_configuration_record config = default_visual_config;

    void SetUp() override
    {
        test_support::load_war_zone(&record, datagen::fixture_war_zone);
        create_conv_table();
        load_warzone_light_tables(0);
        set_3d_viewport(0, 0, width, height);
        set_metfx_fog(0.3f, 1.0f);
        // South of the island at 1,500 feet, looking north and up into a sun 35 degrees high.
        eye.x = 128 << 20;
        eye.y = (datagen::island_first_post - 10) << 20;
        eye.z = 1500 * foot;
        get_transformation_matrix(degrees(8), degrees(15), 0, eye.matrix);
        config.light_heading = degrees(180 + 14);
        config.light_pitch = degrees(-35);
        config.flags |= visual_lens_flare;
    }
};

} // namespace

TEST_F(cockpit_frame, the_pilots_view_shows_the_glass_the_glows_and_the_glare)
{
    config.more_flags = visual_pilot_eye;
    set_3d_visual_configuration(&config);
    initialise_hud_glass(1.0);
    set_hud_glass(0, 0, GetRGBColour(0, 255, 0), 1);
    test_support::draw_engine_frame(&eye, 0xFF000000u, width, height);
    EXPECT_EQ(flare_element_count, 2);
    EXPECT_GT(blind, 0.0f);
    // The game loop lays the glare over the view after the frame.
    draw_blinded_effect();
    bool saved = false;
    std::vector<uint16_t> frame =
        test_support::read_and_save_target(width, height, "cockpit_view_flare_glass_glare.png", &saved);
    EXPECT_TRUE(saved);
    // The glass changes the view inside its outline, from (193, 90) to (445, 302), and nowhere else.
    set_hud_glass(0, 0, 0, 0);
    test_support::draw_engine_frame(&eye, 0xFF000000u, width, height);
    draw_blinded_effect();
    std::vector<uint16_t> bare = test_support::read_and_save_target(width, height, "cockpit_view_flare_glare.png", &saved);
    int32_t changed_inside = 0, changed_outside = 0;
    for (int32_t y = 0; y < height; y++)
        for (int32_t x = 0; x < width; x++) {
            bool changed = frame[static_cast<size_t>(y) * width + x] != bare[static_cast<size_t>(y) * width + x];
            bool inside = x >= 192 && x <= 446 && y >= 89 && y <= 303;
            (inside ? changed_inside : changed_outside) += changed;
        }
    EXPECT_GT(changed_inside, 2000);
    EXPECT_EQ(changed_outside, 0);
}

TEST_F(cockpit_frame, the_outside_view_strings_the_whole_chain)
{
    set_3d_visual_configuration(&config);
    std::vector<uint16_t> frame = test_support::draw_engine_frame(&eye, 0xFF000000u, width, height);
    EXPECT_EQ(flare_element_count, 14);
    test_support::save_frame_png(frame, width, height, "outside_view_lens_flare");
}
