// tests/source/drone/dying_test.cpp
#include "source/drone/dying.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "library/3dvisual/mobile.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrain.h"
#include "library/fx/trails.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "source/calllog.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/gameloop.h"
#include "tests/support/mission_builder.h"

using namespace skarn;
using test_support::make_drone;
using test_support::make_task;

namespace {

constexpr int32_t sea = 100 << 20;
// Time steps are fractions of a second with 0x7FFFFFFF as the whole, so 20 steps make one second
// and 120 make six.
constexpr int32_t twentieth = 0x7FFFFFFF / 20;
// A full turn is 2^32, and 2^32 / 360 rounds to this.
constexpr int32_t deg = 11930465;
constexpr double pi = 3.14159265358979323846;

// Reads an angle as signed, so that a nose-down pitch compares as a negative number instead of one
// near 2^32.
int32_t angle(uint32_t a)
{
    return static_cast<int32_t>(a);
}

// Counts entries that begin with the name, so a logged call with more text after it counts too. An
// exact match satisfies both tests but still adds 1.
int32_t count_of(const char* name)
{
    int32_t n = 0;
    for (int32_t i = 0; i < call_log_count(); i++)
        n += std::strcmp(call_log_entry(i), name) == 0 ||
             std::strncmp(call_log_entry(i), name, std::strlen(name)) == 0;
    return n;
}

struct dying : testing::Test {
    visual_initialisation_record record{};

    void SetUp() override
    {
        test_support::load_island(&record);
        initialise_drone_headers();
        InitTrails();
        delta_time = twentieth;
    }

