// tests/source/avionics/hud/hudland_test.cpp
#include "source/avionics/hud/hudland.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "library/2dvisual/viewport.h"
#include "library/3dvisual/3dview.h"
#include "library/graphics/font.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/hud/hudproj.h"
#include "source/avionics/hud/hudsym.h"
#include "source/avionics/ilsbeacn.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/avionics/lights.h"
#include "source/drone/drone.h"
#include "source/drone/user_controls.h"
#include "source/drone/waypoint.h"
#include "source/models/model.h"
#include "tests/support/raster_screen.h"

using namespace skarn;
using test_support::raster_screen;

namespace {

// HUD units in 16.16 fixed point: 1.0 is 65536.
constexpr int32_t hu(double v) { return static_cast<int32_t>(v * 65536.0); }
// A full turn is 2^32. The value is rounded in 64 bits and then wraps into 32, so 350 degrees
// becomes the same number as -10.
int32_t degrees(double d) { return static_cast<int32_t>(std::llround(d * 11930464.7111)); }
// Any non-zero colour would serve the probes, which take 0 as unlit.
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
        // A rotation left over from an earlier drawing would turn the points that the probes
        // transform.
        set_2d_rotation(0);
        hud_colour = ink_colour;
        cockpit_display_values = {};
        // The marker is off the centre on both axes, so a symbol drawn about (0, 0) instead of
        // about the marker misses the probes.
        real_vv_x = hu(1.0);
        real_vv_y = hu(2.0);
        ils_loc_out_of_range = ils_gld_out_of_range = glide_slope_invalid = 0;
        // Gear, hook, ground and carrier state are set so that the indexer lamps burn steadily.
        // The lamp tests then change them one at a time.
        uc_state = 3;
        arrestor_hook_state = 2;
        model.ground.on_ground = 0;
        skarn_on_carrier = 0;
        hud_flash_25_value = 1;
        aoa_indexer_brightness_value = 2;
        aoa_indexer_state = 2;
        // The lamps are switched only on a change from the remembered state, so that memory has to
        // be cleared or the previous test would decide what is switched here.
        aoa_indexer_lamp_state = {};
        aoa_indexer_lamp_brightness = 0;
        approach_point.type = waypoint_turning;
        // Tests change the type of this waypoint in place, and the code sees it through
        // user_drone. The pointers lead into the fixture, so TearDown clears user_drone.
        player.first_waypoint = player.current_waypoint = &approach_point;
        user_drone = &player;
    }
    void TearDown() override { user_drone = nullptr; }

    // Looks at the 3 x 3 pixels around the point, a tolerance of about 0.2 unit. Pixels beyond the
    // screen are skipped, so a point off the glass reads as unlit.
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

// The offset is (8.1 - AoA) * 2, held to 2.4 either way. 7.6 degrees gives +1.0, 9.3 gives exactly
// -2.4, and 10.0 would give -3.8 but stays at -2.4.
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
        // Halfway between two bars just the upright at x = -1.4 may be lit. This tells the bracket
        // from a filled block.
        EXPECT_FALSE(lit(x + 0.3, y + 1.2)) << c.aoa << ": only the upright between";
        EXPECT_TRUE(lit(x, y + 1.2)) << c.aoa;
    }
}

