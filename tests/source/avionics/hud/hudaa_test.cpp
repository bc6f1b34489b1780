// tests/source/avionics/hud/hudaa_test.cpp
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "library/2dvisual/viewport.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dview.h"
#include "library/graphics/font.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/hud/hudaa.h"
#include "source/avionics/hud/hudproj.h"
#include "source/avionics/hud/hudsym.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/models/model.h"
#include "source/radar/radar.h"
#include "source/sound/gamefx.h"
#include "source/sound/speech.h"
#include "source/weapons/fire.h"
#include "source/weapons/targets.h"
#include "source/weapons/vekweap.h"
#include "source/weapons/weapdata.h"
#include "tests/source/avionics/hud/cue_glass.h"
#include "tests/support/raster_screen.h"

using namespace skarn;
using test_support::raster_screen;

namespace {

using cue_glass::hu;
// World positions and ranges are in 1/256 ft, so 10000 * foot is 2,560,000. Divide by this to get
// feet, as the tests do with the ranges in weapons_data.
constexpr int32_t foot = 256;
// Values for current_weapon, which also index weapons_data. Minimum and maximum ranges are read
// from that table or overwritten in it.
constexpr int32_t aim9m = 23, amraam = 24, gun = 21;

// The glass alone (223 x 180 pixels for -16 .. 16 by -12.8 .. 12.8), or the glass inside a
// larger screen to see that nothing is drawn beyond it.
struct hudaa : testing::Test {
    raster_screen screen{223, 180};
    // A member of the fixture, so it lives no longer than one test. That is why TearDown sets
    // model_vp back to null.
    viewpoint aircraft{};

    void SetUp() override
    {
        cue_glass::set_up(&aircraft, 10000 * foot);
        use_glass(0, 0);
        // From here on the state is one in which a shot is allowed: AIM-9M, armed, radar in
        // single-target track. A test then spoils one condition at a time.
        weapon_shoot_cue_visible = 0;
        current_weapon = aim9m;
        armed = 1;
        radar_on = 1;
        current_radar_mode = radar_mode_stt;
        weapon_fire_capability = 1;
        hud_mode = 3;
        flashing_amraam_shoot_cue = 0;
        steering_dot_inside_nird = 0;
    }
    void TearDown() override
    {
        model_vp = nullptr;
        current_target = {};
        current_weapon = 0;
        hud_mode = 0;
    }

    void use_glass(int32_t left, int32_t top)
    {
        // 223 pixels across 32 units and 180 down 25.6 units both come to about 7 pixels a unit,
        // so one pixel of tolerance is about 0.14 unit.
        set_2d_viewport_and_window(left, top, 223, 180, hu(-16), hu(-12.8), hu(16), hu(12.8));
    }

    // A fixed point at the range (feet), the bearing off the nose and the elevation (degrees).
    void target_at(double range_feet, double bearing = 0, double elevation = 0)
    {
        // The bearing runs clockwise from +y (ahead) towards +x (right). At 30,000 ft and 100
        // degrees, x is about +29,500 ft and y about -5,200 ft, which is behind the beam.
        const double b = bearing * M_PI / 180, e = elevation * M_PI / 180, r = range_feet * foot;
        // The whole record is reset first, so a closing velocity set for an earlier case is lost.
        // A test that needs one has to set it after this call.
        current_target = {};
        current_target.type = target_kind_fixed_point;
        current_target.classification = 2;
        current_target.position[0] = aircraft.x + static_cast<int32_t>(std::lround(r * std::cos(e) * std::sin(b)));
        current_target.position[1] = aircraft.y + static_cast<int32_t>(std::lround(r * std::cos(e) * std::cos(b)));
        current_target.position[2] = aircraft.z + static_cast<int32_t>(std::lround(r * std::sin(e)));
        // Position and track position are kept equal, so a function gets the same geometry
        // whichever of the two it reads.
        for (int32_t i = 0; i < 3; i++)
            current_target.track_position[i] = current_target.position[i];
    }

    void clear() { std::fill(screen.memory.begin(), screen.memory.end(), 0); }
    bool lit_near(double x, double y, int32_t r = 1) { return cue_glass::lit_near(screen, x, y, r); }
    bool any_lit() { return !screen.changed().empty(); }

