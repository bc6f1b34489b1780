// tests/source/warmodel/war_model_flight_test.cpp
// A headless flight of two minutes over the fixture island with the war model running: an allied
// fighter pair flying east over the island's flat land, an enemy Defence Suppression pair flying
// west to meet it, and an enemy air-defence battery on the flat land below. Traced each second:
// each drone's sector and side, target and shots. The grid agrees with a recount of the map after
// every frame, and each side fires at the other.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/gameloop.h"
#include "source/weapons/weapons.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"
#include "tests/support/war_model_grid.h"

using namespace skarn;
namespace fh = flight_harness;
using test_support::add_route;
using test_support::make_drone;
using test_support::make_task;

namespace {

constexpr int32_t ft = 256, kt = 432;
constexpr int32_t sector = 1 << 22;
// The battery on the flat land; the aircraft's routes across it at 3,000 ft, 400 kt.
constexpr int32_t bx = 30 * sector + sector / 2, by = 31 * sector + sector / 2;
constexpr int32_t sea = 100 << 20;
constexpr int32_t cruise = 3000 * ft, speed = 400 * kt;

struct tracked {
    const char* name;
    drone_record* drone;
    int32_t shots = 0, shots_at_other_side = 0;
};

TEST(war_model_flight, fighters_defence_suppression_and_a_battery_fight_for_120_s)
{
    file_tree user;
    fh::set_up(user);
    initialise_drone_headers();

    // The player's aircraft far out over the sea.
    drone_record* player = make_drone(make_task(1, 6), 453);
    add_route(player, {{1, sea, sea, 0, 8000}, {2, sea, sea + 1400000, 90000, 8000}});

    // The allied pair (Battlefield Air Interdiction) 10 nm west of the battery, abreast 2,000 ft.
    task_record* allied = make_task(1, 1);
    std::vector<tracked> drones;
    for (int32_t i = 0; i < 2; i++) {
        drone_record* d = make_drone(allied, 225);
        const int32_t y = by + (i * 2 - 1) * 1000 * ft;
        add_route(d, {{1, bx - 60000 * ft, y, cruise, speed}, {2, bx + 60000 * ft, y, cruise, speed}});
        drones.push_back({i ? "allied 2" : "allied 1", d});
    }
    // The enemy pair (Defence Suppression) coming the other way.
    task_record* enemy = make_task(2, 4);
    for (int32_t i = 0; i < 2; i++) {
        drone_record* d = make_drone(enemy, 228);
        const int32_t y = by + (i * 2 - 1) * 1500 * ft;
        add_route(d, {{1, bx + 60000 * ft, y, cruise, speed}, {2, bx - 60000 * ft, y, cruise, speed}});
        drones.push_back({i ? "enemy 2" : "enemy 1", d});
    }
    // The enemy battery (Artillery - Air Defence): two SA-13 vehicles standing 200 ft apart.
    task_record* battery = make_task(2, 19);
    for (int32_t i = 0; i < 2; i++) {
        drone_record* d = make_drone(battery, 87);
        const int32_t x = bx + i * 200 * ft;
        add_route(d, {{1, x, by, 0, 0}, {2, x, by + 10 * ft, 0, 0}});
        drones.push_back({i ? "battery 2" : "battery 1", d});
    }
    ASSERT_EQ(drones[0].drone->drone_class, 2);
    ASSERT_EQ(drones[2].drone->drone_class, 2);
    ASSERT_EQ(drones[4].drone->drone_class, 4);

    // The allied fighters pass over the battery without diving on it: their cannon is given a
    // turret's reach for the flight, so that it bears on the battery as they pass.
    const weapon_record cannon = weapons_data[68];
    weapons_data[68].max_heading = INT32_MIN;
    weapons_data[68].min_pitch = -0x40000000;
    weapons_data[68].max_pitch = 0x40000000;

    std::vector<drone_record*> pool;
    std::string trace, fault;
    int32_t last_second = -1, frames = 0;
    fh::frame_end = [&](fh::trace_line&) {
        frames++;
        if (fault.empty()) {
            pool.clear();
            for (int32_t i = 0; i < last_drone_cntr; i++)
                if (drone_data[i].in_use)
                    pool.push_back(&drone_data[i]);
            fault = test_support::war_model_grid_fault(pool);
            if (!fault.empty())
                fault = "at " + std::to_string(game_clock_time) + ": " + fault;
        }
        // A shot leaves its round as the drone's last; counted, it is let go so the next may follow.
        for (tracked& t : drones) {
            drone_record* d = t.drone;
            if (!d->last_round)
                continue;
            d->last_round = nullptr;
            t.shots++;
            const drone_record* at = d->target ? get_target_as_drone_func(d->target) : nullptr;
            t.shots_at_other_side += at && get_drone_side(at) == 3 - get_drone_side(d);
        }
        if (game_clock_time / 200 == last_second)
            return;
        last_second = game_clock_time / 200;
        char line[160];
        std::snprintf(line, sizeof line, "%3d s:", last_second);
        trace += line;
        for (const tracked& t : drones) {
            const drone_record* d = t.drone;
            const drone_record* target = d->target ? get_target_as_drone_func(d->target) : nullptr;
            int32_t target_index = -1;
            for (size_t i = 0; i < drones.size(); i++)
                if (drones[i].drone == target)
                    target_index = static_cast<int32_t>(i);
            std::snprintf(line, sizeof line, " | %s %d,%d side %d target %d shots %d", t.name, d->position.x >> 22,
                          d->position.y >> 22, get_drone_side(d), target_index, t.shots);
            trace += line;
        }
        trace += "\n";
    };
    for (int32_t i = 0; i < 600; i++)
        fh::add_frames(1, 40);
    fh::fly();
    fh::frame_end = nullptr;
    weapons_data[68] = cannon;

    EXPECT_GE(frames, 590);
    EXPECT_EQ(fault, "") << "the grid follows the map";
    int32_t allied_shots = 0, enemy_shots = 0;
    for (const tracked& t : drones)
        (get_drone_side(t.drone) == 1 ? allied_shots : enemy_shots) += t.shots_at_other_side;
    EXPECT_GT(allied_shots, 0) << "the allied side fires at the enemy";
    EXPECT_GT(enemy_shots, 0) << "the enemy side fires at the allied";
    if (HasFailure())
        std::printf("%s", trace.c_str());
}

} // namespace
