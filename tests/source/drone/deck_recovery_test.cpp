// tests/source/drone/deck_recovery_test.cpp
// A headless flight of a landing recovery with the carrier's own crew: an aircraft of another
// task is granted a landing, the rear crew walk to their landing stations, the aircraft comes
// aboard and is handed to the deck, rolls out, is led to the parking point by crew 13 and goes
// down lift 1 to the hangar.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/maths/trig.h"
#include "source/drone/air_drone.h"
#include "source/drone/carrier_control.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/catapults.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/drone/steam.h"
#include "source/drone/humans.h"
#include "source/drone/movement_files.h"
#include "source/drone/parking.h"
#include "source/drone/plane_flight.h"
#include "source/drone/plane_landing.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "tests/support/carrier_layout.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"

using namespace skarn;
namespace fh = flight_harness;

namespace {

constexpr int32_t base = 100 << 20;
constexpr int32_t ft = 256;
constexpr int32_t knots = 432;
constexpr int32_t ticks_per_second = 200;

int32_t at(int32_t feet) { return base + feet * ft; }

// The crew's landing stations, crew 8 to 15, in feet.
const int32_t landing_stations[8][2] = {{-62, -400}, {50, -200}, {50, -210}, {60, -230},
                                        {60, -240},  {50, -100}, {65, -235}, {-70, -400}};

struct deck_recovery : testing::Test {
    file_tree user;
    drone_record* carrier = nullptr;
    drone_record* inbound = nullptr;
    void SetUp() override
    {
        fh::set_up(user);
        initialise_manipulation_data();     // as the program's start-up loads them
        initialise_drone_headers();
        no_crashes = 1;
        // The carrier heading east at 20 knots, its crew alone on the deck; the player on its
        // take-off waypoint far from the deck; the inbound aircraft 20 miles out at 1,500 ft.
        task_record* player_task = test_support::make_task(1, 5);
        set_user_task(player_task);
        carrier = test_support::make_carrier(test_support::make_task(1, 23), 100);
        test_support::add_route(carrier, {{2, at(0), at(0), 0, 20 * knots}, {2, at(60000), at(0), 0, 20 * knots}});
        test_support::read_deck(carrier, {});
        drone_record* player = test_support::make_drone(player_task, 1318, at(0), at(0), 0);
        test_support::add_carrier_waypoint(player, waypoint_carrier_takeoff, carrier);
        test_support::add_route(player, {{1, at(0), at(30000), 90000, 80000}});
        inbound = test_support::make_drone(test_support::make_task(1, 5), 453, at(0), at(-105600), 1500 * ft);
        inbound->drone_class = 2;
        test_support::add_route(inbound, {{1, at(0), at(-200000), 1500 * ft, 250 * knots}});
        for (int32_t type : {waypoint_carrier_pre_approach, waypoint_carrier_approach, waypoint_carrier_landing})
            test_support::add_carrier_waypoint(inbound, type, carrier)->speed = 130 * knots;
        set_first_task(player_task);
    }
    void TearDown() override { no_crashes = 0; }
};

// Puts the aircraft 5 ft past the touchdown point along the landing area's line, 60 ft up,
// landing at 130 knots: the computer pilot hands it to the deck at its next step.
void bring_aboard(drone_record* a, drone_record* carrier)
{
    a->current_waypoint = get_last_waypoint(a->first_waypoint);
    a->current_waypoint->carrier = carrier;
    a->flight_mode = flight_mode_landing;
    a->speed = 130 * knots;
    a->heading = carrier->heading + 8u * angle_per_degree;
    int32_t touchdown[3];
    get_carrier_touchdown_point(carrier, touchdown);
    a->position.x = touchdown[0] + q31_mul(5 * ft, table_sine(a->heading));
    a->position.y = touchdown[1] + q31_mul(5 * ft, table_cosine(a->heading));
    a->position.z = 60 * ft - get_drone_vertical_offset(453);
    set_orientation(a);
}

} // namespace

