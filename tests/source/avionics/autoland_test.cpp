// tests/source/avionics/autoland_test.cpp
#include "source/avionics/autoland.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/ilsbeacn.h"
#include "source/avionics/viewmode.h"
#include "source/drone/user_controls.h"
#include "source/drone/waypoint.h"
#include "source/models/approach.h"
#include "source/models/model.h"
#include "tests/support/approach_setup.h"

using namespace skarn;

namespace {

// Flies the automatic landing by hand: the fixture puts the aircraft on the centre line of a
// runway with a beacon, and each test moves it, the game clock or the model's state before calling
// the autoland routines. Engaging swaps the player's route for a fixed chain of six waypoints and
// starts a camera sequence; leaving autoland puts the old route back and hands speed to the flight
// model. Nearly everything is global state, so the fixture sets it before each test and clears
// much of it afterwards. Messages and some calls are read back from the call log.
constexpr int32_t foot = test_support::approach_foot, nm = test_support::approach_nm;
constexpr int32_t bx = 0x4000000, by = 0x4000000;

// Turns degrees into a binary angle in which the full circle is 2 to the power 32, so 90 degrees
// gives 0x40000000. Rounding in 64 bits and then narrowing lets angles from 180 degrees up wrap to
// negative: 270 comes out the same as -90.
int32_t degrees(double d)
{
    return static_cast<int32_t>(static_cast<int64_t>(std::llround(d * 4294967296.0 / 360.0)));
}

// The player's aircraft 5 nm short of runway 36, level, heading for the beacon, inside the cone,
// on a route of three waypoints; the player's drone is the aircraft.
struct autoland : test_support::approach_setup {
    void SetUp() override
    {
        approach_setup::SetUp();
        // The model shares the drone's position record, so place() moves both at once.
        model_vp = &player.position;
        mat_identity_3x3(player.position.matrix);
        skarn_faults = {};
        ils_runway(bx, by, 0);
        route({{waypoint_turning, bx, by - 20 * nm, 3000 * foot},
               {waypoint_approach, bx, by - 5 * nm, 1500 * foot},
               {waypoint_landing, bx, by, 0}},
              1);
        // Set by hand so that the restore has a previous waypoint to give back, which the route
        // test checks.
        player.previous_waypoint = points[0];
        cockpit_display_values = {};
        place(5 * nm, 1500 * foot);
        model_heading = model_pitch = model_roll = 0;
        ils_stage = ils_loc_out_of_range = ils_gld_out_of_range = 0;
        autoland_on = 0;
        cool_movie_sequence_stage = 0;
        uc_state = speedbrake_state = wheelbrake_state = 0;
        model_ground_check = 0;
        model_airspeed = 180;
        initialise_view_mode();
        view_mode = 0;
        // Starts at 1 so that the engaging test can see autoland change it to 0.
        debug_cheat_view_mode = 1;
        clear_call_log();
    }
    void TearDown() override
    {
        // These globals outlive the fixture, so an engaged autoland or a set fault would carry
        // over into the next test.
        skarn_faults = {};
        autoland_on = 0;
        auto_pilot_enabled = 0;
        cool_movie_sequence_stage = 0;
        debug_cheat_view_mode = 1;
        uc_state = speedbrake_state = wheelbrake_state = 0;
        initialise_view_mode();
        approach_setup::TearDown();
    }
    // d short of the beacon on the centre line, at a height; the display values' distance with it.
    void place(int32_t d, int32_t z)
    {
        player.position.x = bx;
        player.position.y = by - d;
        player.position.z = z;
        cockpit_display_values.distance_to_ils_beacon = d;
    }
};

} // namespace

