// tests/source/drone/carrier_control_test.cpp
#include "source/drone/carrier_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/system/timer.h"
#include "source/avionics/cockpit.h"
#include "source/drone/deck_collisions.h"
#include "source/drone/dheader.h"
#include "source/drone/ground.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "tests/support/carrier_deck_setup.h"

using namespace skarn;
using test_support::deck_line;
using test_support::degrees;
using test_support::layout_d;

namespace {

// Drives the carrier's deck and sailing code directly, a call at a time, and checks the records it
// leaves behind. Most sailing tests lay a route, which also sets up the deck data, then call
// do_carrier_control to step the ship and the player's deck state. Other tests hand landed
// aircraft to the deck, run the landing request exchange and probe the deck outline. Much of the
// state is global, so tests change flags such as skarn_on_carrier between calls, and the order of
// those calls decides the outcome.
struct control : test_support::carrier_deck_fixture {
    carrier_deck_record& deck = carrier_contents;

    // Copies the mission's linked list of deck objects into plain values, so that whole decks can
    // be compared with one equality, order included. A node without a drone gets shape 0.
    std::vector<deck_line> nodes() const
    {
        std::vector<deck_line> v;
        for (carrier_mission_object* n = carrier_mission_carrier_data[0].first; n; n = n->next)
            v.push_back({n->drone ? get_drone_object_number(n->drone) : 0, n->x, n->y, n->heading, n->speed,
                         n->state, n->dependency});
        return v;
    }
    // A carrier route from (x, y) pairs, types and speeds, the carrier started on it.
    // One carrier step arriving at the waypoint with or without a landing under way: the
    // place of the waypoint it steers for next.
    int32_t next_after_reaching(waypoint_record* reached, int32_t landing)
    {
        // The flag holds for this one step only and is cleared below, so one case cannot leave a
        // landing under way for the next.
        deck.landing_in_progress = landing;
        carrier->current_waypoint = reached;
        // Standing exactly on the waypoint makes the step count it as reached and choose the one
        // after it.
        carrier->position.x = reached->x;
        carrier->position.y = reached->y;
        do_carrier_control(carrier);
        deck.landing_in_progress = 0;
        return test_support::waypoint_index(carrier, carrier->current_waypoint);
    }
    void sail_route(std::initializer_list<test_support::route_point> points)
    {
        test_support::add_route(carrier, points);
        // The current waypoint must be set before initialise_aircraft_carrier, which places the
        // ship on the first waypoint and steers it for the second.
        carrier->current_waypoint = carrier->first_waypoint;
        initialise_carrier_controller_data();
        initialise_aircraft_carrier(carrier);
    }
};

constexpr int32_t sea = 0x4000000;     // a point of open water far from the fixture island
// A nautical mile: 6076 ft at 256 units a foot.
constexpr int32_t mile = 1555456;

} // namespace

TEST_F(control, the_crew_lookups_give_the_table_and_zero_outside_it)
{
    // Crew numbers run from 0 to 15, so 16 and -1 are the nearest values outside the table on
    // either side.
    struct { int32_t crew, x, y, heading; } cases[] = {
        {0, 60, 115, 180}, {2, 100, 208, 90}, {7, 15, 205, 270}, {9, -73, -70, 180}, {15, -35, -125, 270},
        {16, 0, 0, 0}, {-1, 0, 0, 0}};
    for (auto& c : cases) {
        EXPECT_EQ(set_bloke_X_position(c.crew), c.x) << c.crew;
        EXPECT_EQ(set_bloke_Y_position(c.crew), c.y) << c.crew;
        EXPECT_EQ(set_heading(c.crew), c.heading) << c.crew;
    }
}

