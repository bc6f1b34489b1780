// tests/source/drone/carrier_flight_test.cpp
// Headless flights with the carrier: it sails its route through the flight skeleton while the
// player stands on its deck, and a mission flown twice without a reload keeps its deck list.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "source/drone/carrier_control.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/catapults.h"
#include "source/drone/ground.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/flyto.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/gamethrd.h"
#include "source/models/model.h"
#include "tests/support/carrier_layout.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"

using namespace skarn;
namespace fh = flight_harness;

namespace {

constexpr int32_t base = 100 << 20;        // open sea south-west of the fixture island
constexpr int32_t ft = 256;
constexpr int32_t knots20 = 8640;
// A ship on the water sails at most half its row's top speed, so the 20 knots the route asks
// for become 10: the route's 19,500 ft and the minute's wait take about 21 minutes.
constexpr int32_t route_minutes = 25;

int32_t at(int32_t feet) { return base + feet * ft; }

// The route fixture: 0 plain, 1 and 2 Turning (2 waits 60 s), 3 the Target, 4 and 5 Turning
// after it; the Target lies 20 minutes on from 1, less from 2.
drone_record* route_fixture(int32_t first_speed)
{
    task_record* player_task = test_support::make_task(1, 5);
    set_user_task(player_task);
    drone_record* carrier = test_support::make_carrier(test_support::make_task(1, 23), 100);
    test_support::add_route(carrier, {{1, at(0), at(0), 0, first_speed}, {2, at(0), at(1500), 0, knots20},
                                      {2, at(0), at(3000), 0, knots20}, {4, at(0), at(6000), 0, knots20},
                                      {2, at(0), at(9000), 0, knots20}, {2, at(0), at(-1500), 0, knots20}});
    const int32_t times[6] = {0, 10000, 100000, 300000, 310000, 320000};
    int i = 0;
    for (waypoint_record* w = carrier->first_waypoint; w; w = w->next)
        w->arrival_time = times[i++];
    carrier->first_waypoint->next->next->delay_time = 60 * 200;
    test_support::read_deck(carrier, test_support::layout_d);
    for (carrier_mission_object* n = carrier_mission_carrier_data[0].first; n; n = n->next)
        if (n->drone && get_carrier_object_kind(get_drone_object_number(n->drone)) == carrier_kind_aircraft) {
            test_support::add_carrier_waypoint(n->drone, waypoint_carrier_takeoff, carrier);
            test_support::add_route(n->drone, {{1, at(0), at(20000), 90000, 80000}});
        }
    // The player's task is the first: its aircraft starts on the deck.
    drone_record* player = test_support::make_drone(player_task, 1318, at(0), at(0), 0);
    waypoint_record* start = test_support::add_carrier_waypoint(player, waypoint_carrier_takeoff, carrier);
    start->x = at(0);
    start->y = at(0);
    test_support::add_route(player, {{1, at(0), at(30000), 90000, 80000}});
    set_first_task(player_task);
    return carrier;
}

struct second {
    int32_t clock, x, y, heading, speed, waypoint, start_tick, on_deck, state, catapult, deck_x, deck_y;
};

struct carrier_flight : testing::Test {
    file_tree user;
    std::vector<second> seconds;
    int32_t steps_off_deck = 0, deck_steps = 0;
    double largest_turn = 0;        // degrees per second of game time, frame by frame
    void SetUp() override
    {
        fh::set_up(user);
        initialise_drone_headers();
    }
    void fly_minutes(drone_record* carrier, int32_t minutes)
    {
        int32_t last_second = -1;
        uint32_t last_heading = 0;
        int32_t last_clock = -1;
        fh::frame_end = [&, carrier](fh::trace_line& t) {
            if (last_clock >= 0 && t.game_clock_time > last_clock) {
                const double turn = std::fabs(static_cast<int32_t>(carrier->heading - last_heading) / 11930465.0);
                largest_turn = std::max(largest_turn, turn / ((t.game_clock_time - last_clock) / 200.0));
            }
            last_clock = t.game_clock_time;
            last_heading = carrier->heading;
            int32_t s, h, x, y;
            const int32_t on = get_nearest_carrier_position(&s, &h, &x, &y);
            ++deck_steps;
            steps_off_deck += on ? 0 : 1;
            if (t.game_clock_time / 200 != last_second) {
                last_second = t.game_clock_time / 200;
                seconds.push_back({t.game_clock_time, carrier->position.x, carrier->position.y,
                                   static_cast<int32_t>(carrier->heading), carrier->speed,
                                   test_support::waypoint_index(carrier, carrier->current_waypoint), carrier->start_time, on,
                                   user_drone_carrier_data.state, user_drone_aircraft_specific_data.catapult,
                                   skarn_carrier_x_offset, skarn_carrier_y_offset});
                if (getenv("CARRIER_TRACE"))
                    std::printf("%d die%d soc%d z%d %d %d %.2f %d wp%d on%d st%d off %d %d\n", t.game_clock_time, die_flag, skarn_on_carrier, model_vp->z, carrier->position.x - base,
                                carrier->position.y - base, carrier->heading / 11930465.0, carrier->speed,
                                seconds.back().waypoint, on, seconds.back().state, model_vp->x - carrier->position.x, model_vp->y - carrier->position.y);
            }
        };
        fh::add_frames(minutes * 60 * 5, 40);   // frames of 0.2 s
        fh::fly();
    }
};

} // namespace

