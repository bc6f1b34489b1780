// tests/source/weapons/missile_test.cpp
// The speed law, the turn limit, the air density and the pull of the rounds; the dispatch by
// round class; missiles flown step by step against a double-precision model of the same law, the
// seeker cone with its burst and miss calls, the SAM's weave, the sea-skimmer's profile and the
// stand-off missile's steering.
#include "source/weapons/missile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "library/maths/matrix.h"
#include "library/system/timer.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/avionics.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "source/sound/speech.h"
#include "source/weapons/weapdata.h"
#include "tests/support/mission_builder.h"

using namespace skarn;

namespace {

// Exit predicate for EXPECT_EXIT. It accepts a child process that ended by itself with a nonzero
// status and rejects one killed by a signal, so a crash does not pass for the expected fatal
// error.
auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };

// Angles are binary: a full circle is 2^32, so a degree is 2^32 / 360 = 11930464.7, rounded up.
// From 180 degrees on, an angle held in an int32_t reads as negative, hence the casts to uint32_t
// where headings are compared or subtracted.
constexpr int32_t degree = 11930465;
// Lengths are in 1/256 ft and speeds in the same units per second, so 100 ft/s is 25600.
constexpr int32_t foot = 256;
// One knot is 1.6878 ft/s, times 256 = 432.1, cut to a whole number; 400 kt is 172800.
constexpr int32_t knot = 432;
// 6076 ft x 256.
constexpr int32_t nautical_mile = 1555456;
constexpr double pi = 3.14159265358979323846;
// Half a circle is 2^31 binary units. Multiply a binary angle by this to get radians, divide
// radians by it to go back.
constexpr double radians_per_binary = pi / 2147483648.0;
// Ticks added to the game clock for each step. With steps of 0.02 s this makes 200 ticks a second.
constexpr int32_t ticks_per_step = 4;          // 50 steps a second

// Compares only the first characters of an entry, because the entries carry their arguments after
// the name. A longer function name that begins the same way would be counted too.
int32_t count_calls(const char* name)
{
    int32_t n = 0;
    for (int32_t i = 0; i < call_log_count(); i++)
        if (std::strncmp(call_log_entry(i), name, std::strlen(name)) == 0)
            n++;
    return n;
}

// Searches from the newest entry back. An empty result means that no such call was made, which the
// miss-call test uses to assert silence.
std::string last_call(const char* name)
{
    for (int32_t i = call_log_count() - 1; i >= 0; i--)
        if (std::strncmp(call_log_entry(i), name, std::strlen(name)) == 0)
            return call_log_entry(i);
    return "";
}

// Gives the tests one weapon table, clock and frame length to start from. Tests overwrite
// weapons_data (drag, round_class) and globals such as the player and the clock without putting
// them back, so SetUp has to set them again before the next test.
struct missile_flight : testing::Test {
    test_support::drone_shapes shapes;

    void SetUp() override
    {
        initialise_weapon_data();
        initialise_rounds();
        initialise_targets();
        clear_call_log();
        frame_time = 0.02;
        // The same step as frame_time, held as a Q31 fraction of a second: 0.02 x 2^31 = 42949672.
        // The expected speed changes below use 0.02 and the expected turns and moves use this
        // value, so the two must be changed together.
        delta_time = static_cast<int32_t>(0.02 * 2147483647.0);
        game_clock_time = 1000;
        // No player by default. The tests of the launch, the rail ride, the miss calls and the
        // weave set one themselves.
        user_drone = nullptr;
        set_user_task(nullptr);
        cockpit_display_values = {};
        model_true_airspeed = 0.0;
    }
    void TearDown() override { initialise_rounds(); }

    // A launched round built by hand: position, attitude, speed along its nose.
    static weapon_round* make_round(int32_t type, int32_t x, int32_t y, int32_t z, uint32_t heading, uint32_t pitch,
                                    int32_t speed, target_handle* launcher = nullptr, bool motor = false)
    {
        // range_from_launcher is not set here. A test that depends on the start of guidance or on
        // the end of the rail ride has to set it after this call.
        weapon_round* r = create_weapon_round();
        r->type = type;
        r->launcher = launcher;
        r->trail = -1;
        r->viewpoint.x = x;
        r->viewpoint.y = y;
        r->viewpoint.z = z;
        r->heading = static_cast<int32_t>(heading);
        r->pitch = static_cast<int32_t>(pitch);
        get_transformation_matrix(heading, pitch, 0, r->viewpoint.matrix);
        // The instance refers back into the round's own record, so the record must stay at this
        // address while the instance is in use.
        r->instance.world = &r->viewpoint;
        r->instance.owner = r;
        r->speed = speed;
        for (int i = 0; i < 3; i++) {
            // Elements 3 to 5 of the matrix are the nose direction in Q31. At heading 0 and pitch
            // 0 that is +y, so the velocity becomes (0, speed, 0).
            r->velocity[i] = q31_mul(speed, r->viewpoint.matrix[3 + i]);
            // Reads x, y and z as an array that starts at x, which needs the three fields side by
            // side in this order. With the previous position equal to the present one, the last
            // move has no length yet.
            r->previous_position[i] = (&r->viewpoint.x)[i];
        }
        r->launch_time = game_clock_time;
        r->release_speed = speed;
        r->flags = static_cast<uint8_t>(round_launched | (motor ? round_motor_burning : 0));
        return r;
    }

    static drone_record* make_aircraft(task_record* task, int32_t x, int32_t y, int32_t z, uint32_t heading,
                                       int32_t speed)
    {
        // The attitude is set through the drone's own function, and the matrix is then written
        // from the same heading, so code that reads either one sees the same direction.
        drone_record* d = test_support::make_drone(task, 0, x, y, z);
        d->drone_class = 2;
        set_drone_attitude(d, heading, 0, 0);
        get_transformation_matrix(heading, 0, 0, d->position.matrix);
        set_drone_speed(d, speed);
        return d;
    }

    // What the rounds' update does with the move: the step of one round, its launcher's range kept.
    static void step_round(weapon_round* r, const drone_record* launcher)
    {
        int32_t move[3];
        calculate_round_movement(r, move);
        // A burst clears round_launched and leaves the round at the burst point. Adding the move
        // after that would shift it away from the place where the tests measure the miss.
        if (!(r->flags & round_launched))
            return;
        r->distance_travelled += get_approx_3d_range(move[0], move[1], move[2]);
        for (int i = 0; i < 3; i++) {
            // Saved before the move is added, since the closest approach is worked out on the
            // segment from previous_position to the present position.
            r->previous_position[i] = (&r->viewpoint.x)[i];
            (&r->viewpoint.x)[i] += move[i];
        }
        // Taken after the move, so the next step decides about guidance with the range at the end
        // of this one, just as fly_reference does. Without a launcher the range set by the test
        // stands.
        if (launcher)
            r->range_from_launcher =
                get_approx_3d_range(r->viewpoint.x - launcher->position.x, r->viewpoint.y - launcher->position.y,
                                    r->viewpoint.z - launcher->position.z);
    }
};

// The step as the integer code sees it, a hair under 0.02 because delta_time was truncated.
// Expected turns and moves use it so that this difference does not count as an error.
double step_seconds()
{
    return delta_time / 2147483648.0;
}

} // namespace

// ---- Speed and turn --------------------------------------------------------------------------------

