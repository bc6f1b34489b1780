// tests/source/weapons/rounds_flight_test.cpp
// Headless flights over the fixture island with rounds in the air: allied and enemy tanks of one
// battle cell fire their Tank Guns at each other through the drones' own firing, and the test
// launches gun rounds of its own high over the map, one towards the map's east edge and one
// northwards. Every ballistic round ends at its impact time; the test's rounds fly straight and
// end at the edge or of age. Two flights back to back trace the same, and nothing of a flight
// (round, count or allocation) outlives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/gameloop.h"
#include "source/weapons/rounds.h"
#include "source/weapons/weapons.h"
#include "tests/support/battle_lines.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"

using namespace skarn;
namespace fh = flight_harness;
using test_support::add_route;
using test_support::make_drone;
using test_support::make_task;

namespace {

constexpr int32_t front_x = test_support::battle_front_x;
constexpr int32_t allied_y = test_support::battle_allied_y;
constexpr int32_t gun = 1;              // a drone's machine gun: unguided, flies along its axis
constexpr int32_t map_top = 0x0FFFFFFF;
constexpr int32_t high = 8000 * 256;

// A viewpoint at the place whose forward axis is east (x) or north (y).
viewpoint facing(int32_t x, int32_t y, int32_t z, bool east)
{
    viewpoint v{};
    v.x = x;
    v.y = y;
    v.z = z;
    if (east) {
        v.matrix[1] = -q31_one;     // right: south
        v.matrix[3] = q31_one;      // forward: east
    } else {
        v.matrix[0] = q31_one;
        v.matrix[4] = q31_one;
    }
    v.matrix[8] = q31_one;
    return v;
}

// One of the test's own rounds as it was launched and as it was last seen.
struct built_round {
    weapon_round* round = nullptr;
    int32_t launch_time = 0;
    viewpoint from{};
    bool east = false;
    bool gone = false;
    int32_t last_x = 0, last_y = 0, last_z = 0, last_seen = 0, gone_at = 0;
    int32_t off_line = 0, backwards = 0;
};

struct flight_result {
    std::vector<std::string> trace;
    int32_t shots = 0;                  // rounds the tanks' loads lost
    int32_t ballistic_seen = 0;
    int32_t ballistic_late = 0;         // still in flight a step after its impact time
    int32_t ballistic_early = 0;        // gone before its impact time
    int32_t inconsistent_counts = 0;    // number_active_rounds against the slots in use
    int32_t leftover_at_start = 0;      // rounds at the first frame not launched in this flight
    std::vector<built_round> built;
};

bool alive(const built_round& b)
{
    return b.round->type != 0 && b.round->launch_time == b.launch_time;
}

flight_result fly_battle()
{
    flight_result result;
    fh::restart();
    random_number_seed = 0x2545F491u;
    drone_record* player = make_drone(make_task(1, 6), 453);
    add_route(player, {{1, front_x, allied_y - 400000, 0, 8000}, {2, front_x, allied_y - 1400000, 90000, 8000}});
    std::vector<drone_record*> player_side =
        test_support::make_battle_line(1, 90, allied_y, test_support::battle_leg);
    std::vector<drone_record*> enemy_side =
        test_support::make_battle_line(2, 54, test_support::battle_enemy_y, -test_support::battle_leg);
    std::vector<drone_record*> tanks = player_side;
    tanks.insert(tanks.end(), enemy_side.begin(), enemy_side.end());
    std::vector<int32_t> loads;
    for (drone_record* d : tanks)
        loads.push_back(d->weapon_slots[1].load);

    // Ballistic rounds by slot and launch time: their impact times, and whether seen last frame.
    std::map<std::pair<int32_t, int32_t>, int32_t> ballistic;
    bool first_frame = true;
    fh::frame_end = [&](fh::trace_line&) {
        for (size_t i = 0; i < tanks.size(); i++) {
            const int32_t load = tanks[i]->weapon_slots[1].load;
            if (load < loads[i])
                result.shots += loads[i] - load;
            loads[i] = load;
        }
        int32_t in_use = 0;
        std::map<std::pair<int32_t, int32_t>, int32_t> now;
        std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t>> rounds;
        for (int32_t i = 0; i < max_rounds_in_flight; i++) {
            const weapon_round& r = rounds_in_flight[i];
            if (r.type == 0)
                continue;
            in_use++;
            if (first_frame && r.launch_time > game_clock_time)
                result.leftover_at_start++;
            rounds.emplace_back(r.launch_time, r.type, r.viewpoint.x, r.viewpoint.y, r.viewpoint.z,
                                r.words.balistic.impact_time);
            if (weapons_data[r.type].round_class == 3) {
                now[{i, r.launch_time}] = r.words.balistic.impact_time;
                if (!ballistic.count({i, r.launch_time}))
                    result.ballistic_seen++;
            }
        }
        first_frame = false;
        if (in_use != number_active_rounds)
            result.inconsistent_counts++;
        // A ballistic round ends in the first step at or after its impact time.
        for (const auto& [key, impact] : ballistic) {
            const bool still = now.count(key) != 0;
            if (still && impact <= game_clock_time - frame_ticks)
                result.ballistic_late++;
            if (!still && impact > game_clock_time)
                result.ballistic_early++;
        }
        ballistic = now;
        for (built_round& b : result.built) {
            if (b.gone)
                continue;
            if (!alive(b)) {
                b.gone = true;
                b.gone_at = game_clock_time;
                continue;
            }
            const viewpoint& v = b.round->viewpoint;
            const int32_t across = b.east ? v.y - b.from.y : v.x - b.from.x;
            const int32_t along = b.east ? v.x - b.last_x : v.y - b.last_y;
            if (std::abs(across) > 1 || std::abs(v.z - b.from.z) > 1)
                b.off_line++;
            if (along < 0)
                b.backwards++;
            b.last_x = v.x;
            b.last_y = v.y;
            b.last_z = v.z;
            b.last_seen = game_clock_time;
        }
        std::sort(rounds.begin(), rounds.end());
        char line[96];
        std::snprintf(line, sizeof(line), "%6d count %d max %d shots %d:", game_clock_time, number_active_rounds,
                      max_active_rounds, result.shots);
        std::string text = line;
        for (const auto& [launched, type, x, y, z, impact] : rounds) {
            std::snprintf(line, sizeof(line), " %d@%d(%d,%d,%d)%d", type, launched, x, y, z, impact);
            text += line;
        }
        result.trace.push_back(text);
    };
    auto launch_own = [&](int32_t x, int32_t y, bool east) {
        built_round b;
        b.from = facing(x, y, high, east);
        b.east = east;
        // Built without the tank's drone, the round takes none of its velocity and keeps its line.
        b.round = launch_round(construct_simple_weapon(gun, &b.from, &player_side[0]->own_handle, 0, nullptr));
        ASSERT_NE(b.round, nullptr);
        b.launch_time = b.round->launch_time;
        b.last_x = x;
        b.last_y = y;
        result.built.push_back(b);
    };
    fh::add_frames(3, 10);
    fh::add_action([&] {
        launch_own(map_top - 300000, allied_y, true);
        launch_own(front_x, allied_y - (2 << 22), false);
    });
    for (int32_t i = 0; i < 240; i++)
        fh::add_frames(1, 40);
    // The last frame launches a round that is still flying when the flight ends.
    fh::add_action([&] { launch_own(front_x, allied_y, false); });
    fh::add_frames(1, 40);
    fh::fly();
    return result;
}

TEST(rounds_flight, tanks_shells_end_at_impact_and_built_rounds_fly_straight_to_the_edge_or_of_age)
{
    file_tree user;
    fh::set_up(user);
    initialise_drone_headers();
    ASSERT_EQ(weapons_data[58].round_class, 3) << "the Tank Gun fires shells";
    ASSERT_EQ(weapons_data[gun].round_class, 1);

    const flight_result first = fly_battle();
    std::string shown;
    for (size_t i = 0; i < first.trace.size(); i += 25)
        shown += first.trace[i] + "\n";

    EXPECT_GT(first.shots, 0) << shown;
    EXPECT_EQ(first.ballistic_late, 0) << shown;
    EXPECT_EQ(first.ballistic_early, 0) << shown;
    EXPECT_EQ(first.inconsistent_counts, 0);
    EXPECT_EQ(first.leftover_at_start, 0);
    EXPECT_GE(max_active_rounds, 3) << "the trace carries the highest count";

    ASSERT_EQ(first.built.size(), 3u);
    const weapon_record& w = weapons_data[gun];
    for (const built_round& b : first.built) {
        EXPECT_EQ(b.off_line, 0) << b.east;
        EXPECT_EQ(b.backwards, 0) << b.east;
    }
    // East: off the map's edge well before its age runs out.
    const built_round& east = first.built[0];
    EXPECT_TRUE(east.gone);
    EXPECT_LT(east.gone_at - east.launch_time, w.flight_time);
    EXPECT_GT(int64_t{east.last_x} + w.speed / 2, map_top) << "it was a step from the edge";
    // North: of age, after flying its whole life along its axis.
    const built_round& north = first.built[1];
    EXPECT_TRUE(north.gone);
    EXPECT_LE(north.last_seen - north.launch_time, w.flight_time);
    EXPECT_GT(north.gone_at - north.launch_time, w.flight_time);
    EXPECT_GT(north.last_y - north.from.y, w.speed) << "more than a second of flight";
    // The last one flies on when the flight ends.
    EXPECT_FALSE(first.built[2].gone);
    EXPECT_TRUE(alive(first.built[2]));

    // The same mission again: nothing of the first flight is left, and it flies the same.
    destroy_all_tasks();
    const flight_result second = fly_battle();
    EXPECT_EQ(second.leftover_at_start, 0);
    ASSERT_EQ(second.trace.size(), first.trace.size());
    for (size_t i = 0; i < first.trace.size(); i++)
        ASSERT_EQ(second.trace[i], first.trace[i]) << "frame " << i;
    EXPECT_EQ(second.shots, first.shots);

    // The rounds still in flight go with the next flight's start; the mission is freed.
    initialise_weapons();
    EXPECT_EQ(number_active_rounds, 0);
    for (const weapon_round& r : rounds_in_flight)
        ASSERT_EQ(r.type, 0);
    destroy_all_tasks();
}

} // namespace
