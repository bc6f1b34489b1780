// tests/source/drone/drone_weapons_test.cpp
#include "source/drone/drone_weapons.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/3dvisual/fragment.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/wrecks.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "source/avionics/comms.h"
#include "source/avionics/threat.h"
#include "source/calllog.h"
#include "source/controls.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/drone/task.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/sound/speech.h"
#include "source/visual.h"
#include "source/weapons/weapons.h"
#include "tests/support/mission_builder.h"
#include "source/avionics/cameras.h"

using namespace skarn;
using test_support::make_drone;
using test_support::make_task;

namespace {

// Positions, ranges and speeds in these tests are whole numbers with 256 units to the foot, so the
// default altitude of 10000 * ft is 2,560,000 units. Even the longest range used, 100000 * ft, is
// 25,600,000 and fits easily in 32 bits.
constexpr int32_t ft = 256;
constexpr int32_t home = 1 << 24;
// A shape of our own whose header each test writes.
constexpr int32_t test_shape = 231;

// Exit predicate for EXPECT_EXIT: the child process must end by itself with a nonzero status. A
// child killed by a signal fails the check, so a crash cannot pass for the deliberate fatal exit.
auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };

// The details of the noted calls of that name, oldest first.
std::vector<std::string> calls_of(const char* name)
{
    std::vector<std::string> out;
    const std::string prefix = std::string(name);
    // An entry matches if it is the bare name or the name followed by a space, so a longer name
    // that merely starts the same way is not picked up. The detail is what follows that space, and
    // a bare name gives an empty string.
    for (int32_t i = 0; i < call_log_count(); i++) {
        std::string e = call_log_entry(i);
        if (e == prefix)
            out.push_back("");
        else if (e.rfind(prefix + " ", 0) == 0)
            out.push_back(e.substr(prefix.size() + 1));
    }
    return out;
}

// The radio lists asked for with play_random_radio_sample, as "speaker list".
std::vector<std::string> radio_lists()
{
    // Drops the last two words of each detail. The inner rfind finds the last space and the outer
    // one searches again from just before it, so a detail "-1 50 3 7" is cut at index 5 and gives
    // "-1 50".
    std::vector<std::string> out;
    for (const std::string& d : calls_of("play_random_radio_sample"))
        out.push_back(d.substr(0, d.rfind(' ', d.rfind(' ') - 1)));
    return out;
}

struct drone_weapons : testing::Test {
    test_support::drone_shapes shapes;
    // Held in the fixture because drones keep a pointer to it as their target, so it must outlive
    // the helper that fills it in. There is just one, and a later ground_at call changes what an
    // earlier drone is aiming at.
    target_handle ground_point{};

    void SetUp() override
    {
        initialise_drone_headers();
        // A clock well above zero lets a test write next_fire_time = 0 to make a slot due at once.
        // The clock moves only when a test assigns it, so expected times can be compared exactly.
        game_clock_time = 10000;
        set_game_flow(0);
        forces_type = 9;
        game_visual_config.cloud_cover = 0;
        laser_designation_state = 0;
        initialise_rounds();
        // A fixed seed makes random scatter and delays repeat from run to run. The namespace is
        // spelled out to pick this generator over the C library's srand.
        skarn::srand(7);
        // Cleared last, so that calls noted during the set-up are not counted by a test. Tests
        // that change weapons_data or user_drone put them back themselves at their end.
        clear_call_log();
    }

    // A drone of the shape with its class, at the position, facing +y.
    drone_record* drone(task_record* task, int32_t shape, int32_t cls, int32_t x = home, int32_t y = home,
                        int32_t z = 10000 * ft)
    {
        drone_record* d = make_drone(task, shape, x, y, z);
        // Replaces the class that make_drone left, so a test can pair a shape with the class it
        // needs. A test that turns the drone afterwards has to call set_orientation again, as the
        // moving truck's does.
        d->drone_class = cls;
        set_orientation(d);
        return d;
    }

    // Our shape's header: the slot types and loads.
    static void header(std::initializer_list<int32_t> types, std::initializer_list<int32_t> loads)
    {
        // Slots not listed stay at type 0 and load 0. The lists may hold at most five entries,
        // since the index is not checked. Call this before making the drone: its slots are filled
        // from the header when it is created.
        int32_t t[5] = {}, l[5] = {};
        int32_t i = 0;
        for (int32_t v : types)
            t[i++] = v;
        i = 0;
        for (int32_t v : loads)
            l[i++] = v;
        set_drone_weapon_types(test_shape, t[0], t[1], t[2], t[3], t[4]);
        set_drone_weapon_loads(test_shape, l[0], l[1], l[2], l[3], l[4]);
    }

    // A ground point target r units east of the drone.
    target_handle* ground_at(const drone_record* d, int32_t r)
    {
        // Wiping the handle first leaves its height at 0. The distance therefore equals r only for
        // a drone that is itself at height 0; from higher up the altitude adds to it.
        ground_point = target_handle{};
        ground_point.type = target_kind_ground_object;
        ground_point.classification = 1;
        ground_point.position[0] = d->position.x + r;
        ground_point.position[1] = d->position.y;
        return &ground_point;
    }
};

} // namespace

// ---- Slots and supply ------------------------------------------------------------------------------

