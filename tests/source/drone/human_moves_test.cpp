// tests/source/drone/human_moves_test.cpp
#include "source/drone/human_moves.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>

#include "library/maths/matrix.h"
#include "library/system/timer.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/drone.h"
#include "source/drone/formation.h"
#include "source/drone/human_actions.h"
#include "source/drone/humans.h"
#include "source/drone/movement_files.h"
#include "source/drone/task.h"
#include "source/gameloop.h"
#include "tests/support/mission_builder.h"

using namespace skarn;
using test_support::make_drone;
using test_support::make_task;

namespace {

// In the 256 units a foot that the distances below use, this is 65536 ft along both axes, so every
// offset in these tests stays well inside positive coordinates.
constexpr int32_t home = 1 << 24;
// Speeds are in position units a second: 432 / 256 = 1.6875 ft, the distance one knot covers in a
// second. Twelve knots are therefore 5184.
constexpr int32_t knot = 432;

struct human_moves : testing::Test {
    test_support::drone_shapes shapes;
    void SetUp() override
    {
        initialise_manipulation_data();
        init_human_shared_data();
        // The step length is kept twice, in seconds and as a fraction of 0x7FFFFFFF, and both must
        // describe the same 0.02 s. The fraction truncates to 42949672, which matters to the step
        // limits of the pointing test.
        frame_time = 0.02;
        delta_time = static_cast<int32_t>(0.02 * 0x7FFFFFFF);
        game_clock_time = 1000;
    }
    // A member (so that arrival stops it) walking to a point at a wanted speed.
    drone_record* walker(int32_t shape, int32_t to_x, int32_t to_y, int32_t wanted)
    {
        drone_record* d = make_drone(make_task(1, 1), shape, home, home);
        human_record* h = get_human_record(d);
        // A new human drone starts as its own leader, so the flag has to be cleared to make it a
        // member.
        h->flags = (h->flags & ~human_flag_leader) | human_flag_set_up;
        h->destination[0] = to_x;
        h->destination[1] = to_y;
        h->destination_kind = 0;
        h->wanted_speed = wanted;
        h->move_state = 10;
        // The walk depends on the shape and on the stretcher flag. A test that sets that flag
        // afterwards must select the sequence again.
        h->sequence = walk(d);
        d->speed = wanted;
        return d;
    }
    void step(drone_record* d)
    {
        // Only the clock moves here; the length of a step stays the 0.02 s of SetUp. Fifty calls
        // make one second of movement.
        game_clock_time += 4;
        perform_move_states(d);
    }
};

// Accepts only a normal exit with a nonzero code, so a child process killed by a signal does not
// count as the expected fatal stop.
auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };

} // namespace

TEST_F(human_moves, sequences_by_action_and_shape_group)
{
    task_record* task = make_task(1, 1);
    drone_record* unarmed = make_drone(task, 640);
    drone_record* flash = make_drone(task, 916);
    drone_record* rifle = make_drone(task, 917);
    drone_record* bearer = make_drone(task, 988);
    drone_record* crew = make_drone(task, 1307);
    // The four expected values follow the order of groups below: shapes 640, 916, 917 and 988. In
    // the walk row, 917 must give 12 and 988 must give 18. Rows with repeated numbers are actions
    // for which groups share a sequence.
    struct {
        int32_t (*select)(drone_record*);
        int32_t expected[4];
    } rows[] = {
        {h_def, {0, 0, 11, 17}},     {walk, {1, 6, 12, 18}},     {walk_jog, {2, 7, 13, 19}},
        {jog, {3, 8, 14, 20}},       {jog_run, {4, 9, 15, 21}},  {run, {5, 10, 16, 22}},
        {ishoot, {37, 37, 40, 43}},  {shoot_up, {38, 38, 41, 44}}, {oshoot, {39, 39, 42, 45}},
        {ikneel, {31, 31, 34, 43}},  {kneel_up, {32, 32, 35, 44}}, {okneel, {33, 33, 36, 45}},
        {wave, {53, 53, 54, 55}},    {idive, {46, 46, 46, 46}},  {odive, {47, 47, 47, 47}},
        {get_in, {48, 48, 48, 48}},  {get_out, {49, 49, 49, 49}},
    };
    drone_record* groups[4] = {unarmed, flash, rifle, bearer};
    for (size_t r = 0; r < std::size(rows); r++)
        for (int g = 0; g < 4; g++)
            EXPECT_EQ(rows[r].select(groups[g]), rows[r].expected[g]) << "row " << r << " group " << g;
    // Deck crew stand and walk with the sequences of the unarmed shape, 0 and 1, but have a fidget
    // of their own.
    EXPECT_EQ(h_def(crew), 0);
    EXPECT_EQ(walk(crew), 1);
    EXPECT_EQ(next_fidget(crew), 74);
    // The idle variants advance with each call: gun, scratch, look, hip, nuts, swing.
    for (int32_t v = 0; v < 7; v++)
        EXPECT_EQ(next_fidget(rifle), 57 + 3 * (v % 6)) << v;
    // The flag outranks the shape: the same drone gave 12 in the table. It is set only now because
    // the rows above need the ordinary walk.
    get_human_record(rifle)->flags |= human_flag_stretcher_leader;
    EXPECT_EQ(walk(rifle), 52);
    EXPECT_EXIT(ishoot(crew), failed, "Unknown");
    drone_record* other = make_drone(task, 1);
    EXPECT_EXIT(h_def(other), failed, "Unknown");
}