TEST_F(control, flight_start_sends_every_node_to_its_slot_and_the_end_takes_the_catapult_crew_off)
{
    test_support::read_deck(carrier, layout_d);
    const std::vector<deck_line> before = nodes();
    const std::string saved = test_support::write_deck(carrier);
    const int32_t drones_before = count_drones_used(nullptr);
    // The second round shows that the take-down leaves nothing that would upset another set-up,
    // such as doubled crew nodes.
    for (int flight = 0; flight < 2; ++flight) {
        initialise_carrier_controller_data();
        EXPECT_EQ(nodes().size(), before.size() + 16) << flight;
        for (int i = 0; i < 16; ++i) {
            const carrier_object_slot& c = deck.crew[i];
            ASSERT_NE(c.drone, nullptr) << i;
            // The crew's shape follows from its heading in the table: those facing 180 get 1307,
            // the others 1658.
            EXPECT_EQ(get_drone_object_number(c.drone), set_heading(i) == 180 ? 1307 : 1658) << i;
            // The table is in feet and the deck in 1/256 ft, so crew 0's 60 becomes 15360.
            EXPECT_EQ(c.deck_x, set_bloke_X_position(i) * 256) << i;
            EXPECT_EQ(c.state, 32) << i;
            EXPECT_EQ(deck.stations[i].crew_number, i);
            // Four crew serve each catapult, so crew 12 to 15 belong to catapult 3.
            EXPECT_EQ(deck.stations[i].catapult_number, i / 4);
            EXPECT_EQ(deck.stations[i].stage, 1);
        }
        EXPECT_EQ(get_drone_object_number(deck.aircraft[3].drone), 64);
        EXPECT_EQ(deck.aircraft[3].partner, 0);
        EXPECT_EQ(deck.tractors[0].partner, 2);
        EXPECT_EQ(deck.aircraft_data[0].parking_space, -1);
        EXPECT_EQ(deck.parking_spaces[0].parking_x, 10240);
        EXPECT_EQ(deck.catapults[3].launch_y, -43392);
        deinitialise_carrier_controller_data();
        // The sixteen added crew nodes must be gone and the mission's own nodes back in their old
        // order and state.
        EXPECT_EQ(nodes(), before) << flight;
        EXPECT_EQ(count_drones_used(nullptr), drones_before) << flight;
        // The written deck must match too, so that a flight leaves no trace in the saved mission.
        EXPECT_EQ(test_support::write_deck(carrier), saved) << flight;
    }
}

TEST_F(control, a_mission_without_a_carrier_sets_up_no_deck)
{
    carrier_mission_carrier_data[0].carrier = nullptr;
    initialise_carrier_controller_data();
    EXPECT_EQ(deck.carrier, nullptr);
    EXPECT_EQ(deck.crew[0].drone, nullptr);
    EXPECT_EQ(user_drone_carrier_data.target_y, 51200);
    EXPECT_EQ(user_drone_aircraft_specific_data.catapult, -1);
    int32_t s, h, x, y;
    // Only the return value counts here: the four outputs start uninitialised and must not be read
    // when the answer is 0.
    EXPECT_EQ(get_nearest_carrier_position(&s, &h, &x, &y), 0);
    deinitialise_carrier_controller_data();
}

TEST_F(control, a_carrier_of_one_waypoint_is_fatal)
{
    test_support::add_route(carrier, {{1, sea, sea, 0, 8640}});
    carrier->current_waypoint = carrier->first_waypoint;
    // A death test runs its statement in a child process, so the exit does not end the test run.
    // The pattern is a regular expression, hence the escaped brackets, question marks and full
    // stop.
    EXPECT_EXIT(initialise_aircraft_carrier(carrier), testing::ExitedWithCode(255),
                "all drones must have two, \\(thats 2, II\\) waypoints each, otherwise they will lose they're way "
                "won't they\\? So be a good girl and give that nice drone another waypoint\\.");
}

TEST_F(control, the_carrier_starts_on_its_first_waypoint_facing_the_second)
{
    sail_route({{1, sea, sea, 0, 8640}, {2, sea + mile, sea, 0, 8640}});
    EXPECT_EQ(carrier->position.x, sea);
    // A full circle is 2^32, so 0x40000000 is a quarter turn: east, towards the second waypoint at
    // a larger x.
    EXPECT_EQ(carrier->heading, 0x40000000u);
    EXPECT_EQ(carrier->current_waypoint, carrier->first_waypoint->next);
    EXPECT_EQ(carrier->speed, 0);           // taken from the waypoint on its first step
    do_carrier_control(carrier);
    // A ship stands on the water, so the fly-to law holds it to half its row's maximum speed.
    EXPECT_EQ(carrier->speed, water_drone_characteristics[get_drone_header_ship_type(1250)][4] / 2);
    EXPECT_EQ(deck.initialised, 1);
    EXPECT_EQ(carrier_model_3d, &carrier->object);
}