    // The missile mode's sequence of the mode table, as far as the cues.
    void draw_missile_mode()
    {
        draw_nird_circle();
        draw_relative_range_bar();
        draw_target_designator_box();
        draw_steering_dot();
        draw_air_to_air_hud_cues();
    }
};

} // namespace

// The whole missile sequence is drawn at 500 ft in both flash phases. The cross must be lit in
// phase 1 and gone in phase 0, while the shoot cue stays 0 in both.
TEST_F(hudaa, aim9_inside_minimum_range_flashes_the_breakaway_cross_and_never_shoots)
{
    target_at(500);     // the AIM-9M's minimum is 660 ft
    for (int32_t phase : {1, 0}) {
        clear();
        // The flash phase is set by hand, so the result does not depend on a running clock.
        hud_flash_25_value = phase;
        weapon_shoot_cue_visible = 0;
        draw_missile_mode();
        EXPECT_EQ(weapon_shoot_cue_visible, 0) << phase;
        // On the cross's arm, 3.24 right and 3.2 up of (0, 2.64).
        EXPECT_EQ(lit_near(3.24, 5.84), phase == 1) << phase;
        // The mirrored arm is checked too, since one lit point could belong to another symbol.
        EXPECT_EQ(lit_near(-3.24, 5.84), phase == 1) << phase;
    }
}

// The first row, 12,152 ft dead ahead, meets the launch conditions. The other rows each change one
// thing from it, so a wrong result points to the condition that was missed.
TEST_F(hudaa, aim9_shoots_with_row_52_inside_the_launch_window_and_row_53_outside)
{
    struct { double range_feet, bearing; int32_t armed, radar_mode; bool shoot; } cases[] = {
        {2 * 6076.0, 0, 1, radar_mode_stt, true},
        {2 * 6076.0, 0, 0, radar_mode_stt, false},      // master arm off
        {2 * 6076.0, 0, 1, radar_mode_rws, false},      // no single-target track
        {2 * 6076.0, 25, 1, radar_mode_stt, false},     // the dot far outside the NIRD
        {60000.0, 0, 1, radar_mode_stt, false},         // beyond the maximum range
    };
    for (auto c : cases) {
        target_at(c.range_feet, c.bearing);
        armed = c.armed;
        current_radar_mode = c.radar_mode;
        weapon_shoot_cue_visible = 0;
        // The counter is read before drawing, so the check sees the one sample this draw adds,
        // whatever earlier cases played.
        const int32_t samples = random_pilot_samples_played;
        draw_missile_mode();
        EXPECT_EQ(weapon_shoot_cue_visible, c.shoot ? 1 : 0) << c.range_feet << " " << c.bearing;
        // The speech and sound checks apply to the first three rows. The rows at 25 degrees and at
        // 60,000 ft fail this condition, and for them just the cue itself is compared.
        if (c.range_feet < 54684 && c.bearing < 20) {
            EXPECT_EQ(random_pilot_samples_played, samples + 1);
            EXPECT_EQ(last_random_pilot_row, c.shoot ? 52 : 53) << c.armed << " " << c.radar_mode;
            EXPECT_EQ(last_adjusted_cockpit_effect, 686);
        }
    }
}