TEST_F(autoland, engaging_refuses_for_each_reason_in_turn)
{
    // Every reason at once, then each put right in the order the checks run.
    set_skarn_fault_bit(fault_gear_damage, 1);
    set_skarn_fault_bit(fault_autopilot, 1);
    num_of_airfields = 0;
    runway_ils_beacon_list[0].beacons[0].type = 0;
    ils_stage = 0;
    ils_loc_out_of_range = ils_gld_out_of_range = 1;
    // One unit under the limit: 16040 ft less one is too close, while exactly 16040 ft is accepted
    // further down.
    place(16040 * foot - 1, 1500 * foot);
    // The runway heads north, so 90 degrees is refused and the later -89.9 is accepted: the limit
    // lies between the two, on either side.
    model_heading = degrees(90.0);
    // 20 degrees and a little: a binary angle of 20 degrees reads 19 whole degrees.
    model_pitch = degrees(20.001);
    model_roll = degrees(-20.001);
    struct {
        void (*put_right)(autoland&);
        std::vector<std::string> said;
    } steps[] = {
        {[](autoland&) {}, {"NO AUTOLAND", "GEAR FAILURE"}},
        {[](autoland&) { set_skarn_fault_bit(fault_gear_damage, 0); }, {"NO AUTOLAND", "AUTOPILOT FAILURE"}},
        {[](autoland&) { set_skarn_fault_bit(fault_autopilot, 0); }, {"NO ILS BEACON"}},
        {[](autoland&) { ils_runway(bx, by, 0); }, {"NO AUTOLAND", "OUTSIDE ILS CONE"}},
        {[](autoland&) { ils_stage = 1; }, {"NO AUTOLAND", "TOO CLOSE"}},
        {[](autoland& t) { t.place(16040 * foot, 1500 * foot); }, {"NO AUTOLAND", "HEADING <> RUNWAY"}},
        {[](autoland&) { model_heading = degrees(-89.9); }, {"NO AUTOLAND", "PITCH TOO EXTREME"}},
        {[](autoland&) { model_pitch = degrees(-19.9); }, {"NO AUTOLAND", "ROLL TOO EXTREME"}},
        {[](autoland&) { model_roll = degrees(19.9); }, {"AUTOLAND ON"}},
    };
    // The repairs add up: step n has the first n reasons put right and must report the next one. A
    // refusal leaves autoland off, so the next toggle tries to engage again instead of switching
    // off. The log is emptied each time so that only this step's messages are compared.
    for (int32_t n = 0; n < 9; n++) {
        clear_call_log();
        steps[n].put_right(*this);
        toggle_auto_land();
        EXPECT_EQ(messages(), steps[n].said) << "step " << n;
        EXPECT_EQ(autoland_on, n == 8 ? 1 : 0) << "step " << n;
    }
    EXPECT_EQ(auto_pilot_enabled, 1);
    EXPECT_EQ(player.driver, -1);
    EXPECT_EQ(view_mode, 3) << "the cinematic view";
    EXPECT_EQ(debug_cheat_view_mode, 0) << "open to the sequence alone from now on";
    EXPECT_EQ(auto_land_stage_timer, game_clock_time);
}

// The autopilot fault overrules everything, as the last case shows with both bars in range.
// Without it, stage 1 is enough even with both bars out, and at stage 0 a single bar in range will
// do.
TEST_F(autoland, the_cone_check_needs_the_autopilot_and_a_bar_in_range_or_stage_1)
{
    struct {
        int32_t stage, loc, gld, fault, inside;
    } cases[] = {{0, 1, 1, 0, 0}, {1, 1, 1, 0, 1}, {0, 0, 1, 0, 1}, {0, 1, 0, 0, 1}, {0, 0, 0, 0, 1}, {0, 0, 0, 1, 0}};
    for (auto c : cases) {
        ils_stage = c.stage;
        ils_loc_out_of_range = c.loc;
        ils_gld_out_of_range = c.gld;
        set_skarn_fault_bit(fault_autopilot, c.fault);
        EXPECT_EQ(inside_auto_land_param(), c.inside) << c.stage << c.loc << c.gld << c.fault;
    }
}

