// tests/source/weapons/weapons_test.cpp
// The weapons' services the drones use: the timing of shots and acquisitions, the radar shapes;
// the weapons' flight start and step, their generator, the radio chatter, the target priorities
// and the current target's direction.
#include "source/weapons/weapons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "library/3dvisual/3dobjs1.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/avionics.h"
#include "source/avionics/mfd/mfd.h"
#include "source/controls.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/models/model.h"
#include "source/weapons/damage.h"
#include "tests/support/mission_builder.h"

using namespace skarn;

// The level comes from the global forces_type, so each row sets it before drawing. The draws are
// random, so the checks are bounds: an acquisition delay falls in a window of 1,000 values, a
// firing delay from its base up to one and a half times that base.
TEST(weapon_timing, acquire_and_fire_delays_follow_the_forces_level)
{
    // For side 2 the window moves down as the level rises: 1400 to 2399 at level 0, 500 to 1499 at
    // level 7 and 0 to 999 at level 10. Side 1 has the lowest window already at level 0.
    struct {
        int32_t level, side, low, high;
    } acquire[] = {{0, 2, 1400, 2399}, {0, 1, 0, 999}, {10, 2, 0, 999}, {7, 2, 500, 1499}};
    for (auto c : acquire) {
        forces_type = c.level;
        for (int32_t i = 0; i < 50; i++) {
            int32_t t = aquire_randomiser(c.side);
            EXPECT_GE(t, c.low) << c.level << " " << c.side;
            EXPECT_LE(t, c.high) << c.level << " " << c.side;
        }
    }
    // The gun fires in bursts: every burst size'th count waits the burst interval.
    const weapon_record& gun = weapons_data[21];
    ASSERT_TRUE(gun.flags & 1);
    struct {
        int32_t level, count, base;
    } fire[] = {
        {9, 1, gun.fire_interval}, {9, gun.burst_length, gun.burst_interval},
        {11, 1, gun.fire_interval * 80 / 100},
        // Level 11 bursts are 120 % as long.
        {11, gun.burst_length, gun.fire_interval * 80 / 100}, {11, gun.burst_length * 6 / 5, gun.burst_interval * 80 / 100},
    };
    // Level 9 takes the record's intervals as they are, level 11 takes 80 % of them. With the
    // longer burst a length of 10 would become 12, so count 10 still waits the short interval and
    // count 12 the burst interval.
    for (auto c : fire) {
        forces_type = c.level;
        for (int32_t i = 0; i < 20; i++) {
            int32_t t = fire_randomiser(21, c.count);
            EXPECT_GE(t, c.base) << c.level << " " << c.count;
            EXPECT_LT(t, c.base + c.base / 2) << c.level << " " << c.count;
        }
    }
    // forces_type is still 11 from the last row; weapon 0 gives 0 all the same, with no random
    // part added.
    EXPECT_EQ(fire_randomiser(0, 1), 0);
    forces_type = 10;
}

TEST(radar_shapes, object_is_radar_names_five_shapes_and_drones_ask_it)
{
    for (int32_t shape = 0; shape < 600; shape++) {
        bool radar = shape == 46 || shape == 77 || shape == 111 || shape == 328 || shape == 526;
        EXPECT_EQ(object_is_radar(shape) != 0, radar) << shape;
    }
    test_support::drone_shapes shapes;
    drone_record* site = test_support::make_drone(test_support::make_task(2, 4), 77);
    site->drone_class = 5;
    EXPECT_TRUE(drone_has_radar(site));
    site->dead = 1;
    EXPECT_FALSE(drone_has_radar(site));
    // Shape 401 is not one of the five, so the answers here follow the class: 3 has no radar and 1
    // has one.
    drone_record* truck = test_support::make_drone(test_support::make_task(2, 4), 401);
    truck->drone_class = 3;
    EXPECT_FALSE(drone_has_radar(truck));
    truck->drone_class = 1;
    EXPECT_TRUE(drone_has_radar(truck));
}