TEST_F(missile_flight, motors_accelerate_by_type_then_give_the_table_speed)
{
    // One step adds 0.02 x acceleration to the starting 100000: 1024 for type 42, giving 101024,
    // and 3584 for type 25, giving 103584, unless the table speed is lower.
    struct {
        int32_t type;
        int32_t acceleration;
    } cases[] = {
        {42, 51200}, {23, 38400}, {24, 38400}, {25, 179200}, {26, 179200}, {27, 12800}, {28, 12800},
        {73, 256000}, {6, 38400}, {86, 38400},
    };
    for (auto c : cases) {
        weapon_record& w = weapons_data[c.type];
        // Without this, the drag applied in the same call would take part of the motor's gain away
        // again and the exact comparison would fail.
        w.drag = 0.0;
        weapon_round* r = make_round(c.type, 1000, 1000, 0, 0, 0, 100000, nullptr, true);
        set_round_velocity(r);
        EXPECT_EQ(r->speed, std::min<int32_t>(100000 + static_cast<int32_t>(0.02 * c.acceleration), w.speed))
            << "type " << c.type;
        EXPECT_TRUE(r->flags & round_motor_burning) << c.type;
        // Just at motor_time it still burns; one tick later the table speed and the motor out.
        game_clock_time = r->launch_time + w.motor_time;
        set_round_velocity(r);
        EXPECT_TRUE(r->flags & round_motor_burning) << c.type;
        game_clock_time++;
        set_round_velocity(r);
        EXPECT_EQ(r->speed, w.speed) << c.type;
        EXPECT_FALSE(r->flags & round_motor_burning) << c.type;
        // make_round copies the clock into launch_time, so the clock goes back before the next
        // round is made.
        game_clock_time = 1000;
        destroy_round(r);
    }
    // The limit is the table speed.
    weapons_data[25].drag = 0.0;
    // The round is 10 units short of the table speed, while one step of this motor is worth 3584,
    // so a missing limit would overshoot by 3574.
    weapon_round* r = make_round(25, 1000, 1000, 0, 0, 0, weapons_data[25].speed - 10, nullptr, true);
    set_round_velocity(r);
    EXPECT_EQ(r->speed, weapons_data[25].speed);
}

TEST_F(missile_flight, only_the_cruise_missiles_regain_speed_without_a_motor)
{
    // A gain of 256 a step is 12800 units, or 50 ft/s, each second. The rounds are made without
    // the motor flag, so a motor cannot be the source of it.
    struct {
        int32_t type;
        int32_t gain;
    } cases[] = {{44, 256}, {45, 256}, {23, 0}, {42, 0}};
    for (auto c : cases) {
        weapons_data[c.type].drag = 0.0;
        weapon_round* r = make_round(c.type, 1000, 1000, 0, 0, 0, 150000);
        set_round_velocity(r);
        EXPECT_EQ(r->speed, 150000 + c.gain) << "type " << c.type;
        r->speed = weapons_data[c.type].speed;
        set_round_velocity(r);
        EXPECT_EQ(r->speed, weapons_data[c.type].speed) << "no more than the table speed, type " << c.type;
        destroy_round(r);
    }
}

TEST_F(missile_flight, drag_follows_a_hand_integration_of_the_square_law)
{
    // The cases vary the density and the speed. For the start at 100 the lower bound of v - 250 is
    // negative, so there only the upper bound and the strict loss test anything.
    struct {
        int32_t altitude_feet;
        int32_t start;
    } cases[] = {{0, 614400}, {10000, 614400}, {36000, 500000}, {20000, 100}};
    const double c = weapons_data[23].drag;
    ASSERT_GT(c, 0.0);
    for (auto k : cases) {
        weapon_round* r = make_round(23, 1000, 1000, k.altitude_feet * foot, 0, 0, k.start);
        double v = k.start;
        const double s = sigma(k.altitude_feet * foot);
        const int32_t steps = 250;
        for (int32_t i = 0; i < steps; i++) {
            set_round_velocity(r);
            // One explicit step of dv/dt = -sigma x c x v^2, with the speed at the start of the
            // step. The density is worked out once because set_round_velocity is called without
            // moving the round, so its altitude stays the same.
            v -= v * (s * c * v) * 0.02;
        }
        // Each step truncates once: at most one unit a step below the exact integration.
        EXPECT_LE(r->speed, v + 1.0) << k.altitude_feet;
        EXPECT_GE(r->speed, v - steps) << k.altitude_feet;
        EXPECT_LT(r->speed, k.start) << k.altitude_feet;
        destroy_round(r);
    }
    // Drag never takes a round below a standstill.
    weapons_data[23].drag = 1.0;
    // At a drag of 1 the loss of one step is 614400^2 x 0.02, about 7.5 billion units. That is far
    // beyond both the speed and the range of an int32_t, and the result must still be exactly 0.
    weapon_round* r = make_round(23, 1000, 1000, 0, 0, 0, 614400);
    set_round_velocity(r);
    EXPECT_EQ(r->speed, 0);
}

TEST_F(missile_flight, max_turn_is_the_g_limit_at_the_speed_floored_at_170_and_capped_at_10000)
{
    // max_turn is in 1/8192 g. As an example, 30 g at 1000 ft/s gives 30 x 32.1768 / 1000 x
    // 57.2958 = 55.3, cut to 55 degrees a second, or 1.1 degrees a step. The case of 171 x 256 +
    // 255 shows that the speed is first cut to whole feet per second.
    struct {
        int32_t type;
        int32_t speed;
        int32_t feet_per_second;    // the speed the rate is taken at
    } cases[] = {
        {23, 256, 170}, {23, 170 * foot, 170}, {23, 171 * foot + 255, 171}, {23, 2400 * foot, 2400},
        {24, 1000 * foot, 1000}, {73, 3000 * foot, 3000}, {23, 10000 * foot, 10000}, {23, 20000 * foot, 10000},
        {23, 0, 170},
    };
    for (auto c : cases) {
        weapon_round* r = make_round(c.type, 1000, 1000, 0, 0, 0, c.speed);
        const double g = weapons_data[c.type].max_turn / 8192.0;
        // The truncation is part of the law: the rate is a whole number of degrees per second. A
        // fraction left in could amount to nearly a degree a second, or more than 200000 binary
        // units a step, against a tolerance of 1.
        const double rate = std::trunc(g * 32.1768 / c.feet_per_second * 57.2958);
        const double expected = rate * degree * step_seconds();
        EXPECT_NEAR(MaxTurn(r), expected, 1.0) << "type " << c.type << " at " << c.speed;
        destroy_round(r);
    }
    weapon_round* slow = make_round(23, 1000, 1000, 0, 0, 0, 256);
    weapon_round* at_170 = make_round(23, 1000, 1000, 0, 0, 0, 170 * foot);
    EXPECT_EQ(MaxTurn(slow), MaxTurn(at_170)) << "a round at 1 ft/s turns as at 170 ft/s";
}

TEST_F(missile_flight, sigma_is_the_standard_atmosphere_by_thousand_feet)
{
    // The 1976 standard atmosphere's density ratios.
    struct {
        int32_t feet;
        double ratio;
    } standard[] = {{0, 1.0}, {10000, 0.73848}, {36000, 0.29811}, {50000, 0.15223}};
    for (auto s : standard)
        EXPECT_NEAR(sigma(s.feet * foot), s.ratio, s.ratio * 0.001) << s.feet << " ft";
    EXPECT_EQ(sigma(0), 1.0);
    // Altitudes below sea level, such as the -5000 in the corner test, take the sea-level value.
    EXPECT_EQ(sigma(-100000), 1.0);
    // Steps of 1,000 ft: no interpolation inside one.
    EXPECT_EQ(sigma(10000 * foot), sigma(10999 * foot));
    EXPECT_LT(sigma(11000 * foot), sigma(10999 * foot));
    // Above 70,000 ft the 70,000-ft value, below the 69,000-ft entry.
    EXPECT_EQ(sigma(17919999), sigma(69000 * foot));
    // 17920000 is 70,000 x 256, so 17919999 is the last unit that still falls into the 69,000-ft
    // step.
    EXPECT_LT(sigma(17920000), sigma(17919999));
    EXPECT_EQ(sigma(17920000), sigma(0x7FFFFFFF));
    EXPECT_NEAR(sigma(17920000), 0.0582, 0.0005) << "the isothermal layer's";
}

