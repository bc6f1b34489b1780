// tests/source/avionics/avionics_test.cpp
// The avionics cycle: the automatic waypoint sequencing and stepping, the ground-collision
// scan over the island's hills, the master caution and its tones, bingo, stall and landing
// weight, magnification, master arm, the draw order by view and a second flight starting fresh.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/2dvisual/draw2d.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/terrain.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/avionics/hotas/hotas.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/avionics/switches.h"
#include "source/avionics/viewmode.h"
#include "source/drone/task.h"
#include "source/drone/user_controls.h"
#include "source/drone/user_drone.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "source/sound/speech.h"
#include "source/weapons/fire.h"
#include "tests/support/approach_setup.h"
#include "tests/support/display_setup.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"
#include "tests/support/raster_screen.h"
#include "tools/datagen/terrain.h"
#include "platform/device3d.h"

using namespace skarn;
using test_support::approach_foot;

namespace {

// Drives the avionics at three depths. The first fixture moves the aircraft along a line and runs
// the waypoint sequencing alone; the second sets the flight model's globals by hand and runs the
// whole cycle in steps of 10 ticks; the third flies scripted frames through the flight harness.
// Results are read from the condition bits, the cockpit lights, the comms panel and a call log
// whose entries hold a routine's name and its argument. That log and the globals last from one
// step to the next, so tests empty or reset them wherever a count has to start from zero.
struct sequencing : test_support::approach_setup {
    void SetUp() override
    {
        approach_setup::SetUp();
        route({{1, 0, 0, 1000 * approach_foot}, {1, 0, 20000 * approach_foot, 1000 * approach_foot},
               {1, 0, 40000 * approach_foot, 1000 * approach_foot}},
              1);
        initialise_next_waypoint();
        model_use_carrier_stack_waypoints = 0;
    }
    void TearDown() override
    {
        model_use_carrier_stack_waypoints = 0;
        approach_setup::TearDown();
    }
    // Flies north along the route's line through the given distances short of waypoint 1 (ft),
    // one sequencing step each.
    void fly_past(std::initializer_list<int32_t> short_of)
    {
        for (int32_t feet : short_of) {
            // A negative figure is beyond the waypoint: -1100 puts the aircraft at 21100 ft north,
            // where the range has grown again from 1000 to 1100 ft.
            fly_to(0, 20000 * approach_foot - feet * approach_foot, 1000 * approach_foot);
            update_next_waypoint();
        }
    }
};

} // namespace

TEST_F(sequencing, a_waypoint_is_passed_inside_a_mile_as_the_range_opens_or_within_100_ft)
{
    // The third row passes while the range is still closing, because 50 ft is under the 100 ft
    // limit. The last row opens from 7000 to 8000 ft, which is more than a mile away, so it
    // doesn't count as passing.
    struct row {
        const char* what;
        std::initializer_list<int32_t> short_of;
        int32_t passed;
    } rows[] = {
        {"closing inside a mile", {6000, 4000, 2000, 1000}, 0},
        {"opening again", {4000, 2000, 1000, -1100}, 1},
        {"over it", {4000, 2000, 50}, 1},
        {"opening beyond a mile", {9000, 8000, 7000, 8000}, 0},
    };
    for (const row& r : rows) {
        // Run again by hand for each row, so that no row starts with the waypoint or the range
        // left by the one before.
        SetUp();
        fly_past(r.short_of);
        EXPECT_EQ(player.current_waypoint, points[r.passed ? 2 : 1]) << r.what;
    }
}

TEST_F(sequencing, the_stack_holds_the_waypoint_and_the_last_one_is_never_passed)
{
    model_use_carrier_stack_waypoints = 1;
    fly_past({4000, 2000, 50});
    EXPECT_EQ(player.current_waypoint, points[1]) << "the stack flies its own points";
    model_use_carrier_stack_waypoints = 0;
    // Put on the last waypoint and flown exactly over it, at range 0: there is no later waypoint
    // to go to, so it stays current.
    player.current_waypoint = points[2];
    fly_to(0, 40000 * approach_foot, 1000 * approach_foot);
    update_next_waypoint();
    EXPECT_EQ(player.current_waypoint, points[2]);
}

