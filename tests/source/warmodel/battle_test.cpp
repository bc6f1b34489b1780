// tests/source/warmodel/battle_test.cpp
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "library/3dvisual/mobile.h"
#include "library/3dvisual/smoke.h"
#include "library/maths/matrix.h"
#include "library/system/timer.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/warmodel/battle.h"
#include "source/warmodel/warmodel.h"
#include "source/weapons/weapons.h"
#include "tests/support/mission_builder.h"
#include "tests/support/war_model_grid.h"

using namespace skarn;
using test_support::add_route;
using test_support::make_drone;
using test_support::make_task;

namespace {

// Checks the battle cells of the war model from set-up to gunfire: which missions
// find_battle_cells rejects, how strength and ammunition decide a cell, and how single tanks
// search, aim, turn their turrets and fire. The helper tanks builds one side's line, and most
// tests make two opposing lines, call find_battle_cells and then run either the whole update or
// one function on one drone. Tasks, rounds, flames and the weapon table are global, so tests clear
// the tasks between cases and put changed weapon values back.
constexpr int32_t ft = 256;
// 20 * 4194304 = 83886080 world units, far enough from zero that the lines and their waypoints
// keep positive coordinates.
constexpr int32_t centre = 20 << 22;
constexpr int32_t apart = 10000 * ft;       // the two lines of tanks
constexpr int32_t leg = 4000 * ft;
constexpr double pi = 3.14159265358979323846;

// EXPECT_EXIT takes a regular expression, so literal message text needs a backslash before each
// special character: "3 (three" becomes "3 \(three".
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (std::string("()[]{}.*+?^$|\\").find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out;
}

struct battle : testing::Test {
    test_support::drone_shapes shapes;

    void SetUp() override
    {
        initialise_drone_headers();
        test_support::start_war_model_grid();
        num_frames = 0;
        game_clock_time = 1000;
        // One second is about 2^31 here; the division truncates to 214748364.
        delta_time = 0x7FFFFFFF / 10;        // 0.1 s
        war_model_random_number = 1;
        initialise_rounds();
    }
    // The rounds are global and would otherwise still be there for whatever test runs next.
    void TearDown() override { initialise_rounds(); }

    // A line of single tanks standing at their Target waypoints, the allied line south of the
    // enemy's, each with a waypoint behind it and one ahead.
    static task_record* tanks(int32_t side, int32_t cell, int32_t shape, int32_t count)
    {
        // The lines face each other across the centre. An allied tank gets waypoints 9000, 5000
        // and 1000 ft south of it, an enemy tank the same distances north, so index 0 is always
        // the way back and index 2 the way towards the opponent.
        task_record* task = make_task(side, 8);
        set_task_battle_cell(task, cell);
        const int32_t y = side == 1 ? centre - apart / 2 : centre + apart / 2;
        const int32_t ahead = side == 1 ? leg : -leg;
        for (int32_t i = 0; i < count; i++) {
            // Tanks stand 200 ft apart in x, so a drone's place in its line can be told from its
            // coordinates.
            const int32_t x = centre + i * 200 * ft;
            drone_record* d = make_drone(task, shape, x, y, 0);
            waypoint_record* first = add_route(d, {{2, x, y - ahead, 0, 4000}, {4, x, y, 0, 4000}, {2, x, y + ahead, 0, 4000}});
            // Standing on the middle waypoint leaves one step in either direction, which lets the
            // tests read a win or a loss from the index alone.
            d->current_waypoint = first->next;
            // Neither under way nor retreating: a cell whose first allied drone has the retreat
            // flag is skipped by the update.
            d->flags &= ~(drone_flag_en_route | drone_flag_retreat);
            place_mobile_object(&d->object);
        }
        return task;
    }

