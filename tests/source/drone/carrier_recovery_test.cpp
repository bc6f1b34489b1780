// tests/source/drone/carrier_recovery_test.cpp
// Two computer-flown aircraft recovering aboard a carrier under way at 20 kt: one lands while
// the other holds at the pre-approach point without permission, then the other lands.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "library/3dvisual/mobile.h"
#include "library/system/timer.h"
#include "source/drone/air_drone.h"
#include "source/drone/dupdate.h"
#include "source/drone/parking.h"
#include "source/drone/plane_flight.h"
#include "source/drone/plane_landing.h"
#include "source/drone/waypoint.h"
#include "source/models/atmos.h"
#include "tests/support/carrier_deck_setup.h"

using namespace skarn;
using test_support::degrees;

namespace {

constexpr int32_t sea = 0x4000000;
constexpr int32_t ft = 256;
constexpr int32_t mile = 5280 * ft;

// Sets up a carrier sailing north and aircraft inbound from astern, then steps ship and aircraft
// by hand, 20 steps a second. The tests reach the deck's landing state through the global record,
// which both the carrier control and the aircraft updates share.
struct recovery : test_support::carrier_deck_fixture {
    carrier_deck_record& deck = carrier_contents;

    void SetUp() override
    {
        carrier_deck_fixture::SetUp();
        initialise_air_properties();
    }

    // The aircraft's carrier waypoints astern of the ship on the line of its landing area
    // (heading + 8 degrees): pre-approach 4 miles out at 1,500 ft, approach 5,067 ft out at
    // 420 ft, the landing waypoint 265 ft out at deck height.
    void place_carrier_waypoints(drone_record* a)
    {
        // The landing area is angled from the keel, so the approach line follows the ship's
        // heading but is turned by 8 degrees.
        binary_angle line = carrier->heading + degrees(8);
        for (waypoint_record* w = a->first_waypoint; w; w = w->next) {
            int32_t back = 0;
            if (w->type == waypoint_carrier_pre_approach) {
                back = 5406720;
                w->z = 384000;
            } else if (w->type == waypoint_carrier_approach) {
                back = 1297152;
                w->z = 107520;
            } else if (w->type == waypoint_carrier_landing) {
                back = 67840;
                w->z = 16640;
            } else {
                // The plain route waypoint stays where it was put.
                continue;
            }
            w->carrier = carrier;
            // Stepping back along the line subtracts its sine from x and its cosine from y. With
            // the ship heading 0, the pre-approach point lies about 2,939 ft west and 20,914 ft
            // south of it.
            w->x = carrier->position.x - q31_mul(back, table_sine(line));
            w->y = carrier->position.y - q31_mul(back, table_cosine(line));
        }
    }

    // Makes an aircraft at 1,500 ft and 250 knots, flying north, with a plain waypoint followed by
    // the three carrier ones in landing order. The carrier waypoints still need positions from
    // place_carrier_waypoints or the movable waypoint update.
    drone_record* inbound(int32_t x, int32_t y)
    {
        drone_record* a = test_support::make_drone(other_task, 453, x, y, 1500 * ft);
        a->drone_class = 2;
        test_support::add_route(a, {{1, x, y, 1500 * ft, 250 * 432}});
        const int32_t types[3] = {waypoint_carrier_pre_approach, waypoint_carrier_approach, waypoint_carrier_landing};
        const int32_t knots[3] = {250, 160, 130};
        // Speeds are 432 units a knot, so the landing waypoint's 130 knots is 56160.
        for (int32_t i = 0; i < 3; ++i)
            test_support::add_carrier_waypoint(a, types[i], carrier)->speed = knots[i] * 432;
        // Skips the plain waypoint, which lies at the aircraft's own start, and heads for the
        // pre-approach point.
        a->current_waypoint = a->first_waypoint->next;
        a->speed = 250 * 432;
        a->flight_mode = flight_mode_normal;
        // 255 lies beyond the deck's slot numbers, so the aircraft starts without a slot.
        a->carrier_slot = 255;
        a->pitch_floor = no_pitch_floor;
        a->heading = 0;
        set_orientation(a);
        place_mobile_object(&a->object);
        return a;
    }