// ---- The avionics cycle ------------------------------------------------------------------------

namespace {

constexpr int32_t step_ticks = 10;      // 50 ms steps

// Counts the log entries equal to the whole text, argument included, since the log was last
// emptied. A different sound number therefore never counts.
int32_t times_noted(const std::string& entry)
{
    int32_t n = 0;
    for (int32_t i = 0; i < call_log_count(); i++)
        n += entry == call_log_entry(i);
    return n;
}

// Level flight at 20000 ft and 300 kt with no faults and fuel to spare, from which each test
// changes only what it is about.
struct avionics_cycle : test_support::approach_setup {
    void SetUp() override
    {
        approach_setup::SetUp();
        initialise_skarn_fault_status();
        initialise_comms_panel();
        view_mode = 0;
        control_mode = 0;
        uc_state = 0;
        model_ground_check = 0;
        model_aoa = 0;
        model_indicated_airspeed = 300;
        model_current_total_fuel = 10000;
        model_total_weight = 30000;
        cockpit_display_values = {};
        frame_time = 0.05;
        // The same 0.05 s as frame_time, written as a fraction of 0x7FFFFFFF: one twentieth.
        delta_time = 0x7FFFFFFF / 20;
        fly_to(0x2000000, 0x2000000, 20000 * approach_foot);
        // Comes after the state is set, and the log is emptied last, so that nothing from the
        // set-up is counted.
        initialise_avionics_systems();
        clear_call_log();
    }
    void TearDown() override
    {
        initialise_skarn_fault_status();
        cockpit_display_values = {};
        model_current_total_fuel = 0;
        approach_setup::TearDown();
    }
    void step(int32_t count = 1)
    {
        for (int32_t i = 0; i < count; i++) {
            // The clock moves before the update, so each cycle sees 10 ticks gone by.
            game_clock_time += step_ticks;
            update_avionics_systems();
        }
    }
    static int32_t caution() { return (skarn_condition & condition_master_caution) ? 1 : 0; }
};

} // namespace

TEST_F(avionics_cycle, the_master_caution_lights_on_a_rise_and_goes_out_by_itself_only_at_none)
{
    struct row {
        const char* what;
        // Clearing is written as -1 - flag so that flag 0 can be cleared too: it becomes -1, which
        // can't be mistaken for setting 0. Decoding applies the same sum again, so flag 3 is
        // written -4 and read back as 3.
        int32_t fault;          // flag to set, or -1 - flag to clear; 99 the pilot's acknowledgement
        int32_t lit;
    } rows[] = {
        {"a first fault lights it", fault_radar, 1},
        {"acknowledged", 99, 0},
        {"a second fault relights it", fault_gun, 1},
        {"one of two clears: still lit", -1 - fault_gun, 1},
        {"acknowledged again", 99, 0},
        {"a second fault again", fault_gun, 1},
        {"one of two clears while lit", -1 - fault_radar, 1},
        {"the last clears: out", -1 - fault_gun, 0},
    };
    for (const row& r : rows) {
        if (r.fault == 99)
            turn_off_caution_light();
        else if (r.fault >= 0)
            set_skarn_fault_bit(r.fault, 1);
        else
            set_skarn_fault_bit(-1 - r.fault, 0);
        step();
        EXPECT_EQ(caution(), r.lit) << r.what;
        EXPECT_EQ(lights_data[master_caution_light].state, r.lit) << r.what;
    }
    // One sound for each time the light comes on, in the first, third and sixth rows; a fault
    // clearing makes none.
    EXPECT_EQ(times_noted("play_cockpit_sound_effect 600"), 3);

    // Acknowledged, a clearing fault changes nothing.
    set_skarn_fault_bit(fault_radar, 1);
    set_skarn_fault_bit(fault_gun, 1);
    step();
    turn_off_caution_light();
    set_skarn_fault_bit(fault_gun, 0);
    step();
    EXPECT_EQ(caution(), 0);
}

