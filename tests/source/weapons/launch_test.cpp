// tests/source/weapons/launch_test.cpp
#include "source/weapons/launch.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "library/3dvisual/mobile.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "source/sound/gamefx.h"
#include "source/sound/sound.h"
#include "source/weapons/weapons.h"
#include "tests/support/mission_builder.h"

using namespace skarn;

namespace {

// Lies well inside the map: 1 << 24 shifted right by 22 is 4 on both axes, so an object here is
// listed in sector 4 * 64 + 4 = 260. Offsets of some hundred thousand units still leave it far
// from the edges.
constexpr int32_t home = 1 << 24;
constexpr binary_angle degree = angle_per_degree;

// Exit predicate for the death tests. The child has to end by a normal exit with a nonzero code;
// one killed by a signal does not satisfy it.
auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };

// The two-step draw of the per-owner generators written out plainly.
uint32_t next_owner_state(uint32_t seed)
{
    // Bits 16 to 30 of the first step stay in place and the same bits of the second step move down
    // to 0 to 14, so bits 15 and 31 of the result are clear. Seed 1 gives steps whose upper parts
    // are 0x41C6 and 0x167E, hence 0x41C6167E.
    uint32_t x1 = seed * 1103515245u + 12345u;
    uint32_t x2 = x1 * 1103515245u + 12345u;
    return (x1 & 0x7FFF0000u) | ((x2 >> 16) & 0x7FFFu);
}

// Builds an eye or launch position with its matrix. With all angles 0 the nose points along +y,
// which is north; elements 0 to 2 are the right axis, 3 to 5 the nose and 6 to 8 the up axis.
viewpoint facing(int32_t x, int32_t y, int32_t z, binary_angle heading = 0, binary_angle pitch = 0, binary_angle bank = 0)
{
    viewpoint v{x, y, z, {}};
    get_transformation_matrix(heading, pitch, bank, v.matrix);
    return v;
}

// The launch code works on globals, which outlive a single test in the process. SetUp therefore
// puts the pool, map, clock, view and eye into a known state, and TearDown ends what a test left
// in flight.
struct launch : testing::Test {
    test_support::drone_shapes shapes;

    void SetUp() override
    {
        initialise_weapon_data();
        initialise_rounds();
        initialise_mobile_object_map();
        last_round_slot = 0;
        // Starts away from zero, so a launch or impact time that was never set cannot pass for one
        // taken from the clock.
        game_clock_time = 5000;
        // One fiftieth in a scale where 0x7FFFFFFF is one. The drone velocity test depends on it:
        // 1000 units a step must come out as 50000 a second.
        delta_time = 0x7FFFFFFF / 50;
        view_mode = 0;
        // The aircraft's heading is kept apart from the eye's matrix in vp. The panning test turns
        // the eye alone and relies on this staying north.
        model_heading = 0;
        vp = facing(home, home, 0);
        user_drone = nullptr;
        gun_playing = 0;
        clear_call_log();
    }
    void TearDown() override
    {
        // Goes over the whole pool, so tests may leave their rounds undestroyed at the end.
        for (weapon_round& r : rounds_in_flight)
            destroy_round(&r);
        user_drone = nullptr;
    }

    // A drone of the side at the position, facing +y.
    static drone_record* drone_at(int32_t side, int32_t x = home, int32_t y = home, int32_t z = 100000)
    {
        // Each call makes a fresh task for the side. The position is then written again through
        // facing, which also gives the drone a matrix that agrees with heading 0.
        drone_record* d = test_support::make_drone(test_support::make_task(side, 4), 401, x, y, z);
        d->position = facing(x, y, z);
        d->heading = 0;
        return d;
    }
    // The player's aircraft flying north at the speed, ft/s.
    static drone_record* player_flying(double feet_per_second)
    {
        // The player is on side 1 and is also made user_drone, which is how the launch code can
        // tell the player's rounds from those of other drones.
        drone_record* d = drone_at(1);
        user_drone = d;
        // Clearing the model first leaves u as the one velocity component set. With the identity
        // attitude that speed points straight north, at 256 units to the foot: 500 ft/s is 128,000
        // units a second.
        model = model_record{};
        for (int32_t i = 0; i < 3; i++)
            model.attitude_matrix[i][i] = 1.0;
        model.state.u = feet_per_second;
        return d;
    }
};

// ---- The four constructs -----------------------------------------------------------------------------

struct construct_case {
    // Becomes the suffix of the parameterised test's name, so it must be unique and made of
    // letters, digits or underscores.
    const char* name;
    const char* no_slot;
    // Text that the dying child must have written to its error output when the position is off the
    // map.
    const char* outside;
    // Builds one round of a fixed type at x, y and returns it without launching it, so that one
    // test body can drive constructs with different signatures.
    std::function<weapon_round*(int32_t x, int32_t y)> build;
};

