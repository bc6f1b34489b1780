// tests/source/avionics/hud/hudag_test.cpp
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "library/2dvisual/viewport.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/terrain.h"
#include "library/graphics/font.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/hud/hudaa.h"
#include "source/avionics/hud/hudag.h"
#include "source/avionics/hud/hudsym.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/models/model.h"
#include "source/weapons/fire.h"
#include "source/weapons/release.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapdata.h"
#include "tests/source/avionics/hud/cue_glass.h"
#include "tests/support/raster_screen.h"

using namespace skarn;
using test_support::raster_screen;

namespace {

using cue_glass::hu;
constexpr int32_t foot = 256;
// Values for current_weapon: SetUp selects the bomb, and the pipper test for rockets changes to
// the other.
constexpr int32_t mk82 = 30, rocket = 25;
// A full turn is 2^32, so one degree is 2^32 / 360, rounded. Signed angles therefore run from -180
// to just under 180 degrees.
constexpr int32_t degree = 11930465;

// The fixture holds an aircraft at 1,000 ft with a bomb selected. Tests set the forward speed in
// model.state.u in ft/s (knots * 1.688), move the marker through real_vv_x and real_vv_y, call one
// HUD function and probe the pixels around the marker.
struct hudag : testing::Test {
    raster_screen screen{223, 180};
    viewpoint aircraft{};

    void SetUp() override
    {
        cue_glass::set_up(&aircraft, 1000 * foot);
        cockpit_display_values.true_airspeed = 400;
        // Kept equal to the aircraft's height over ground at 0, so functions that use either value
        // agree.
        cockpit_display_values.radar_altitude = 1000 * foot;
        current_weapon = mk82;
        hud_mode = 19;
        real_vv_x = 0;
        real_vv_y = 0;
        // Starts at 0 because the release test counts changes of this flag from 0 to 1.
        have_we_recently_fired_something_off_fudge_variable = 0;
        clear_call_log();
    }
    void TearDown() override
    {
        model_vp = nullptr;
        current_target = {};
        current_weapon = 0;
        hud_mode = 0;
        // Speed and attitude are set in the global model by several tests, so it is reset to keep
        // them out of the next one.
        model = model_record{};
    }

    void clear() { std::fill(screen.memory.begin(), screen.memory.end(), 0); }
    bool lit_near(double x, double y, int32_t r = 1) { return cue_glass::lit_near(screen, x, y, r); }
    // A designated ground point the feet ahead, the degrees off the nose.
    void ground_target(double feet_ahead, double bearing)
    {
        // Unlike a slant range, feet_ahead is measured along the ground. The point itself lies at
        // height 0, below the aircraft.
        const double b = bearing * M_PI / 180;
        current_target = {};
        current_target.type = target_kind_fixed_point;
        current_target.classification = 1;
        current_target.position[0] = aircraft.x + static_cast<int32_t>(feet_ahead * foot * std::sin(b));
        current_target.position[1] = aircraft.y + static_cast<int32_t>(feet_ahead * foot * std::cos(b));
        current_target.position[2] = 0;
        for (int32_t i = 0; i < 3; i++)
            current_target.track_position[i] = current_target.position[i];
    }
};

} // namespace

// The drop below the marker is (feet - 300) / 100 * 0.48: 1,000 ft gives 3.36 and 2,000 ft gives
// 8.16. At 5,000 ft the formula would give 22.56, but the cue is held at 8.16. The cross appears
// at 250 ft and not at 300 ft itself.
TEST_F(hudag, pull_up_cue_sits_0_48_below_the_marker_per_100_ft_above_300_ft)
{
    real_vv_y = hu(4);
    struct { int32_t feet; double below; bool cross; } cases[] = {
        {250, 0, true}, {300, 0, false}, {1000, 3.36, false}, {2000, 8.16, false}, {5000, 8.16, false},
    };
    for (auto c : cases) {
        clear();
        cockpit_display_values.radar_altitude = c.feet * foot;
        draw_ag_pull_up_cue();
        EXPECT_TRUE(lit_near(1.36, 4 - c.below)) << c.feet;
        EXPECT_TRUE(lit_near(-1.36, 4 - c.below)) << c.feet;
        // The breakaway cross's arm at (3.24, 5.84).
        EXPECT_EQ(lit_near(3.24, 5.84), c.cross) << c.feet;
    }
    clear();
    hud_mode = 3;
    draw_ag_pull_up_cue();
    EXPECT_TRUE(screen.changed().empty()) << "only the ground modes";
}

