// tests/source/weapons/rounds_lock_test.cpp
// The guided rounds' targets and seeker lock: decoys by chance and level, clouds, jammers,
// terrain and ground clutter, the laser spot; and the player's missile-lock mark.
#include "source/weapons/rounds.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <string>
#include <utility>

#include "library/maths/random.h"
#include "source/avionics/avionics.h"
#include "source/avionics/ufc/ufc.h"
#include "source/controls.h"
#include "source/drone/drone.h"
#include "source/gameloop.h"
#include "source/visual.h"
#include "source/weapons/weapons.h"
#include "tests/support/mission_builder.h"

using namespace skarn;

namespace {

// Exit predicate for the EXPECT_EXIT tests: it accepts a child process that ended normally with a
// nonzero status. A child killed by a signal fails WIFEXITED, so a crash does not pass for an
// orderly fatal error.
auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };

// Positions are integers with 256 units to the foot, so the 51200 and 4608000 used further down
// are 200 ft and 18,000 ft.
constexpr int32_t ft = 256;
constexpr int32_t sector = 1 << 22;
// The largest int32_t, expected in next_lock_check when a seeker is blinded for good, since no
// later clock value can exceed it.
constexpr int32_t never = 0x7FFFFFFF;

// The two-step rule of the round's own numbers, written out.
uint32_t next_seed(uint32_t seed)
{
    // Unsigned arithmetic wraps at 32 bits, and the rule depends on that. Bits 16 to 30 of x1 stay
    // in place and the same bits of x2 move down to 0 to 14, so bit 15 and the top bit of the
    // result are zero and it stays non-negative as an int32_t.
    uint32_t x1 = seed * 1103515245u + 12345u;
    uint32_t x2 = x1 * 1103515245u + 12345u;
    return (x1 & 0x7FFF0000u) | ((x2 >> 16) & 0x7FFFu);
}

// In game mode 1 a decoy draws the seeker when the round's number is a multiple of 24: these
// seeds make the next roll succeed or fail.
constexpr uint32_t decoy_wins = 24 * 1000;
// The roll tests the seed as it stands and steps it afterwards, so the remainder sits in the
// constants themselves: 24000 % 24 is 0 and 24001 % 24 is 1.
constexpr uint32_t decoy_fails = 24 * 1000 + 1;

// Holds two aircraft one sector apart at the same height, with helpers to fire a round and release
// a decoy. The tests set globals and round fields by hand, call check_round_target_lock, then read
// the state it leaves: the lock pointer, the locked bit in target_flags, the decoyed mark and
// next_lock_check, the clock time of the next look.
struct seeker : testing::Test {
    test_support::drone_shapes shapes;
    task_record* enemies = nullptr;
    task_record* friends = nullptr;
    drone_record* launcher = nullptr;   // an enemy aircraft
    drone_record* bandit = nullptr;     // an aircraft it may be fired at

    void SetUp() override
    {
        initialise_weapon_data();
        initialise_targets();
        initialise_rounds();
        // The search for a free slot goes on from this index, so it is put back to the start of
        // the pool for each test.
        last_round_slot = 0;
        enemies = test_support::make_task(2, 1);
        friends = test_support::make_task(1, 1);
        launcher = aircraft(enemies, 20 * sector, 20 * sector, 10000 * ft);
        bandit = aircraft(friends, 21 * sector, 20 * sector, 10000 * ft);
        game_clock_time = 10000;
        // Mode 0 takes decoy rolls from skarn::rand() at odds set by forces_type. Tests that need
        // a certain outcome switch to mode 1, where the round's own seed decides the roll.
        game_mode = 0;
        forces_type = 5;
        game_visual_config.cloud_cover = 0;
        current_target = target_handle{};
        aspj_status = 0;
        // This flag reads the other way round from aspj_status: 0 lets the towed decoy roll
        // against a radar lock and 1 leaves it out. With aspj_status at 0, neither device acts.
        decoy_status = 1;
    }
    void TearDown() override
    {
        // Rounds and user_drone point at drones made for this test, so both are cleared before the
        // next test builds its own.
        initialise_rounds();
        user_drone = nullptr;
    }

