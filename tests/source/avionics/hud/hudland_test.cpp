// tests/source/avionics/hud/hudland_test.cpp
#include "source/avionics/hud/hudland.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/2dvisual/viewport.h"
#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/hud/hudsym.h"
#include "source/avionics/lights.h"
#include "source/drone/drone.h"
#include "source/drone/user_controls.h"
#include "source/drone/waypoint.h"
#include "source/models/model.h"
#include "tests/support/raster_screen.h"

using namespace skarn;
using test_support::raster_screen;

namespace {

constexpr int32_t hu(double v) { return static_cast<int32_t>(v * 65536.0); }
int32_t degrees(double d) { return static_cast<int32_t>(std::llround(d * 11930464.7111)); }
constexpr uint16_t ink_colour = 0x07E0;

// The HUD glass of 223 x 180 pixels for -16 .. 16 by -12.8 .. 12.8, the marker at (1, 2).
struct hudland : testing::Test {
    raster_screen screen{223, 180};
    drone_record player{};
    waypoint_record approach_point{};

    void SetUp() override
    {
        initialise_maths_library();
        set_2d_viewport_and_window(0, 0, 223, 180, hu(-16), hu(-12.8), hu(16), hu(12.8));
        set_2d_rotation(0);
        hud_colour = ink_colour;
        cockpit_display_values = {};
        real_vv_x = hu(1.0);
        real_vv_y = hu(2.0);
        ils_loc_out_of_range = ils_gld_out_of_range = glide_slope_invalid = 0;
        uc_state = 3;
        arrestor_hook_state = 2;
        model.ground.on_ground = 0;
        skarn_on_carrier = 0;
        hud_flash_25_value = 1;
        aoa_indexer_brightness_value = 2;
        aoa_indexer_state = 2;
        aoa_indexer_lamp_state = {};
        aoa_indexer_lamp_brightness = 0;
        approach_point.type = waypoint_turning;
        player.first_waypoint = player.current_waypoint = &approach_point;
        user_drone = &player;
    }
    void TearDown() override { user_drone = nullptr; }

    bool lit(double x, double y)
    {
        int32_t sx, sy;
        transform_2d_point(hu(x), hu(y), &sx, &sy);
        for (int32_t dx = -1; dx <= 1; dx++)
            for (int32_t dy = -1; dy <= 1; dy++)
                if (sx + dx >= 0 && sx + dx < 223 && sy + dy >= 0 && sy + dy < 180 && screen.at(sx + dx, sy + dy))
                    return true;
        return false;
    }
    static int32_t lamp(int32_t slot) { return lights_data[slot].state; }
};

} // namespace

TEST_F(hudland, the_brackets_middle_bar_meets_the_marker_at_8_1_degrees_and_moves_2_units_a_degree)
{
    struct {
        double aoa, dy;
    } cases[] = {{8.1, 0.0}, {10.0, -2.4}, {9.3, -2.4}, {5.0, 2.4}, {7.6, 1.0}};
    for (auto& c : cases) {
        screen.fill(0);
        cockpit_display_values.angle_of_attack = degrees(c.aoa);
        draw_angle_of_attack_error_bracket();
        const double x = 1.0 - 2.4, y = 2.0 + c.dy;
        EXPECT_TRUE(lit(x + 0.2, y)) << c.aoa << ": the middle bar";
        EXPECT_TRUE(lit(x + 0.2, y + 2.4)) << c.aoa;
        EXPECT_TRUE(lit(x + 0.2, y - 2.4)) << c.aoa;
        EXPECT_FALSE(lit(x + 0.3, y + 1.2)) << c.aoa << ": only the upright between";
        EXPECT_TRUE(lit(x, y + 1.2)) << c.aoa;
    }
}

TEST_F(hudland, the_indexer_bands_by_aoa)
{
    struct {
        double aoa;
        int32_t band;
    } cases[] = {{9.31, 0}, {9.3, 1}, {8.81, 1}, {8.8, 2}, {7.41, 2}, {7.4, 3}, {6.91, 3}, {6.9, 4}, {0.1, 4}};
    for (auto& c : cases)
        EXPECT_EQ(aoa_indexer_band(degrees(c.aoa), 2), c.band) << c.aoa;
    EXPECT_EQ(aoa_indexer_band(0, 3), 3) << "no AoA keeps the band";
    EXPECT_EQ(aoa_indexer_band(degrees(-2.0), 1), 1);
}