    // A line a second per aircraft: mode, speed, height, heading, pitch, waypoint, flags.
    void trace(std::string& log, int32_t second, drone_record* const (&aircraft)[2])
    {
        char line[200];
        for (drone_record* a : aircraft) {
            // Angles are widened to 64 bits before scaling, as the product with 360 overflows 32.
            // A heading of 0x40000000 prints as 90. Pitch is made signed first, so nose-down shows
            // as a negative number.
            std::snprintf(line, sizeof line, "t %d mode %d %d kt %d ft hdg %d pitch %d wp %d committed %d landing %d\n",
                          second, a->flight_mode, a->speed / 432, a->position.z / ft,
                          static_cast<int32_t>(static_cast<int64_t>(a->heading) * 360 >> 32),
                          static_cast<int32_t>(static_cast<int64_t>(static_cast<int32_t>(a->pitch)) * 360 >> 32),
                          test_support::waypoint_index(a, a->current_waypoint),
                          (a->flags & drone_flag_landing_committed) != 0, deck.landing_in_progress);
            log += line;
        }
    }

    // The carrier at 20 kt on a route due north.
    void start_carrier(int32_t leg)
    {
        // The leg must outlast the test: 20 knots is 8640 units or about 34 ft a second, under two
        // miles in 300 seconds.
        test_support::add_route(carrier, {{1, sea, sea, 0, 8640}, {2, sea, sea + leg, 0, 8640}});
        carrier->current_waypoint = carrier->first_waypoint;
        initialise_carrier_controller_data();
        initialise_aircraft_carrier(carrier);
    }
};

TEST_F(recovery, the_second_aircraft_holds_without_permission_while_the_first_goes_in)
{
    start_carrier(80 * mile);
    drone_record* first = inbound(sea, sea - 6 * mile);
    drone_record* second = inbound(sea + 2 * mile, sea - 8 * mile);
    place_carrier_waypoints(first);
    place_carrier_waypoints(second);
    frame_time = 0.05;
    // The same 0.05 s as frame_time, in fixed point where 0x7FFFFFFF stands for one second; both
    // must agree or parts of the update would run at different rates.
    delta_time = 0x7FFFFFFF / 20;
    game_clock_time = 0;
    drone_record* aircraft[2] = {first, second};
    int32_t second_at_hold = 0, second_held = 0, first_landing = -1;
    std::string log;
    // At most 300 seconds of 20 steps, ending as soon as the first aircraft begins its landing.
    for (int32_t step = 0; step < 20 * 300 && first_landing < 0; ++step) {
        do_carrier_control(carrier);
        // Placed after the carrier's control and before the aircraft move, so they steer by the
        // ship's current heading.
        place_carrier_waypoints(first);
        place_carrier_waypoints(second);
        for (drone_record* a : aircraft) {
            update_air_drone(a);
            ASSERT_FALSE(a->dead);
        }
        const waypoint_record* w = second->current_waypoint;
        if (w->type == waypoint_carrier_pre_approach &&
            distance_2d(second->position.x, second->position.y, w->x, w->y) < 6000 * ft) {
            // The count goes up only on steps where the second is within 6,000 ft of its point
            // while the deck is claimed by the first.
            second_at_hold = 1;
            second_held += deck.landing_in_progress && deck.landing_aircraft == first;
        }
        // Both conditions are needed: the waypoint alone may change before the aircraft is in
        // landing mode.
        if (first->current_waypoint->type == waypoint_carrier_landing && first->flight_mode == flight_mode_landing)
            first_landing = step / 20;
        if (step % 20 == 0)
            trace(log, step / 20, aircraft);
        // Ten ticks a step make 200 a second, in keeping with the 0.05 s frame.
        game_clock_time += 10;
    }
    // Attaches the trace to failures from here on; the assertion inside the loop ends the test
    // before this point.
    SCOPED_TRACE(log);
    EXPECT_GE(first_landing, 0) << "the first left the hold with permission and began its landing";
    EXPECT_EQ(deck.landing_aircraft, first);
    EXPECT_TRUE(second_at_hold);
    // 200 steps, or ten seconds of waiting.
    EXPECT_GT(second_held, 20 * 10) << "the second orbits its pre-approach point, refused";
    EXPECT_EQ(second->current_waypoint->type, waypoint_carrier_pre_approach);
}

TEST_F(recovery, past_the_touchdown_point_low_the_aircraft_goes_to_the_deck_slot_by_slot)
{
    start_carrier(80 * mile);
    frame_time = 0.05;
    delta_time = 0x7FFFFFFF / 20;
    // Set by hand because the aircraft starts at the end of its landing and never asks for
    // permission here.
    deck.landing_in_progress = 1;
    // The first aircraft stays parked in slot 0, so the second has to find slot 1.
    for (int32_t slot : {0, 1}) {
        drone_record* a = inbound(sea, sea - mile);
        place_carrier_waypoints(a);
        // inbound adds the landing waypoint last.
        a->current_waypoint = get_last_waypoint(a->first_waypoint);
        a->flight_mode = flight_mode_landing;
        a->speed = 130 * 432;
        a->heading = degrees(8);
        int32_t touchdown[3];
        get_carrier_touchdown_point(carrier, touchdown);
        // 30 ft beyond the point along the deck's line, 60 ft up.
        a->position.x = touchdown[0] + q31_mul(30 * ft, table_sine(a->heading));
        a->position.y = touchdown[1] + q31_mul(30 * ft, table_cosine(a->heading));
        // An aircraft's height plus its vertical offset is compared with the deck, so the offset
        // is taken off to put it at 60 ft, five below the 65 ft deck. One update must then turn it
        // into a parked aircraft.
        a->position.z = 60 * ft - get_drone_vertical_offset(453);
        set_orientation(a);
        update_air_drone(a);
        ASSERT_TRUE(a->flags & drone_flag_parked_on_deck) << slot;
        EXPECT_EQ(deck.aircraft[slot].drone, a);
        EXPECT_EQ(deck.aircraft[slot].state, 38);
        EXPECT_EQ(a->pitch, 0u);
        EXPECT_EQ(a->roll, 0u);
        // Restored so that the second pass starts from the same landing state, whatever the first
        // left.
        deck.landing_in_progress = 1;
    }
}

// One flight: the carrier steams north at 20 kt with its movable waypoints following it, as in
// the game's frame. The first aircraft goes in with permission while the second orbits its
// pre-approach point; once the first is on the deck the second leaves its hold and lands too.
TEST_F(recovery, both_aircraft_land_one_after_the_other_on_a_carrier_under_way)
{
    // 900 seconds at 20 knots cover under six miles, so the ship does not reach the end of this
    // leg.
    start_carrier(120 * mile);
    drone_record* first = inbound(sea, sea - 6 * mile);
    drone_record* second = inbound(sea + 2 * mile, sea - 8 * mile);
    drone_record* aircraft[2] = {first, second};
    int32_t n = 0;
    // Gathers the carrier waypoints of both aircraft into the table that the update walks; plain
    // waypoints are left out, so they stay fixed. The table ends with a null entry.
    for (drone_record* a : aircraft)
        for (waypoint_record* w = a->first_waypoint; w; w = w->next)
            if (w->carrier_id == carrier->id_number) {
                w->carrier = carrier;
                movable_waypoints[n++] = w;
            }
    movable_waypoints[n] = nullptr;
    // Gives the waypoints their first positions before any aircraft steers by them.
    update_drone_dependent_waypoints();
    frame_time = 0.05;
    delta_time = 0x7FFFFFFF / 20;
    game_clock_time = 0;
    struct landing {
        // -1 marks a landing that has not happened, as second 0 would be a valid time; for
        // rolled_out the mark is 0.
        int32_t second = -1, slot = -1, state = 0, feet = 0, off_point_ft = 0, rolled_out = 0;
    } landed[2];
    int32_t second_held = 0, left_hold[2] = {-1, -1};
    std::string log;
    for (int32_t step = 0; step < 20 * 900 && landed[1].second < 0; ++step) {
        // The ship's own move along its heading.
        int32_t ship_step = q31_mul(carrier->speed, delta_time);
        // The ship moves about 432 units, 1.7 ft, in a step. It moves first, then its control
        // runs, then the waypoints follow, and the aircraft fly last, so they aim at this step's
        // positions.
        move_mobile_object(&carrier->object, q31_mul(ship_step, table_sine(carrier->heading)),
                           q31_mul(ship_step, table_cosine(carrier->heading)), 0);
        do_carrier_control(carrier);
        update_drone_dependent_waypoints();
        for (int32_t i = 0; i < 2; ++i) {
            drone_record* a = aircraft[i];
            if (a->flags & drone_flag_parked_on_deck)
                continue;
            int32_t touchdown[3];
            // Distance and height are measured before the update, because landing puts the
            // aircraft into a deck slot and the touchdown position is then lost.
            get_carrier_touchdown_point(carrier, touchdown);
            int32_t off = distance_2d(a->position.x, a->position.y, touchdown[0], touchdown[1]);
            int32_t feet = (a->position.z + get_drone_vertical_offset(453)) / ft;
            update_air_drone(a);
            ASSERT_FALSE(a->dead) << i << "\n" << log;
            if (a->flags & drone_flag_parked_on_deck) {
                landed[i].second = step / 20;
                landed[i].feet = feet;
                landed[i].off_point_ft = off / ft;
                // The slot is found by the drone it holds, and the state is copied at touchdown,
                // before the roll-out changes it.
                for (int32_t slot = 0; slot < deck_aircraft_slots; ++slot)
                    if (deck.aircraft[slot].drone == a)
                        landed[i].slot = slot, landed[i].state = deck.aircraft[slot].state;
            }
        }
        // The aircraft rolls out on the deck by itself (38, then 27 and on to a director); the
        // walk of crew 13, who has no drone on this deck, is stood in for: it reaches the parking
        // point as the roll-out ends, freeing the deck.
        for (int32_t i = 0; i < 2; ++i)
            if (landed[i].second >= 0 && !landed[i].rolled_out && deck.aircraft[landed[i].slot].state != 38) {
                // One is added so that a roll-out ending within its first second still differs
                // from 0, which means not yet done. This also keeps the parking check to one call
                // per aircraft.
                landed[i].rolled_out = step / 20 - landed[i].second + 1;
                check_location_against_parking_space(&deck, ai_parking_x, ai_parking_y);
            }
        // Records only the first second in which the approach waypoint becomes current, which is
        // when the aircraft was let out of its hold.
        if (left_hold[1] < 0 && second->current_waypoint->type == waypoint_carrier_approach)
            left_hold[1] = step / 20;
        if (left_hold[0] < 0 && first->current_waypoint->type == waypoint_carrier_approach)
            left_hold[0] = step / 20;
        // Counts the second's wait only until the first is down.
        if (landed[0].second < 0 && second->current_waypoint->type == waypoint_carrier_pre_approach &&
            deck.landing_in_progress && deck.landing_aircraft == first)
            ++second_held;
        if (step % 20 == 0)
            trace(log, step / 20, aircraft);
        game_clock_time += 10;
    }
    SCOPED_TRACE(log);
    ASSERT_GE(landed[0].second, 0) << "the first is on the deck";
    EXPECT_GE(landed[0].rolled_out, 1);
    EXPECT_LE(landed[0].rolled_out, 5) << "the first rolled out within seconds";
    ASSERT_GE(landed[1].second, 0) << "the second is on the deck";
    EXPECT_GE(left_hold[0], 0);
    // The five seconds allow for the roll-out and the freeing of the deck between the two
    // landings.
    EXPECT_GT(left_hold[1], landed[0].second + 5) << "the second leaves its hold once the deck is free again";
    EXPECT_LT(landed[1].second, 20 * 900);
    EXPECT_GT(second_held, 20 * 10) << "the second orbits its pre-approach point, refused, while the first goes in";
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(landed[i].slot, i) << "slot 0, then the next free one";
        EXPECT_EQ(landed[i].state, 38);

        EXPECT_EQ(deck.aircraft[i].drone, aircraft[i]);
        // Within 5 ft above the deck's 65 ft when it was caught, and within 50 ft of the touchdown
        // point.
        EXPECT_LE(landed[i].feet, 70) << i;
        EXPECT_LE(landed[i].off_point_ft, 50) << i;
    }
}

} // namespace
