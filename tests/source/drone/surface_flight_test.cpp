// tests/source/drone/surface_flight_test.cpp
// A headless flight of 300 s over the fixture island: a convoy on the road turning off it, a
// looping patrol, a train, a circling ship and a fighter shot down at 5,000 ft. Every frame each
// drone keeps within its turn and speed limits, stays on the map and is linked in the mobile
// list of its own sector.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/terrain.h"
#include "source/calllog.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/ground.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"
#include "tools/datagen/features.h"

using namespace skarn;
namespace fh = flight_harness;
using test_support::add_route;
using test_support::make_drone;
using test_support::make_task;

namespace {

// The test lays out routes, hooks a check onto the end of every frame, flies the queued frames and
// then looks at where the drones ended up. Breaches are counted in findings during the flight and
// judged afterwards, so one bad frame does not flood the output. The hook and the queued action
// work on the test's locals by reference, so they must be set before fh::fly() and used while
// those locals live.
constexpr int32_t step_units = 1 << 18;
// A sector is 1 << 22 units wide, which makes 16 steps. road_x(8) is therefore the middle of the
// road's sector, 2097152 units from its edge.
int32_t road_x(double step) { return (datagen::island_road.sx << 22) + static_cast<int32_t>(step * step_units); }
int32_t road_y(double step) { return (datagen::island_road.sy << 22) + static_cast<int32_t>(step * step_units); }
constexpr int32_t land_x = (30 << 22) + (4 << 18), land_y = (31 << 22) + (4 << 18);
// This is 25 << 22, the corner of sector 25 on either axis.
constexpr int32_t sea = 100 << 20;
constexpr int32_t kt = 432;

// heading holds the value of the frame before, from which the hook works out the turn made since.
struct watched {
    drone_record* drone;
    double turn_rate;           // binary angle per second
    int32_t max_speed;
    uint32_t heading;
};

struct findings {
    int32_t frames = 0, off_map = 0, wrong_sector = 0, too_fast = 0, turned_too_far = 0;
    std::string first;
};

// The text is kept for the first breach of the whole flight; later ones just raise their own
// counter. If a turn breach comes before a speed breach, a failing speed check also prints the
// turn text.
void note(findings& f, int32_t& counter, const std::string& what)
{
    if (!counter++ && f.first.empty())
        f.first = what;
}

TEST(surface_flight, vehicles_trains_ships_and_a_falling_fighter_keep_their_limits_for_300_seconds)
{
    file_tree user;
    fh::set_up(user);
    initialise_drone_headers();

    // The player's drone is flown but not checked: it is neither in limits nor in all.
    drone_record* player = make_drone(make_task(1, 6), 453);
    add_route(player, {{1, land_x, land_y + 400000, 0, 8000}, {2, land_x, land_y + 1400000, 90000, 8000}});
    // The convoy along the road, then off it northwards over the flat land.
    drone_record* convoy = make_drone(make_task(1, 1));
    set_drone_formation_type(convoy, 3);
    add_route(convoy, {{1, road_x(4), road_y(7.5), 0, 20 * kt},
                       {2, road_x(8), road_y(7.5), 0, 20 * kt},
                       {2, road_x(8), road_y(8.5), 0, 20 * kt}});
    drone_record* patrol = make_drone(make_task(1, 21), 68);
    add_route(patrol, {{1, land_x, land_y, 0, 15 * kt},
                       {2, land_x + 150000, land_y, 0, 15 * kt},
                       {2, land_x + 150000, land_y + 150000, 0, 15 * kt}});
    drone_record* train = make_drone(make_task(1, 1), 523);
    set_drone_formation_type(train, 58);
    add_route(train, {{1, land_x + 300000, land_y, 0, 25 * kt}, {2, land_x + 300000, land_y + 1500000, 0, 25 * kt}});
    drone_record* ship = make_drone(make_task(1, 1), 130);
    constexpr int32_t leg = 2000 * 256;
    add_route(ship, {{1, sea, sea, 0, 20 * kt},
                     {2, sea + leg, sea, 0, 20 * kt},
                     {2, sea + leg, sea + leg, 0, 20 * kt},
                     {2, sea, sea + leg, 0, 20 * kt}});
    drone_record* fighter = make_drone(make_task(2, 2), 225);
    add_route(fighter, {{1, sea + 4000000, sea, 5000 * 256, 400 * kt}, {2, sea + 9000000, sea, 5000 * 256, 400 * kt}});
    // The limits below are chosen by kind of drone, so the test stops here if a formation or shape
    // gives another class.
    ASSERT_EQ(convoy->drone_class, 3);
    ASSERT_EQ(train->drone_class, 8);
    ASSERT_EQ(ship->drone_class, 7);
    ASSERT_TRUE(convoy->first_member && train->first_member);

    // The ship's limits are read from its type's row, the first entry for turning and half the
    // fifth for speed, so they follow a change to the table.
    const int32_t* ship_row = water_drone_characteristics[get_drone_header_ship_type(130)];
    // 0x20000000 is an eighth of the 32-bit circle, 45 degrees per second.
    std::vector<watched> limits = {
        {convoy, 0x20000000, 20 * kt, 0},
        {patrol, 0x20000000, 15 * kt, 0},
        {train, 0x20000000, 25 * kt, 0},
        {ship, static_cast<double>(ship_row[0]), ship_row[4] / 2, 0},
    };
    std::vector<drone_record*> all;
    for (drone_record* d : {convoy, patrol, train, ship, fighter}) {
        all.push_back(d);
        // Formation members are checked for their place on the map but not for turn or speed,
        // which limits holds for the leaders.
        for (drone_record* m = d->first_member; m; m = get_next_simple_drone(m))
            all.push_back(m);
    }
    findings f;
    bool started = false;
    int32_t blown = 0;
    std::string at;
    fh::frame_end = [&](fh::trace_line& line) {
        f.frames++;
        int64_t total = call_log_total();
        int32_t kept = call_log_count();
        for (int64_t n = fh::frame_first_call; n < total; n++) {
            // The log keeps its newest entries. With 500 calls made and 100 kept, call 430 is
            // entry 30, while call 390 gives -10 and counts as an empty text.
            int64_t index = n - (total - kept);
            const char* entry = index >= 0 ? call_log_entry(static_cast<int32_t>(index)) : "";
            // The 21 characters are the function's name, so the arguments after it do not matter
            // here.
            if (std::strncmp(entry, "blow_up_mobile_object", 21) == 0) {
                blown++;
                at = entry;
            }
        }
        // delta_time is a fraction of 2147483647, so a full value at an accelerated_time of 2
        // counts as two seconds.
        double seconds = line.delta_time / 2147483647.0 * line.accelerated_time;
        for (watched& w : limits) {
            drone_record* d = w.drone;
            // The first frame has no earlier heading to compare with, since the table starts at 0.
            if (started) {
                // The unsigned difference wraps, so a turn across north stays small: from
                // 0xFFFFFFF0 to 0x10 is 32.
                int32_t turned = std::abs(static_cast<int32_t>(d->heading - w.heading));
                if (turned > w.turn_rate * seconds + 2)
                    note(f, f.turned_too_far, "turn " + std::to_string(turned));
            }
            w.heading = d->heading;
            if (d->speed < 0 || d->speed > w.max_speed)
                note(f, f.too_fast, "speed " + std::to_string(d->speed));
        }
        started = true;
        for (drone_record* d : all) {
            if (d->position.x < 0 || d->position.x > 0x0FFFFFFF || d->position.y < 0 || d->position.y > 0x0FFFFFFF)
                note(f, f.off_map, "off the map");
            if (d == fighter && (fighter->object.flags & instance_destroyed))
                continue;       // a wreck leaves the map's lists when it hits
            // Sectors are numbered from 1, column * 64 + row + 1, so column 25, row 25 is 1626.
            // That leaves 0 for a drone in no sector's list.
            int32_t sector = (d->position.x >> 22) * 64 + (d->position.y >> 22) + 1;
            if (d->object.map_list != sector)
                note(f, f.wrong_sector, "sector of drone class " + std::to_string(d->drone_class));
        }
    };
    fh::add_frames(3, 10);
    fh::add_action([&] {
        // A failed ASSERT leaves just this lambda; the flight goes on with the fighter alive.
        ASSERT_GT(fighter->position.z, 4900 * 256);
        kill_drone(fighter);
    });
    // 1500 steps of 40 make 60000, the 300 * 200 the clock must reach.
    for (int32_t i = 0; i < 1500; i++)
        fh::add_frames(1, 40);
    fh::fly();

    EXPECT_GE(game_clock_time, 300 * 200);
    EXPECT_GT(f.frames, 1400);
    EXPECT_EQ(f.turned_too_far, 0) << f.first;
    EXPECT_EQ(f.too_fast, 0) << f.first;
    EXPECT_EQ(f.off_map, 0) << f.first;
    EXPECT_EQ(f.wrong_sector, 0) << f.first;

    // The convoy ends on its last waypoint.
    waypoint_record* last = convoy->first_waypoint->next->next;
    EXPECT_EQ(convoy->current_waypoint, last);
    EXPECT_EQ(convoy->speed, 0);
    EXPECT_LT(distance_2d(convoy->position.x, convoy->position.y, last->x, last->y), 20 * kt);
    // The patrol and the ship keep going round; the train has gone along its line.
    EXPECT_GT(patrol->speed, 0);
    EXPECT_GT(ship->speed, 0);
    EXPECT_GT(train->position.y, land_y + 500000);
    // The fighter blew up once, where it came down.
    EXPECT_EQ(blown, 1);
    // The logged arguments hold the position at the explosion, so finding the final position there
    // also shows that the wreck has not moved since.
    char expected[96];
    std::snprintf(expected, sizeof(expected), "%d %d %d", fighter->position.x, fighter->position.y, fighter->position.z);
    EXPECT_NE(at.find(expected), std::string::npos) << at << " / " << expected;
    EXPECT_EQ(fighter->position.z, get_terrain_elevation(fighter->position.x, fighter->position.y) -
                                       get_drone_vertical_offset(225));
    EXPECT_EQ(fighter->object.map_list, 0);
}

} // namespace