// The expected factor is worked out here from range and bearing. For q = 0.5 dead ahead, k is
// 0.25, 1 / k is 4, the on-axis gain is 0.75 + 1 = 1.75, and 0.2 * 7 gives 1.4. For q = 0.3 the
// square 0.09 is raised to 0.2, which gives 0.2 * 5 * 1.8 = 1.8.
TEST_F(hudaa, aim9_seeker_tone_rises_with_closeness_and_on_the_eye_axis)
{
    const double min = weapons_data[aim9m].min_range / foot, max = weapons_data[aim9m].max_range / foot;
    // Over q, the clamp of k and the cosine above and below 0.87 (30 degrees off is 0.866).
    struct { double q, bearing; } cases[] = {
        {0.1, 0}, {0.3, 0}, {0.5, 0}, {0.8, 0}, {0.99, 0}, {0.5, 20}, {0.5, 29}, {0.5, 31}, {0.9, 45},
    };
    for (auto c : cases) {
        const double range = min + c.q * (max - min);
        target_at(range, c.bearing);
        // With the aircraft's own matrix as the view, the eye looks along the nose, so the bearing
        // of the case is also the angle off the eye axis.
        for (int32_t i = 0; i < 9; i++)
            a_factors[i] = aircraft.matrix[i];
        draw_air_to_air_hud_cues();
        // The range is read back from the code and cut to whole feet, as are both limits below, so
        // the expected q is formed from whole feet throughout.
        const double r = std::floor(calculate_target_range() / 256.0);
        const double q = (r - std::floor(min)) / (std::floor(max) - std::floor(min));
        const double k = std::clamp(q * q, 0.2, 1.0);
        double factor = 1 / k;
        const double cosine = std::cos(c.bearing * M_PI / 180);
        // 29 degrees (cosine 0.875) still gets the gain and 31 degrees (0.857) does not, so these
        // two rows bracket the threshold.
        if (cosine > 0.87)
            factor *= (1 - k) * cosine + 1;
        // The 45-degree row is drawn, but its factor is not compared.
        if (c.bearing < 45) {
            EXPECT_NEAR(last_cockpit_effect_factor, 0.2 * factor, 0.002) << c.q << " " << c.bearing;
        }
    }
}

// The second case lies 0.3 nm (about 1,823 ft) inside the table's maximum but outside the launch
// range after it shrinks by 0.6 nm (about 3,646 ft). It would flash if the angle off the nose were
// ignored.
TEST_F(hudaa, amraam_shoot_cue_flashes_inside_the_off_boresight_launch_range)
{
    current_weapon = amraam;
    hud_mode = 4;
    const double max = weapons_data[amraam].max_range / foot;
    // 3 degrees off the nose: the launch range shrinks by 0.6 nm.
    struct { double range_feet; bool flashing; } cases[] = {{max * 0.5, true}, {max - 0.3 * 6076, false}};
    for (auto c : cases) {
        target_at(c.range_feet, 3);
        for (int32_t phase : {1, 0}) {
            hud_flash_25_value = phase;
            weapon_shoot_cue_visible = 0;
            draw_missile_mode();
            EXPECT_EQ(flashing_amraam_shoot_cue, c.flashing ? 1 : 0) << c.range_feet;
            // While flashing, the cue is hidden in phase 0. Outside the shrunken range it is shown
            // in both phases, so 0 is expected for just one of the four combinations.
            EXPECT_EQ(weapon_shoot_cue_visible, c.flashing && phase == 0 ? 0 : 1) << c.range_feet << " " << phase;
        }
    }
}

TEST_F(hudaa, designator_box_behind_the_beam_is_not_drawn_and_off_the_glass_flashes_on_the_edge)
{
    target_at(30000, 100);
    draw_target_designator_box();
    draw_target_designator_diamond();
    EXPECT_FALSE(any_lit()) << "100 degrees off the nose";

    // 40 degrees right: the target point lies 38.6 units right; the box sits on the right edge,
    // on the line from the centre.
    target_at(30000, 40);
    int32_t tx, ty;
    get_target_point_on_hud(&tx, &ty);
    ty += hu(1.32);
    // This confirms that the target is really off the glass, and it keeps the division below away
    // from zero.
    ASSERT_GT(tx, hu(16));
    // By similar triangles, the line from the centre to (tx, ty) meets x = 16 at ty * 16 / tx. The
    // fixed-point scale cancels, so the result is in HUD units; with tx at 38.6 units the factor
    // is about 0.41.
    const double edge_y = ty * 16.0 / tx;
    for (int32_t phase : {1, 0}) {
        clear();
        hud_flash_25_value = phase;
        draw_target_designator_box();
        // 14.8 is 1.2 units in from the edge at 16, so this looks for the part of the box that is
        // still on the glass.
        EXPECT_EQ(lit_near(14.8, edge_y, 2), phase == 1) << "the box's left side, phase " << phase;
        EXPECT_EQ(any_lit(), phase == 1);
    }
}