TEST_F(autoland, the_route_runs_down_the_runway_course_and_is_given_back)
{
    // The chain in flying order. The first record is a dummy behind the aircraft's new current
    // waypoint, so the route has a start to come from.
    waypoint_record* const chain[6] = {&auto_land_dummy_waypoint,      &auto_land_approach_waypoint,
                                       &auto_land_approach_waypoint_2, &auto_land_approach_waypoint_3,
                                       &auto_land_landing_waypoint,    &auto_land_taxi_waypoint};
    // Distances along the runway course from the beacon, negative before it. Distance and height
    // halve together, 4055040 to 128000, then 2027520 to 64000, then 1013760 to 32000, so the
    // descent keeps one slope of 1 in 31.68, about 1.8 degrees. The last point lies beyond the
    // beacon at height 0.
    const double along[6] = {0, -4055040, -2027520, -1013760, 0, 153600};
    const int32_t heights[6] = {0, 128000, 64000, 32000, 0, 0};
    // After the first two, the speeds fall to 85, 75 and 65 percent of 86400, and to 0 at the taxi
    // point.
    const int32_t speeds[6] = {86400, 86400, 73440, 64800, 56160, 0};
    for (int32_t runway : {36, 9, 18, 27, 4, 13, 31}) {
        ils_runway(bx, by, 0);
        runway_ils_beacon_list[0].beacons[0].runway_number = runway;
        route({{waypoint_turning, bx, by - 20 * nm, 3000 * foot}, {waypoint_approach, bx, by - 5 * nm, 1500 * foot}}, 1);
        points[0]->drone = &player;
        player.previous_waypoint = points[0];
        initialise_auto_land_waypoints();
        ASSERT_EQ(player.first_waypoint, &auto_land_dummy_waypoint);
        EXPECT_EQ(player.current_waypoint, &auto_land_approach_waypoint);
        // The shared table's sine and cosine of the runway's step, in doubles.
        const double step = std::round(runway * 10.0 / 360.0 * 8192.0) * 2.0 * std::numbers::pi / 8192.0;
        const double s = std::sin(step), c = std::cos(step);
        for (int32_t k = 0; k < 6; k++) {
            const waypoint_record& w = *chain[k];
            EXPECT_EQ(w.previous, k ? chain[k - 1] : nullptr);
            EXPECT_EQ(w.next, k < 5 ? chain[k + 1] : nullptr);
            // The six letters run from u to z.
            EXPECT_EQ(w.letter, 'u' + k);
            EXPECT_EQ(w.speed, speeds[k]);
            EXPECT_EQ(w.type, k == 5 ? waypoint_landing : waypoint_turning);
            EXPECT_EQ(w.drone, &player);
            EXPECT_EQ(w.z, heights[k]);
            // The dummy stays at the origin; the others are laid out from the beacon, sine for
            // east and cosine for north.
            const double x = k ? bx + along[k] * s : 0, y = k ? by + along[k] * c : 0;
            EXPECT_NEAR(w.x, x, 1.0) << runway << " " << k;
            EXPECT_NEAR(w.y, y, 1.0) << runway << " " << k;
        }
        restore_old_waypoints();
        EXPECT_EQ(player.first_waypoint, points[0]);
        EXPECT_EQ(player.current_waypoint, points[1]);
        EXPECT_EQ(player.previous_waypoint, points[0]);
    }
    // Without a beacon autoland goes off again and the route stays.
    runway_ils_beacon_list[0].beacons[0].type = 0;
    // Switched on by hand, so that the call below has something to switch off.
    autoland_on = 1;
    initialise_auto_land_waypoints();
    EXPECT_EQ(autoland_on, 0);
    EXPECT_EQ(player.first_waypoint, points[0]);
}