    // A fixed-wing drone of the task.
    static drone_record* aircraft(task_record* task, int32_t x, int32_t y, int32_t z)
    {
        drone_record* d = test_support::make_drone(task, 225, x, y, z);
        d->drone_class = 2;
        return d;
    }
    // A launched guided round of the type flying at the target, from the launcher's place.
    weapon_round* fire(int32_t type, target_handle* target, drone_record* from = nullptr)
    {
        // The default has to be chosen here, because a default argument cannot name the non-static
        // member launcher.
        from = from ? from : launcher;
        // The fields are filled by hand instead of through initialise_weapon_round, which would
        // take the seed from the shared random state. The tests need a seed they know.
        weapon_round* r = create_weapon_round();
        r->type = type;
        // A trail of 0 would name the first smoke trail; -1 says the round has none.
        r->trail = -1;
        r->viewpoint = from->position;
        // The instance reads its place through this pointer, so a test that later writes
        // r->viewpoint moves the round's object with it.
        r->instance.world = &r->viewpoint;
        r->instance.owner = r;
        r->instance.flags = round_owner_kind;
        r->launcher = &from->own_handle;
        r->flags = round_launched;
        r->launch_time = game_clock_time;
        // In mode 1 a round is not fooled unless the test puts a winning seed here.
        r->seed = decoy_fails;
        if (target) {
            // The round keeps its own copy of the handle. A seeker locked on its target therefore
            // has lock equal to the address of this copy, not to the address of the drone's
            // own_handle.
            r->words.guided.target = *target;
            r->words.guided.target_flags = round_has_target_bit;
        }
        return r;
    }
    static bool locked(weapon_round* r) { return round_has_lock(r) == 1; }
    // The drone's decoy of the kind is out and live now.
    target_handle* release(drone_record* d, bool flare)
    {
        // The drone and the round's lock keep pointers to the decoy after this function returns,
        // hence static storage. There is one slot per kind, so a second release of the same kind
        // overwrites the first.
        static target_handle decoys[2];
        target_handle* h = &decoys[flare ? 1 : 0];
        const int32_t at[3] = {d->position.x, d->position.y, d->position.z};
        *h = target_handle{};
        // The decoy is a fixed point at the drone's present position and does not follow the drone
        // if a test moves it afterwards.
        h->type = target_kind_fixed_point;
        h->position[0] = at[0];
        h->position[1] = at[1];
        h->position[2] = at[2];
        if (flare) {
            d->flare_decoy = h;
            d->next_flare_time = game_clock_time;
        } else {
            d->chaff_decoy = h;
            d->next_chaff_time = game_clock_time;
        }
        return h;
    }
};

} // namespace

TEST_F(seeker, an_infrared_seeker_never_locks_on_a_ground_target)
{
    const int32_t at[3] = {20 * sector, 21 * sector, 0};
    target_handle* ground = designate_fixed_point_target(at);
    weapon_round* r = fire(23, ground);
    // Several looks are taken, 900 ticks apart, to show that the refusal lasts. That is longer
    // than the 400 and 800 tick waits which the flare tests expect of this type of seeker.
    for (int32_t i = 0; i < 5; i++) {
        check_round_target_lock(r, &r->words.guided.target);
        EXPECT_EQ(r->lock, nullptr);
        EXPECT_FALSE(locked(r)) << "the ruling: the bit goes with the lock";
        game_clock_time += 900;
    }
    // At an aircraft in clear air it locks.
    weapon_round* a = fire(23, &bandit->own_handle);
    check_round_target_lock(a, &a->words.guided.target);
    EXPECT_TRUE(locked(a));
    EXPECT_EQ(a->lock, &a->words.guided.target);
}

