// tests/source/models/approach_test.cpp
#include "source/models/approach.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/ilsbeacn.h"
#include "source/models/model.h"
#include "tests/support/approach_setup.h"

using namespace skarn;
using test_support::approach_foot;
using test_support::approach_nm;

namespace {

constexpr int32_t foot = approach_foot, nm = approach_nm;
constexpr double degree = 0.01745329252;
// A full turn is 2^32, about 11930464.7 units to the degree. The step through int64_t lets
// negative angles wrap, so -90 becomes 3221225472, the same as 270; converting a negative double
// straight to unsigned is undefined.
constexpr uint32_t degrees(double d) { return static_cast<uint32_t>(static_cast<int64_t>(d * 11930464.7111)); }

struct approach : test_support::approach_setup {
    void SetUp() override
    {
        approach_setup::SetUp();
        initialise_approach_guidance();
        // Clears the hold, abort and stack flags that the tests below read, so each starts with no
        // stack and no abort.
        model.autoflight = {};
        carrier_landing_clearance = enable_extended_talkdown = cancel_landing_clearance = 0;
    }
    // A carrier approach from the south onto a landing point at the origin of the sea square.
    static constexpr int32_t lx = 0x4000000, ly = 0x4000000;
    // Builds a course due north with legs of 5 miles. The index picks the current waypoint: 0
    // pre-approach, 1 approach, 2 landing.
    void carrier_route(int32_t current = 1)
    {
        route({{waypoint_carrier_pre_approach, lx, ly - 10 * nm, 1500 * foot},
               {waypoint_carrier_approach, lx, ly - 5 * nm, 1500 * foot},
               {waypoint_carrier_landing, lx, ly, 65 * foot}},
              current);
    }
};

} // namespace