// The order here fixes the indexes that the parameterised tests use. The balistic construct
// differs from the others in that it takes the point aimed at and no viewpoint to start from.
std::vector<construct_case> constructs()
{
    return {
        {"unguided", "QL error 0123", "QL error 0124",
         [](int32_t x, int32_t y) {
             const viewpoint at = facing(x, y, 1000);
             return construct_unguided_weapon(4, &at, nullptr, nullptr);
         }},
        {"guided", "QL error 0125", "QL error 0126",
         [](int32_t x, int32_t y) {
             const viewpoint at = facing(x, y, 1000);
             return construct_guided_weapon(24, &at, nullptr, nullptr, nullptr, nullptr);
         }},
        {"balistic", "QL error 0127", "QL error 0128",
         [](int32_t x, int32_t y) {
             const vec3d aim{x, y, 0};
             return construct_balistic_weapon(58, &aim, nullptr);
         }},
        {"simple", "QL error 0129", "QL error 0130",
         [](int32_t x, int32_t y) {
             const viewpoint at = facing(x, y, 1000);
             return construct_simple_weapon(30, &at, nullptr, 0, nullptr);
         }},
    };
}

// One construct a test: each death forks a fresh run of the fixture.
struct each_construct : launch, testing::WithParamInterface<int32_t> {};

TEST_P(each_construct, stops_off_the_map_and_accepts_its_edges)
{
    // EXPECT_EXIT runs its statement in a child process, so the two failed builds leave this
    // process's pool untouched. That is why the count at the end is 2, one round for each accepted
    // edge.
    const construct_case c = constructs()[static_cast<size_t>(GetParam())];
    EXPECT_EXIT(c.build(-1, home), failed, c.outside) << c.name;
    EXPECT_EXIT(c.build(home, -1), failed, c.outside) << c.name;
    // The last valid coordinate is 2^28 - 1: shifted right by 22 it gives 63, the last row or
    // column of the 64 by 64 sector map. Both edges are inclusive.
    for (const int32_t edge : {0x0FFFFFFF, 0}) {
        weapon_round* r = c.build(edge, edge);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_NE(r->type, 0) << c.name;
        EXPECT_EQ(r->flags & round_launched, 0) << c.name << ": built, not launched";
    }
    EXPECT_EQ(number_active_rounds, 2);
}

TEST_P(each_construct, stops_on_a_full_pool)
{
    const construct_case c = constructs()[static_cast<size_t>(GetParam())];
    // Takes all the slots by creating bare rounds, so the next build, in the child, is the one
    // that finds none left.
    for (int32_t i = 0; i < max_rounds_in_flight; i++)
        create_weapon_round()->type = 7;
    EXPECT_EXIT(c.build(home, home), failed, "QL error 0131") << c.name;
    EXPECT_EQ(number_active_rounds, max_rounds_in_flight);
    // The fillers were never built by a construct, so the pool is reset here instead of leaving
    // them for TearDown to destroy one by one.
    initialise_rounds();
}

// Range leaves out its end, so this runs indexes 0 to 3. A construct added to the list needs the
// end raised too, or it is not tested.
INSTANTIATE_TEST_SUITE_P(launch, each_construct, testing::Range(0, 4),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return std::string(constructs()[static_cast<size_t>(info.param)].name);
                         });

TEST_F(launch, the_filling_twins_leave_a_null_slot_alone)
{
    // The _into forms fill a slot handed to them. A null one must pass through quietly, and
    // launch_round returns null for null, so a result can be handed on without a check in between.
    const viewpoint at = facing(home, home, 0);
    const vec3d aim{home, home, 0};
    construct_unguided_weapon_into(nullptr, 4, &at, nullptr, nullptr);
    construct_guided_weapon_into(nullptr, 24, &at, nullptr, nullptr, nullptr, nullptr);
    construct_balistic_weapon_into(nullptr, 58, &aim, nullptr);
    construct_simple_weapon_into(nullptr, 30, &at, nullptr, 0, nullptr);
    EXPECT_EQ(number_active_rounds, 0);
    EXPECT_EQ(launch_round(nullptr), nullptr);
}

TEST_F(launch, a_round_starts_with_its_own_seed_and_counters)
{
    // A fixed seed makes the draw below predictable. The fields are then filled with junk, as a
    // reused slot would have, to show that initialising clears what the previous round left.
    random_number_seed = 424242u;
    weapon_round* r = create_weapon_round();
    r->elapsed = 77;
    r->stage = 3;
    r->decoyed = 1;
    r->fins_open = 1;
    r->distance_travelled = 9;
    r->flags = round_launched | round_guided_built;
    // Only the address is compared, so the handle's contents do not matter.
    static target_handle launcher{};
    initialise_weapon_round(r, 24, &launcher);
    EXPECT_EQ(r->type, 24);
    EXPECT_EQ(r->launcher, &launcher);
    // The round and the global end up with different values from the same two steps: the round
    // gets the combined halves, while the global generator keeps the raw second step.
    EXPECT_EQ(r->seed, next_owner_state(424242u));
    EXPECT_EQ(random_number_seed, (424242u * 1103515245u + 12345u) * 1103515245u + 12345u) << "left at x2";
    EXPECT_EQ(r->elapsed, 0);
    EXPECT_EQ(r->stage, 0);
    EXPECT_EQ(r->decoyed, 0);
    EXPECT_EQ(r->fins_open, 0);
    EXPECT_EQ(r->distance_travelled, 0);
    EXPECT_EQ(r->trail, -1);
    // Comparing the whole word also proves that the launched and guided bits set above are gone.
    EXPECT_EQ(r->flags, round_motor_burning) << "the AMRAAM's motor burns, nothing else is set";
    // Using the same slot again shows that the motor bit is cleared as well as set, according to
    // the new type.
    initialise_weapon_round(r, 30, &launcher);
    EXPECT_EQ(r->flags & round_motor_burning, 0) << "a bomb has no motor";
}