TEST_F(avionics_cycle, bingo_posts_once_its_tone_repeats_and_an_acknowledgement_silences_it_for_the_flight)
{
    // The test compares the rise in this count, so messages posted earlier don't matter.
    const int32_t messages_before = comms_panel_messages;
    // Above the 10000 of fuel aboard, so bingo holds from the first step.
    cockpit_display_values.bingo_fuel_level = 12000;
    step();     // bingo set
    step();     // the count rose: lit, and the tone at once
    EXPECT_EQ(skarn_condition & condition_bingo_fuel, condition_bingo_fuel);
    ASSERT_EQ(caution(), 1);
    EXPECT_EQ(times_noted("play_cockpit_sound_effect 592"), 1);
    const int32_t first = game_clock_time;
    int32_t second = 0;
    // At most 150 steps, or 1500 ticks, so a tone that never repeats fails the checks below
    // instead of looping for ever.
    for (int32_t i = 0; i < 150 && !second; i++) {
        step();
        if (times_noted("play_cockpit_sound_effect 592") == 2)
            second = game_clock_time;
    }
    // 200 ticks make a second, so the tone repeats about every 5 s. The clock moves in tens, so
    // the accepted gaps are 980, 990 and 1000 ticks.
    EXPECT_GT(second - first, 1000 - 20 - step_ticks);
    EXPECT_LE(second - first, 1000);
    EXPECT_EQ(random_pilot_samples_played > 0 && last_random_pilot_row == 17, true) << "the pilot's bingo call";

    // Acknowledged while bingo is set. The new fault lights the caution again, but the tone has to
    // stay silent through 300 steps, 15 s, in which it would otherwise sound about three times.
    turn_off_caution_light();
    set_skarn_fault_bit(fault_radar, 1);
    clear_call_log();
    step(300);
    EXPECT_EQ(caution(), 1) << "relit by the fault";
    EXPECT_EQ(times_noted("play_cockpit_sound_effect 592"), 0) << "acknowledged with bingo set";
    EXPECT_EQ(comms_panel_messages - messages_before, 1) << "BINGO FUEL once";
    EXPECT_STREQ(last_comms_panel_message, "BINGO FUEL");
}

TEST_F(avionics_cycle, the_stall_needs_more_than_20_degrees_at_most_100_kt_in_the_air)
{
    struct {
        int32_t aoa, knots, ground, stalled;
    } cases[] = {
        {stall_aoa + 1, 100, 0, 1}, {stall_aoa + 1, 101, 0, 0}, {stall_aoa, 100, 0, 0},
        {stall_aoa + 1, 100, 1, 0}, {stall_aoa + 1000, 60, 0, 1},
    };
    // Nothing is reset between cases, so they also show the stall going away: it is set in the
    // first and must be gone at 101 kt in the second.
    for (const auto& c : cases) {
        model_aoa = c.aoa;
        model_indicated_airspeed = c.knots;
        model_ground_check = c.ground;
        step();
        EXPECT_EQ((skarn_condition & condition_stall) ? 1 : 0, c.stalled) << c.aoa << " " << c.knots << " " << c.ground;
        EXPECT_EQ(stall_warning_active, c.stalled);
    }
}

TEST_F(avionics_cycle, too_heavy_for_6_s_then_4_s_warns_at_the_end_of_the_4_s)
{
    // An eighth of a second is exact in binary, so 48 steps add up to exactly 6 s and the step
    // counts below can be exact.
    frame_time = 0.125;
    route({{20, 0x2000000, 0x2100000, 1000 * approach_foot}, {19, 0x2000000, 0x2200000, 0}});
    // Flies up to n steps overweight and returns the number of the step on which the warning came
    // on, or 0 if it stayed off.
    auto heavy_steps = [&](int32_t n) {
        model_total_weight = 45000;
        for (int32_t i = 0; i < n; i++) {
            step();
            if (carrier_landing_weight_warning_on)
                return i + 1;
        }
        return 0;
    };
    EXPECT_EQ(heavy_steps(48), 0) << "6 s";
    model_total_weight = 30000;
    // The light spell neither clears the timer nor adds to it: the 6 s already counted leave 4 s,
    // which is 32 steps of 0.125 s.
    step(10);
    EXPECT_EQ(carrier_landing_weight_check, 0);
    EXPECT_EQ(heavy_steps(40), 32) << "10 s in all";
    EXPECT_STREQ(last_comms_panel_message, "FOR CARRIER LANDING");
    EXPECT_EQ(skarn_condition & condition_too_heavy_to_land, condition_too_heavy_to_land);
    model_total_weight = 30000;
    step();
    EXPECT_EQ(carrier_landing_weight_warning_on, 0);
    EXPECT_EQ(skarn_condition & condition_too_heavy_to_land, 0);
    EXPECT_EQ(heavy_steps(1), 1) << "the timer is not cleared: at once";
}