TEST_F(seeker, clouds_blind_an_infrared_seeker)
{
    // Modes 2 and 3: blind for the rest of the flight, whatever the sky does afterwards.
    for (int32_t mode : {2, 3}) {
        game_visual_config.cloud_cover = mode;
        weapon_round* r = fire(23, &bandit->own_handle);
        // The round starts out locked, so the check has to take the lock away and not merely
        // decline to give one.
        r->words.guided.target_flags |= round_locked_bit;
        r->lock = &r->words.guided.target;
        check_round_target_lock(r, &r->words.guided.target);
        EXPECT_FALSE(locked(r)) << mode;
        EXPECT_EQ(r->lock, nullptr) << mode;
        EXPECT_EQ(r->words.guided.next_lock_check, never) << mode;
        game_visual_config.cloud_cover = 0;
        // The sky is clear and far more time has passed than an ordinary recheck needs, so
        // next_lock_check is what still holds the seeker off.
        game_clock_time += 100000;
        check_round_target_lock(r, &r->words.guided.target);
        EXPECT_FALSE(locked(r)) << mode << ": never again";
        EXPECT_EQ(get_rounds_adjusted_target(r), nullptr);
    }
    // Mode 1: a layer between the seeker and the target breaks the lock; both below it does not.
    game_visual_config.cloud_cover = 1;
    game_visual_config.cloud_base = 5000 * ft;
    game_visual_config.cloud_top = 8000 * ft;
    // The five rows are: both above the layer, both below it, one on each side, the round inside
    // the layer, and the target inside it. Either end inside the layer is enough to break the
    // lock.
    struct {
        int32_t round_z, target_z;
        bool keeps;
    } layer[] = {{10000 * ft, 10000 * ft, true}, {1000 * ft, 2000 * ft, true}, {1000 * ft, 10000 * ft, false},
                 {6000 * ft, 10000 * ft, false}, {10000 * ft, 7000 * ft, false}};
    for (auto c : layer) {
        bandit->position.z = c.target_z;
        weapon_round* r = fire(23, &bandit->own_handle);
        // fire() puts the round at the launcher's 10,000 ft, so the height under test has to be
        // written afterwards.
        r->viewpoint.z = c.round_z;
        check_round_target_lock(r, &r->words.guided.target);
        EXPECT_EQ(locked(r), c.keeps) << c.round_z / ft << " ft at " << c.target_z / ft << " ft";
        EXPECT_NE(r->words.guided.next_lock_check, never) << "a layer does not blind it for good";
    }
}

// Pairs each seeker type with the decoy that works on it: flares for 23 and 72, chaff for 24 and
// 62. One round has a losing seed and one a winning seed, and both meet the same live decoy.
TEST_F(seeker, flares_and_chaff_decoy_the_seekers_they_fool)
{
    game_mode = 1;
    struct {
        int32_t type;
        bool flare;
    } cases[] = {{23, true}, {24, false}, {62, false}, {72, true}};
    for (auto c : cases) {
        target_handle* decoy = release(bandit, c.flare);
        // A roll that fails: the seeker keeps the target and looks again later.
        weapon_round* kept = fire(c.type, &bandit->own_handle);
        check_round_target_lock(kept, &kept->words.guided.target);
        EXPECT_TRUE(locked(kept)) << c.type;
        EXPECT_EQ(kept->lock, &kept->words.guided.target) << c.type;
        // After a failed roll the wait depends on the decoy kind: 400 ticks with a flare out, 600
        // with chaff.
        EXPECT_EQ(kept->words.guided.next_lock_check, game_clock_time + (c.flare ? 400 : 600)) << c.type;
        // A roll that wins: it follows the decoy, unlocked, for 800 ticks.
        weapon_round* fooled = fire(c.type, &bandit->own_handle);
        fooled->seed = decoy_wins;
        check_round_target_lock(fooled, &fooled->words.guided.target);
        EXPECT_FALSE(locked(fooled)) << c.type;
        EXPECT_EQ(fooled->decoyed, 1) << c.type;
        // The lock pointer and the locked bit are separate: a fooled seeker points at the decoy
        // while its bit is clear. Code that asks whether a round is locked must read the bit and
        // not test the pointer for null.
        EXPECT_EQ(fooled->lock, decoy) << c.type;
        EXPECT_EQ(fooled->words.guided.next_lock_check, game_clock_time + 800) << c.type;
        EXPECT_EQ(get_rounds_adjusted_target(fooled), decoy) << "guidance steers at the decoy";
        // Both decoys are taken in so that the next case meets its own kind and nothing else.
        bandit->flare_decoy = bandit->chaff_decoy = nullptr;
    }
    // Chaff does not fool a heat seeker, nor flares a radar one.
    release(bandit, false);
    weapon_round* ir = fire(23, &bandit->own_handle);
    ir->seed = decoy_wins;
    check_round_target_lock(ir, &ir->words.guided.target);
    EXPECT_TRUE(locked(ir));
    // The seed was a winning one and has not moved, which separates a roll that was never made
    // from one that was made and lost.
    EXPECT_EQ(ir->seed, decoy_wins) << "no roll was made";
}