// Each limit belongs to the band with the higher number: 9.3 is already band 1 and 6.9 already
// band 4. The second argument is the previous band, which is returned when the angle is zero or
// negative.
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
    // The five rows cover the five bands. Outer bands light a single lamp, the bands next to the
    // middle light amber together with green or red, and the middle band lights amber alone.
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
    // The angle is still 5.0 from the last row, so the lamps do not change and the cleared entries
    // of lights_array must stay null.
    draw_aoa_indexer_lights();
    EXPECT_EQ(lights_array[aoa_red_light], nullptr);
    EXPECT_EQ(lights_array[aoa_green_light], nullptr);
    // A new brightness has to redraw the red lamp, which is lit, while the dark green one stays
    // out of the queue.
    aoa_indexer_brightness_value = 3;
    draw_aoa_indexer_lights();
    EXPECT_NE(lights_array[aoa_red_light], nullptr);
    EXPECT_EQ(lights_array[aoa_green_light], nullptr);

    for (int32_t what = 0; what < 3; what++) {
        // The gear goes back to 3 for the other two passes, so each pass tests a single reason for
        // the lamps to be off.
        uc_state = what == 0 ? 0 : 3;
        model.ground.on_ground = what == 1;
        skarn_on_carrier = what == 2;
        draw_aoa_indexer_lights();
        EXPECT_EQ(lamp(aoa_green_light) + lamp(aoa_orange_light) + lamp(aoa_red_light), 0) << what;
        // Band 4 comes from the 5.0 degrees set before. Switching the lamps off must not reset it.
        EXPECT_EQ(aoa_indexer_state, 4) << "the band is kept for the talk-down";
    }
}

TEST_F(hudland, on_a_carrier_approach_with_the_hook_up_the_lamps_flash)
{
    approach_point.type = waypoint_carrier_approach;
    arrestor_hook_state = 0;
    // 8.0 degrees is band 2, where amber is the one lit lamp, so its state alone shows the
    // flashing.
    cockpit_display_values.angle_of_attack = degrees(8.0);
    for (int32_t flash : {1, 0, 1}) {
        hud_flash_25_value = flash;
        draw_aoa_indexer_lights();
        EXPECT_EQ(lamp(aoa_orange_light), flash);
    }
    arrestor_hook_state = 2;
    // Phase 0 would put out a flashing lamp, so amber staying lit here proves that it is steady.
    hud_flash_25_value = 0;
    draw_aoa_indexer_lights();
    EXPECT_EQ(lamp(aoa_orange_light), 1) << "steady with the hook down";
}

// Full scale is 2^31 for 3.84 units, so 2^30 gives 1.92 and 2140325407 gives about 3.83. The
// localizer bar moves sideways and is probed 3.5 units above the marker; the glideslope bar moves
// up and down and is probed 3.5 units to the left.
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
    // A centred value would put the bar on the marker, so finding it 3.84 to the left shows that
    // the value is ignored out of range.
    cockpit_display_values.localizer_bar = 0;
    draw_ils_localizer_deviation_bar();
    int32_t lit_pixels = 0, pixels = 0;
    for (double y = -3.9; y <= 3.9; y += 0.1, pixels++)
        lit_pixels += lit(1.0 - 3.84, 2.0 + y);
    EXPECT_GT(lit_pixels, 0) << "3.84 left of the marker";
    EXPECT_FALSE(lit(1.0, 2.0 + 3.5)) << "not at the marker";
    int32_t sx, top, bottom;
    // The bar's ends are turned into pixel rows so that its single column can be read directly.
    // lit() spreads over three pixels and would hide the gaps.
    transform_2d_point(hu(1.0 - 3.84), hu(2.0 + 4.0), &sx, &top);
    transform_2d_point(hu(1.0 - 3.84), hu(2.0 - 4.0), &sx, &bottom);
    int32_t dark = 0;
    for (int32_t y = top + 1; y < bottom; y++)
        dark += screen.at(sx, y) == 0;
    // A solid bar would leave no dark row between its ends.
    EXPECT_GT(dark, 4) << "dashed";
    EXPECT_FALSE(screen.save_png("hudland_out_of_range").empty());
}

// 1,000 ft a minute moves the pointer 3.2 units from the zero at y = 1.6. 5,000 would be 16 units,
// but the pointer stops at 6.4, the place for 2,000. The dark probe one unit higher shows that the
// pointer is a small mark and not a column.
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

// ---- The offered glide-path rung and command steering ----------------------------------------------

