// tests/source/drone/deck_planes_test.cpp
#include "source/avionics/viewmode.h"
#include "source/drone/deck_planes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/3dvisual/mobile.h"
#include "library/maths/matrix.h"
#include "source/drone/catapults.h"
#include "source/drone/deck_crew.h"
#include "source/drone/humans.h"
#include "source/drone/steam.h"
#include "tests/support/carrier_deck_setup.h"

using namespace skarn;
using test_support::degrees;

namespace {

// Drives the carrier deck's aircraft logic one update at a time and checks the slot, catapult,
// lift and drone records after it. A test writes a starting situation straight into the global
// deck record, then calls update_dynamic_planes for a whole step, or process_dynamic_plane or
// handle_plane_on_lift for one aircraft. Crew signals, lift heights and the taxi count are set by
// hand, so the situation needs no earlier steps to reach it. Slots, crew and catapults refer to
// one another by index, with -1 for none because 0 is a valid index.
int32_t map_places;
// Ignores the object it is handed and counts the call, so a test can tell how often the map was
// told of a new place.
void count_place(object_3d_instance*) { ++map_places; }

struct deck_planes : test_support::carrier_deck_fixture {
    carrier_deck_record& deck = carrier_contents;

    void SetUp() override
    {
        // The base set-up runs first because the next line needs the carrier. Heading 0 lines the
        // deck's axes up with the world's, so deck offsets add directly to the carrier's position.
        carrier_deck_fixture::SetUp();
        carrier->heading = 0;
        taxi_steps = 0;
    }
    void TearDown() override
    {
        // The hook and the model pointer are globals that outlast a test. They are cleared before
        // the base tear-down so that neither carries over into the next test.
        set_user_place_mobile_object(nullptr);
        carrier_model_3d = nullptr;
        carrier_deck_fixture::TearDown();
    }
    int32_t taxi_steps;
    // A crew member of the shape with its human record, its signal in the action state.
    drone_record* put_crew(int32_t n, int32_t action, int32_t move = 0)
    {
        drone_record* d = test_support::make_drone(other_task, 1307);
        deck.crew[n].drone = d;
        human_record* h = get_human_record(d);
        EXPECT_NE(h, nullptr);
        h->action_state = action;
        h->move_state = move;
        return d;
    }
    // An aircraft on catapult c's launch point, its launch signal given by crew 4c + 1.
    drone_record* ready_on_catapult(int32_t slot, int32_t c)
    {
        drone_record* d = put_aircraft(slot, other_task, deck.catapults[c].launch_x, deck.catapults[c].launch_y);
        d->flags |= drone_flag_parked_on_deck;
        deck.aircraft[slot].state = 3;
        // The partner index ties the aircraft to the crew member created below: crew 1, 5, 9 and
        // 13 for catapults 0 to 3. Both sides must use the same formula, or the aircraft would
        // look for its signal from an empty crew slot.
        deck.aircraft[slot].partner = 4 * c + 1;
        deck.aircraft_data[slot].catapult = c;
        deck.aircraft_data[slot].launch_ready = 1;
        deck.aircraft_data[slot].parking_space = -1;
        deck.aircraft[slot].target_x = deck.catapults[c].launch_x;     // as the signaller left it
        deck.aircraft[slot].target_y = deck.catapults[c].launch_y;
        deck.catapults[c].occupied = 1;
        deck.catapults[c].deflector_up = 1;
        // With action 17 and move state 0 the signal counts as finished, so the next update takes
        // the aircraft from state 3 to state 4, the launch run.
        put_crew(4 * c + 1, 17, 0);
        return d;
    }
};

} // namespace