TEST_F(missile_flight, a_pull_is_g_over_speed_and_a_crawling_round_pulls_as_at_1_ft_per_second)
{
    // The divisor is the speed in ft/s, but at least 1, which also keeps a speed of 0 from
    // dividing by zero. At 512 units a second the pull is 1845 / 2 = 922.5 degrees a second, or
    // 18.45 a step, and the cosine of 10 degrees makes it 18.2.
    struct {
        int32_t speed;
        double divisor;
    } cases[] = {{100, 1.0}, {0, 1.0}, {256, 1.0}, {512, 2.0}, {2400 * foot, 2400.0}};
    for (auto c : cases) {
        weapon_round* r = make_round(23, 1000, 1000, 5000, 0, 10 * degree, c.speed);
        // The pull at a pitch: g x 57.3 / v degrees per second, times the cosine of the pitch.
        auto pull = [&](int32_t pitch) {
            return std::cos(pitch * radians_per_binary) * 1845.0 * step_seconds() * degree / c.divisor;
        };
        const double down = pull(10 * degree);
        pitch_round_down(r, 1.0);
        EXPECT_NEAR(static_cast<double>(r->pitch), 10.0 * degree - down, down * 0.001 + 2.0) << c.speed;
        // The second pull takes its cosine at the pitch left by the first, not at the original 10
        // degrees. At 256 units a second the first pull ends near -26.3 degrees, and the doubled
        // one then adds 73.8 x cos 26.3, about 66 degrees.
        const int32_t before = r->pitch;
        const double up = 2.0 * pull(before);
        pitch_round_up(r, 2.0);
        EXPECT_NEAR(static_cast<double>(r->pitch), before + up, up * 0.001 + 2.0) << c.speed;
        // The orientation follows the pitch.
        int32_t m[9];
        // Compared byte for byte, so the round's matrix must have been rebuilt from the new pitch
        // with no roll and the heading still at 0.
        get_transformation_matrix(0, static_cast<uint32_t>(r->pitch), 0, m);
        EXPECT_EQ(std::memcmp(m, r->viewpoint.matrix, sizeof m), 0) << c.speed;
        destroy_round(r);
    }
}

// ---- Dispatch --------------------------------------------------------------------------------------

TEST_F(missile_flight, the_round_class_picks_the_law)
{
    struct {
        int32_t type;
        int32_t stage;
        bool falls;         // the stores' fall: the z velocity drops by 32 ft/s2
        bool moves;
    } cases[] = {
        {21, 0, false, true},   // a gun: unguided
        {55, 0, false, false},  // a mortar shell: ballistic, nothing flown
        {30, 0, true, true},    // a bomb
        {7, 0, false, true},    // a flare: it drifts down by its spread, its velocity kept
        {29, 3, true, true},    // the CBU-15 before its rocket
        {29, 4, false, true},   // and after
        {32, 0, false, true},   // a laser-guided bomb: its velocity turned onto its nose
    };
    for (auto c : cases) {
        weapon_round* r = make_round(c.type, 5000000, 5000000, 500000, 0, 0, 100000);
        // Well past the 6400 units within which an unguided round can still ride its launcher.
        r->range_from_launcher = 100000;
        r->stage = c.stage;
        const int32_t vz = r->velocity[2];
        // Starts with nonzero values, so the mortar case passes only if the call writes zeros. A
        // call that left move alone would leave the 7s and count as moving.
        int32_t move[3] = {7, 7, 7};
        calculate_round_movement(r, move);
        // A store loses 32 x 256 x 0.02, about 164 units of z velocity, in one step. The margin of
        // 100 separates that from the small dip of a round that merely noses over.
        EXPECT_EQ(r->velocity[2] < vz - 100, c.falls) << "type " << c.type << " stage " << c.stage;
        EXPECT_EQ(move[0] != 0 || move[1] != 0 || move[2] != 0, c.moves) << c.type;
        destroy_round(r);
    }
    // No law belongs to class 9. EXPECT_EXIT makes the call in a child process, so the fatal error
    // does not end the test run, and the altered table is rebuilt by the next SetUp.
    weapons_data[21].round_class = 9;
    weapon_round* r = make_round(21, 5000000, 5000000, 500000, 0, 0, 100000);
    int32_t move[3];
    EXPECT_EXIT(calculate_round_movement(r, move), failed, "Unknown weapon round type\\.");
}

TEST_F(missile_flight, a_store_falls_and_turns_its_nose_a_quarter_of_the_way_to_its_velocity_each_second)
{
    // Flies east at 128000 units, or 500 ft/s. set_round_velocity is not called here, so neither a
    // motor nor drag alters the fall.
    weapon_round* r = make_round(30, 5000000, 5000000, 500000, 90u * degree, 0, 128000);
    double pitch = 0.0;
    for (int32_t i = 0; i < 100; i++) {
        int32_t move[3];
        calculate_round_movement(r, move);
        // The model closes 0.25 x 0.02, or half a percent, of the gap between the nose and the
        // flight path each step. It uses the velocity after this step's fall, so it has to come
        // after the call.
        const double path = std::atan2(double(r->velocity[2]), std::hypot(double(r->velocity[0]), double(r->velocity[1])));
        pitch += 0.25 * (path / radians_per_binary - pitch) * step_seconds();
        for (int k = 0; k < 3; k++)
            (&r->viewpoint.x)[k] += move[k];
    }
    // Two seconds at 32 ft/s2; the nose lags the flight path.
    EXPECT_NEAR(r->velocity[2], -64.0 * foot, 64.0);
    EXPECT_NEAR(r->pitch, pitch, 0.01 * degree);
    // After two seconds the path points about 7.3 degrees down, while the nose has come down only
    // between one and two degrees. A nose that simply followed the velocity would fail here.
    EXPECT_GT(r->pitch, -std::atan2(64.0, 500.0) / radians_per_binary);
    EXPECT_NEAR(static_cast<double>(static_cast<uint32_t>(r->heading)), 90.0 * degree, 0.05 * degree);
}

TEST_F(missile_flight, a_gun_round_drops_by_one_g_and_blends_to_its_nose)
{
    // Fired level at 870400 units, or 3400 ft/s. The z velocity therefore starts at 0, and a half
    // blend brings it to exactly half of the z part of speed x nose.
    weapon_round* r = make_round(21, 5000000, 5000000, 500000, 0, 0, 870400);
    const int32_t pitch = r->pitch;
    int32_t move[3];
    calculate_round_movement(r, move);
    EXPECT_LT(r->pitch, pitch) << "pitched down";
    // Half way to the new nose: the z velocity is half the nose's.
    EXPECT_NEAR(r->velocity[2], q31_mul(870400, r->viewpoint.matrix[5]) / 2.0, 2.0);
    EXPECT_NEAR(move[1], r->velocity[1] * step_seconds(), 1.0);
}

