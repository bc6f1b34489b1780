// tests/source/warmodel/battle_flight_test.cpp
// A headless flight over the fixture island: ten allied tanks (shape 90) and ten enemy tanks
// (shape 54) of one battle cell stand at their Target waypoints on the flat land and fire at
// each other. Until the weapons do damage the test kills the target of every second allied and
// every fourth enemy shot. Once the enemy falls to half strength the winners turn, wait for the
// last tank to align and advance; the losers fall back. Traced per second.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrain.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/dupdate.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/warmodel/battle.h"
#include "source/weapons/weapons.h"
#include "tests/support/battle_lines.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"
#include "tests/support/png_writer.h"
#include "platform/display.h"

using namespace skarn;
namespace fh = flight_harness;
using test_support::add_route;
using test_support::make_drone;
using test_support::make_task;

namespace {

constexpr int32_t ft = 256;
constexpr int32_t cell = test_support::battle_cell_number;
constexpr int32_t front_x = test_support::battle_front_x;
constexpr int32_t allied_y = test_support::battle_allied_y;
constexpr int32_t enemy_y = test_support::battle_enemy_y;
constexpr int32_t leg = test_support::battle_leg;

struct side {
    task_record* task;
    drone_record* leader;
    std::vector<drone_record*> tanks;
    std::vector<int32_t> loads;
    int32_t shots = 0;
};

side make_side(int32_t side_number, int32_t shape, int32_t y, int32_t ahead)
{
    side s;
    s.tanks = test_support::make_battle_line(side_number, shape, y, ahead);
    s.leader = s.tanks.front();
    s.task = s.leader->task;
    for (drone_record* d : s.tanks)
        s.loads.push_back(d->weapon_slots[1].load);
    return s;
}

int32_t strength(const side& s, const battle_cell_half& half)
{
    return half.initial_strength ? s.task->live_count * battle_full_strength / half.initial_strength : 0;
}

// The worst heading error of the side's living tanks, degrees.
double worst_alignment(const side& s)
{
    double worst = 0;
    for (drone_record* d : s.tanks)
        if (!d->dead) {
            // A half turn reads as -2^31: taken as a double so that its size is 180 degrees.
            const double error = static_cast<int32_t>(d->desired_heading - d->heading);
            worst = std::max(worst, std::abs(error) / 11930465.0);
        }
    return worst;
}

// Under way (advancing), retreating or standing.
char state(const drone_record* d)
{
    return d->flags & drone_flag_en_route ? 'A' : d->flags & drone_flag_retreat ? 'R' : 'S';
}

drone_record* nearest_living(const side& s, const int32_t at[3])
{
    drone_record* best = nullptr;
    double best_range = 0;
    for (drone_record* d : s.tanks) {
        if (d->dead)
            continue;
        double r = std::hypot(static_cast<double>(d->position.x - at[0]), static_cast<double>(d->position.y - at[1]));
        if (!best || r < best_range) {
            best = d;
            best_range = r;
        }
    }
    return best;
}

TEST(battle_flight, the_enemy_falls_to_half_strength_then_the_winners_advance_and_the_losers_fall_back)
{
    file_tree user;
    fh::set_up(user);
    initialise_drone_headers();

    drone_record* player = make_drone(make_task(1, 6), 453);
    add_route(player, {{1, front_x, allied_y - 400000, 0, 8000}, {2, front_x, allied_y - 1400000, 90000, 8000}});
    side allied = make_side(1, 90, allied_y, leg);
    side enemy = make_side(2, 54, enemy_y, -leg);
    // The APCs' anti-tank missile reaches the allied line, 8,000 ft off.
    const int32_t missile_range = weapons_data[69].max_range;
    weapons_data[69].max_range = 12000 * ft;
    ASSERT_EQ(allied.tanks.size(), 10u);
    ASSERT_EQ(allied.leader->drone_class, 3);
    ASSERT_EQ(enemy.leader->drone_class, 4);

    std::vector<std::string> trace;
    int32_t outcome_time = -1, allied_ratio_at_outcome = 0, enemy_ratio_at_outcome = 0;
    int32_t moved_while_turning = 0, last_second = -1;
    std::vector<vec3d> turning_from;
    bool winners_started = false;
    fh::frame_end = [&](fh::trace_line&) {
        const battle_cell& c = battle_cells[cell];
        // Shots: a round fewer in slot 1.
        for (side* s : {&allied, &enemy})
            for (size_t i = 0; i < s->tanks.size(); i++) {
                drone_record* d = s->tanks[i];
                const int32_t load = d->weapon_slots[1].load;
                if (load >= s->loads[i]) {
                    s->loads[i] = load;
                    continue;
                }
                s->loads[i] = load;
                s->shots++;
                if (s == &allied && s->shots % 2 == 0 && d->target) {
                    int32_t at[3];
                    get_target_position(d->target, at);
                    if (drone_record* victim = nearest_living(enemy, at))
                        kill_drone(victim);
                }
                if (s == &enemy) {
                    d->last_round = nullptr;        // the round has landed
                    drone_record* victim = d->target ? get_target_as_drone_func(d->target) : nullptr;
                    if (s->shots % 4 == 0 && victim && !victim->dead)
                        kill_drone(victim);
                }
            }
        const bool decided = (enemy.leader->flags & drone_flag_retreat) || (allied.leader->flags & drone_flag_retreat);
        if (decided && outcome_time < 0) {
            outcome_time = game_clock_time;
            allied_ratio_at_outcome = strength(allied, c.allied);
            enemy_ratio_at_outcome = strength(enemy, c.enemy);
            for (drone_record* d : allied.tanks)
                turning_from.push_back({d->position.x, d->position.y, d->position.z});
        }
        // Winners stand while any of them still turns onto the new leg.
        if (outcome_time >= 0 && !winners_started) {
            if (c.allied.new_leg) {
                for (size_t i = 0; i < allied.tanks.size(); i++)
                    if (allied.tanks[i]->position.x != turning_from[i].x || allied.tanks[i]->position.y != turning_from[i].y)
                        moved_while_turning++;
            } else {
                winners_started = true;
                EXPECT_LE(worst_alignment(allied), 1.0);
            }
        }
        const int32_t second = game_clock_time / 200;
        if (second == last_second)
            return;
        last_second = second;
        char line[256];
        std::snprintf(line, sizeof(line),
                      "%4ds ratio %2d/%2d shots %3d/%3d outcome %s leg %d%c/%d%c to go %5d/%5d ft new leg %d/%d "
                      "worst turn %5.1f/%5.1f",
                      second, strength(allied, c.allied), strength(enemy, c.enemy), allied.shots, enemy.shots,
                      outcome_time < 0 ? "-" : std::to_string(outcome_time / 200).c_str(),
                      test_support::waypoint_index(allied.leader, allied.leader->current_waypoint),
                      state(allied.leader), test_support::waypoint_index(enemy.leader, enemy.leader->current_waypoint),
                      state(enemy.leader), allied.leader->distance_to_waypoint / ft,
                      enemy.leader->distance_to_waypoint / ft, c.allied.new_leg, c.enemy.new_leg,
                      worst_alignment(allied), worst_alignment(enemy));
        trace.push_back(line);
    };
    for (int32_t i = 0; i < 350; i++)
        fh::add_frames(1, 40);
    fh::fly();
    weapons_data[69].max_range = missile_range;

    std::filesystem::create_directories(SKARN_TEST_OUTPUT);
    std::ofstream(std::string(SKARN_TEST_OUTPUT) + "/battle_flight.txt") << [&] {
        std::string all;
        for (const std::string& l : trace)
            all += l + "\n";
        return all;
    }();
    std::string shown;
    for (const std::string& l : trace)
        shown += l + "\n";

    ASSERT_TRUE(battle_cells[cell].active) << shown;
    ASSERT_GE(outcome_time, 0) << shown;
    EXPECT_LE(enemy_ratio_at_outcome, battle_beaten_ratio) << shown;
    EXPECT_GT(allied_ratio_at_outcome, battle_beaten_ratio) << shown;
    EXPECT_GT(allied.shots, 0);
    EXPECT_GT(enemy.shots, 0);
    EXPECT_TRUE(winners_started) << shown;
    EXPECT_EQ(moved_while_turning, 0) << shown;
    // The winners stop for good at their Target waypoint ahead.
    waypoint_record* ahead = allied.leader->first_waypoint->next->next;
    EXPECT_EQ(allied.leader->current_waypoint, ahead) << shown;
    EXPECT_FALSE(allied.leader->flags & (drone_flag_en_route | drone_flag_retreat)) << shown;
    EXPECT_EQ(allied.leader->position.x, ahead->x);
    EXPECT_EQ(allied.leader->position.y, ahead->y);
    // The losers fell back to the waypoint behind them and have nowhere further to go.
    waypoint_record* behind = enemy.leader->first_waypoint;
    EXPECT_EQ(enemy.leader->current_waypoint, behind) << shown;
    EXPECT_TRUE(enemy.leader->flags & drone_flag_retreat);
    if (!enemy.leader->dead) {
        EXPECT_EQ(enemy.leader->position.x, behind->x) << shown;
        EXPECT_EQ(enemy.leader->position.y, behind->y) << shown;
    }
}

} // namespace

