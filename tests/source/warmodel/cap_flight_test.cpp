// tests/source/warmodel/cap_flight_test.cpp
// A combat air patrol intercept in a headless flight over the fixture island: an allied patrol
// pair on its racetrack over allied sea covered by a radar drone of shape 46; an enemy aircraft
// flies in at 5,000 ft, enters the cover beyond the fighters' own attention range and is handed
// to a fighter by ground control. Then it dives below the floor and turns away. Whether the
// fighter holds on to an intruder beyond its attention range belongs to the target lock, which
// breaks such an attack off at its next check; where the fighter does hold on, it flies to where
// the intruder was last seen and takes it again or gives up by the patrol's rule (the CAP
// system's own tests pin that chase step by step). Traced once a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "library/3dvisual/mobile.h"
#include "library/maths/trig.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/gameplay/gameplay.h"
#include "source/warmodel/cap.h"
#include "source/warmodel/ewr.h"
#include "source/warmodel/warmodel.h"
#include "source/weapons/weapons.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"

using namespace skarn;
namespace fh = flight_harness;
using test_support::add_route;
using test_support::make_drone;
using test_support::make_task;

namespace {

constexpr int32_t sector = 1 << 22;
constexpr int32_t feet = 256;
// The player's aircraft waits on the island, far from the patrol.
constexpr int32_t land_x = (30 << 22) + (4 << 18), land_y = (31 << 22) + (4 << 18);
// The radar in the middle of sector (12, 12): its cover ends 54 patches east, x = 75,497,454,
// which the intruder, coming in from sector 19, crosses after some 36 s.
constexpr int32_t radar_x = 12 * sector + sector / 2, radar_y = 12 * sector + sector / 2;
// The patrol flies a type whose top speed is 600 kt; the intruder's type makes 800 kt.
constexpr int32_t fighter_shape = 1066, bandit_shape = 225;
constexpr int32_t fighter_speed = 216000;               // 500 kt
constexpr int32_t bandit_speed = 172800;                // 400 kt
constexpr int32_t bandit_escape_speed = 345600;

enum : int32_t { chase_none, chase_assigned, chase_last_position, chase_retaken, chase_given_up };

struct second {
    int32_t time;
    int32_t bandit_z, floor;
    int32_t target_kind;                                // the first fighter's; 0 none
    bool cap_directed;
    int32_t range;                                      // from the fighter to the bandit
    int32_t listed;                                     // intruders on the allied list
};

TEST(cap_flight, ground_control_hands_the_patrol_an_intruder_beyond_its_own_sight)
{
    file_tree user;
    fh::set_up(user);
    initialise_drone_headers();
    for (int32_t x = 0; x < 64; x++)
        for (int32_t y = 0; y < 64; y++)
            gameplay_data[x][y].side = x < 20 ? 1 : 2;

    drone_record* player_aircraft = make_drone(make_task(1, 6), 453);
    add_route(player_aircraft, {{1, land_x, land_y + 400000, 0, 8000}, {2, land_x, land_y + 1400000, 90000, 8000}});
    drone_record* radar = make_drone(make_task(1, 20), 46, radar_x, radar_y, 0);
    add_route(radar, {{1, radar_x, radar_y, 0}, {2, radar_x, radar_y, 0}});
    task_record* patrol = make_task(1, 15);
    drone_record* fighters[2];
    for (int32_t i = 0; i < 2; i++) {
        const int32_t x = 13 * sector + i * 400000;
        fighters[i] = make_drone(patrol, fighter_shape, x, 11 * sector, 10000 * feet);
        add_route(fighters[i], {{1, x, 11 * sector, 10000 * feet, fighter_speed},
                                {2, x, 11 * sector + 100000, 10000 * feet, fighter_speed},
                                {2, x, 14 * sector, 10000 * feet, fighter_speed}});
    }
    drone_record* bandit = make_drone(make_task(2, 1), bandit_shape, 19 * sector + sector / 2, radar_y, 5000 * feet);
    add_route(bandit, {{1, 19 * sector + sector / 2, radar_y, 5000 * feet, bandit_speed},
                       {2, 2 * sector, radar_y, 5000 * feet, bandit_speed}});

    std::vector<second> trace;
    int32_t entered = -1, assigned = -1, last_position = -1, outcome = chase_none, outcome_time = -1;
    int32_t assigned_range = 0, outcome_range = 0;
    bool outcome_seen = false, outcome_radar = false;
    int32_t fixed[3] = {};
    int32_t last_second = -1;
    fh::add_frames(2, 10);
    fh::add_action([&] {
        bandit->flags &= ~drone_flag_armed;             // it only flies
    });
    fh::frame_end = [&](fh::trace_line&) {
        drone_record* f = fighters[0];
        target_handle* t = f->target;
        const int32_t floor = get_allied_EWR_floor(bandit->position.x, bandit->position.y);
        const int32_t range = get_approx_3d_range(bandit->position.x - f->position.x,
                                                  bandit->position.y - f->position.y,
                                                  bandit->position.z - f->position.z);
        if (entered < 0 && floor != no_radar_cover && bandit->position.z > floor)
            entered = game_clock_time;
        const bool directed = (f->flags & drone_flag_cap_target) != 0;
        // Once a fighter is after it the intruder dives to 100 ft, 1,000 ft a second, and stays
        // there (the test holds it down: the drone's own flight keeps a safe height over the sea).
        if (assigned >= 0 && bandit->position.z > 100 * feet)
            set_mobile_object(&bandit->object, bandit->position.x, bandit->position.y,
                              std::max(100 * feet, bandit->position.z - 1000 * feet));
        if (assigned < 0 && t == &bandit->own_handle && directed) {
            assigned = game_clock_time;
            assigned_range = range;
            // Away east at full speed, low.
            for (waypoint_record* w = bandit->first_waypoint; w; w = w->next) {
                w->z = 300 * feet;
                w->x = 40 * sector;
                w->speed = bandit_escape_speed;
            }
        }
        if (assigned >= 0 && last_position < 0 && t && t->type == target_kind_fixed_point && directed) {
            last_position = game_clock_time;
            std::memcpy(fixed, t->position, sizeof(fixed));
        }
        if (last_position >= 0 && outcome == chase_none && !(t && t->type == target_kind_fixed_point)) {
            outcome = t == &bandit->own_handle ? chase_retaken : chase_given_up;
            outcome_time = game_clock_time;
            outcome_range = range;
            outcome_seen = bandit->position.z > floor;
            target_handle* covering = get_allied_EWR(bandit->position.x, bandit->position.y);
            outcome_radar = covering && get_target_status(covering) == 0;
        }
        if (game_clock_time / 200 != last_second) {
            last_second = game_clock_time / 200;
            trace.push_back({game_clock_time, bandit->position.z, floor, t ? t->type : 0, directed, range, allied_target_count});
        }
    };
    for (int32_t i = 0; i < 700; i++)
        fh::add_frames(1, 200);
    fh::fly();
    fh::frame_end = nullptr;

    std::string lines;
    for (const second& s : trace) {
        char line[128];
        std::snprintf(line, sizeof(line), "%6d s  bandit %7d  floor %10d  target %d%s  range %9d  listed %d\n",
                      s.time / 200, s.bandit_z, s.floor, s.target_kind, s.cap_directed ? " (CAP)" : "", s.range,
                      s.listed);
        lines += line;
    }
    SCOPED_TRACE(lines);
    ASSERT_GE(entered, 0) << "the intruder enters the cover";
    ASSERT_GE(assigned, 0) << "a fighter is sent after it";
    EXPECT_LE(assigned - entered, cap_scan_interval + 200);
    EXPECT_GT(assigned_range, fighters[0]->attention_level) << "taken from radar, not seen by itself";
    EXPECT_FALSE(fighters[0]->dead);
    if (last_position < 0)
        return;                                         // the lock broke the attack off
    EXPECT_LT(fixed[2], 500 * feet) << "lost below the floor";
    ASSERT_NE(outcome, chase_none) << "the chase ends";
    EXPECT_GT(outcome_time, last_position);
    // The reach is 1.5 times the range of the weapon the fighter chose, somewhere between those
    // of its shortest and its longest air weapon.
    int64_t shortest = 0, longest = 0;
    for (const drone_weapon_slot& slot : fighters[0]->weapon_slots) {
        if (slot.weapon_type <= 0 || slot.weapon_type >= weapon_name_count || !weapons_data[slot.weapon_type].max_range)
            continue;
        const int64_t reach = int64_t{weapons_data[slot.weapon_type].max_range} * 3 / 2;
        shortest = shortest ? std::min(shortest, reach) : reach;
        longest = std::max(longest, reach);
    }
    if (outcome == chase_retaken) {
        EXPECT_TRUE(outcome_seen || (outcome_radar && outcome_range < longest)) << outcome_range;
    } else {
        EXPECT_FALSE(outcome_seen);
        EXPECT_TRUE(!outcome_radar || outcome_range >= shortest) << outcome_range;
        EXPECT_EQ(fighters[0]->flags & drone_flag_cap_target, 0u);
    }
}

} // namespace
