// tests/source/weapons/impact_test.cpp
// The rounds' times and ranges to the current target and to their own, and the intercept point
// of the last fired round.
#include "source/weapons/impact.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/maths/trig.h"
#include "source/drone/drone.h"
#include "source/weapons/rounds.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapdata.h"
#include "tests/support/mission_builder.h"

using namespace skarn;

namespace {

constexpr int32_t missile = 5;                  // a row of weapons_data the tests set up
// World units in a foot. Speeds here are in units a second, so 400 * ft is 102,400 units a second.
constexpr int32_t ft = 256;

// Holds one round that serves both as the argument of the queries that take a round and, through
// last_round, as the round of those that take none. That is why one case can expect the same
// answer from both kinds.
struct impact : testing::Test {
    weapon_round round{};
    int32_t saved_class = 0, saved_speed = 0;

    void SetUp() override
    {
        initialise_maths_library();
        initialise_targets();
        // The weapons_data row is global and the tests overwrite it, so its class and speed are
        // kept here for TearDown to put back.
        saved_class = weapons_data[missile].round_class;
        saved_speed = weapons_data[missile].speed;
        weapons_data[missile].round_class = 2;
        weapons_data[missile].speed = 20000;
        round.type = missile;
        round.viewpoint = {1000000, 2000000, 30000, {}};
        // The round's position is reached through this pointer, which aims at the fixture's own
        // viewpoint. A test makes a round without a position by setting it to null.
        round.instance.world = &round.viewpoint;
        last_round = &round;
        current_target = {};
    }

    void TearDown() override
    {
        weapons_data[missile].round_class = saved_class;
        weapons_data[missile].speed = saved_speed;
        // The round is a member of the fixture and goes away with it, so the global pointer must
        // not outlive the test.
        last_round = nullptr;
        current_target = {};
    }

    // Designates a fixed point offset from the round, so the range to it is the length of the
    // offset: (0, 30000, 40000) gives 50,000 units. The handle is returned by value.
    target_handle point(int32_t dx, int32_t dy, int32_t dz)
    {
        const int32_t at[3] = {round.viewpoint.x + dx, round.viewpoint.y + dy, round.viewpoint.z + dz};
        return *designate_fixed_point_target(at);
    }
};

} // namespace

TEST_F(impact, times_are_whole_seconds_of_the_range_at_the_weapons_speed)
{
    struct {
        int32_t dx, dy, dz, speed;
        int32_t range, seconds;
    } cases[] = {
        {10000, 0, 0, 20000, 10000, 0},         // integer division
        {0, 30000, 40000, 20000, 50000, 2},
        {-300000, 400000, 0, 20000, 500000, 25},
        {100000, 0, 0, 0, 100000, 0},           // no speed, no time
        {100000, 0, 0, -5, 100000, 0},
    };
    for (auto c : cases) {
        // Each case sets its own speed before the queries. 500,000 units at 20,000 a second give
        // 25 s, while 10,000 units give 0 because the half second is cut off.
        weapons_data[missile].speed = c.speed;
        current_target = point(c.dx, c.dy, c.dz);
        EXPECT_EQ(current_weapon_time_till_impact(), c.seconds) << c.dx << " " << c.dy;
        EXPECT_EQ(time_till_impact(), c.seconds);
        EXPECT_EQ(get_time_till_weapon_impacts(&round), c.seconds);
        // 77 is the caller's fallback range. It equals no range in the table, so a fallback
        // returned by mistake would show.
        EXPECT_EQ(get_range_till_weapon_impacts(&round, 77), c.range);
        round.words.guided.target = point(c.dx, c.dy, c.dz);
        // The round's own target counts only with this bit set; without it the time comes back as
        // 0, as the fallback test checks.
        round.words.guided.target_flags = round_has_target_bit;
        EXPECT_EQ(get_time_till_weapon_impacts_its_target(&round), c.seconds);
        EXPECT_EQ(get_range_till_weapon_impacts_its_target(&round), c.range);
    }
}

