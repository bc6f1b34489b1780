// tests/source/weapons/bombs_test.cpp
// The falling stores step by step through the rounds' update: the runway cratering bomb's stages
// and its own motor, the dispensers' release by time and height, the anti-armour bomblet's
// stages and shots, the glide bombs' steering and release, and the laser-guided bombs' guidance.
#include "source/weapons/bombs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "library/3dvisual/mobile.h"
#include "library/3dvisual/smoke.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/gameloop.h"
#include "source/weapons/launch.h"
#include "source/weapons/missile.h"
#include "source/weapons/weapdata.h"
#include "tests/support/mission_builder.h"

using namespace skarn;

namespace {

// Both x and y of every drop start here, far enough from zero that the aim points up to 2,000,000
// units away keep positive coordinates.
constexpr int32_t home = 1 << 24;
// World units in a foot, so 400 ft is 102400.
constexpr int32_t foot = 256;
// Angles are a full turn over 32 bits, and 2^32 / 360 rounds to this. 180 times it no longer fits
// in an int32_t; the largest multiple used here is 91.
constexpr int32_t degree = 11930465;
constexpr int32_t ticks_per_step = 4;   // 50 steps a second
// 2^31 binary units make half a turn, which is pi radians.
constexpr double binary_per_radian = 2147483648.0 / 3.14159265358979323846;

// The matrix has no roll. Its elements 3 to 5 are the nose direction as 31-bit fractions, which
// the glide bomb tests read back.
viewpoint facing(int32_t x, int32_t y, int32_t z, binary_angle heading = 0, binary_angle pitch = 0)
{
    viewpoint v{x, y, z, {}};
    get_transformation_matrix(heading, pitch, 0, v.matrix);
    return v;
}

// A velocity of the length along the heading and pitch (binary angles).
void set_velocity(weapon_round* r, double speed, int32_t heading, int32_t pitch)
{
    // Heading 0 points along +y and turns towards +x; a negative pitch points down. The casts cut
    // each component towards zero, so the length can come out a unit or so short.
    const double h = heading / binary_per_radian, p = pitch / binary_per_radian;
    r->velocity[0] = static_cast<int32_t>(speed * std::cos(p) * std::sin(h));
    r->velocity[1] = static_cast<int32_t>(speed * std::cos(p) * std::cos(h));
    r->velocity[2] = static_cast<int32_t>(speed * std::sin(p));
}

// The pitch of the velocity, not of the nose: signed, so a falling round gives a negative angle.
int32_t path_angle(const weapon_round* r)
{
    const vec3d v{r->velocity[0], r->velocity[1], r->velocity[2]};
    binary_angle heading = 0, pitch = 0;
    get_heading_and_pitch_of_vec3d(&v, &heading, &pitch);
    return static_cast<int32_t>(pitch);
}

// Type 0 marks a free slot. The tests compare the whole map, so a leftover dispenser or a stray
// round of another type fails them as surely as a wrong count.
std::map<int32_t, int32_t> live_rounds_by_type()
{
    std::map<int32_t, int32_t> n;
    for (const weapon_round& r : rounds_in_flight)
        if (r.type)
            n[r.type]++;
    return n;
}

// Turns a rate per second into the change over one step, using the same rounded-down fraction as
// delta_time. A rate of 0.8 degrees (9544372) gives 190887.
int32_t per_step(double rate)
{
    return static_cast<int32_t>(std::lround(rate * (0x7FFFFFFF / 50) / 2147483648.0));
}

// The rounds, clock and view settings are globals, so each test begins by putting them all into a
// known state.
struct bombs : testing::Test {
    test_support::drone_shapes shapes;