    // Works from the front of the list, so the task's first drone is the first to die. Dead drones
    // stay linked, since the loop goes on from the one just killed.
    static void kill(task_record* task, int32_t count)
    {
        for (drone_record* d = task->first_drone; d && count > 0; d = get_next_drone(d), count--)
            kill_drone(d);
    }

    // One allied tank of the shape facing one enemy tank of shape 54 in cell 1, from a new
    // mission.
    struct duel_pair {
        drone_record* allied;
        drone_record* enemy;
    };
    // Both pointers hold until the tasks are next destroyed, which the next call of duel does
    // itself.
    static duel_pair duel(int32_t shape)
    {
        destroy_all_tasks();
        task_record* allied = tanks(1, 1, shape, 1);
        task_record* enemy = tanks(2, 1, 54, 1);
        find_battle_cells();
        return {allied->first_drone, enemy->first_drone};
    }

    // Gives 0, 1 or 2 for the routes made by tanks: back, at the Target, ahead.
    static int32_t index_of_current(const drone_record* d)
    {
        return test_support::waypoint_index(d, d->current_waypoint);
    }
};

// A mission built to fail the set-up, and the fatal text it must give as a pattern.
struct set_up_fault {
    std::string pattern;
    std::function<void()> build;
};

void expect_fatal_set_ups(const std::vector<set_up_fault>& faults)
{
    // The mission is built before the death test, which runs find_battle_cells in a child process.
    // The parent survives the exit with its tasks still in place, hence the clearing before each
    // build.
    for (const set_up_fault& f : faults) {
        destroy_all_tasks();
        f.build();
        EXPECT_EXIT(find_battle_cells(), testing::ExitedWithCode(255), f.pattern) << f.pattern;
    }
}

TEST_F(battle, cells_without_a_side_or_with_a_side_twice_or_once_are_fatal)
{
    expect_fatal_set_ups({
        {"Battle Cell has no side", [] { set_task_battle_cell(make_task(3, 8), 5); }},
        {"Battle Task:7: Battle cell already has a task for this side", [] {
             tanks(1, 5, 90, 1);
             // The second task is given number 7 so that the pattern proves the message names the
             // late arrival and not the task already in the cell.
             tanks(1, 5, 90, 1)->task_number = 7;
         }},
        {"Battle Task:[0-9]+: Task has no drones", [] { set_task_battle_cell(make_task(1, 8), 5); }},
        {"Battle cell has allied but no enemy task", [] { tanks(1, 9, 90, 1); }},
        {"Battle cell has enemy but no allied task", [] { tanks(2, 9, 54, 1); }},
    });
}

TEST_F(battle, tanks_without_three_waypoints_or_a_target_waypoint_are_fatal)
{
    // Gives the side under test one drone with a waypoint per listed type, and a sound opponent in
    // the same cell, so that the waypoint fault is what stops the set-up rather than a missing
    // side.
    auto drone_with = [](int32_t side, std::initializer_list<int32_t> types) {
        task_record* t = make_task(side, 8);
        set_task_battle_cell(t, 3);
        tanks(side == 1 ? 2 : 1, 3, 90, 1);
        drone_record* d = make_drone(t, 90, centre, centre);
        for (int32_t type : types)
            add_route(d, {{type, centre, centre, 0, 0}});
        return d;
    };
    // Already a pattern, so it is not escaped; the number in parentheses may have any value.
    const std::string drone = "Battle Task:[0-9]+: Drone .*\\([0-9]+\\) ";
    const std::string must_have_3 = escaped(", must have 3 (three, III, 0x03, 003, 011b)");
    // The types 2, 2, 2 pass the count of three and fail for want of a type 4 waypoint.
    expect_fatal_set_ups({
        {drone + "has no waypoints", [&] { drone_with(1, {}); }},
        {drone + "has only ONE waypoint" + must_have_3, [&] { drone_with(2, {4}); }},
        {drone + "has only TWO waypoints" + must_have_3, [&] { drone_with(1, {4, 2}); }},
        {drone + "does not have any TARGET waypoints for the battle to take place at", [&] { drone_with(1, {2, 2, 2}); }},
    });
}

TEST_F(battle, tanks_of_no_side_or_an_unknown_one_are_fatal_where_the_half_is_looked_up)
{
    struct {
        int32_t side;
        const char* text;
    } cases[] = {
        {4, "Battle cell contains tanks which don't know which side they're on."},
        {0, "Battle cell contains unknown or neutral tanks"},
        {3, "Battle cell contains unknown or neutral tanks"},
    };
    for (const auto& c : cases) {
        task_record* t = tanks(1, 6, 90, 1);
        // The task is built for side 1 and changed afterwards. find_battle_cells is not run here,
        // so the bad side is met where set_battle_formation_end_condition picks the half.
        t->side = c.side;
        EXPECT_EXIT(set_battle_formation_end_condition(t, 1), testing::ExitedWithCode(255), escaped(c.text)) << c.side;
    }
}

TEST_F(battle, each_side_fights_for_its_opponents_target_point)
{
    // Lines of different length put the last drones at different x: 400 ft from the centre for the
    // allied one, 200 ft for the enemy one. A battle point taken from a first drone or from the
    // side's own line would not match.
    task_record* allied = tanks(1, 4, 90, 3);
    task_record* enemy = tanks(2, 4, 54, 2);
    find_battle_cells();
    const battle_cell& cell = battle_cells[4];
    ASSERT_EQ(cell.active, 1);
    EXPECT_EQ(cell.allied.task, allied);
    EXPECT_EQ(cell.enemy.task, enemy);
    EXPECT_EQ(cell.allied.initial_strength, 3);
    // The last Target waypoint of the last drone of each task.
    auto last_point = [](task_record* t) {
        drone_record* d = t->first_drone;
        while (get_next_drone(d))
            d = get_next_drone(d);
        // In the routes made by tanks the second waypoint is the one Target.
        return d->first_waypoint->next;
    };
    const waypoint_record* enemy_point = last_point(enemy);
    const waypoint_record* allied_point = last_point(allied);
    // The points are crossed over: the allied half holds the enemy's Target point and the enemy
    // half the allied one.
    EXPECT_EQ(cell.allied.battle_point_x, enemy_point->x);
    EXPECT_EQ(cell.allied.battle_point_y, enemy_point->y);
    EXPECT_EQ(cell.enemy.battle_point_x, allied_point->x);
    EXPECT_EQ(cell.enemy.battle_point_y, allied_point->y);
    EXPECT_EQ(cell.allied.opponent, &cell.enemy);
    EXPECT_EQ(cell.enemy.opponent, &cell.allied);
    for (const battle_cell_half* h : {&cell.allied, &cell.enemy})
        EXPECT_TRUE(h->new_leg == 1 && h->aligned == 1 && h->arrived == 1);
    // A cell no task was assigned to stays inactive.
    EXPECT_EQ(battle_cells[5].active, 0);
}

TEST_F(battle, the_outcome_follows_strength_and_supply)
{
    // Kills and empty slot-1 magazines on each side; -1 no change, 0 lost (retreat, one waypoint
    // back), 1 won (under way, one waypoint on).
    struct {
        int32_t allied_killed, enemy_killed;
        bool allied_ammo, enemy_ammo;
        int32_t allied_result, enemy_result;
    } cases[] = {
        {5, 0, true, true, 0, 1},       // ratio 8: beaten
        {4, 0, true, true, -1, -1},     // ratio 9 (96 / 10): fights on
        {0, 5, true, true, 1, 0},
        {5, 5, true, true, 0, 0},       // both at 8: both lose
        {0, 0, false, true, 0, 1},      // the first side out of ammunition loses
        {0, 0, true, false, 1, 0},
        {0, 0, false, false, 0, 1},
    };
    // The ratio is survivors * 16 / initial strength in whole numbers: 5 of 10 give 80 / 10 = 8
    // and lose, 6 of 10 give 9 and hold. With both magazines empty the allied side is the one that
    // loses.
    for (const auto& c : cases) {
        destroy_all_tasks();
        task_record* allied = tanks(1, 1, 90, 10);
        task_record* enemy = tanks(2, 1, 54, 10);
        find_battle_cells();
        kill(allied, c.allied_killed);
        kill(enemy, c.enemy_killed);
        for (auto [task, ammo] : {std::pair{allied, c.allied_ammo}, std::pair{enemy, c.enemy_ammo}})
            if (!ammo)
                for (drone_record* d = task->first_drone; d; d = get_next_drone(d))
                    d->weapon_slots[1].load = 0;
        // The losses and loads are in place before this single update, which has to reach the
        // verdict on its own.
        update_war_model();
        for (auto [task, expected] : {std::pair{allied, c.allied_result}, std::pair{enemy, c.enemy_result}}) {
            // In rows with losses this first drone is itself dead, because kill starts at the
            // front; the verdict still has to change its waypoint and flags.
            drone_record* d = task->first_drone;
            // Turns the expected result into a waypoint index: -1 stays at 1, 0 goes back to 0, 1
            // goes on to 2.
            const int32_t index = expected == -1 ? 1 : expected == 0 ? 0 : 2;
            EXPECT_EQ(index_of_current(d), index) << c.allied_killed << c.enemy_killed << c.allied_ammo << c.enemy_ammo;
            EXPECT_EQ((d->flags & drone_flag_retreat) != 0, expected == 0);
            EXPECT_EQ((d->flags & drone_flag_en_route) != 0, expected == 1);
        }
    }
}

TEST_F(battle, a_cell_whose_first_allied_drone_retreats_is_skipped)
{
    task_record* allied = tanks(1, 2, 90, 10);
    task_record* enemy = tanks(2, 2, 54, 10);
    find_battle_cells();
    allied->first_drone->flags |= drone_flag_retreat;
    // Four of ten enemies left give 64 / 10 = 6, a clear defeat if the cell were judged at all.
    kill(enemy, 6);
    EXPECT_EQ(battle_formation_survival_ratio(allied, &battle_cells[2].allied), -1);
    // Eight frames give each drone number two turns in the four-frame search, so an empty target
    // at the end is not a matter of timing.
    for (int32_t step = 0; step < 8; step++, num_frames++)
        update_war_model();
    EXPECT_EQ(index_of_current(enemy->first_drone), 1);
    EXPECT_FALSE(enemy->first_drone->flags & (drone_flag_retreat | drone_flag_en_route));
    for (drone_record* d = allied->first_drone; d; d = get_next_drone(d))
        EXPECT_EQ(d->target, nullptr);
}

TEST_F(battle, a_beaten_task_at_its_first_waypoint_keeps_it_and_retreats)
{
    task_record* allied = tanks(1, 3, 90, 2);
    tanks(2, 3, 54, 2);
    find_battle_cells();
    battle_cell_half& half = battle_cells[3].allied;
    // Both markers are set opposite to what a new leg writes, 1 and 0, so an unwanted start of a
    // leg would show.
    half.new_leg = 0;
    half.arrived = 1;
    for (drone_record* d = allied->first_drone; d; d = get_next_drone(d))
        d->current_waypoint = d->first_waypoint;
    set_battle_formation_end_condition(allied, 0);
    for (drone_record* d = allied->first_drone; d; d = get_next_drone(d)) {
        EXPECT_EQ(d->current_waypoint, d->first_waypoint);
        EXPECT_TRUE(d->flags & drone_flag_retreat);
    }
    EXPECT_EQ(half.new_leg, 0);
    EXPECT_EQ(half.arrived, 1);
    // One waypoint further on the same call moves back and starts a new leg.
    allied->first_drone->current_waypoint = allied->first_drone->first_waypoint->next;
    // Just the first drone has a waypoint to go back to; the other is at its first already. One
    // drone that moves back is enough to start a new leg for the half.
    set_battle_formation_end_condition(allied, 0);
    EXPECT_EQ(index_of_current(allied->first_drone), 0);
    EXPECT_EQ(half.new_leg, 1);
    EXPECT_EQ(half.arrived, 0);
}

TEST_F(battle, drones_search_one_frame_in_four_staggered_by_their_number)
{
    task_record* allied = tanks(1, 1, 93, 4);
    tanks(2, 1, 54, 4);
    find_battle_cells();
    int32_t n = 0;
    // The numbers are set here because the stagger depends on them: drone 2 searches in frames 2
    // and 6.
    for (drone_record* d = allied->first_drone; d; d = get_next_drone(d))
        d->number_in_task = n++;
    for (int32_t frame = 0; frame < 8; frame++) {
        num_frames = frame;
        for (drone_record* d = allied->first_drone; d; d = get_next_drone(d)) {
            // The target is released and emptied before each call, so a target found afterwards
            // comes from this frame and not from an earlier one.
            release_target_sanely(d->target);
            d->target = nullptr;
            battle_drone_aquire_target(d);
            EXPECT_EQ(d->target != nullptr, d->number_in_task % 4 == frame % 4) << frame << " " << d->number_in_task;
        }
    }
}

TEST_F(battle, indirect_fire_aims_at_a_scattered_point_and_turret_shapes_turn_their_turrets)
{
    struct {
        int32_t shape;
        bool turret;
    } cases[] = {{90, true}, {244, true}, {1045, true}, {1076, true}, {93, false}};
    for (const auto& c : cases) {
        const duel_pair pair = duel(c.shape);
        drone_record* d = pair.allied;
        d->weapon_slots[1].weapon_type = 58;        // 1045 carries rockets
        d->heading = 0x40000000u;
        drone_record* victim = pair.enemy;
        victim->position.x += 3000 * ft;
        battle_drone_aquire_target(d);
        ASSERT_NE(d->target, nullptr) << c.shape;
        // The target is a point on the ground and not the victim's own handle.
        EXPECT_EQ(d->target->type, target_kind_fixed_point);
        // 5 x the weapon's spread, halved: at most that far off the drawn tank.
        const int32_t most = 5 * weapons_data[58].spread / 2;
        EXPECT_LE(std::abs(d->target->position[0] - victim->position.x), most);
        EXPECT_LE(std::abs(d->target->position[1] - victim->position.y), most);
        // Compass bearing: x comes first in atan2, so 0 is north and angles grow towards east. It
        // is measured to the scattered point, not to the victim.
        const double to_point = std::atan2(static_cast<double>(d->target->position[0] - d->position.x),
                                           static_cast<double>(d->target->position[1] - d->position.y));
        EXPECT_EQ(get_turret_mode(d), c.turret ? turret_aims_at_point : 0) << c.shape;
        // A tank with a turret leaves its hull alone and hands the bearing to the turret; a shape
        // without one turns the whole hull, read here by scaling 2^32 to 2 pi.
        if (c.turret) {
            EXPECT_EQ(d->heading, 0x40000000u);
            EXPECT_NEAR(turret_aim_bearing(d), to_point, 1e-3);
            EXPECT_FLOAT_EQ(turret_wanted_bearing(d), turret_aim_bearing(d));
        } else {
            EXPECT_NEAR(d->heading * 2 * pi / 4294967296.0, to_point, 1e-3);
        }
    }
}

TEST_F(battle, indirect_fire_without_spread_lands_on_the_tank)
{
    const int32_t spread = weapons_data[58].spread;
    weapons_data[58].spread = 0;
    task_record* allied = tanks(1, 1, 93, 1);
    task_record* enemy = tanks(2, 1, 54, 1);
    find_battle_cells();
    battle_drone_aquire_target(allied->first_drone);
    // Restored before the assertion, which leaves the test on failure and would otherwise keep the
    // changed table for later tests.
    weapons_data[58].spread = spread;
    ASSERT_NE(allied->first_drone->target, nullptr);
    EXPECT_EQ(allied->first_drone->target->position[0], enemy->first_drone->position.x);
    EXPECT_EQ(allied->first_drone->target->position[1], enemy->first_drone->position.y);
}

TEST_F(battle, direct_fire_takes_the_tank_and_faces_it)
{
    task_record* allied = tanks(1, 1, 96, 1);
    task_record* enemy = tanks(2, 1, 54, 1);
    find_battle_cells();
    drone_record* d = allied->first_drone;
    d->heading = 0x80000000u;
    battle_drone_aquire_target(d);
    // Direct fire points at the victim's own handle, so the target is the tank itself and no
    // separate point.
    EXPECT_EQ(d->target, &enemy->first_drone->own_handle);
    // Exact equality holds because both tanks share the same x and the heading starts out due
    // south.
    EXPECT_EQ(d->heading, 0u);      // due north
}

TEST_F(battle, aiming_at_a_tank_at_no_point_or_without_a_handle_is_fatal)
{
    const duel_pair pair = duel(90);
    drone_record* victim = pair.enemy;
    // An x of 0 counts as no point at all. The fatal call ends a child process, so the pair is
    // still intact for the second fault once x is put back.
    victim->position.x = 0;
    EXPECT_EXIT(battle_drone_aquire_target(pair.allied), testing::ExitedWithCode(255),
                "Targeting non-existant battle cell point");
    victim->position.x = centre;
    victim->own_handle.type = target_kind_none;
    EXPECT_EXIT(battle_drone_aquire_target(pair.allied), testing::ExitedWithCode(255),
                "Battle group couldn't find target, but is still active!");
}

TEST_F(battle, the_muzzle_flame_starts_at_the_barrel_and_points_along_the_turret)
{
    // Barrel length and height in feet by shape.
    struct {
        int32_t shape;
        double length, height;
    } cases[] = {{54, 8.25, 6.0}, {90, 21.5, 6.25}, {244, 20.0, 8.0}, {1045, 0, 15.0}, {96, 0, 10.0}};
    // The anti-tank missile reaches the enemy line, 10,000 ft off.
    const int32_t missile_range = weapons_data[69].max_range;
    // Raised above the 10000 ft between the lines, so that weapon 69 can fire from where the tanks
    // stand; the old value goes back at the end of the test.
    weapons_data[69].max_range = 12000 * ft;
    for (const auto& c : cases) {
        const duel_pair pair = duel(c.shape);
        drone_record* d = pair.allied;
        d->heading = 0;                 // north, where the enemy stands
        // With the hull at 0 the turret's angle is also its bearing. Turned east while the enemy
        // is north, it makes the flame run along x and not towards the target.
        turret_angle(d) = static_cast<float>(pi / 2);  // turned east
        d->target = &pair.enemy->own_handle;
        // A time of 1 lies before the clock's 1000, so no slot is still waiting to fire.
        for (drone_weapon_slot& s : d->weapon_slots)
            s.next_fire_time = 1;
        // The index of the next free flame, taken before the shot, is the entry the shot fills.
        const int32_t before = next_free_flame;
        update_fire_sequence_for_battle_cell_drone(d);
        ASSERT_EQ(next_free_flame, before + 1) << c.shape;
        const flame_record& f = flame_buffer[before];
        EXPECT_EQ(f.radius, 1280);
        // For shape 90 the barrel gives 21.5 * 256 = 5504 units east of the tank, and its height
        // 6.25 * 256 = 1600 above it. Shapes with length 0 start the flame over their own
        // position.
        EXPECT_NEAR(f.start[0] - d->position.x, c.length * ft, 2) << c.shape;
        EXPECT_NEAR(f.start[1] - d->position.y, 0, 2) << c.shape;
        EXPECT_EQ(f.start[2] - d->position.z, static_cast<int32_t>(c.height * ft)) << c.shape;
        // The flame is 5120 units long, which is 20 ft, and stays level.
        EXPECT_NEAR(f.end[0] - f.start[0], 5120, 2) << c.shape;
        EXPECT_NEAR(f.end[1] - f.start[1], 0, 2) << c.shape;
        EXPECT_EQ(f.end[2], f.start[2]);
    }
    // Shape 99 fires without a flame.
    const duel_pair pair = duel(99);
    drone_record* d = pair.allied;
    d->target = &pair.enemy->own_handle;
    d->weapon_slots[1] = {5, 1, 69};
    d->flags |= drone_flag_has_ground_weapons;
    // Called after the slot and the flag have been changed, so that the supply is worked out from
    // the new weapon before the tank fires.
    check_drone_weapon_supply(d);
    const int32_t before = next_free_flame;
    const int32_t shots = number_active_rounds;
    update_fire_sequence_for_battle_cell_drone(d);
    // The extra round proves that the tank did fire, so the unchanged flame index below is not
    // just a tank holding its fire.
    EXPECT_EQ(number_active_rounds, shots + 1);
    EXPECT_EQ(next_free_flame, before);
    weapons_data[69].max_range = missile_range;
}

TEST_F(battle, the_turret_turns_at_20_degrees_a_second_onto_the_wanted_bearing)
{
    struct {
        int32_t shape, part;
    } cases[] = {{90, 6}, {244, 0}, {1076, 0}, {1045, 4}};
    for (const auto& c : cases) {
        destroy_all_tasks();
        drone_record* d = tanks(1, 1, c.shape, 1)->first_drone;
        // Eight parts of our own, so that the one written can be seen.
        viewpoint places[8]{};
        object_3d_instance parts[8]{};
        object_3d_instance* slots[8];
        for (int32_t i = 0; i < 8; i++) {
            // The parts start as identity matrices, so a part that has been turned stands out by
            // its first element.
            places[i].matrix[0] = places[i].matrix[4] = places[i].matrix[8] = q31_one;
            parts[i].relative = &places[i];
            slots[i] = &parts[i];
        }
        object_3d_instance** own_slots = d->object.sub_objects;
        const uint32_t own_flags = d->object.flags;
        d->object.sub_objects = slots;
        // The part count sits in the low bits of the object's flags and has to match the eight
        // slots put in here; the other flags are kept.
        d->object.flags = (own_flags & ~instance_sub_object_count_mask) | 8u;

        d->heading = 0x20000000u;                   // 45 degrees
        set_turret_mode(d, turret_aims_at_point);
        turret_angle(d) = 0;
        // The wanted bearing is absolute, while the turret's angle is relative to the hull: 45
        // degrees less one radian, seen from a hull at 45 degrees, is an angle of -1.
        turret_wanted_bearing(d) = static_cast<float>(45.0 * pi / 180 - 1.0);   // one radian to the left
        const double step = 20.0 * pi / 180 * 0.1;
        int32_t calls = 0;
        for (; calls < 100; calls++) {
            const double before = turret_angle(d);
            rotate_battle_cell_tank_turret(d);
            ASSERT_LE(std::fabs(turret_angle(d) - before), step + 1e-6);
            // The first call that changes nothing ends the loop, so calls holds the number of
            // calls that did turn the turret.
            if (turret_angle(d) == before)
                break;
        }
        // A step is 2 degrees or 0.0349 radian, and 1 / 0.0349 = 28.6, so 29 calls: 28 full steps
        // and a shorter last one that ends on the wanted angle without passing it.
        EXPECT_EQ(calls, static_cast<int32_t>(std::ceil(1.0 / step))) << c.shape;
        EXPECT_NEAR(turret_angle(d), -1.0, 1e-6);
        double m[9];
        int32_t expected[9];
        get_yaw_double_trans_matrix(-1.0, m);
        convert_double_int_matrix(m, expected);
        // One part, chosen by the shape, takes the turret's yaw; the first element falls to the
        // cosine of one radian, about 0.54 of q31_one. The other seven must still be identity.
        for (int32_t i = 0; i < 8; i++)
            EXPECT_NEAR(places[i].matrix[0], i == c.part ? expected[0] : q31_one, 1000) << c.shape << " part " << i;
        d->object.sub_objects = own_slots;
        d->object.flags = own_flags;
    }
}

TEST_F(battle, ground_fire_keeps_its_rules)
{
    // A tank of shape 54 with 5 unguided rockets in place of its missiles (guided rounds never fire
    // at the ground this way) at a tank 5,000 ft ahead; nothing is fired at
    // one far beyond four times the range, and a shot at one beyond the map's edge is refused.
    enum outcome { fires, holds, refused };
    struct {
        const char* what;
        int32_t target_height;
        bool last_round_set;
        int32_t ahead;          // feet
        int32_t load;
        int32_t fired;
        outcome expected;
    } cases[] = {
        {"shot", 0, false, 5000, 5, 1, fires},
        {"the last round", 0, false, 5000, 1, 1, fires},
        {"a target above 50 ft", 12801, false, 5000, 5, 0, holds},
        {"a target at 50 ft", 12800, false, 5000, 5, 1, fires},
        {"a round still flying", 0, true, 5000, 5, 0, holds},
        {"nothing fired", 0, false, 400000, 5, 0, holds},
        {"refused", 0, false, 5000, 5, 0, refused},
    };
    // Static, so that a last_round pointing at it never outlives it.
    static weapon_round flying{};
    for (const auto& c : cases) {
        destroy_all_tasks();
        drone_record* d = tanks(2, 1, 54, 1)->first_drone;
        drone_record* victim = tanks(1, 1, 90, 1)->first_drone;
        // With y at 2000 ft and the victim 5000 ft further south, the victim ends up at -3000 ft.
        if (c.expected == refused)
            d->position.y = 2000 * ft;          // the victim stands south of the map
        victim->position.y = d->position.y - c.ahead * ft;
        victim->position.z = c.target_height;
        d->heading = 0x80000000u;           // south, facing the victim
        // The heading was changed by hand, so the orientation has to be brought into line with it
        // before the shot.
        set_orientation(d);
        d->target = &victim->own_handle;
        d->weapon_slots[1].load = c.load;
        d->weapon_slots[1].next_fire_time = 0;
        d->weapon_slots[1].weapon_type = 57;
        // A round still in the air blocks the next shot, as the fifth row shows; null leaves the
        // tank free to fire.
        d->last_round = c.last_round_set ? &flying : nullptr;
        const int32_t shots = number_active_rounds;
        EXPECT_EQ(make_ground_drone_fire_at_another_ground_object(d), c.fired) << c.what;
        EXPECT_EQ(number_active_rounds - shots, c.fired) << c.what;
        if (c.expected == refused) {
            // A refused shot clears both the target and the last round, so the tank starts again
            // with a fresh search.
            EXPECT_EQ(d->target, nullptr);
            EXPECT_EQ(d->last_round, nullptr);
        }
        if (!c.fired)
            continue;
        EXPECT_EQ(d->weapon_slots[1].load, c.load - 1) << c.what;
        ASSERT_NE(d->last_round, nullptr);
        EXPECT_EQ(d->last_round->type, 57) << c.what;
        // The wait before the next shot is checked only where a round is left to fire.
        if (c.load > 1) {
            EXPECT_GT(d->weapon_slots[1].next_fire_time, game_clock_time) << c.what;
        }
    }
}

} // namespace