TEST_F(missile_flight, launch_blends_by_launcher_and_flags)
{
    task_record* task = test_support::make_task(1, 4);
    drone_record* player = make_aircraft(task, 5000000, 5000000, 500000, 0, 400 * knot);
    user_drone = player;
    set_user_task(task);
    // The two airspeeds differ so that the cases can tell them apart. The limit below which a
    // round counts as slow lies at 400 kt, while the speed it is then given comes from the true
    // airspeed: 420 x 432 = 181440, plus the rail speed of 1000.
    cockpit_display_values.airspeed = 400.0;
    model_true_airspeed = 420.0;
    // blend is the share of the gap between the velocity and speed x nose that one call closes: 1
    // puts the velocity on the nose at once, 0 leaves it alone. With 0.5 and a speed of 100000,
    // the y velocity goes from 20000 to 60000.
    struct {
        int32_t on_rail, launching, falling;
        int32_t speed_before;
        int32_t speed_after;    // -1 unchanged
        double blend;
        bool gravity;
    } cases[] = {
        {0, 1, 0, 400 * knot, 420 * knot + 1000, 1.0, false},   // slower than the aircraft: its speed
        {0, 1, 0, 400 * knot + 1, -1, 0.5, false},              // faster: a half blend
        {0, 1, 1, 200000, 420 * knot, 0.0, true},               // dropped: falls, keeps its velocity
        {1, 1, 0, 100000, -1, 0.5, false},                      // on the rail
        {0, 0, 0, 100000, -1, 0.5, false},                      // guided flight
    };
    for (auto c : cases) {
        weapon_round* r = make_round(23, 5000000, 5000000, 500000, 0, 0, 0, &player->own_handle);
        // Speed and velocity are overwritten after make_round and do not match each other or the
        // nose, so blends of 0, 0.5 and 1 give clearly different results.
        r->speed = c.speed_before;
        r->rail_speed = 1000;
        r->velocity[0] = 1000;
        r->velocity[1] = 20000;
        r->velocity[2] = 3000;
        int32_t move[3];
        move_the_missile(r, move, c.on_rail, c.launching, c.falling);
        const int32_t speed = c.speed_after < 0 ? c.speed_before : c.speed_after;
        EXPECT_EQ(r->speed, speed) << c.on_rail << c.launching << c.falling;
        // 8192 units is 32 ft/s2. One step takes 163 units off the z velocity of the dropped
        // round, so its 3000 becomes 2837.
        const double gravity = c.gravity ? q31_mul(8192, delta_time) : 0.0;
        EXPECT_NEAR(r->velocity[0], 1000 + c.blend * (0 - 1000), 1.0);
        EXPECT_NEAR(r->velocity[1], 20000 + c.blend * (speed - 20000), 1.0);
        EXPECT_NEAR(r->velocity[2], 3000 - gravity + c.blend * (0 - (3000 - gravity)), 1.0);
        // On the rail the move comes from the rail speed as it stood on entry, 1000 x 0.02 = 20
        // units, and the round's speed is added to it for the next step, giving 101000. The
        // velocity is blended all the same, but it is not what moves the round.
        if (c.on_rail) {
            EXPECT_NEAR(move[1], 1000 * step_seconds(), 1.0) << "along the rail at the rail speed";
            EXPECT_EQ(r->rail_speed, 1000 + speed);
        } else {
            EXPECT_NEAR(move[1], r->velocity[1] * step_seconds(), 1.0);
        }
        destroy_round(r);
    }
}

TEST_F(missile_flight, a_round_on_the_rail_rides_the_players_aircraft)
{
    task_record* task = test_support::make_task(1, 4);
    drone_record* player = make_aircraft(task, 5000000, 6000000, 500000, 90u * degree, 400 * knot);
    user_drone = player;
    // Made at the origin and facing north, so a coordinate or heading that was not taken from the
    // aircraft would show.
    weapon_round* r = make_round(21, 0, 0, 0, 0, 0, 870400, &player->own_handle);
    r->launch_offset[0] = 512;      // 2 ft right
    r->launch_offset[1] = 1024;     // 4 ft ahead
    r->range_from_launcher = 0;
    int32_t move[3];
    calculate_unguided_round_move(r, move);
    // Facing east: ahead is +x, right is -y.
    EXPECT_NEAR(r->viewpoint.x, 5000000 + 1024, 2);
    EXPECT_NEAR(r->viewpoint.y, 6000000 - 512, 2);
    EXPECT_NEAR(r->viewpoint.z, 500000, 2);
    EXPECT_EQ(static_cast<uint32_t>(r->heading), 90u * degree);
    // Past 25 ft it flies on its own.
    r->range_from_launcher = 6400;
    // 6400 units is exactly 25 ft, so the ride has already ended at that value. The 1 is a marker:
    // a round still riding would have its x written back to about 5001024.
    r->viewpoint.x = 1;
    calculate_unguided_round_move(r, move);
    EXPECT_EQ(r->viewpoint.x, 1);
}

// ---- Guidance against a double-precision model of the same law -----------------------------------

namespace {

// The same law in doubles: speed law, straight flight, lead point, turn limit, the half blend,
// and the burst at the closest approach once the target is passed.
struct reference_outcome {
    // burst stays false both when the seeker loses the target and when the steps run out. The step
    // count tells them apart: it is 0 only in the second case.
    bool burst = false;
    double miss_feet = 0.0;
    int32_t steps = 0;
};

// Positions are in 1/256 ft and the target's heading in degrees clockwise from +y. The round
// itself starts level at heading 0, and the target keeps its height.
struct scenario {
    int32_t type;
    double start[3];
    double launcher[3];
    double target[3];
    double target_heading_degrees;
    int32_t target_speed;
};

// Brings the difference of two angles back into -pi to pi. Without it, a target at 179 degrees
// seen from a heading of -179 would read as 358 degrees off the nose instead of -2, and would
// count as passed.
double wrap(double a)
{
    while (a > pi)
        a -= 2.0 * pi;
    while (a < -pi)
        a += 2.0 * pi;
    return a;
}

// Any type that is neither 42 nor a SAM gets 38400, which does not hold for all of the types in
// the motor test. A scenario with a type that accelerates differently needs its own case here.
int32_t motor_acceleration_of(int32_t type)
{
    return type == 42 ? 51200 : weapons_data[type].category == weapon_category_sam ? weapons_data[type].motor_acceleration
                                                                                      : 38400;
}

// Flies a scenario in doubles with the clock, start speed and step length of the real flight. The
// order within a step must stay the same on both sides: clock, target, speed, guidance, move. The
// weapon table and sigma are shared with the code under test, so an error in either would not show
// here; sigma has its own test above.
reference_outcome fly_reference(const scenario& s, int32_t start_speed, int32_t clock, int32_t max_steps)
{
    const weapon_record& w = weapons_data[s.type];
    const double dt = step_seconds();
    double p[3] = {s.start[0], s.start[1], s.start[2]}, previous[3] = {p[0], p[1], p[2]};
    double heading = 0.0, pitch = 0.0, speed = start_speed;
    double v[3] = {0.0, speed, 0.0};
    bool motor = true;
    const int32_t launch = clock;
    const double th = s.target_heading_degrees * pi / 180.0;
    const double tv[3] = {std::sin(th) * s.target_speed, std::cos(th) * s.target_speed, 0.0};
    // Range estimate: the largest component plus a quarter of the other two, so 300, 400 and 0
    // give 475 and not 500. A true distance would let guidance start at a different step than in
    // the real flight.
    auto approx = [](double x, double y, double z) {
        x = std::fabs(x), y = std::fabs(y), z = std::fabs(z);
        double m = std::max({x, y, z});
        return m + (x + y + z - m) / 4.0;
    };
    double range = approx(p[0] - s.launcher[0], p[1] - s.launcher[1], p[2] - s.launcher[2]);
    for (int32_t step = 1; step <= max_steps; step++) {
        clock += ticks_per_step;
        // Worked out from the start point for each step instead of being summed up, as the test
        // loop does, so rounding errors do not build up between the two targets.
        const double t[3] = {s.target[0] + tv[0] * dt * step, s.target[1] + tv[1] * dt * step, s.target[2]};
        // Speed.
        if (motor) {
            speed = std::min(speed + 0.02 * motor_acceleration_of(s.type), double(w.speed));
            // Strictly greater, so a step at exactly motor_time still burns. Afterwards the round
            // has the table speed whatever it had reached, and the drag below is taken off in that
            // same step.
            if (clock - launch > w.motor_time) {
                speed = w.speed;
                motor = false;
            }
        }
        speed -= speed * (sigma(static_cast<int32_t>(p[2])) * w.drag * speed) * 0.02;
        // Uses the range after the previous move. A SAM skips the wait and guides from its first
        // step.
        if (range >= w.guidance_start_distance || w.category == weapon_category_sam) {
            const double d[3] = {t[0] - p[0], t[1] - p[1], t[2] - p[2]};
            const double he = wrap(std::atan2(d[0], d[1]) - heading);
            const double pe = wrap(std::atan2(d[2], std::hypot(d[0], d[1])) - pitch);
            // More than 120 degrees off the nose means that the target has been passed. This must
            // be tested before the cone: a passed target is outside the cone as well, and the
            // round would then count as lost instead of bursting.
            if (std::fabs(he) > 2.0 * pi / 3.0 || std::fabs(pe) > 2.0 * pi / 3.0) {
                // The closest approach on the last move.
                double seg[3], rel[3], along = 0.0, length = 0.0;
                for (int i = 0; i < 3; i++) {
                    seg[i] = p[i] - previous[i];
                    rel[i] = t[i] - previous[i];
                    along += seg[i] * rel[i];
                    length += seg[i] * seg[i];
                }
                // Projects the target onto the last move and keeps the point between its two ends.
                // For a move of 100 units with the target 60 along it and 30 to the side, k is 0.6
                // and the miss 30. A move without length gives k = 0, its start point.
                const double k = length > 0.0 ? std::clamp(along / length, 0.0, 1.0) : 0.0;
                double miss = 0.0;
                for (int i = 0; i < 3; i++)
                    miss += (previous[i] + k * seg[i] - t[i]) * (previous[i] + k * seg[i] - t[i]);
                miss = std::sqrt(miss);
                if (miss <= 3.0 * w.blast_radius)
                    return {true, miss / foot, step};
                return {false, miss / foot, step};
            }
            // Measured to the target itself and not to the lead point, and on each axis
            // separately, so a target off in both heading and pitch may be further from the nose
            // than the cone's angle.
            const double cone = w.spread * radians_per_binary;
            if (std::fabs(he) > cone || std::fabs(pe) > cone)
                return {false, 0.0, step};
            // The lead point.
            const double qa = tv[0] * tv[0] + tv[1] * tv[1] - speed * speed;
            const double qb = 2.0 * (tv[0] * d[0] + tv[1] * d[1]);
            const double qc = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            double aim[3] = {t[0], t[1], t[2]};
            // k is the time at which the distance to the moving target equals speed x k. A target
            // 4000 units ahead closing at 100 on a missile at 300 gives qa = -80000, qb = -800000,
            // qc = 16000000 and k = 10 s. While the missile is the faster one, qa is negative and
            // this root is the positive one. Without a usable root the aim stays on the target.
            const double disc = qb * qb - 4.0 * qa * qc;
            if (disc >= 0.0 && qa != 0.0) {
                const double k = (-qb - std::sqrt(disc)) / (2.0 * qa);
                if (k >= 0.0)
                    for (int i = 0; i < 3; i++)
                        aim[i] = t[i] + tv[i] * k;
            }
            const double a[3] = {aim[0] - p[0], aim[1] - p[1], aim[2] - p[2]};
            const double ah = wrap(std::atan2(a[0], a[1]) - heading);
            const double ap = wrap(std::atan2(a[2], std::hypot(a[0], a[1])) - pitch);
            const double fps = std::clamp(std::trunc(speed / 256.0), 170.0, 10000.0);
            const double rate = std::trunc(w.max_turn / 8192.0 * 32.1768 / fps * 57.2958);
            const double limit = rate * dt * pi / 180.0;
            // Heading and pitch each get the full limit, so a turn on both axes at once is not
            // reduced.
            heading += std::clamp(ah, -limit, limit);
            pitch += std::clamp(ap, -limit, limit);
        }
        const double f[3] = {std::sin(heading) * std::cos(pitch), std::cos(heading) * std::cos(pitch),
                             std::sin(pitch)};
        for (int i = 0; i < 3; i++) {
            // The velocity closes only half of its gap to speed x nose each step, so in a turn the
            // flight path lags behind the nose.
            v[i] += 0.5 * (speed * f[i] - v[i]);
            previous[i] = p[i];
            p[i] += v[i] * dt;
        }
        range = approx(p[0] - s.launcher[0], p[1] - s.launcher[1], p[2] - s.launcher[2]);
    }
    return {};
}

} // namespace