TEST_F(seeker, a_decoyed_seeker_reacquires_only_on_a_40_in_100_roll_every_800_ticks)
{
    target_handle* decoy = release(bandit, true);
    weapon_round* r = fire(23, &bandit->own_handle);
    // The fooled state is set up directly, so the test does not depend on a decoy roll in mode 0.
    r->decoyed = 1;
    r->lock = decoy;
    r->words.guided.next_lock_check = game_clock_time + 800;
    // Before the time nothing changes.
    skarn::srand(4242);
    check_round_target_lock(r, &r->words.guided.target);
    EXPECT_EQ(r->lock, decoy);
    // Had the early check drawn a number, this would be the second of the sequence, and it would
    // differ from the first one drawn after the reseed below.
    const int32_t next_rand = skarn::rand();
    skarn::srand(4242);
    EXPECT_EQ(next_rand, skarn::rand()) << "no roll drawn";
    int32_t reacquired = 0;
    for (uint32_t s = 1; s <= 60; s++) {
        r->decoyed = 1;
        r->lock = decoy;
        // An earlier pass of the loop may have regained the lock, so the bit is cleared again. The
        // cast narrows the complement, which integer promotion has widened to int.
        r->words.guided.target_flags &= static_cast<uint8_t>(~round_locked_bit);
        r->words.guided.next_lock_check = game_clock_time;
        skarn::srand(s);
        // Of the remainders 0 to 99, the 40 from 60 to 99 regain the lock. Seeding again
        // afterwards makes the check draw this same number.
        const bool roll = skarn::rand() % 100 >= 60;
        skarn::srand(s);
        check_round_target_lock(r, &r->words.guided.target);
        if (roll) {
            reacquired++;
            EXPECT_EQ(r->decoyed, 0) << s;
            EXPECT_TRUE(locked(r)) << s;
            EXPECT_EQ(r->lock, &r->words.guided.target) << s;
        } else {
            EXPECT_EQ(r->decoyed, 1) << s;
            EXPECT_EQ(r->lock, decoy) << s;
            EXPECT_EQ(r->words.guided.next_lock_check, game_clock_time + 800) << s;
        }
    }
    // 60 seeds at 40 in 100 should give about 24. The wide limits guard against a run in which one
    // branch was hardly tested.
    EXPECT_GT(reacquired, 10);
    EXPECT_LT(reacquired, 40);
}

TEST_F(seeker, the_amraam_resists_chaff_under_the_players_radar_lock)
{
    game_mode = 1;
    release(bandit, false);
    // The player's radar lock is current_target. With it on the bandit, a type 24 round gets a
    // chance to resist before it can be fooled.
    current_target = bandit->own_handle;
    int32_t resisted = 0;
    for (uint32_t s = 1; s <= 40; s++) {
        for (int32_t type : {24, 80}) {
            weapon_round* r = fire(type, &bandit->own_handle);
            // The decoy roll is bound to win, so a round that still holds its lock can owe that
            // only to the resistance roll.
            r->seed = decoy_wins;
            r->lock = &r->words.guided.target;
            r->words.guided.target_flags |= round_locked_bit;
            skarn::srand(s);
            // The resistance roll succeeds on remainders 5 to 9, half the time. For type 80 the &&
            // stops before rand(), since that type has no such roll and must be fooled with all
            // the seeds.
            const bool holds = type == 24 && skarn::rand() % 10 >= 5;
            skarn::srand(s);
            check_round_target_lock(r, &r->words.guided.target);
            EXPECT_EQ(r->decoyed, holds ? 0 : 1) << type << " seed " << s;
            EXPECT_EQ(locked(r), holds) << type << " seed " << s;
            resisted += holds;
            destroy_round(r);
        }
    }
    EXPECT_GT(resisted, 5);
    // Without the player's lock on it the AMRAAM is fooled like any other.
    current_target = target_handle{};
    weapon_round* r = fire(24, &bandit->own_handle);
    r->seed = decoy_wins;
    check_round_target_lock(r, &r->words.guided.target);
    EXPECT_EQ(r->decoyed, 1);
}