TEST_F(avionics_cycle, the_approach_cue_plays_once_and_stepping_wraps_both_ways)
{
    route({{1, 0x2000000, 0x2000000 + 10, 1000 * approach_foot},
           {1, 0x2000000, 0x2100000, 1000 * approach_foot},
           {19, 0x2000000, 0x2200000, 0}},
          1);
    // Straight over waypoint 1, so the single step passes it and makes waypoint 2 current.
    fly_to(0x2000000, 0x2100000, 1000 * approach_foot);
    step();
    EXPECT_EQ(player.current_waypoint, points[2]) << "over it";
    EXPECT_EQ(times_noted("play_cockpit_effect 50"), 1);

    // From, to and control mode. Next goes from 2 round to 0 and previous from 0 round to 2. In
    // control mode 1 the waypoint stays as it is, yet the key still returns 1.
    struct {
        int32_t (*key)(int32_t);
        int32_t from, to, control;
    } cases[] = {
        {do_next_waypoint, 2, 0, 0}, {do_next_waypoint, 0, 1, 0}, {do_previous_waypoint, 0, 2, 0},
        {do_previous_waypoint, 2, 1, 0}, {do_next_waypoint, 1, 1, 1}, {do_previous_waypoint, 0, 0, 1},
    };
    for (const auto& c : cases) {
        player.current_waypoint = points[c.from];
        control_mode = c.control;
        EXPECT_EQ(c.key(0), 1);
        EXPECT_EQ(player.current_waypoint, points[c.to]) << c.from << " control " << c.control;
    }
    control_mode = 0;
    // With no current waypoint the key must do nothing but still return 1.
    player.current_waypoint = nullptr;
    EXPECT_EQ(do_next_waypoint(0), 1);
    EXPECT_EQ(player.current_waypoint, nullptr);
}

TEST_F(avionics_cycle, display_values_without_a_waypoint_and_on_the_deck)
{
    player.current_waypoint = nullptr;
    // A value unlikely to turn up by itself, set beforehand to show that the cycle leaves the
    // command speed alone when there is no waypoint, while distance and heading get fixed values.
    cockpit_display_values.command_speed = 77;
    step();
    EXPECT_EQ(cockpit_display_values.waypoint_distance, 8398949);
    EXPECT_EQ(cockpit_display_values.command_heading, 0xA0000000u);
    EXPECT_EQ(cockpit_display_values.command_speed, 77) << "kept";

    // On the carrier the radar altitude is measured from a deck 65 ft up: 1000 gives 935, and
    // 20.5, which would be 44.5 below the deck, is held at 0.
    struct {
        double barometric;
        int32_t radar;
    } deck[] = {{1000.0, 935}, {65.0, 0}, {20.5, 0}};
    skarn_on_carrier = 1;
    for (const auto& c : deck) {
        model_barometric_altitude = c.barometric;
        get_display_values();
        EXPECT_EQ(cockpit_display_values.radar_altitude, c.radar) << c.barometric;
    }
    skarn_on_carrier = 0;
    model_barometric_altitude = 0;
    // The rate of climb has eight fraction bits: -25600 / 256 is -100.
    model_rate_of_climb = -25600;
    uc_state = 3;
    get_display_values();
    EXPECT_EQ(cockpit_display_values.vertical_velocity, -100);
    // The three gear flags must each be 1 to add up to 3.
    EXPECT_EQ(cockpit_display_values.gear_down[0] + cockpit_display_values.gear_down[1] +
                  cockpit_display_values.gear_down[2],
              3);
    model_rate_of_climb = 0;
}