TEST_F(missile_flight, missiles_fly_the_reference_law_to_their_burst)
{
    constexpr double x0 = 100.0 * (1 << 22) / 10.0, y0 = 120.0 * (1 << 22) / 10.0, z0 = 10000.0 * foot;
    // Each launcher sits 7000 units, about 27 ft, behind its round. That agrees with the
    // range_from_launcher set below, so both flights begin at the same distance from the start of
    // guidance.
    const scenario scenarios[] = {
        // An AIM-9M at a fighter 2 nm ahead at 300 kt, crossing at 30 degrees, and head-on.
        {23, {x0, y0, z0}, {x0, y0 - 7000, z0}, {x0, y0 + 2.0 * nautical_mile, z0}, 30.0, 300 * knot},
        {23, {x0, y0, z0}, {x0, y0 - 7000, z0}, {x0, y0 + 2.0 * nautical_mile, z0}, 180.0, 300 * knot},
        // An AMRAAM from 10 nm head-on, the target a little higher.
        {24, {x0, y0, z0}, {x0, y0 - 7000, z0}, {x0 + 20000, y0 + 10.0 * nautical_mile, z0 + 50000}, 180.0, 300 * knot},
    };
    for (const scenario& s : scenarios) {
        SCOPED_TRACE(testing::Message() << "type " << s.type << " target heading " << s.target_heading_degrees);
        // The blast calls are counted for each flight and the launch time is taken from the clock,
        // so every scenario needs a fresh start.
        initialise_rounds();
        clear_call_log();
        game_clock_time = 1000;
        task_record* ours = test_support::make_task(1, 4);
        task_record* theirs = test_support::make_task(2, 4);
        drone_record* launcher = make_aircraft(ours, int32_t(s.launcher[0]), int32_t(s.launcher[1]),
                                               int32_t(s.launcher[2]), 0, 0);
        drone_record* target = make_aircraft(theirs, int32_t(s.target[0]), int32_t(s.target[1]), int32_t(s.target[2]),
                                             static_cast<uint32_t>(s.target_heading_degrees * degree), s.target_speed);
        // This fighter carries no flares or chaff: nothing but the law decides the flight.
        target->next_flare_time = 0x7FFFFFFF;
        target->next_chaff_time = 0x7FFFFFFF;
        const int32_t start_speed = 500 * knot + 7680;     // off an aircraft at 500 kt
        weapon_round* r = make_round(s.type, int32_t(s.start[0]), int32_t(s.start[1]), int32_t(s.start[2]), 0, 0,
                                     start_speed, &launcher->own_handle, true);
        r->words.guided.target = target->own_handle;
        r->words.guided.target_flags = round_has_target_bit | round_locked_bit;
        r->lock = &target->own_handle;
        r->range_from_launcher = 7000;
        const weapon_record& w = weapons_data[s.type];

        // Gets the clock by value, so the real flight still starts from 1000. If the reference
        // does not burst, the scenario has nothing to compare with and the test stops.
        const reference_outcome expected = fly_reference(s, start_speed, game_clock_time, 3000);
        ASSERT_TRUE(expected.burst) << "the reference bursts; it ended after " << expected.steps << " steps, miss " << expected.miss_feet;

        // Every step traced for a person to read: position, speed, heading, pitch, lock and range.
        std::filesystem::create_directories(SKARN_TEST_OUTPUT);
        const std::string trace_path = std::string(SKARN_TEST_OUTPUT) + "/missile_" + std::to_string(s.type) + "_" +
                                       std::to_string(int32_t(s.target_heading_degrees)) + ".csv";
        FILE* trace = std::fopen(trace_path.c_str(), "w");
        ASSERT_NE(trace, nullptr);
        std::fprintf(trace, "step,x,y,z,speed_fps,heading_deg,pitch_deg,locked,range_ft\n");
        const double th = s.target_heading_degrees * pi / 180.0;
        int32_t steps = 0;
        double miss = -1.0;
        // Ends early when the burst clears round_launched. The target is put in place for the step
        // before the speed and the move, as in the reference.
        for (int32_t step = 1; step <= 3000 && (r->flags & round_launched); step++) {
            game_clock_time += ticks_per_step;
            set_drone_position(target, int32_t(s.target[0] + std::sin(th) * s.target_speed * step_seconds() * step),
                               int32_t(s.target[1] + std::cos(th) * s.target_speed * step_seconds() * step),
                               int32_t(s.target[2]));
            const uint32_t heading = static_cast<uint32_t>(r->heading), pitch = static_cast<uint32_t>(r->pitch);
            // Must be read before the step, because step_round updates the range and would leave
            // the value that applies to the next step.
            const bool guided = r->range_from_launcher >= w.guidance_start_distance;
            set_round_velocity(r);
            // The limit depends on the speed, so it is taken after set_round_velocity and before
            // the move that uses it.
            const int32_t limit = MaxTurn(r);
            step_round(r, launcher);
            // Subtracting as unsigned lets the turn wrap: from 1 degree to 359 it is -2 degrees
            // and not 358.
            const int32_t turned = static_cast<int32_t>(static_cast<uint32_t>(r->heading) - heading);
            const int32_t pitched = static_cast<int32_t>(static_cast<uint32_t>(r->pitch) - pitch);
            if (!guided) {
                EXPECT_EQ(turned, 0) << "straight until guidance starts, step " << step;
                EXPECT_EQ(pitched, 0) << step;
            }
            EXPECT_LE(std::abs(turned), limit) << step;
            EXPECT_LE(std::abs(pitched), limit) << step;
            steps = step;
            std::fprintf(trace, "%d,%d,%d,%d,%.1f,%.3f,%.3f,%d,%.1f\n", step, r->viewpoint.x, r->viewpoint.y,
                         r->viewpoint.z, r->speed / 256.0, static_cast<uint32_t>(r->heading) / double(degree),
                         r->pitch / double(degree), r->lock != nullptr,
                         ProcessPreProgrammedWeapons(r, &target->position.x) / 256.0);
            // The burst has put the round at the closest point of its last move, so this distance
            // is the miss itself, in feet.
            if (!(r->flags & round_launched))
                miss = std::sqrt(std::pow(double(r->viewpoint.x) - target->position.x, 2) +
                                 std::pow(double(r->viewpoint.y) - target->position.y, 2) +
                                 std::pow(double(r->viewpoint.z) - target->position.z, 2)) / foot;
        }
        std::fclose(trace);
        ASSERT_FALSE(r->flags & round_launched) << "the round burst";
        EXPECT_EQ(count_calls("damage_anything_in_range"), 1);
        EXPECT_NE(last_call("damage_anything_in_range").find(std::to_string(r->viewpoint.x)), std::string::npos)
            << "the blast at the closest point: " << last_call("damage_anything_in_range");
        EXPECT_LE(miss, 3.0 * w.blast_radius / foot);
        // The integer code truncates speeds and positions where the reference does not, so the two
        // flights drift slightly apart; 10 ft and two steps are the room left for that.
        EXPECT_NEAR(miss, expected.miss_feet, 10.0);
        EXPECT_NEAR(steps, expected.steps, 2);
        std::printf("type %d at %.0f degrees: burst after %d steps (reference %d), miss %.1f ft (reference %.1f)\n",
                    s.type, s.target_heading_degrees, steps, expected.steps, miss, expected.miss_feet);
    }
}