TEST_F(deck_recovery, a_granted_aircraft_comes_aboard_is_led_to_lift_1_by_crew_13_and_stowed)
{
    int32_t granted = -1, crew_resting = -1, aboard = -1, parked = -1, lift_down = -1, stowed = -1;
    int32_t slot = -1, crew13_partner = -1, lowest_lift = 0, barrier_up_at_park = 0, on_lift_at_park = 0,
            catapult_at_park = -1;
    int32_t parked_x = 0, parked_y = 0, struck = 0, banners = 0;
    std::vector<int32_t> states;
    std::vector<int32_t> station_error_ft(8, 0);
    fh::frame_end = [&](fh::trace_line& t) {
        const int32_t now = t.game_clock_time;
        carrier_deck_record& deck = carrier_contents;
        banners += carrier_accident;
        for (const crew_station_record& s : deck.stations)
            struck += s.struck;
        // Permission once the crew have begun their work (10 s).
        if (granted < 0 && now >= 12 * ticks_per_second) {
            ASSERT_EQ(request_carrier_landing_permission(inbound), 1);
            granted = now;
            // Granted at its pre-approach point, it flies its approach: the landing lasts while
            // it does.
            inbound->current_waypoint = get_last_waypoint(inbound->first_waypoint)->previous;
        }
        // The rear crew at their landing stations, standing.
        if (granted >= 0 && crew_resting < 0) {
            bool all = true;
            for (int32_t n = 8; n < deck_crew_slots; ++n) {
                const double e = std::hypot(deck.crew[n].deck_x / double(ft) - landing_stations[n - 8][0],
                                            deck.crew[n].deck_y / double(ft) - landing_stations[n - 8][1]);
                station_error_ft[n - 8] = static_cast<int32_t>(e);
                const human_record* h = get_human_record(deck.crew[n].drone);
                all = all && e <= 6.5 && h && h->action_state == 0;
            }
            if (all) {
                crew_resting = now;
                bring_aboard(inbound, carrier);
            }
        }
        if (aboard < 0 && (inbound->flags & drone_flag_parked_on_deck)) {
            aboard = now;
            for (int32_t i = 0; i < deck_aircraft_slots; ++i)
                if (deck.aircraft[i].drone == inbound)
                    slot = i;
        }
        if (getenv("RECOVERY_TRACE") && now % ticks_per_second == 0) {
            std::printf("%d: lip %d |", now / 200, deck.landing_in_progress);
            for (int32_t n = 8; n < deck_crew_slots; ++n)
                std::printf(" %d:%d/%d %d,%d", n, deck.crew[n].state, deck.stations[n].stage, deck.crew[n].deck_x / ft, deck.crew[n].deck_y / ft);
            if (slot >= 0)
                std::printf(" | a %d %d,%d p%d lift %d", deck.aircraft[slot].state, deck.aircraft[slot].deck_x / ft, deck.aircraft[slot].deck_y / ft, deck.aircraft[slot].partner, deck.catapults[1].lift_height);
            std::printf("\n");
        }
        if (slot < 0)
            return;
        const carrier_object_slot& a = deck.aircraft[slot];
        if (states.empty() || states.back() != a.state)
            states.push_back(a.state);
        if (a.partner == 13)
            crew13_partner = deck.crew[13].partner;
        if (parked < 0 && deck.aircraft_data[slot].on_lift) {
            parked = now;
            parked_x = a.deck_x;
            parked_y = a.deck_y;
            on_lift_at_park = deck.aircraft_data[slot].on_lift;
            catapult_at_park = deck.aircraft_data[slot].catapult;
            barrier_up_at_park = deck.catapults[1].barrier_up;
        }
        if (parked >= 0) {
            lowest_lift = std::min(lowest_lift, deck.catapults[1].lift_height);
            if (lift_down < 0 && deck.catapults[1].lift_height <= lift_lowest)
                lift_down = now;
        }
        if (stowed < 0 && parked >= 0 && a.deck_y == -1280000 && !(inbound->object.flags & instance_drawable))
            stowed = now;
    };
    fh::add_frames(4 * 60 * 10, 20);    // 4 minutes in frames of 0.1 s
    fh::fly();

    auto s = [](int32_t ticks) { return ticks / double(ticks_per_second); };
    std::printf("granted %.1f s, crew resting %.1f, aboard %.1f, parked %.1f, lift down %.1f, stowed %.1f\n", s(granted),
                s(crew_resting), s(aboard), s(parked), s(lift_down), s(stowed));
    std::string seen;
    for (int32_t st : states)
        seen += std::to_string(st) + " ";
    SCOPED_TRACE("deck states: " + seen);
    ASSERT_GE(granted, 0);
    ASSERT_GE(crew_resting, 0) << "crew 8-15 off their landing stations by " << station_error_ft[0] << " ... "
                               << station_error_ft[7] << " ft";
    ASSERT_GE(aboard, 0) << "not handed to the deck";
    EXPECT_EQ(carrier_contents.landing_in_progress, 0) << "the hand-over ends the landing";
    // It rolls out in state 38, then 27, and is directed on (state 3) to the parking point.
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states[0], 38);
    EXPECT_EQ(states[1], 27);
    EXPECT_EQ(crew13_partner, slot) << "crew 13 leads it";
    ASSERT_GE(parked, 0) << "never reached the parking point";
    EXPECT_LE(std::hypot(double(parked_x) - ai_parking_x, double(parked_y) - ai_parking_y), 15.0 * ft);
    EXPECT_EQ(on_lift_at_park, 1);
    EXPECT_EQ(catapult_at_park, 1);
    EXPECT_EQ(barrier_up_at_park, 1);
    ASSERT_GE(lift_down, 0) << "lift 1 went no lower than " << lowest_lift;
    ASSERT_GE(stowed, 0);
    EXPECT_GE(stowed, lift_down);
    EXPECT_EQ(struck, 0);
    EXPECT_EQ(banners, 0);
}