TEST_F(human_moves, unknown_move_states_stop_with_their_texts)
{
    drone_record* d = make_drone(make_task(1, 1), 917);
    // The state is written directly, since no action is needed to reach the dispatch. The fatal
    // exit happens in a child process, so the test carries on to the carrier case with the same
    // drone.
    get_human_record(d)->move_state = 14;
    EXPECT_EXIT(perform_move_states(d), failed, "Unknown non-carrier human state!");
    carrier_object_slot slot{};
    drone_record* carrier = make_drone(make_task(1, 1));
    get_human_record(d)->move_state = 30;
    EXPECT_EXIT(carrier_perform_move_states(d, carrier, &slot, nullptr), failed, "Unknown carrier human state!");
}

TEST_F(human_moves, a_running_human_slowing_near_its_point_keeps_running_to_the_end_of_its_stride)
{
    // The point is 400 ft to the north and the wanted speed 14 * 432 = 6048, above the twelve
    // knots at which the check below draws its line.
    drone_record* d = walker(916, home, home + 256 * 400, 14 * knot);
    human_record* h = get_human_record(d);
    // Run up to speed and into the running gait.
    for (int32_t i = 0; i < 200 && h->sequence != run(d); i++)
        step(d);
    // The loop above is bounded, so a gait that never reaches the run fails here instead of
    // hanging the test.
    ASSERT_EQ(h->sequence, run(d));
    bool slowed_while_running = false;
    for (int32_t i = 0; i < 3000 && h->move_state == 10; i++) {
        const int32_t before = h->sequence;
        step(d);
        // The step that arrives also changes the sequence, to a standing one. Leaving first keeps
        // that change out of the stride check.
        if (h->move_state != 10)
            break;
        // 5183 is one unit under twelve knots (12 * 432 = 5184). Taking the sequence from before
        // the step shows that the run was still playing when the speed had already dropped.
        if (d->speed <= 5183 && before == run(d))
            slowed_while_running = true;
        // The gait changes only where a stride ends.
        if (h->sequence != before) {
            EXPECT_TRUE(h->flags & human_flag_step_completed) << "changed mid-stride at step " << i;
        }
    }
    // Without this the stride check could pass on a human that never slowed while running.
    EXPECT_TRUE(slowed_while_running);
    EXPECT_EQ(h->move_state, 0);
}