// ---- Seeker cone, burst and miss calls --------------------------------------------------------------

TEST_F(missile_flight, a_target_outside_the_cone_is_lost_for_good_and_the_round_sinks)
{
    task_record* theirs = test_support::make_task(2, 4);
    drone_record* launcher = make_aircraft(theirs, 5000000, 5000000 - 7000, 1000000, 0, 0);
    drone_record* target = make_aircraft(test_support::make_task(1, 4), 5000000 + 600000, 5000000, 1000000, 0, 0);
    // The target is level with the round and 90 degrees to its right. That is outside the cone but
    // short of the 120 degrees at which it would count as passed, so the lock is lost without a
    // burst.
    weapon_round* r = make_round(23, 5000000, 5000000, 1000000, 0, 0, 500000, &launcher->own_handle);
    r->words.guided.target = target->own_handle;
    r->words.guided.target_flags = round_has_target_bit | round_locked_bit;
    r->lock = &target->own_handle;
    r->range_from_launcher = 7000;
    for (int32_t step = 0; step < 400; step++) {
        game_clock_time += ticks_per_step;
        set_round_velocity(r);
        step_round(r, launcher);
    }
    EXPECT_EQ(r->lock, nullptr);
    // The largest clock value, so that no later check falls due during the flight.
    EXPECT_EQ(r->words.guided.next_lock_check, 0x7FFFFFFF);
    EXPECT_FALSE(r->words.guided.target_flags & round_locked_bit);
    EXPECT_TRUE(r->flags & round_launched) << "it flies on until it dies of age";
    EXPECT_EQ(r->heading, 0) << "it never turned";
    // 10 ft/s2 against the half blend to the level nose: it sinks at about 50 units a second.
    EXPECT_LT(r->velocity[2], -40) << "it sinks";
    // Each step adds 10 x 256 x 0.02 = 51 units downward and the blend halves the sum, which
    // settles at v = (v - 51) / 2, so v = -51. Over the 400 steps, or 8 seconds, that makes about
    // 400 units against the 256 asked for here.
    EXPECT_LT(r->viewpoint.z, 1000000 - 256);
    EXPECT_EQ(count_calls("damage_anything_in_range"), 0);
}

TEST_F(missile_flight, a_passed_target_within_three_blast_radii_bursts_at_the_closest_point)
{
    drone_record* target = make_aircraft(test_support::make_task(2, 4), 5000000 + 3 * 7680 - 10, 5000000, 1000000,
                                         0, 0);
    // The last move runs 40000 units north along x = 5000000 with the target beside its middle, so
    // the offset is the miss distance. Three blast radii of 7680 are 23040 units, or 90 ft, and
    // the first two cases lie 10 units on either side of that.
    struct {
        int32_t offset;     // the target beside the last move
        bool burst;
    } cases[] = {{3 * 7680 - 10, true}, {3 * 7680 + 10, false}, {0, true}};
    for (auto c : cases) {
        set_drone_position(target, 5000000 + c.offset, 5000000, 1000000);
        clear_call_log();
        weapon_round* r = make_round(23, 5000000, 5000000 + 20000, 1000000, 0, 0, 500000);
        r->previous_position[1] = 5000000 - 20000;
        r->lock = &target->own_handle;
        const int32_t at[3] = {target->position.x, target->position.y, target->position.z};
        // Behind the round now: 150 degrees off its nose.
        EXPECT_EQ(DetermineLockStatus(r, at, 150 * degree, 0), c.burst ? 0 : 1) << c.offset;
        // DetermineLockStatus returns 0 for a burst and also for a lock that still holds, so only
        // round_launched tells these two apart. A lost target returns 1.
        EXPECT_EQ(bool(r->flags & round_launched), !c.burst) << c.offset;
        EXPECT_EQ(count_calls("damage_anything_in_range"), c.burst ? 1 : 0) << c.offset;
        if (c.burst) {
            EXPECT_NEAR(r->viewpoint.y, 5000000, 16) << "moved to the closest point";
            EXPECT_NEAR(r->viewpoint.x, 5000000, 16);
        } else {
            EXPECT_EQ(r->lock, nullptr);
        }
        destroy_round(r);
    }
    // Inside the cone nothing changes.
    weapon_round* r = make_round(23, 5000000, 5000000, 1000000, 0, 0, 500000);
    r->lock = &target->own_handle;
    const int32_t at[3] = {0, 0, 0};
    EXPECT_EQ(DetermineLockStatus(r, at, 20 * degree, -20 * degree), 0);
    EXPECT_EQ(r->lock, &target->own_handle);
}