TEST_F(avionics_cycle, magnification_steps_the_map_scale_and_the_virtual_cockpit_field_of_view)
{
    game_loop_active = 1;
    clear_hotas_displays();
    for (int32_t id = 0; id < 4; id++)
        add_hotas_display(id, 0, 0, 140, 140);
    // Magnification acts on the display the HOTAS is set to; with display 3 it steps the map
    // scale.
    set_hotas_to_display(3);
    mpcd_settings.map_scale = 1;
    std::vector<int32_t> scales;
    for (int32_t i = 0; i < 4; i++) {
        raise_magnification();
        scales.push_back(mpcd_settings.map_scale);
    }
    for (int32_t i = 0; i < 4; i++) {
        lower_magnification();
        scales.push_back(mpcd_settings.map_scale);
    }
    // Raising goes 1, 5, 10, 20 and lowering comes back the same way. At either end a further
    // press keeps the value, which is why 20 and 1 each appear twice.
    EXPECT_EQ(scales, (std::vector<int32_t>{5, 10, 20, 20, 10, 5, 1, 1}));

    // In this view the same keys change the field of view instead. The presses are more than
    // enough to hit both stops: up from 60 it ends at 65, and down from there at 20.
    view_mode = 21;
    hotas_mouse_control = 0;
    set_view_fov(60.0);
    for (int32_t i = 0; i < 10; i++)
        raise_magnification();
    EXPECT_DOUBLE_EQ(get_view_fov(), 65.0);
    for (int32_t i = 0; i < 60; i++)
        lower_magnification();
    EXPECT_DOUBLE_EQ(get_view_fov(), 20.0);
    // Put back by hand, because the fixture's TearDown doesn't touch the view or the map scale.
    set_view_fov(55.0);
    view_mode = 0;
    game_loop_active = 0;
    clear_hotas_displays();
    mpcd_settings.map_scale = 20;
}

TEST_F(avionics_cycle, master_arm_and_the_day_night_set)
{
    armed = 0;
    toggle_master_arm();
    EXPECT_EQ(armed, 1);
    EXPECT_EQ(last_pilot_sample, 35);
    toggle_master_arm();
    EXPECT_EQ(armed, 0);
    EXPECT_EQ(last_pilot_sample, 36);
    // Both directions of the switch make the same sound; only the pilot's words differ.
    EXPECT_EQ(times_noted("play_cockpit_sound_effect 608"), 2);

    // One toggle moves several settings together, and the second has to take them back.
    toggle_daynight_switches();
    EXPECT_EQ(daynight_switches, 1);
    EXPECT_EQ(left_mfd_display_mode, 1);
    EXPECT_EQ(dim_controls, 1);
    EXPECT_EQ(MPCD_DNO_Position, 1);
    toggle_daynight_switches();
    // The sum is 0 when all three are off again.
    EXPECT_EQ(daynight_switches + dim_controls + MPCD_DNO_Position, 0);
    EXPECT_EQ(right_mfd_display_mode, 2);
}