TEST_F(control, only_the_decks_own_carrier_of_shape_1250_is_run)
{
    // This drone has the right shape but is not the carrier the deck belongs to, so the shape
    // check passes and the lookup of the deck data fails.
    drone_record* other = test_support::make_drone(other_task, 1250);
    EXPECT_EXIT(do_carrier_control(other), testing::ExitedWithCode(255),
                "Can't find aircraft carrier data for aircraft carrier being processed.");
    // The deck's own carrier now gets a wrong shape. It is still usable because the first fatal
    // call ended only its child process.
    set_drone_object_number(carrier, 453);
    EXPECT_EXIT(do_carrier_control(carrier), testing::ExitedWithCode(255),
                "Drone is not an aircraft carrier \\( .*, 453 \\)");
}

TEST_F(control, a_player_starting_on_deck_has_catapult_3_and_goes_from_22_to_23_in_the_first_step)
{
    sail_route({{1, sea, sea, 0, 8640}, {2, sea + mile, sea, 0, 8640}});
    // On deck with nobody taxiing, the player passes through 22 to 23 in one step. With a taxi
    // count of 2 the state stays at 22, though catapult 3 is already given. Off the deck there is
    // no state and no catapult, and the prevention flag is set.
    struct { int32_t on_deck, taxiing, state, catapult, prevention; } cases[] = {
        {1, 0, 23, 3, 0}, {1, 2, 22, 3, 0}, {0, 0, 0, -1, 1}};
    for (auto& c : cases) {
        // Clearing this makes the next step repeat the flight-start choice; otherwise only the
        // first case would exercise it.
        deck.initialised = 0;
        deck.taxi_count = c.taxiing;
        user_drone_carrier_data.state = 0;
        user_drone_aircraft_specific_data.catapult = -1;
        skarn_on_carrier = c.on_deck;
        do_carrier_control(carrier);
        EXPECT_EQ(user_drone_carrier_data.state, c.state) << c.on_deck << " " << c.taxiing;
        EXPECT_EQ(user_drone_aircraft_specific_data.catapult, c.catapult);
        EXPECT_EQ(special_prevention_flag, c.prevention);
    }
    skarn_on_carrier = 1;
    deck.initialised = 0;
    deck.taxi_count = 0;
    user_drone_carrier_data.state = 0;
    do_carrier_control(carrier);
    // Moving on to 23 counts the player among those taxiing.
    EXPECT_EQ(deck.taxi_count, 1);
    do_carrier_control(carrier);                 // 23: the player's director comes
    EXPECT_EQ(user_drone_carrier_data.state, 3);
    // Crew 12 is the first of the four at catapult 3, and the two slots now refer to each other:
    // the player's partner is 12 and the crew member's is player_dependency.
    EXPECT_EQ(user_drone_carrier_data.partner, 12);
    EXPECT_EQ(deck.crew[12].partner, player_dependency);
    EXPECT_EQ(deck.crew[12].state, 15);
    EXPECT_EQ(user_drone_carrier_data.target_x, deck.catapults[3].hold_x);
    EXPECT_EQ(user_drone_carrier_data.target_y, deck.catapults[3].hold_y);
    // A wingman set up on the deck resets the player's state.
    put_aircraft(5, player_task);
    get_free_catapult(&deck, 0, 5);
    EXPECT_EQ(user_drone_carrier_data.state, 0);
    // The flag is global, so it is put back to keep the player off the deck afterwards.
    skarn_on_carrier = 0;
}