TEST_F(impact, without_a_round_or_a_target_the_queries_give_their_fallbacks)
{
    // No current target.
    EXPECT_EQ(current_weapon_time_till_impact(), 0);
    // A missing target gives -1, which sets it apart from the 0 or the caller's fallback given for
    // a missing round.
    EXPECT_EQ(get_time_till_weapon_impacts(&round), -1);
    EXPECT_EQ(get_range_till_weapon_impacts(&round, 77), -1);
    // No round, or a round without its position.
    current_target = point(10000, 0, 0);
    // A current target is set by now, so these results come from the missing round alone.
    EXPECT_EQ(get_time_till_weapon_impacts(nullptr), 0);
    EXPECT_EQ(get_range_till_weapon_impacts(nullptr, 77), 77);
    round.instance.world = nullptr;
    EXPECT_EQ(current_weapon_time_till_impact(), 0);
    EXPECT_EQ(get_range_till_weapon_impacts(&round, 77), 77);
    round.instance.world = &round.viewpoint;
    // The position was restored just before, so the 0 that follows is due to the null last_round.
    last_round = nullptr;
    EXPECT_EQ(current_weapon_time_till_impact(), 0);
    // The round's own target: none given, then an empty handle.
    EXPECT_EQ(get_time_till_weapon_impacts_its_target(&round), 0);
    EXPECT_EQ(get_range_till_weapon_impacts_its_target(nullptr), 0);
    // With the bit set but the handle empty, the answer changes from 0 to -1.
    round.words.guided.target_flags = round_has_target_bit;
    round.words.guided.target = {};
    EXPECT_EQ(get_time_till_weapon_impacts_its_target(&round), -1);
    EXPECT_EQ(get_range_till_weapon_impacts_its_target(&round), -1);
}

TEST_F(impact, the_rocket_trajectory_is_the_start_plus_the_offset)
{
    const vec3d start{100, -200, 300}, offset{-50, 70, 1000};
    vec3d out{};
    EXPECT_EQ(compute_rocket_trajectory(&offset, &start, &out), 0.0);
    EXPECT_EQ(out.x, 50);
    EXPECT_EQ(out.y, -130);
    EXPECT_EQ(out.z, 1300);
}

TEST_F(impact, the_intercept_point_leads_an_air_target_by_its_speed_over_the_seconds_left)
{
    // Starts with values other than zero, so the zeros checked below must have been written by the
    // call.
    vec3d out{1, 2, 3};
    get_calculated_weapon_intercept_point(&out);
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.z, 0) << "no target";
    current_target = point(40000, 0, 0);
    get_calculated_weapon_intercept_point(&out);
    EXPECT_EQ(out.x, round.viewpoint.x + 40000) << "a fixed point stays";

    test_support::drone_shapes shapes;
    // Placed 100,000 units from the round along y alone, at the same height, so the lead along x
    // stands apart from the range.
    drone_record* fighter = test_support::make_drone(test_support::make_task(2, 1), 0, round.viewpoint.x,
                                                     round.viewpoint.y + 100000, round.viewpoint.z);
    fighter->drone_class = 1;
    fighter->speed = 400 * ft;
    // Flying east.
    fighter->position.matrix[1] = -q31_one, fighter->position.matrix[3] = q31_one, fighter->position.matrix[8] = q31_one;
    current_target = *designate_mobile_target(&fighter->object);
    ASSERT_EQ(get_target_classification(&current_target), 2);
    // 100,000 units at 20,000 a second: 5 s, 2,000 ft of its flight.
    get_calculated_weapon_intercept_point(&out);
    // The lead is 5 * 102,400 = 512,000 units along x, with one unit allowed for rounding.
    EXPECT_NEAR(out.x, fighter->position.x + 5 * 400 * ft, 1);
    EXPECT_EQ(out.y, fighter->position.y);
    EXPECT_EQ(out.z, fighter->position.z);
    // The same drone as a ground target is not led.
    fighter->drone_class = 5;
    // The handle carries its classification, so it is zeroed to have the drone's new class looked
    // up again.
    current_target.classification = 0;
    ASSERT_EQ(get_target_classification(&current_target), 1);
    get_calculated_weapon_intercept_point(&out);
    // The speed is unchanged, so the missing lead comes from the classification alone.
    EXPECT_EQ(out.x, fighter->position.x);
}
