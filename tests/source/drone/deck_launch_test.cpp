// tests/source/drone/deck_launch_test.cpp
// Headless flights of the deck: another task's five aircraft come up on the lifts, are
// directed to the bow catapults, hooked up and launched with steam, while the player waits on
// catapult 3. Traced once a second of game time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "source/drone/carrier_control.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/catapults.h"
#include "source/drone/deck_crew.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/humans.h"
#include "source/drone/movement_files.h"
#include "source/drone/steam.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "tests/support/carrier_layout.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"

using namespace skarn;
namespace fh = flight_harness;

namespace {

// World positions are feet counted from this offset, at 256 units to the foot: at(20000) is
// 104857600 + 5120000 = 109977600.
constexpr int32_t base = 100 << 20;
constexpr int32_t ft = 256;
constexpr int32_t knots20 = 8640;

int32_t at(int32_t feet) { return base + feet * ft; }

// The carrier's route with its first leg on the heading (0 or 90 degrees), at 20 knots, with
// five aircraft of its own task on the deck and the player's aircraft.
drone_record* launch_fixture(int32_t first_leg_degrees)
{
    // The player and the carrier get separate tasks, so the aircraft being launched do not belong
    // to the player's task.
    task_record* player_task = test_support::make_task(1, 5);
    set_user_task(player_task);
    drone_record* carrier = test_support::make_carrier(test_support::make_task(1, 23), 100);
    const bool east = first_leg_degrees == 90;
    // Turns distances along and across the route into world x and y. For 90 degrees along is x, so
    // leg(6000, 0) is at(6000), at(0); for 0 degrees along is y and the same call gives at(0),
    // at(6000).
    auto leg = [&](int32_t along, int32_t across) {
        return east ? std::pair{at(along), at(across)} : std::pair{at(-across), at(along)};
    };
    // The route is 18000 ft long, about 530 s at 20 knots, so the ship does not run out of legs in
    // the four minutes flown.
    const auto p0 = leg(0, 0), p1 = leg(6000, 0), p2 = leg(12000, 0), p3 = leg(18000, 0);
    test_support::add_route(carrier, {{2, p0.first, p0.second, 0, knots20}, {2, p1.first, p1.second, 0, knots20},
                                      {2, p2.first, p2.second, 0, knots20}, {2, p3.first, p3.second, 0, knots20}});
    test_support::read_five_aircraft_for_launch(carrier, at(0), at(20000));
    drone_record* player = test_support::make_drone(player_task, 1318, at(0), at(0), 0);
    // The takeoff waypoint is added ahead of the flying leg, so the player's route begins on the
    // carrier.
    test_support::add_carrier_waypoint(player, waypoint_carrier_takeoff, carrier);
    test_support::add_route(player, {{1, at(0), at(30000), 90000, 80000}});
    set_first_task(player_task);
    return carrier;
}

// A change seen on the deck and the game second it was seen in. The text is also parsed:
// aircraft_order and the test depend on its starting with "aircraft", the slot number and a space,
// and on " at " coming before the position.
struct deck_event {
    int32_t second;
    std::string what;
};

// fly fills the events and counters frame by frame, and a test reads them once it has returned.
// accidents and struck add up a flag on every frame, so they tell whether something happened, not
// how many times.
struct deck_launch : testing::Test {
    file_tree user;
    std::vector<deck_event> events;
    std::vector<int32_t> launch_seconds;
    int32_t most_taxiing = 0, crowded_launch_points = 0, accidents = 0, struck = 0;
    void SetUp() override
    {
        fh::set_up(user);
        initialise_manipulation_data();     // as the program's start-up loads them
        initialise_drone_headers();
        no_crashes = 1;
    }
    // no_crashes is a global and would otherwise stay at 1 for the tests that follow.
    void TearDown() override { no_crashes = 0; }