TEST_F(deck_planes, a_third_aircraft_waits_for_the_taxi_count_and_moves_on_after_a_launch)
{
    put_crew(0, 0);
    ready_on_catapult(0, 0);
    drone_record* waiting = put_aircraft(2, other_task, 0, 0);
    waiting->flags |= drone_flag_parked_on_deck;
    deck.aircraft[2].state = 22;
    deck.aircraft_data[2].catapult = 0;
    deck.aircraft_data[2].parking_space = -1;
    // The count is set by hand to the limit, so slot 2 must stay in state 22 until the launch
    // frees a place.
    deck.taxi_count = 2;
    frame_time = 0.05;
    // The same 0.05 s step in fixed point, where 0x7FFFFFFF stands for one second. The two values
    // must agree; 400 steps then allow 20 s for the run.
    delta_time = 0x7FFFFFFF / 20;
    update_dynamic_planes(&deck, 0, 0);
    EXPECT_EQ(deck.aircraft[2].state, 22) << "two taxi already";
    EXPECT_EQ(deck.aircraft[0].state, 4) << "the launch signal has ended: the run starts";
    for (int step = 0; step < 400 && deck.aircraft[0].drone; ++step)
        update_dynamic_planes(&deck, 0, 0);
    ASSERT_EQ(deck.aircraft[0].drone, nullptr) << "launched";
    // In the same step the third takes the place and wants a director, then gets one.
    EXPECT_EQ(deck.aircraft[2].state, 23);
    // Still 2, because the launch takes one off and the waiting aircraft adds one within the same
    // step.
    EXPECT_EQ(deck.taxi_count, 2);
    update_dynamic_planes(&deck, 0, 0);
    EXPECT_EQ(deck.aircraft[2].state, 3);
    EXPECT_EQ(deck.aircraft[2].partner, 0);
    EXPECT_EQ(deck.crew[0].state, 15);
    EXPECT_EQ(deck.crew[0].partner, 2);
    // The new target is the hold point, not the launch point that slot 0 was given.
    EXPECT_EQ(deck.aircraft[2].target_x, deck.catapults[0].hold_x);
    EXPECT_EQ(deck.aircraft[2].target_y, deck.catapults[0].hold_y);
}

TEST_F(deck_planes, the_launch_run_ends_at_the_launch_end_point_with_the_deflector_down_and_the_slot_free)
{
    for (int32_t c : {0, 1, 2, 3}) {
        SCOPED_TRACE(c);
        drone_record* d = ready_on_catapult(5, c);
        // Slot 5 is reused for the four catapults, so the count and the steam flags are set again
        // on each pass; the count can then be seen to fall from 1 to 0.
        deck.taxi_count = 1;
        draw_the_steam_on_one = draw_the_steam_on_two = draw_the_steam_on_three = draw_the_steam_on_four = 0;
        int32_t* const steam_on[4] = {&draw_the_steam_on_one, &draw_the_steam_on_two, &draw_the_steam_on_three,
                                      &draw_the_steam_on_four};
        update_dynamic_planes(&deck, 0, 0);
        ASSERT_EQ(deck.aircraft[5].state, 4);
        EXPECT_EQ(*steam_on[c], 1);
        EXPECT_EQ(deck.aircraft[5].target_x, launch_end_points[c][0]);
        EXPECT_EQ(deck.aircraft[5].target_y, launch_end_points[c][1]);
        EXPECT_EQ(d->speed, deck_launch_speed);
        EXPECT_EQ(deck.aircraft_data[5].launch_ready, 0);
        EXPECT_EQ(deck.catapults[c].occupied, 0);
        EXPECT_EQ(deck.catapults[c].deflector_up, 1) << "up until the aircraft has gone";
        // The position is saved before each update because the step that launches the aircraft
        // also empties its slot. last_y is therefore the last place on deck, and may miss the end
        // point by up to 600 units, about 2.3 ft.
        int32_t last_y = deck.aircraft[5].deck_y, steps = 0;
        while (deck.aircraft[5].drone && steps++ < 1000) {
            last_y = deck.aircraft[5].deck_y;
            update_dynamic_planes(&deck, 0, 0);
        }
        ASSERT_EQ(deck.aircraft[5].drone, nullptr);
        EXPECT_NEAR(last_y, launch_end_points[c][1], 600) << "left at the end point";
        EXPECT_EQ(deck.catapults[c].deflector_up, 0);
        EXPECT_EQ(deck.taxi_count, 0);
        EXPECT_EQ(deck.aircraft[5].state, 0);
        EXPECT_EQ(deck.aircraft[5].partner, -1);
        EXPECT_EQ(deck.aircraft_data[5].catapult, -1);
        EXPECT_EQ(deck.aircraft[5].zone_slot, -1);
        // The drone is still read through d here: launching detaches it from the deck and hands it
        // on to flight, it does not destroy it.
        EXPECT_EQ(d->flags & drone_flag_parked_on_deck, 0u);
        EXPECT_EQ(d->object.flags & instance_deck_attached, 0u);
        EXPECT_EQ(d->flight_mode, 2) << "taking off";
    }
}