TEST_F(control, leaving_the_deck_and_coming_back_asks_for_a_parking_space)
{
    sail_route({{1, sea, sea, 0, 8640}, {2, sea + mile, sea, 0, 8640}});
    skarn_on_carrier = 1;
    // This step aboard is needed first, since the parking request comes from the change from on
    // deck to off deck.
    do_carrier_control(carrier);
    // Raised by hand so that the check below can see leaving the deck lower it.
    deck.catapults[3].deflector_up = 1;
    skarn_on_carrier = 0;
    do_carrier_control(carrier);
    // Leaving only sets the tag; the request itself is made on the first step back aboard, which
    // clears the tag again.
    EXPECT_EQ(user_drone_parking_tag, 1);
    EXPECT_EQ(deck.catapults[3].deflector_up, 0);
    skarn_on_carrier = 1;
    do_carrier_control(carrier);
    // 27 on the first step back, and at once on to its director with the free space.
    EXPECT_EQ(user_drone_parking_tag, 0);
    // The return state is where the player falls back to if the director finds the space taken, as
    // happens at the end of this test.
    EXPECT_EQ(user_drone_carrier_data.return_state, 27);
    EXPECT_EQ(user_drone_carrier_data.state, 23);
    EXPECT_EQ(user_drone_aircraft_specific_data.parking_space, 1);
    do_carrier_control(carrier);
    EXPECT_EQ(user_drone_carrier_data.state, 3);
    // Bit 0 of the flags marks the space as taken.
    EXPECT_EQ(deck.parking_spaces[1].flags & 1, 1);
    // The space is taken now: a second request is undone.
    user_drone_carrier_data.state = 23;
    // The player still holds parking space 1, whose bit is now set, so the repeated request fails:
    // the state drops back to 27 and director 12 is released.
    do_carrier_control(carrier);
    EXPECT_EQ(user_drone_carrier_data.state, 27);
    EXPECT_EQ(deck.crew[12].partner, -1);
    skarn_on_carrier = 0;
}

TEST_F(control, a_landed_aircraft_takes_slot_0_then_the_first_free_and_its_place_on_deck)
{
    sail_route({{1, sea, sea, 0, 8640}, {2, sea + mile, sea, 0, 8640}});
    carrier->heading = degrees(30);
    // The landing flag makes the first aircraft take slot 0. Handing it over ends the landing, so
    // the later ones search for a free slot.
    deck.landing_in_progress = 1;
    struct { double range_ft, bearing; int32_t slot; } cases[] = {
        {100, 0, 0}, {300, 75, 2}, {1000, 200, 3}, {37, 330, 4}};
    // Slot 1 is filled beforehand, so after slot 0 the search must skip it and give 2, 3 and 4.
    put_aircraft(1, other_task);
    for (auto& c : cases) {
        // Bearings run clockwise from +y, so sine gives x and cosine gives y: 100 ft at bearing 0
        // is 25600 units along y.
        const double b = c.bearing * 3.14159265358979 / 180;
        drone_record* a = test_support::make_drone(other_task, 453, sea + static_cast<int32_t>(std::lround(c.range_ft * 256 * std::sin(b))),
                                                   sea + static_cast<int32_t>(std::lround(c.range_ft * 256 * std::cos(b))));
        a->heading = degrees(50);
        a->current_waypoint = test_support::add_carrier_waypoint(a, 19, carrier);
        EXPECT_EQ(pass_control_to_carrier(a), 0);
        const carrier_object_slot& s = deck.aircraft[c.slot];
        ASSERT_EQ(s.drone, a) << c.slot;
        const double dx = a->position.x - static_cast<double>(carrier->position.x), dy = a->position.y - static_cast<double>(carrier->position.y);
        // Taking the ship's 30 degrees off the world bearing gives the bearing in deck axes. The
        // arguments of atan2 are swapped because the angle is measured from y, not x.
        const double r = std::sqrt(dx * dx + dy * dy), relative = std::atan2(dx, dy) - 30 * 3.14159265358979 / 180;
        // The tolerance grows with range: at 100 ft it is 25600 / 1500 + 2, about 19 units.
        EXPECT_NEAR(s.deck_x, r * std::sin(relative), r / 1500 + 2) << c.slot;
        EXPECT_NEAR(s.deck_y, r * std::cos(relative), r / 1500 + 2) << c.slot;
        EXPECT_EQ(s.state, 38);
        EXPECT_EQ(s.small_zone.owner, &s);
        EXPECT_GE(s.zone_slot, 2);
        // The heading becomes relative to the deck: 50 degrees in the world less the ship's 30
        // leaves 20.
        EXPECT_EQ(a->heading, degrees(20));
        EXPECT_NE(a->object.flags & instance_deck_attached, 0u);
    }
    EXPECT_EQ(deck.parking_in_progress, 1);
    EXPECT_EQ(deck.landing_in_progress, 0);
}