namespace {

// The 640 x 480 cockpit looking ahead, level, for the projections of the offered symbols.
struct hudland_glass : hudland {
    viewpoint aircraft{};
    void SetUp() override
    {
        hudland::SetUp();
        // 1 << 24 is 65,536 ft in 1/256 ft, and the height below is 3,000 ft.
        aircraft.x = aircraft.y = 1 << 24;
        aircraft.z = 3000 << 8;
        mat_identity_3x3(aircraft.matrix);
        model_vp = &aircraft;
        hud_viewport = hud_viewport_640;
        cockpit_multiplier = 1.0f;
        cockpit_screen_w = 640;
        cockpit_screen_h = 480;
        // A field of view of 55 degrees: dividing by 360 rather than 180 halves the angle as well,
        // so this is 1 / tan(27.5 degrees), about 1.92.
        view_fov_scaler = 1.0 / std::tan(55.0 * std::numbers::pi / 360.0);
        virtual_offset_x = virtual_offset_y = 0;
        pilots_panoramic_cockpit_offset_x = 320;
        pilots_panoramic_cockpit_offset_y = 0;
        view_mode = 0;
        set_text_font(&rgb_3x5);
        set_text_colour(ink_colour);
    }
    void TearDown() override
    {
        model_vp = nullptr;
        // The beacon list, airfield count and ILS stage are global and would otherwise give the
        // next test a runway.
        runway_ils_beacon_list[0] = {};
        num_of_airfields = airfield_number = 0;
        ils_stage = 0;
        hudland::TearDown();
    }
    // The row of the rung's right half, in HUD units, read from the picture at x = 3.
    double rung_row()
    {
        // Scans from the top and returns the first lit row at x = 3. An empty column gives 99, a
        // height far off the glass, so the probes made with it fail instead of passing by chance.
        for (int32_t sy = 0; sy < 180; sy++) {
            int32_t sx, unused;
            transform_2d_point(hu(3.0), 0, &sx, &unused);
            if (screen.at(sx, sy)) {
                int32_t wx, wy;
                get_2d_world_coords(sx, sy, &wx, &wy);
                return wy / 65536.0;
            }
        }
        return 99.0;
    }
};

} // namespace

TEST_F(hudland_glass, the_glide_path_rung_lies_2_5_degrees_down_tilts_with_the_roll_and_keeps_to_its_window)
{
    draw_set_glideslope_indicator();
    screen.save_png("hud_glide_path_rung_level");
    const double y0 = rung_row();
    // 2.5 degrees below the nose: the 7.952-unit rungs of 5 degrees put it near 4 units down.
    int32_t nx, ny;
    vec3d nose;
    // The horizon ahead is projected as a reference, so the rung is measured from the nose and not
    // from a fixed row. The tolerance of 1.2 units covers the 3.98 that half of a 7.952-unit step
    // gives.
    get_pitch_line_point_on_hud(0, 0, 0, &nose);
    ASSERT_EQ(project_offset_on_hud(&nose, 81, &nx, &ny), 1);
    EXPECT_NEAR(ny / 65536.0 + 2.64 - y0, 3.3, 1.2) << y0;
    for (double x : {-4.2, -3.0, -1.8, 1.8, 3.0, 4.2})
        EXPECT_TRUE(lit(x, y0)) << x;
    EXPECT_FALSE(lit(0.0, y0)) << "the rung is open in the middle";
    EXPECT_TRUE(lit(4.4, y0 - 0.4)) << "the tab";
    EXPECT_TRUE(lit(6.2, y0 - 0.6) || lit(6.2, y0 - 1.0)) << "the label";

    // Rolled 30 degrees right the rung turns anticlockwise about the glass's centre.
    screen.fill(0);
    cockpit_display_values.roll = degrees(30.0);
    draw_set_glideslope_indicator();
    screen.save_png("hud_glide_path_rung_rolled");
    const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
    for (double r : {-3.6, -2.2, 2.2, 3.6}) {
        // The rung's centre (0, y0) turned about (0, 2.64) by the roll... and back: it stays.
        EXPECT_TRUE(lit(r * c, y0 + r * s)) << r;
    }
    EXPECT_FALSE(lit(3.6, y0)) << "no longer level";

    for (double pitch : {-10.5, 10.5}) {
        screen.fill(0);
        cockpit_display_values.roll = 0;
        // Both pitches lie just beyond the window in which the rung is shown, with the roll back
        // at 0 so that pitch alone removes it.
        cockpit_display_values.pitch = degrees(pitch);
        draw_set_glideslope_indicator();
        EXPECT_TRUE(screen.changed().empty()) << pitch;
    }
}