namespace {

// The shared rule and the owners' step, written out again: two steps of x = x * 1103515245 +
// 12345, the owner's value from the high half of the first and the upper bits of the second.
struct reference_generator {
    uint32_t seed;
    // The sequence relies on unsigned arithmetic wrapping modulo 2 to the 32nd; a signed product
    // would overflow with undefined behaviour.
    uint32_t step() { return seed = seed * 1103515245u + 12345u; }
    uint32_t next()
    {
        // The initialisers run left to right, so x1 is the first step. From seed 0 the steps are
        // 12345 and 3554416254: bits 16 to 30 are 0 in the first and 21468 in the second, so next
        // returns 21468 and leaves seed at 3554416254. Bits 31 and 15 of a result stay 0.
        const uint32_t x1 = step(), x2 = step();
        return (x1 & 0x7FFF0000u) | ((x2 >> 16) & 0x7FFFu);
    }
};

// With 5,280 feet to the mile this is 256 units to the foot.
constexpr int32_t mile = 1351680;   // a statute mile in world units

} // namespace

TEST(weapon_generators, match_the_reference_and_leave_the_shared_seed_at_the_second_step)
{
    for (uint32_t given : {0u, 1u, 0x12345678u, 0xFFFFFFFFu}) {
        random_number_seed = given;
        // The call makes one two-step draw for user_damage_seed. The shared seed must end at the
        // raw second step, not at the combined value, or whatever draws from it next gets another
        // sequence.
        initialise_weapons();
        reference_generator shared{given};
        EXPECT_EQ(static_cast<uint32_t>(user_damage_seed), shared.next()) << given;
        EXPECT_EQ(random_number_seed, shared.seed) << given;

        // The weapons' own sequence starts at 1 whatever the shared seed was.
        uint32_t state = 1;
        for (int32_t i = 0; i < 10; i++) {
            // get_weapon_random hands out the state it held and then advances, so the first value
            // after a start is 1 itself. The combined value becomes the new state, while the
            // second raw step overwrites the shared seed.
            reference_generator own{state};
            const uint32_t next = own.next();
            EXPECT_EQ(static_cast<uint32_t>(get_weapon_random()), state) << given << " value " << i;
            EXPECT_EQ(random_number_seed, own.seed) << given << " value " << i;
            state = next;
        }
        EXPECT_EQ(static_cast<uint32_t>(get_weapon_random_seed()), state);

        weapon_round round{};
        // A round carries its own state, started here from a value unlike the shared seed so that
        // a draw from the wrong one shows. round_random also returns the old state and stores the
        // next.
        round.seed = given ^ 0x5A5A5A5Au;
        reference_generator mine{round.seed};
        const uint32_t expected_state = mine.next();
        EXPECT_EQ(static_cast<uint32_t>(round_random(&round)), given ^ 0x5A5A5A5Au);
        EXPECT_EQ(round.seed, expected_state);
        EXPECT_EQ(random_number_seed, mine.seed);
    }
    set_weapon_random_seed(77);
    EXPECT_EQ(get_weapon_random(), 77);
}

TEST(weapons_flight_start, sets_the_flows_cheats_the_guns_range_and_clears_the_flights_state)
{
    struct {
        int32_t flow, infinite, lock;
    } flows[] = {{game_flow_quick_start, 1, 0}, {game_flow_single_missions, 0, 1}, {game_flow_campaign, 0, 1}};
    for (auto c : flows) {
        set_game_flow(c.flow);
        infinite_weapons = 0;
        // The lock starts at the opposite of the expected value, so the check passes only if
        // initialise_weapons writes it.
        mfd_sms_mode_lock = 1 - c.lock;
        initialise_weapons();
        EXPECT_EQ(infinite_weapons, c.infinite) << c.flow;
        EXPECT_EQ(mfd_sms_mode_lock, c.lock) << c.flow;
    }
    struct {
        int32_t level, range;
    } ranges[] = {{0, 1023232}, {5, 596992}, {9, 256000}, {11, 256000}};
    // The range falls by 85,248 a level down to 256,000 at level 9: level 5 gives 256,000 + 4 x
    // 85,248 = 596,992. The call writes it into the weapon table, so the level has to be set
    // first.
    for (auto c : ranges) {
        forces_type = c.level;
        initialise_weapons();
        EXPECT_EQ(weapons_data[21].max_range, c.range) << c.level;
    }
    forces_type = 10;

    weapon_round* kept = create_weapon_round();
    kept->type = 23;
    last_round = kept;
    friendly_fire_flag = 3;
    chicken_time = 9000;
    ships_attacked_time = ewr_warning_time = bandit_warning_time = 12345;
    play_next_random_effect_time = 1;
    gun_fired_this_round = gun_fired_last_round = cannon_pod_fired_this_round = cannon_pod_fired_last_round = 1;
    armed = 1;
    initialise_weapons();
    EXPECT_EQ(last_round, nullptr);
    EXPECT_EQ(number_active_rounds, 0);
    // The slot is read again after the reset: type 0 shows that the round itself was cleared, not
    // just dropped from last_round.
    EXPECT_EQ(kept->type, 0);
    EXPECT_EQ(friendly_fire_flag, 0);
    EXPECT_EQ(chicken_time, 0);
    // This time restarts 60,000 ticks below zero, five minutes at 200 ticks a second, while the
    // warning times restart at 0. The chatter's first time, 6,000, is 30 seconds into the flight.
    EXPECT_EQ(ships_attacked_time, -60000);
    EXPECT_EQ(ewr_warning_time, 0);
    EXPECT_EQ(bandit_warning_time, 0);
    EXPECT_EQ(play_next_random_effect_time, 6000);
    EXPECT_EQ(gun_fired_this_round + gun_fired_last_round + cannon_pod_fired_this_round + cannon_pod_fired_last_round,
              0);
    EXPECT_EQ(armed, 0);
}