    void fly(int32_t minutes)
    {
        // The frame callback refers to these locals, so it is usable only during the fh::fly call
        // at the end. The -1 entries match no real state, which makes the first frame record where
        // everything starts.
        std::vector<int32_t> last_state(deck_aircraft_slots, -1);
        std::vector<int32_t> last_crew(deck_crew_slots, -1);
        std::vector<bool> had(deck_aircraft_slots, false);
        int32_t last_second = -1;
        fh::frame_end = [&](fh::trace_line& t) {
            carrier_deck_record& deck = carrier_contents;
            // The game clock runs at 200 ticks a second.
            const int32_t second = t.game_clock_time / 200;
            most_taxiing = std::max(most_taxiing, deck.taxi_count);
            accidents += carrier_accident;
            // An aircraft is on a launch point only when its position equals the point exactly.
            // Two or more on the same point add one to the count for that catapult and frame.
            for (int32_t c = 0; c < 4; ++c) {
                int32_t on_point = 0;
                for (const carrier_object_slot& a : deck.aircraft)
                    if (a.drone && a.deck_x == deck.catapults[c].launch_x && a.deck_y == deck.catapults[c].launch_y)
                        ++on_point;
                crowded_launch_points += on_point > 1;
            }
            for (int32_t n = 0; n < deck_crew_slots; ++n) {
                struck += deck.stations[n].struck;
                // Packs state and stage into one number so that a change in either is noticed:
                // state 18 with stage -1 gives 1849, state 32 with stage 1 gives 3251. The 50
                // keeps negative stages from borrowing from the state's digits.
                const int32_t key = deck.crew[n].state * 100 + deck.stations[n].stage + 50;
                if (key != last_crew[n]) {
                    last_crew[n] = key;
                    events.push_back({second, "crew " + std::to_string(n) + " state " +
                                                  std::to_string(deck.crew[n].state) + " stage " +
                                                  std::to_string(deck.stations[n].stage)});
                }
            }
            for (int32_t i = 0; i < deck_aircraft_slots; ++i) {
                const carrier_object_slot& a = deck.aircraft[i];
                if (a.drone)
                    had[i] = true;
                // A launch is a slot that held an aircraft and has become empty. had keeps slots
                // that were empty from the start from counting, and clearing it records each
                // departure once.
                if (had[i] && !a.drone) {
                    had[i] = false;
                    launch_seconds.push_back(second);
                    events.push_back({second, "aircraft " + std::to_string(i) + " off the deck"});
                }
                if (a.drone && a.state != last_state[i]) {
                    last_state[i] = a.state;
                    events.push_back({second, "aircraft " + std::to_string(i) + " state " + std::to_string(a.state) +
                                                  " at " + std::to_string(a.deck_x / ft) + "," +
                                                  std::to_string(a.deck_y / ft) + " taxi " +
                                                  std::to_string(deck.taxi_count)});
                }
            }
            // Printed only when DECK_TRACE is set in the environment, and then on the first frame
            // of each second. Positions are in feet and headings in degrees; -9 marks a crew slot
            // without a human record.
            if (second != last_second && getenv("DECK_TRACE")) {
                last_second = second;
                std::printf("%d:", second);
                for (const carrier_object_slot& a : deck.aircraft)
                    if (a.drone)
                        std::printf(" [%d %d,%d p%d t%d,%d h%.0f]", a.state, a.deck_x / ft, a.deck_y / ft, a.partner,
                                    a.target_x / ft, a.target_y / ft, a.drone->heading / 11930465.0);
                std::printf(" |");
                for (int32_t n = 0; n < deck_crew_slots; ++n) {
                    const human_record* h = get_human_record(deck.crew[n].drone);
                    std::printf(" %d:%d/%d/%d", n, deck.crew[n].state, deck.stations[n].stage, h ? h->action_state : -9);
                }
                std::printf(" | lifts %d %d\n", deck.catapults[0].lift_height, deck.catapults[1].lift_height);
            }
        };
        // Each frame is 20 ticks of the 200 a second, so four minutes make 2400 frames.
        fh::add_frames(minutes * 60 * 10, 20);   // frames of 0.1 s
        fh::fly();
    }
    std::string log() const
    {
        std::string s;
        for (const deck_event& e : events)
            s += std::to_string(e.second) + " " + e.what + "\n";
        return s;
    }
};

} // namespace

// The order of the aircraft's deck states and launches, without their times.
std::vector<std::string> aircraft_order(const std::vector<deck_event>& events)
{
    std::vector<std::string> order;
    // Keeps events that start with "aircraft" and cuts them at " at ", so "aircraft 0 state 22 at
    // 10,20 taxi 1" becomes "aircraft 0 state 22". A departure has no " at " and is kept whole.
    // Dropping position and taxi count makes the result comparable between headings.
    for (const deck_event& e : events)
        if (e.what.rfind("aircraft", 0) == 0)
            order.push_back(e.what.substr(0, e.what.find(" at ")));
    return order;
}

struct deck_launch_on : deck_launch, testing::WithParamInterface<int32_t> {};

// Each flight in its own test: the pools hold one mission at a time.
TEST_P(deck_launch_on, heading_the_crew_launch_another_tasks_five_aircraft_in_the_same_order)
{
    const int32_t heading = GetParam();
    launch_fixture(heading);
    fly(4);
    // The log is built at this point, so it has to come after the flight. It is then shown with
    // any failure below.
    SCOPED_TRACE(log());
    EXPECT_LE(most_taxiing, 2);
    EXPECT_EQ(crowded_launch_points, 0);
    EXPECT_EQ(struck, 0);
    EXPECT_EQ(accidents, 0) << "no banner";
    // Stops the test here on a wrong count, as back() below needs at least one launch.
    ASSERT_EQ(launch_seconds.size(), 5u);
    EXPECT_LT(launch_seconds.back(), 20 * 60);
    std::printf("first leg %d degrees: launches at", heading);
    for (int32_t t : launch_seconds)
        std::printf(" %d s", t);
    std::printf("\n");
    // Each aircraft's own states in order, and the order of the launches, whatever the heading:
    // the catapult pair first, then the two from the lifts, then the fifth from the hangar.
    std::vector<std::string> per_aircraft[5];
    std::vector<int32_t> launched;
    for (const std::string& o : aircraft_order(events)) {
        // "aircraft " is 9 characters long, so the number starts at offset 9 and atoi stops at the
        // space after it. What follows that space is the state or "off the deck".
        const int32_t slot = std::atoi(o.c_str() + 9);
        ASSERT_TRUE(slot >= 0 && slot < 5) << o;
        per_aircraft[slot].push_back(o.substr(o.find(' ', 9) + 1));
        if (o.find("off the deck") != std::string::npos)
            launched.push_back(slot);
    }
    // State 22 is what set_the_next_plane_up gives an aircraft called from a queue. Slots 2 and 3
    // are first seen in state 3, so they have no such call in their list.
    const std::vector<std::string> from_a_lift = {"state 0", "state 22", "state 23", "state 3", "state 4", "off the deck"};
    const std::vector<std::string> on_a_catapult = {"state 3", "state 4", "off the deck"};
    for (int32_t slot : {0, 1, 4})
        EXPECT_EQ(per_aircraft[slot], from_a_lift) << slot;
    for (int32_t slot : {2, 3})
        EXPECT_EQ(per_aircraft[slot], on_a_catapult) << slot;
    EXPECT_EQ(launched, (std::vector<int32_t>{3, 2, 0, 1, 4}));
}

// The two headings exercise both branches of leg in launch_fixture.
INSTANTIATE_TEST_SUITE_P(first_leg, deck_launch_on, testing::Values(90, 0));
