// tests/source/drone/catapults_test.cpp
#include "source/drone/catapults.h"

#include <gtest/gtest.h>

#include "library/maths/matrix.h"
#include "source/drone/deck_planes.h"
#include "source/drone/deck_crew.h"
#include "source/sound/gamefx.h"
#include "tests/support/carrier_deck_setup.h"

using namespace skarn;
using test_support::degrees;

namespace {

// Checks which place an aircraft gets when it asks for a catapult, when it counts as being at one,
// and how the deflectors, lifts, barriers and radars move. The tests fill numbered slots of one
// global deck record, call the tested function, and read back the places, queues, partners and
// flags it left there. The machinery tests also point a global at the carrier's model, step until
// a condition holds, and compare the model's parts with the heights and angles reached.
struct catapults : test_support::carrier_deck_fixture {
    carrier_deck_record& deck = carrier_contents;
};

object_3d_instance* part(object_3d_instance* o, int32_t i)
{
    EXPECT_NE(o, nullptr);
    EXPECT_LT(i, static_cast<int32_t>(o->flags & instance_sub_object_count_mask));
    return o->sub_objects[i];
}

} // namespace

TEST_F(catapults, other_tasks_go_to_the_lifts_then_the_bow_catapults_then_the_hangar)
{
    for (int i = 0; i < 5; ++i)
        put_aircraft(i, other_task);
    // Places are in 1/256 ft, so the lift rows lie 35 ft below the deck (-8960), and the last row
    // is far outside the ship. That row also answers catapult 0: the result alone does not tell a
    // waiting aircraft from one put away, but the place and the cleared drawable flag do.
    struct { int32_t catapult, x, y, z; double heading; int32_t state; } expected[] = {
        {0, 27776, 17920, -8960, 270, 0}, {1, 27776, -17920, -8960, 270, 0}, {0, 13312, 50944, 0, -3.97, 3},
        {1, -4608, 45568, 0, -1.87, 3}, {0, 0, -1280000, 230400000, 0, 0}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(get_free_catapult(&deck, 0, i), expected[i].catapult) << "aircraft " << i;
    for (int i = 0; i < 5; ++i) {
        const carrier_object_slot& a = deck.aircraft[i];
        EXPECT_EQ(a.deck_x, expected[i].x) << i;
        EXPECT_EQ(a.deck_y, expected[i].y) << i;
        EXPECT_EQ(a.deck_z, expected[i].z) << i;
        // 270 degrees is past the signed range: taken through 64 bits, as angles wrap.
        EXPECT_EQ(a.drone->heading, static_cast<binary_angle>(static_cast<int64_t>(expected[i].heading * angle_per_degree))) << i;
        EXPECT_EQ(a.state, expected[i].state) << i;   // the lift aircraft wait once the catapults fill
        EXPECT_EQ(deck.aircraft_data[i].catapult, expected[i].catapult) << i;
    }
    // The head of each queue is the aircraft still on the lift, although aircraft 2 and 3 already
    // hold the catapults.
    EXPECT_EQ(deck.catapults[0].queue[0], 0);
    EXPECT_EQ(deck.catapults[1].queue[0], 1);
    EXPECT_EQ(deck.aircraft_data[0].on_lift, 1);
    EXPECT_EQ(deck.aircraft_data[2].launch_ready, 1);
    EXPECT_EQ(deck.aircraft[2].partner, 1);
    EXPECT_EQ(deck.crew[1].partner, 2);
    EXPECT_EQ(deck.crew[1].state, 18);
    EXPECT_EQ(deck.stations[1].stage, 3);
    EXPECT_EQ(deck.crew[5].partner, 3);
    EXPECT_EQ(deck.catapults[0].occupied, 1);
    EXPECT_EQ(deck.catapults[1].occupied, 1);
    EXPECT_EQ(deck.aircraft[4].drone->object.flags & instance_drawable, 0u);
}

TEST_F(catapults, wingmen_take_catapults_two_two_and_three_and_a_fourth_none)
{
    for (int i = 0; i < 4; ++i)
        put_aircraft(i, player_task);
    user_drone_carrier_data.state = 22;
    // Each row is one request. Its flags are globals, so they are compared before the next request
    // changes them. The first two aircraft share catapult 2: the first is held further aft and
    // stays at the head of the queue, while the second takes the place forward of it.
    struct { int32_t result, x, y, state, first_time, last_plane, my_first_time, two_wingmen; double heading; } expected[] = {
        {2, -14523, -67433, 0, 0, 1, 0, 0, -4.27},   // sequence 1 waits (22) until the second arrives
        {2, -18078, -31593, 3, 0, 0, 1, 1, -4.27},
        {3, -26368, -45312, 3, 1, 0, 1, 0, 0},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(get_free_catapult(&deck, 0, i), expected[i].result) << i;
        EXPECT_EQ(first_time, expected[i].first_time) << i;
        EXPECT_EQ(last_plane, expected[i].last_plane) << i;
        EXPECT_EQ(my_first_time, expected[i].my_first_time) << i;
        EXPECT_EQ(handle_the_two_wingman_case, expected[i].two_wingmen) << i;
    }
    EXPECT_EQ(get_free_catapult(&deck, 0, 3), -1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(deck.aircraft[i].deck_x, expected[i].x) << i;
        EXPECT_EQ(deck.aircraft[i].deck_y, expected[i].y) << i;
        EXPECT_EQ(deck.aircraft[i].state, expected[i].state) << i;
        EXPECT_EQ(deck.aircraft[i].drone->heading, degrees(expected[i].heading)) << i;
    }
    EXPECT_EQ(deck.catapults[2].queue[0], 0);
    EXPECT_EQ(deck.crew[9].partner, 1);
    EXPECT_EQ(deck.crew[13].partner, 2);
    EXPECT_EQ(deck.stations[14].stage, -1);
    EXPECT_EQ(deck.stations[15].stage, -1);
    EXPECT_EQ(deck.catapults[3].occupied, 1);
    EXPECT_EQ(user_drone_carrier_data.state, 0);
    EXPECT_EQ(user_can_now_jump_to_cat, 0);
    // Passing player_dependency instead of a slot asks for the player. Catapult 3 is already
    // marked occupied by then, yet the answer is 3, and this request is the one that sets
    // user_can_now_jump_to_cat.
    EXPECT_EQ(get_free_catapult(&deck, 1, player_dependency), 3);
    EXPECT_EQ(user_can_now_jump_to_cat, 1);
    EXPECT_EQ(get_free_catapult(&deck, 0, 9), -1);   // an empty slot
}

TEST_F(catapults, a_missing_aircraft_in_a_start_position_is_fatal)
{
    EXPECT_EXIT(set_up_the_sequence_from_here(&deck, 1, 7), testing::ExitedWithCode(255),
                "Something has gone hellishly wrong");
    EXPECT_EXIT(set_up_a_plane_on_front_cat(&deck, 40, 1), testing::ExitedWithCode(255),
                "Something has gone hellishly wrong");
}

TEST_F(catapults, the_player_is_at_catapult_three_only_within_three_feet)
{
    const catapult_record& c = deck.catapults[3];
    // The limit is a straight-line distance of 768 units, 3 ft, and is inclusive. Offsets of 543
    // on both axes give about 767.9 and pass; 544 on both give about 769.3 and fail, though each
    // axis alone is well inside.
    struct { int32_t dx, dy, at; } cases[] = {{0, 0, 1}, {768, 0, 1}, {0, -768, 1}, {769, 0, 0}, {1024, 0, 0}, {543, 543, 1}, {544, 544, 0}};
    for (auto& k : cases) {
        // The player's place is read from these globals; the coordinates passed below stay 0, 0
        // throughout.
        skarn_carrier_x_offset = c.launch_x + k.dx;
        skarn_carrier_y_offset = c.launch_y + k.dy;
        EXPECT_EQ(check_location_against_catapult(&deck, 0, 0, player_dependency), k.at) << k.dx << "," << k.dy;
    }
}

TEST_F(catapults, other_aircraft_are_at_a_catapult_within_511_or_when_launch_ready)
{
    put_aircraft(0, other_task);
    const catapult_record& c = deck.catapults[2];
    EXPECT_EQ(check_location_against_catapult(&deck, c.launch_x + 511, c.launch_y, 0), 1);
    EXPECT_EQ(check_location_against_catapult(&deck, c.launch_x + 512, c.launch_y, 0), 0);
    deck.aircraft_data[0].launch_ready = 1;
    EXPECT_EQ(check_location_against_catapult(&deck, 0, 0, 0), 1);
}

TEST_F(catapults, an_aircraft_arriving_off_its_lift_raises_the_barrier)
{
    put_aircraft(0, other_task);
    deck.aircraft_data[0].catapult = 1;
    deck.aircraft_data[0].on_lift = 1;
    deck.catapults[1].barrier_up = 0;
    const catapult_record& c = deck.catapults[1];
    // The check also changes the deck: finding the aircraft at its catapult, it raises the barrier
    // and clears on_lift.
    EXPECT_EQ(check_location_against_catapult(&deck, c.launch_x, c.launch_y, 0), 1);
    EXPECT_EQ(deck.catapults[1].barrier_up, 1);
    EXPECT_EQ(deck.aircraft_data[0].on_lift, 0);
}

namespace {

// Steps of the machinery until the test holds, at most limit; the steps taken.
template <class F> int32_t steps_until(int32_t limit, F done, void (*step)(carrier_deck_record*))
{
    // The condition is tested after a step, so the smallest answer is 1. Running out of steps
    // gives -1, which the callers turn into a time of zero or less that fails their comparisons.
    for (int32_t n = 1; n <= limit; ++n) {
        step(&carrier_contents);
        if (done())
            return n;
    }
    return -1;
}

} // namespace

TEST_F(catapults, a_deflector_rises_in_2_69_seconds_and_moves_its_plate)
{
    // The parts move only while this global points at a model. It outlives the test, so it is set
    // back to null at the end.
    carrier_model_3d = &carrier->object;
    deck.catapults[2].deflector_up = 1;
    const int32_t sounds = short_sound_effects_played;
    // The limit is 54 degrees in radians. Counting a step as 0.01 s, the bounds allow 269 or 270
    // steps, about 20 degrees a second, and the angle must stop on the limit without passing it.
    const int32_t n = steps_until(400, [] { return jbd_angle2 >= 0.942477796077; }, update_JBDs);
    EXPECT_GE(n * 0.01, 2.69);
    EXPECT_LE(n * 0.01, 2.70);
    EXPECT_DOUBLE_EQ(jbd_angle2, 0.942477796077);
    EXPECT_EQ(jbd_angle0, 0.0);
    EXPECT_EQ(short_sound_effects_played - sounds, 1);    // once for the change
    EXPECT_EQ(last_short_sound_effect, 637);
    int32_t pitched[9];
    get_pitch_only_transformation_matrix(static_cast<binary_angle>(static_cast<int64_t>(-jbd_angle2 * 4294967296.0 / 6.283185307179586)), pitched);
    const viewpoint* plate = part(carrier_model_3d, 3)->relative;
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(plate->matrix[k], pitched[k]) << k;
    deck.catapults[2].deflector_up = 0;
    update_JBDs(&deck);
    EXPECT_EQ(short_sound_effects_played - sounds, 2);
    EXPECT_LT(jbd_angle2, 0.942477796077);
    carrier_model_3d = nullptr;
}

TEST_F(catapults, a_lift_rises_in_17_5_seconds_and_its_barrier_falls_then_rises_in_3)
{
    carrier_model_3d = &carrier->object;
    // 0.125 is exact in binary, so whole steps can be compared for equality. The lift's 17.5 s is
    // 140 steps over 8960 units, averaging 64 a step; the barrier's 3 s is 24 steps over 768
    // units, averaging 32.
    frame_time = 0.125;
    const int32_t sounds = short_sound_effects_played;
    // The lift moves first so that the barrier can react to its arrival in the same step, which
    // the added step in the barrier's time below relies on. The lambda captures nothing, because
    // steps_until takes a plain function pointer.
    auto lift_and_barrier = [](carrier_deck_record* d) {
        update_lifts(d);
        raise_those_barriers(d);
    };
    EXPECT_EQ(steps_until(400, [&] { return deck.catapults[0].lift_height == 0; }, lift_and_barrier) * 0.125, 17.5);
    EXPECT_EQ(short_sound_effects_played, sounds);   // the first rise is silent
    EXPECT_EQ(deck.catapults[0].barrier_up, 0);
    EXPECT_EQ(part(carrier_model_3d, 16)->relative->z, 16640);
    // The barrier began to sink in the step the lift reached the deck.
    EXPECT_EQ((steps_until(400, [&] { return deck.catapults[0].barrier_height == barrier_lowest; }, lift_and_barrier) + 1) * 0.125, 3.0);
    EXPECT_EQ(part(carrier_model_3d, 17)->relative->z, 16640 - 768);
    deck.catapults[0].barrier_up = 1;                // the aircraft has reached its catapult
    EXPECT_EQ(steps_until(400, [&] { return deck.catapults[0].barrier_height == 0; }, lift_and_barrier) * 0.125, 3.0);
    EXPECT_EQ(deck.catapults[0].lift_up, 0);         // so the lift goes down for the next one
    EXPECT_EQ(steps_until(400, [&] { return deck.catapults[0].lift_height == lift_lowest; }, lift_and_barrier) * 0.125, 17.5);
    EXPECT_EQ(short_sound_effects_played - sounds, 1);
    EXPECT_EQ(last_short_sound_effect, 639);
    EXPECT_EQ(part(carrier_model_3d, 16)->relative->z, 16640 - 8960);
    carrier_model_3d = nullptr;
}

TEST_F(catapults, radars_turn_their_antennas_and_wrap_at_6_2832)
{
    carrier_model_3d = &carrier->object;
    // Starting just under the wrap makes one step cross it: 6.28 + 0.015706 is 6.295706, and
    // taking off 6.2832 leaves 0.012506 rather than a restart at zero.
    radar_rotation_angle_one = 6.28f;
    rotate_that_radar(&deck);
    EXPECT_NEAR(radar_rotation_angle_one, 6.28 + 0.015706 - 6.2832, 1e-5);
    EXPECT_NEAR(radar_rotation_angle_two, 0.011, 1e-6);
    int32_t turned[9];
    get_skew_only_transformation_matrix(static_cast<binary_angle>(static_cast<int64_t>(radar_rotation_angle_two * (4294967296.0 / 6.283185307179586))), turned);
    const viewpoint* antenna = part(part(carrier_model_3d, 10), 0)->relative;
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(antenna->matrix[k], turned[k]) << k;
    EXPECT_NE(part(part(part(carrier_model_3d, 24), 3), 0)->relative, nullptr);
    carrier_model_3d = nullptr;
}

TEST_F(catapults, without_the_carrier_object_nothing_moves)
{
    carrier_model_3d = nullptr;
    update_lifts(&deck);
    raise_those_barriers(&deck);
    // The deflector is asked to rise, and the lift would otherwise leave its lowest point as in
    // the lift test, so unchanged values show that the null model stopped the work.
    deck.catapults[3].deflector_up = 1;
    update_JBDs(&deck);
    EXPECT_EQ(deck.catapults[0].lift_height, lift_lowest);
    EXPECT_EQ(jbd_angle3, 0.0);
}