TEST_F(autoland, a_scripted_descent_steps_the_camera_stages_by_distance_and_hands_back_rolling)
{
    // Two percent of power, so two updates bring it to 0 and the third is the first to touch the
    // speed brake.
    cockpit_display_values.afterburner = 2;
    toggle_auto_land();
    ASSERT_EQ(autoland_on, 1) << testing::PrintToString(messages());
    // The power comes off a percent a step, then the speed brake goes out.
    for (int32_t left : {1, 0}) {
        update_auto_landing();
        EXPECT_EQ(cockpit_display_values.afterburner, left);
        EXPECT_EQ(next_cheat_view_mode, 16);
    }
    update_auto_landing();
    EXPECT_NE(speedbrake_state, 0);
    EXPECT_EQ(next_cheat_view_mode, 3);
    // Every 2000 ticks on the way in, one of six camera offsets.
    for (int32_t i = 0; i < 20; i++) {
        game_clock_time += 2000;
        update_auto_landing();
        // The stage timer restarts at each change of camera, which is why the next 1999 ticks
        // change nothing.
        EXPECT_EQ(auto_land_stage_timer, game_clock_time);
        const int32_t n = next_cheat_view_mode;
        EXPECT_TRUE(n == 0 || n == 3 || n == 4 || n == 5 || n == 15 || n == 16) << n;
    }
    game_clock_time += 1999;
    const int32_t offset = next_cheat_view_mode;
    update_auto_landing();
    EXPECT_EQ(next_cheat_view_mode, offset) << "not before 2000 ticks";

    // The neighbouring distances pin the limits to the foot: stage 2 begins at 2800, stage 3 at
    // 1500 and stage 4 at 400. Stage 1 begins somewhere between 5500 and 5400, and the view
    // changes from 3 to 4 between 2800 and 2000.
    struct {
        int32_t feet, stage, view;
    } descent[] = {
        {10000, 0, 3}, {5500, 0, 3}, {5400, 1, 3}, {2801, 1, 3}, {2800, 2, 3}, {2000, 2, 4},
        {1501, 2, 4},  {1500, 3, 4}, {401, 3, 4},  {400, 4, 4},  {200, 4, 4},
    };
    for (auto& s : descent) {
        // Height is a twentieth of the distance, so 10000 ft out is 500 ft up and 400 ft out is 20
        // ft up.
        place(s.feet * foot, s.feet * foot / 20);
        update_auto_landing();
        EXPECT_EQ(cool_movie_sequence_stage, s.stage) << s.feet;
        EXPECT_EQ(view_mode, s.view) << s.feet;
        if (s.feet <= 5400) {
            EXPECT_EQ(next_cheat_view_mode, 10) << s.feet;
        }
    }
    EXPECT_NE(uc_state, 0) << "the gear lowered inside 5,500 ft";
    // Touch-down (the drone movement's), then 200 ticks of roll-out.
    cool_movie_sequence_stage = 5;
    player.heading = static_cast<uint32_t>(degrees(1.0));
    update_auto_landing();
    EXPECT_EQ(cool_movie_sequence_stage, 6);
    const int32_t touched = game_clock_time;
    // One tick before the roll-out ends, autoland must still be on; the next tick ends it.
    game_clock_time = touched + 199;
    update_auto_landing();
    EXPECT_EQ(autoland_on, 1);
    clear_call_log();
    game_clock_time = touched + 200;
    update_auto_landing();
    EXPECT_EQ(autoland_on + auto_pilot_enabled + cool_movie_sequence_stage, 0);
    EXPECT_EQ(wheelbrake_state, 1);
    EXPECT_DOUBLE_EQ(model.state.u, 218.0);
    EXPECT_DOUBLE_EQ(model.state.w, 75.0) << "sinking at 75 ft/s";
    EXPECT_EQ(player.first_waypoint, points[0]);
    EXPECT_EQ(player.current_waypoint, points[1]);
    int32_t panels = 0;
    // Comparing with a std::string compares the text, not the pointers.
    for (int32_t i = 0; i < call_log_count(); i++)
        panels += call_log_entry(i) == std::string("initialise_comms_panel");
    EXPECT_EQ(panels, 1) << "the comms panel set up afresh";
    EXPECT_EQ(view_mode, 0);
}