TEST_F(control, a_33rd_landed_aircraft_is_fatal)
{
    sail_route({{1, sea, sea, 0, 8640}, {2, sea + mile, sea, 0, 8640}});
    // Every slot is filled, so the next landed aircraft is one too many.
    for (int i = 0; i < deck_aircraft_slots; ++i)
        put_aircraft(i, other_task);
    drone_record* a = test_support::make_drone(other_task, 453, sea, sea);
    a->current_waypoint = test_support::add_carrier_waypoint(a, 19, carrier);
    EXPECT_EXIT(pass_control_to_carrier(a), testing::ExitedWithCode(255), "Too many dynamic aircraft on this carrier\\.");
    drone_record* lost = test_support::make_drone(other_task, 453, sea, sea);
    // This waypoint has the landing type 19 but names no carrier. The deck is still full here, so
    // the different message shows that the carrier is looked up before a slot is sought.
    lost->current_waypoint = test_support::add_route(lost, {{19, 0, 0, 0}});
    EXPECT_EXIT(pass_control_to_carrier(lost), testing::ExitedWithCode(255), "Unknown carrier to pass control of aircraft to!");
}

namespace {

// Lists the route in order, so an index here is the same place number that next_after_reaching
// returns.
std::vector<waypoint_record*> route_of(drone_record* d)
{
    std::vector<waypoint_record*> v;
    for (waypoint_record* w = d->first_waypoint; w; w = w->next)
        v.push_back(w);
    return v;
}

} // namespace

TEST_F(control, the_target_rule_turns_back_short_of_a_target_twenty_minutes_ahead_unless_landing)
{
    // 0 start, 1 and 3 Turning, 2 reached, 3 Target, 4 and 5 Turning; the player nearest 5.
    sail_route({{1, sea, sea, 0, 8640}, {2, sea + mile, sea, 0, 8640}, {1, sea + 2 * mile, sea, 0, 8640},
                {4, sea + 3 * mile, sea, 0, 8640}, {2, sea + 4 * mile, sea, 0, 8640}, {2, sea + 5 * mile, sea, 0, 8640}});
    // The player stands at waypoint 5, which makes it the nearest of the type 2 waypoints 1, 4 and
    // 5.
    player_view.x = sea + 5 * mile;
    player_view.y = sea;
    const std::vector<waypoint_record*> w = route_of(carrier);
    // The limit is 240000 ticks, 20 minutes at 200 a second, and it is inclusive: 240000 ahead
    // diverts to 5, while 240001 carries on to the target at 3. A landing under way also keeps the
    // ship going to 3.
    struct { int32_t ahead, landing, expected; } cases[] = {
        {240000, 0, 5}, {240001, 0, 3}, {240000, 1, 3}, {0, 0, 5}};
    for (auto& c : cases) {
        w[2]->arrival_time = 1000;
        // The rule compares the two arrival times, so only their difference matters, not the
        // clock.
        w[3]->arrival_time = 1000 + c.ahead;
        EXPECT_EQ(next_after_reaching(w[2], c.landing), c.expected) << c.ahead << " " << c.landing;
    }
}

TEST_F(control, past_the_target_a_landing_twenty_minutes_on_turns_back_to_the_nearest_turn_before_it)
{
    sail_route({{2, sea, sea, 0, 8640}, {2, sea + mile, sea, 0, 8640}, {4, sea + 2 * mile, sea, 0, 8640},
                {1, sea + 3 * mile, sea, 0, 8640}, {1, sea + 4 * mile, sea, 0, 8640}});
    // The player is at the start of the route, so the nearest type 2 waypoint before the target is
    // 0.
    player_view.x = sea;
    player_view.y = sea;
    const std::vector<waypoint_record*> w = route_of(carrier);
    // Time is counted from the arrival at the target, waypoint 2, to that at waypoint 3, where the
    // ship now is.
    w[2]->arrival_time = 1000;
    // Here the limit works the other way: from 240000 ticks on, a landing sends the ship back to
    // 0. One tick less, or no landing, lets it go on to 4.
    struct { int32_t after, landing, expected; } cases[] = {
        {240000, 1, 0}, {239999, 1, 4}, {240000, 0, 4}};
    for (auto& c : cases) {
        w[3]->arrival_time = 1000 + c.after;
        EXPECT_EQ(next_after_reaching(w[3], c.landing), c.expected) << c.after << " " << c.landing;
    }
}

