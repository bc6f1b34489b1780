// tests/source/avionics/gforce_test.cpp
#include "source/avionics/gforce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "library/3dvisual/nightvis.h"
#include "library/direct3d/d3dpoly.h"
#include "library/fx/overlay.h"
#include "library/maths/random.h"
#include "library/system/timer.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/drone/drone.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/models/model.h"
#include "source/visual.h"
#include "tests/library/fx/overlay_view.h"
#include "tests/support/device_log.h"

using namespace skarn;

namespace {

// Heights and positions are whole numbers with 256 units to the foot, so 5000 ft is stored as
// 1280000.
constexpr int32_t ft = 256;
constexpr double fps = 50.0;    // frames of 0.02 s, four clock ticks each

// Each test flies a bare drone record as the player's aircraft. The faders, faults and clock are
// globals, so they are set afresh before each test rather than carried over from the last one.
struct gforce : testing::Test {
    drone_record player{};
    drone_record* saved_user = nullptr;
    drone_record* saved_camera = nullptr;

    void SetUp() override
    {
        // The globals will point into this fixture, so the old pointers are kept here and put back
        // in TearDown; otherwise they would dangle once the fixture is destroyed.
        saved_user = user_drone;
        saved_camera = camera_drone;
        user_drone = &player;
        player.position.z = 5000 * ft;
        skarn_faults = {};
        accelerated_time = 1;
        frame_time = 1.0 / fps;
        game_clock_time = 1000;
        model_g_force = 1.0;
        gforce_effects = 1;
        // The flow and the gforce_effects preference have to be set before init_gforce_faders,
        // which takes both into account when it decides whether the effects are on for the flight.
        set_game_flow(game_flow_quick_start);
        init_gforce_faders();
    }
    void TearDown() override
    {
        user_drone = saved_user;
        camera_drone = saved_camera;
        skarn_faults = {};
        accelerated_time = 1;
        // The two overlay strengths belong to the overlay library and outlive the fixture, so they
        // are cleared for whatever draws next.
        lib_black_out = lib_red_out = 0;
    }
    // Frames at the load for a time; the first frame in which control was lost, in seconds.
    double fly(double seconds, double g)
    {
        // The load is constant for the whole call and remains set afterwards. The faders are not
        // reset either, so successive calls continue one flight unless init_gforce_faders comes
        // between them.
        model_g_force = g;
        double lost_at = -1;
        // Rounded, not truncated, so that a product falling just short of a whole number does not
        // lose a frame: 0.1 s is 5 frames.
        const int32_t frames = static_cast<int32_t>(std::lround(seconds * fps));
        for (int32_t i = 0; i < frames; i++) {
            // The clock and frame_time have to advance together: 4 ticks for 0.02 s makes 200
            // ticks a second, the rate behind the tick counts in these tests.
            game_clock_time += 4;
            update_g_force_effects();
            // Only the first loss counts, timed at the end of its frame; the result stays -1 when
            // control is never lost.
            if (lost_at < 0 && lost_control_due_to_gforce)
                lost_at = (i + 1) / fps;
        }
        return lost_at;
    }
};

// At 9 g the black-out needs 250 / 9 - 4 = 23.78 s to go from 0 to 1, which is about 0.042 after
// the first second and 0.5 after 11.89 s. Forty seconds at that rate would give 1.68, so the check
// against 1.33 shows that the value levels off.
TEST_F(gforce, a_steady_9_g_builds_toward_1_32_takes_control_at_0_5_and_blacks_out_at_1)
{
    fly(1.0, 9.0);
    EXPECT_NEAR(g_force_blackout_val, 1.0 / (250.0 / 9 - 4), 1e-4);
    init_gforce_faders();
    const double lost_at = fly(40.0, 9.0);
    EXPECT_NEAR(lost_at, 0.5 * (250.0 / 9 - 4), 0.1);
    EXPECT_FLOAT_EQ(lib_black_out, 1.0f);
    EXPECT_LE(g_force_blackout_val, 1.33f);
    EXPECT_GT(g_force_blackout_val, 1.0f);
    // Control comes back after 10 s and is lost again at once while the black-out holds.
    EXPECT_EQ(have_i_lost_control_due_to_gforce(), 1);
    // Together the two bounds say that the deadline was renewed no earlier than the last frame and
    // lies at most 2000 ticks, or 10 s, ahead.
    EXPECT_GT(regain_control_time, game_clock_time - 4);
    EXPECT_LE(regain_control_time, game_clock_time + 2000);
}

// A moderate load has a ceiling of its own: 7 g levels off near 0.66 even after two minutes, so it
// never blacks the screen out completely.
TEST_F(gforce, loads_settle_at_their_limits_and_drain_by_the_tables_rates)
{
    fly(120.0, 7.0);
    EXPECT_NEAR(g_force_blackout_val, 0.66, 0.01);
    EXPECT_LT(lib_black_out, 1.0f);

    // Each row gives a load, whether control is already lost, and the expected fall per second.
    // Losing control slows recovery greatly: at 1 g a full unit takes 100 s to drain instead of 6
    // s.
    struct { double g; int32_t lost; double per_second; } drains[] = {
        {5.0, 0, 1 / 4.9}, {1.0, 0, 1 / 6.0}, {1.0, 1, 1 / 100.0}, {5.0, 1, 1 / 40.0}, {-6.0, 0, 1 / 0.25},
    };
    for (auto c : drains) {
        init_gforce_faders();
        // 0.45 lies below the 0.5 at which control goes, so the flag set on the next line alone
        // decides which rate applies. It also leaves room for the fastest drain, where 0.1 s at -6
        // g takes off 0.4 and leaves 0.05.
        g_force_blackout_val = 0.45f;
        lost_control_due_to_gforce = c.lost;
        // A deadline 500 s ahead keeps control from coming back during the short flight, which
        // would switch the drain to the faster rate.
        regain_control_time = c.lost ? game_clock_time + 100000 : 0;
        fly(0.1, c.g);
        EXPECT_NEAR(g_force_blackout_val, 0.45 - 0.1 * c.per_second, 1e-4) << c.g << " g, lost " << c.lost;
    }
}

// At -3 g the red-out grows by 0.075 a second, so 2 s give 0.15 and 20 s more would pass 1 without
// the stop at 0.95. The later steps go on from there: 0.825 after a second at 1 g, unchanged at 0
// g, then 0.325 after a second at -0.5 g.
TEST_F(gforce, negative_g_reds_out_to_0_95_and_drains_at_an_eighth_at_1_g)
{
    fly(2.0, -3.0);
    EXPECT_NEAR(g_force_redout_val, 0.15, 1e-4);
    fly(20.0, -3.0);
    EXPECT_FLOAT_EQ(g_force_redout_val, 0.95f);
    EXPECT_FLOAT_EQ(lib_red_out, 0.95f);
    fly(1.0, 1.0);
    EXPECT_NEAR(g_force_redout_val, 0.95 - 1 / 8.0, 1e-4);
    fly(2.0, 0.0);
    EXPECT_NEAR(g_force_redout_val, 0.95 - 1 / 8.0, 1e-4) << "at 0 g the red-out holds";
    fly(1.0, -0.5);
    EXPECT_NEAR(g_force_redout_val, 0.95 - 1 / 8.0 - 1 / 2.0, 1e-4);
    // Ten seconds at an eighth a second would remove 1.25, far more than is left, so the exact 0
    // shows that the drain stops there.
    fly(10.0, 1.0);
    EXPECT_EQ(g_force_redout_val, 0.0f);
}

// At double speed 4 s of flight count as 8 s of build-up, giving 8 / 23.78 = 0.336, yet one second
// at 1 g still removes only 1/6. The red-out behaves alike: 2 s at -3 g give 0.3 instead of 0.15,
// then lose the usual 1/8.
TEST_F(gforce, acceleration_speeds_the_build_ups_not_the_drains)
{
    accelerated_time = 2;
    fly(4.0, 9.0);
    EXPECT_NEAR(g_force_blackout_val, 8.0 / (250.0 / 9 - 4), 1e-3);
    const float black = g_force_blackout_val;
    fly(1.0, 1.0);
    EXPECT_NEAR(g_force_blackout_val, black - 1 / 6.0, 1e-4);
    fly(2.0, -3.0);
    EXPECT_NEAR(g_force_redout_val, 0.3, 1e-4);
    fly(1.0, 1.0);
    EXPECT_NEAR(g_force_redout_val, 0.3 - 1 / 8.0, 1e-4);
}

// The build-up times expected at 9 g and 18 g both fit 250 / g - (g - 5). That expression shrinks
// to 0.0135 s at 18.5 g and is negative at 20 g, so the load has to be held at 18 g to keep the
// rate finite and positive. There the time is 0.889 s, and one second gives 1.125.
TEST_F(gforce, loads_beyond_18_g_keep_the_18_g_build_up)
{
    for (double g : {18.5, 20.0, 40.0}) {
        init_gforce_faders();
        fly(1.0, g);
        EXPECT_TRUE(std::isfinite(g_force_blackout_val)) << g;
        EXPECT_NEAR(g_force_blackout_val, 1.0 / (250.0 / 18 - 13), 1e-3) << g;
        fly(60.0, g);
        EXPECT_TRUE(std::isfinite(g_force_blackout_val)) << g;
        EXPECT_FLOAT_EQ(lib_black_out, 1.0f) << g;
    }
}

// The rate is the squared distance from 12000 ft, in thousands of feet, over 9720. At 30000 ft
// that is 18 * 18 / 9720 = 1/30 a second, so the screen is black after 30 s; a full minute would
// reach 2.0 but for the stop at 1.6.
TEST_F(gforce, without_oxygen_altitude_darkens_by_the_square_of_its_distance_from_12000_ft)
{
    set_skarn_fault_bit(fault_oxygen, 1);
    player.position.z = 30000 * ft;
    fly(1.0, 1.0);
    EXPECT_NEAR(pressure_blackout_val, 1 / 30.0, 1e-4);
    fly(29.0, 1.0);
    EXPECT_NEAR(lib_black_out, 1.0f, 1e-3);
    fly(30.0, 1.0);
    EXPECT_FLOAT_EQ(pressure_blackout_val, 1.6f);
    EXPECT_EQ(lost_control_due_to_gforce, 0) << "the oxygen black-out never takes control";

    // 12000 ft is the balance point, where the value neither grows nor drains. Below it the same
    // square works as a recovery rate, 144 / 9720 a second at sea level, so 120 s are enough to
    // empty what remains of 1.6.
    player.position.z = 12000 * ft;
    fly(5.0, 1.0);
    EXPECT_FLOAT_EQ(pressure_blackout_val, 1.6f);
    EXPECT_EQ(pressure_blackout_rate, 0.0f);
    player.position.z = 0;
    fly(1.0, 1.0);
    EXPECT_NEAR(pressure_blackout_val, 1.6 - 144 / 9720.0, 1e-4);
    fly(120.0, 1.0);
    EXPECT_EQ(pressure_blackout_val, 0.0f);

    init_gforce_faders();
    accelerated_time = 2;
    player.position.z = 30000 * ft;
    // Time acceleration applies here as well: 15 s at double speed count as the 30 s that reach
    // 1.0.
    fly(15.0, 1.0);
    EXPECT_NEAR(pressure_blackout_val, 1.0, 1e-3);
}

// At 200 ticks a second, 2 minutes are 24000 ticks and 10 minutes are 120000. The seeds are fixed,
// so the 300 draws repeat exactly on every run.
TEST_F(gforce, a_cabin_pressure_loss_fails_the_oxygen_2_to_10_minutes_later)
{
    int32_t earliest = 1 << 30, latest = 0;
    for (uint32_t seed = 1; seed <= 300; seed++) {
        skarn::srand(seed * 7919u);
        skarn_faults = {};
        // The noted flag marks a loss whose delay has already been drawn; unless it is cleared,
        // later seeds would keep the first delay.
        pressure_failure_noted = 0;
        set_skarn_fault_bit(fault_cabin_pressure, 1);
        const int32_t now = game_clock_time;
        update_g_force_effects();
        const int32_t delay = pressure_fail_time - now;
        ASSERT_GE(delay, 24000);
        ASSERT_LT(delay, 120000);
        earliest = std::min(earliest, delay);
        latest = std::max(latest, delay);
    }
    // The end zones are 6000 ticks wide, a sixteenth of the 96000 tick span, so 300 even draws
    // practically cannot miss either one.
    EXPECT_LT(earliest, 24000 + 6000);
    EXPECT_GT(latest, 120000 - 6000) << "the draw covers the whole eight minutes";

    // The deadline is exclusive: at the due tick the oxygen still works, and one tick later it has
    // failed.
    const int32_t due = pressure_fail_time;
    game_clock_time = due;
    update_g_force_effects();
    EXPECT_EQ(skarn_fault_bit(fault_oxygen), 0);
    EXPECT_EQ(pressure_fail_time, due) << "drawn once per loss";
    game_clock_time = due + 1;
    update_g_force_effects();
    EXPECT_EQ(skarn_fault_bit(fault_oxygen), 1);
    // Repairing the cabin re-arms the draw for a later loss but does not mend the oxygen, which is
    // a fault of its own by then.
    set_skarn_fault_bit(fault_cabin_pressure, 0);
    update_g_force_effects();
    EXPECT_EQ(pressure_failure_noted, 0);
    EXPECT_EQ(skarn_fault_bit(fault_oxygen), 1);
}

// gforce_effects is the stored preference and g_force_effects_on the flag for the current flight.
// init_gforce_faders derives the second from the first, except in a deathmatch, where it is 1
// whatever the preference.
TEST_F(gforce, the_preference_holds_at_every_flight_start_and_a_deathmatch_forces_the_effects)
{
    gforce_effects = 0;
    set_game_flow(game_flow_deathmatch);
    init_gforce_faders();
    EXPECT_EQ(g_force_effects_on, 1);
    set_game_flow(game_flow_campaign);
    init_gforce_faders();
    EXPECT_EQ(g_force_effects_on, 0);
    // Off: the g faders stay at 0 and control stays, while the oxygen still fades.
    set_skarn_fault_bit(fault_oxygen, 1);
    player.position.z = 30000 * ft;
    fly(20.0, 9.0);
    fly(2.0, -4.0);
    EXPECT_EQ(g_force_blackout_val, 0.0f);
    EXPECT_EQ(g_force_redout_val, 0.0f);
    EXPECT_EQ(lost_control_due_to_gforce, 0);
    // Both flights count, 20 s and 2 s at 1/30 a second, because the oxygen fader ignores the load
    // and the switch.
    EXPECT_NEAR(pressure_blackout_val, 22 / 30.0, 1e-3);
    toggle_g_force_effects();
    EXPECT_EQ(g_force_effects_on, 1);
}

TEST(gforce_views, the_overlays_show_in_the_pilots_own_views_only)
{
    drone_record player{}, other{};
    drone_record* saved_user = user_drone;
    drone_record* saved_camera = camera_drone;
    const int32_t saved_view = view_mode;
    user_drone = &player;
    const int32_t yes[] = {0, 1, 8, 13, 14, 15, 16, 18, 19, 21};
    // The range runs past both ends of the listed views, so unknown modes must answer 0 too. The
    // camera follows another drone meanwhile, leaving the view mode alone to decide.
    for (int32_t v = -1; v <= 23; v++) {
        view_mode = v;
        camera_drone = &other;
        const bool shown = std::find(std::begin(yes), std::end(yes), v) != std::end(yes);
        EXPECT_EQ(is_viewmode_affected_by_gforce_effects(), shown ? 1 : 0) << v;
    }
    // View 2 is not in the list, but it counts once the camera is on the player's own drone.
    view_mode = 2;
    camera_drone = &player;
    EXPECT_EQ(is_viewmode_affected_by_gforce_effects(), 1);
    user_drone = saved_user;
    camera_drone = saved_camera;
    view_mode = saved_view;
}

struct gforce_drawn : overlay_test::overlay_view {
    drone_record player{}, other{};
    drone_record* saved_user = nullptr;
    drone_record* saved_camera = nullptr;
    int32_t saved_view = 0;
    void SetUp() override
    {
        // The base class sets up first and tears down last, so the drawing surroundings exist for
        // as long as this fixture's changes do.
        overlay_view::SetUp();
        saved_user = user_drone;
        saved_camera = camera_drone;
        saved_view = view_mode;
        user_drone = &player;
    }
    void TearDown() override
    {
        user_drone = saved_user;
        camera_drone = saved_camera;
        view_mode = saved_view;
        lib_black_out = lib_red_out = 0;
        overlay_view::TearDown();
    }
    // The draws draw_gforce_effects made and the diffuse colour of the last.
    std::pair<size_t, uint32_t> drawn()
    {
        platform::clear_device_log();
        // A marker colour that no test expects, so a matching colour must have been written by the
        // draw itself.
        glob_vertex[0].diffuse = 0x12345678u;
        draw_gforce_effects();
        return {test_support::calls_of(platform::device_call::draw_primitive).size(), glob_vertex[0].diffuse};
    }
};

TEST_F(gforce_drawn, black_wins_over_red_and_another_drones_view_draws_nothing)
{
    view_mode = 0;
    blackout(0.5f);
    redout(0.5f);
    // Both strengths are set, yet there is a single draw, in black. The red one carries its
    // strength in the alpha byte: 0.5 * 255 cut to 127 is 0x7F.
    EXPECT_EQ(drawn(), (std::pair<size_t, uint32_t>{1, 0xFF000000u}));
    blackout(0.0f);
    EXPECT_EQ(drawn(), (std::pair<size_t, uint32_t>{1, 0x7FFF0000u}));
    // Strengths outside 0 to 1 are held to that range, so -1 means no red-out and 3 a full
    // black-out.
    redout(-1.0f);
    EXPECT_EQ(drawn().first, 0u);
    blackout(3.0f);
    EXPECT_FLOAT_EQ(lib_black_out, 1.0f);
    view_mode = 2;
    camera_drone = &other;
    EXPECT_EQ(drawn().first, 0u);
}

// ---- Night vision ------------------------------------------------------------------------------

struct goggles : testing::Test {
    int32_t saved_view = 0;
    void SetUp() override
    {
        saved_view = view_mode;
        skarn_faults = {};
        night_vision = 0;
        disable_pnvs_blinding = 0;
        game_visual_config.flags = 0;
        game_visual_config.more_flags = 0;
    }
    void TearDown() override
    {
        skarn_faults = {};
        // Going through the switch function, and not just clearing night_vision, also resets the
        // state that is kept in step with it.
        switch_night_vision_to(0);
        game_visual_config.light_level = 0;
        view_mode = saved_view;
    }
};

TEST_F(goggles, flight_start_wears_them_at_night_except_in_the_campaign)
{
    // light_level rises toward darkness, and night begins at 0.65 of the largest int32_t. The cast
    // drops the fraction, so adding 1 gives the first whole value above the threshold.
    const int32_t night = static_cast<int32_t>(0.65 * 2147483647.0) + 1;
    struct { int32_t light; int32_t flow; int32_t worn; } cases[] = {
        {0, game_flow_quick_start, 0},
        {night - 2, game_flow_quick_start, 0},
        {night, game_flow_quick_start, 1},
        {night, game_flow_training, 1},
        {night, game_flow_single_missions, 1},
        {night, game_flow_deathmatch, 1},
        {night, game_flow_campaign, 0},
        {night, game_flow_capture_the_flag, 0},
        {2147483647, game_flow_campaign, 0},
    };
    for (auto c : cases) {
        game_visual_config.light_level = c.light;
        // The goggles and the flag start switched on, so a 0 in either shows that the reset
        // cleared it.
        game_visual_config.flags = visual_night_vision;
        night_vision = 1;
        set_game_flow(c.flow);
        reset_night_vision();
        EXPECT_EQ(night_vision, c.worn) << c.light << " flow " << c.flow;
        EXPECT_EQ(game_visual_config.flags & visual_night_vision, 0);
        EXPECT_EQ(nightvfx, c.worn);
    }
    // The last case leaves the campaign flow set, so the fixture's usual flow is put back.
    set_game_flow(game_flow_quick_start);
}

TEST_F(goggles, n_switches_them_and_a_failed_pnvs_refuses_and_turns_them_off)
{
    toggle_night_vision();
    EXPECT_EQ(night_vision, 1);
    toggle_night_vision();
    EXPECT_EQ(night_vision, 0);
    // The goggles must be on before the fault is set, to show that the key can then neither remove
    // them nor, after the drawing step has turned them off, put them back on.
    toggle_night_vision();
    set_skarn_fault_bit(fault_pnvs, 1);
    const int32_t posted = comms_panel_messages;
    toggle_night_vision();
    EXPECT_EQ(night_vision, 1) << "the key leaves the goggles as they are";
    EXPECT_EQ(comms_panel_messages, posted + 1);
    EXPECT_STREQ(last_comms_panel_message, "PNVS FAIL");
    EXPECT_EQ(last_comms_panel_priority, 3);
    EXPECT_EQ(last_comms_panel_life, 400);
    view_mode = 7;  // a view without a picture: the fault still turns them off
    draw_night_vision_effect();
    EXPECT_EQ(night_vision, 0);
    EXPECT_EQ(nightvfx, 0);
    toggle_night_vision();
    EXPECT_EQ(night_vision, 0);
}

TEST_F(goggles, switching_copies_the_blinding_preference_into_bit_17)
{
    for (int32_t on : {1, 0}) {
        disable_pnvs_blinding = on;
        switch_night_vision_to(1);
        EXPECT_EQ((game_visual_config.more_flags & visual_no_blinding) != 0, on == 1);
        // The preference is flipped before the toggle, so the flag can only match if it is copied
        // again on every switch, including the one that turns the goggles off.
        disable_pnvs_blinding = on ? 0 : 1;
        toggle_night_vision();
        EXPECT_EQ((game_visual_config.more_flags & visual_no_blinding) != 0, on == 0);
    }
    // Unlike the g overlays, night vision applies to every view mode from 0 to 21.
    for (int32_t v = 0; v <= 21; v++)
        EXPECT_EQ(is_viewmode_affected_by_night_vision(v), 1);
}

} // namespace