TEST_F(human_moves, a_point_behind_slows_it_to_one_knot_while_it_turns)
{
    drone_record* d = walker(917, home, home - 256 * 300, 12 * knot);
    d->heading = 0;                     // facing away from the point
    d->speed = 12 * knot;
    step(d);
    // The drop is immediate: a single step takes the speed from 5184 to 432, with no gradual
    // braking.
    EXPECT_EQ(d->speed, knot);
    int32_t turning_steps = 0;
    // The unsigned difference read as signed gives the shorter way round, and 0x20000000 is 45
    // degrees of a 32-bit circle. The one-knot limit is checked for as long as the point lies
    // further off the heading than that.
    while (std::abs(static_cast<int32_t>(d->desired_heading - d->heading)) > 0x20000000 && turning_steps < 400) {
        EXPECT_EQ(d->speed, knot);
        step(d);
        turning_steps++;
    }
    // Guards against a turn made in one jump, which would leave the loop above with almost nothing
    // to check.
    EXPECT_GT(turning_steps, 10);
    for (int32_t i = 0; i < 50; i++)
        step(d);
    EXPECT_GT(d->speed, knot);
}

TEST_F(human_moves, a_stretcher_team_walks_at_four_knots_with_the_casualty_walk)
{
    // The point is 2000 ft away while 1000 steps at four knots cover only about 135 ft, so slowing
    // for arrival cannot disturb the speeds checked here.
    drone_record* d = walker(988, home, home + 256 * 2000, 12 * knot);
    human_record* h = get_human_record(d);
    h->flags |= human_flag_stretcher_leader;
    h->sequence = walk(d);
    // Starts below the cap, because the walker was made at twelve knots and the limit is asserted
    // from the first step on.
    d->speed = knot;
    for (int32_t i = 0; i < 1000; i++) {
        step(d);
        ASSERT_LE(d->speed, 4 * knot) << i;
        ASSERT_EQ(h->sequence, 52) << i;
    }
    EXPECT_EQ(d->speed, 4 * knot);
}

TEST_F(human_moves, inside_five_ft_a_human_walks_until_the_stride_ends)
{
    // 1000 units are about 3.9 ft, inside the five-foot range from the start.
    drone_record* d = walker(917, home, home + 1000, 2 * knot);
    human_record* h = get_human_record(d);
    h->animation_clock = 100;            // mid-stride
    h->flags &= ~human_flag_step_completed;
    int32_t steps = 0;
    bool stride_ended = false;
    while (h->move_state == 10 && steps < 1000) {
        // Read before the step, since the step may change the flag. When the loop ends, the value
        // left is the one the stopping step acted on.
        stride_ended = (h->flags & human_flag_step_completed) != 0;
        step(d);
        steps++;
    }
    // It stops on the step after its stride ended, not before.
    EXPECT_EQ(h->move_state, 0);
    EXPECT_TRUE(stride_ended);
    EXPECT_GT(steps, 5);
    EXPECT_EQ(d->speed, 0);
}

TEST_F(human_moves, boarding_the_players_aircraft_adds_one_passenger_a_human_and_three_a_stretcher_team)
{
    drone_record* heli = make_drone(make_task(1, 1), 0, home, home + 256 * 40);
    get_transformation_matrix(0, 0, 0, heli->position.matrix);
    user_drone = heli;
    // Static because formations keeps a pointer to it beyond this test. The entries are a bearer,
    // the stretcher and a second bearer, which is where the count of three comes from.
    static formation_record three{3, {{0, 0, 0, 988}, {0, -2048, 0, 1013}, {0, -1024, 0, 988}}};
    formations[157] = &three;
    drone_record* soldier = make_drone(make_task(1, 1), 917, home, home);
    drone_record* leader = make_drone(make_task(1, 1), 0, home + 2048, home);
    set_drone_formation_type(leader, 157);
    struct {
        drone_record* who;
        int32_t added;
    } cases[] = {{soldier, 1}, {leader, 3}};
    for (auto c : cases) {
        human_record* h = get_human_record(c.who);
        // The first action step is what marks a stretcher team's leader, so it has to run before
        // the order to board.
        perform_action_states(c.who);
        tell_troops_to_want_to_board(c.who);
        // Both counters run on from the soldier to the team, so each case is measured from its own
        // starting values.
        const int32_t passengers = get_number_of_passengers(), boarded = number_of_humans_boarded;
        human_board_or_disembark_now(c.who, heli);
        EXPECT_EQ(h->action_state, 6);
        for (int32_t i = 0; i < 5000 && !(c.who->flags & drone_flag_not_placed); i++) {
            game_clock_time += 4;
            h->flags |= human_flag_request;      // the landed aircraft asks every step
            perform_action_states(c.who);
        }
        EXPECT_TRUE(c.who->flags & drone_flag_not_placed);
        EXPECT_EQ(get_number_of_passengers() - passengers, c.added);
        EXPECT_EQ(number_of_humans_boarded - boarded, c.added);
    }
    // The aircraft is a global that later tests would otherwise still see.
    user_drone = nullptr;
}

