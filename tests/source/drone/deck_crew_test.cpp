// tests/source/drone/deck_crew_test.cpp
#include "source/drone/deck_crew.h"

#include <gtest/gtest.h>

#include "source/avionics/cockpit.h"
#include "source/avionics/avionics.h"
#include "source/avionics/faults.h"
#include "source/drone/deck_collisions.h"
#include "source/drone/humans.h"
#include "source/drone/steam.h"
#include "source/models/engine_faults.h"
#include "tests/support/carrier_deck_setup.h"

using namespace skarn;
using test_support::degrees;

namespace {

// Each test works on the global deck record through deck. The ship and cockpit headings start at 0
// and the player's aircraft at the deck origin, so until a test changes them a crew member's deck
// coordinates are also his offset from that aircraft.
struct deck_crew : test_support::carrier_deck_fixture {
    carrier_deck_record& deck = carrier_contents;
    void SetUp() override
    {
        carrier_deck_fixture::SetUp();
        deck_polygon_point outline[deck_polygon_points];
        set_up_deck_polygon(&deck, outline);
        carrier->heading = 0;
        cockpit_display_values.heading = 0;
        user_drone_carrier_data.deck_x = user_drone_carrier_data.deck_y = 0;
        carrier_accident = 0;
        skarn_faults.ingestion[0] = skarn_faults.ingestion[1] = 0;
    }
    // The player's slot, the cockpit heading and the accident flag are globals, so what a test
    // leaves in them, such as state 22 from the queue test, would carry over into the next one.
    void TearDown() override
    {
        user_drone_carrier_data.deck_x = user_drone_carrier_data.deck_y = 0;
        user_drone_carrier_data.state = 0;
        cockpit_display_values.heading = 0;
        carrier_accident = 0;
        carrier_deck_fixture::TearDown();
    }
    // Fills only the drone, position and state of crew slot n, with a new drone on every call. The
    // partner, the target and the entry in stations keep their old values, so a test that depends
    // on struck, stage or fall_angle sets them itself. The drawable flag is set so that a test can
    // see the crew member being hidden.
    drone_record* put_crew(int32_t n, int32_t x, int32_t y, int32_t state = 0)
    {
        drone_record* d = test_support::make_drone(other_task, 1307);
        carrier_object_slot& c = deck.crew[n];
        c.drone = d;
        c.deck_x = x;
        c.deck_y = y;
        c.state = state;
        d->object.flags |= instance_drawable;
        return d;
    }
};

} // namespace

TEST_F(deck_crew, walk_faster_the_nearer_they_are_to_the_players_aircraft)
{
    // Distances are in units of 256 to the foot. The speed is 1100 / whole feet * 432: at 10 ft
    // 110 * 432 = 47520. Less than a foot counts as one, so 128 and 0 both give 475200. At 56 ft
    // the formula would give 19 * 432 = 8208, but the speed does not drop below the 8640 reached
    // at 55 ft.
    struct { int32_t distance, speed; } cases[] = {
        {56 * 256, 8640}, {55 * 256, 1100 / 55 * 432}, {10 * 256, 47520}, {128, 475200}, {0, 475200}};
    put_crew(4, 0, 0);
    for (auto c : cases) {
        deck.crew[4].deck_y = c.distance;
        EXPECT_EQ(set_the_bloke_speed(&deck, 4), c.speed) << c.distance;
    }
}

TEST_F(deck_crew, are_in_motion_in_any_state_but_0_and_34)
{
    put_crew(0, 0, 0, 0);
    put_crew(7, 0, 0, 34);
    EXPECT_EQ(blokes_in_motion(&deck), 0);
    deck.crew[7].state = 28;
    EXPECT_EQ(blokes_in_motion(&deck), 1);
}