// Drawing the symbology without a target must settle on mode 1. The probes then tell the two
// reticles apart by radius: 0.96 must be lit and 2.4 dark.
TEST_F(hudaa, gun_without_lock_or_target_shows_the_small_disturbed_reticle)
{
    current_weapon = gun;
    hud_mode = 2;
    draw_gun_mode_symbology();
    EXPECT_EQ(gun_mode, 1);
    EXPECT_TRUE(lit_near(0, 2.64, 0)) << "the centre dot";
    EXPECT_TRUE(lit_near(0.96, 2.64));
    EXPECT_FALSE(lit_near(2.4, 2.64)) << "not the full reticle";

    // A lock on a designated target gives the director; never the backup mode.
    target_at(3000);
    update_gun_mode();
    EXPECT_EQ(gun_mode, 0);
    // The target stays as it was and just the radar mode changes, so this shows that a designated
    // target without single-target track falls back to mode 1.
    current_radar_mode = radar_mode_rws;
    update_gun_mode();
    EXPECT_EQ(gun_mode, 1);
}

// The line turns 30 degrees per 1,000 ft, clockwise from the top, and stays at the top beyond
// 12,000 ft. The 40,000 ft row proves the hold: a further turn would put it at 120 degrees. 24,000
// ft alone could not show this, being a whole number of turns.
TEST_F(hudaa, gun_reticle_range_line_turns_once_per_12000_ft)
{
    // The line runs from radius 2.4 to 1.6; its middle at radius 2.0.
    struct { int32_t feet; double angle; } cases[] = {
        {0, 0}, {3000, 90}, {6000, 180}, {9000, 270}, {12000, 0}, {24000, 0}, {40000, 0},
    };
    for (auto c : cases) {
        clear();
        draw_aa_gun_reticle(0, hu(2.64), c.feet * foot);
        const double a = c.angle * M_PI / 180;
        EXPECT_TRUE(lit_near(2.0 * std::sin(a), 2.64 + 2.0 * std::cos(a))) << c.feet;
        // The opposite point must be dark, or a full ring at radius 2 would pass as well.
        EXPECT_FALSE(lit_near(-2.0 * std::sin(a), 2.64 - 2.0 * std::cos(a))) << c.feet;
    }
}

TEST_F(hudaa, nird_circle_is_drawn_from_minimum_to_exactly_maximum_range)
{
    const int32_t max = weapons_data[aim9m].max_range;
    struct { int32_t offset; bool drawn; } cases[] = {{0, true}, {-foot, true}, {foot, false}};
    for (auto c : cases) {
        clear();
        target_at(0);
        // The target is moved along y by whole units instead of through target_at, so no rounding
        // can shift it across the limit. One foot decides the result here.
        current_target.position[1] = current_target.track_position[1] = aircraft.y + max + c.offset;
        ASSERT_EQ(calculate_target_range(), max + c.offset);
        draw_nird_circle();
        EXPECT_EQ(lit_near(-5.6, 2.56), c.drawn) << c.offset;
    }
}

TEST_F(hudaa, range_bar_of_a_weapon_spanning_under_105_ft_still_draws)
{
    // weapons_data is shared by the tests, so the record is saved and put back before the first
    // check.
    weapon_record saved = weapons_data[aim9m];
    weapons_data[aim9m].min_range = 0;
    weapons_data[aim9m].max_range = 100 * foot;
    target_at(50);
    draw_relative_range_bar();
    weapons_data[aim9m] = saved;
    EXPECT_TRUE(lit_near(0, 7.84)) << "the fixed mark";
    // 50 ft at one foot per degree: the caret at 125 degrees clockwise.
    const double a = 125 * M_PI / 180;
    // The point works out at about (4.33, -0.47), which is right of and below the circle's centre.
    EXPECT_TRUE(lit_near(5.28 * std::sin(a), 2.56 + 5.28 * std::cos(a)));
}