TEST_F(control, at_the_end_of_its_route_the_carrier_loops_unless_its_first_speed_is_0)
{
    for (int32_t first_speed : {8640, 0}) {
        // The second round needs an empty route, since the speed of the first waypoint is what it
        // varies. The loop ends because delete_waypoint moves first_waypoint on.
        while (carrier->first_waypoint)
            delete_waypoint(carrier->first_waypoint);
        sail_route({{1, sea, sea, 0, first_speed}, {1, sea + mile, sea, 0, 8640}, {1, sea + mile, sea + mile, 0, 8640}});
        waypoint_record* last = get_last_waypoint(carrier->first_waypoint);
        // With the clock at 500, a delay of 6000 ticks gives a start time of 6500 if the ship
        // waits at its last waypoint.
        last->delay_time = 6000;
        game_clock_time = 500;
        next_after_reaching(last, 0);
        if (first_speed) {
            EXPECT_EQ(carrier->current_waypoint, carrier->first_waypoint);
            EXPECT_LT(carrier->start_time, 6500) << "no wait when it starts again";
        } else {
            EXPECT_EQ(carrier->current_waypoint, last);
            EXPECT_EQ(carrier->start_time, 6500);
        }
        // Each sail_route sets up the deck data anew, so the previous set-up is taken down before
        // the next round.
        deinitialise_carrier_controller_data();
    }
}

TEST_F(control, landing_traffic_ends_for_the_player_on_the_reset_and_for_others_off_their_landing_waypoints)
{
    drone_record* ai = test_support::make_drone(other_task, 453);
    // While the aircraft's current waypoint is of type 19 the landing stays open; changing that
    // type below is enough to end it.
    ai->current_waypoint = test_support::add_carrier_waypoint(ai, 19, carrier);
    deck.landing_in_progress = 1;
    deck.landing_aircraft = ai;
    update_landing_drone(&deck);
    EXPECT_EQ(deck.landing_in_progress, 1);
    ai->current_waypoint->type = 1;
    update_landing_drone(&deck);
    EXPECT_EQ(deck.landing_in_progress, 0);
    EXPECT_EQ(deck.landing_aircraft, nullptr);

    // The player's drone is given no landing waypoint, yet its landing stays open: only the reset
    // flag ends it.
    drone_record* player = test_support::make_drone(player_task, 1318);
    deck.landing_in_progress = 1;
    deck.landing_aircraft = player;
    update_landing_drone(&deck);
    EXPECT_EQ(deck.landing_in_progress, 1);
    carrier_data_landing_reset = 1;
    update_landing_drone(&deck);
    EXPECT_EQ(deck.landing_in_progress, 0);
    // The flag is used up by the landing it ends, so it cannot also end the next one.
    EXPECT_EQ(carrier_data_landing_reset, 0);
}

TEST_F(control, the_landing_request_handshake_clears_the_landing_area_first)
{
    initialise_carrier_zones(0);
    deck.crew[0].drone = test_support::make_drone(other_task, 1307);
    deck.crew[0].deck_x = -10000;           // in the angled landing area
    deck.crew[0].deck_y = -30000;
    // The first call only lodges the request and answers 0; the caller has to ask again once the
    // deck has been cleared.
    EXPECT_EQ(get_preparing_for_landing(), 0);
    EXPECT_EQ(deck.landing_requested, 1);
    process_landing_preparations(&deck);
    EXPECT_EQ(deck.deck_clear, 0);
    // State 37 sends the crew member out of the landing area, to a target 51200 units, or 200 ft,
    // to the side.
    EXPECT_EQ(deck.crew[0].state, 37);
    EXPECT_EQ(deck.crew[0].target_x, 51200);
    // Still walking out, the crew member is in motion and the deck is not clear yet.
    deck.crew[0].deck_x = 51200;
    // The crew member is moved by hand while its state stays at 37, so being outside the area is
    // not enough to clear the deck.
    deck.crew[0].deck_y = 0;
    process_landing_preparations(&deck);
    EXPECT_EQ(deck.deck_clear, 0);
    deck.crew[0].state = 0;             // out of the area and idle again
    process_landing_preparations(&deck);
    EXPECT_EQ(deck.deck_clear, 1);
    // Clearing the deck also withdraws the request, and the next call of get_preparing_for_landing
    // then answers 1.
    EXPECT_EQ(deck.landing_requested, 0);
    EXPECT_EQ(get_preparing_for_landing(), 1);
}