TEST_F(deck_planes, a_landed_aircraft_slows_to_20_knots_in_1_08_s_and_stops_a_second_later)
{
    drone_record* d = put_aircraft(0, other_task, 0, -30000);
    d->flags |= drone_flag_parked_on_deck;
    deck.aircraft[0].state = 38;
    // Speeds are 432 units to the knot. Going from 150 to 20 knots in 1.08 s is a loss of about
    // 120 knots a second, or 108 steps of 0.01 s; the last 20 knots take 100 steps more, hence
    // 208.
    d->speed = 150 * 432;
    d->pitch = degrees(8);
    frame_time = 0.01;
    delta_time = static_cast<int32_t>(0.01 * 0x7FFFFFFF);
    int32_t step = 0, at_20 = -1, stopped = -1;
    for (; step < 400 && deck.aircraft[0].state == 38; ++step) {
        update_dynamic_planes(&deck, 0, 0);
        // step + 1 is the number of updates done so far, and the -1 test keeps the first step that
        // qualifies.
        if (at_20 < 0 && d->speed <= 20 * 432)
            at_20 = step + 1;
        if (stopped < 0 && d->speed == 0)
            stopped = step + 1;
    }
    EXPECT_NEAR(at_20, 108, 2);
    EXPECT_NEAR(stopped, 208, 6) << "20 kt lost in a second, from just under 20 kt";
    EXPECT_EQ(d->pitch, 0u);
    EXPECT_EQ(deck.aircraft[0].state, 27);
    // The average of 85 knots over 1.08 s gives about 155 ft and 10 knots over the last second
    // about 17 ft, so 200 ft at 256 units a foot is a loose upper bound.
    EXPECT_LT(deck.aircraft[0].deck_y, -30000 + 200 * 256) << "it rolled forward, about 170 ft";
    EXPECT_GT(deck.aircraft[0].deck_y, -30000);
}

TEST_F(deck_planes, a_director_signal_other_than_13_to_15_is_fatal)
{
    drone_record* d = put_aircraft(0, other_task, 0, 0);
    deck.aircraft[0].state = 3;
    deck.aircraft[0].partner = 0;
    d->flags |= drone_flag_parked_on_deck;
    put_crew(0, 16);
    // The call runs in a child process, so its exit does not end the test run. 16 is the first
    // value above the accepted signals.
    EXPECT_EXIT(process_dynamic_plane(&deck, 0), testing::ExitedWithCode(255),
                "Unknown action state for human directing plane\\.");
}

TEST_F(deck_planes, the_signals_steer_the_aircraft_by_the_turn_step_at_taxi_speed)
{
    drone_record* d = put_aircraft(0, other_task, 0, 0);
    deck.aircraft[0].state = 3;
    deck.aircraft[0].partner = 0;
    deck.stations[0].turn_step = degrees(1);
    human_record* h = get_human_record(put_crew(0, 13));
    // The cases build on one another, so the order matters and the headings are running totals: 13
    // turns to -1 degree, 14 back to 0, 15 holds it, 14 turns on to 1.
    struct { int32_t action; double heading; } cases[] = {{13, -1}, {14, 0}, {15, 0}, {14, 1}};
    for (auto c : cases) {
        h->action_state = c.action;
        process_dynamic_plane(&deck, 0);
        EXPECT_EQ(d->heading, degrees(c.heading)) << c.action;
        EXPECT_EQ(d->speed, deck_taxi_speed);
    }
}