TEST_F(drone_weapons, the_supply_check_follows_the_loads_and_the_fire_ban)
{
    // Slot 0 has a type but no rounds, and slot 1 has four rounds of type 66. Creation counts
    // typed slots and starts on slot 0, while the later supply check goes by the loads and moves
    // to slot 1.
    header({21, 66}, {0, 4});
    drone_record* d = drone(make_task(2, 4), test_shape, 3);
    ASSERT_TRUE(d->flags & drone_flag_armed);
    EXPECT_EQ(d->weapon_slots[1].load, 4);
    EXPECT_EQ(d->current_weapon_slot, 0) << "two typed slots: armed on slot 0";
    EXPECT_EQ(d->weapon_ranges[range_ground_max], weapons_data[66].max_range);

    // The only loaded weapon runs out: unarmed, its ranges gone.
    check_drone_weapon_supply(d);
    EXPECT_TRUE(d->flags & drone_flag_one_weapon);
    EXPECT_EQ(d->current_weapon_type, 66);
    // With slot 0 already empty, this removes the last usable weapon. The check must then clear
    // both weapon flags, set the slot number to 255 for "none" and zero the ranges, so no stale
    // range is left behind.
    d->weapon_slots[1].load = 0;
    check_drone_weapon_supply(d);
    EXPECT_FALSE(d->flags & (drone_flag_armed | drone_flag_one_weapon));
    EXPECT_EQ(d->current_weapon_slot, 255);
    for (int32_t r : d->weapon_ranges)
        EXPECT_EQ(r, 0);
    EXPECT_TRUE(d->flags & drone_flag_bombs_gone) << "slot 1's bombs are gone";

    // Bit 6 keeps a loaded drone unarmed.
    drone_record* banned = drone(make_task(2, 4), test_shape, 3);
    // The drone still has its four rounds, so the ban alone must account for the lost armed flag.
    // After the ban is lifted, initialise_drone_specific_weapons is run to arm the drone again.
    set_drone_not_allowed_to_fire(banned, 1);
    check_drone_weapon_supply(banned);
    EXPECT_FALSE(banned->flags & drone_flag_armed);
    set_drone_not_allowed_to_fire(banned, 0);
    initialise_drone_specific_weapons(banned);
    EXPECT_TRUE(banned->flags & drone_flag_armed);
}

TEST_F(drone_weapons, laser_guided_bombers_carry_ten_rounds_in_slot_1)
{
    // Both drones below share this header, which leaves slot 1 empty. The ten rounds can therefore
    // come only from task type 18; the drone with task type 4 keeps a load of 0 and is flagged as
    // having one weapon.
    header({21}, {500});
    drone_record* d = drone(make_task(2, 18), test_shape, 2);
    EXPECT_EQ(d->weapon_slots[1].load, 10);
    EXPECT_TRUE(d->flags & drone_flag_armed);
    EXPECT_FALSE(d->flags & drone_flag_one_weapon) << "the empty slot 1 counts as a second weapon";
    drone_record* other = drone(make_task(2, 4), test_shape, 2);
    EXPECT_EQ(other->weapon_slots[1].load, 0);
    EXPECT_TRUE(other->flags & drone_flag_one_weapon);
}

TEST_F(drone_weapons, quick_start_counts_down_only_weapons_of_kind_2)
{
    // Slot 3 holds AAA, the one category quick start counts down.
    header({21, 0, 0, 61}, {100, 0, 0, 4});
    drone_record* d = drone(make_task(2, 1), test_shape, 2);
    struct {
        int32_t flow, slot, after;
    } cases[] = {{1, 0, 100}, {1, 3, 3}, {0, 0, 99}, {0, 3, 3}};
    // Reloading at the top starts each case from 100 rounds in slot 0 and 4 in slot 3. With flow 1
    // a shot from slot 0 leaves 100 while slot 3 drops to 3; with flow 0 they drop to 99 and 3.
    for (auto c : cases) {
        initialise_drone_specific_weapons(d);
        set_game_flow(c.flow);
        d->current_weapon_slot = static_cast<uint8_t>(c.slot);
        decrement_drone_weapon_load(d);
        EXPECT_EQ(d->weapon_slots[c.slot].load, c.after) << c.flow << " " << c.slot;
    }
}

TEST_F(drone_weapons, shape_453_takes_the_wingman_table_of_its_effective_task_type)
{
    // Slot 1 of the wingman tables: task 4 AGM-88A, 5 CBU-87B, 13 bombs.
    drone_record* player = drone(make_task(1, 5), 1318, 2);
    // The effective type is the drone's own type if nonzero, else that of the player's task, here
    // 5, which gives weapon 40 and not the 42 of the wingman's task 4. Without a player the own
    // type 13 is ignored and task 4 decides.
    struct {
        bool with_user;
        int32_t own_type, task_type, slot1;
    } cases[] = {
        {true, 13, 4, 66},      // its own type
        {true, 0, 4, 40},       // the player's task's
        {false, 13, 4, 42},     // no player: its task's
    };
    for (auto c : cases) {
        user_drone = c.with_user ? player : nullptr;
        drone_record* w = drone(make_task(1, c.task_type), wingman_shape, 2);
        // Creation has already filled the slots, so writing the type here does nothing until both
        // initialisers run again. They run in this order: first the types and loads of the slots,
        // then the arming that picks the current weapon.
        w->drone_task_type = c.own_type;
        initialise_drone_weapons(w);
        initialise_drone_specific_weapons(w);
        EXPECT_EQ(w->weapon_slots[1].weapon_type, c.slot1) << c.with_user << " " << c.own_type;
        EXPECT_EQ(w->weapon_slots[2].weapon_type, 23);
        EXPECT_EQ(w->current_weapon_type, 68) << "the in-task slot-0 type";
    }
    user_drone = nullptr;
}

TEST_F(drone_weapons, wingmen_take_their_slots_again_at_flight_start)
{
    task_record* task = make_task(1, 4);
    drone_record* player = drone(task, 1318, 2);
    drone_record* wingman = drone(task, wingman_shape, 2);
    user_drone = player;
    // Spends slot 1 and raises two flags left over from an earlier flight, so that the reload and
    // the clearing of the flags can both be seen. user_drone must be set before the call, which
    // exits fatally without it.
    wingman->weapon_slots[1].load = 0;
    wingman->flags |= drone_flag_laser_designated | drone_flag_retreat;
    reinitialise_wingmen_drones();
    EXPECT_EQ(wingman->weapon_slots[1].load, 6);
    EXPECT_FALSE(wingman->flags & (drone_flag_laser_designated | drone_flag_retreat));
    user_drone = nullptr;
}