TEST_F(seeker, the_players_jammer_and_towed_decoy_break_radar_locks_for_a_while)
{
    game_mode = 1;
    // Both devices belong to the player, so the round's target has to be the player's own drone
    // for them to act.
    user_drone = bandit;
    // A seed whose first roll fails and whose second wins.
    uint32_t second_wins = decoy_fails;
    // Steps past seeds that would win at once until it reaches one whose successor is a multiple
    // of 24. About one seed in 24 qualifies, so the loop is short.
    while (second_wins % 24 == 0 || next_seed(second_wins) % 24 != 0)
        second_wins++;
    // seed_after counts the rolls: unchanged for none, one step for one, two steps for two. With
    // both devices on, the jammer rolls first and the towed decoy rolls after it fails.
    struct {
        int32_t aspj, towed_flag;
        uint32_t seed;
        bool broken;
        uint32_t seed_after;
    } cases[] = {
        {0, 1, decoy_wins, false, decoy_wins},                  // neither: no roll
        {1, 1, decoy_wins, true, next_seed(decoy_wins)},        // the jammer's roll
        {1, 1, decoy_fails, false, next_seed(decoy_fails)},
        {0, 0, decoy_wins, true, next_seed(decoy_wins)},        // the towed decoy's roll
        {1, 0, second_wins, true, next_seed(next_seed(second_wins))},   // the second roll wins
        {1, 0, decoy_fails, false, next_seed(next_seed(decoy_fails))},
    };
    for (auto c : cases) {
        aspj_status = c.aspj;
        decoy_status = c.towed_flag;
        weapon_round* r = fire(24, &bandit->own_handle);
        r->seed = c.seed;
        r->lock = &r->words.guided.target;
        r->words.guided.target_flags |= round_locked_bit;
        skarn::srand(77);
        // The length of the break is drawn from rand(), not from the round's seed: a remainder of
        // 0 gives 400 ticks and 5 gives 1400, in steps of 200.
        const int32_t delay = (skarn::rand() % 6 + 2) * 200;
        skarn::srand(77);
        check_round_target_lock(r, &r->words.guided.target);
        const std::string label = "aspj " + std::to_string(c.aspj) + " flag " + std::to_string(c.towed_flag);
        EXPECT_EQ(r->seed, c.seed_after) << label;
        EXPECT_EQ(locked(r), !c.broken) << label;
        if (c.broken) {
            EXPECT_EQ(r->words.guided.next_lock_check, game_clock_time + delay) << label;
            EXPECT_GE(delay, 400);
            EXPECT_LE(delay, 1400);
            EXPECT_EQ(r->decoyed, 0) << label << ": jammed, not decoyed";
        } else {
            // With no chaff out, a radar seeker that keeps its lock looks again after 400 ticks
            // instead of 600.
            EXPECT_EQ(r->words.guided.next_lock_check, game_clock_time + 400) << label;
        }
        destroy_round(r);
    }
    // The lock comes back at the next check when the rolls fail.
    aspj_status = 1;
    decoy_status = 1;
    weapon_round* r = fire(24, &bandit->own_handle);
    r->seed = decoy_wins;
    check_round_target_lock(r, &r->words.guided.target);
    ASSERT_FALSE(locked(r));
    // Moves the clock exactly to the time the break set, which shows that the seeker may look
    // again at that tick and not one later.
    game_clock_time = r->words.guided.next_lock_check;
    r->seed = decoy_fails;
    check_round_target_lock(r, &r->words.guided.target);
    EXPECT_TRUE(locked(r));
}

