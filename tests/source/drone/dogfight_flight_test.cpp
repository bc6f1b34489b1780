// tests/source/drone/dogfight_flight_test.cpp
// Two fighters in a dogfight in a headless flight: the frame loop's drone update flies both
// through the air combat model, each given the other as its target at the flight's start.
#include <gtest/gtest.h>

#include <cmath>

#include "source/controls.h"
#include "source/drone/air_combat.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/plane_flight.h"
#include "source/drone/task.h"
#include "source/gameloop.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"

using namespace skarn;
namespace fh = flight_harness;
using test_support::add_route;
using test_support::make_drone;
using test_support::make_task;

namespace {

constexpr int32_t land_x = (30 << 22) + (4 << 18), land_y = (31 << 22) + (4 << 18);
constexpr int32_t sea = 100 << 20;
constexpr int32_t high = 10000 * 256;

TEST(dogfight_flight, two_fighters_fight_for_120_s_within_their_pitch_rate_limits)
{
    file_tree user;
    fh::set_up(user);
    initialise_drone_headers();
    forces_type = 0;
    drone_record* player_aircraft = make_drone(make_task(1, 6), 453);
    add_route(player_aircraft, {{1, land_x, land_y + 400000, 0, 8000}, {2, land_x, land_y + 1400000, 90000, 8000}});
    drone_record* allied = make_drone(make_task(1, 2), 225);
    add_route(allied, {{1, sea, sea, high, 128000}, {2, sea, sea + 9000000, high, 128000}});
    drone_record* enemy = make_drone(make_task(2, 2), 225);
    add_route(enemy, {{1, sea + 800000, sea + 2400000, high, 128000}, {2, sea + 800000, sea - 9000000, high, 128000}});
    const double max_g = dogfighting_characteristics[get_drone_header_dogfight_index(225)].max_g;

    int32_t samples[2] = {}, violations = 0, enemy_halved = 0, enemy_floor = 0;
    fh::add_frames(3, 10);
    fh::add_action([&] {
        allied->target = &enemy->own_handle;
        enemy->target = &allied->own_handle;
        // Each has taken the other as its attacker (acquired): neither breaks off because the
        // other is beyond its attention, and the lock is looked at again only after 12 s.
        allied->flags |= drone_flag_attacking | drone_flag_target_acquired;
        enemy->flags |= drone_flag_attacking | drone_flag_target_acquired;
        allied->reaction_time = enemy->reaction_time = game_clock_time + 12000;
    });
    int32_t allied_in_combat = 0;
    fh::frame_end = [&](fh::trace_line&) {
        // The allied fighter flies first in each step: its g-load is the command over its limit.
        if (allied->flight_mode == flight_mode_combat) {
            allied_in_combat++;
            violations += allied->g_load > max_g + 1e-6 || allied->g_load < -0.2 * max_g - 1e-6;
        }
        const air_combat_step& s = last_air_combat_step;
        if (s.drone != allied && s.drone != enemy)
            return;
        const int32_t i = s.drone == enemy;
        samples[i]++;
        violations += s.load_factor > max_g + 1e-9 || s.pitch_rate > s.load_factor * 32.2 / s.eas + 1e-12 ||
                      s.pitch_rate > s.omega_limit + 1e-12 || s.pitch_rate < -0.2 * s.omega_limit - 1e-12;
        if (i == 1) {
            enemy_floor += s.floor_rule;
            enemy_halved += !s.floor_rule && std::fabs(s.omega_limit - 0.5 * s.omega) < 1e-12;
        }
        last_air_combat_step = {};
    };
    for (int32_t i = 0; i < 600; i++)
        fh::add_frames(1, 40);
    fh::fly();
    fh::frame_end = nullptr;
    EXPECT_EQ(violations, 0);
    EXPECT_GT(allied_in_combat, 500) << "the combat model flies them";
    EXPECT_GT(samples[1], 500);
    EXPECT_EQ(enemy_halved + enemy_floor, samples[1]) << "level 0 halves the enemy's limit outside the floor rule";
    EXPECT_FALSE(allied->dead);
    EXPECT_FALSE(enemy->dead);
    forces_type = 10;
}

} // namespace