TEST_F(missile_flight, a_lost_seeker_calls_the_miss_for_the_players_side)
{
    task_record* ours = test_support::make_task(1, 4);
    task_record* theirs = test_support::make_task(2, 4);
    drone_record* player = make_aircraft(ours, 4000000, 4000000, 1000000, 0, 0);
    drone_record* wingman = make_aircraft(ours, 4100000, 4000000, 1000000, 0, 0);
    drone_record* enemy = make_aircraft(theirs, 6000000, 6000000, 1000000, 0, 0);
    user_drone = player;
    set_user_task(ours);
    // A miss by the player is called with a pilot sample, one by a wingman over the radio. For
    // rounds fired by their side the call needs more than 200 ticks of flight, one second, as the
    // cases of 200 and 201 show. Rounds fired at them are called even after 10 ticks. Enemy
    // against enemy stays silent.
    struct {
        drone_record* launcher;
        drone_record* target;
        int32_t flown;              // ticks since launch
        int32_t pilot_sample;       // -1 none
        int32_t radio_list;         // -1 none
    } cases[] = {
        {player, enemy, 201, 45, -1},   {wingman, enemy, 201, -1, 29}, {player, enemy, 200, -1, -1},
        {wingman, enemy, 100, -1, -1},  {enemy, player, 10, 54, -1},   {enemy, wingman, 10, -1, 55},
        {enemy, enemy, 500, -1, -1},
    };
    for (auto c : cases) {
        clear_call_log();
        // The last sample is a global that outlives a case. A value left from the case before
        // would make the silent ones fail.
        last_pilot_sample = -1;
        weapon_round* r = make_round(23, 5000000, 5000000, 1000000, 0, 0, 500000, &c.launcher->own_handle);
        r->launch_time = game_clock_time - c.flown;
        r->words.guided.target = c.target->own_handle;
        r->lock = &c.target->own_handle;
        const int32_t at[3] = {c.target->position.x, c.target->position.y, c.target->position.z};
        // 40 degrees is outside the cone but does not count as passed, so the target is lost and
        // the round does not burst.
        EXPECT_EQ(DetermineLockStatus(r, at, 40 * degree, 0), 1);
        EXPECT_EQ(last_pilot_sample, c.pilot_sample) << c.flown;
        const std::string radio = last_call("play_random_radio_sample");
        if (c.radio_list < 0) {
            EXPECT_EQ(radio, "") << c.flown;
        } else {
            // The leading space keeps 29 from matching the end of a longer number such as 129.
            EXPECT_NE(radio.find(" " + std::to_string(c.radio_list)), std::string::npos) << radio;
        }
        destroy_round(r);
    }
}

// ---- The SAM's weave -----------------------------------------------------------------------------------

TEST_F(missile_flight, a_sam_weaves_500_ft_except_at_the_player_and_low_targets)
{
    task_record* site_task = test_support::make_task(2, 4);
    drone_record* site = make_aircraft(site_task, 5000000, 5000000 - 2000000, 0, 0, 0);
    task_record* ours = test_support::make_task(1, 4);
    drone_record* player = make_aircraft(ours, 5000000, 5000000 + 100000 * foot, 5000 * foot, 0, 0);
    drone_record* other = make_aircraft(ours, 5000000, 5000000 + 100000 * foot, 5000 * foot, 0, 0);
    drone_record* low = make_aircraft(ours, 5000000, 5000000 + 100000 * foot, 90 * foot, 0, 0);
    user_drone = player;
    set_user_task(ours);
    // The pitch after one guided step at a clock where the weave is at its top and its bottom.
    auto pitch_at = [&](drone_record* target, int32_t clock) {
        // Set before the round is made, so launch_time follows it and the round's age is the same
        // in every call. A difference in pitch can then come only from the clock. The round flies
        // at 5000 ft, the height of the first two targets, so without the weave its pitch would
        // stay near 0.
        game_clock_time = clock;
        weapon_round* r = make_round(73, 5000000, 5000000, 5000 * foot, 0, 0, 793600, &site->own_handle);
        r->words.guided.target = target->own_handle;
        r->lock = &target->own_handle;
        r->range_from_launcher = 2000000;
        int32_t move[3];
        calculate_round_movement(r, move);
        const int32_t pitch = r->pitch;
        destroy_round(r);
        return pitch;
    };
    // sin(t x 0.005 x 0.25) is 1 at t = 400 pi and -1 at t = 1200 pi.
    const int32_t top = static_cast<int32_t>(400 * pi), bottom = static_cast<int32_t>(1200 * pi);
    // 500 ft at a distance of 100,000 ft is 0.286 degrees, upward at the top of the weave and
    // downward at the bottom, so the two pitches lie 0.573 degrees apart. This holds only while a
    // single step's turn limit is enough to reach them.
    const double expected = 2.0 * std::atan2(500.0, 100000.0) / radians_per_binary;
    EXPECT_NEAR(pitch_at(other, top) - pitch_at(other, bottom), expected, expected * 0.05);
    EXPECT_GT(pitch_at(other, top), 0);
    EXPECT_LT(pitch_at(other, bottom), 0);
    EXPECT_EQ(pitch_at(player, top), pitch_at(player, bottom)) << "none at the player's aircraft";
    // This target is far below the round, so the pitch is not 0. What counts is that it is the
    // same at both clocks.
    EXPECT_EQ(pitch_at(low, top), pitch_at(low, bottom)) << "none at a target below 100 ft";
}

// ---- The sea-skimmer -------------------------------------------------------------------------------------

TEST_F(missile_flight, the_sea_skimmer_descends_skims_pops_up_and_dives)
{
    task_record* ours = test_support::make_task(1, 4);
    drone_record* launcher = make_aircraft(ours, 2000000, 2000000 - 7000, 5000 * foot, 0, 450 * knot);
    const int32_t ship[3] = {2000000, 2000000 + 20 * nautical_mile, 0};
    target_handle* target = designate_fixed_point_target(ship);
    weapon_round* r = make_round(44, 2000000, 2000000, 5000 * foot, 0, 0, 450 * knot + 7680, &launcher->own_handle,
                                 true);
    // The round holds its own copy of the handle. Only the has-target bit is set, not the locked
    // one.
    r->words.guided.target = *target;
    r->words.guided.target_flags = round_has_target_bit;
    r->range_from_launcher = 7000;

    // The step at which each stage began, or -1 while it has not been reached: 1 is the skim, 2
    // the pop-up, 3 the tip-over and 4 the dive. The descent, stage 0, starts with the flight.
    int32_t stage_step[5] = {0, -1, -1, -1, -1};
    int32_t lowest_skim = 0x7FFFFFFF, highest_skim = 0, highest_pitch = -0x7FFFFFFF, lowest_pitch = 0x7FFFFFFF;
    int32_t range_at_pop_up = 0, height_at_tip_over = 0;
    int32_t step = 0;
    for (step = 1; step < 20000 && r->viewpoint.z > 0; step++) {
        game_clock_time += ticks_per_step;
        // Read before the step, so a change is noticed in the step that makes it. The check below
        // fails if a stage is skipped or the round goes back to an earlier one.
        const int32_t stage = r->stage;
        set_round_velocity(r);
        step_round(r, launcher);
        if (r->stage != stage) {
            ASSERT_EQ(r->stage, stage + 1) << "the stages in order, step " << step;
            stage_step[r->stage] = step;
            if (r->stage == 2)
                range_at_pop_up = ProcessPreProgrammedWeapons(r, ship);
            if (r->stage == 3)
                height_at_tip_over = r->viewpoint.z;
        }
        // The first step of the skim counts too, so the descent must already be below 100 ft when
        // it hands over.
        if (r->stage == 1) {
            lowest_skim = std::min(lowest_skim, r->viewpoint.z);
            highest_skim = std::max(highest_skim, r->viewpoint.z);
        }
        if (r->stage == 2)
            highest_pitch = std::max(highest_pitch, r->pitch);
        if (r->stage >= 3)
            lowest_pitch = std::min(lowest_pitch, r->pitch);
        ASSERT_GT(r->viewpoint.z, -1000) << "never into the sea before the dive, step " << step;
    }
    std::printf("sea-skimmer: stages at steps %d %d %d %d, skim %d..%d ft, pop-up at %d ft, pitch up to %.1f "
                "degrees, tip-over at %d ft, dive to %.1f degrees, sea reached at step %d\n",
                stage_step[1], stage_step[2], stage_step[3], stage_step[4], lowest_skim / foot, highest_skim / foot,
                range_at_pop_up / foot, highest_pitch / double(degree), height_at_tip_over / foot,
                lowest_pitch / double(degree), step);
    // Checked first, because after a flight that ended early some of the figures below would still
    // hold their starting values.
    ASSERT_GT(stage_step[4], 0) << "the dive was reached";
    EXPECT_LT(highest_skim, 100 * foot) << "levelled below 100 ft";
    EXPECT_GT(lowest_skim, 0);
    // 4199475 units is about 16,404 ft. The climb must not start outside that range, and it must
    // start before the round has covered two more seconds of flight at its table speed.
    EXPECT_LE(range_at_pop_up, 4199475);
    EXPECT_GT(range_at_pop_up, 4199475 - 2 * weapons_data[44].speed);
    EXPECT_GE(highest_pitch, 50 * degree);
    EXPECT_GT(height_at_tip_over, 8000 * foot);
    EXPECT_LT(lowest_pitch, -75 * degree);
    // It came down near the ship.
    EXPECT_LT(ProcessPreProgrammedWeapons(r, ship), 3000 * foot);
}

