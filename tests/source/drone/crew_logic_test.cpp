// tests/source/drone/crew_logic_test.cpp
#include "source/drone/crew_logic.h"

#include <gtest/gtest.h>

#include "source/avionics/cockpit.h"
#include "source/avionics/avionics.h"
#include "source/drone/deck_collisions.h"
#include "source/drone/deck_crew.h"
#include "source/drone/deck_paths.h"
#include "source/drone/deck_planes.h"
#include "source/drone/humans.h"
#include "tests/support/carrier_deck_setup.h"

using namespace skarn;
using test_support::degrees;

namespace {

// Runs single steps of process_human on one crew member at a time and checks what it decides:
// wait, walk, signal, turn an aircraft or step aside. A test places crew and aircraft with the two
// helpers, sets its conditions, and reads the result in two places: the deck's crew slot for the
// state of the job, and the human record for the action being played. Much of the input is global,
// so SetUp gives it a known start, and TearDown empties the routes before the base fixture's own
// teardown.
struct crew_logic : test_support::carrier_deck_fixture {
    carrier_deck_record& deck = carrier_contents;
    void SetUp() override
    {
        carrier_deck_fixture::SetUp();
        deck_polygon_point outline[deck_polygon_points];
        set_up_deck_polygon(&deck, outline);
        initialise_carrier_zones(0);
        carrier->heading = 0;
        cockpit_display_values.heading = 0;
        skarn_on_carrier = 0;
        Jumped_To_Catapult = 0;
        my_little_hack = 0;
        // With the clock at 5000 and the crew's start time at 0, directors may act at once; a test
        // that wants them to wait moves the start time past the clock.
        game_clock_time = 5000;
        bloke_counter = 0;
        deck.landing_in_progress = 0;
        user_drone_carrier_data.deck_x = user_drone_carrier_data.deck_y = 0;
    }
    void TearDown() override
    {
        skarn_on_carrier = 0;
        reset_movement_path(&user_drone_carrier_data.route);
        user_drone_carrier_data.flags = 0;
        user_drone_carrier_data.state = 0;
        user_drone_aircraft_specific_data.catapult = -1;
        for (carrier_object_slot& a : deck.aircraft)
            reset_movement_path(&a.route);
        for (carrier_object_slot& c : deck.crew)
            reset_movement_path(&c.route);
        carrier_deck_fixture::TearDown();
    }
    // Crew n and station n belong together, so both are filled. The target and route are left as
    // they were, and a test that needs them sets them after this call.
    human_record* put_crew(int32_t n, int32_t x, int32_t y, int32_t state, int32_t stage, int32_t partner = -1)
    {
        drone_record* d = test_support::make_drone(other_task, 1307);
        carrier_object_slot& c = deck.crew[n];
        c.drone = d;
        c.deck_x = x;
        c.deck_y = y;
        c.state = state;
        c.partner = partner;
        c.zone_slot = -1;
        d->object.flags |= instance_drawable;
        deck.stations[n].stage = stage;
        deck.stations[n].flags = 0;
        deck.stations[n].struck = 0;
        return get_human_record(d);
    }
    // The slot's old route is kept, so a test that uses a slot more than once has to reset it.
    carrier_object_slot& deck_aircraft(int32_t slot, int32_t x, int32_t y, double heading)
    {
        put_aircraft(slot, other_task, x, y)->heading = degrees(heading);
        carrier_object_slot& a = deck.aircraft[slot];
        a.zone_slot = -1;
        a.state = 3;
        deck.aircraft_data[slot].catapult = -1;
        deck.aircraft_data[slot].parking_space = -1;
        return a;
    }
};

} // namespace

TEST_F(crew_logic, a_director_waits_for_the_crews_start_time)
{
    deck_aircraft(2, 0, 40000, 0);
    human_record* h = put_crew(0, 20000, 20000, 15, 1, 2);
    bloke_counter = game_clock_time + 1;
    process_human(&deck, 0);
    EXPECT_EQ(deck.crew[0].state, 15);
    EXPECT_EQ(h->action_state, 0);
    EXPECT_EQ(deck.crew[0].route.first_point, nullptr) << "no plan yet";
    bloke_counter = game_clock_time;
    process_human(&deck, 0);
    EXPECT_EQ(h->action_state, 2) << "walks out in front of the aircraft";
    EXPECT_NE(deck.crew[0].route.first_point, nullptr);
}