TEST(weapons_step, moves_the_gun_flags_on_and_disarms_a_landed_aircraft)
{
    set_game_flow(game_flow_training);      // no chatter
    initialise_weapons();
    struct {
        int32_t gun_this, gun_last, pod_this, pod_last, landed, armed_after;
    } steps[] = {
        {1, 0, 1, 0, 0, 1}, {0, 1, 0, 1, 0, 1}, {1, 1, 0, 0, 1, 0}, {0, 0, 1, 1, 1, 0},
    };
    // The flags are a two-step history: update_weapons moves this round's flag to the last round's
    // and clears it, losing the older value. In the second row gun_last goes in as 1 and comes out
    // as 0. Gun and pod differ in the last two rows, so a mix-up between them would show.
    for (auto c : steps) {
        gun_fired_this_round = c.gun_this;
        gun_fired_last_round = c.gun_last;
        cannon_pod_fired_this_round = c.pod_this;
        cannon_pod_fired_last_round = c.pod_last;
        skarn_landed = c.landed;
        armed = 1;
        update_weapons();
        EXPECT_EQ(gun_fired_last_round, c.gun_this);
        EXPECT_EQ(gun_fired_this_round, 0);
        EXPECT_EQ(cannon_pod_fired_last_round, c.pod_this);
        EXPECT_EQ(cannon_pod_fired_this_round, 0);
        EXPECT_EQ(armed, c.armed_after) << c.landed;
    }
    skarn_landed = 0;
    EXPECT_EQ(position_turret_gun(), 8);
}

// ---- Radio chatter ------------------------------------------------------------------------------