TEST_F(deck_planes, world_positions_follow_the_carriers_turn_within_the_tables_resolution)
{
    drone_record* d = put_aircraft(0, other_task);
    d->flags |= drone_flag_parked_on_deck;
    carrier->position.x = 0x4000000;
    carrier->position.y = 0x5000000;
    const int32_t points[][2] = {{0, 51200}, {25600, -15360}, {-26368, -43392}, {13312, 50944}, {512, 236032},
                                 {-30000, 0}, {1, -1}};
    for (double heading : {0.0, 33.0, 90.0, -178.5, -60.0}) {
        carrier->heading = degrees(heading);
        for (const auto& p : points) {
            deck.aircraft[0].deck_x = p[0];
            deck.aircraft[0].deck_y = p[1];
            update_dynamic_planes(&deck, 0, 0);
            const double h = heading * M_PI / 180.0;
            // Deck y points forward and deck x to starboard, with headings clockwise from north.
            // At heading 90 the point (0, 51200) lies 51200 east of the carrier and level with it
            // in y.
            const double x = carrier->position.x + p[0] * std::cos(h) + p[1] * std::sin(h);
            const double y = carrier->position.y - p[0] * std::sin(h) + p[1] * std::cos(h);
            const double r = std::hypot(p[0], p[1]);
            // The allowance grows with the distance from the deck's origin, as an angle error
            // does: 51200 units out it is about 36 units, or 0.14 ft.
            EXPECT_NEAR(d->position.x, x, r / 1500 + 2) << heading << " " << p[0] << "," << p[1];
            EXPECT_NEAR(d->position.y, y, r / 1500 + 2) << heading << " " << p[0] << "," << p[1];
            EXPECT_EQ(d->position.z, deck_height - get_drone_vertical_offset(453));
        }
    }
}

TEST_F(deck_planes, the_map_is_told_only_when_the_aircraft_changes_sector)
{
    drone_record* d = put_aircraft(0, other_task, 0, 0);
    d->flags |= drone_flag_parked_on_deck;
    carrier->position.x = (10 << 22) + 100;     // just east of a sector line
    carrier->position.y = 20 << 22;
    // The old position must already be in sector 10, since the update compares sectors before and
    // after; otherwise the first step would count as a change.
    d->position.x = carrier->position.x;
    d->position.y = carrier->position.y;
    map_places = 0;
    set_user_place_mobile_object(count_place);
    update_dynamic_planes(&deck, 0, 0);
    EXPECT_EQ(map_places, 0) << "same sector";
    // x becomes 100 - 25600 = -25500 from the line, which is sector 9. The later -25000 gives
    // -24900, still sector 9, so the count stays at 1.
    deck.aircraft[0].deck_x = -25600;           // 100 ft to port: over the line
    update_dynamic_planes(&deck, 0, 0);
    EXPECT_EQ(map_places, 1);
    EXPECT_EQ(d->position.x >> 22, 9);
    deck.aircraft[0].deck_x = -25000;
    update_dynamic_planes(&deck, 0, 0);
    EXPECT_EQ(map_places, 1);
}