TEST_F(seeker, a_low_target_fired_at_by_the_enemy_may_shake_the_lock)
{
    game_mode = 1;
    // 51200 units are 200 ft, so 51199 is the highest position that counts as low. A null launcher
    // in a row stands for the friendly aircraft made below.
    struct {
        int32_t target_z;
        drone_record* from;
        uint32_t seed;
        bool shaken;
    } cases[] = {
        {51199, launcher, decoy_wins, true}, {51199, launcher, decoy_fails, false},
        {51200, launcher, decoy_wins, false}, {51199, nullptr, decoy_wins, false},   // a side-1 launcher
    };
    drone_record* ally = aircraft(friends, 20 * sector, 19 * sector, 10000 * ft);
    for (auto c : cases) {
        bandit->position.z = c.target_z;
        weapon_round* r = fire(24, &bandit->own_handle, c.from ? c.from : ally);
        r->seed = c.seed;
        // The round's first number decides whether the lock is shaken and its second sets the
        // wait, which is the remainder by 400 and so runs from 0 to 399 ticks.
        const uint32_t second = next_seed(c.seed);
        check_round_target_lock(r, &r->words.guided.target);
        EXPECT_EQ(locked(r), !c.shaken) << c.target_z << " seed " << c.seed;
        if (c.shaken) {
            EXPECT_EQ(r->words.guided.next_lock_check, game_clock_time + static_cast<int32_t>(second % 400));
            EXPECT_EQ(r->lock, nullptr) << "the lock was never taken";
        } else if (c.target_z < 51200 && c.from) {
            EXPECT_EQ(r->words.guided.next_lock_check, game_clock_time + 400);
        }
        destroy_round(r);
    }
}

// Compares weapon_distracted_by_decoy with rolls worked out beforehand from the same seed. A round
// counts as the player's when it was launched from user_drone.
TEST_F(seeker, decoy_chances_follow_the_forces_level_and_the_game_mode)
{
    user_drone = aircraft(friends, 22 * sector, 20 * sector, 10000 * ft);
    weapon_round* mine = fire(23, &launcher->own_handle, user_drone);
    weapon_round* theirs = fire(23, &bandit->own_handle);
    // As the level rises the player's rounds are fooled more often, from one in 18 to one in 6,
    // and the others less often, from one in 2 to one in 6. Levels -3 and 14 give the same odds as
    // 0 and 11.
    struct {
        int32_t level;
        int32_t players, others;    // one in n
    } levels[] = {{0, 18, 2}, {5, 12, 3}, {11, 6, 6}, {-3, 18, 2}, {14, 6, 6}};
    for (auto c : levels) {
        forces_type = c.level;
        for (auto [round, n] : {std::pair{mine, c.players}, std::pair{theirs, c.others}}) {
            skarn::srand(99);
            // All 300 results are drawn first and the generator is then seeded again. The call
            // must draw exactly one number each time, or the two sequences drift apart.
            bool expected[300];
            for (bool& e : expected)
                e = skarn::rand() % n == 0;
            skarn::srand(99);
            for (int32_t i = 0; i < 300; i++)
                ASSERT_EQ(weapon_distracted_by_decoy(round), expected[i]) << "level " << c.level << " n " << n;
        }
    }
    // Game modes 1, 4 and 5 roll on the round's own numbers, one in 24, and leave rand() alone.
    for (int32_t mode : {1, 4, 5}) {
        game_mode = mode;
        skarn::srand(5);
        // This is the first number after the seed. Finding it again after two decoy calls shows
        // that neither of them touched rand().
        const int32_t next_rand = skarn::rand();
        skarn::srand(5);
        theirs->seed = decoy_wins;
        EXPECT_TRUE(weapon_distracted_by_decoy(theirs)) << mode;
        EXPECT_EQ(theirs->seed, next_seed(decoy_wins));
        theirs->seed = decoy_fails;
        EXPECT_FALSE(weapon_distracted_by_decoy(theirs)) << mode;
        EXPECT_EQ(skarn::rand(), next_rand) << mode;
    }
}