// 432 units a second is one knot (256 * 1.688). A velocity straight across the line of sight gives
// 0, 600 kt at 30 degrees off gives about 520, and the fourth row gives about -224, a target
// drawing away.
TEST_F(hudaa, closure_is_the_closing_velocity_along_the_line_of_sight_in_knots)
{
    struct { double bearing, elevation; int32_t v[3]; } cases[] = {
        {0, 0, {0, 432 * 500, 0}}, {0, 0, {432 * 500, 0, 0}}, {30, 0, {0, 432 * 600, 0}},
        {-60, 10, {432 * 100, -432 * 300, 432 * 50}}, {90, 0, {432 * 400, 0, 0}},
    };
    for (auto c : cases) {
        target_at(20000, c.bearing, c.elevation);
        for (int32_t i = 0; i < 3; i++)
            current_target.closing_velocity[i] = c.v[i];
        double d[3], n = 0;
        for (int32_t i = 0; i < 3; i++) {
            d[i] = static_cast<double>(current_target.position[i]) - (i == 0 ? aircraft.x : i == 1 ? aircraft.y : aircraft.z);
            n += d[i] * d[i];
        }
        n = std::sqrt(n);
        const double want = (d[0] * c.v[0] + d[1] * c.v[1] + d[2] * c.v[2]) / n / 432;
        EXPECT_NEAR(calculate_closure_rate(), want, 1.0) << c.bearing;
    }
    // Without a target both functions must return 0 rather than measure to an empty record.
    current_target = {};
    EXPECT_EQ(calculate_closure_rate(), 0);
    EXPECT_EQ(calculate_target_range(), 0);
}

// Every function nothing calls, drawn with a target 2 nm ahead: nothing beyond the glass.
TEST_F(hudaa, offered_cues_draw_only_inside_the_window)
{
    // 423 x 380 leaves a margin of 100 pixels on each side of the 223 x 180 glass, so stray pixels
    // have somewhere to land and be counted.
    raster_screen big{423, 380};
    // The pipper is placed at (15, 12), close to the corner at (16, 12.8), so that part of it has
    // to be clipped.
    struct { const char* name; std::function<void()> draw; } cues[] = {
        {"display_target_altitude", [] { display_target_altitude(); }},
        {"draw_in_range_cue", [] { draw_in_range_cue(0, hu(-10)); }},
        {"draw_mrm_boresight_circle", [] { draw_mrm_boresight_circle(); }},
        {"draw_unwinding_range_scale", [] { draw_unwinding_range_scale(); }},
        {"draw_amraam_missile_range_scale", [] { draw_amraam_missile_range_scale(); }},
        {"display_time_to_impact", [] { display_time_to_impact(); }},
        {"display_radar_range", [] { display_radar_range(); }},
        {"draw_unwinding_pipper", [] { draw_unwinding_pipper(hu(15), hu(12)); }},
        {"draw_track_line", [] { draw_track_line(); }},
        {"draw_eegs_funnel", [] { draw_eegs_funnel(); }},
        {"draw_arm_target", [] { draw_arm_target(); }},
        {"display_weapon_status", [] { display_weapon_status("MSL"); }},
        {"draw_eegs_target_designator", [] { draw_eegs_target_designator(); }},
    };
    for (auto& c : cues) {
        target_at(2 * 6076, 10, 5);
        std::fill(big.memory.begin(), big.memory.end(), 0);
        use_glass(100, 100);
        c.draw();
        int32_t inside = 0, outside = 0;
        for (auto [x, y] : big.changed())
            (x >= 100 && x < 323 && y >= 100 && y < 280 ? inside : outside)++;
        // Without this check a cue that drew nothing would pass the test for stray pixels.
        EXPECT_GT(inside, 0) << c.name;
        EXPECT_EQ(outside, 0) << c.name;
    }
    clear();
    use_glass(0, 0);
    draw_eo_laser_cursor();
    set_active_screen(screen.screen);
    EXPECT_FALSE(any_lit());
}

TEST_F(hudaa, time_to_impact_and_radar_range_stop_in_a_mode_they_do_not_know)
{
    // The process must end by itself with a non-zero code; being killed by a signal does not
    // count.
    auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };
    // Set before the checks because EXPECT_EXIT runs its statement in a child process, which
    // starts from the state prepared here.
    hud_mode = 2;
    EXPECT_EXIT(display_time_to_impact(), failed, "Unknown missile type for time to impact");
    EXPECT_EXIT(display_radar_range(), failed, "Unknown missile type for radar range");
}