TEST_F(human_moves, a_deck_crew_member_stands_on_the_turning_deck)
{
    drone_record* carrier = make_drone(make_task(1, 1), 0, home, home);
    drone_record* crew = make_drone(make_task(1, 1), 1307, home, home);
    carrier_object_slot slot{};
    crew_station_record station{};
    station.fall_angle = 0;
    for (int32_t k = 0; k < 8; k++) {
        // Over the eight rounds x runs from -20000 to 29000 and y from 60000 to -45000, so both
        // signs of each are tried.
        slot.deck_x = -20000 + 7000 * k;
        slot.deck_y = 60000 - 15000 * k;
        const binary_angle before = crew->heading;
        carrier_contents.carrier = carrier;
        // The heading before the turn must be stored first: the crew member is turned by the
        // difference between it and the new heading.
        carrier_contents.old_carrier_heading = carrier->heading;
        const binary_angle old = carrier->heading;
        carrier->heading = static_cast<binary_angle>(0x13572468u * static_cast<uint32_t>(k + 1));
        carrier_perform_move_states(crew, carrier, &slot, &station);
        const double a = carrier->heading * (2 * M_PI / 4294967296.0);
        // Headings run clockwise from north. At 90 degrees a point straight ahead on the deck (0,
        // y) must land at home + y on the x axis.
        const double wx = home + slot.deck_x * std::cos(a) + slot.deck_y * std::sin(a);
        const double wy = home + slot.deck_y * std::cos(a) - slot.deck_x * std::sin(a);
        // An error in the angle shifts a point in proportion to its distance from the centre, so
        // the tolerance grows with it: about 44 units in the first round, where the distance is
        // 63246.
        const double r = std::sqrt(double(slot.deck_x) * slot.deck_x + double(slot.deck_y) * slot.deck_y);
        EXPECT_NEAR(crew->position.x, wx, r / 1500 + 2) << k;
        EXPECT_NEAR(crew->position.y, wy, r / 1500 + 2) << k;
        // 16640 units are 65 ft.
        EXPECT_EQ(crew->position.z, 16640);
        EXPECT_EQ(crew->heading, before + (carrier->heading - old)) << k;
    }
}

TEST_F(human_moves, articulate_because_visible_poses_only_close_changed_humans)
{
    drone_record* d = make_drone(make_task(1, 1), 917, home, home);
    human_record* h = get_human_record(d);
    int32_t joints[10][9]{};
    // Poses go into these local arrays, so zeroing them before each case shows whether anything
    // was written.
    for (int j = 0; j < 10; j++)
        h->joint_matrices[j] = joints[j];
    h->sequence = 12;
    h->animation_clock = 300;
    struct {
        int32_t detail;
        uint32_t bits;
        bool posed;
    } cases[] = {{0, human_flag_articulate, true},      {1, human_flag_articulate_kept, true},
                 {2, human_flag_articulate, false},     {0, 0, false},
                 {1, human_flag_articulate | human_flag_articulate_kept, true}};
    for (auto c : cases) {
        for (auto& m : joints)
            for (int32_t& v : m)
                v = 0;
        h->flags = (h->flags & ~(human_flag_articulate | human_flag_articulate_kept)) | c.bits;
        articulate_because_visible(&d->object, c.detail);
        EXPECT_EQ(joints[0][0] != 0 || joints[0][4] != 0, c.posed) << c.detail << " " << c.bits;
        if (c.posed) {
            EXPECT_FALSE(h->flags & (human_flag_articulate | human_flag_articulate_kept));
        }
        for (int j = 0; c.posed && j < 10; j++) {
            double m[9];
            convert_int_double_matrix(joints[j], m);
            // Each pair of rows is multiplied out: 1 for a row with itself and 0 for two different
            // rows, as in a pure rotation without scale or skew.
            for (int a = 0; a < 3; a++)
                for (int b = 0; b < 3; b++)
                    EXPECT_NEAR(m[a * 3] * m[b * 3] + m[a * 3 + 1] * m[b * 3 + 1] + m[a * 3 + 2] * m[b * 3 + 2],
                                a == b ? 1.0 : 0.0, 1e-6);
        }
    }
    // Anything but a human is left alone.
    drone_record* other = make_drone(make_task(1, 1), 1, home, home);
    articulate_because_visible(&other->object, 0);
}