namespace {

// The same battle drawn from the west, the pilot on the ground 350 ft west of the allied leader: the
// first frame after an allied tank fires is kept as a picture, its muzzle flame along the gun.
// (The shapes are the generator's small boxes; the flame shows as a short streak beside one.)
TEST(battle_flight, the_first_allied_shot_is_drawn_with_its_muzzle_flame)
{
    file_tree user;
    fh::set_up(user, {.draw_world = true});
    initialise_drone_headers();

    drone_record* player = make_drone(make_task(1, 6), 453);
    const int32_t eye_x = front_x - 350 * ft;
    add_route(player, {{1, eye_x, allied_y + 100 * ft, 0, 0}, {2, eye_x + 4000000, allied_y + 100 * ft, 0, 0}});
    side allied = make_side(1, 90, allied_y, leg);
    make_side(2, 54, enemy_y, -leg);
    std::string saved;
    drone_record* shooter = nullptr;
    fh::frame_end = [&](fh::trace_line&) {
        if (!saved.empty())
            return;
        for (size_t i = 0; i < allied.tanks.size(); i++)
            if (allied.tanks[i]->weapon_slots[1].load < allied.loads[i]) {
                shooter = allied.tanks[i];
                saved = test_support::save_surface_png(platform::surface_id::front, "battle_flight_muzzle_flame");
                game_loop_active = 0;
                return;
            }
    };
    for (int32_t i = 0; i < 60; i++)
        fh::add_frames(1, 40);
    fh::fly();
    ASSERT_NE(shooter, nullptr);
    EXPECT_FALSE(saved.empty());
    // The frame's one flame, drawn and left in the list: 21.5 ft out along the gun, up to 20 ft
    // long (scaled by the approximate length of the barrel's vector, which is never short).
    const flame_record& f = flame_buffer[0];
    EXPECT_EQ(f.radius, 1280);
    EXPECT_NEAR(distance_2d(shooter->position.x, shooter->position.y, f.start[0], f.start[1]), 5504, 8);
    const int32_t length = distance_2d(f.start[0], f.start[1], f.end[0], f.end[1]);
    EXPECT_LE(length, 5121);
    EXPECT_GE(length, 5120 * 8 / 9);
    EXPECT_EQ(f.start[2] - shooter->position.z, 1600);
}

} // namespace