TEST_F(deck_crew, the_director_of_an_aircraft)
{
    for (int32_t slot : {0, 1, 2, 3}) {
        deck.aircraft_data[slot].parking_space = -1;
        deck.aircraft_data[slot].catapult = -1;
    }
    // Slots 0 and 1 share catapult 2 and differ only in the parking space, yet expect directors 13
    // and 8, so the parking space has a say as well as the catapult. Slot 3 keeps -1 in both
    // fields and gets no director.
    deck.aircraft_data[0].parking_space = 1;
    deck.aircraft_data[0].catapult = 2;
    deck.aircraft_data[1].catapult = 2;
    deck.aircraft_data[2].catapult = 3;
    // 31 is the player's aircraft, which has no entry among the deck's aircraft, so nothing is set
    // up for it above.
    struct { int32_t aircraft, director; } cases[] = {{31, 12}, {0, 13}, {1, 8}, {2, 12}, {3, -1}};
    for (auto c : cases)
        EXPECT_EQ(assign_human_to_aircraft(&deck, c.aircraft), c.director) << c.aircraft;
}

TEST_F(deck_crew, check_the_angle_takes_both_ends_and_wraps_past_the_half_turn)
{
    // Angles are unsigned and wrap at a full turn, so 0u - ten is 10 degrees on the other side of
    // 0.
    const binary_angle ten = 10 * angle_per_degree;
    // The limit itself passes and one unit more fails, on both sides. The rows about 0x80000000
    // repeat this at the half turn, where a signed reading of the angles would change sign.
    struct { binary_angle a, b; int32_t expected; } cases[] = {
        {degrees(10), 0, 1}, {0u - ten, 0, 1}, {degrees(10) + 1, 0, 0}, {0u - ten - 1, 0, 0},
        {0x80000000u, 0x80000000u, 1}, {0x80000000u + ten, 0x80000000u, 1}, {0x80000000u - ten, 0x80000000u, 1},
        {0x80000000u + ten + 1, 0x80000000u, 0}, {0x80000000u - ten - 1, 0x80000000u, 0}, {0, 0x80000000u, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(check_the_angle(c.a, c.b, 10), c.expected) << c.a << " about " << c.b;
}

TEST_F(deck_crew, director_headings_with_the_one_turn_reduction)
{
    // At 11930465 units to the degree, 90 degrees is 1073741850 and a whole turn 4294967400, which
    // is 104 more than 32 bits hold. Taking off one turn therefore lowers the wrapped value by
    // 104: crew 0 on a ship heading 0 gets 1073741850 - 104 = 1073741746. For crew 4 on a ship at
    // 90 degrees, 270 + 90 wraps to 104 and is reduced to exactly 0.
    struct { binary_angle carrier; int32_t crew; binary_angle heading; } cases[] = {
        {0, 0, 1073741746u},        {0, 4, 3221225550u},        {0, 8, 3221225550u},
        {0, 12, 3221225550u},       {0, 3, 0},
        {1073741850u, 0, 2147483700u}, {1073741850u, 4, 0},     {1073741850u, 12, 0},
        {1073741850u, 3, 0},
    };
    for (auto c : cases) {
        carrier->heading = c.carrier;
        EXPECT_EQ(Get_first_director_heading(&deck, c.crew), c.heading) << c.carrier << " crew " << c.crew;
    }
    // The same 90 + 270 degrees for the signaller keeps the 104 left by the wrap.
    carrier->heading = 1073741850u;
    EXPECT_EQ(set_signal_takeoff_heading(&deck), 104u) << "no reduction for the signaller";
}

TEST_F(deck_crew, the_queue_advances_and_resets_the_group)
{
    for (int32_t slot : {5, 6, 7, 8})
        put_aircraft(slot, other_task);
    // Every crew member starts at state 18 and stage 3, values the call does not write, so a
    // changed slot stands out from an untouched one.
    for (int32_t n = 0; n < deck_crew_slots; ++n) {
        put_crew(n, 0, 0, 18);
        deck.stations[n].stage = 3;
    }
    deck.catapults[0].queue[0] = 5;
    deck.catapults[0].queue[1] = 6;
    deck.catapults[1].queue[0] = -1;
    deck.catapults[2].queue[0] = 7;
    deck.catapults[2].queue[1] = 8;
    // The argument is the second crew member of a group of four: 1 resets crew 0 to 3 and takes
    // from catapult 0's queue, 5 does so for crew 4 to 7 and catapult 1, and 9 for crew 8 to 11
    // and catapult 2. The head of the queue goes to state 22 and the rest move up, with -1 for no
    // aircraft.
    set_the_next_plane_up(&deck, 1);
    EXPECT_EQ(deck.aircraft[5].state, 22);
    EXPECT_EQ(deck.catapults[0].queue[0], 6);
    EXPECT_EQ(deck.catapults[0].queue[2], -1);
    EXPECT_EQ(deck.stations[0].stage, 1);
    EXPECT_EQ(deck.stations[1].stage, 1);
    EXPECT_EQ(deck.stations[2].stage, -1);
    EXPECT_EQ(deck.crew[3].state, 32);
    EXPECT_EQ(deck.stations[4].stage, 3) << "another group";
    set_the_next_plane_up(&deck, 5);
    EXPECT_EQ(deck.stations[5].stage, 1) << "an empty queue still resets the crew";
    EXPECT_EQ(deck.crew[7].state, 32);
    // Catapult 2: group 9 the first time brings the queue's head.
    last_plane = 0;
    // With last_plane at 0 the call serves the queue and sets it to 1, which is what sends the
    // next call for group 9 down the player's branch.
    set_the_next_plane_up(&deck, 9);
    EXPECT_EQ(deck.aircraft[7].state, 22);
    EXPECT_EQ(last_plane, 1);
    EXPECT_EQ(deck.catapults[2].queue[0], 8);
    EXPECT_EQ(deck.catapults[2].occupied, 1);
    EXPECT_EQ(deck.stations[8].stage, 1);
    EXPECT_EQ(deck.stations[10].stage, -1);
    EXPECT_EQ(deck.crew[11].state, 32);
    // The second time it readies crew 12 to 15 for the player instead.
    user_can_now_jump_to_cat = 0;
    set_the_next_plane_up(&deck, 9);
    EXPECT_EQ(deck.aircraft[8].state, 0) << "not called";
    EXPECT_EQ(user_drone_carrier_data.state, 22);
    EXPECT_EQ(user_can_now_jump_to_cat, 1);
    for (int32_t n = 12; n <= 15; ++n)
        EXPECT_EQ(deck.stations[n].stage, 1) << n;
    EXPECT_EQ(deck.crew[14].state, 32);
    // Slot 8 has left the queue although it was not called, so it is put back before group 13,
    // which draws on the same queue, is tried.
    EXPECT_EQ(deck.catapults[2].queue[0], -1);
    deck.catapults[2].queue[0] = 8;
    set_the_next_plane_up(&deck, 13);
    EXPECT_EQ(deck.aircraft[8].state, 22);
    set_the_next_plane_up(&deck, 2);        // nothing
}

TEST_F(deck_crew, the_engines_ingest_within_60_degrees_either_side)
{
    // The crew member straight ahead on the deck axes (bearing 0): r = 90 degrees - heading.
    struct { binary_angle heading; int32_t left, right; } cases[] = {
        {0x40000000u + 715827883u, 1, 0}, {0x40000000u + 715827884u, 0, 0},
        {0x40000000u - 715827883u, 0, 1}, {0x40000000u - 715827882u, 0, 1}, {0x40000000u - 715827884u, 0, 0},
        {0x40000000u, 1, 0},
    };
    for (auto c : cases) {
        // The crew member is placed afresh for every row, because an ingestion hides him and moves
        // him 5000 ft away (-1280000 / 256).
        put_crew(6, 0, 2000, 28);
        skarn_faults.ingestion[0] = skarn_faults.ingestion[1] = 0;
        carrier_accident = 0;
        cockpit_display_values.heading = c.heading;
        suck_that_bugger_up(&deck, 6);
        const bool ingested = c.left || c.right;
        EXPECT_EQ(skarn_faults.ingestion[0], c.left) << c.heading;
        EXPECT_EQ(skarn_faults.ingestion[1], c.right) << c.heading;
        EXPECT_EQ(carrier_accident, ingested ? 1 : 0);
        EXPECT_EQ(deck.crew[6].state, ingested ? 32 : 28);
        EXPECT_EQ(deck.crew[6].deck_y, ingested ? -1280000 : 2000);
        EXPECT_EQ((deck.crew[6].drone->object.flags & instance_drawable) != 0, !ingested);
    }
}

TEST_F(deck_crew, step_aside_20_ft_at_right_angles_on_the_crew_members_side_in_deck_axes)
{
    // 20 ft is 5120 units, added along the aircraft's own sideways axis. With both headings at 0
    // that axis is deck x, so 2560 becomes 7680 and y stays. With the aircraft alone turned to 90
    // degrees it is deck y. Turning ship and aircraft together changes nothing, since only the
    // difference between the headings counts.
    struct { double carrier, player; int32_t x, y, tx, ty; } cases[] = {
        {0, 0, 2560, 5000, 2560 + 5120, 5000},      // to starboard: further to starboard
        {0, 0, -2560, -3000, -2560 - 5120, -3000},  // to port: further to port
        {90, 90, 2560, 5000, 2560 + 5120, 5000},     // the ship turned: the same deck point
        {0, 90, 3000, 2560, 3000, 2560 + 5120},     // the aircraft across the deck
    };
    for (auto c : cases) {
        carrier->heading = degrees(c.carrier);
        cockpit_display_values.heading = degrees(c.player);
        put_crew(1, c.x, c.y);
        work_out_that_avoidance_point(&deck, 1);
        EXPECT_EQ(deck.crew[1].state, 28);
        EXPECT_EQ(deck.stations[1].stage, 30);
        EXPECT_NEAR(deck.crew[1].target_x, c.tx, 2) << c.carrier << " " << c.player << " " << c.x;
        EXPECT_NEAR(deck.crew[1].target_y, c.ty, 2) << c.carrier << " " << c.player << " " << c.x;
    }
}

TEST_F(deck_crew, a_step_aside_into_the_island_goes_round_it)
{
    // In the first row the plain step would end at 17000 + 5120 = 22120 and is cut back to 19840.
    // In the second, x takes the full step to 26120 and y moves from -35000 to -31488. The last
    // row shows the step unaltered.
    struct { int32_t player_x, x, y, tx, ty; } cases[] = {
        {12000, 17000, -40000, 19840, -40000},      // from outside the island's width: to its edge
        {18000, 21000, -35000, 26120, -31488},      // within its width: beyond its forward end
        {18000, 21000, -45000, 26120, 53248},
        {0, 5000, -40000, 10120, -40000},           // nowhere near
    };
    for (auto c : cases) {
        user_drone_carrier_data.deck_x = c.player_x;
        // The aircraft is level with the crew member in y, so the step aside is purely along x
        // before the island is considered.
        user_drone_carrier_data.deck_y = c.y;
        put_crew(2, c.x, c.y);
        work_out_that_avoidance_point(&deck, 2);
        EXPECT_NEAR(deck.crew[2].target_x, c.tx, 1) << c.x << "," << c.y;
        EXPECT_NEAR(deck.crew[2].target_y, c.ty, 1) << c.x << "," << c.y;
    }
}

TEST_F(deck_crew, struck_by_the_aircraft_and_off_the_deck_on_the_installed_outline)
{
    // The reach along x ends between 7600 and 7800 units, about 30 ft from the aircraft.
    struct { int32_t distance, struck; } cases[] = {{3000, 1}, {7600, 1}, {7800, 0}, {20000, 0}};
    for (auto c : cases) {
        put_crew(9, c.distance, 0);
        deck.stations[9].struck = 0;
        club_me_with_that_wing(&deck, 9);
        EXPECT_EQ(deck.stations[9].struck, c.struck) << c.distance;
    }
    // Struck: he falls over, and the mission is over.
    put_crew(9, 3000, 0, 28);
    deck.stations[9].struck = 1;
    deck.stations[9].fall_angle = 0;
    frame_time = 0.1;
    accelerated_time = 1;
    handle_the_killing_fields(&deck, 9);
    EXPECT_FLOAT_EQ(deck.stations[9].fall_angle, 17.0f);
    EXPECT_EQ(deck.crew[9].state, 32);
    EXPECT_EQ(carrier_accident, 1);
    // One step of 0.1 s turns him 17 degrees. Ten more would make 187, so this shows the fall
    // stopping at 90.
    for (int i = 0; i < 10; ++i)
        handle_the_killing_fields(&deck, 9);
    EXPECT_FLOAT_EQ(deck.stations[9].fall_angle, 90.0f);
    // Off the deck: he falls for a while, then is hidden.
    carrier_accident = 0;
    drone_record* d = put_crew(10, 60000, 0, 28);
    deck.stations[10].struck = 0;
    int steps = 0;
    // A step is worth 2 ft, so 65 ft takes 33 steps and the expected count is one call more. The
    // bound of 100 ends the loop if he is never hidden.
    while ((d->object.flags & instance_drawable) && steps < 100) {
        handle_the_killing_fields(&deck, 10);
        ++steps;
    }
    EXPECT_EQ(deck.crew[10].state, 32);
    EXPECT_EQ(carrier_accident, 1);
    EXPECT_EQ(steps, 34) << "65 ft at 20 ft a second, in tenths";
    // On the deck nothing happens.
    carrier_accident = 0;
    put_crew(11, 0, 0, 28);
    deck.stations[11].struck = 0;
    handle_the_killing_fields(&deck, 11);
    EXPECT_EQ(deck.crew[11].state, 28);
    EXPECT_EQ(carrier_accident, 0);
}

TEST_F(deck_crew, the_hand_over_gives_the_aircraft_to_the_next_crew_member)
{
    put_aircraft(3, other_task);
    put_crew(4, 0, 0, 17);
    put_crew(5, 0, 0, 28);
    deck.crew[4].partner = 3;
    deck.aircraft[3].flags = 2;
    // The aircraft comes from the crew member one slot before the argument: crew 5 takes over crew
    // 4's partner. Both sides of the link are rewritten, and flag 2 is set beforehand so that its
    // clearing shows.
    get_directors_next_plane(&deck, 5);
    EXPECT_EQ(deck.aircraft[3].partner, 5);
    EXPECT_EQ(deck.aircraft[3].state, 3);
    EXPECT_EQ(deck.aircraft[3].flags & 2, 0);
    EXPECT_EQ(deck.crew[5].partner, 3);
    EXPECT_EQ(deck.crew[5].state, 18);
    // The player's aircraft has no aircraft slot: its own slot is used.
    deck.crew[12].partner = 31;
    put_crew(13, 0, 0, 28);
    get_directors_next_plane(&deck, 13);
    EXPECT_EQ(user_drone_carrier_data.partner, 13);
    EXPECT_EQ(deck.crew[13].partner, 31);
}

TEST_F(deck_crew, the_stations_write_the_target_only_for_their_crew)
{
    put_crew(8, 0, 0);
    set_landing_positions(&deck, 8);
    EXPECT_EQ(deck.crew[8].target_x, -62 * 256);
    EXPECT_EQ(deck.crew[8].target_y, -400 * 256);
    set_first_bloke_points(&deck, 8);
    EXPECT_EQ(deck.crew[8].target_x, -30 * 256);
    // The y of -190 ft checked next was written by set_first_bloke_points, so it shows that this
    // call left the target alone.
    Set_takeoff_position(&deck, 8);         // not a signaller: unchanged
    EXPECT_EQ(deck.crew[8].target_y, -190 * 256);
    set_home_target(&deck, 8);
    EXPECT_EQ(deck.crew[8].target_x, set_bloke_X_position(8) * 256);
}

TEST_F(deck_crew, the_catapult_is_clear_for_the_player_while_crew_13_signals_the_launch)
{
    put_crew(13, 0, 0, 18);
    // The function takes no deck and reads the global record, which is the one deck refers to.
    EXPECT_EQ(check_catapult_clear(), 0);
    deck.crew[13].state = 25;
    EXPECT_EQ(check_catapult_clear(), 1);
}