TEST_F(seeker, a_destroyed_target_and_a_lost_laser_spot_lose_the_lock)
{
    weapon_round* r = fire(23, &bandit->own_handle);
    check_round_target_lock(r, &r->words.guided.target);
    ASSERT_TRUE(locked(r));
    // The round holds a copy of the handle, yet it must notice the flag set on the drone itself.
    // The clock then moves 1000 ticks so that the next look is due.
    bandit->object.flags |= instance_destroyed;
    game_clock_time += 1000;
    check_round_target_lock(r, &r->words.guided.target);
    EXPECT_FALSE(locked(r));
    EXPECT_EQ(r->lock, nullptr);
    EXPECT_EQ(round_has_target(r), 0) << "a dead target clears the target bit";
    EXPECT_EQ(r->words.guided.target_flags & round_has_target_bit, 0);
    bandit->object.flags &= ~instance_destroyed;

    // A laser-guided bomb follows the spot of its designator (type 32, the GBU-12).
    // Both above 200 ft, so that no ground clutter comes into it.
    drone_record* lamp = aircraft(enemies, 20 * sector, 20 * sector + 1000000, 60000);
    drone_record* tank = aircraft(friends, 20 * sector, 20 * sector + 2000000, 60000);
    lamp->target = &tank->own_handle;
    weapon_round* lgb = fire(32, &tank->own_handle);
    lgb->words.guided.designator = &lamp->own_handle;
    // While the designator has a target, that handle is returned and not the round's copy. The
    // clock stands still through the laser checks below, so the lock has to follow the spot on
    // each call.
    EXPECT_EQ(get_rounds_target(lgb), &tank->own_handle) << "the designator's target";
    EXPECT_EQ(round_has_target(lgb), 1);
    check_round_target_lock(lgb, get_rounds_target(lgb));
    EXPECT_TRUE(locked(lgb));
    lamp->word_32 = 1;      // the laser off
    check_round_target_lock(lgb, get_rounds_target(lgb));
    EXPECT_FALSE(locked(lgb));
    lamp->word_32 = 0;
    // The limit is 18,000 ft, or 4608000 units, and is inclusive: one unit more loses the spot.
    // Lamp and tank share x and height, so the range is the difference in y alone.
    lamp->position.y = tank->position.y - 4608001;
    check_round_target_lock(lgb, get_rounds_target(lgb));
    EXPECT_FALSE(locked(lgb)) << "the designator too far from the spot";
    lamp->position.y = tank->position.y - 4608000;
    check_round_target_lock(lgb, get_rounds_target(lgb));
    EXPECT_TRUE(locked(lgb));
    lamp->target = nullptr;
    EXPECT_EQ(get_rounds_target(lgb), nullptr);
    EXPECT_EQ(round_has_target(lgb), 0);
    // Designated by the ground forces: the round itself must be within 18,000 ft of the target.
    tank->flags |= drone_flag_laser_designated;
    // Equal height and equal x again make the y difference the whole range, now measured from the
    // round instead of the designator.
    lgb->viewpoint.z = tank->position.z;
    lgb->viewpoint.y = tank->position.y - 4608001;
    EXPECT_EQ(get_rounds_target(lgb), &lgb->words.guided.target) << "its own target";
    check_round_target_lock(lgb, get_rounds_target(lgb));
    EXPECT_FALSE(locked(lgb));
    lgb->viewpoint.y = tank->position.y - 4000000;
    check_round_target_lock(lgb, get_rounds_target(lgb));
    EXPECT_TRUE(locked(lgb));
    lamp->own_handle.type = target_kind_none;
    EXPECT_EQ(round_has_target(lgb), 0) << "a dead designator";
    EXPECT_EQ(lgb->words.guided.target_flags & round_has_target_bit, 0);
    lamp->own_handle.type = target_kind_mobile_object;

    // Impossible seekers.
    weapon_round* blind = fire(32, &tank->own_handle);
    // The check runs in a child process, so the fatal exit does not end the test program or change
    // its state.
    EXPECT_EXIT(check_round_target_lock(blind, &blind->words.guided.target), failed,
                "Laser guided missile with no designator");
    weapon_round* gps = fire(36, &tank->own_handle);
    EXPECT_EXIT(check_round_target_lock(gps, &gps->words.guided.target), failed,
                "Missile has undefined/illegal guidence type");
}