// ---- The choice of weapon ----------------------------------------------------------------------------

TEST_F(drone_weapons, the_best_ground_weapon_by_shape_task_and_range)
{
    header({21, 66}, {500, 4});
    // The limits are read from the table, not written out, so the cases sit one unit either side
    // of the real edges whatever the table holds. Doubling the range of weapon 67 separates its
    // window from that of weapon 66.
    const int32_t gun_max = weapons_data[21].max_range;
    const int32_t bomb_max = weapons_data[66].max_range;
    // The laser bomb's window reaches beyond the bomb's.
    weapons_data[67].max_range = bomb_max * 2;
    const int32_t arm_min = weapons_data[42].min_range, arm_max = weapons_data[42].max_range;
    // Both window ends are exclusive: at gun_max - 1 the gun in slot 0 is chosen, at gun_max slot
    // 1. At bomb_max our shape gets type 0 in slot 0, but task 18 still gets the bomb, because its
    // window is the doubled one of weapon 67.
    struct {
        int32_t shape, task, range, slot, type;
    } cases[] = {
        // Others: bombers take slot 1 at any range; else slot 0 strictly inside its window, then slot 1.
        {test_shape, 13, 100000 * ft, 1, 66},
        {test_shape, 14, 100 * ft, 1, 66},
        {test_shape, 4, gun_max - 1, 0, 21},
        {test_shape, 4, gun_max, 1, 66},
        {test_shape, 4, bomb_max - 1, 1, 66},
        {test_shape, 4, bomb_max, 0, 0},
        {test_shape, 18, bomb_max, 1, 66},          // the window of weapon 67
        {test_shape, 18, weapons_data[67].max_range, 0, 0},
        // 453: task 4 carries AGM-88A in slot 1; bombers' kind-6 slot wins.
        {wingman_shape, 4, arm_min + 1, 1, 42},
        {wingman_shape, 4, arm_min, 0, 68},
        {wingman_shape, 4, arm_max, 0, 68},
        {wingman_shape, 4, arm_max - 1, 1, 42},
        {wingman_shape, 13, 100000 * ft, 1, 66},
        {wingman_shape, 14, 100 * ft, 1, 49},
        {wingman_shape, 18, 1, 1, 37},
        {wingman_shape, 2, 1000 * ft, 0, 68},
    };
    for (auto c : cases) {
        // Height 0 puts the drone level with its target, so the distance is the eastward offset
        // alone.
        drone_record* d = drone(make_task(2, c.task), c.shape, 2, home, home, 0);
        d->target = ground_at(d, c.range);
        // Checks that the approximate range is exact along a single axis. If it were off by even
        // one unit, the cases at the window edges would test the wrong side.
        ASSERT_EQ(get_approx_3d_range(c.range, 0, 0), c.range);
        EXPECT_EQ(get_drone_weapon_type(d), c.type) << c.shape << " task " << c.task << " at " << c.range;
        EXPECT_EQ(d->current_weapon_slot, c.slot) << c.shape << " task " << c.task << " at " << c.range;
    }
    // The table is shared by the whole test program, so the changed range has to be undone before
    // another test reads it.
    initialise_weapon_data();
}

TEST_F(drone_weapons, the_best_air_weapon_walks_the_slots_down_then_slot_0)
{
    // Slots 1 and 2 hold the same type on purpose, so the type alone could not tell which was
    // chosen. That is why the loop checks the slot number and ignores the returned type.
    header({21, 23, 23, 24}, {500, 2, 2, 2});
    // Beyond the gun's reach, inside the AIM-9M's window; beyond the AIM-9M's, inside the AMRAAM's.
    const int32_t r9 = weapons_data[21].max_range + 1, r120 = weapons_data[24].max_range - 1;
    // One unit past the reach of weapon 23, so slot 3 is the one left to take. In the cases, r120
    // + 2 is likewise one unit past the reach of weapon 24, beyond every window, and the choice
    // falls back to slot 0.
    const int32_t beyond9 = weapons_data[23].max_range + 1;
    struct {
        int32_t shape, range, slot;
    } cases[] = {
        {test_shape, r9, 2},                    // slot 1 is not looked at
        {test_shape, beyond9, 3},
        {test_shape, 2000 * ft, 0},             // inside the gun's window
        {test_shape, r120 + 2, 0},              // nothing: slot 0
        {wingman_shape, r9, 2},                 // 453: AIM-9M in slot 2, AMRAAM in 3
        {wingman_shape, beyond9, 3},
        {wingman_shape, 2000 * ft, 0},
    };
    for (auto c : cases) {
        drone_record* d = drone(make_task(2, 1), c.shape, 2);
        // The bandit has the same y and height as the drone, so c.range is the exact distance
        // between them.
        drone_record* bandit = drone(make_task(1, 1), 225, 2, d->position.x + c.range, d->position.y, d->position.z);
        d->target = &bandit->own_handle;
        get_drone_weapon_type(d);
        EXPECT_EQ(d->current_weapon_slot, c.slot) << c.shape << " at " << c.range;
    }
}

TEST_F(drone_weapons, an_unknown_target_classification_is_fatal)
{
    header({21, 66}, {500, 4});
    drone_record* d = drone(make_task(2, 4), test_shape, 2);
    d->target = ground_at(d, 1000);
    // Changes the fixture's handle that the drone already points at. It must come after ground_at,
    // which sets the classification back to 1.
    ground_point.classification = 3;
    // EXPECT_EXIT runs the call in a child process, so the fatal exit does not end the test run,
    // and it matches the text against what the child writes to stderr.
    EXPECT_EXIT(get_drone_weapon_type(d), failed,
                "Drone doesn't know what weapon to use for a target of classification 3");
    user_drone = nullptr;
    EXPECT_EXIT(reinitialise_wingmen_drones(), failed, "no user drone set!!");
}