namespace {

// The set is built on the first call from pairs of first and last effect, both included, and later
// calls return the same one. It contains the whole of set B; 59 is in neither.
const std::set<int32_t>& set_a()
{
    static const std::set<int32_t> a = [] {
        std::set<int32_t> s;
        for (auto r : std::vector<std::pair<int32_t, int32_t>>{{51, 58}, {60, 60}, {63, 64}, {66, 68}, {70, 73},
                                                               {75, 90}, {92, 98}, {101, 106}, {109, 116},
                                                               {118, 118}, {120, 120}, {122, 122}, {124, 124},
                                                               {127, 129}})
            for (int32_t e = r.first; e <= r.second; e++)
                s.insert(e);
        return s;
    }();
    return a;
}
// Seventeen effects of set A are missing here, among them 52, 60 and 122. Meeting one of those in
// a run proves that the wider set was in use.
const std::set<int32_t>& set_b()
{
    static const std::set<int32_t> b = [] {
        std::set<int32_t> s;
        for (auto r : std::vector<std::pair<int32_t, int32_t>>{{51, 51}, {53, 58}, {63, 64}, {66, 68}, {70, 73},
                                                               {75, 77}, {79, 88}, {90, 90}, {92, 97}, {101, 101},
                                                               {106, 106}, {109, 109}, {114, 116}, {118, 118},
                                                               {120, 120}, {129, 129}})
            for (int32_t e = r.first; e <= r.second; e++)
                s.insert(e);
        return s;
    }();
    return b;
}

struct chatter : testing::Test {
    void SetUp() override
    {
        set_game_flow(game_flow_single_missions);
        game_mode = 0;
        accelerated_time = 1;
        initialise_weapons();
        // initialise_weapons leaves this flag as it is, so without the line a test would depend on
        // whether an earlier one had already played the first message.
        first_time_random_message_played = 0;
    }
    void TearDown() override
    {
        set_game_flow(game_flow_none);
        game_clock_time = 0;
    }
    // Every tick from..to (exclusive): the effects played, each checked for its next time.
    std::vector<int32_t> run(int32_t from, int32_t to)
    {
        std::vector<int32_t> played;
        // The loop variable is the game clock itself, so the call sees each tick in turn, and the
        // clock stays at the end of the range afterwards. A return of 0 means nothing played on
        // that tick.
        for (game_clock_time = from; game_clock_time < to; game_clock_time++) {
            const int32_t e = play_random_radio_effect();
            if (!e)
                continue;
            played.push_back(e);
            const int32_t wait = play_next_random_effect_time - game_clock_time;
            EXPECT_GE(wait, 4000) << game_clock_time;
            EXPECT_LE(wait, 7999) << game_clock_time;
        }
        return played;
    }
};

} // namespace

TEST_F(chatter, the_sets_hold_the_listed_effects)
{
    for (int32_t e = 40; e < 140; e++) {
        EXPECT_EQ(is_chatter_effect(e) != 0, set_a().count(e) == 1) << e;
        EXPECT_EQ(is_early_chatter_effect(e) != 0, set_b().count(e) == 1) << e;
    }
}

TEST_F(chatter, is_silent_in_training_quick_start_other_modes_and_accelerated_time)
{
    struct {
        int32_t flow, mode, acceleration;
    } quiet[] = {{game_flow_quick_start, 0, 1}, {game_flow_training, 0, 1}, {game_flow_single_missions, 0, 2},
                 {game_flow_single_missions, 0, 8}, {game_flow_single_missions, 1, 1},
                 {game_flow_campaign, 4, 1},      {game_flow_campaign, 5, 1}};
    for (auto c : quiet) {
        set_game_flow(c.flow);
        game_mode = c.mode;
        accelerated_time = c.acceleration;
        // The clock range lies far past the first chatter time of 6,000, so the silence comes from
        // the flow, mode or acceleration and not from the timer. The weapons' generator must stand
        // still too, as a draw would shift the values after it.
        const int32_t seed = get_weapon_random_seed();
        EXPECT_TRUE(run(50000, 60000).empty()) << c.flow << " " << c.mode << " " << c.acceleration;
        EXPECT_EQ(get_weapon_random_seed(), seed) << "nothing drawn";
        EXPECT_EQ(play_next_random_effect_time, 6000);
    }
    set_game_flow(game_flow_campaign);
    game_mode = 0;
    accelerated_time = 1;
    EXPECT_TRUE(run(0, 6000).empty()) << "nothing before the first time";
    EXPECT_FALSE(run(60000, 80000).empty());
}

TEST_F(chatter, plays_59_once_in_two_minutes_then_set_b_to_four_minutes_then_set_a)
{
    // The first effect is due at 6,000 and the next time is at most 7,999 ticks later, so a second
    // would fit well before 24,000. The single 59 shows that it is held back.
    EXPECT_EQ(run(0, 24000), std::vector<int32_t>{59});
    EXPECT_EQ(first_time_random_message_played, 1);

    const std::vector<int32_t> narrow = run(24000, 48000);
    EXPECT_FALSE(narrow.empty());
    for (int32_t e : narrow)
        EXPECT_EQ(set_b().count(e), 1u) << e;

    const std::vector<int32_t> wide = run(48000, 400000);
    int32_t outside_b = 0;
    for (int32_t e : wide) {
        EXPECT_EQ(set_a().count(e), 1u) << e;
        outside_b += set_b().count(e) == 0;
    }
    EXPECT_GT(outside_b, 0) << "after four minutes the whole of set A plays";

    // A second flight whose loop did not clear the flag plays nothing in its first two minutes.
    initialise_weapons();
    EXPECT_TRUE(run(0, 24000).empty());
}