TEST_F(seeker, terrain_between_a_radar_launcher_and_its_target_loses_it)
{
    visual_initialisation_record record{};
    test_support::load_island(&record);
    constexpr int32_t post = 1 << 20;
    // The hill at post (131, 124), 3,000 ft high, between the two at 500 ft.
    drone_record* site = aircraft(enemies, 128 * post, 124 * post, 500 * ft);
    drone_record* target = aircraft(friends, 134 * post, 124 * post, 500 * ft);
    weapon_round* r = fire(24, &target->own_handle, site);
    // The round itself high above the hill sees the target.
    r->viewpoint.z = 20000 * ft;
    r->viewpoint.x = 133 * post;
    check_round_target_lock(r, &r->words.guided.target);
    EXPECT_FALSE(locked(r)) << "the launcher's radar cannot see past the hill";
    EXPECT_EQ(r->lock, nullptr);
    // A launcher without a radar leaves it to the seeker's own view.
    const int32_t at[3] = {128 * post, 124 * post, 500 * ft};
    // A fixed point at the same place replaces the drone as launcher, so the blocked line is
    // unchanged but no longer counts.
    r->launcher = designate_fixed_point_target(at);
    check_round_target_lock(r, &r->words.guided.target);
    EXPECT_TRUE(locked(r));
    // The seeker behind the hill loses it too.
    r->viewpoint = site->position;
    check_round_target_lock(r, &r->words.guided.target);
    EXPECT_FALSE(locked(r));
}

TEST_F(seeker, the_queries_answer_for_guided_rounds_only)
{
    weapon_round* missile = fire(23, &bandit->own_handle);
    weapon_round* shell = fire(21, &bandit->own_handle);
    EXPECT_EQ(get_rounds_target(shell), nullptr);
    EXPECT_EQ(round_has_target(shell), 0);
    // The bit is forced on in a gun round to show that the query looks at the kind of round before
    // it trusts the bit.
    shell->words.guided.target_flags |= round_locked_bit;
    EXPECT_EQ(round_has_lock(shell), 0);
    EXPECT_EQ(get_rounds_target(missile), &missile->words.guided.target);
    EXPECT_EQ(round_has_target(missile), 1);
    EXPECT_EQ(round_has_lock(missile), 0);
    // This query has a side effect: it runs the lock check on its way. The round had no lock on
    // the line before and has one on the line after.
    EXPECT_EQ(get_rounds_adjusted_target(missile), &missile->words.guided.target) << "locked on the way";
    EXPECT_EQ(round_has_lock(missile), 1);
    // Type 27 steers at its target whatever its lock.
    weapon_round* maverick = fire(27, &bandit->own_handle);
    maverick->words.guided.designator = &launcher->own_handle;
    launcher->target = &bandit->own_handle;
    // The result is the designator's target and not the round's own copy, and no lock was set up
    // beforehand.
    EXPECT_EQ(get_rounds_adjusted_target(maverick), &bandit->own_handle);
    missile->words.guided.target.type = target_kind_none;
    EXPECT_EQ(get_rounds_target(missile), nullptr);
    EXPECT_STREQ(get_rounds_target_name(missile), "No Target");
    EXPECT_STREQ(get_rounds_origins_name(missile), get_target_name(&launcher->own_handle, 1));
}

TEST_F(seeker, the_missile_lock_on_the_player_keeps_the_impact_time)
{
    user_drone = bandit;
    delta_time = 0x7FFFFFFF / 200;
    weapon_round* r = fire(23, &bandit->own_handle);
    r->speed = 1000;
    // The lock is set by hand so that update_rounds finds a round already locked on the player.
    r->lock = &r->words.guided.target;
    r->words.guided.target_flags |= round_locked_bit;
    latest_missile_impact_time = 12345;
    update_rounds();
    EXPECT_EQ(latest_missile_impact_time, 12345);
    // Locked on someone else, or not locked: cleared.
    user_drone = launcher;
    update_rounds();
    EXPECT_EQ(latest_missile_impact_time, 0);
    user_drone = bandit;
    latest_missile_impact_time = 12345;
    r->words.guided.target_flags &= static_cast<uint8_t>(~round_locked_bit);
    update_rounds();
    EXPECT_EQ(latest_missile_impact_time, 0);
}