// ---- Permission and firing -----------------------------------------------------------------------------

TEST_F(drone_weapons, drone_can_fire_refuses_by_time_load_handle_task_manoeuvre_and_cloud)
{
    header({0, 0, 23}, {0, 0, 4});
    enum { ok, early, empty, no_kind, cap_fixed, hard, cloud1, cloud2, cloud3 };
    // Each case spoils one condition and leaves the rest good. The exception is cap_fixed, which
    // needs two things together: task type 15 and a fixed-point target.
    struct {
        int32_t what, expected;
    } cases[] = {{ok, 1},       {early, 0},     {empty, 0},  {no_kind, 0}, {cap_fixed, 0},
                 {hard, 0},     {cloud1, 1},    {cloud2, 0}, {cloud3, 0}};
    for (auto c : cases) {
        drone_record* d = drone(make_task(2, c.what == cap_fixed ? 15 : 1), test_shape, 2);
        target_handle t{};
        t.type = c.what == no_kind ? target_kind_none : c.what == cap_fixed ? target_kind_fixed_point
                                                                              : target_kind_ground_object;
        d->target = &t;
        // The fire time is inclusive: a slot due exactly at the current clock may fire, and one
        // due a single tick later may not.
        d->weapon_slots[2].next_fire_time = c.what == early ? game_clock_time + 1 : game_clock_time;
        if (c.what == empty)
            d->weapon_slots[2].load = 0;
        if (c.what == hard)
            d->flags |= drone_flag_hard_manoeuvre;
        game_visual_config.cloud_cover = c.what == cloud1 ? 1 : c.what == cloud2 ? 2 : c.what == cloud3 ? 3 : 0;
        EXPECT_EQ(drone_can_fire(d, 23), c.expected) << c.what;
        // Type 0 marks an empty slot and is refused in every case, including the one where weapon
        // 23 may fire.
        EXPECT_EQ(drone_can_fire(d, 0), 0);
    }
    game_visual_config.cloud_cover = 0;
}

TEST_F(drone_weapons, a_ballistic_pair_leads_a_moving_target)
{
    header({0, 66}, {0, 4});
    // Makes weapon 66 ballistic, so that each round stores its computed impact point, and removes
    // its spread, so that point can be compared almost exactly.
    weapons_data[66].round_class = 3;   // a bomb made a shell for this test
    weapons_data[66].spread = 0;        // landing on its aim point
    drone_record* bomber = drone(make_task(2, 4), test_shape, 2, home, home, 5000 * ft);
    drone_record* truck = drone(make_task(1, 4), 401, 3, home + 4000 * ft, home, 0);
    // A full turn is 2^32 and 0 faces +y, so 0x40000000 is a quarter turn to +x. The orientation
    // must be rebuilt after the change.
    truck->heading = 0x40000000;        // east
    set_orientation(truck);
    truck->speed = 50 * ft;
    bomber->target = &truck->own_handle;
    const int32_t before = call_log_count();
    ASSERT_EQ(make_drone_fire(bomber), 1);
    std::vector<weapon_round*> rounds;
    // A nonzero type marks an entry in use, and comparing the address of the launcher's handle
    // leaves out rounds fired by others.
    for (weapon_round& r : rounds_in_flight)
        if (r.type && r.launcher == &bomber->own_handle)
            rounds.push_back(&r);
    ASSERT_EQ(rounds.size(), 2u);
    int32_t range = get_approx_3d_range(4000 * ft, 0, -5000 * ft);
    // Flight time is range divided by round speed, and the lead is that time multiplied by the
    // truck's speed. The two factors of 200 cancel. The tolerance of 2 units in the checks allows
    // for integer rounding in the code under test.
    double lead = static_cast<double>(range) * 200 / weapons_data[66].speed * truck->speed / 200;
    EXPECT_NEAR(rounds[0]->words.balistic.impact[0], truck->position.x + lead, 2);
    EXPECT_NEAR(rounds[0]->words.balistic.impact[1], truck->position.y, 2);
    // The second round of the pair lands 12800 units, or 50 ft, further along both x and y than
    // the first.
    EXPECT_EQ(rounds[1]->words.balistic.impact[0] - rounds[0]->words.balistic.impact[0], 12800);
    EXPECT_EQ(rounds[1]->words.balistic.impact[1] - rounds[0]->words.balistic.impact[1], 12800);
    EXPECT_EQ(bomber->weapon_slots[1].load, 2) << "one round each for the pair";
    EXPECT_GT(call_log_count(), before);

    // A round of speed 0 aims at the target itself.
    weapons_data[66].speed = 0;
    // The first pair pushed the slot's next fire time past the clock, which stands still here, so
    // without this the second shot would be refused as too early.
    bomber->weapon_slots[1].next_fire_time = 0;
    ASSERT_EQ(make_drone_fire(bomber), 1);
    int32_t unled = 0;
    // Skips the first pair, which is still in the round table, and counts rounds with no lead: one
    // on the truck's x and one 50 ft beyond it. Speed 0 gives no flight time to divide by, so the
    // aim stays on the target.
    for (weapon_round& r : rounds_in_flight)
        if (r.type && r.launcher == &bomber->own_handle && &r != rounds[0] && &r != rounds[1])
            unled += r.words.balistic.impact[0] == truck->position.x || r.words.balistic.impact[0] == truck->position.x + 12800;
    EXPECT_EQ(unled, 2);
    initialise_weapon_data();
}