// ---- Target priorities and direction ----------------------------------------------------------------

namespace {

struct priorities : testing::Test {
    test_support::drone_shapes shapes;
    viewpoint player{};
    viewpoint* saved_vp = nullptr;
    static constexpr int32_t shape = 401;
    static constexpr int32_t base = 30000;
    void SetUp() override
    {
        object_3d_header* h = find_3d_object_header(shape);
        ASSERT_NE(h, nullptr);
        set_header_word(h, header_target_class, 3);
        set_header_word(h, header_base_priority, base);
        // Ones on the diagonal make the aircraft's axes the world's: x to the right, y ahead. The
        // position leaves room for the offsets used below, from 8 miles back to 60 miles ahead,
        // within int32_t.
        player.matrix[0] = player.matrix[4] = player.matrix[8] = q31_one;
        player.x = player.y = 0x4000000;
        player.z = 100000;
        saved_vp = model_vp;
        model_vp = &player;
        cockpit_display_values.heading = 0;
    }
    void TearDown() override
    {
        // player is a member of the fixture and is destroyed after the test, so model_vp would be
        // left pointing at a dead object.
        model_vp = saved_vp;
        current_target = {};
    }
    // A drone of the class and side at an offset from the player.
    drone_record* drone_at(int32_t drone_class, int32_t side, int32_t dx, int32_t dy, int32_t dz = 0)
    {
        drone_record* d = test_support::make_drone(test_support::make_task(2, 4), shape, player.x + dx,
                                                   player.y + dy, player.z + dz);
        d->drone_class = drone_class;
        // The old side bits are cleared first, since a plain or would merge the two: side 1 over
        // side 2 would read as 3. The other flags are kept.
        d->object.flags = (d->object.flags & ~instance_side_mask) | static_cast<uint32_t>(side) << instance_side_shift;
        return d;
    }
    int32_t priority_of(drone_record* d) { return get_target_priority(&d->own_handle, player.x, player.y, player.z); }
};

// The ground rule in doubles: the loss abeam over 16 and the range over 50 miles (49 beyond),
// then 10,000 over 20 miles (19 beyond).
int32_t expected_ground(double dx, double dy)
{
    const double r = std::sqrt(dx * dx + dy * dy);
    const double along = std::fabs(dy), across = std::fabs(dx);
    // A target 45 degrees or more off the nose or tail scores 0, and leaving here keeps the
    // division by along from meeting 0. As both distances are absolute, behind counts like ahead.
    if (along == 0 || along <= across)
        return 0;
    const double r2 = r >= 50.0 * mile ? 49.0 * mile : r;
    const double r1 = r >= 20.0 * mile ? 19.0 * mile : r;
    // For 1 mile across and 4 along, r is 4.123 miles: the bearing costs 30000 x 1/4/16 x 4.123/50
    // = 38.7 and the range 2061.6, which leaves 27899. For 20 across and 60 along both caps apply,
    // costing 612.5 and 9,500, which leaves 19887.
    const double p = 30000.0 * (1 - across / along / 16 * r2 / (50.0 * mile)) - 10000 * r1 / (20.0 * mile);
    return p < 0 ? 0 : static_cast<int32_t>(p);
}

} // namespace