TEST_F(hudag, rocket_pipper_without_airspeed_sits_at_the_window_foot)
{
    current_weapon = rocket;
    hud_mode = 7;
    // Both start non-zero, so the 0 expected for x has to be written by the call.
    int32_t x = 1, y = 1;
    cockpit_display_values.airspeed = 0;
    calculate_rocket_or_gun_ccip_pipper_position(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, hu(-12.8));
    // Flying, the rounds go along the nose: the pipper 2.64 above the boresight's point.
    cockpit_display_values.airspeed = 300;
    calculate_rocket_or_gun_ccip_pipper_position(&x, &y);
    EXPECT_NEAR(x, 0, hu(0.2));
    // The expected height is 1.14 + 2.64, about 3.78 units, in 16.16 fixed point.
    EXPECT_NEAR(y, 8 * 12.8 / 90 * 65536 + hu(2.64), hu(0.2));
}

TEST_F(hudag, rocket_range_over_flat_ground_is_where_the_flight_path_meets_it)
{
    // Over the empty map the ground is at 0: diving at 10 degrees from 1,000 ft at 400 kt.
    const double fps = 400 * 1.688, dive = 10 * M_PI / 180;
    struct { double feet, degrees; } cases[] = {{1000, 10}, {2000, 20}, {500, 5}, {3000, 3}};
    for (auto c : cases) {
        aircraft.z = static_cast<int32_t>(c.feet * foot);
        const double a = c.degrees * M_PI / 180;
        // A rotation by the dive angle in the plane of axes 0 and 2. The four entries are
        // rewritten for each case, and the others stay as they were.
        model.attitude_matrix[0][0] = std::cos(a);
        model.attitude_matrix[2][0] = -std::sin(a);
        model.attitude_matrix[0][2] = std::sin(a);
        model.attitude_matrix[2][2] = std::cos(a);
        model.state.u = fps;
        // The straight line reaches the ground after h / (v sin a) seconds; the steps are 0.25 s.
        const double t = std::ceil(c.feet / (fps * std::sin(a)) / 0.25) * 0.25;
        const double want = std::trunc(400 * t * 1.688);
        const int32_t r = calculate_rocket_or_gun_ccip_range();
        // 3,000 ft at 3 degrees would give over 57,000 ft, so the function must return its limit,
        // 23,000 * 256 = 5,888,000. The other cases may be off by one 0.25 s step, about 169 ft.
        if (want > 23000)
            EXPECT_EQ(r, 5888000) << c.feet;
        else
            EXPECT_NEAR(r, want * foot, 1.688 * 400 * 0.25 * foot + 1) << c.feet << " ft at " << c.degrees;
    }
    (void)dive;
}

TEST_F(hudag, bomb_pipper_below_the_window_draws_the_fall_line_to_the_edge_and_the_dotted_bar)
{
    // Level at 1,000 ft and 200 kt: the bomb lands about 2,400 ft ahead, 22 degrees below the nose.
    model.state.u = 200 * 1.688;
    real_vv_y = hu(8);
    int32_t px, py;
    calculate_bomb_ccip_impact_point(&px, &py);
    ASSERT_LT(py, hu(-12.8)) << "below the window";
    ASSERT_GT(py, hu(-33.6)) << "near enough for the bar";
    draw_bomb_ccip_pipper();
    EXPECT_TRUE(lit_near(0, 0)) << "the fall line";
    EXPECT_TRUE(lit_near(0, -12.6)) << "down to the edge";
    // The bar is the pipper mirrored in the window's lower edge: a pipper at -20 puts it at -5.6.
    // At -33.6 it would reach 8, the marker's own height, which matches the limit asserted above.
    const double a = 2 * -12.8 - py / 65536.0;
    EXPECT_TRUE(lit_near(-1.12, a, 0));
    EXPECT_TRUE(lit_near(0.896, a, 0));
    EXPECT_FALSE(lit_near(1.6, a, 0));

    // Faster, the pipper on the glass: the cross and the line from the marker.
    clear();
    model.state.u = 600 * 1.688;
    calculate_bomb_ccip_impact_point(&px, &py);
    // Makes sure that the higher speed really brought the pipper onto the glass before the cross
    // is looked for.
    ASSERT_GT(py, hu(-12.8));
    draw_bomb_ccip_pipper();
    EXPECT_TRUE(lit_near(px / 65536.0 + 1.0, py / 65536.0)) << "the cross";
}