TEST_F(avionics_cycle, the_collision_scan_over_the_hills)
{
    static visual_initialisation_record record{};
    test_support::load_island(&record);
    const datagen::hill& top = datagen::island_hills[0];
    // The hill is given in terrain posts; the shift turns it into world coordinates.
    const int32_t x = top.x << terrain_post_shift, y = top.y << terrain_post_shift;
    const int32_t ground = get_terrain_elevation(x, y);
    ASSERT_GT(ground, 1000 * approach_foot);
    // An identity attitude makes the body axes match north, east and down, so the speeds set below
    // are also the track over the ground.
    for (int32_t i = 0; i < 3; i++)
        for (int32_t j = 0; j < 3; j++)
            model.attitude_matrix[i][j] = i == j ? 1.0 : 0.0;
    struct row {
        const char* what;
        int32_t seconds;        // to the hill top on the line flown
        int32_t climb;          // ft per second, up positive
        int32_t gear;
        const char* message;    // of the two, the one queued
        uint16_t condition;
    } rows[] = {
        {"diving 5 s out", 5, -400, 0, "PULL UP PULL UP", condition_pull_up},
        {"diving 6 s out", 6, -400, 0, "PULL UP PULL UP", condition_pull_up},
        {"diving 10 s out", 10, -400, 0, "COLLISION ALERT", condition_collision_alert},
        {"climbing into it", 5, 10, 0, "COLLISION ALERT", condition_collision_alert},
        {"diving 20 s out", 20, -400, 0, nullptr, 0},
        {"gear down", 5, -400, 1, nullptr, 0},
    };
    for (const row& r : rows) {
        // Messages and condition bits would otherwise carry over from the row before and be
        // counted again.
        initialise_comms_panel();
        skarn_condition = 0;
        model.state.u = 400;    // north, ft/s
        model.state.v = 0;
        model.state.w = -r.climb;
        const int32_t below_top = r.climb > 0 ? 200 * approach_foot : 0;
        // Placed so that the line flown meets the hill top after the given time. Diving 5 s out at
        // 400 ft/s means 2000 ft south of the top and 2000 ft above it. The climbing row aims 200
        // ft under the top, so it starts 250 ft below it and flies into the slope.
        fly_to(x, y - r.seconds * 400 * approach_foot, ground - below_top - r.seconds * r.climb * approach_foot);
        cockpit_display_values.gear_down[0] = r.gear;
        // The climb in feet per second becomes feet per minute, in the same units as the heights.
        cockpit_display_values.rate_of_climb = r.climb * 60 * approach_foot;
        scan_for_collision();
        // Only these two bits are compared, and at most one message may be queued: a pull-up takes
        // the place of the collision alert.
        const uint16_t both = condition_pull_up | condition_collision_alert;
        EXPECT_EQ(skarn_condition & both, r.condition) << r.what;
        EXPECT_EQ(number_comms_messages, r.message ? 1 : 0) << r.what;
        if (r.message && number_comms_messages) {
            EXPECT_STREQ(comms_first_message->changing_text, r.message) << r.what;
        }
    }

    // The voice cues wait for their counters: 1000 ticks for the pull-up, 2000 for the collision.
    struct cue {
        int32_t climb;
        const char* effect;
        int32_t steps;          // of 10 ticks before the cue
    } cues[] = {{-400, "play_cockpit_effect 200", 101}, {10, "play_cockpit_effect 196", 201}};
    for (const cue& c : cues) {
        // Starts the counters again, so the second cue doesn't inherit the time the first one
        // waited.
        initialise_avionics_systems();
        clear_call_log();
        model.state.w = -c.climb;
        cockpit_display_values.gear_down[0] = 0;
        cockpit_display_values.rate_of_climb = c.climb * 60 * approach_foot;
        const int32_t below_top = c.climb > 0 ? 200 * approach_foot : 0;
        fly_to(x, y - 5 * 400 * approach_foot, ground - below_top - 5 * c.climb * approach_foot);
        // The test leaves the game clock alone here, so the wait is counted by the calls
        // themselves. At 10 ticks a call, 1000 ticks are 100 calls; silence is expected through
        // 101 calls and the cue on the 102nd.
        for (int32_t i = 0; i < c.steps; i++)
            scan_for_collision();
        EXPECT_EQ(times_noted(c.effect), 0) << c.effect;
        scan_for_collision();
        EXPECT_EQ(times_noted(c.effect), 1) << c.effect;
    }
    model.state = {};
    initialise_comms_panel();
    skarn_condition = 0;
}

namespace {

platform::texture_id cockpit_texture;
// Hands out the one test texture whatever index is asked for, so the cockpit drawing has something
// to draw with.
platform::texture_id any_cockpit_texture(int32_t) { return cockpit_texture; }

// Picks the listed routines out of the call log in the order they ran, leaving out sounds and
// other entries. A routine missing from the list never shows up in the result, so a new display
// has to be added here as well as to the expected lists.
std::vector<std::string> draws_noted()
{
    static const char* const draws[] = {
        "reset_mfd_3d_displays", "scan_hotas_controls", "draw_pilot_artificial_horizon", "draw_compass",
        "update_cockpit_dials", "update_cockpit_lights", "update_and_draw_cockpit_switches",
        "scan_for_mouse_selected_mfd_button", "scan_ufc_keys", "check_vcmouse", "display_rwr_threats",
        "draw_pilot_mfds", "draw_mpcd_display", "draw_fuel_display", "draw_cockpit_display_bezels",
        "scan_for_hotas_selected_mfd_button", "scan_ufc_hotas_keys",
        "reset_missile_warning_counter"};
    std::vector<std::string> out;
    for (int32_t i = 0; i < call_log_count(); i++)
        for (const char* d : draws)
            if (std::strcmp(call_log_entry(i), d) == 0)
                out.push_back(d);
    return out;
}

} // namespace