TEST_F(control, a_deck_object_moves_by_its_velocity)
{
    carrier_object_slot& s = deck.aircraft[0];
    put_aircraft(0, other_task, 1000, 2000);
    // 2560 units a second is 10 ft a second, so half a second moves the object 1280 units on each
    // axis.
    s.drone->velocity[0] = 2560;
    s.drone->velocity[1] = -2560;
    s.target_x = 1000 + 2560 * 4;
    s.target_y = 2000;
    // 0x7FFFFFFF stands for one second in delta_time.
    delta_time = 0x7FFFFFFF / 2;        // half a second
    move_carrier_based_ground_drone(&s);
    EXPECT_EQ(s.deck_x, 1000 + 1280);
    // The object follows its velocity and not its target: y drops to 720 although the target's y
    // is 2000.
    EXPECT_EQ(s.deck_y, 2000 - 1280);
    // The distance is taken after the move: 8960 along x and 1280 along y, about 9051 units.
    EXPECT_NEAR(s.drone->distance_to_waypoint, std::hypot(2560 * 4 - 1280, 1280), 1);
}

TEST_F(control, the_deck_test_takes_all_three_wheels_on_the_outline_and_follows_the_ships_heading)
{
    deck.carrier = carrier;
    initialise_carrier_zones(0);
    test_support::add_route(carrier, {{1, sea, sea, 0, 8640}, {1, sea, sea + mile, 0, 8640}});
    // The deck start and the point off the starboard edge are each tried at two headings, so an
    // answer that forgot to turn with the ship would show.
    struct { double heading; int32_t deck_x, deck_y, on; } cases[] = {
        {0, -103 * 256, -330 * 256, 1},     // the deck start
        {90, -103 * 256, -330 * 256, 1},
        {0, 0, 0, 1},
        {0, 30107 + 2560 + 1280, 0, 0},     // 10 ft off the starboard edge amidships: inside the radius
        {135, 30107 + 2560 + 1280, 0, 0},
        {0, 0, 160000, 0},                  // beyond the bow
    };
    for (auto& c : cases) {
        carrier->position.x = carrier->position.y = sea;
        carrier->heading = degrees(c.heading);
        // No carrier step runs here, so the matrix has to be rebuilt by hand whenever the heading
        // changes.
        get_skew_only_transformation_matrix(carrier->heading, carrier->position.matrix);
        vec3d on_deck{c.deck_x, c.deck_y, 0}, world;
        // Turns the deck offset into world axes; adding the ship's position then gives the
        // player's place.
        mat_mul_brannock(carrier->position.matrix, &on_deck, &world);
        player_view.x = sea + world.x;
        player_view.y = sea + world.y;
        player_view.z = 16640;
        // The player faces the same way as the ship, which keeps the wheels in the same places on
        // the deck at every heading.
        std::copy(carrier->position.matrix, carrier->position.matrix + 9, player_view.matrix);
        // The outputs start at -1, so one that was left unwritten would fail the checks below.
        int32_t speed = -1, heading = -1, x = -1, y = -1;
        EXPECT_EQ(get_nearest_carrier_position(&speed, &heading, &x, &y), c.on) << c.heading << " " << c.deck_x;
        if (c.on) {
            EXPECT_EQ(speed, 8640);
            EXPECT_EQ(static_cast<binary_angle>(heading), carrier->heading);
            EXPECT_EQ(x, sea);
        }
    }
}