TEST_F(drone_weapons, pods_launch_two_rounds_from_the_drone)
{
    // The second column is the object expected in the round's value word: 1175 for the launcher
    // that has a pod, and 0 for the free-fall weapon.
    struct {
        int32_t weapon, pod;
    } cases[] = {{57, 1175}, {16, 0}};
    // A countermeasure-class launcher with its pod, and a free-fall one.
    weapons_data[57].round_class = 4;
    weapons_data[57].pod_object = 1175;
    weapons_data[16].round_class = 5;
    for (auto c : cases) {
        initialise_weapons();
        header({0, c.weapon}, {0, 8});
        drone_record* d = drone(make_task(2, 4), test_shape, 1);
        drone_record* tank = drone(make_task(1, 4), 401, 3, d->position.x + 3000 * ft, d->position.y, 0);
        d->target = &tank->own_handle;
        ASSERT_EQ(make_drone_fire(d), 1) << c.weapon;
        // One trigger pull must add two rounds, both starting at the drone's own position, and
        // take two from the load, 8 to 6.
        int32_t n = 0;
        for (weapon_round& r : rounds_in_flight)
            if (r.type && r.launcher == &d->own_handle) {
                n++;
                EXPECT_EQ(r.words.simple.value, c.pod);
                EXPECT_EQ(r.viewpoint.x, d->position.x);
                EXPECT_EQ(r.viewpoint.z, d->position.z);
            }
        EXPECT_EQ(n, 2) << c.weapon;
        EXPECT_EQ(d->weapon_slots[1].load, 6);
    }
    initialise_weapon_data();
}

TEST_F(drone_weapons, shots_at_aircraft_keep_or_release_the_target_and_wait_for_the_last_round)
{
    header({0, 0, 23}, {0, 0, 4});
    // The wingman flies north 10,000 ft short of the map's edge: a bandit behind it cannot be
    // fired at now, one 20,000 ft ahead is off the world (the shot is refused), one 5,000 ft
    // ahead is fired at.
    constexpr int32_t edge_y = 0x0FFFFFFF - 10000 * ft;
    task_record* task = make_task(1, 1);
    drone_record* player = drone(task, 1318, 2);
    drone_record* wingman = drone(task, test_shape, 2, home, edge_y);
    drone_record* bandit = drone(make_task(2, 1), 225, 2, home, edge_y);
    user_drone = player;
    // A target that merely cannot be fired at now, here one behind the wingman, is kept. A target
    // 20,000 ft ahead is 10,000 ft past the edge and is dropped, unless the wingman is keeping
    // formation.
    struct {
        int32_t bandit_ahead;
        bool keeps_formation;
        int32_t fired;
        bool keeps_target;
    } cases[] = {
        {-5000 * ft, false, 0, true},
        {20000 * ft, false, 0, false},
        {20000 * ft, true, 0, true},
        {5000 * ft, false, 1, true},
    };
    for (auto c : cases) {
        initialise_drone_specific_weapons(wingman);
        set_drone_position(bandit, home, edge_y + c.bandit_ahead, 10000 * ft);
        // A last round still in flight can block the next shot, so it is cleared along with the
        // reload. This lets each case be judged by the bandit's position alone.
        wingman->last_round = nullptr;
        wingman->target = &bandit->own_handle;
        wingman->flags = (wingman->flags & ~drone_flag_keep_formation) | (c.keeps_formation ? uint32_t{drone_flag_keep_formation} : 0u);
        clear_call_log();
        const int32_t rounds = number_active_rounds;
        EXPECT_EQ(make_drone_fire(wingman), c.fired);
        EXPECT_EQ(wingman->target != nullptr, c.keeps_target);
        EXPECT_EQ(number_active_rounds - rounds, c.fired);
        if (c.fired) {
            ASSERT_NE(wingman->last_round, nullptr);
            EXPECT_EQ(wingman->last_round->type, 23);
            EXPECT_EQ(wingman->weapon_slots[2].load, 3);
            // The next shot waits for the fire interval, scaled by the level (9: 100 %).
            int32_t next = wingman->weapon_slots[2].next_fire_time - game_clock_time;
            EXPECT_GE(next, weapons_data[23].fire_interval);
            EXPECT_LE(next, weapons_data[23].fire_interval * 3 / 2);
            // A wingman's infrared shot is called on the radio; the bandit hears it was fired at.
            EXPECT_EQ(radio_lists(), std::vector<std::string>{"-1 50"});
            // The last round still flies and the AIM-9M may not fire beside it.
            wingman->weapon_slots[2].next_fire_time = 0;
            clear_call_log();
            EXPECT_EQ(make_drone_fire(wingman), 0);
            EXPECT_EQ(number_active_rounds - rounds, 1);
        }
    }
    initialise_rounds();
    user_drone = nullptr;
}