TEST_F(autoland, switching_off_or_leaving_the_cone_hands_back_at_the_drone_s_speed)
{
    // The two ways out must agree on everything but the extra message, so each pass engages afresh
    // from the same place.
    for (bool cone : {false, true}) {
        clear_call_log();
        place(5 * nm, 1500 * foot);
        ils_stage = ils_loc_out_of_range = ils_gld_out_of_range = 0;
        toggle_auto_land();
        ASSERT_EQ(autoland_on, 1);
        // Drone speeds carry eight fraction bits: 200 * 256 comes back as 200.0 in the model. The
        // vertical one also changes sign, since the drone counts up as positive and the model's w
        // counts down, so -10 * 256 becomes 10.0.
        player.speed = 200 * 256;
        player.velocity[2] = -10 * 256;
        cockpit_display_values.afterburner = 0;
        clear_call_log();
        if (cone) {
            // With the stage at 0, both bars out of range is what puts the aircraft outside the
            // cone.
            ils_loc_out_of_range = ils_gld_out_of_range = 1;
            update_auto_landing();
        } else {
            toggle_auto_land();
        }
        std::vector<std::string> said{"AUTOLAND OFF"};
        // The reason is announced before the switch-off.
        if (cone)
            said.insert(said.begin(), "OUTSIDE ILS CONE");
        EXPECT_EQ(messages(), said);
        EXPECT_EQ(autoland_on + auto_pilot_enabled, 0);
        EXPECT_DOUBLE_EQ(model.state.u, 200.0);
        EXPECT_DOUBLE_EQ(model.state.w, 10.0);
        EXPECT_EQ(player.first_waypoint, points[0]);
        EXPECT_EQ(player.current_waypoint, points[1]);
        EXPECT_EQ(view_mode, 0);
    }
}

TEST_F(autoland, too_heavy_only_over_the_limit_of_the_landing_flown_to)
{
    // The waypoint flown to picks the limit: 40900 for a carrier, 44500 for a field, and only a
    // weight above it counts. 40901 is therefore too heavy for a carrier but not for a field, and
    // a turning point has no limit even at 90000.
    struct {
        int32_t type;
        double weight;
        int32_t carrier, field;
    } cases[] = {
        {waypoint_carrier_approach, 40901.0, 1, 0}, {waypoint_carrier_approach, 40900.0, 0, 0},
        {waypoint_carrier_landing, 40901.0, 1, 0},  {waypoint_approach, 40901.0, 0, 0},
        {waypoint_approach, 44501.0, 0, 1},         {waypoint_landing, 44500.0, 0, 0},
        {waypoint_landing, 44501.0, 0, 1},          {waypoint_turning, 90000.0, 0, 0},
    };
    for (auto& c : cases) {
        route({{waypoint_turning, 0, 0, 0}, {c.type, 1000, 1000, 0}}, 1);
        model_total_weight = c.weight;
        EXPECT_EQ(monitor_carrier_landing_weight(), c.carrier) << c.type << " " << c.weight;
        EXPECT_EQ(monitor_field_landing_weight(), c.field) << c.type << " " << c.weight;
        // Each monitor also leaves its answer in a global, which has to match what it returned.
        EXPECT_EQ(carrier_landing_weight_check, c.carrier);
        EXPECT_EQ(field_landing_weight_check, c.field);
    }
    initialise_landing_weight_monitor();
    EXPECT_EQ(carrier_landing_weight_check + field_landing_weight_check, 0);
}

TEST_F(autoland, the_flight_plan_extents_bound_the_route_and_autoland_starts_off)
{
    // The first point gives the greatest x and least y, the second the least x and greatest y, and
    // the third lies inside, so no single waypoint can supply all the bounds.
    route({{waypoint_turning, 5000, -200, 0}, {waypoint_turning, -3000, 7000, 0}, {waypoint_landing, 100, 100, 0}});
    initialise_flight_plan_extents();
    EXPECT_EQ(flight_plan_min_x, -3000);
    EXPECT_EQ(flight_plan_max_x, 5000);
    EXPECT_EQ(flight_plan_min_y, -200);
    EXPECT_EQ(flight_plan_max_y, 7000);
    autoland_on = 1;
    auto_pilot_enabled = 1;
    initialise_auto_land();
    EXPECT_EQ(autoland_on, 0);
    EXPECT_EQ(auto_pilot_enabled, 0);
}