TEST_F(priorities, threats_score_by_side_range_and_for_ground_targets_bearing)
{
    // Air targets: only the enemy is ranked by range, 25 miles as 19 (base - 9,500).
    struct {
        // Side 0 has a fixed score of 2 and sides 1 and 3 a fixed 1, while side 2, the enemy,
        // loses 500 points a mile.
        int32_t side, distance, expected;
    } air[] = {{0, 2 * mile, 2}, {1, 2 * mile, 1}, {3, 2 * mile, 1}, {2, 0, base},
               {2, 10 * mile, base - 5000}, {2, 19 * mile, base - 9500}, {2, 25 * mile, base - 9500}};
    for (auto c : air)
        EXPECT_EQ(priority_of(drone_at(2, c.side, 0, c.distance)), c.expected) << c.side << " " << c.distance;

    // Ground targets along the heading, off it, abeam and behind.
    struct {
        int32_t dx, dy;
    } ground[] = {{0, 4 * mile},      {mile, 4 * mile}, {3 * mile, -8 * mile}, {10 * mile, 30 * mile},
                  {20 * mile, 60 * mile}, {5 * mile, 0},    {5 * mile, 2 * mile},  {4 * mile, 4 * mile},
                  {0, 25 * mile}};
    for (auto c : ground) {
        const int32_t got = priority_of(drone_at(3, 2, c.dx, c.dy));
        EXPECT_NEAR(got, expected_ground(c.dx, c.dy), 2) << c.dx / mile << " " << c.dy / mile;
        EXPECT_GE(got, 0);
    }
    EXPECT_EQ(priority_of(drone_at(3, 2, 5 * mile, 0)), 0) << "abeam: below 0 counts as 0";
    EXPECT_EQ(priority_of(drone_at(3, 2, 0, 25 * mile)), base - 9500);
    // A farther abeam target no longer outranks a nearer one.
    EXPECT_LE(priority_of(drone_at(3, 2, 15 * mile, mile)), priority_of(drone_at(3, 2, 5 * mile, mile)));

    // With the aircraft heading east, east is ahead.
    cockpit_display_values.heading = 0x40000000;
    // 0x40000000 is a quarter of a circle of 2 to the 32nd. A drone 4 miles east and 1 north is
    // now 4 along and 1 across, hence the swapped arguments; due north has become abeam.
    EXPECT_NEAR(priority_of(drone_at(3, 2, 4 * mile, mile)), expected_ground(mile, 4 * mile), 2);
    EXPECT_EQ(priority_of(drone_at(3, 2, 0, 4 * mile)), 0);
}

TEST_F(priorities, what_is_no_target_scores_minus_one)
{
    target_handle point{};
    point.type = target_kind_fixed_point;
    EXPECT_EQ(get_target_priority(&point, 0, 0, 0), -1);
    EXPECT_EQ(get_target_priority(nullptr, 0, 0, 0), -1);
    drone_record* d = drone_at(2, 2, 0, mile);
    // The class is read from the shape's shared header when scoring, so clearing it turns a drone
    // already made into no target. SetUp writes 3 back for the next test.
    set_header_word(find_3d_object_header(shape), header_target_class, 0);
    EXPECT_EQ(priority_of(d), -1);
    EXPECT_EQ(get_padlock_target_priority(nullptr), -1);
}

TEST_F(priorities, padlock_scores_by_range_from_the_player)
{
    struct {
        int32_t base, dx, dy, dz, expected;
    } cases[] = {{base, 0, 0, 0, base}, {base, 0, 0, 10 * mile, base - 5000}, {base, 25 * mile, 0, 0, base - 9500},
                 {20000, 3 * mile, 4 * mile, 0, 20000 - 2500}, {5000, 0, 25 * mile, 0, 0}};
    // The range includes height and the bearing does not count: 3 and 4 miles make 5 and cost
    // 2,500, and 25 miles abeam cost the capped 9,500. A base of 5,000 less 9,500 stops at 0.
    for (auto c : cases) {
        set_header_word(find_3d_object_header(shape), header_base_priority, c.base);
        drone_record* d = drone_at(3, 2, c.dx, c.dy, c.dz);
        EXPECT_EQ(get_padlock_target_priority(&d->object), c.expected) << c.base << " " << c.dx << " " << c.dy;
    }
}