TEST_F(drone_weapons, laser_bombs_fall_only_while_the_designator_is_on_and_bombs_away_shows_once)
{
    header({0, 67}, {0, 6});
    task_record* task = make_task(1, 4);
    drone_record* player = drone(task, 1318, 2);
    user_drone = player;
    drone_record* bomber = drone(task, test_shape, 2, home, home, 5000 * ft);
    // A target 70 degrees below the nose, straight ahead.
    target_handle t{};
    t.type = target_kind_ground_object;
    t.classification = 1;
    t.position[0] = home;
    // At 5,000 ft up, 5000 / tan(70°) is about 1,820 ft ahead, which puts the target 70 degrees
    // below the horizon and within the bombing sight.
    t.position[1] = home + static_cast<int32_t>(5000 * ft / std::tan(70 * 3.14159265358979 / 180));
    bomber->target = &t;
    init_laser_bomb_data();
    // The panel's message count runs on across tests, so the checks use the difference from this
    // starting value.
    const int32_t shown = comms_panel_messages;
    EXPECT_EQ(make_drone_fire(bomber), 0) << "designator off";
    laser_designation_state = 1;
    // Three bombs in one run must give one message. Unlike the AIM-9M, this weapon may fire while
    // its last round still flies; only the fire time needs clearing between shots.
    for (int32_t i = 0; i < 3; i++) {
        bomber->weapon_slots[1].next_fire_time = 0;
        EXPECT_EQ(make_drone_fire(bomber), 1);
        ASSERT_NE(bomber->last_round, nullptr);
        EXPECT_EQ(bomber->last_round->type, 67);
        // Two drones share this round: the player's drone guides it as designator, while the
        // bomber is its launcher.
        EXPECT_EQ(bomber->last_round->words.guided.designator, &player->own_handle);
        EXPECT_EQ(bomber->last_round->launcher, &bomber->own_handle) << "the drone launches";
        EXPECT_TRUE(bomber->last_round->flags & round_launched);
    }
    EXPECT_EQ(comms_panel_messages - shown, 1);
    EXPECT_STREQ(last_comms_panel_message, "BOMBS AWAY");
    EXPECT_EQ(last_comms_panel_priority, 2);
    EXPECT_EQ(last_comms_panel_life, 400);
    // Off the sight the run ends; the next run shows it again.
    t.position[1] = home + 40000 * ft;
    bomber->weapon_slots[1].next_fire_time = 0;
    EXPECT_EQ(make_drone_fire(bomber), 0);
    EXPECT_EQ(mess_displayed, 0);
    t.position[1] = home + static_cast<int32_t>(5000 * ft / std::tan(70 * 3.14159265358979 / 180));
    // Fires without clearing the fire time again: it was set to 0 before the refused attempt, and
    // a refusal does not push it forward.
    EXPECT_EQ(make_drone_fire(bomber), 1);
    EXPECT_EQ(comms_panel_messages - shown, 2);
    user_drone = nullptr;
    laser_designation_state = 0;
}

// ---- Decoys ---------------------------------------------------------------------------------------------

TEST_F(drone_weapons, a_locked_missile_six_seconds_out_draws_chaff_or_a_flare_once_per_interval)
{
    header({21}, {500});
    // Weapon 24 draws chaff and weapon 23 a flare. Six seconds to impact is the last value that
    // brings a reaction; at seven, nothing is released.
    struct {
        int32_t weapon, seconds;
        bool chaff, flare;
    } cases[] = {{24, 7, false, false}, {24, 6, true, false}, {23, 6, false, true}, {23, 7, false, false}};
    for (auto c : cases) {
        drone_record* d = drone(make_task(2, 1), test_shape, 2);
        drone_record* shooter = drone(make_task(1, 1), 225, 2);
        weapon_round* m = construct_guided_weapon(c.weapon, &shooter->position, nullptr, &shooter->own_handle,
                                                  &d->own_handle, shooter);
        m->speed = 1000 * ft;
        // Places the missile so that distance divided by speed is exactly c.seconds: at 1,000 ft
        // per second, six seconds is 6,000 ft along x.
        m->viewpoint.x = d->position.x + c.seconds * m->speed;
        notify_drone_missile_locked(d, m);
        EXPECT_EQ(get_chaff_as_target(d) != nullptr, c.chaff) << c.weapon << " " << c.seconds;
        EXPECT_EQ(get_flare_as_target(d) != nullptr, c.flare) << c.weapon << " " << c.seconds;
        // This bit follows the six-second limit alone, whichever kind of decoy the missile calls
        // for.
        EXPECT_EQ((d->flag_byte & 1) != 0, c.seconds <= 6);
        if (!c.chaff && !c.flare)
            continue;
        EXPECT_TRUE(d->flags & drone_flag_retreat);
        EXPECT_EQ(d->reaction_time, game_clock_time + 100);
        // Within the decoy interval the same lock releases nothing more.
        int32_t next = c.chaff ? d->next_chaff_time : d->next_flare_time;
        EXPECT_EQ(next, game_clock_time + weapons_data[c.chaff ? 8 : 7].fire_interval);
        // The missile carries the shooter's handle as launcher, so only decoys are counted here.
        // The second notice comes at the same clock time, inside the interval, and must leave the
        // count at 1.
        int32_t decoys = 0;
        notify_drone_missile_locked(d, m);
        for (weapon_round& r : rounds_in_flight)
            decoys += r.type && r.launcher == &d->own_handle;
        EXPECT_EQ(decoys, 1);
    }
    // A round that does not move gives no reaction.
    drone_record* d = drone(make_task(2, 1), test_shape, 2);
    // The round sits right on the drone, so distance cannot be what rules it out. With speed 0
    // there is no time to impact to work out, and the notice must return without a decoy.
    weapon_round* still = construct_guided_weapon(24, &d->position, nullptr, nullptr, &d->own_handle, nullptr);
    still->speed = 0;
    notify_drone_missile_locked(d, still);
    EXPECT_EQ(get_chaff_as_target(d), nullptr);
}