TEST_F(avionics_cycle, the_displays_are_drawn_by_view_in_their_order)
{
    test_support::set_up_display();
    // A small screen made active before drawing; each row checks that it is active again
    // afterwards, whatever the displays drew to in between.
    test_support::raster_screen own(64, 64);
    ASSERT_EQ(platform::create_texture(256, 256, platform::texture_pixel_format(platform::texture_format::a1r5g5b5),
                                       &cockpit_texture),
              platform::device_ok);
    object_texture_surface = any_cockpit_texture;
    using list = std::vector<std::string>;
    const list front = {"reset_mfd_3d_displays", "scan_hotas_controls", "draw_pilot_artificial_horizon",
                        "draw_compass", "update_cockpit_dials", "update_cockpit_lights",
                        "update_and_draw_cockpit_switches", "scan_for_mouse_selected_mfd_button", "scan_ufc_keys",
                        "scan_ufc_hotas_keys", "check_vcmouse", "display_rwr_threats", "draw_pilot_mfds", "draw_mpcd_display",
                        "draw_fuel_display", "draw_cockpit_display_bezels", "reset_missile_warning_counter"};
    // The first eight entries, up to and including the mouse scan of the MFD buttons. With the
    // cockpit out of sight, only these and the reset of the missile warning counter remain.
    const list looking_away(front.begin(), front.begin() + 8);
    // View 21 has its own order, and switching its extras off removes just the compass and the
    // MPCD from the list. The last four views draw none of the listed displays but still reset the
    // missile warning counter.
    struct row {
        int32_t view, visible, hud, compass, mpcd;
        list expected;
    } rows[] = {
        {0, 1, 1, 1, 1, front},
        {0, 0, 1, 1, 1, [&] { list l = looking_away; l.push_back("reset_missile_warning_counter"); return l; }()},
        {21, 1, 1, 1, 1,
         {"scan_hotas_controls", "scan_for_hotas_selected_mfd_button", "draw_pilot_artificial_horizon", "draw_fuel_display", "draw_compass", "reset_mfd_3d_displays",
          "draw_pilot_mfds", "draw_mpcd_display", "scan_ufc_hotas_keys", "reset_missile_warning_counter"}},
        {21, 1, 0, 0, 0,
         {"scan_hotas_controls", "scan_for_hotas_selected_mfd_button", "draw_pilot_artificial_horizon",
          "draw_fuel_display", "reset_mfd_3d_displays", "draw_pilot_mfds", "scan_ufc_hotas_keys",
          "reset_missile_warning_counter"}},
        {1, 1, 1, 1, 1, {"reset_missile_warning_counter"}},
        {11, 1, 1, 1, 1, {"reset_missile_warning_counter"}},
        {20, 1, 1, 1, 1, {"reset_missile_warning_counter"}},
        {22, 1, 1, 1, 1, {"reset_missile_warning_counter"}},
    };
    for (const row& r : rows) {
        view_mode = r.view;
        cockpit_visible = r.visible;
        vcockpit_hud_on = r.hud;
        vcockpit_compass_on = r.compass;
        vcockpit_mpcd_on = r.mpcd;
        clear_call_log();
        draw_avionics_displays();
        EXPECT_EQ(draws_noted(), r.expected) << "view " << r.view << " visible " << r.visible << " hud " << r.hud;
        EXPECT_EQ(get_active_screen(), own.screen) << r.view;
    }
    vcockpit_hud_on = vcockpit_compass_on = vcockpit_mpcd_on = 1;
    cockpit_visible = 1;
    view_mode = 0;
    object_texture_surface = nullptr;
}