TEST_F(launch, a_round_object_is_its_own_and_on_the_map_until_it_ends)
{
    drone_record* shooter = drone_at(2);
    // Set 5000 units to the side of the shooter, so that a round wrongly placed at the shooter's
    // position would be noticed.
    const viewpoint at = facing(home + 5000, home, 30000);
    weapon_round* r = construct_unguided_weapon(4, &at, &shooter->own_handle, shooter);
    EXPECT_EQ(r->instance.owner, r);
    EXPECT_EQ(r->instance.world, &r->viewpoint);
    EXPECT_EQ(r->instance.shape, weapons_data[4].object);
    // Bits 6 to 8 hold the kind of owner and the side starts at bit 9, so side 2 appears as 2 << 9
    // = 1024.
    EXPECT_EQ(r->instance.flags & (7u << 6), round_owner_kind);
    EXPECT_EQ(r->instance.flags & instance_side_mask, 2u << 9) << "the launcher's side";
    EXPECT_EQ(round_of_object(&r->instance), r);
    EXPECT_EQ(r->viewpoint.x, home + 5000);
    EXPECT_EQ(r->previous_position[0], home + 5000);
    EXPECT_EQ(r->previous_position[2], 30000);
    // The object is linked into the map as soon as it is constructed; launch_round has not been
    // called.
    EXPECT_NE(r->instance.map_list, 0);
    // The flame comes and goes on the same object.
    remove_a_flame(r);
    add_a_flame(r);
    EXPECT_EQ(r->instance.owner, r);
    EXPECT_EQ(r->instance.flags & (7u << 6), round_owner_kind);
    EXPECT_NE(r->instance.map_list, 0);
    bool listed = false;
    for (object_3d_instance* o = mobile_object_map[(r->viewpoint.x >> 22) * 64 + (r->viewpoint.y >> 22)]; o; o = o->next)
        listed = listed || o == &r->instance;
    EXPECT_TRUE(listed);
    // Worked out before the round is destroyed, because its viewpoint should not be relied on
    // afterwards.
    const int32_t sector = (r->viewpoint.x >> 22) * 64 + (r->viewpoint.y >> 22);
    destroy_round(r);
    for (object_3d_instance* o = mobile_object_map[sector]; o; o = o->next)
        EXPECT_NE(o, &r->instance) << "off the map once ended";
}