TEST_F(drone_weapons, flares_scatter_within_their_box_and_decoys_live_for_their_interval)
{
    header({21}, {500});
    drone_record* d = drone(make_task(2, 1), test_shape, 2);
    EXPECT_FALSE(get_drone_chaffed(d));
    EXPECT_FALSE(get_drone_flared(d));
    // Starting values far outside any possible offset, so the first flare replaces them all.
    int32_t lo[3] = {1 << 30, 1 << 30, 1 << 30}, hi[3] = {-(1 << 30), -(1 << 30), -(1 << 30)};
    // Enough draws for the exact ends of the box to turn up. In feet the ends are -10 to +9 along
    // x and y and -5 to +4 in height, so the box is not quite symmetric.
    for (int32_t i = 0; i < 400; i++) {
        initialise_weapons();
        drone_do_flare(d);
        weapon_round* r = round_of_object(d->flare_decoy->object);
        ASSERT_NE(r, nullptr);
        const int32_t off[3] = {r->viewpoint.x - d->position.x, r->viewpoint.y - d->position.y,
                                r->viewpoint.z - d->position.z};
        for (int32_t k = 0; k < 3; k++) {
            lo[k] = std::min(lo[k], off[k]);
            hi[k] = std::max(hi[k], off[k]);
        }
    }
    EXPECT_EQ(lo[0], -2560);
    EXPECT_EQ(hi[0], 2304);
    EXPECT_EQ(lo[1], -2560);
    EXPECT_EQ(hi[1], 2304);
    EXPECT_EQ(lo[2], -1280);
    EXPECT_EQ(hi[2], 1024);

    initialise_weapons();
    EXPECT_EQ(make_drone_chaff(d), 1);
    weapon_round* chaff = round_of_object(d->chaff_decoy->object);
    ASSERT_NE(chaff, nullptr);
    // The drone faces +y, so 4200 units less, about 16 ft, is behind it.
    EXPECT_NEAR(chaff->viewpoint.y, d->position.y - 4200, 1) << "behind the drone";
    EXPECT_TRUE(get_drone_chaffed(d));
    // The decoy counts until this time inclusive: at until the drone is still chaffed, one tick
    // later it is not.
    const int32_t until = d->next_chaff_time + weapons_data[8].fire_interval + 1000;
    game_clock_time = until;
    EXPECT_TRUE(get_drone_chaffed(d));
    game_clock_time = until + 1;
    EXPECT_FALSE(get_drone_chaffed(d));
    // The round's end deactivates the handle.
    game_clock_time = until - 10;
    destroy_round(chaff);
    EXPECT_EQ(get_chaff_as_target(d), nullptr);
    EXPECT_FALSE(get_drone_chaffed(d));
    EXPECT_EQ(d->next_chaff_time, 0);
    // Ground drones and aircraft on the ground release nothing.
    d->position.z = 0;
    EXPECT_EQ(make_drone_chaff(d), 0);
}

// ---- Notices and retargeting -------------------------------------------------------------------------

TEST_F(drone_weapons, retargeting_onto_an_attacker_by_task_type_range_and_side)
{
    header({21, 0, 23}, {500, 0, 4});
    const int32_t air_max = weapons_data[23].max_range;
    enum { air, ground } ;
    // The first rows have no current target, so task type, slot 1, side and range decide. Rows
    // with a target take the attacker only if its kind suits the task: aircraft for task 1, ground
    // units for task 4, neither for 19.
    struct {
        int32_t task;
        bool has_target, slot1_loaded;
        int32_t attacker, range, side;
        bool takes;
    } cases[] = {
        {1, false, false, air, 10000 * ft, 1, true},
        {10, false, false, air, 10000 * ft, 1, false},
        {11, false, false, air, 10000 * ft, 1, false},
        {16, false, false, air, 10000 * ft, 1, false},
        {20, false, false, air, 10000 * ft, 1, false},
        {13, false, true, air, 10000 * ft, 1, false},
        {13, false, false, air, 10000 * ft, 1, true},
        {1, false, false, air, 10000 * ft, 2, false},     // its own side
        {1, true, false, air, 10000 * ft, 1, true},       // air-only types
        {1, true, false, ground, 1000 * ft, 1, false},
        {4, true, false, air, 10000 * ft, 1, false},      // ground-only types
        {4, true, false, ground, 1000 * ft, 1, true},
        {19, true, false, air, 10000 * ft, 1, false},     // neither list
        {1, false, false, air, air_max, 1, true},         // the window is inclusive
        {1, false, false, air, air_max + 1, 1, false},
    };
    for (auto c : cases) {
        drone_record* d = drone(make_task(2, c.task), test_shape, 2);
        if (c.slot1_loaded)
            d->weapon_slots[1] = {2, 0, 66};
        // An aircraft attacker is at the drone's own height, so c.range is the true distance and
        // the two air_max rows test the exact edge. A ground attacker is at height 0, well below
        // the drone.
        drone_record* attacker = c.attacker == air
                                     ? drone(make_task(c.side, 1), 225, 2, d->position.x + c.range, d->position.y)
                                     : drone(make_task(c.side, 4), 401, 3, d->position.x + c.range, d->position.y, 0);
        target_handle old{};
        old.type = target_kind_ground_object;
        old.classification = 1;
        d->target = c.has_target ? &old : nullptr;
        aquire_attacker_as_target(d, &attacker->own_handle);
        EXPECT_EQ(d->target == &attacker->own_handle, c.takes) << c.task << " " << c.attacker << " " << c.range;
        if (!c.takes)
            continue;
        // The delay is random, from 400 to 2399 ticks, so only its limits can be checked. The next
        // fire time below is a fixed 400 ticks.
        EXPECT_GE(d->reaction_time, game_clock_time + 400);
        EXPECT_LE(d->reaction_time, game_clock_time + 2399);
        EXPECT_TRUE(d->flags & drone_flag_attacking);
        EXPECT_TRUE(d->flags & drone_flag_target_acquired);
        EXPECT_EQ(get_drone_next_fire_time(d), game_clock_time + 400);
    }
}