TEST_F(approach, the_predicates_classify_the_current_waypoint)
{
    using check = int32_t (*)();
    // The order here fixes the meaning of the eight columns in the table below; a predicate moved
    // here needs its column moved too.
    const check checks[] = {preapproach_wp_check,   carrier_preapproach_check, approach_wp_check,
                            landing_wp_check,       carrier_approach_check,    carrier_landing_check,
                            field_approach_check,   field_landing_check};
    struct {
        int32_t type;
        int32_t expected[8];
    } cases[] = {
        {waypoint_landing, {0, 0, 0, 1, 0, 0, 0, 1}},
        {waypoint_approach, {0, 0, 1, 0, 0, 0, 1, 0}},
        {waypoint_carrier_landing, {0, 0, 0, 1, 0, 1, 0, 0}},
        {waypoint_carrier_approach, {0, 0, 1, 0, 1, 0, 0, 0}},
        {waypoint_carrier_pre_approach, {1, 1, 0, 0, 0, 0, 0, 0}},
        {waypoint_turning, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (auto& c : cases) {
        // A route of one point makes that point the current waypoint, so its type alone decides
        // the answers.
        route({{c.type, 0, 0, 0}});
        for (int32_t i = 0; i < 8; i++)
            EXPECT_EQ(checks[i](), c.expected[i]) << "type " << c.type << " check " << i;
    }
    // With no current waypoint each predicate must answer 0 and not read through the null pointer.
    player.current_waypoint = nullptr;
    for (check f : checks)
        EXPECT_EQ(f(), 0);
}

TEST_F(approach, established_needs_the_line_the_range_and_the_heading)
{
    // The rows sit on either side of each limit: 15 degrees of heading, 1,000 ft across the line
    // and 12 miles of range. The course runs north, so dx is the distance across and dy the
    // distance along.
    struct {
        const char* what;
        int32_t dx, dy;         // aircraft from the landing point
        double heading;         // degrees
        int32_t flow;
        int32_t expected;
    } cases[] = {
        {"on the line, heading in", 0, -3 * nm, 0.0, game_flow_single_missions, 1},
        {"the reciprocal heading", 0, -3 * nm, 180.0, game_flow_single_missions, 1},
        {"14 degrees off", 0, -3 * nm, 14.0, game_flow_single_missions, 1},
        {"16 degrees off", 0, -3 * nm, 16.0, game_flow_single_missions, 0},
        {"999 ft across", 999 * foot, -3 * nm, 0.0, game_flow_single_missions, 1},
        {"1,001 ft across", 1001 * foot, -3 * nm, 0.0, game_flow_single_missions, 0},
        {"11.9 nm out", 0, -(nm * 119 / 10), 0.0, game_flow_single_missions, 1},
        {"12.1 nm out", 0, -(nm * 121 / 10), 0.0, game_flow_single_missions, 0},
        {"quick start", 0, -3 * nm, 0.0, game_flow_quick_start, 0},
        {"deathmatch", 0, -3 * nm, 0.0, game_flow_deathmatch, 0},
        {"over the landing point", 0, 0, 0.0, game_flow_single_missions, 0},
    };
    carrier_route();
    for (auto& c : cases) {
        set_game_flow(c.flow);
        // Only the aircraft moves from row to row, while the route built before the loop stays the
        // same.
        fly_to(lx + c.dx, ly + c.dy, 1000 * foot);
        model_heading = static_cast<int32_t>(degrees(c.heading));
        EXPECT_EQ(determine_approach_status(), c.expected) << c.what;
    }
}

TEST_F(approach, a_route_with_both_kinds_of_approach_or_an_east_west_course)
{
    // Three miles west of the landing point on a course due east. Both route points share one y,
    // so a slope taken as east over north would divide by zero.
    fly_to(lx - 3 * nm, ly, 1000 * foot);
    model_heading = static_cast<int32_t>(degrees(90.0));
    route({{waypoint_carrier_approach, lx - 5 * nm, ly, 0}, {waypoint_carrier_landing, lx, ly, 0}});
    EXPECT_EQ(determine_approach_status(), 1) << "an east-west course is 90 degrees";
    model_heading = static_cast<int32_t>(degrees(-90.0));
    EXPECT_EQ(determine_approach_status(), 1) << "and its reciprocal";
    // The aircraft, its heading and the last two points still satisfy the carrier case; the added
    // field pair alone turns the answer to 0.
    route({{waypoint_approach, lx - 20 * nm, ly, 0},
           {waypoint_landing, lx - 15 * nm, ly, 0},
           {waypoint_carrier_approach, lx - 5 * nm, ly, 0},
           {waypoint_carrier_landing, lx, ly, 0}});
    EXPECT_EQ(determine_approach_status(), 0) << "both kinds";
}

TEST_F(approach, a_glideslope_rate_of_zero_keeps_the_smoothed_rate)
{
    carrier_route(2);
    model.state.pitch = 0.05;
    model_radar_altitude = 800.0;
    // Scales the deviation by the factor the expected command is built on, 0.01754329, which is
    // not the file's degree constant.
    auto d_here = [] { return get_ils_glideslope_deviation() * 0.01754329; };
    fly_to(lx, ly - 2 * nm, 600 * foot);
    // The deviation is read at the same place as the command call that follows, so d1 and d2 are
    // the values those two calls work from.
    double d1 = d_here();
    calculate_ils_pitch_steering_command();
    fly_to(lx, ly - 2 * nm, 500 * foot);
    double d2 = d_here();
    calculate_ils_pitch_steering_command();
    // Nothing was remembered before the first call, so its rate is the whole of d1 over one frame;
    // the second is the change from d1 to d2.
    double r1 = d1 / frame_time, r2 = (d2 - d1) / frame_time;
    double smoothed = (r2 + r1) / 2.0;
    // The same place again: no rate, the smoothed one stands.
    double command = calculate_ils_pitch_steering_command();
    // Averaging in the zero rate would shrink the smoothed term; the expected command keeps it
    // whole beside the pitch and the 0.075 share of the deviation.
    EXPECT_NEAR(command, 0.05 + 0.075 * d2 + 0.365 * smoothed, 1e-9);
    EXPECT_EQ(model.autoflight.ils_attitude_hold, 0);
}

TEST_F(approach, the_field_attitude_hold_takes_the_weights_pitch_and_keeps_it)
{
    route({{waypoint_approach, lx, ly - 5 * nm, 0}, {waypoint_landing, lx, ly, 0}}, 1);
    ils_runway(lx, ly, 0);
    model.mass.gross_weight = 30000.0;
    // On the glideslope, no rate: tan 3 degrees of the range.
    int32_t range = nm;
    // One mile at 3 degrees is about 318 ft up. The radar altitude is set separately for each row,
    // so it need not agree with this height.
    fly_to(lx, ly - range, static_cast<int32_t>(range * std::tan(3.0 * degree)));
    // The order of the rows matters. The first three must leave the hold off, the fourth takes it,
    // and the last keeps it at 9 degrees, a pitch that could not have started it.
    struct {
        const char* what;
        double radar_altitude, pitch;
        int32_t hold;
    } cases[] = {
        {"600 ft is too high", 600.0, 4.0 * degree, 0},
        {"pitch 2.9 degrees", 400.0, 2.9 * degree, 0},
        {"pitch 6.1 degrees", 400.0, 6.1 * degree, 0},
        {"taken at 400 ft and 4 degrees", 400.0, 4.0 * degree, 1},
        {"then kept at any pitch", 400.0, 9.0 * degree, 1},
    };
    // For 30,000 lb this is 1.579 + 3.5 = 5.079 degrees, about 0.0886 radians.
    const double held = (30000.0 * 5.263e-05 + 3.5) * degree;
    for (auto& c : cases) {
        model_radar_altitude = c.radar_altitude;
        model.state.pitch = c.pitch;
        calculate_ils_pitch_steering_command();     // the first call's rate settles
        double command = calculate_ils_pitch_steering_command();
        EXPECT_EQ(model.autoflight.ils_attitude_hold, c.hold) << c.what;
        if (c.hold) {
            EXPECT_NEAR(command, held, 1e-4) << c.what;     // plus 0.01 d below the slope
        }
    }
}

TEST_F(approach, vertical_steering_aims_three_degrees_up_the_range_and_75_ft_higher_on_a_carrier)
{
    model.state.pitch = 0.0;
    // The height is given twice, here in feet with z down and in fly_to() in world units; both
    // must say 300 ft.
    model.state.position.z = -300.0;        // 300 ft up
    fly_to(lx, ly - 2 * nm, 300 * foot);
    for (int32_t carrier : {0, 1}) {
        if (carrier)
            carrier_route(2);
        else
            route({{waypoint_approach, lx, ly - 5 * nm, 0}, {waypoint_landing, lx, ly, 0}}, 1);
        // Drops what the pass before remembered, so the carrier case does not start from the field
        // case's error.
        initialise_approach_guidance();
        double range = 2.0 * nm / 256.0;
        // Two miles are 12,152 ft, and 3 degrees up that range is 637 ft. Less the 300 ft flown,
        // the error is about 337 ft, or 412 ft with the carrier's 75.
        double e = range * std::tan(0.05235987756) + (carrier ? 75.0 : 0.0) - 300.0;
        // This call records the error, so the next one at the same place sees no change and
        // returns only the proportional part, about 13.5 for the field and 16.5 for the carrier.
        calculate_ils_vdist_steering_command(points[carrier ? 2 : 1]);
        // The second call at the same place has no rate.
        EXPECT_NEAR(calculate_ils_vdist_steering_command(points[carrier ? 2 : 1]), 0.04 * e, 1e-3) << carrier;
    }
}

TEST_F(approach, close_in_the_heading_command_is_kept)
{
    model_heading = 0;
    model.state.heading = 0.0;
    struct {
        int32_t carrier;
        int32_t far, near;      // ranges in world units
    } cases[] = {{0, nm * 6 / 10, nm * 45 / 100}, {1, nm * 45 / 100, nm * 35 / 100}};
    // The 0.45 mile range serves as near for the field and as far for the carrier, so the two
    // limits cannot be the same.
    for (auto& c : cases) {
        initialise_approach_guidance();
        if (c.carrier) {
            place_carrier(lx, ly, 0);
            carrier_route(2);
        } else {
            route({{waypoint_approach, lx, ly - 5 * nm, 0}, {waypoint_landing, lx, ly, 0}}, 1);
        }
        fly_to(lx + 200 * foot, ly - c.far, 500 * foot);
        double far = calculate_ils_heading_steering_command();
        // The aircraft is now on the other side of the line, where a fresh calculation would steer
        // the other way; an exactly equal result shows the old command was kept.
        fly_to(lx - 200 * foot, ly - c.near, 400 * foot);
        EXPECT_EQ(calculate_ils_heading_steering_command(), far) << c.carrier;
        // Same side as the step before but back outside the limit, so the command is worked out
        // again and must differ.
        fly_to(lx - 200 * foot, ly - c.far, 400 * foot);
        EXPECT_NE(calculate_ils_heading_steering_command(), far) << c.carrier;
    }
}

// ---- The stack ---------------------------------------------------------------------------------

TEST_F(approach, the_stack_points_are_the_route_and_a_racetrack_along_the_angled_deck)
{
    const uint32_t heading = degrees(37.0);
    place_carrier(lx, ly, heading);
    carrier_route(0);
    initialise_carrier_stack_waypoints();
    EXPECT_EQ(model.autoflight.stack_active, 1);
    EXPECT_EQ(stack_preapproach_waypoint(), points[0]);
    // The first three stack points take only x and y from the route; height and speed are checked
    // further down.
    for (int32_t i = 0; i < 3; i++) {
        EXPECT_EQ(carrier_stack_waypoints[i].x, points[i]->x) << i;
        EXPECT_EQ(carrier_stack_waypoints[i].y, points[i]->y) << i;
    }
    // The rotation in doubles from the same table values: the carrier's heading less 8 degrees.
    auto q = [](int32_t v) { return v / 2147483648.0; };
    double sc = q(table_sine(heading)), cc = q(table_cosine(heading));
    // Read as a signed angle, 0xFA4FA4F8 is -8 degrees.
    double ss = q(table_sine(0xFA4FA4F8u)), cs = q(table_cosine(0xFA4FA4F8u));
    // The sine and cosine of a sum of angles, here 37 - 8 = 29 degrees, so s is about 0.485 and c
    // about 0.875.
    double s = sc * cs + cc * ss, c = cc * cs - sc * ss;
    // Each leg is in feet, across and along the deck line, and starts where the one before ended;
    // the first starts at the landing point.
    const double legs[4][2] = {{0, 2000}, {-12500, 0}, {0, -30000}, {11000, 0}};
    double x = points[2]->x, y = points[2]->y;
    for (int32_t i = 0; i < 4; i++) {
        double across = legs[i][0] * foot, along = legs[i][1] * foot;
        // Turns the leg into east and north. The first leg, 2,000 ft along at 29 degrees, moves
        // the point about 970 ft east and 1,749 ft north.
        x += c * across + s * along;
        y += -s * across + c * along;
        // Eight units are 1/32 of a foot, room for the rounding of whole-number coordinates.
        EXPECT_NEAR(carrier_stack_waypoints[3 + i].x, x, 8.0) << 3 + i;
        EXPECT_NEAR(carrier_stack_waypoints[3 + i].y, y, 8.0) << 3 + i;
    }
    for (const auto& p : carrier_stack_waypoints) {
        // Holds for the landing point too, though its route waypoint is at 65 ft.
        EXPECT_EQ(p.z, 1500 * foot);
        EXPECT_EQ(p.speed, 250);
    }
    // The racetrack lies to port of the carrier's course.
    EXPECT_LT(carrier_stack_waypoints[4].x - carrier_stack_waypoints[3].x, 0);
}

TEST_F(approach, laps_announce_entering_regenerate_and_leave_once_cleared)
{
    place_carrier(lx, ly, 0);
    carrier_route(0);
    initialise_carrier_stack_waypoints();
    auto reach = [&](int32_t index) {
        // Copied before the range test runs, since reaching a point can rewrite the array with new
        // positions.
        const carrier_stack_waypoint p = carrier_stack_waypoints[index];
        fly_to(p.x, p.y, p.z);
        test_range_stack_waypoint();
    };
    reach(0);
    reach(1);
    // Two points have been reached but only one message is expected, so entry is announced once
    // and not at each point.
    EXPECT_EQ(messages(), std::vector<std::string>{"ENTERING STACK"});
    EXPECT_EQ(model.autoflight.stack_index, 2);
    // Flies the remaining points, so the next one expected is point 0 again and the second lap
    // begins.
    for (int32_t i = 2; i < 7; i++)
        reach(i);
    // The carrier moves on: the second arrival at point 1 follows it.
    place_carrier(lx + 1000 * foot, ly, 0);
    // The route point does not follow the carrier by itself here, so the test moves it by the same
    // 1,000 ft.
    points[1]->x += 1000 * foot;
    int32_t old_x = carrier_stack_waypoints[1].x;
    reach(0);
    EXPECT_EQ(carrier_stack_waypoints[1].x, old_x + 1000 * foot);
    EXPECT_EQ(model.autoflight.leave_stack, 0) << "no clearance";
    carrier_landing_clearance = 1;
    // The aircraft has not moved since the last call; the clearance alone lets it leave.
    test_range_stack_waypoint();
    EXPECT_EQ(model.autoflight.leave_stack, 1);
    // Calling again while already leaving must not add a second message.
    test_range_stack_waypoint();
    EXPECT_EQ(messages(), (std::vector<std::string>{"ENTERING STACK", "LEAVING STACK"}));
    // Leaving is only flagged by the range test; the stack is still active until this update ends
    // it.
    update_carrier_stack_waypoints();
    EXPECT_EQ(model.autoflight.stack_active, 0);
}

TEST_F(approach, cleared_before_the_first_point_without_extended_talkdown_leaves_at_once)
{
    place_carrier(lx, ly, 0);
    carrier_route(0);
    // Well away from the pre-approach point, which is 10 miles south, so no stack point has been
    // reached when the clearance arrives.
    fly_to(lx + 5 * nm, ly, 1500 * foot);
    initialise_carrier_stack_waypoints();
    carrier_landing_clearance = 1;
    // With this flag set the clearance does not cut the stack short; clearing it below is the only
    // change before the aircraft leaves.
    enable_extended_talkdown = 1;
    update_carrier_stack_waypoints();
    EXPECT_EQ(model.autoflight.leave_stack, 0) << "the extended talk-down flies the stack";
    EXPECT_EQ(player.current_waypoint, points[0]) << "held at the pre-approach point";
    enable_extended_talkdown = 0;
    update_carrier_stack_waypoints();
    EXPECT_EQ(model.autoflight.leave_stack, 1);
    EXPECT_EQ(messages(), std::vector<std::string>{"LEAVING STACK"});
}

// ---- Overshoot and wave-off ---------------------------------------------------------------------

TEST_F(approach, an_overshoot_comes_1000_ticks_after_closing_stops)
{
    carrier_route(2);
    model_above_carrier = 0;
    model.ground.on_deck = 0;
    fly_to(lx, ly - nm, 300 * foot);
    // The first call gives the next one a range to compare with, so its result is not checked.
    detect_landing_overshoot();
    fly_to(lx, ly - nm / 2, 300 * foot);
    EXPECT_EQ(detect_landing_overshoot(), 0) << "closing";
    fly_to(lx, ly + nm, 300 * foot);            // past it, opening: the timer starts
    EXPECT_EQ(detect_landing_overshoot(), 0);
    // The clock is advanced by hand, one tick a pass. At t = 1000 the answer is still 0, and at
    // 1001 it turns to 1.
    for (int32_t t = 1; t <= 1001; t++) {
        game_clock_time++;
        // Ten more units each tick keep the range opening; a range that closed again would not be
        // an overshoot.
        fly_to(lx, ly + nm + t * 10, 300 * foot);
        int32_t o = detect_landing_overshoot();
        EXPECT_EQ(o, t > 1000 ? 1 : 0) << t;
    }
}

TEST_F(approach, each_reason_alone_waves_off_and_cancels_the_clearance)
{
    // Each row breaks one condition, with values just past the limits: 351 and 94 knots, 2,001 and
    // 249 ft on the approach leg, and 201 knots, 1,001 and 59 ft on the landing leg.
    struct {
        const char* reason;
        int32_t current;        // route index: 1 approach, 2 landing
        double ias, altitude;
        int32_t weight, above, cancelled;
    } cases[] = {
        {"EXCESS WEIGHT", 2, 150.0, 500.0, 1, 0, 0},
        {"EXCESS SPEED", 1, 351.0, 1000.0, 0, 0, 0},
        {"TOO SLOW", 1, 94.0, 1000.0, 0, 0, 0},
        {"EXCESS ALTITUDE", 1, 250.0, 2001.0, 0, 0, 0},
        {"TOO LOW", 1, 250.0, 249.0, 0, 0, 0},
        {"EXCESS SPEED", 2, 201.0, 500.0, 0, 0, 0},
        {"EXCESS ALTITUDE", 2, 150.0, 1001.0, 0, 0, 0},
        {"TOO LOW", 2, 150.0, 59.0, 0, 0, 0},
        {"NO CLEARANCE", 1, 250.0, 1000.0, 0, 0, 1},
    };
    for (auto& c : cases) {
        // Run again by hand because all the rows share one test; an abort or message left by one
        // row would spoil the next.
        SetUp();
        place_carrier(lx, ly, 0);
        carrier_route(c.current);
        fly_to(lx, ly - 3 * nm, 1000 * foot);
        model_above_carrier = c.above;
        carrier_landing_clearance = 1;
        cancel_landing_clearance = 0;
        carrier_landing_weight_check = 0;
        // Within both rows' limits first.
        model_indicated_airspeed = 150.0;
        model_radar_altitude = 500.0;
        monitor_aborted_landing();
        // Proves that the starting state is accepted, so the abort that follows can come only from
        // the values changed below.
        ASSERT_EQ(model.autoflight.landing_aborted, 0) << c.reason;
        carrier_landing_weight_check = c.weight;
        cancel_landing_clearance = c.cancelled;
        model_indicated_airspeed = c.ias;
        model_radar_altitude = c.altitude;
        monitor_aborted_landing();
        EXPECT_EQ(model.autoflight.landing_aborted, 1) << c.reason;
        EXPECT_EQ(messages(), (std::vector<std::string>{"ABORT LANDING - ", c.reason, "LANDING CLEARANCE", "CANCELLED"}))
            << c.reason;
        EXPECT_EQ(carrier_landing_clearance, 0) << c.reason;
    }
}

TEST_F(approach, several_reasons_come_in_order_and_above_the_deck_nothing_is_limited)
{
    place_carrier(lx, ly, 0);
    carrier_route(2);
    fly_to(lx, ly - nm, 1000 * foot);
    carrier_landing_clearance = 1;
    carrier_landing_weight_check = 1;
    model_indicated_airspeed = 90.0;
    model_radar_altitude = 1200.0;
    // The speed of 90 knots and the 1,200 ft would both break the landing leg's limits, so the
    // lack of an abort shows that being over the deck changes the limits used.
    model_above_carrier = 1;
    carrier_landing_weight_check = 0;
    monitor_aborted_landing();
    EXPECT_EQ(model.autoflight.landing_aborted, 0) << "over the deck the third row's limits";
    model_above_carrier = 0;
    carrier_landing_weight_check = 1;
    // Weight comes first, then speed, then altitude, under a single heading and with one
    // cancellation at the end, however many reasons apply.
    monitor_aborted_landing();
    EXPECT_EQ(messages(), (std::vector<std::string>{"ABORT LANDING - ", "EXCESS WEIGHT", "TOO SLOW", "EXCESS ALTITUDE",
                                                    "LANDING CLEARANCE", "CANCELLED"}));
}