// A director told to point (action 19) points through the offset and stops, keeping the
// pointing sequence, whether or not the engine poses him on the way: unseen, the blend into the
// sequence never ends, and the pointing must still come to its end.
TEST_F(human_moves, a_pointing_director_stops_whether_or_not_he_is_posed)
{
    drone_record* carrier = make_drone(make_task(1, 1), 0, home, home);
    carrier_contents.carrier = carrier;
    carrier_contents.old_carrier_heading = carrier->heading;
    constexpr uint32_t degree = 11930465;
    struct {
        // Beyond -90 and from 90 upwards the side sequences 83 and 84 are used, between them 85
        // and 86. The last two rows test the borders: -89 still belongs to 85, and 90 already to
        // 84.
        int32_t wanted_degrees;
        int32_t state, sequence;
    } cases[] = {{-120, 25, 83}, {100, 26, 84}, {-45, 27, 85}, {30, 28, 86}, {-89, 27, 85}, {90, 26, 84}};
    for (bool posed : {false, true}) {
        for (auto c : cases) {
            drone_record* d = make_drone(make_task(1, 1), 1307, home, home);
            human_record* h = get_human_record(d);
            int32_t joints[10][9]{};
            for (int j = 0; j < 10; j++)
                h->joint_matrices[j] = joints[j];
            carrier_object_slot slot{};
            crew_station_record station{};
            // The product wraps for negative angles, so -120 degrees becomes the heading at 240.
            d->desired_heading = static_cast<binary_angle>(static_cast<uint32_t>(c.wanted_degrees) * degree);
            h->action_state = 19;
            carrier_perform_action_states(d, 0, 0, 0, carrier, &slot, &station);
            ASSERT_EQ(h->move_state, c.state) << c.wanted_degrees;
            ASSERT_EQ(h->sequence, c.sequence);
            ASSERT_GT(h->transition_time, 0);
            // Only the move states from here on: the action would start another pointing.
            h->action_state = 8;
            int32_t steps = 0;
            for (; steps < 1000 && h->move_state != 0; steps++) {
                game_clock_time += 20;
                carrier_perform_move_states(d, carrier, &slot, &station);
                if (posed)
                    operate_human_body(d);
            }
            EXPECT_EQ(h->move_state, 0) << c.wanted_degrees << (posed ? " posed" : " unseen");
            EXPECT_EQ(d->desired_heading, 0u) << c.wanted_degrees;
            EXPECT_EQ(h->sequence, c.sequence) << "kept by the stop";
            // 200 clock units a second: unseen, the way to the limit; posed, at most the first
            // interval and the way back out to the offset's share.
            const int32_t per_step = static_cast<int32_t>(int64_t{200} * delta_time / 0x7FFFFFFF);
            EXPECT_LE(steps, (posed ? 2000 : 1000) / per_step + 1) << c.wanted_degrees;
            if (posed) {
                // Posed, the blend is over once the clock has passed its first interval, and the
                // clock stands at the offset's share of the limit.
                const int32_t offset = c.wanted_degrees < -90 ? c.wanted_degrees + 90
                                       : c.wanted_degrees >= 90 ? c.wanted_degrees - 90
                                                                : c.wanted_degrees;
                if (offset != 0) {
                    EXPECT_EQ(h->transition_time, 0) << c.wanted_degrees;
                }
                // A full 90 degrees corresponds to 1000 clock units: -45 stops at 500, and -120,
                // with 30 left over, at 333.
                EXPECT_NEAR(h->animation_clock, std::abs(offset) * 1000 / 90, 1) << c.wanted_degrees;
            }
        }
    }
    carrier_contents.carrier = nullptr;
}