TEST_F(hudag, steering_error_beyond_20_degrees_shows_the_azimuth_line_but_no_release)
{
    model.state.u = 450 * 1.688;
    hud_mode = 18;
    // About the marker, wherever it lies.
    real_vv_x = hu(-1);
    real_vv_y = hu(2);
    struct { double bearing; bool line; } cases[] = {{25, true}, {-60, true}, {100, false}};
    for (auto c : cases) {
        clear();
        ground_target(6000, c.bearing);
        const int32_t error = find_steering_error_to_target();
        EXPECT_NEAR(error, c.bearing * degree, degree / 10.0) << c.bearing;
        draw_azimuth_steering_line(error);
        // 90 degrees of error is 6.24 units, measured from the marker at x = -1: 25 degrees gives
        // 0.73 and -60 gives -5.16. At 100 degrees the probe is at 5.93, well on the glass, so a
        // dark point there means that no line was drawn.
        const double x = std::clamp(-1 + c.bearing / 90 * 6.24, -15.9, 15.9);
        EXPECT_EQ(lit_near(x, 5), c.line) << c.bearing;
    }
}

TEST_F(hudag, release_cue_falls_onto_the_marker_and_above_5_s_is_not_drawn)
{
    model.state.u = 450 * 1.688;
    hud_mode = 18;
    // Level at 1,000 ft, 450 kt: the bomb travels about 5,400 ft. Targets at 2 s and 9 s to go.
    const double travel = 450 * 1.688 * 0.9 * std::sqrt(2 * 1000 / 32.0);
    real_vv_x = hu(1);
    real_vv_y = hu(2);
    struct { double seconds; bool drawn; } cases[] = {{2, true}, {9, false}};
    for (auto c : cases) {
        clear();
        ground_target(travel + 450 * 1.688 * 0.9 * c.seconds, 0);
        int32_t ticks = 0;
        const double t = get_time_to_bomb_impact(&ticks);
        EXPECT_NEAR(t, c.seconds, 0.3);
        draw_bomb_release_cue();
        // The cue stands 1.6 units above the marker per second to go, so 2 s puts it near y = 5.2.
        // The computed t is used because it may differ from the case by 0.3 s, which is almost
        // half a unit.
        EXPECT_EQ(lit_near(1 + 1.5, 2 + 1.6 * t, 1), c.drawn) << c.seconds;
    }
}

TEST_F(hudag, time_to_release_below_0_01_s_releases_once_until_more_than_a_second_is_seen)
{
    model.state.u = 450 * 1.688;
    hud_mode = 18;
    const double travel = 450 * 1.688 * 0.9 * std::sqrt(2 * 1000 / 32.0);
    // Past the release point, then again, then 3 s out, then at the point once more. The HUD's
    // release is fire_weapon(0) with the flag set; master arm is off here, so nothing leaves.
    armed = 0;
    // The first step releases and the next two must not, as the flag is still set. Seeing 3 s to
    // go clears it, so the last step releases again and the count becomes 2.
    struct { double seconds; int32_t releases; } steps[] = {{-0.3, 1}, {-0.3, 1}, {-0.6, 1}, {3, 1}, {-0.3, 2}};
    int32_t releases = 0;
    for (auto s : steps) {
        ground_target(travel + 450 * 1.688 * 0.9 * s.seconds - 10, 0);
        int32_t ticks = 0;
        const double t = get_time_to_bomb_impact(&ticks);
        const int32_t before = have_we_recently_fired_something_off_fudge_variable;
        display_time_to_release();
        // A release is counted when the flag goes from 0 to 1 within this call. A flag that merely
        // stays set adds nothing.
        releases += !before && have_we_recently_fired_something_off_fudge_variable;
        EXPECT_EQ(releases, s.releases) << s.seconds << " to go: " << t;
    }
}
