// tests/source/drone/hookup_crew_test.cpp
#include "source/drone/hookup_crew.h"

#include <gtest/gtest.h>

#include "source/drone/deck_crew.h"
#include "source/drone/humans.h"
#include "tests/support/carrier_deck_setup.h"

using namespace skarn;
using test_support::degrees;

namespace {

// Checks process_non_dynamic_cat_crew, which takes one carrier deck crew member a step further on
// each call. A test puts members down with put_crew, sets whether their catapult is occupied or a
// landing is in progress, makes the call and reads back the crew slot, the station and the human's
// action and move states. Crew slot n and station n describe the same member, so put_crew fills
// both. Everything the calls share lies in the one deck record.
struct hookup_crew : test_support::carrier_deck_fixture {
    carrier_deck_record& deck = carrier_contents;
    void SetUp() override
    {
        carrier_deck_fixture::SetUp();
        // Not zero, so that a member put down with heading 0 stands 30 degrees off the ship's
        // heading, and facing forward can be told from facing 0.
        carrier->heading = degrees(30);
        skarn_on_carrier = 0;
        deck.landing_in_progress = 0;
    }
    // Crew n standing at (x, y) feet facing the heading, in the state at the stage.
    human_record* put_crew(int32_t n, int32_t x_ft, int32_t y_ft, binary_angle heading, int32_t state, int32_t stage)
    {
        drone_record* d = test_support::make_drone(other_task, 1658);
        carrier_object_slot& c = deck.crew[n];
        c.drone = d;
        // Deck positions and targets are in 1/256 ft: 53 ft is stored as 13,568.
        c.deck_x = x_ft * 256;
        c.deck_y = y_ft * 256;
        c.state = state;
        d->heading = heading;
        crew_station_record& s = deck.stations[n];
        s.crew_number = n;
        // Four crew to a catapult: 2 and 3 belong to catapult 0, 6 and 7 to catapult 1, 14 and 15
        // to catapult 3. A test has to set occupied on the matching one.
        s.catapult_number = n / 4;
        s.stage = stage;
        s.flags = 0;
        s.struck = s.launch_bar = 0;
        return get_human_record(d);
    }
};

} // namespace

TEST_F(hookup_crew, one_already_at_the_nose_wheel_hooks_up_at_once_when_the_catapult_is_occupied)
{
    // Crew 2's nose-wheel point is (53, 208) ft; 5 ft off still counts as there.
    human_record* h = put_crew(2, 53, 203, carrier->heading, 32, 1);
    // The partner faces 0 and is not processed itself, so its stage and flag can change only
    // through the call for crew 2.
    put_crew(3, 47, 203, 0, 32, 1);
    deck.catapults[0].occupied = 0;
    process_non_dynamic_cat_crew(&deck, 2);
    EXPECT_EQ(deck.crew[2].state, 32) << "nothing to hook up yet";
    deck.catapults[0].occupied = 1;
    process_non_dynamic_cat_crew(&deck, 2);
    EXPECT_EQ(deck.catapults[0].deflector_up, 1);
    EXPECT_EQ(deck.crew[2].target_x, 53 * 256);
    EXPECT_EQ(deck.crew[2].target_y, 208 * 256);
    EXPECT_EQ(h->action_state, 0) << "arrived: no walk";
    EXPECT_EQ(deck.stations[2].stage, 2) << "facing forward already: hooked up";
    EXPECT_EQ(deck.stations[2].flags & 1, 1);
    EXPECT_EQ(deck.stations[3].stage, 2) << "the partner too";
    EXPECT_EQ(deck.stations[3].flags & 1, 1);
}