    void SetUp() override
    {
        initialise_weapon_data();
        initialise_rounds();
        initialise_targets();
        initialise_mobile_object_map();
        last_round_slot = 0;
        game_clock_time = 5000;
        // The same 1/50 second is held twice, here in seconds and in delta_time as a fraction of
        // 2^31. Change both together, along with ticks_per_step, or the expected rates no longer
        // fit.
        frame_time = 0.02;
        delta_time = 0x7FFFFFFF / 50;
        quick_frame = 0;
        acceleration = 1;
        view_mode = 0;
        vp = facing(home, home, 0);
        user_drone = nullptr;
        set_user_task(nullptr);
        // A fixed seed, so that whatever the rounds draw at random repeats from run to run.
        skarn::srand(7);
        clear_call_log();
    }
    void TearDown() override
    {
        for (weapon_round& r : rounds_in_flight)
            destroy_round(&r);
        user_drone = nullptr;
    }

    // A store dropped by nobody, its velocity given (ft/s along heading and pitch).
    static weapon_round* drop(int32_t type, int32_t z, double feet_per_second, int32_t path = 0)
    {
        // The path angle sets the nose as well as the velocity, so the store starts pointing along
        // its flight path.
        const viewpoint at = facing(home, home, z, 0, static_cast<binary_angle>(path));
        weapon_round* r = construct_simple_weapon(type, &at, nullptr, 0, nullptr);
        // The velocity and both speeds are written between construction and launch, so that the
        // round is launched with the test's values.
        set_velocity(r, feet_per_second * foot, 0, path);
        r->release_speed = static_cast<int32_t>(feet_per_second * foot);
        r->speed = r->release_speed;
        return launch_round(r);
    }
    static void step()
    {
        // The clock moves before the update, so a round that restarts its launch clock during a
        // step holds exactly the game_clock_time that the test reads afterwards.
        game_clock_time += ticks_per_step;
        next_free_flame = 0;
        update_rounds();
    }
};

// ---- The runway cratering bomb --------------------------------------------------------------------

TEST_F(bombs, runway_cratering_bomb_fires_its_own_motor_only_past_twenty_degrees_in_every_drop_and_flight)
{
    // Kept to show that firing a motor changes the round alone. A write to the shared table would
    // carry over into later drops.
    const int32_t table_acceleration = weapons_data[29].motor_acceleration;
    // The rounds are reset per flight, not per drop, so the second drop falls while the first
    // round is still live with its motor lit. This shows that no state leaks between rounds or
    // flights.
    for (int32_t flight = 0; flight < 2; flight++) {
        initialise_rounds();
        for (int32_t dropped = 0; dropped < 2; dropped++) {
            SCOPED_TRACE(testing::Message() << "flight " << flight << " drop " << dropped);
            weapon_round* r = drop(29, 6000 * foot, 600.0);
            ASSERT_FALSE(r->flags & round_motor_burning) << "a new one starts without its motor";
            std::vector<int32_t> stages;
            int32_t fired_at = -1;
            for (int32_t i = 0; i < 1000 && fired_at < 0; i++) {
                // Read before the step, because the motor decision is checked against the state
                // the update started from, not the one it left.
                const int32_t path = path_angle(r), elapsed = r->elapsed;
                step();
                ASSERT_EQ(r->type, 29) << "it is still falling";
                if (stages.empty() || stages.back() != r->stage)
                    stages.push_back(r->stage);
                if (r->stage == 4) {
                    fired_at = i;
                    EXPECT_LT(path, -20 * degree) << "fired while its path was steeper than 20 degrees";
                    // The motor also waits for 200 ticks, one second. With 196 elapsed before the
                    // step, the step reaches 200 and may fire.
                    EXPECT_GE(elapsed + ticks_per_step, 200);
                    EXPECT_TRUE(r->flags & round_motor_burning);
                    EXPECT_EQ(r->launch_time, game_clock_time);
                    EXPECT_EQ(r->instance.shape, 1164);
                } else {
                    EXPECT_FALSE(r->flags & round_motor_burning);
                    if (r->elapsed >= 200) {
                        // Half a degree of slack below the 20 degree limit while the motor is
                        // still off.
                        EXPECT_GE(path, -20 * degree - degree / 2) << "a path this steep fires the motor";
                    }
                }
            }
            EXPECT_GT(fired_at, 50) << "level, it falls a while before the motor fires";
            // Only changes of stage are recorded, so this proves the order and that no stage is
            // skipped or revisited.
            EXPECT_EQ(stages, (std::vector<int32_t>{1, 2, 3, 4}));
            EXPECT_EQ(weapons_data[29].motor_acceleration, table_acceleration) << "the weapon table stays";
        }
    }
}

// ---- Dispensers ----------------------------------------------------------------------------------

struct dispenser_case {
    int32_t type;
    int32_t time;           // ticks
    int32_t height;         // world units
    // How many rounds of each type are live right after the release.
    std::map<int32_t, int32_t> released;
};

// At 200 ticks a second these are 4 s, 1 s and 1 s; at 256 units a foot the heights are 600, 400
// and 500 ft.
const dispenser_case dispenser_cases[] = {
    {49, 800, 153600, {{50, 6}}},
    {40, 200, 102400, {{43, 40}}},
    {41, 200, 128000, {{11, 20}, {20, 1}}},
};

TEST_F(bombs, a_dispenser_dropped_below_its_height_releases_at_its_first_step_past_its_time)
{
    for (const dispenser_case& c : dispenser_cases) {
        SCOPED_TRACE(c.type);
        initialise_rounds();
        // Ten feet under the release height, so the height condition already holds and the time
        // alone is left to decide.
        weapon_round* r = drop(c.type, c.height - 10 * foot, 50.0);
        r->velocity[2] = 0;
        int32_t released_after = -1;
        // 400 steps are 1600 ticks, twice the longest release time in the table.
        for (int32_t i = 0; i < 400 && released_after < 0; i++) {
            r->velocity[2] = 0;     // held at its height: only the time decides
            // Taken before the step because the release frees the slot, after which the round's
            // own count can't be relied on.
            const int32_t before = r->elapsed;
            step();
            if (r->type == 0) {
                released_after = before;
            } else {
                EXPECT_EQ(r->stage, 1);
            }
        }
        ASSERT_GE(released_after, 0);
        // Together these two pin the release to a single step: for a time of 200 the step must
        // start at 196 and end at 200.
        EXPECT_LT(released_after, c.time);
        EXPECT_GE(released_after + ticks_per_step, c.time);
        EXPECT_EQ(live_rounds_by_type(), c.released);
        for (const weapon_round& s : rounds_in_flight) {
            if (s.type == 50) {
                EXPECT_EQ(s.words.submunition.shots, 4);
            }
            if (s.type == 20) {
                EXPECT_FALSE(s.words.mine.settled);
            }
        }
    }
}

TEST_F(bombs, a_dispenser_dropped_high_releases_at_its_first_step_at_or_below_its_height)
{
    for (const dispenser_case& c : dispenser_cases) {
        SCOPED_TRACE(c.type);
        initialise_rounds();
        // Falling 2,000 ft from a sink of 150 ft/s takes longer than the longest release time of 4
        // s, so here the height decides.
        weapon_round* r = drop(c.type, c.height + 2000 * foot, 300.0, -30 * degree);
        // The loop keeps the heights at the start of the last two steps. The release height must
        // lie between them: the earlier one above it, the one that released at or below it.
        int32_t previous_z = r->viewpoint.z, released_at = -1;
        for (int32_t i = 0; i < 2000 && released_at < 0; i++) {
            const int32_t z = r->viewpoint.z;
            step();
            if (r->type == 0) {
                released_at = z;
                break;
            }
            previous_z = z;
        }
        ASSERT_GE(released_at, 0);
        EXPECT_LE(released_at, c.height);
        EXPECT_GT(previous_z, c.height);
        EXPECT_EQ(live_rounds_by_type(), c.released);
    }
}

// ---- The anti-armour bomblet --------------------------------------------------------------------

struct bomblet_flight {
    std::vector<int32_t> stages;
    int32_t stage_two_height = -1;
    int32_t shots_left = -1;
    // Counts steps in which a smoke emitter was taken, not emitters, so two shots within one step
    // would count once.
    int32_t debris = 0;
};

// A bomblet released at 1,500 ft, stepped until it comes down.
bomblet_flight fly_bomblet()
{
    bomblet_flight f;
    // Set before construction, so that the bomblet starts out at this speed.
    set_initial_speed_for_submunitions(400 * foot);
    const viewpoint at = facing(home, home, 1500 * foot);
    weapon_round* r = launch_round(construct_simple_weapon(50, &at, nullptr, 0, nullptr));
    // Filled in by hand because no dispenser released this one. The dispenser tests check that a
    // real release gives the same 4.
    r->words.submunition.shots = 4;
    for (int32_t i = 0; i < 5000 && r->type == 50; i++) {
        const int32_t emitters_before = next_smoke_emitter;
        const int32_t stage = r->stage;
        bombs::step();
        // Leaves before recording, since the slot no longer holds the bomblet. The results are
        // therefore those of its last live step.
        if (r->type != 50)
            break;
        if (f.stages.empty() || f.stages.back() != r->stage)
            f.stages.push_back(r->stage);
        if (stage == 1 && r->stage == 2)
            f.stage_two_height = r->viewpoint.z;
        if (stage == 0 && r->stage == 1) {
            // The OR of the two is zero only if both components are exactly zero.
            EXPECT_EQ(r->velocity[0] | r->velocity[1], 0) << "it stops horizontally";
        }
        if (next_smoke_emitter != emitters_before)
            f.debris++;
        f.shots_left = r->words.submunition.shots;
    }
    return f;
}

TEST_F(bombs, a_bomblet_brakes_descends_and_fires_its_shots_at_the_ground_with_no_vehicle_near)
{
    const bomblet_flight f = fly_bomblet();
    EXPECT_EQ(f.stages, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_GT(f.stage_two_height, 0);
    EXPECT_LE(f.stage_two_height, 128000) << "stage 2 begins within 500 ft of the ground";
    EXPECT_EQ(f.shots_left, 0);
    EXPECT_EQ(f.debris, 4) << "each shot makes a debris explosion on the ground";
}

TEST_F(bombs, a_bomblet_shot_hits_a_ground_vehicle_near_its_aim_point)
{
    task_record* task = test_support::make_task(2, 4);
    // The tank stands about 78 ft to the right of the release point and 39 ft behind it, so a hit
    // needs a shot aimed off the flight path.
    drone_record* tank = test_support::make_drone(task, 0, home + 20000, home - 10000, 0);
    tank->drone_class = 3;
    // Entered in the object map before the bomblet flies, after SetUp has cleared that map.
    place_mobile_object(&tank->object);
    const bomblet_flight f = fly_bomblet();
    EXPECT_EQ(f.shots_left, 0);
    EXPECT_TRUE(tank->damage > 0 || tank->dead) << "the tank was hit";
}

// ---- Glide bombs -------------------------------------------------------------------------------

// A guided bomb at 10,000 ft, nose at heading 0 and the pitch, its flight path 4 degrees right of
// its nose, sent at a ground point at the bearing and distance.
weapon_round* guided_bomb(int32_t type, int32_t pitch, int32_t bearing, int32_t distance, target_handle* target = nullptr,
                          target_handle* designator = nullptr)
{
    const int32_t z = 10000 * foot;
    const double b = bearing / binary_per_radian;
    // The bearing is measured from +y towards +x, as headings are. With the nose at heading 0, it
    // is also the heading error to the aim point.
    const int32_t point[3] = {home + static_cast<int32_t>(distance * std::sin(b)),
                              home + static_cast<int32_t>(distance * std::cos(b)), 0};
    if (!target)
        target = designate_fixed_point_target(point);
    const viewpoint at = facing(home, home, z, 0, static_cast<binary_angle>(pitch));
    weapon_round* r = construct_guided_weapon(type, &at, designator, nullptr, target, nullptr);
    r->heading = 0;
    r->pitch = pitch;
    // The 4 degrees between nose and path give the steering's path term a known size, which all
    // the expected rates rely on.
    set_velocity(r, 600.0 * foot, 4 * degree, pitch);
    r->speed = 600 * foot;
    return launch_round(r);
}

int32_t heading_step(weapon_round* r)
{
    // Runs the move calculation once without update_rounds, so the clock stands still and the
    // round isn't moved by the test. The unsigned subtraction gives the right small difference
    // even if the heading wraps.
    const int32_t before = r->heading;
    int32_t move[3];
    calculate_guided_bomb_round_move(r, move);
    return static_cast<int32_t>(static_cast<uint32_t>(r->heading) - static_cast<uint32_t>(before));
}

TEST_F(bombs, glide_bombs_steer_with_gains_of_0_3_and_0_5_at_a_known_aim_point_else_0_2_on_the_path)
{
    struct {
        int32_t type;
        bool known;
        // With a known point, 0.3 of the 20 degree error and 0.5 of the 4 degrees to the path make
        // 6 + 2 = 8 degrees a second, or 0.16 a step. Without one, 0.8 a second remains.
        double rate;        // binary angle per second
    } cases[] = {
        {36, true, 0.3 * 20 * degree + 0.5 * 4 * degree},
        {39, true, 0.3 * 20 * degree + 0.5 * 4 * degree},
        {36, false, 0.2 * 4 * degree},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << (c.known ? " known" : " unknown"));
        initialise_rounds();
        // The nose must be below the horizon, or the bomb would fall as a simple round and not
        // steer at the point.
        weapon_round* r = guided_bomb(c.type, -10 * degree, 20 * degree, 2000000);
        // Clearing the target's kind after launch leaves the aim point unknown while the rest of
        // the round stays the same.
        if (!c.known)
            r->words.guided.target.type = target_kind_none;
        EXPECT_NEAR(heading_step(r), per_step(c.rate), degree / 1000);
        // The velocity lies along the new nose.
        const double v = std::sqrt(double(r->velocity[0]) * r->velocity[0] + double(r->velocity[1]) * r->velocity[1] +
                                   double(r->velocity[2]) * r->velocity[2]);
        // The nose row holds fractions of 2^31, so scaling it by the speed gives the expected
        // velocity. Two units allow for rounding.
        for (int32_t i = 0; i < 3; i++)
            EXPECT_NEAR(r->velocity[i], v * r->viewpoint.matrix[3 + i] / 2147483648.0, 2.0);
    }
}

TEST_F(bombs, a_glide_bomb_falls_as_a_simple_round_until_its_nose_is_below_the_horizon)
{
    weapon_round* r = guided_bomb(36, 5 * degree, 20 * degree, 2000000);
    // A quarter of the difference to the flight path per second, nothing of the aim point.
    EXPECT_NEAR(heading_step(r), per_step(0.25 * 4 * degree), degree / 1000);
}

TEST_F(bombs, type_46_estimates_the_fall_time_of_its_sink_and_gravity)
{
    struct {
        // The sink rate is the vertical part of the nose direction as a fraction of 2^31: -(1 <<
        // 29) is -0.25, the sine of 14.5 degrees down.
        int32_t height, speed, sink_rate;
    } cases[] = {
        {102399, 600 * foot, -(1 << 29)},   // 400 ft, 600 ft/s sinking at 14.5 degrees
        {25600, 300 * foot, -(1 << 30)},
        {51200, 1000 * foot, -2147483647},
        {80000, 0, 0},                       // a free fall from rest
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        const double t = glide_bomb_time_to_ground(c.height, c.speed, c.sink_rate);
        const double w = 0.6 * std::abs(double(q31_mul(c.speed, c.sink_rate)));
        // Checks the time by putting it back into the fall equation: 0.6 of the sink speed plus
        // 4096 t squared, half of 32 ft/s² in world units. In the first case 23040 t + 4096 t² =
        // 102399 gives about 2.92 s.
        EXPECT_NEAR(w * t + 4096.0 * t * t, c.height, c.height * 1e-9);
    }
    // On the ground the answer must be exactly zero, not merely close to it.
    EXPECT_EQ(glide_bomb_time_to_ground(0, 600 * foot, -(1 << 29)), 0.0);
}

TEST_F(bombs, type_46_releases_when_its_fall_time_matches_its_time_to_the_aim_point)
{
    const int32_t height = 300 * foot;
    const int32_t pitch = -30 * degree;
    // The speed over the ground, about 520 ft/s at 30 degrees down. It turns a fall time into the
    // distance at which the bomb should release.
    const double speed = 600.0 * foot, across = speed * std::cos(pitch / binary_per_radian);
    struct {
        const char* name;
        int32_t z, pitch;
        // From 300 ft the fall takes about 1.47 s, so "on time" puts the point some 766 ft ahead.
        // Diving straight down there is hardly any speed over the ground to scale by, so those
        // cases give plain distances.
        double distance;        // in times to the aim point of the fall time, or world units
        bool in_fall_times;
        bool released;
    } cases[] = {
        {"on time", height, pitch, 1.0, true, true},
        {"early", height, pitch, 1.5, true, false},
        {"late", height, pitch, 0.7, true, false},
        {"above 400 ft", 500 * foot, pitch, 1.0, true, false},
        {"straight down, far", height, -90 * degree, 30000, false, false},
        {"straight down, near", height, -90 * degree, 20000, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        initialise_rounds();
        const viewpoint at = facing(home, home, c.z, 0, static_cast<binary_angle>(c.pitch));
        // Uses the bomb's own estimate with the nose's vertical component, so this test covers the
        // timing match and the one above covers the estimate.
        const double t = glide_bomb_time_to_ground(c.z, static_cast<int32_t>(speed), at.matrix[5]);
        const double distance = c.in_fall_times ? c.distance * t * across : c.distance;
        const int32_t point[3] = {home, home + static_cast<int32_t>(distance), 0};
        weapon_round* r = construct_guided_weapon(46, &at, nullptr, nullptr, designate_fixed_point_target(point), nullptr);
        r->pitch = c.pitch;
        r->speed = static_cast<int32_t>(speed);
        set_velocity(r, speed, 0, c.pitch);
        launch_round(r);
        int32_t move[3];
        calculate_guided_bomb_round_move(r, move);
        // A type with no live rounds is missing from the map, and indexing it then gives 0.
        EXPECT_EQ(live_rounds_by_type()[43], c.released ? 40 : 0);
        // The release takes the bomb itself out of flight by clearing its launched flag; the other
        // cases must leave it set.
        EXPECT_EQ(!(r->flags & round_launched), c.released);
        EXPECT_EQ(r->instance.shape, 1457) << "it glides on its wings";
    }
}

TEST_F(bombs, type_47_releases_past_90_degrees_of_heading_error_or_within_25600)
{
    // Each limit is tested from both sides with the other kept clear of it: 89 and 91 degrees far
    // away, then 25000 and 26000 units straight ahead. The distance is over the ground, as the
    // bomb is at 10,000 ft.
    struct {
        int32_t bearing, distance;
        bool released;
    } cases[] = {
        {89 * degree, 2000000, false},
        {91 * degree, 2000000, true},
        {0, 25000, true},
        {0, 26000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bearing / degree << " degrees, " << c.distance);
        initialise_rounds();
        weapon_round* r = guided_bomb(47, -10 * degree, c.bearing, c.distance);
        int32_t move[3];
        calculate_guided_bomb_round_move(r, move);
        EXPECT_EQ(live_rounds_by_type()[50], c.released ? 6 : 0);
        for (const weapon_round& s : rounds_in_flight) {
            if (s.type == 50) {
                EXPECT_EQ(s.words.submunition.shots, 4);
            }
        }
    }
}

// ---- Laser-guided bombs --------------------------------------------------------------------------

TEST_F(bombs, laser_bombs_guide_with_gain_0_5_and_10_degree_limits_only_on_a_lit_point)
{
    struct {
        const char* name;
        bool lit;
        int32_t pitch, bearing;
        // The aim error is held to 10 degrees, so a 30 degree bearing gives 10 + 2 = 12 degrees a
        // second while 6 degrees gives 6 + 2 = 8. Nose up or dark, 0.2 of the path's 4 degrees
        // remains.
        double rate;
        // The fins follow the laser, not the steering: they open on a lit target even with the
        // nose up, when the bomb isn't guiding yet.
        int32_t fins;
    } cases[] = {
        {"lit, far off", true, -30 * degree, 30 * degree, 10.0 * degree + 0.5 * 4 * degree, 1},
        {"lit, near", true, -30 * degree, 6 * degree, 6.0 * degree + 0.5 * 4 * degree, 1},
        {"lit, nose up", true, 5 * degree, 6 * degree, 0.2 * 4 * degree, 1},
        {"dark", false, -30 * degree, 30 * degree, 0.2 * 4 * degree, 0},
    };
    task_record* task = test_support::make_task(2, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        initialise_rounds();
        // The tank on the ground 10,000 ft below along the bearing, lit by ground forces.
        const double b = c.bearing / binary_per_radian;
        const int32_t distance = 2000000;
        drone_record* tank = test_support::make_drone(task, 0, home + static_cast<int32_t>(distance * std::sin(b)),
                                                      home + static_cast<int32_t>(distance * std::cos(b)), 0);
        tank->drone_class = 3;
        // This flag is the sole difference between a lit and a dark target, and it is set before
        // the bomb's move is calculated.
        tank->flags = c.lit ? uint32_t{drone_flag_laser_designated} : 0u;
        target_handle* target = designate_mobile_target(&tank->object);
        // The tank's handle serves as both target and designator.
        weapon_round* r = guided_bomb(32, c.pitch, c.bearing, distance, target, target);
        EXPECT_NEAR(heading_step(r), per_step(c.rate), degree / 200);
        EXPECT_EQ(r->fins_open, c.fins);
    }
}

// ---- Chaff, flares and the ground mine ---------------------------------------------------------------

TEST_F(bombs, chaff_drifts_down_at_its_spread_and_a_mine_settles_on_the_ground_and_stays)
{
    const viewpoint at = facing(home, home, 1000 * foot);
    weapon_round* chaff = construct_simple_weapon(8, &at, nullptr, 0, nullptr);
    // The chaff is never launched; one move is calculated directly. At 100 ft/s it covers 2 ft, or
    // 512 units, along the nose in a step.
    chaff->speed = 100 * foot;
    int32_t move[3];
    calculate_simple_round_move(chaff, move);
    EXPECT_NEAR(move[1], 100 * foot / 50, 1);
    // For chaff the table's spread acts as a sink rate per second.
    EXPECT_NEAR(move[2], -per_step(weapons_data[8].spread), 1);
    destroy_round(chaff);

    set_initial_speed_for_submunitions(100 * foot);
    weapon_round* mine = launch_round(construct_simple_weapon(20, &at, nullptr, 0, nullptr));
    int32_t steps = 0;
    // Gives up after 2000 steps, 40 seconds of flight, so a mine that never settles fails the
    // assertion below instead of hanging the test.
    while (!mine->words.mine.settled && steps++ < 2000)
        step();
    ASSERT_TRUE(mine->words.mine.settled);
    // A settled mine stays a live round of its own type, unlike the bombs, whose slots are freed
    // when they end.
    EXPECT_EQ(mine->type, 20);
    EXPECT_LE(mine->viewpoint.z, 0);
    const int32_t x = mine->viewpoint.x, y = mine->viewpoint.y;
    for (int32_t i = 0; i < 10; i++)
        step();
    EXPECT_EQ(mine->viewpoint.x, x);
    EXPECT_EQ(mine->viewpoint.y, y);
}

} // namespace
