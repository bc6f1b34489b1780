// tests/source/drone/parking_test.cpp
#include "source/drone/parking.h"

#include <gtest/gtest.h>

#include "tests/support/carrier_deck_setup.h"

using namespace skarn;

namespace {

// Sets up the global deck with a player aircraft and an empty landing queue. deck is a reference,
// so what the tests write to it is what the parking code reads.
struct parking : test_support::carrier_deck_fixture {
    carrier_deck_record& deck = carrier_contents;
    drone_record* player = nullptr;
    void SetUp() override
    {
        carrier_deck_fixture::SetUp();
        player = test_support::make_drone(player_task, 1318);
        user_drone = player;
        skarn_on_carrier = 0;
        // The waiting flag and the landing state are global and survive a test, so both are reset
        // here. A flag left set would refuse the AI aircraft in the next test.
        init_user_is_next_to_land();
        deck.landing_in_progress = 0;
    }
    void TearDown() override
    {
        // Cleared before the base class takes the deck down, the reverse of the order in SetUp.
        user_drone = nullptr;
        carrier_deck_fixture::TearDown();
    }
};

} // namespace

TEST_F(parking, of_two_ai_aircraft_asking_together_the_first_is_granted)
{
    drone_record* a = test_support::make_drone(other_task, 453);
    drone_record* b = test_support::make_drone(other_task, 453);
    // The grant takes effect inside the call: it records the aircraft and marks the landing as in
    // progress, and that mark refuses b a line later.
    EXPECT_EQ(request_carrier_landing_permission(a), 1);
    EXPECT_EQ(request_carrier_landing_permission(b), 0);
    EXPECT_EQ(deck.landing_aircraft, a);
    EXPECT_EQ(deck.landing_in_progress, 1);
}

TEST_F(parking, the_player_asking_during_a_landing_is_next_and_ai_aircraft_wait_for_the_player)
{
    drone_record* a = test_support::make_drone(other_task, 453);
    drone_record* b = test_support::make_drone(other_task, 453);
    ASSERT_EQ(request_carrier_landing_permission(a), 1);
    // The player is refused like any other aircraft, but the request is remembered in
    // user_is_next_flag.
    EXPECT_EQ(request_carrier_landing_permission(player), 0);
    EXPECT_EQ(user_is_next_flag, 1);
    deck.landing_in_progress = 0;
    deck.parking_in_progress = 1;               // a touched down and parks
    // A parking aircraft blocks the deck just as a landing one does.
    EXPECT_EQ(request_carrier_landing_permission(b), 0);
    deck.parking_in_progress = 0;
    // Nothing is landing or parking now, so only the remembered request holds b back.
    EXPECT_EQ(request_carrier_landing_permission(b), 0);   // the player is next
    EXPECT_EQ(request_carrier_landing_permission(player), 1);
    // The grant uses up the request. If the flag stayed set, AI aircraft would go on being
    // refused.
    EXPECT_EQ(user_is_next_flag, 0);
    EXPECT_EQ(deck.landing_aircraft, player);
}

TEST_F(parking, a_player_on_the_deck_is_never_granted_and_neither_is_anyone_else)
{
    skarn_on_carrier = 1;
    EXPECT_EQ(request_carrier_landing_permission(player), 0);
    // Another aircraft is refused too while the player stands on the deck, and neither refusal may
    // leave a landing marked as in progress.
    EXPECT_EQ(request_carrier_landing_permission(test_support::make_drone(other_task, 453)), 0);
    EXPECT_EQ(deck.landing_in_progress, 0);
    skarn_on_carrier = 0;
}

TEST_F(parking, spaces_start_with_space_0_and_the_free_one_is_always_1)
{
    EXPECT_EQ(deck.parking_spaces[0].x, 23040);
    EXPECT_EQ(deck.parking_spaces[0].parking_x, 10240);
    EXPECT_EQ(deck.parking_spaces[9].parking_y, 0);
    EXPECT_EQ(get_free_parking_space(&deck), 1);
    // Marking all the spaces as used changes nothing: the function returns 1 without regard to the
    // flags.
    for (parking_space_record& p : deck.parking_spaces)
        p.flags = 1;
    EXPECT_EQ(get_free_parking_space(&deck), 1);
    put_aircraft(2, other_task);
    // A stale space number is planted so that the reset to -1 can be seen.
    deck.aircraft_data[2].parking_space = 4;
    allocate_parking_spaces(&deck);
    EXPECT_EQ(deck.aircraft_data[2].parking_space, -1);
}

TEST_F(parking, reaching_the_parking_point_ends_the_parking)
{
    deck.parking_in_progress = 1;
    // The tolerance is 512 units and includes its end: 513 away is still on the way, 512 has
    // arrived and clears parking_in_progress, which lets the next landing be granted.
    EXPECT_EQ(check_location_against_parking_space(&deck, ai_parking_x + 513, ai_parking_y), 0);
    EXPECT_EQ(deck.parking_in_progress, 1);
    EXPECT_EQ(check_location_against_parking_space(&deck, ai_parking_x + 512, ai_parking_y), 1);
    EXPECT_EQ(deck.parking_in_progress, 0);
}