TEST_F(launch, guided_and_simple_rounds_keep_their_words)
{
    drone_record* shooter = drone_at(2);
    drone_record* victim = drone_at(1, home + 100000);
    target_handle designator{};
    const viewpoint at = facing(home, home, 30000);
    // The designator and the launcher are neighbouring arguments of the same pointer type, so
    // swapping them would compile. The checks that follow tell the two apart.
    weapon_round* g = construct_guided_weapon(24, &at, &designator, &shooter->own_handle, &victim->own_handle, shooter);
    EXPECT_EQ(g->launcher, &shooter->own_handle);
    EXPECT_EQ(g->words.guided.designator, &designator);
    EXPECT_EQ(g->words.guided.target_flags & round_has_target_bit, round_has_target_bit);
    // The target is compared by the object in its handle and by its kind, while launcher and
    // designator are compared as the very pointers passed in.
    EXPECT_EQ(g->words.guided.target.object, victim->own_handle.object);
    EXPECT_EQ(g->words.guided.target.type, target_kind_mobile_object);
    EXPECT_EQ(g->words.guided.next_lock_check, 0);
    EXPECT_EQ(g->flags & round_guided_built, round_guided_built);
    // Without a target the construct still succeeds; it just leaves the has-target bit clear.
    weapon_round* blind = construct_guided_weapon(24, &at, nullptr, &shooter->own_handle, nullptr, shooter);
    EXPECT_EQ(blind->words.guided.target_flags & round_has_target_bit, 0);
    EXPECT_EQ(blind->words.guided.designator, nullptr);
    // Type 18 takes a corkscrew phase with its target.
    bool seen[2] = {};
    // The phase is drawn at random as 0 or 840, so 19 seeds are tried and both must turn up.
    // Dividing by 840 makes the index 0 or 1. Each round is destroyed at once to keep the pool
    // from filling.
    for (uint32_t seed = 1; seed < 20; seed++) {
        // Qualified so that the game's own generator is seeded and not the C library's function of
        // the same name.
        skarn::srand(seed);
        destroy_round(construct_guided_weapon(18, &at, nullptr, &shooter->own_handle, &victim->own_handle, shooter));
        ASSERT_TRUE(get_spiral_offset() == 0 || get_spiral_offset() == 840) << get_spiral_offset();
        seen[get_spiral_offset() / 840] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
    // A simple round keeps its value whole and its motor off.
    weapon_round* s = construct_simple_weapon(24, &at, &shooter->own_handle, 0x12345678, shooter);
    EXPECT_EQ(s->words.simple.value, 0x12345678);
    EXPECT_EQ(s->flags & (round_motor_burning | round_guided_built), 0);
}

// ---- Launch velocity and speed --------------------------------------------------------------------

TEST_F(launch, a_bomb_leaves_the_player_at_nine_tenths_and_a_big_rack_slows_it_further)
{
    player_flying(500.0);       // 128,000 units a second north
    const viewpoint at = facing(home, home, 100000);
    weapon_round* plain = construct_simple_weapon(30, &at, &user_drone->own_handle, 0, user_drone);
    // The release speed keeps the full 128,000, while the velocity gets the drag factor: 0.9 *
    // 128,000 = 115,200.
    EXPECT_EQ(plain->release_speed, 128000);
    EXPECT_NEAR(plain->velocity[1], 115200, 2);
    EXPECT_EQ(plain->velocity[0], 0);
    EXPECT_EQ(plain->velocity[2], 0);
    struct {
        int32_t rack;
        bool slower;
    } cases[] = {{0, false}, {2, false}, {3, true}, {6, true}};
    for (auto c : cases) {
        // The slowdown needs a station carrying the bomb's own type, 30, with an intermediate
        // pylon of 3 or more in these cases. Racks 0 and 2 must neither slow the bomb nor use up a
        // random number.
        vek_weapons.hardpoint[4] = hardpoint_stores{};
        vek_weapons.hardpoint[4].weapon_type = 30;
        vek_weapons.hardpoint[4].pylon_type = 5;
        vek_weapons.hardpoint[4].intermediate_pylon_type = c.rack;
        for (uint32_t seed : {1u, 777u, 0xCAFEF00Du}) {
            random_number_seed = seed;
            weapon_round* r = construct_simple_weapon(30, &at, &user_drone->own_handle, 0, user_drone);
            // Giving the round its seed moves the global generator on by two steps. The rack's
            // draw is the third, so the order of the two draws matters to the numbers below.
            const uint32_t after_seed = (seed * 1103515245u + 12345u) * 1103515245u + 12345u;
            if (!c.slower) {
                EXPECT_EQ(r->velocity[1], plain->velocity[1]) << "rack " << c.rack;
                EXPECT_EQ(random_number_seed, after_seed) << "only the round's seed was drawn";
                continue;
            }
            const uint32_t x = after_seed * 1103515245u + 12345u;
            // Fifteen random bits are scaled to a loss of 0 to 2 percent. Seed 1 draws 10113 at
            // the third step: 10113 / 32767 * 0.02 is about 0.00617, so 115,200 falls to about
            // 114,489.
            const double fraction = ((x >> 16) & 0x7FFF) / 32767.0 * 0.02;
            EXPECT_EQ(random_number_seed, x) << "one further step";
            EXPECT_NEAR(r->velocity[1], plain->velocity[1] * (1.0 - fraction), 1.0) << "rack " << c.rack;
            EXPECT_LE(r->velocity[1], plain->velocity[1]);
            EXPECT_GE(r->velocity[1], plain->velocity[1] * 0.98 - 1);
        }
    }
    // SetUp does not reset the stores, so the station is emptied here to keep it from affecting
    // later tests.
    vek_weapons.hardpoint[4] = hardpoint_stores{};
}

TEST_F(launch, a_drones_round_takes_its_velocity_and_a_gun_its_muzzle_speed)
{
    drone_record* d = drone_at(2);
    d->velocity[0] = 1000;      // per step of 1/50 s
    d->velocity[1] = -2000;
    d->velocity[2] = 300;
    const viewpoint at = facing(home, home, 100000);
    weapon_round* bomb = construct_simple_weapon(30, &at, &d->own_handle, 0, d);
    EXPECT_NEAR(bomb->velocity[0], 50000, 2) << "per second";
    EXPECT_NEAR(bomb->velocity[1], -100000, 4);
    EXPECT_NEAR(bomb->velocity[2], 15000, 2);
    // Unlike the bomb, an unguided round takes the drone's velocity words as they stand, without
    // the conversion from steps to seconds.
    weapon_round* rocket = construct_unguided_weapon(4, &at, &d->own_handle, d);
    EXPECT_EQ(rocket->velocity[0], 1000) << "the drone's own words";
    EXPECT_EQ(rocket->velocity[1], -2000);
    EXPECT_EQ(rocket->speed, 256);
    // A gun: the launcher's speed plus the muzzle speed, kept below the top and above 256.
    const int32_t muzzle = weapons_data[19].launch_speed;
    // The third row sums to 0x7FFFFFFE, the largest speed kept as it is; the fourth is one higher
    // and is held there. In the fifth a plain 32-bit sum would overflow. The last sums to -5000
    // and is raised to 256.
    struct {
        int32_t launcher_speed;
        int32_t expected;
    } guns[] = {
        {0, muzzle},
        {12345, muzzle + 12345},
        {0x7FFFFFFF - muzzle - 1, 0x7FFFFFFE},
        {0x7FFFFFFF - muzzle, 0x7FFFFFFE},
        {0x7FFFFFFF, 0x7FFFFFFE},
        {-muzzle - 5000, 256},
    };
    for (auto c : guns) {
        d->speed = c.launcher_speed;
        weapon_round* r = construct_unguided_weapon(19, &at, &d->own_handle, d);
        EXPECT_EQ(r->speed, c.expected) << "launcher at " << c.launcher_speed;
        destroy_round(r);
    }
}

TEST_F(launch, a_bank_is_taken_out_with_heading_and_pitch_kept)
{
    // The bank is read from the right axis' height: exact in level flight, within a degree at
    // a pitch of 10 degrees.
    struct {
        // The tolerance is a sine scaled by 0x7FFFFFFF: dividing by 2000 allows about 0.03 degrees
        // and dividing by 57 about one degree. The row without bank or pitch allows no deviation
        // at all.
        int32_t bank, pitch;
        int32_t level_within;       // of the right axis' z, Q31
    } cases[] = {{30, 0, 0x7FFFFFFF / 2000}, {-30, 0, 0x7FFFFFFF / 2000}, {90, 0, 0x7FFFFFFF / 2000},
                 {-90, 0, 0x7FFFFFFF / 2000}, {180, 0, 0x7FFFFFFF / 2000}, {0, 0, 0},
                 {30, 10, 0x7FFFFFFF / 57}, {-15, -20, 0x7FFFFFFF / 57}};
    for (auto c : cases) {
        const viewpoint at = facing(home, home, 100000, 45 * degree, static_cast<binary_angle>(c.pitch) * degree,
                                    static_cast<binary_angle>(c.bank) * degree);
        weapon_round* r = construct_unguided_weapon(4, &at, nullptr, nullptr);
        const int32_t* m = r->viewpoint.matrix;
        EXPECT_LE(std::abs(m[2]), c.level_within) << "bank " << c.bank << ": the right axis is level";
        // Needed next to the level check, because at a bank of 180 degrees the right axis is level
        // as well although the round is upside down.
        EXPECT_GT(m[8], 0) << "bank " << c.bank << ": upright";
        EXPECT_NEAR(static_cast<int32_t>(r->heading), static_cast<int32_t>(45 * degree), static_cast<int32_t>(degree) / 4) << c.bank;
        EXPECT_NEAR(static_cast<int32_t>(r->pitch), c.pitch * static_cast<int32_t>(degree), static_cast<int32_t>(degree) / 4) << c.bank;
        EXPECT_EQ(r->roll, 0);
        // Elements 3 to 5 are the nose axis. Taking out the bank is a turn about this axis, so it
        // should stay put within 1 part in 500.
        for (int32_t i = 3; i < 6; i++)
            EXPECT_NEAR(m[i], at.matrix[i], 0x7FFFFFFF / 500) << "bank " << c.bank << ": the nose stays";
        destroy_round(r);
    }
}

TEST_F(launch, submunitions_spread_about_their_release_speed)
{
    // These rounds have no launcher to take a speed from, so the value set here becomes their
    // release speed.
    set_initial_speed_for_submunitions(40000);
    EXPECT_EQ(get_initial_speed_for_submunitions(), 40000);
    const viewpoint at = facing(home, home, 100000);
    // With 40000 at release, types 50 and 43 centre on 0.6 * 40000 = 24000 along y, and types 11
    // and 100 on 0.9 * 40000 = 36000. The random spread is then the same width on all three axes.
    struct {
        int32_t type;
        int32_t along;      // the release speed after drag
        int32_t half_width;
    } cases[] = {{50, 24000, 15000}, {43, 24000, 15000}, {11, 36000, 15000}, {100, 36000, 2500}};
    for (auto c : cases) {
        int32_t widest = 0;
        // 39 seeds on three axes give 117 samples for each type. None may leave the half width,
        // give or take rounding, and the widest must pass three quarters of it, so a spread that
        // is missing or too narrow fails too.
        for (uint32_t seed = 1; seed < 40; seed++) {
            random_number_seed = seed * 7919u;
            weapon_round* r = construct_simple_weapon(c.type, &at, nullptr, 0, nullptr);
            EXPECT_EQ(r->release_speed, 40000) << c.type;
            EXPECT_EQ(r->speed, 40000) << c.type;
            const int32_t d[3] = {r->velocity[0], r->velocity[1] - c.along, r->velocity[2]};
            for (int32_t v : d) {
                EXPECT_LE(std::abs(v), c.half_width + 2) << "type " << c.type;
                widest = std::max(widest, std::abs(v));
            }
            destroy_round(r);
        }
        EXPECT_GT(widest, c.half_width * 3 / 4) << "type " << c.type << " spreads";
    }
}

TEST_F(launch, drag_factors_go_by_class_and_stage)
{
    // For type 29 the factor falls with the stage, 0.9, 0.6, 0.3, while type 30 keeps 0.9 at both
    // stages tried. Type 31 starts at 0.6.
    struct {
        int32_t type, stage;
        double factor;      // 0: the velocity stays
    } cases[] = {
        {30, 0, 0.9}, {30, 4, 0.9}, {32, 0, 0.9},                   // free fall and a guided bomb
        {29, 0, 0.0}, {29, 1, 0.9}, {29, 2, 0.6}, {29, 3, 0.3}, {29, 4, 0.0},
        {31, 0, 0.6}, {31, 1, 0.6}, {31, 2, 0.0},                   // retarded
        {4, 0, 0.0}, {24, 0, 0.0}, {7, 0, 0.0},                     // not dropped
    };
    for (auto c : cases) {
        // A round on the stack is enough: add_simple_drag_factor is checked here on type, stage,
        // release speed and velocity alone, without the pool or the map.
        weapon_round r{};
        r.type = c.type;
        r.stage = c.stage;
        r.release_speed = 10000;
        r.velocity[0] = 3000;
        r.velocity[1] = -4000;
        add_simple_drag_factor(&r);
        // The velocity is rescaled to factor times release speed with its direction kept. 3000 and
        // -4000 have length 5000, so a factor of 0.9 scales by 0.9 * 10000 / 5000 = 1.8 and gives
        // 5400 and -7200.
        const double f = c.factor == 0.0 ? 0.0 : c.factor * 10000 / 5000;
        EXPECT_NEAR(r.velocity[0], c.factor == 0.0 ? 3000 : 3000 * f, 2) << c.type << " stage " << c.stage;
        EXPECT_NEAR(r.velocity[1], c.factor == 0.0 ? -4000 : -4000 * f, 2) << c.type << " stage " << c.stage;
        EXPECT_EQ(r.velocity[2], 0);
    }
}

TEST_F(launch, the_ground_mine_counts_from_its_height)
{
    // Flat ground makes the height the same wherever it is sampled. An elevation of 100
    // corresponds to 25600 position units, which is why that amount is added to the height below.
    for (int32_t y = 0; y < terrain_grid_size; y++)
        for (int32_t x = 0; x < terrain_grid_size; x++)
            grid_post(x, y).elevation = 100;
    set_initial_speed_for_submunitions(20000);
    // Height here is above the ground, not above zero. The counts fit height / 25600 + 1 in whole
    // numbers: 25599 gives 1, 51200 gives 3 and 256000 gives 11, so there is at least one even on
    // the ground.
    struct {
        int32_t height, radius, count;
    } cases[] = {{51200, 30658, 3}, {0, 0, 1}, {25599, 15328, 1}, {256000, 153293, 11}};
    for (auto c : cases) {
        const viewpoint at = facing(home, home, 25600 + c.height);
        weapon_round* r = construct_simple_weapon(20, &at, nullptr, 0, nullptr);
        EXPECT_EQ(r->words.mine.shots, 36) << c.height;
        EXPECT_EQ(r->words.mine.radius, c.radius) << c.height;
        EXPECT_EQ(r->words.mine.count, c.count) << c.height;
        destroy_round(r);
    }
}

TEST_F(launch, a_shell_comes_down_near_its_aim_point_at_its_time)
{
    // The tank stands 200000 units north of the aim point, the distance that the expected flight
    // time is based on.
    drone_record* tank = drone_at(2, home, home + 200000, 0);
    const vec3d aim{home, home, 0};
    weapon_record& gun = weapons_data[58];
    const int32_t speed = gun.speed;
    // Scatter needs both a positive spread and a suitable type: zero and negative spreads must not
    // reach the remainder by 2 * spread, and type 4 stays exact even with 5000.
    struct {
        int32_t type, spread;
        bool scatters;
    } cases[] = {{58, 5000, true}, {58, 0, false}, {58, -5, false}, {4, 5000, false}};
    for (auto c : cases) {
        weapons_data[c.type].spread = c.spread;
        // Two separate generators are pinned: this one decides where the shell lands, the global
        // one its timing jitter.
        set_weapon_random_seed(1);
        random_number_seed = 99;
        clear_call_log();
        weapon_round* r = construct_balistic_weapon(c.type, &aim, &tank->own_handle);
        EXPECT_EQ(r->launcher, &tank->own_handle);
        const balistic_round_words& b = r->words.balistic;
        if (c.scatters) {
            // The weapons' generator gives 1, then its next state, for x and y.
            EXPECT_EQ(b.impact[0], home + 1 % (2 * c.spread) - c.spread);
            // From state 1 with a spread of 5000, x gets 1 - 5000 = -4999 and y gets 1103500926 %
            // 10000 - 5000 = -4074 from home. Each draw returns the state before stepping it, so
            // the generator ends two states on.
            EXPECT_EQ(b.impact[1], home + static_cast<int32_t>(next_owner_state(1) % (2 * c.spread)) - c.spread);
            EXPECT_EQ(get_weapon_random_seed(), static_cast<int32_t>(next_owner_state(next_owner_state(1))));
        } else {
            EXPECT_EQ(b.impact[0], home) << c.type << " spread " << c.spread;
            EXPECT_EQ(b.impact[1], home) << c.type << " spread " << c.spread;
            EXPECT_EQ(get_weapon_random_seed(), 1) << "no draw";
        }
        EXPECT_EQ(b.impact[2], 0);
        // Seed 99 leads to state 1873811645, so the impact comes 645 clock units later than the
        // plain flight time.
        const int32_t jitter = static_cast<int32_t>(next_owner_state(99) % 1000);
        const int32_t flight = static_cast<int32_t>(int64_t{200000} * 200 / weapons_data[c.type].speed);
        EXPECT_EQ(b.impact_time, game_clock_time + flight + jitter) << c.type;
        // The sound is queued at construction for 300 clock units before the impact, at the
        // scattered point and not at the aim point.
        const std::string sound = "play_delayed_sound_effect 616 at " + std::to_string(b.impact_time - 300) + ": " +
                                  std::to_string(b.impact[0]) + " " + std::to_string(b.impact[1]) + " 0";
        ASSERT_GE(call_log_count(), 1);
        EXPECT_EQ(std::string(call_log_entry(call_log_count() - 1)), sound);
        EXPECT_EQ(r->instance.map_list, 0) << "a shell has no object";
        destroy_round(r);
    }
    EXPECT_EQ(speed, gun.speed);
    // Near the edge the impact stays on the map.
    weapons_data[58].spread = 5000;
    // The corner lies on both limits at once, x at its minimum and y at its maximum, so scatter in
    // either direction could push the impact off the map. It must stay on it and within 5000 of
    // the corner.
    const vec3d corner{0, 0x0FFFFFFF, 0};
    for (uint32_t s = 1; s < 30; s++) {
        set_weapon_random_seed(static_cast<int32_t>(s * 104729u));
        weapon_round* r = construct_balistic_weapon(58, &corner, &tank->own_handle);
        EXPECT_TRUE(position_on_map(r->words.balistic.impact[0], r->words.balistic.impact[1]));
        EXPECT_LE(r->words.balistic.impact[0], 5000);
        EXPECT_GE(r->words.balistic.impact[1], 0x0FFFFFFF - 5000);
        destroy_round(r);
    }
}

// ---- Launch sounds -------------------------------------------------------------------------------------

TEST_F(launch, the_launch_effect_goes_by_weapon_type)
{
    // Many rows sit next to a change: 74 is silent between 64 and 75, which both give 619, and 121
    // gives 611 while 120 and 122 give nothing. Types below 1 must be accepted and give no effect.
    struct {
        int32_t type, effect;
    } cases[] = {
        {-1, 0}, {0, 0}, {1, 599}, {21, 599}, {22, 599}, {10, 599}, {2, 617}, {18, 617}, {3, 618}, {57, 618},
        {4, 619}, {62, 619}, {64, 619}, {74, 0}, {75, 619}, {91, 619}, {7, 610}, {8, 610}, {19, 672}, {85, 672},
        {48, 0}, {50, 0}, {100, 0}, {120, 0}, {54, 673}, {55, 662}, {58, 660}, {79, 660}, {84, 660},
        {11, 611}, {30, 611}, {121, 611}, {122, 0}, {126, 0}, {127, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(get_launch_sound_effect(c.type), c.effect) << "type " << c.type;
    // The dummy range runs from 92 to 126 inclusive; 91 and 127 are its neighbours on either side.
    for (int32_t t : {91, 92, 126})
        EXPECT_EQ(check_for_dummy_weapon(t), t >= 92 ? 1 : 0) << t;
    EXPECT_EQ(check_for_dummy_weapon(127), 0);
}

TEST_F(launch, launching_marks_the_round_and_plays_its_sound)
{
    drone_record* bandit = drone_at(2, home + 1000);
    drone_record* player = player_flying(400.0);
    const viewpoint at = facing(home + 1000, home, 100000);
    const vec3d aim{home, home + 100000, 0};
    // The looping gun flag depends on type and view together: the player's type 1 sets it in views
    // 0 and 22 but not in 3, while type 10 sets it in view 1 but not in 0. A bandit firing type 1
    // is silent, although the type has an effect.
    struct {
        drone_record* from;
        int32_t type, view;
        int32_t played;     // the effect, 0 none
        int32_t gun_flag;
    } cases[] = {
        {bandit, 4, 0, 619, 0},  {bandit, 48, 0, 0, 0},   {bandit, 1, 0, 0, 0},      // the gun is the player's
        {player, 1, 0, 599, 1},  {player, 1, 3, 599, 0},  {player, 1, 22, 599, 1},
        {player, 10, 0, 599, 0}, {player, 10, 1, 599, 1}, {bandit, 19, 0, 672, 0},
        {bandit, 58, 0, 660, 0},
    };
    for (auto c : cases) {
        view_mode = c.view;
        gun_playing = 0;
        // The counter runs on across launches, so the change is compared and not the total.
        const int32_t before = short_sound_effects_played;
        last_short_sound_effect = 0;
        // Moving the clock on gives each launch its own time, so a stale launch_time cannot match.
        game_clock_time += 10;
        weapon_round* r = c.type == 58 ? construct_balistic_weapon(58, &aim, &c.from->own_handle)
                                        : construct_unguided_weapon(c.type, &at, &c.from->own_handle, c.from);
        EXPECT_EQ(launch_round(r), r);
        EXPECT_EQ(r->flags & round_launched, round_launched);
        EXPECT_EQ(r->launch_time, game_clock_time);
        EXPECT_EQ(short_sound_effects_played - before, c.played ? 1 : 0) << "type " << c.type << " view " << c.view;
        EXPECT_EQ(last_short_sound_effect, c.played) << "type " << c.type;
        EXPECT_EQ(gun_playing, c.gun_flag) << "type " << c.type << " view " << c.view;
        destroy_round(r);
    }
    // A turret gun's flash counter cycles 1, 2, 3.
    turret_flash_counter = 0;
    // The fourth shot must return to 1: zero is just the starting value and not part of the cycle.
    for (int32_t expected : {1, 2, 3, 1}) {
        launch_round(construct_unguided_weapon(19, &at, &bandit->own_handle, bandit));
        EXPECT_EQ(turret_flash_counter, expected);
    }
    // Types 84 and 79 show their muzzle flash first.
    current_muzzle_index = 0;
    // Type 84 moves the muzzle index from 0 to 1 and the type 58 shell after it leaves it alone,
    // so the final 1 checks both.
    launch_round(construct_balistic_weapon(84, &aim, &bandit->own_handle));
    launch_round(construct_balistic_weapon(58, &aim, &bandit->own_handle));
    EXPECT_EQ(current_muzzle_index, 1);
}

TEST_F(launch, the_volume_falls_with_distance_from_the_eye)
{
    vp = facing(home, home, 10000);
    // The values fit 63 less the whole part of distance * 63 / 204800, with 5 as the least. At
    // 3250 the product is 204750, still short of one step; at 3251 it is 204813 and the volume
    // drops to 62.
    struct {
        int32_t distance, volume;
    } cases[] = {{0, 63}, {3250, 63}, {3251, 62}, {102400, 32}, {188546, 6}, {188547, 5}, {204800, 5}, {100000000, 5}};
    for (auto c : cases) {
        // The same distance is tried along each axis, once in the negative direction, so a lost
        // axis or a sign error shows up.
        for (const vec3d p : {vec3d{home + c.distance, home, 10000}, vec3d{home, home - c.distance, 10000},
                              vec3d{home, home, 10000 + c.distance}})
            EXPECT_EQ(calculate_external_sound_volume(&p), c.volume) << c.distance;
    }
    const vec3d far{0x0FFFFFFF, 0x0FFFFFFF, 0x7FFFFFFF};
    // The two heights are now almost 2^32 apart, more than a signed 32-bit difference can hold.
    // The result must still be the lowest volume and not a loud one from a wrapped distance.
    vp = facing(0, 0, -0x7FFFFFFF);
    EXPECT_EQ(calculate_external_sound_volume(&far), 5);
}

TEST_F(launch, the_pan_follows_the_bearing_within_its_limits)
{
    // Largest swing of the pan to either side of the centre 0x8000. It comes to 32039, so the pan
    // stays between 729 and 64807 and does not reach the ends of the 16-bit range.
    const int32_t widest = 524940460 / 16384;
    const int32_t thirty = 30 * static_cast<int32_t>(degree) / 16384;
    // Sideways offset that puts a source 30 degrees off the axis at a distance of 100000 along it,
    // about 57735.
    const double r30 = std::tan(30 * M_PI / 180) * 100000;
    // The eye looks east while model_heading stays north, so using the wrong reference direction
    // gives a visibly different pan.
    vp = facing(home, home, 0, 90 * degree);    // the eye looks east
    // Bearings behind are mirrored to the front: in view 4 a source 150 degrees to the right pans
    // like one at 30. In view 8 the eye faces east, so a source that also lies to the north is on
    // its left and pans below the centre.
    struct {
        int32_t view;
        int32_t dx, dy;
        int32_t pan;
    } cases[] = {
        // In the cockpit views the aircraft's heading (north) counts.
        {0, 0, 100000, 0x8000},
        {0, 100000, 0, 0x8000 + widest},
        {0, -100000, 0, 0x8000 - widest},
        {0, 0, -100000, 0x8000},                         // behind sounds as ahead
        {3, static_cast<int32_t>(r30), 100000, 0x8000 + thirty},
        {4, static_cast<int32_t>(r30), -100000, 0x8000 + thirty},
        {0, -static_cast<int32_t>(r30), 100000, 0x8000 - thirty},
        // Elsewhere where the eye looks.
        {1, 100000, 0, 0x8000},
        {1, 0, -100000, 0x8000 + widest},
        {8, 100000, static_cast<int32_t>(r30), 0x8000 - thirty},
    };
    for (auto c : cases) {
        view_mode = c.view;
        const vec3d p{home + c.dx, home + c.dy, 0};
        EXPECT_NEAR(calculate_external_sound_panning(&p), c.pan, 3) << c.view << " " << c.dx << " " << c.dy;
    }
}

} // namespace