TEST_F(carrier_flight, the_carrier_sails_waits_takes_the_target_rule_and_loops_with_the_player_on_its_deck)
{
    drone_record* carrier = route_fixture(knots20);
    fly_minutes(carrier, route_minutes);
    ASSERT_GT(seconds.size(), 60u * route_minutes - 10);
    // Within the ship's row: one degree a second.
    EXPECT_LE(largest_turn, 1.01 * water_drone_characteristics[get_drone_header_ship_type(1250)][0] / 11930465.0);
    std::vector<int32_t> order;
    for (const second& s : seconds)
        if (order.empty() || order.back() != s.waypoint)
            order.push_back(s.waypoint);
    // 1, 2, then the Target rule to the Turning after the Target nearest the player (5), the
    // route's end and round again.
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(std::vector<int32_t>(order.begin(), order.begin() + 4), (std::vector<int32_t>{1, 2, 5, 0}));
    // The wait at waypoint 2: the ship holds its place a minute.
    int32_t held = 0, longest = 0;
    for (size_t i = 1; i < seconds.size(); ++i) {
        held = seconds[i].x == seconds[i - 1].x && seconds[i].y == seconds[i - 1].y ? held + 1 : 0;
        longest = std::max(longest, held);
    }
    EXPECT_GE(longest, 58);
    EXPECT_LE(longest, 61);
    // The player stood on the deck through every turn of the ship.
    EXPECT_EQ(steps_off_deck, 0) << "of " << deck_steps;
    EXPECT_GT(deck_steps, 2000);
    EXPECT_EQ(seconds.front().state, 23);
    EXPECT_EQ(seconds[10].catapult, 3);
    // The radars kept turning and the lifts rose with their barriers down.
    EXPECT_EQ(carrier_contents.catapults[0].lift_height, 0);
    EXPECT_EQ(carrier_contents.catapults[1].barrier_up, 0);
}

TEST_F(carrier_flight, with_a_first_speed_of_0_the_carrier_stops_at_its_last_waypoint)
{
    drone_record* carrier = route_fixture(0);
    fly_minutes(carrier, route_minutes);
    ASSERT_GT(seconds.size(), 60u * route_minutes - 10);
    const second& last = seconds.back();
    EXPECT_EQ(last.waypoint, 5);
    EXPECT_EQ(last.speed, 0);
    EXPECT_LE(std::hypot(last.x - at(0), last.y - at(-1500)), 2.0 * knots20);
    EXPECT_EQ(seconds[seconds.size() - 30].x, last.x);
}

TEST_F(carrier_flight, two_flights_without_a_reload_leave_the_deck_list_and_the_pool_as_they_were)
{
    drone_record* carrier = route_fixture(knots20);
    auto node_numbers = [] {
        std::vector<std::array<int32_t, 3>> v;
        for (carrier_mission_object* n = carrier_mission_carrier_data[0].first; n; n = n->next)
            v.push_back({n->number, n->dependency, n->drone ? get_drone_object_number(n->drone) : 0});
        return v;
    };
    const auto nodes_before = node_numbers();
    const int32_t pool_before = count_drones_used(nullptr);
    const std::string saved_before = test_support::write_deck(carrier);
    for (int flight = 0; flight < 2; ++flight) {
        fh::restart();
        fly_minutes(carrier, 1);
        EXPECT_GT(seconds.size(), 50u) << flight;
        EXPECT_EQ(node_numbers(), nodes_before) << flight;
        EXPECT_EQ(count_drones_used(nullptr), pool_before) << flight;
        const std::string saved = test_support::write_deck(carrier);
        EXPECT_EQ(saved, saved_before) << flight;
        EXPECT_EQ(test_support::parse_deck(saved), test_support::layout_d) << flight;
        seconds.clear();
    }
}