TEST_F(priorities, the_current_targets_direction_is_in_the_aircrafts_axes_and_clamped)
{
    int32_t heading = 1, pitch = 1;
    current_target = {};
    EXPECT_EQ(get_heading_and_pitch_to_current_target(&heading, &pitch), 0);

    const double degree = 11930464.71;
    struct {
        double dx, dy, dz;
        double heading, pitch;      // degrees
    } cases[] = {
        {0, 100000, 0, 0, 0},       {50000, 86602.5, 0, 30, 0},  {-100000, 0, 0, -90, 0},
        {100000, 0, 0, 90, 0},      {0, 0, 50000, 0, 30},        {0, 0, -50000, 0, -60},
        {0, 100000, 57735, 0, 30},  {0, 100000, 100000, 0, 40},  {0, 100000, -300000, 0, -60},
        {100000, -100000, 0, 45, 0}, {0, 0, 0, 0, 0},
    };
    // Pitch is held between -60 and 40 degrees: a target 45 degrees up gives 40, one 71.6 degrees
    // down gives -60. A target behind is folded forward, so 135 degrees to the right comes out as
    // 45.
    for (auto c : cases) {
        current_target.type = target_kind_ground_object;
        current_target.position[0] = player.x + static_cast<int32_t>(c.dx);
        current_target.position[1] = player.y + static_cast<int32_t>(c.dy);
        current_target.position[2] = player.z + static_cast<int32_t>(c.dz);
        ASSERT_EQ(get_heading_and_pitch_to_current_target(&heading, &pitch), 1);
        EXPECT_NEAR(heading / degree, c.heading, 0.05) << c.dx << " " << c.dy << " " << c.dz;
        EXPECT_NEAR(pitch / degree, c.pitch, 0.05) << c.dx << " " << c.dy << " " << c.dz;
    }
    // Straight above and below give the fixed +30 and -60 degrees exactly.
    current_target.position[0] = player.x;
    current_target.position[1] = player.y;
    current_target.position[2] = player.z + 1000;
    get_heading_and_pitch_to_current_target(&heading, &pitch);
    // This is a twelfth of a circle. With no horizontal distance there is no slope to measure, so
    // the value is a fixed one and not the 40-degree limit.
    EXPECT_EQ(pitch, 0x15555555);
    current_target.position[2] = player.z - 1000;
    get_heading_and_pitch_to_current_target(&heading, &pitch);
    EXPECT_EQ(pitch, static_cast<int32_t>(0xD5555555u));

    // The aircraft's axes: turned right by 90 degrees, north is on its left.
    player.matrix[0] = 0, player.matrix[1] = -q31_one, player.matrix[3] = q31_one, player.matrix[4] = 0;
    current_target.position[0] = player.x;
    current_target.position[1] = player.y + 100000;
    current_target.position[2] = player.z;
    // The matrix rows are now (0, -1, 0) and (1, 0, 0), so 100000 north becomes -100000 to the
    // right and 0 ahead.
    get_heading_and_pitch_to_current_target(&heading, &pitch);
    EXPECT_NEAR(heading / degree, -90, 0.05);
}

TEST(silicon_gunner, priority_lists_fill_from_the_default_and_the_hooks_stay_idle)
{
    using list = std::vector<int32_t>;
    struct {
        list given;
        list expected;
    } cases[] = {
        {{}, {2, 3, 1, 4, 5, 6, 7, 8}},
        {{5, 1, 0}, {5, 1, 2, 3, 4, 6, 7, 8}},
        {{8, 7, 6, 5, 4, 3, 2, 1, 0}, {8, 7, 6, 5, 4, 3, 2, 1}},
        {{9, 0}, {9, 2, 3, 1, 4, 5, 6, 7}},
        {{4, 0, 7}, {4, 2, 3, 1, 5, 6, 7, 8}},
    };
    for (auto& c : cases) {
        // A given list ends at its first 0 or when the eight slots are full, and the default order
        // fills the rest without repeats. {4, 0, 7} keeps 4 alone, and in {9, 0} the 9 takes a
        // slot, which pushes 8 out. An empty list has no closing 0, so null is passed for it.
        set_sg_target_priorities(c.given.empty() ? nullptr : c.given.data());
        EXPECT_EQ(list(sg_target_priorities, sg_target_priorities + sg_priority_slots), c.expected);
    }
    EXPECT_EQ(list(get_default_sg_priorities(), get_default_sg_priorities() + 9), (list{2, 3, 1, 4, 5, 6, 7, 8, 0}));

    sg_status = manual_lock_mode = 1;
    current_target.type = target_kind_fixed_point;
    // Besides the status and the manual lock, the call drops the current target by setting its
    // type to 0.
    disable_silicon_gunner();
    EXPECT_EQ(sg_status + manual_lock_mode + current_target.type, 0);
    EXPECT_EQ(get_silicon_gunner_state(), 0);
    morv_laser_designator_status = 3;
    EXPECT_EQ(get_laser_designation_state(), 3);
    morv_laser_designator_status = 0;
    play_target_recognition_sound_effect();
    cycle_current_target_forwards();
}
