// tests/source/drone/dflight_test.cpp
// A headless flight with a mixed mission: every drone is placed at the flight's start and each
// started drone reaches the law of its class once per drone update.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "library/3dvisual/terrain.h"
#include "source/calllog.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/formation.h"
#include "source/drone/notify.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/gamethrd.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"

using namespace skarn;
namespace fh = flight_harness;
using test_support::add_route;
using test_support::make_drone;
using test_support::make_task;

namespace {

// Flies one scripted mission and checks two things: where the start of the flight puts the drones,
// and how often each update law then runs. count_frame, hooked to the frame end, turns the call
// log into one frame_calls entry per frame. The test queues frames and actions on the harness, fly
// runs them, and only then are the recorded counts compared with the number of drones whose delay
// has run out. The hook and the test share frames and last_clock, so both are reset before the
// hook is set.
int32_t road_x(double step) { return (31 << 22) + static_cast<int32_t>(step * (1 << 18)); }
int32_t road_y(double step) { return (30 << 22) + static_cast<int32_t>(step * (1 << 18)); }
constexpr int32_t land_x = (30 << 22) + (4 << 18), land_y = (31 << 22) + (4 << 18);
constexpr int32_t sea = 100 << 20;

// A function that was not logged in the frame has no key in calls; the test reads a missing key as
// 0.
struct frame_calls {
    int32_t clock_before;
    std::map<std::string, int32_t> calls;
};
std::vector<frame_calls> frames;
int32_t last_clock;

void count_frame(fh::trace_line&)
{
    // last_clock still holds the time stored at the end of the previous frame, so it serves as the
    // start of this one; it may move on only after the entry is built.
    frame_calls f{last_clock, {}};
    int64_t total = call_log_total();
    int32_t kept = call_log_count();
    for (int64_t n = fh::frame_first_call; n < total; n++) {
        // The log keeps its newest entries only, so a running call number is shifted by the number
        // dropped. With total 1000 and kept 600, call 400 is entry 0, while call 390 gives -10 and
        // is passed over.
        int64_t index = n - (total - kept);
        if (index >= 0)
            f.calls[call_log_entry(static_cast<int32_t>(index))]++;
    }
    frames.push_back(f);
    last_clock = game_clock_time;
}

TEST(drone_flight, places_the_mission_and_runs_each_started_drone_by_its_law)
{
    file_tree user;
    fh::set_up(user);
    initialise_drone_headers();

    // The first task is the player's: an aircraft flying north over the land.
    drone_record* player_aircraft = make_drone(make_task(1, 6), 453);
    add_route(player_aircraft, {{1, land_x, land_y + 400000, 0, 8000}, {2, land_x, land_y + 1400000, 90000, 8000}});
    drone_record* convoy = make_drone(make_task(1, 1));
    set_drone_formation_type(convoy, 3);
    add_route(convoy, {{1, road_x(2), road_y(7.5), 0, 4000}, {2, road_x(12), road_y(7.5), 0, 4000}});
    drone_record* heli = make_drone(make_task(1, 1), 64);
    add_route(heli, {{1, sea, sea, 300000, 20000}, {2, sea + 4000000, sea, 300000, 20000}});
    heli->first_waypoint->delay_time = 2000;
    drone_record* artillery = make_drone(make_task(2, 10), 204, 0, 0, 0);
    add_route(artillery, {{1, land_x, land_y, 0, 500}, {2, land_x + 90000, land_y, 0, 500}});
    drone_record* fort = make_drone(make_task(2, 20), 214);
    add_route(fort, {{1, land_x + 50000, land_y, 0, 500}, {2, land_x + 90000, land_y + 9000, 0, 500}});
    drone_record* cargo = make_drone(make_task(1, 1), 222);
    add_route(cargo, {{1, land_x, land_y + 200000, 0, 8000}, {2, land_x, land_y + 900000, 90000, 8000}});
    cargo->cargo_type = 1;
    // The soldier shares the cargo aircraft's task, and its onboard_type equals that aircraft's
    // cargo_type; the start must then enter it in the aircraft's notify list.
    drone_record* soldier = make_drone(cargo->task, 640);
    soldier->onboard_type = 1;
    soldier->notify_type = notify_landed;
    add_route(soldier, {{1, land_x, land_y + 200000, 0, 0}, {2, land_x, land_y + 201000, 0, 0}});
    drone_record* fighter = make_drone(make_task(2, 2), 225);
    add_route(fighter, {{1, sea, sea + 900000, 900000, 90000}, {2, sea + 9000000, sea, 900000, 90000}});
    fighter->first_waypoint->delay_time = 4000;
    ASSERT_EQ(convoy->drone_class, 3);
    ASSERT_EQ(heli->drone_class, 1);
    ASSERT_EQ(fighter->drone_class, 2);
    ASSERT_EQ(soldier->drone_class, 9);

    frames.clear();
    last_clock = 0;
    fh::frame_end = count_frame;
    fh::add_frames(3, 10);
    fh::add_action([&] {
        // After the start: the placements.
        EXPECT_EQ(convoy->position.x, road_x(2));
        EXPECT_EQ(convoy->position.z, get_terrain_elevation(road_x(2), road_y(7.5)));
        EXPECT_TRUE(convoy->flags & drone_flag_column);
        int32_t k = 0;
        // Heading east: a member's place behind the leader lies to the west of the start.
        for (drone_record* m = convoy->first_member; m; m = get_next_simple_drone(m), k++) {
            // The member list runs backwards through the formation: k = 0 is entry 15 and k = 14
            // is entry 1. Entry 0 is the leader, which is why 15 members are expected.
            EXPECT_NEAR(m->position.x, road_x(2) + formations[3]->members[15 - k].dy, 1) << k;
            EXPECT_NEAR(m->position.y, road_y(7.5), 1) << k;
        }
        EXPECT_EQ(k, 15);
        EXPECT_EQ(heli->position.z, 300000 - get_drone_vertical_offset(64));
        EXPECT_EQ(heli->start_time, 2000);
        EXPECT_EQ(artillery->speed, 0);
        EXPECT_EQ(cargo->notify_list[0], soldier);
    });
    for (int32_t i = 0; i < 300; i++)
        fh::add_frames(1, 40);
    int32_t artillery_x = 0, fort_x = 0;
    // The locals are filled while fly runs, from positions after the 300 frames; both vehicles
    // must still stand on their first waypoint.
    fh::add_action([&] {
        artillery_x = artillery->position.x;
        fort_x = fort->position.x;
    });
    fh::fly();
    ASSERT_GT(frames.size(), 250u);
    EXPECT_GE(game_clock_time, 12000);
    EXPECT_EQ(artillery_x, land_x);
    EXPECT_EQ(fort_x, land_x + 50000);
    int32_t checked = 0;
    for (const frame_calls& f : frames) {
        auto count = [&f](const char* name) {
            auto it = f.calls.find(name);
            return it == f.calls.end() ? 0 : it->second;
        };
        int32_t updates = count("update_drones");
        if (!updates)
            continue;
        // Skip the frames in which a start tick falls.
        bool edge = false;
        // For the start at 2000 this drops frames with clock_before from 1920 to 2040, where the
        // new drone may or may not be counted yet.
        for (int32_t start : {2000, 4000})
            edge = edge || (f.clock_before <= start + 40 && f.clock_before + 80 >= start);
        if (edge)
            continue;
        // One air update is expected from the beginning; the helicopter adds one after 2000 and
        // the fighter one after 4000, so a frame starting at 3000 expects 2 per drone update.
        int32_t air = 1 + (f.clock_before > 2000) + (f.clock_before > 4000);
        EXPECT_EQ(count("update_air_drone"), air * updates) << f.clock_before;
        EXPECT_EQ(count("update_ground_drone"), updates) << f.clock_before;
        EXPECT_EQ(count("update_human"), updates) << f.clock_before;
        checked++;
    }
    // Guards against a pass in which nearly every frame was skipped.
    EXPECT_GT(checked, 200);
}

} // namespace