    // These drones skip initialise_drones, so the matrix is built here from the angles, after the
    // heading is set due east, and the object is entered in the map by hand. The removal tests
    // rely on that entry.
    drone_record* aircraft(int32_t shape, int32_t x, int32_t y, int32_t z, int32_t speed)
    {
        drone_record* d = make_drone(make_task(1, 1), shape, x, y, z);
        d->speed = speed;
        d->heading = 0x40000000;
        get_transformation_matrix(d->heading, d->pitch, d->roll, d->position.matrix);
        place_mobile_object(&d->object);
        return d;
    }
};

// The roll rate must grow on each of the first 80 steps, four seconds, and then hold. The fall may
// last 2400 steps, two minutes, but ends earlier when the height reaches 0.
TEST_F(dying, a_destroyed_fighter_rolls_faster_for_80_steps_noses_down_and_trails_smoke_from_its_tail)
{
    drone_record* d = aircraft(225, sea, sea, 30000 * 256, 300 * 432);
    d->roll = 10 * deg;
    kill_drone(d);
    int32_t last_rate = 0, fastest = 0;
    for (int32_t step = 0; step < 2400 && d->position.z > 0; step++) {
        update_dying_air_drone(d);
        fastest = std::max(fastest, d->speed);
        int32_t rate = d->control_deflections[0];
        if (step < 80) {
            EXPECT_GT(rate, last_rate) << step;
        } else {
            EXPECT_EQ(rate, last_rate) << step;
        }
        last_rate = rate;
        // The limit 280800 is 650 * 432, in the unit of the starting 300 * 432. Speed grows by at
        // most 8192 / 20 = 409 a step, so one step of overshoot is allowed.
        EXPECT_LE(d->speed, 280800 + 8192 / 20 + 1);
        if (step == 0) {
            ASSERT_TRUE(d->smoke);
            EXPECT_EQ(d->smoke->type, emitter_moving_fire);
            EXPECT_EQ(d->smoke->puff_size, 512);
            EXPECT_TRUE(d->flags & drone_flag_falling);
            EXPECT_TRUE(d->flags & drone_flag_crash_handled);
        }
        if (d->smoke && d->position.z > 100000) {
            // 27 ft back along the nose.
            const int32_t* f = d->position.matrix + 3;
            // Elements 3 to 5 of the matrix are the nose direction, scaled by 2^31. 27 ft are 6912
            // units, and the product needs 64 bits before the shift.
            EXPECT_NEAR(d->smoke->x, d->position.x - ((6912LL * f[0]) >> 31), 2) << step;
            EXPECT_NEAR(d->smoke->y, d->position.y - ((6912LL * f[1]) >> 31), 2) << step;
            EXPECT_NEAR(d->smoke->z, d->position.z - ((6912LL * f[2]) >> 31), 2) << step;
        }
    }
    // The nose ends within 30 degrees of straight down, plus one step of the pitch rate.
    EXPECT_LE(std::abs(angle(d->pitch) + 90 * deg), 30 * deg + d->control_deflections[1]);
    EXPECT_GT(fastest, 280800 - 8192 / 20);
    EXPECT_EQ(d->speed, 0) << "blown up on the ground";
}

// Starts with no speed, so x and y must not change at all during the fall. The spin is compared
// without its sign, as either direction will do, and stops growing after 70 steps, 3.5 seconds.
TEST_F(dying, a_destroyed_helicopter_spins_up_for_70_steps_and_falls_straight_down)
{
    drone_record* d = aircraft(64, sea, sea, 3000 * 256, 0);
    kill_drone(d);
    int32_t x = d->position.x, y = d->position.y;
    int32_t last_rate = 0;
    for (int32_t step = 0; step < 120; step++) {
        update_dying_air_drone(d);
        int32_t rate = std::abs(d->control_deflections[0]);
        if (step > 0 && step < 70) {
            EXPECT_GT(rate, last_rate) << step;
        }
        if (step >= 70) {
            EXPECT_EQ(rate, last_rate) << step;
        }
        last_rate = rate;
        EXPECT_EQ(d->position.x, x);
        EXPECT_EQ(d->position.y, y);
    }
    EXPECT_EQ(angle(d->pitch), -10 * deg);
    EXPECT_LT(d->position.z, 3000 * 256);
}

TEST_F(dying, an_aircraft_destroyed_on_the_ground_explodes_on_the_first_step_and_once)
{
    // The offset is negative, so taking it away puts the origin above the ground with the wheels
    // touching it.
    int32_t ground = get_terrain_elevation(sea, sea) - get_drone_vertical_offset(225);
    drone_record* d = aircraft(225, sea, sea, ground, 0);
    kill_drone(d);
    // Cleared after kill_drone, so that only explosions made by the steps are counted. The later
    // steps must not add a second one.
    clear_call_log();
    for (int32_t step = 0; step < 5; step++) {
        update_dying_air_drone(d);
        if (step == 0) {
            EXPECT_EQ(count_of("blow_up_mobile_object"), 1);
        }
    }
    EXPECT_EQ(count_of("blow_up_mobile_object"), 1);
    EXPECT_EQ(d->object.map_list, 0) << "a computer drone is taken off the map";
}

TEST_F(dying, a_computer_drone_falling_off_the_map_is_removed_from_it)
{
    for (int32_t driver : {-1, 0}) {
        // Starts 100 units short of the largest coordinate and flies east, so the first step
        // crosses the edge. Either driver loses its place in the map, but only the drone with
        // driver 0 has its position moved.
        drone_record* d = aircraft(225, 0x0FFFFFFF - 100, sea, 5000 * 256, 600 * 432);
        d->driver = driver;
        ASSERT_NE(d->object.map_list, 0);
        kill_drone(d);
        update_dying_air_drone(d);
        EXPECT_EQ(d->object.map_list, 0) << driver;
        EXPECT_EQ(d->position.x == 0x0FFFFFFF - 100, driver == -1) << "a computer drone is not moved";
    }
}

TEST_F(dying, rotors_turn_at_100_a_minute_and_the_dome_at_6)
{
    // The angle is not wrapped at a full turn: 100 turns a minute for 6 seconds is 10 turns, or 20
    // pi, and 6 a minute is 0.6 of a turn, or 1.2 pi. Shape 225 has nothing to turn.
    struct {
        int32_t shape;
        double after_6_s;
    } cases[] = {{64, 20 * pi}, {34, 20 * pi}, {1085, 1.2 * pi}, {225, 0.0}};
    for (const auto& c : cases) {
        drone_record* d = aircraft(c.shape, sea, sea, 256000, 0);
        for (int32_t step = 0; step < 120; step++)
            rotate_propellers_and_rotors(d);
        EXPECT_NEAR(d->rotor_angle, c.after_6_s, 0.01) << c.shape;
    }
    // The main rotor of 64 turns about the vertical axis against the heading, its tail rotor
    // about the lateral axis.
    drone_record* d = aircraft(64, sea, sea, 256000, 0);
    // Slots 0 and 1 are read below, so both must exist. Seven steps of 30 degrees leave the rotors
    // at 210, where a wrong sign or axis shows in the matrix.
    ASSERT_GE(d->object.flags & instance_sub_object_count_mask, 2u);
    for (int32_t step = 0; step < 7; step++)
        rotate_propellers_and_rotors(d);
    struct {
        int32_t slot;
        void (*matrix)(double, double[9]);
    } parts[] = {{0, get_yaw_double_trans_matrix}, {1, get_pitch_double_trans_matrix}};
    for (const auto& p : parts) {
        double m[9];
        int32_t expected[9];
        p.matrix(-static_cast<double>(d->rotor_angle), m);
        convert_double_int_matrix(m, expected);
        for (int32_t i = 0; i < 9; i++)
            EXPECT_EQ(d->object.sub_objects[p.slot]->relative->matrix[i], expected[i]) << p.slot << " " << i;
    }
}

TEST_F(dying, swing_wings_reach_their_three_angles_at_5_degrees_a_second)
{
    drone_record* d = aircraft(1066, sea, sea, 256000, 0);
    double a[3];
    get_drone_swing_wing_angles(1066, &a[0], &a[1], &a[2]);
    ASSERT_GT(a[2], a[1]);
    // In radians a step: 5 degrees a second is a quarter of a degree, about 0.00436.
    double rate = 5 * pi / 180 / 20;
    // This order reaches the middle angle once from above and once from below.
    for (int32_t position : {2, 1, 0, 1}) {
        d->wing_position = static_cast<int16_t>(position);
        float start = d->sweep_angle;
        int32_t steps = 0;
        for (; steps < 2000 && std::fabs(d->sweep_angle - a[position]) > 1e-6; steps++) {
            float before = d->sweep_angle;
            update_swing_wings(d);
            if (std::fabs(d->sweep_angle - a[position]) > 1e-6) {
                EXPECT_NEAR(std::fabs(d->sweep_angle - before), rate, 1e-5);
            } else if (position == 1) {
                // The middle angle has a catch range of 0.01 radians, so the last move there may
                // be longer than a normal step. The outer two are reached by plain steps.
                EXPECT_LE(std::fabs(before - a[1]), 0.01 + rate + 1e-6);
                EXPECT_GT(std::fabs(before - a[1]), rate) << "snaps before a whole step would reach it";
            }
        }
        EXPECT_FLOAT_EQ(d->sweep_angle, static_cast<float>(a[position])) << position;
        double expected = std::fabs(a[position] - start) / rate;
        EXPECT_LE(steps, expected + 1) << position;
        // The catch range saves up to 0.01 / rate, about 2.3 steps, so arrival at the middle may
        // come that much earlier.
        EXPECT_GE(steps, position == 1 ? expected - 0.01 / rate - 1 : expected - 1) << position;
    }
}

TEST_F(dying, wing_tip_trails_start_at_4_g_and_are_released_below_and_a_failed_creation_releases_its_twin)
{
    drone_record* d = aircraft(225, sea, sea, 256000, 0);
    ASSERT_TRUE(object_type_has_wing_tip_trails(225));
    d->g_load = 3.9f;
    update_wing_tip_trails(d);
    EXPECT_EQ(d->wing_tip_trails[0], -1);
    d->g_load = 5.0f;
    update_wing_tip_trails(d);
    ASSERT_GE(d->wing_tip_trails[0], 0);
    ASSERT_GE(d->wing_tip_trails[1], 0);
    trail_record* t = trail_ptr[d->wing_tip_trails[0]];
    ASSERT_TRUE(t);
    EXPECT_EQ(t->half_width_at_birth, 256);
    EXPECT_EQ(t->lifetime, 1000);
    EXPECT_EQ(t->count, 1);
    update_wing_tip_trails(d);
    EXPECT_EQ(t->count, 2);
    // The drone's own indices go back to -1 on release, so they are saved first. The trails
    // themselves stay in their slots, marked as dying.
    int32_t held[2] = {d->wing_tip_trails[0], d->wing_tip_trails[1]};
    d->g_load = 1.0f;
    update_wing_tip_trails(d);
    EXPECT_EQ(d->wing_tip_trails[0], -1);
    EXPECT_EQ(d->wing_tip_trails[1], -1);
    EXPECT_TRUE(trails[held[0]].dying);
    EXPECT_TRUE(trails[held[1]].dying);

    // Every slot but one taken: the one made is released again.
    InitTrails();
    // Leaves only slot max_trails - 1 free. The first tip takes it and the second finds none, so
    // neither index may stay in the drone and the one trail made must be dying.
    int32_t last = -1;
    for (int32_t i = 0; i < max_trails - 1; i++)
        last = CreateNewTrail(&d->object, 200, 0, 0, 10, 10, -1, -1, -1);
    ASSERT_EQ(last, max_trails - 2);
    d->g_load = 5.0f;
    update_wing_tip_trails(d);
    EXPECT_EQ(d->wing_tip_trails[0], -1);
    EXPECT_EQ(d->wing_tip_trails[1], -1);
    EXPECT_TRUE(trails[max_trails - 1].dying);
}

// 100 degrees are 1.7453293 radians; over 200 steps that is half a degree a step. The count may be
// off by 1 because the angle adds up in floats. A second argument of 1 jumps to the end in either
// direction.
TEST_F(dying, the_wingmens_type_folds_its_wings_to_100_degrees_in_10_seconds_or_at_once)
{
    drone_record* d = aircraft(wingman_shape, sea, sea, 0, 0);
    d->wing_position = 1;
    int32_t steps = 0;
    while (d->rotor_angle < 1.7453293f && steps < 1000) {
        update_wingman_wings(d, 0);
        steps++;
    }
    EXPECT_NEAR(steps, 200, 1);
    EXPECT_FLOAT_EQ(d->rotor_angle, 1.7453293f);
    // The outer wings turn about the roll axis, one each way.
    double m[9];
    int32_t folded[9];
    get_roll_double_trans_matrix(static_cast<double>(d->rotor_angle), m);
    convert_double_int_matrix(m, folded);
    ASSERT_EQ(d->object.flags & instance_sub_object_count_mask, 9u);
    for (int32_t i = 0; i < 9; i++)
        EXPECT_EQ(d->object.sub_objects[7]->relative->matrix[i], folded[i]) << i;
    // This element changes sign with the direction of the roll, so comparing it alone shows that
    // the other wing turns the opposite way.
    EXPECT_EQ(d->object.sub_objects[8]->relative->matrix[5], -folded[5]);
    d->wing_position = 0;
    update_wingman_wings(d, 1);
    EXPECT_EQ(d->rotor_angle, 0.0f);
    d->wing_position = 1;
    update_wingman_wings(d, 1);
    EXPECT_FLOAT_EQ(d->rotor_angle, 1.7453293f);
    // Other shapes keep theirs.
    drone_record* other = aircraft(225, sea, sea, 0, 0);
    other->wing_position = 1;
    update_wingman_wings(other, 1);
    EXPECT_EQ(other->rotor_angle, 0.0f);
}

// With accelerated_time 2 a frame has the sub-steps 0 and 1. The glow gains 0.08 on each, but the
// flames wait for sub-step 1, so a frame does not draw them twice.
TEST_F(dying, the_afterburner_glow_ramps_and_flames_are_made_on_the_last_sub_step_only)
{
    drone_record* d = aircraft(225, sea, sea, 256000, 0);
    ASSERT_TRUE(object_type_has_afterburner(225));
    d->flags |= drone_flag_afterburner;
    accelerated_time = 2;
    struct {
        int32_t quick;
        float glow;
        int32_t flames;
    } steps[] = {{0, 0.08f, 0}, {1, 0.16f, 2}};
    for (const auto& s : steps) {
        // Reset before each update, so the number read afterwards is what this update made: one
        // flame for each of the two nozzles.
        next_free_flame = 0;
        quick_frame = s.quick;
        update_afterburner(d);
        EXPECT_FLOAT_EQ(d->afterburner_glow, s.glow);
        EXPECT_EQ(next_free_flame, s.flames) << s.quick;
    }
    int32_t x, y, z;
    get_drone_afterburner_pos(225, &x, &y, &z);
    // Heading east: the nozzle's y (back along the nose) lies on the world's x.
    EXPECT_NEAR(flame_buffer[0].start[0], sea + y, 2);
    // The flame's length follows the glow: 0.16 * 6400 is about 1024 units, or 4 ft, further back
    // along the nose line.
    EXPECT_NEAR(flame_buffer[0].end[0], sea + y - static_cast<int32_t>(0.16f * 6400.0f), 2);
    // Facing east, right is south, so a nozzle x to the right lies at sea - x. The second flame at
    // sea + x is therefore the one mirrored to the left.
    EXPECT_NEAR(flame_buffer[1].start[1], sea + x, 2);
    // Twenty more rises of 0.08 would give 1.76, so this also shows that the glow stops at exactly
    // 1. The same number of steps without the flag must bring it to exactly 0.
    for (int32_t i = 0; i < 20; i++)
        update_afterburner(d);
    EXPECT_EQ(d->afterburner_glow, 1.0f);
    d->flags &= ~drone_flag_afterburner;
    for (int32_t i = 0; i < 20; i++)
        update_afterburner(d);
    EXPECT_EQ(d->afterburner_glow, 0.0f);
}

} // namespace