TEST_F(crew_logic, a_director_already_before_the_nose_only_turns_to_face_the_aircraft)
{
    deck_aircraft(2, 0, 30000, 0);
    human_record* h = put_crew(0, 2000, 50000, 15, 1, 2);      // 20 ft ahead, a little to starboard
    // The aircraft bears about 186 degrees from him, so heading 0 turns his back on it. He counts
    // as arrived at once, but stays in state 15 until he faces it.
    deck.crew[0].drone->heading = 0;                            // looking forward, away from it
    process_human(&deck, 0);
    EXPECT_EQ(deck.crew[0].route.first_point, nullptr) << "no walk";
    EXPECT_EQ(h->action_state, 11);
    EXPECT_NE(h->flags & human_flag_arrived, 0u);
    EXPECT_EQ(deck.crew[0].state, 15);
    // Facing it (the human model has turned him), he gives the attention signal next.
    deck.crew[0].drone->heading = deck_bearing(2000, 50000, 0, 30000);
    process_human(&deck, 0);
    EXPECT_EQ(deck.crew[0].state, 16);
}

TEST_F(crew_logic, crew_12_and_13_step_aside_at_25_ft_and_the_others_at_45)
{
    skarn_on_carrier = 1;
    // The player stands at 0, 0 from SetUp, so the second number is the distance in 1/256 ft. Both
    // limits are inclusive: 6400 is 25 ft and 11520 is 45 ft. Stage 30 marks stepping aside.
    struct { int32_t crew, distance, aside; } cases[] = {
        {12, 6400, 1}, {12, 6401, 0}, {13, 6400, 1}, {13, 6600, 0}, {4, 11520, 1}, {4, 11521, 0}, {1, 9000, 1},
    };
    for (auto c : cases) {
        put_crew(c.crew, 0, c.distance, 0, 0);
        process_human(&deck, c.crew);
        EXPECT_EQ(deck.stations[c.crew].stage == 30, c.aside == 1) << c.crew << " at " << c.distance;
    }
}

TEST_F(crew_logic, a_route_ending_on_the_deck_circuit_goes_on_round_it)
{
    // Each case starts with the aircraft on the only point of its route, so the director must pick
    // the next corner. In feet the circuit runs 100, 200 to -100, 200, crosses to 90, -200, goes
    // on to -100, -200 and crosses back.
    struct { int32_t from[2], to[2]; } circuit[] = {
        {{100, 200}, {-100, 200}}, {{-100, 200}, {90, -200}}, {{90, -200}, {-100, -200}}, {{-100, -200}, {100, 200}}};
    for (auto c : circuit) {
        carrier_object_slot& a = deck_aircraft(3, c.from[0] * 256, c.from[1] * 256, 0);
        a.destination_x = a.target_x = c.from[0] * 256;
        a.destination_y = a.target_y = c.from[1] * 256;
        // Slot 3 serves each case in turn; without the reset the previous case's point would still
        // be first and be taken as the current one.
        reset_movement_path(&a.route);
        append_path_point(&a.route, a.deck_x, a.deck_y, nullptr);
        a.current_route_point = a.route.first_point;
        a.flags = 2;
        put_crew(4, a.deck_x + 5000, a.deck_y + 20000, 18, 1, 3);
        process_human(&deck, 4);
        EXPECT_EQ(a.destination_x, c.to[0] * 256) << c.from[0] << "," << c.from[1];
        EXPECT_EQ(a.destination_y, c.to[1] * 256) << c.from[0] << "," << c.from[1];
    }
}

TEST_F(crew_logic, at_a_station_within_5_ft_counts_as_arrived)
{
    struct { int32_t distance, action; } cases[] = {{1280, 0}, {1281, 2}};
    for (auto c : cases) {
        human_record* h = put_crew(5, 0, 0, 28, 0);
        deck.crew[5].target_x = c.distance;
        deck.crew[5].target_y = 0;
        process_human(&deck, 5);
        EXPECT_EQ(h->action_state, c.action) << c.distance;
    }
}