TEST(draw_avionics_displays_death, an_unknown_view_is_fatal)
{
    // One past 22, the highest view in the table above, and one below 0. The death check runs the
    // call in a child process, so the test itself goes on.
    for (int32_t view : {23, -1}) {
        view_mode = view;
        EXPECT_DEATH(draw_avionics_displays(), "Unknown view mode.") << view;
    }
    view_mode = 0;
}

// ---- Whole flights -------------------------------------------------------------------------------

namespace {

namespace fh = flight_harness;

// Flies scripted frames through the flight harness and takes a sample at the end of each one, so
// that two flights can be compared frame by frame.
struct avionics_flight : testing::Test {
    file_tree user;
    std::vector<int32_t> bingo_tones, cautions;     // by frame: tones so far, the caution lit

    void SetUp() override
    {
        fh::set_up(user);
        task_record* task = test_support::make_task(1, 6);
        drone_record* drone = test_support::make_drone(task, 0, 0x2000000, 0x2000000, 5000 * 256);
        test_support::add_route(drone, {{waypoint_departure, 0x2000000, 0x2000000, 5000 * 256}});
        test_support::add_route(drone, {{waypoint_turning, 0x2100000, 0x2100000, 5000 * 256}});
        set_user_task(task);
        user_drone = drone;
    }
    void TearDown() override
    {
        // Clears the bingo level along with the task and drone, so they don't reach a later test.
        cockpit_display_values = {};
        set_user_task(nullptr);
        user_drone = nullptr;
    }
    // Frames of 50 ms with the bingo level above any fuel from the second frame on.
    void fly(int32_t frames)
    {
        bingo_tones.clear();
        cautions.clear();
        // The first frame flies before the level is raised, so the caution can be seen unlit
        // before it comes on. That frame and the remaining frames - 1 make up the full count.
        fh::add_frames(1, 10);
        fh::add_action([] { cockpit_display_values.bingo_fuel_level = 1e9; });
        fh::add_frames(frames - 1, 10);
        fh::frame_end = [this](fh::trace_line&) {
            // A running total, not the tones of this frame alone.
            bingo_tones.push_back(times_noted("play_cockpit_sound_effect 592"));
            cautions.push_back((skarn_condition & condition_master_caution) ? 1 : 0);
        };
        fh::fly();
    }
    // Index of the first frame whose value has reached the given one, or -1 if none has. Comparing
    // with >= suits a running total as well as a 0 or 1 flag.
    static int32_t first_frame_of(const std::vector<int32_t>& by_frame, int32_t value)
    {
        for (size_t i = 0; i < by_frame.size(); i++)
            if (by_frame[i] >= value)
                return static_cast<int32_t>(i);
        return -1;
    }
};

} // namespace

TEST_F(avionics_flight, two_flights_back_to_back_start_the_caution_and_its_tones_afresh)
{
    // 40 frames of 50 ms are 2 s, well short of the 5 s between tones, so exactly one is expected.
    fly(40);
    ASSERT_EQ(bingo_tones.size(), 40u);
    const int32_t lit = first_frame_of(cautions, 1);
    ASSERT_GE(lit, 0) << "bingo lights the caution";
    EXPECT_EQ(first_frame_of(bingo_tones, 1), lit) << "the tone at once";
    EXPECT_EQ(bingo_tones.back(), 1) << "the next one 5 s on";

    // The second flight: the tone running when the first ended does not hold this one's back.
    fh::restart();
    // The first flight left the level raised; without this the caution could light before the
    // scripted action and the two flights would not match.
    cockpit_display_values.bingo_fuel_level = 0;
    fly(40);
    ASSERT_EQ(bingo_tones.size(), 40u);
    EXPECT_EQ(cautions[0], 0) << "the caution starts out";
    EXPECT_EQ(first_frame_of(cautions, 1), lit);
    // This also needs the call log to start empty: a tone carried over from the first flight would
    // be found at frame 0.
    EXPECT_EQ(first_frame_of(bingo_tones, 1), lit);
}