// ---- The stand-off missile ---------------------------------------------------------------------------------

TEST_F(missile_flight, the_pilot_steers_the_stand_off_missile_at_no_more_than_5_degrees_a_second)
{
    update_slam_attitude(nullptr, 10, 10);      // nothing for no round
    const int32_t point[3] = {3000000, 3000000, 0};
    target_handle* aim = designate_fixed_point_target(point);
    // One unit of input is worth 0.2 degrees a second, dx turning against its sign and dy with it,
    // capped at 5 on each axis. An input of -30 would give 6 and is held to 5. At 2 degrees a
    // second one step turns 0.04 degrees. The last case has no input and must still drop the lock.
    struct {
        int32_t dx, dy;
        double heading_rate, pitch_rate;    // degrees per second
    } cases[] = {{10, 0, -2.0, 0.0}, {-10, 5, 2.0, 1.0}, {1000, -1000, -5.0, -5.0}, {-30, 30, 5.0, 5.0}, {0, 0, 0, 0}};
    for (auto c : cases) {
        weapon_round* r = make_round(45, 2000000, 2000000, 500000, 0, 0, 237600);
        r->lock = aim;
        update_slam_attitude(r, c.dx, c.dy);
        EXPECT_EQ(r->lock, nullptr) << "the pilot's steering drops the lock";
        EXPECT_NEAR(r->heading, c.heading_rate * degree * step_seconds(), 2.0) << c.dx;
        EXPECT_NEAR(r->pitch, c.pitch_rate * degree * step_seconds(), 2.0) << c.dy;
        update_slam_target(r, aim);
        EXPECT_EQ(r->lock, aim);
        destroy_round(r);
    }
}

TEST_F(missile_flight, the_stand_off_missile_steers_by_range)
{
    const int32_t point[3] = {5000000, 5000000, 0};
    target_handle* own = designate_fixed_point_target(point);
    const int32_t aside[3] = {6000000, 5000000, 0};
    target_handle* pilot = designate_fixed_point_target(aside);
    // The distances of 9000000, 5000000 and 300000 units are about 35,156, 19,531 and 1,172 ft, so
    // each of the three range bands is covered.
    struct {
        int32_t distance;       // south of the target, at 1,000 ft
        target_handle* lock;
        bool turns;
        bool locks_own;
    } cases[] = {
        {9000000, nullptr, true, true},  // beyond 32,800 ft: at its own target
        {5000000, pilot, true, false},   // inside: at the pilot's lock
        {5000000, nullptr, false, false}, // inside, the pilot steering: no lock, no turn
        {300000, pilot, false, false},   // inside 1,640 ft: holds its attitude
    };
    for (auto c : cases) {
        // The round starts 30000 units to the west and 1,000 ft up, so both target points lie off
        // its nose. A round that steers at one has to turn, and an unchanged attitude can only
        // mean that it did not steer.
        weapon_round* r = make_round(45, 5000000 - 30000, 5000000 - c.distance, 1000 * foot, 0, 0, 237600);
        r->words.guided.target = *own;
        r->words.guided.target_flags = round_has_target_bit;
        r->lock = c.lock;
        r->range_from_launcher = 1000000;
        int32_t move[3];
        calculate_round_movement(r, move);
        EXPECT_EQ(r->heading != 0 || r->pitch != 0, c.turns) << c.distance;
        // A turn of at most 5 degrees a second on each axis.
        EXPECT_LE(std::abs(r->heading), 5.0 * degree * step_seconds() + 1) << c.distance;
        EXPECT_LE(std::abs(r->pitch), 5.0 * degree * step_seconds() + 1) << c.distance;
        // The lock points at the target handle kept inside the round, so it is valid only as long
        // as the round's record is.
        if (c.locks_own) {
            EXPECT_EQ(r->lock, &r->words.guided.target);
        }
        EXPECT_GT(move[1], 0) << c.distance;
        destroy_round(r);
    }
}

TEST_F(missile_flight, ground_force_illumination_reads_the_designated_bits)
{
    task_record* task = test_support::make_task(2, 4);
    drone_record* d = make_aircraft(task, 1234567, 2345678, 34567, 0, 0);
    // The position is expected in out only together with a result of 1. A null handle and a fixed
    // point, which has no drone behind it to carry the flag, both give 0.
    int32_t out[3] = {0, 0, 0};
    EXPECT_EQ(GroundForceIllumination(&d->own_handle, out), 0);
    d->flags |= drone_flag_laser_designated;
    EXPECT_EQ(GroundForceIllumination(&d->own_handle, out), 1);
    EXPECT_EQ(out[0], 1234567);
    EXPECT_EQ(out[1], 2345678);
    EXPECT_EQ(GroundForceIllumination(nullptr, out), 0);
    const int32_t point[3] = {1, 2, 3};
    EXPECT_EQ(GroundForceIllumination(designate_fixed_point_target(point), out), 0);
}

TEST_F(missile_flight, rounds_at_standstill_and_at_the_map_corners_stay_sane)
{
    task_record* task = test_support::make_task(2, 4);
    drone_record* target = make_aircraft(task, 0x0FFFFFFF, 0x0FFFFFFF, 25600000, 0, 0);
    // From the opposite corner the target is 0x0FFFFFFF = 268435455 units away on both horizontal
    // axes, a distance whose square does not fit in 32 bits. In the last corner it is straight
    // above the round, where no heading to it is defined.
    const int32_t corners[][3] = {{0, 0, 0}, {0x0FFFFFFF, 0, 0}, {0, 0x0FFFFFFF, 25600000}, {0x0FFFFFFF, 0x0FFFFFFF, -5000}};
    const int32_t types[] = {21, 23, 44, 45, 73, 30, 7};
    for (const auto& c : corners)
        for (int32_t type : types) {
            weapon_round* r = make_round(type, c[0], c[1], c[2], 0, 0, 0);
            r->words.guided.target = target->own_handle;
            r->words.guided.target_flags = round_has_target_bit;
            r->lock = &target->own_handle;
            r->range_from_launcher = 0x7FFFFFFF;
            // The move is worked out but not added, so the test itself does not carry the round
            // away from its corner between steps.
            for (int32_t i = 0; i < 5; i++) {
                set_round_velocity(r);
                int32_t move[3];
                calculate_round_movement(r, move);
            }
            EXPECT_GE(r->speed, 0) << type;
            destroy_round(r);
        }
}