TEST_F(crew_logic, crew_9s_first_launch_signal_readies_the_players_crew_without_advancing_the_queue)
{
    deck_aircraft(3, -18078, -31593, 0);
    deck.catapults[2].queue[0] = 6;
    deck_aircraft(6, 0, 0, 0).state = 0;
    human_record* h = put_crew(9, -40 * 256, -60 * 256, 25, 0, 3);
    h->action_state = 17;
    h->move_state = 0;          // the signal's animation has ended
    // These globals choose the branch, and SetUp does not touch them. The signal clears
    // my_first_time and sets last_plane, and crew 13 to 15 get their stages while aircraft 6 keeps
    // its place at the head of the queue.
    my_first_time = 1;
    handle_the_two_wingman_case = 0;
    last_plane = 0;
    process_human(&deck, 9);
    EXPECT_EQ(last_plane, 1);
    EXPECT_EQ(my_first_time, 0);
    EXPECT_EQ(deck.catapults[2].queue[0], 6) << "not advanced";
    EXPECT_EQ(deck.aircraft[6].state, 0);
    EXPECT_EQ(deck.stations[13].stage, 3);
    EXPECT_EQ(deck.stations[14].stage, 1);
    EXPECT_EQ(deck.stations[15].stage, 1);
    EXPECT_EQ(deck.stations[9].stage, 1) << "the player has no catapult yet: it counts as free";
}

TEST_F(crew_logic, the_signalled_turn_is_limited_per_step_and_astern_means_180_degrees)
{
    // Time is a Q31 fraction of a second, so 0.01 s is 21474836. A quarter of that, rounded, is
    // 5368709 units or 0.45 degrees for the player. For an aircraft, 20 degrees is 238609294,
    // which scaled by the same fraction gives about 2386093, or 0.2 degrees.
    delta_time = static_cast<int32_t>(0.01 * 0x7FFFFFFF);
    const binary_angle player_limit = static_cast<binary_angle>((int64_t{delta_time} + 2) / 4);
    const binary_angle plane_limit = static_cast<binary_angle>(q31_mul(238609294, delta_time));
    EXPECT_NEAR(player_limit, 0.45 * angle_per_degree, 2) << "45 degrees a second";
    EXPECT_NEAR(plane_limit, 0.2 * angle_per_degree, 2) << "20 degrees a second";
    // The player, directed by crew 12, the target straight astern on the same x.
    carrier_object_slot& u = user_drone_carrier_data;
    u.deck_x = -20000;
    u.deck_y = -40000;
    u.target_x = -20000;
    u.target_y = -100000;
    append_path_point(&u.route, u.deck_x, u.deck_y, nullptr);
    append_path_point(&u.route, u.target_x, u.target_y, nullptr);
    u.current_route_point = u.route.first_point->next;
    u.flags = 2;
    user_drone_aircraft_specific_data.catapult = 3;
    // Partner 31 stands for the player, whose record lies outside the deck's aircraft slots.
    human_record* h = put_crew(12, -10000, -60000, 18, 1, 31);
    process_human(&deck, 12);
    EXPECT_EQ(user_drone_required_heading, 0x80000000u);
    // Half a turn is equally far both ways, so either turn signal is accepted.
    EXPECT_TRUE(h->action_state == 13 || h->action_state == 14);
    EXPECT_EQ(deck.stations[12].turn_step, player_limit);
    // A deck aircraft asked to turn right a quarter turn.
    carrier_object_slot& a = deck_aircraft(4, 0, 0, 0);
    a.target_x = 30000;
    a.target_y = 0;
    append_path_point(&a.route, 0, 0, nullptr);
    append_path_point(&a.route, 30000, 0, nullptr);
    a.current_route_point = a.route.first_point->next;
    a.flags = 2;
    h = put_crew(0, 10000, 20000, 18, 1, 4);
    process_human(&deck, 0);
    EXPECT_EQ(h->action_state, 14);
    EXPECT_EQ(deck.stations[0].turn_step, plane_limit);
    // Headings grow clockwise from +y, so a target along +x is a quarter of 2^32. The desired
    // heading holds the full turn, while turn_step limits one step: at 0.2 degrees each, these 90
    // degrees need about 450 steps.
    EXPECT_EQ(a.drone->desired_heading, 0x40000000u);
}