TEST_F(drone_weapons, notices_make_the_radio_calls_and_pilot_samples)
{
    header({21, 0, 23}, {500, 0, 4});
    task_record* own = make_task(1, 1);
    drone_record* player = drone(own, 1318, 2);
    drone_record* wingman = drone(own, test_shape, 2);
    wingman->number_in_task = 2;
    drone_record* bandit = drone(make_task(2, 1), 225, 2, home + 10000 * ft, home);
    drone_record* tank = drone(make_task(2, 4), 401, 3, home + 1000 * ft, home, 0);
    user_drone = player;

    weapon_round* m = construct_guided_weapon(24, &bandit->position, nullptr, &bandit->own_handle,
                                              &wingman->own_handle, bandit);
    // The bandit is 10,000 ft away, so at 1,000 ft per second impact is ten seconds off. That is
    // past the six-second limit, and the lock brings radio calls without a decoy.
    m->speed = 1000 * ft;
    reset_missile_warning_counter();
    notify_drone_missile_locked(wingman, m);
    notify_drone_missile_locked(player, m);
    int32_t warned = 0;
    for (const missile_warning_list& list : missiles)
        warned += list.count;
    EXPECT_EQ(warned, 1) << "only the player's missile warning hears of it";
    notify_drone_targeted(wingman, &bandit->own_handle);
    EXPECT_EQ(wingman->target, &bandit->own_handle) << "it had no target";
    // The notice above gave the wingman a target. Target and flag are removed so that the fired-at
    // notice meets a drone that has none, as the first one did.
    wingman->target = nullptr;
    wingman->flags &= ~drone_flag_target_acquired;
    notify_drone_fired_at(wingman, &bandit->own_handle);
    // The log is not cleared between the three notices, so this compares their radio calls as one
    // sequence, in order.
    EXPECT_EQ(radio_lists(), (std::vector<std::string>{"-1 23", "336 27", "336 25", "-1 24", "336 25"}));

    const int32_t before = random_pilot_samples_played;
    // Being fired at by an aircraft plays row 42 and by a ground unit row 43. That makes two
    // samples in all.
    notify_drone_fired_at(player, &bandit->own_handle);
    EXPECT_EQ(last_random_pilot_row, 42);
    notify_drone_fired_at(player, &tank->own_handle);
    EXPECT_EQ(last_random_pilot_row, 43);
    EXPECT_EQ(random_pilot_samples_played - before, 2);
    EXPECT_EQ(player->target, nullptr) << "the player's drone is not retargeted";

    // The end of the player's round reaches the weapon camera and the incoming-missile list; a
    // drone's last round is forgotten.
    weapon_round* shot = construct_guided_weapon(24, &player->position, nullptr, &player->own_handle,
                                                 &bandit->own_handle, player);
    // Sets up by hand what a launch would leave behind: the round as the player's last one and an
    // entry in the impact-time list. destroy_round must clean up both.
    player->last_round = shot;
    iti[0] = {shot, game_clock_time + 400};
    missiles_in_iti = 1;
    // Clears the earlier notices, so that the one camera call counted below can only come from
    // destroy_round.
    clear_call_log();
    destroy_round(shot);
    EXPECT_EQ(calls_of("notify_mfd_slam_of_weapon_destroyed").size(), 1u);
    EXPECT_EQ(missiles_in_iti, 0) << "its impact time leaves with it";
    EXPECT_EQ(player->last_round, nullptr);
    user_drone = nullptr;
}

// ---- Killing ----------------------------------------------------------------------------------------------

TEST_F(drone_weapons, kill_drone_by_class)
{
    // Only the class 3 ground unit leaves wreck fragments. Classes 1 and 2 are the aircraft: they
    // stay on the map and keep their speed after being killed, while the others are taken off the
    // map and stopped.
    struct {
        int32_t shape, cls;
        bool wreck;
        bool stays_on_map;
    } cases[] = {
        {401, 3, true, false}, {225, 2, false, true}, {64, 1, false, true}, {130, 7, false, false}, {916, 9, false, false},
    };
    for (auto c : cases) {
        task_record* task = make_task(2, 4);
        drone_record* d = drone(task, c.shape, c.cls, home, home, c.cls <= 2 ? 10000 * ft : 0);
        // The object has to be on a map list before the kill, or its removal from the map could
        // not be told from never having been placed.
        place_mobile_object(&d->object);
        d->speed = 10 * ft;
        const int32_t live = task->live_count;
        const int32_t fragments = next_fragment;
        kill_drone(d);
        EXPECT_EQ(d->dead, 1);
        EXPECT_TRUE(d->object.flags & instance_destroyed);
        EXPECT_EQ(task->live_count, live - 1) << c.shape;
        EXPECT_EQ(d->object.map_list != 0, c.stays_on_map) << c.shape;
        EXPECT_EQ(next_fragment != fragments, c.wreck) << c.shape;
        EXPECT_EQ(d->speed == 0, c.cls > 2) << c.shape;
        // Once only.
        kill_drone(d);
        EXPECT_EQ(task->live_count, live - 1);
    }
    // The carrier never dies.
    task_record* fleet = make_task(1, 4);
    // Class 7 as well, like shape 130 above, which does die, so class alone does not give this
    // protection.
    drone_record* carrier = drone(fleet, 1250, 7, home, home, 0);
    const int32_t live = fleet->live_count;
    kill_drone(carrier);
    EXPECT_EQ(carrier->dead, 0);
    EXPECT_EQ(fleet->live_count, live);
}

TEST_F(drone_weapons, a_killed_leader_stops_its_formation_and_column_mode_keeps_its_speed_call)
{
    // Runs the same kill with and without column mode. In both the member stops and the leader
    // loses its target; only the stationary flag differs, being set when the leader is not in a
    // column.
    for (bool column : {false, true}) {
        drone_record* leader = drone(make_task(2, 4), 401, 3, home, home, 0);
        drone_record* member = create_simple_drone(leader);
        // Both get the same nonzero speed, so a member at 0 afterwards was stopped by its leader's
        // death.
        member->speed = leader->speed = 20 * ft;
        if (column)
            leader->flags |= drone_flag_column;
        leader->target = ground_at(leader, 1000);
        kill_drone(leader);
        EXPECT_EQ(member->speed, 0);
        EXPECT_EQ(leader->target, nullptr);
        // set_drone_zero_speed(drone, 1) marks the drone stationary.
        EXPECT_EQ((leader->flags & drone_flag_start_speed) != 0, !column) << column;
    }
}