TEST_F(hudland, the_lamps_by_band_off_on_the_deck_or_gear_up_and_switched_only_on_change)
{
    struct {
        double aoa;
        int32_t green, amber, red;
    } cases[] = {{7.4, 0, 1, 1}, {7.41, 0, 1, 0}, {9.0, 1, 1, 0}, {10.0, 1, 0, 0}, {5.0, 0, 0, 1}};
    for (auto& c : cases) {
        cockpit_display_values.angle_of_attack = degrees(c.aoa);
        draw_aoa_indexer_lights();
        EXPECT_EQ(lamp(aoa_green_light), c.green) << c.aoa;
        EXPECT_EQ(lamp(aoa_orange_light), c.amber) << c.aoa;
        EXPECT_EQ(lamp(aoa_red_light), c.red) << c.aoa;
    }
    // The same again queues nothing; a new brightness queues the lit one.
    for (light_draw& d : lights_array)
        d = nullptr;
    draw_aoa_indexer_lights();
    EXPECT_EQ(lights_array[aoa_red_light], nullptr);
    EXPECT_EQ(lights_array[aoa_green_light], nullptr);
    aoa_indexer_brightness_value = 3;
    draw_aoa_indexer_lights();
    EXPECT_NE(lights_array[aoa_red_light], nullptr);
    EXPECT_EQ(lights_array[aoa_green_light], nullptr);

    for (int32_t what = 0; what < 3; what++) {
        uc_state = what == 0 ? 0 : 3;
        model.ground.on_ground = what == 1;
        skarn_on_carrier = what == 2;
        draw_aoa_indexer_lights();
        EXPECT_EQ(lamp(aoa_green_light) + lamp(aoa_orange_light) + lamp(aoa_red_light), 0) << what;
        EXPECT_EQ(aoa_indexer_state, 4) << "the band is kept for the talk-down";
    }
}

TEST_F(hudland, on_a_carrier_approach_with_the_hook_up_the_lamps_flash)
{
    approach_point.type = waypoint_carrier_approach;
    arrestor_hook_state = 0;
    cockpit_display_values.angle_of_attack = degrees(8.0);
    for (int32_t flash : {1, 0, 1}) {
        hud_flash_25_value = flash;
        draw_aoa_indexer_lights();
        EXPECT_EQ(lamp(aoa_orange_light), flash);
    }
    arrestor_hook_state = 2;
    hud_flash_25_value = 0;
    draw_aoa_indexer_lights();
    EXPECT_EQ(lamp(aoa_orange_light), 1) << "steady with the hook down";
}

TEST_F(hudland, the_bars_move_3_84_units_at_full_scale_and_dash_out_of_range)
{
    struct {
        int32_t localizer, glideslope;
        double loc_x, gs_y;
    } cases[] = {{0, 0, 0.0, 0.0}, {1073741824, -1073741824, 1.92, -1.92}, {2140325407, 2140325407, 3.83, 3.83}};
    for (auto& c : cases) {
        screen.fill(0);
        cockpit_display_values.localizer_bar = c.localizer;
        cockpit_display_values.glideslope_bar = c.glideslope;
        draw_ils_localizer_deviation_bar();
        draw_ils_glideslope_deviation_bar();
        EXPECT_TRUE(lit(1.0 + c.loc_x, 2.0 + 3.5)) << c.localizer;
        EXPECT_TRUE(lit(1.0 - 3.5, 2.0 + c.gs_y)) << c.glideslope;
    }
    screen.fill(0);
    ils_loc_out_of_range = 1;
    cockpit_display_values.localizer_bar = 0;
    draw_ils_localizer_deviation_bar();
    int32_t lit_pixels = 0, pixels = 0;
    for (double y = -3.9; y <= 3.9; y += 0.1, pixels++)
        lit_pixels += lit(1.0 - 3.84, 2.0 + y);
    EXPECT_GT(lit_pixels, 0) << "3.84 left of the marker";
    EXPECT_FALSE(lit(1.0, 2.0 + 3.5)) << "not at the marker";
    int32_t sx, top, bottom;
    transform_2d_point(hu(1.0 - 3.84), hu(2.0 + 4.0), &sx, &top);
    transform_2d_point(hu(1.0 - 3.84), hu(2.0 - 4.0), &sx, &bottom);
    int32_t dark = 0;
    for (int32_t y = top + 1; y < bottom; y++)
        dark += screen.at(sx, y) == 0;
    EXPECT_GT(dark, 4) << "dashed";
    EXPECT_FALSE(screen.save_png("hudland_out_of_range").empty());
}

TEST_F(hudland, the_offered_climb_scale_points_at_the_rate_held_to_its_ends)
{
    struct {
        int32_t rate;       // 1/256 ft a minute
        double v;
    } cases[] = {{0, 0.0}, {1000 * 256, 3.2}, {-500 * 256, -1.6}, {5000 * 256, 6.4}};
    for (auto& c : cases) {
        screen.fill(0);
        cockpit_display_values.rate_of_climb = c.rate;
        draw_vertical_velocity_scale();
        EXPECT_TRUE(lit(9.6 - 0.7, 1.6 + c.v)) << c.rate << ": the pointer";
        EXPECT_FALSE(lit(9.6 - 0.7, 1.6 + c.v + 1.0)) << c.rate;
        EXPECT_TRUE(lit(9.6 - 0.5, 1.6 + 6.4)) << "the top long tick";
    }
}