// The wanted heading is the course plus 9 degrees towards the given side, and the error is that
// minus the heading, wrapped to half a turn and held to 9. Course 0, heading 350, side -1 gives -9
// + 10 = 1. Heading 30 on side 1 gives -21, held to -9. Heading 200 gives -191, which wraps to 169
// and is held to 9.
TEST_F(hudland_glass, the_command_circle_cuts_9_degrees_to_the_centre_line_in_stage_1)
{
    struct {
        double course, heading;
        int32_t side;
        double error;
    } cases[] = {{0, 0, 1, 9}, {0, 0, -1, -9}, {0, 9, 1, 0}, {0, 4, 1, 5}, {0, 350, -1, 1},
                 {180, 170, -1, 1}, {0, 30, 1, -9}, {10, 0, -1, 1}, {0, 200, 1, 9}};
    for (auto c : cases) {
        const double e = ils_command_steering_error(static_cast<uint32_t>(degrees(c.course)),
                                                    static_cast<uint32_t>(degrees(c.heading)), c.side);
        EXPECT_NEAR(e, c.error, 1e-6) << c.course << " " << c.heading << " " << c.side;
    }
    // A runway 36 beacon; the aircraft heading 004 left of the centre line: the circle 5/9 of
    // 3.84 right of the marker at (1, 2).
    ils_airfield& a = runway_ils_beacon_list[0];
    a = {};
    a.marker = ils_object_type;
    a.beacons[0].type = ils_object_type;
    a.beacons[0].runway_number = 36;
    num_of_airfields = 1;
    cockpit_display_values.heading = static_cast<uint32_t>(degrees(4.0));
    cockpit_display_values.localizer_side = 1;
    struct {
        int32_t stage;
        bool drawn;
    } stages[] = {{0, false}, {1, true}};
    // Stage 1 comes last, so its picture is still on the screen for the probes after the loop.
    for (auto st : stages) {
        screen.fill(0);
        ils_stage = st.stage;
        draw_ils_command_steering();
        EXPECT_EQ(!screen.changed().empty(), st.drawn) << st.stage;
    }
    screen.save_png("hud_ils_command_circle");
    // The error is 9 - 4 = 5 degrees, and 5/9 of 3.84 is 2.13, so the circle's centre is near x =
    // 3.13. Its four outermost points lie 0.48 from there.
    const double x = 1.0 + 5.0 / 9.0 * 3.84;
    EXPECT_TRUE(lit(x + 0.48, 2.0) && lit(x - 0.48, 2.0) && lit(x, 2.48) && lit(x, 1.52));
    EXPECT_FALSE(lit(x, 2.0)) << "a ring";
    // Rolled 90 degrees the point turns about (0, 2.64): (x, 2) goes to (0.64, 2.64 + x).
    screen.fill(0);
    cockpit_display_values.roll = degrees(90.0);
    draw_ils_command_steering();
    // Relative to (0, 2.64) the centre is (x, -0.64). A quarter turn anticlockwise makes that
    // (0.64, x), which is about (0.64, 5.77) on the glass.
    EXPECT_TRUE(lit(0.64 + 0.48, 2.64 + x) && lit(0.64 - 0.48, 2.64 + x));
    EXPECT_FALSE(lit(x + 0.48, 2.0));
    // Without a beacon nothing.
    screen.fill(0);
    // The stage is still 1, so it is the missing beacon alone that leaves the glass empty.
    a.beacons[0].type = 0;
    draw_ils_command_steering();
    EXPECT_TRUE(screen.changed().empty());
}