TEST_F(hookup_crew, a_stage_completes_only_facing_within_10_degrees_of_the_ships_heading)
{
    // A pass that completes takes stage 1 to 2 and stage 2 to 0. Exactly 10 degrees to either side
    // still completes; 10.5 leaves the stage alone and starts a turn.
    struct { double off; int32_t stage_before, stage_after; } cases[] = {
        {10, 1, 2}, {-10, 1, 2}, {10.5, 1, 1}, {-45, 1, 1}, {9, 2, 0}, {11, 2, 2},
    };
    for (auto c : cases) {
        human_record* h = put_crew(6, 0, 0, carrier->heading + degrees(c.off), 28, c.stage_before);
        put_crew(7, 50, 50, 0, 32, 1);
        // The target is the spot where the member already stands, so no walk is due and the
        // heading alone decides.
        deck.crew[6].target_x = deck.crew[6].target_y = 0;
        deck.catapults[1].occupied = 1;
        process_non_dynamic_cat_crew(&deck, 6);
        EXPECT_EQ(deck.stations[6].stage, c.stage_after) << c.off << " at stage " << c.stage_before;
        if (c.stage_after == c.stage_before) {
            EXPECT_EQ(h->action_state, 11) << "turning to face forward";
        }
    }
}

TEST_F(hookup_crew, a_walk_to_a_point_more_than_6_ft_away_is_a_walk)
{
    human_record* h = put_crew(10, 0, 0, 0, 28, -1);
    // 6 ft is 6 * 256 = 1536 units: one unit more starts a walk, and exactly 1536 counts as having
    // arrived.
    deck.crew[10].target_x = 1537;
    process_non_dynamic_cat_crew(&deck, 10);
    EXPECT_EQ(h->action_state, 2);
    deck.crew[10].target_x = 1536;
    process_non_dynamic_cat_crew(&deck, 10);
    EXPECT_EQ(h->action_state, 0);
}

TEST_F(hookup_crew, only_the_stage_rules_move_a_resting_crew_member_on)
{
    human_record* h = put_crew(14, 0, 0, 0, 32, -1);
    deck.catapults[3].occupied = 1;
    for (int i = 0; i < 5; ++i)
        process_non_dynamic_cat_crew(&deck, 14);
    EXPECT_EQ(deck.crew[14].state, 32) << "standing by";
    EXPECT_EQ(h->action_state, 0);
    // The hold flag: it signals, and after the signal walks on to the secondary point.
    deck.stations[14].stage = 2;
    deck.stations[14].flags = 1;
    process_non_dynamic_cat_crew(&deck, 14);
    EXPECT_EQ(deck.crew[14].state, 17);
    EXPECT_EQ(h->action_state, 16);
    EXPECT_EQ(h->move_state, 22);
    h->move_state = 0;                      // the signal's animation has ended
    // With the move state back at 0 this pass ends the signal: it clears the flag, sets the new
    // target and goes to state 28.
    process_non_dynamic_cat_crew(&deck, 14);
    EXPECT_EQ(deck.crew[14].target_x, -64 * 256);
    EXPECT_EQ(deck.crew[14].target_y, -160 * 256);
    EXPECT_EQ(deck.stations[14].flags & 1, 0);
    EXPECT_EQ(deck.crew[14].state, 28);
    // Going home once the catapult is free.
    put_crew(15, 0, 0, 0, 32, 0);
    deck.catapults[3].occupied = 0;
    process_non_dynamic_cat_crew(&deck, 15);
    EXPECT_EQ(deck.crew[15].state, 28);
    // set_bloke_X_position answers in feet, hence the factor of 256.
    EXPECT_EQ(deck.crew[15].target_x, set_bloke_X_position(15) * 256);
    // Landing recovery for crew above 7.
    put_crew(11, 0, 0, 0, 32, -1);
    deck.landing_in_progress = 1;
    process_non_dynamic_cat_crew(&deck, 11);
    // Stage -1 kept crew 14 standing by above; here the landing moves a member on from that same
    // stage.
    EXPECT_EQ(deck.stations[11].stage, 20);
    EXPECT_EQ(deck.crew[11].target_y, -230 * 256);
    deck.landing_in_progress = 0;
}

TEST_F(hookup_crew, crew_14_and_15_hooking_up_release_the_players_signaller)
{
    put_crew(14, -99, -160, carrier->heading, 32, 1);
    // Only the stage of station 13 matters here, so no drone is put there; the pass for crew 14
    // takes it from 1 to 3.
    deck.stations[13].stage = 1;
    deck.catapults[3].occupied = 1;
    process_non_dynamic_cat_crew(&deck, 14);
    EXPECT_EQ(deck.stations[13].stage, 3);
}