TEST_F(deck_planes, a_stowed_aircraft_boards_a_lowered_lift_rides_it_up_and_the_barrier_falls)
{
    carrier_model_3d = &carrier->object;
    drone_record* d = put_aircraft(0, other_task, 0, -1280000);
    d->flags |= drone_flag_parked_on_deck;
    d->object.flags &= ~instance_drawable;
    // This height and the y of -1280000 are the stowed position, far from the deck; the next test
    // expects the same pair after stowing.
    deck.aircraft[0].deck_z = 230400000;
    deck.aircraft_data[0].catapult = 0;
    catapult_record& lift = deck.catapults[0];
    lift.lift_up = 0;
    lift.lift_height = lift_lowest;
    lift.barrier_up = 1;
    // Height 0 is the raised barrier and barrier_lowest the fallen one; the lift likewise stands
    // level with the deck at 0.
    lift.barrier_height = 0;
    lift.queue[0] = -1;
    frame_time = 0.05;
    delta_time = 0x7FFFFFFF / 20;
    update_dynamic_planes(&deck, 0, 0);
    EXPECT_EQ(deck.aircraft[0].deck_x, 27776);
    EXPECT_EQ(deck.aircraft[0].deck_y, 17920);
    EXPECT_EQ(deck.aircraft[0].deck_z, lift_lowest);
    // Three quarters of the 32-bit circle, 270 degrees: the aircraft faces to port.
    EXPECT_EQ(d->heading, 0xC0000000u);
    EXPECT_EQ(lift.queue[0], 0);
    EXPECT_EQ(deck.aircraft_data[0].on_lift, 1);
    // lift_up is the direction ordered, not the position: it is already 1 while the lift is still
    // at its lowest.
    EXPECT_EQ(lift.lift_up, 1);
    EXPECT_NE(d->object.flags & instance_drawable, 0u);
    int32_t steps = 0;
    for (; steps < 2000 && lift.barrier_height > barrier_lowest; ++steps) {
        // The lift moves before the aircraft is updated, so deck_z matches the height of this same
        // step; the other way round it would lag by one step.
        update_lifts(&deck);
        raise_those_barriers(&deck);
        update_dynamic_planes(&deck, 0, 0);
        EXPECT_EQ(deck.aircraft[0].deck_z, lift.lift_height) << "rides the lift";
    }
    EXPECT_EQ(lift.lift_height, 0);
    EXPECT_EQ(lift.barrier_up, 0);
    EXPECT_EQ(lift.barrier_height, barrier_lowest);
    EXPECT_EQ(d->position.z, deck_height - get_drone_vertical_offset(453));
}

TEST_F(deck_planes, a_landed_aircraft_taken_down_lift_one_is_stowed_and_the_lift_comes_back_up)
{
    drone_record* d = put_aircraft(0, other_task, 27776, -17920);
    camera_drone = d;
    deck.aircraft[0].return_state = 27;
    deck.aircraft_data[0].on_lift = 1;
    deck.aircraft_data[0].catapult = 1;
    // The heights are written by hand in place of update_lifts. Partway down the aircraft just
    // follows the lift; stowing happens only once the lift is at its lowest.
    deck.catapults[1].lift_height = -4000;
    handle_plane_on_lift(&deck, 0);
    EXPECT_EQ(deck.aircraft[0].deck_z, -4000) << "on the way down";
    EXPECT_NE(d->object.flags & instance_drawable, 0u);
    deck.catapults[1].lift_height = lift_lowest;
    deck.catapults[1].lift_up = 0;
    handle_plane_on_lift(&deck, 0);
    EXPECT_EQ(deck.aircraft[0].state, 0);
    EXPECT_EQ(d->object.flags & instance_drawable, 0u);
    EXPECT_EQ(deck.aircraft[0].deck_y, -1280000);
    EXPECT_EQ(deck.aircraft[0].deck_z, 230400000);
    EXPECT_EQ(deck.catapults[1].lift_up, 1);
    EXPECT_EQ(deck.aircraft_data[0].on_lift, 0) << "stowed for good";
    camera_drone = nullptr;
}

TEST_F(deck_planes, in_motion_while_any_slot_has_a_state)
{
    EXPECT_EQ(planes_in_motion(&deck), 0);
    // No aircraft is put in slot 7, so the state alone is what counts as motion.
    deck.aircraft[7].state = 27;
    EXPECT_EQ(planes_in_motion(&deck), 1);
}
