// tests/source/flight_test.cpp
// Whole flights through the flight thread and the frame loop: the player's route read at the
// start, the pilot's first words, and the reduced flight model flown from the loop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/3dvisual/features.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/random.h"
#include "library/system/keyboard.h"
#include "source/calllog.h"
#include "source/controls.h"
#include "source/drone/drone.h"
#include "source/drone/morv.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/gamethrd.h"
#include "source/models/model.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"
#include "tools/datagen/features.h"
#include "tools/datagen/missions.h"

using namespace skarn;
namespace fh = flight_harness;
namespace ts = test_support;

constexpr int32_t foot = 256;

// The middle of the fixture runway and a point of the sea off the island.
static const int32_t runway_x = static_cast<int32_t>(
    datagen::island_units(datagen::island_runway.sx, (datagen::island_runway.x0 + datagen::island_runway.x1) / 2));
static const int32_t runway_y = static_cast<int32_t>(datagen::island_units(datagen::island_runway.sy, 8));
constexpr int32_t sea_x = 0x4000000, sea_y = 0x4000000;

using fh::calls_named;

struct flight_route : testing::Test {
    file_tree user;
    void SetUp() override { fh::set_up(user); }
    void TearDown() override
    {
        set_user_task(nullptr);
        user_drone = nullptr;
    }

    // The player's task of one drone flying the route, made the user task.
    drone_record* player(const std::vector<ts::route_point>& route, int32_t z)
    {
        destroy_all_tasks();    // the mission before, if any: each case flies a mission of its own
        task_record* task = ts::make_task(1, 6);
        drone_record* drone = ts::make_drone(task, 0, route[0].x, route[0].y, z);
        for (const ts::route_point& p : route)
            ts::add_route(drone, {p});
        set_user_task(task);
        user_drone = drone;
        return drone;
    }
};

TEST_F(flight_route, starts_at_the_first_waypoint_heading_for_the_second_or_north_with_one)
{
    struct {
        const char* what;
        std::vector<ts::route_point> route;
        uint32_t heading;
        int32_t current;        // index of current_waypoint in the route
    } cases[] = {
        {"north-east", {{waypoint_departure, 0x2000000, 0x2000000, 100 * foot}, {waypoint_turning, 0x2100000, 0x2100000, 0}}, 0x20000000u, 1},
        {"south-west, three waypoints", {{waypoint_departure, 0x2000000, 0x2000000, 5000 * foot}, {waypoint_turning, 0x1F00000, 0x1F00000, 0}, {waypoint_landing, 0x2000000, 0x3000000, 0}}, 0xA0000000u, 1},
        {"west", {{waypoint_departure, 0x2000000, 0x2000000, 0}, {waypoint_turning, 0x1000000, 0x2000000, 0}}, 0xC0000000u, 1},
    };
    for (auto& c : cases) {
        fh::restart();
        drone_record* drone = player(c.route, c.route[0].z);
        start_heading = 0x12345678u;
        start_pitch = start_roll = 7;
        fh::add_frames(1, 10);
        fh::fly();
        EXPECT_EQ(start_x, c.route[0].x) << c.what;
        EXPECT_EQ(start_y, c.route[0].y) << c.what;
        EXPECT_EQ(start_z, c.route[0].z) << c.what;
        // Within a step of the arctangent table.
        EXPECT_NEAR(static_cast<double>(static_cast<int32_t>(start_heading - c.heading)), 0.0, 0x10000) << c.what;
        EXPECT_EQ(start_pitch, 0u) << c.what;
        EXPECT_EQ(start_roll, 0u) << c.what;
        waypoint_record* expected = drone->first_waypoint;
        for (int32_t i = 0; i < c.current; i++)
            expected = expected->next;
        EXPECT_EQ(current_waypoint, expected) << c.what;
        EXPECT_EQ(get_current_drone(), drone) << c.what;
    }
}

// A route of one waypoint cannot be flown (the drones' set-up stops the program on it), but the
// start's own reader heads north on it.
TEST_F(flight_route, a_route_of_one_waypoint_starts_heading_north_on_it)
{
    drone_record* drone = player({{waypoint_departure, 0x2345678, 0x1234567, 2500 * foot}}, 2500 * foot);
    start_heading = 0x12345678u;
    do_dataxchg();
    EXPECT_EQ(start_x, 0x2345678);
    EXPECT_EQ(start_y, 0x1234567);
    EXPECT_EQ(start_z, 2500 * foot);
    EXPECT_EQ(start_heading, 0u);
    EXPECT_EQ(current_waypoint, drone->first_waypoint);
}

TEST_F(flight_route, without_a_user_task_the_start_is_left_and_no_waypoint_is_current)
{
    start_x = 11, start_y = 12, start_z = 13;
    start_heading = 0x40000000u;
    fh::add_frames(1, 10);
    fh::fly();
    EXPECT_EQ(current_waypoint, nullptr);
    EXPECT_EQ(start_x, 11);
    EXPECT_EQ(start_z, 13);
    EXPECT_EQ(start_heading, 0x40000000u);
}

TEST_F(flight_route, a_target_waypoint_on_the_fixture_runway_makes_a_runway_destruction_mission)
{
    ASSERT_EQ(get_surface_type(runway_x, runway_y), surface_runway);
    ASSERT_NE(get_surface_type(sea_x, sea_y), surface_runway);
    struct {
        const char* what;
        std::vector<ts::route_point> route;
        int32_t runway_mission;
    } cases[] = {
        {"target on the runway, third", {{waypoint_departure, sea_x, sea_y, 0}, {waypoint_turning, sea_x, runway_y, 0}, {waypoint_target, runway_x, runway_y, 0}, {waypoint_landing, sea_x, sea_y, 0}}, 1},
        {"target on the runway, alone", {{waypoint_target, runway_x, runway_y, 5000 * foot}}, 1},
        {"turning over the runway", {{waypoint_departure, sea_x, sea_y, 0}, {waypoint_turning, runway_x, runway_y, 0}}, 0},
        {"optional target on the runway", {{waypoint_departure, sea_x, sea_y, 0}, {waypoint_optional_target, runway_x, runway_y, 0}}, 0},
        {"target at sea", {{waypoint_departure, runway_x, runway_y, 0}, {waypoint_target, sea_x, sea_y, 0}}, 0},
    };
    for (auto& c : cases) {
        fh::restart();
        drone_record* drone = player(c.route, c.route[0].z);
        EXPECT_EQ(is_a_runway_destruction_mission(drone->first_waypoint), c.runway_mission) << c.what;
        if (c.route.size() < 2)
            continue;           // a route the drones' set-up refuses is not flown
        runway_destroyed = 7;
        fh::add_frames(1, 10);
        fh::fly();
        EXPECT_EQ(runway_destroyed, c.runway_mission ? 0 : 1) << c.what;
    }
    EXPECT_EQ(is_a_runway_destruction_mission(nullptr), 0);
}

// ---- The pilot's first words ----------------------------------------------------------------------

// The seeds from 1 whose first draw of the program's generator % 10 is above 5 and not.
// The seeds whose draw decides each way, after the draws made before it.
static void seeds_of_both_draws(unsigned& speaks, unsigned& silent, int draws_before = 0)
{
    speaks = silent = 0;
    for (unsigned seed = 1; !speaks || !silent; seed++) {
        skarn::srand(seed);
        for (int i = 0; i < draws_before; i++)
            skarn::rand();
        unsigned& kind = skarn::rand() % 10 > 5 ? speaks : silent;
        if (!kind)
            kind = seed;
    }
}

TEST_F(flight_route, the_pilot_speaks_at_a_ground_start_by_the_draw_and_the_radio_at_a_carrier_take_off)
{
    unsigned speaks = 0, silent = 0;
    seeds_of_both_draws(speaks, silent);
    const std::string sample_204 = "204 400 0 0", radio_51 = "-1 51 0 3";
    struct {
        const char* what;
        int32_t type, waypoint_z, drone_z;
        unsigned seed;
        std::vector<std::string> delayed, radio;
    } cases[] = {
        {"ground start, the draw above 5", waypoint_departure, 0, 0, speaks, {sample_204}, {}},
        {"ground start at 9 ft", waypoint_departure, 2559, 0, speaks, {sample_204}, {}},
        {"ground start, the draw 5 or less", waypoint_departure, 0, 0, silent, {}, {}},
        {"10 ft is no ground start", waypoint_departure, 2560, 0, speaks, {}, {}},
        {"carrier take-off on the deck", waypoint_carrier_takeoff, 65 * foot, 65 * foot, speaks, {}, {radio_51}},
        {"carrier take-off at 70 ft", waypoint_carrier_takeoff, 65 * foot, 17920, speaks, {}, {radio_51}},
        {"carrier take-off above 70 ft", waypoint_carrier_takeoff, 65 * foot, 17921, speaks, {}, {}},
        {"carrier take-off under 10 ft, the draw above 5", waypoint_carrier_takeoff, 0, 0, speaks, {sample_204}, {}},
        {"carrier take-off under 10 ft, the draw 5 or less", waypoint_carrier_takeoff, 0, 0, silent, {}, {radio_51}},
    };
    for (auto& c : cases) {
        clear_call_log();
        player({{c.type, runway_x, runway_y, c.waypoint_z}}, c.drone_z);
        skarn::srand(c.seed);
        play_pilot_start_sound();
        EXPECT_EQ(calls_named("play_delayed_sound_effect"), c.delayed) << c.what;
        EXPECT_EQ(calls_named("play_random_radio_sample"), c.radio) << c.what;
    }
    clear_call_log();
    user_drone = nullptr;
    play_pilot_start_sound();
    EXPECT_EQ(call_log_count(), 0) << "no player's drone";
}

// The loop's start says them, once, before the first frame. Nothing before it in the flight's
// start draws from the generator, so the seed given before take-off makes the draw.
TEST_F(flight_route, a_ground_start_flight_begins_with_sample_204_by_the_seeded_draw)
{
    unsigned speaks = 0, silent = 0;
    // The flight start's first export draws the two engines' vibration first.
    seeds_of_both_draws(speaks, silent, 2);
    for (unsigned seed : {speaks, silent}) {
        fh::restart();
        player({{waypoint_departure, runway_x, runway_y, 0}, {waypoint_turning, runway_x, runway_y + 0x100000, 5000 * foot}},
               0);
        skarn::srand(seed);
        fh::add_frames(3, 10);
        std::vector<size_t> heard;
        fh::frame_end = [&](fh::trace_line&) { heard.push_back(calls_named("play_delayed_sound_effect").size()); };
        fh::fly();
        size_t once = seed == speaks ? 1 : 0;
        EXPECT_EQ(heard, std::vector<size_t>(3, once)) << seed;
        EXPECT_EQ(calls_named("play_delayed_sound_effect"), std::vector<std::string>(once, "204 400 0 0")) << seed;
        EXPECT_TRUE(calls_named("play_random_radio_sample").empty()) << seed;
    }
}

TEST_F(flight_route, a_carrier_take_off_flight_starts_with_the_radio_call)
{
    player({{waypoint_carrier_takeoff, sea_x, sea_y, 65 * foot}, {waypoint_turning, sea_x, sea_y + 0x100000, 5000 * foot}},
           65 * foot);
    fh::add_frames(3, 10);
    std::vector<size_t> heard;
    fh::frame_end = [&](fh::trace_line&) { heard.push_back(calls_named("play_random_radio_sample").size()); };
    fh::fly();
    EXPECT_EQ(heard, (std::vector<size_t>{1, 1, 1}));
    EXPECT_EQ(calls_named("play_random_radio_sample"), std::vector<std::string>{"-1 51 0 3"});
    EXPECT_TRUE(calls_named("play_delayed_sound_effect").empty());
}

// ---- The reduced model flown from the loop -----------------------------------------------------------

struct reduced_flight : testing::Test {
    file_tree user;
    int32_t model_before = model_id;
    void SetUp() override { fh::set_up(user); }
    void TearDown() override
    {
        model_id = model_before;
        model_power_input = model_heading_input = model_pitch_input = model_roll_input = 0;
    }
};

// An air start at 5,000 ft over the sea, lever 0.1, a yaw turn of 90 degrees, then a dive into
// the sea, every input set by the script between frames of 0.1 s.
TEST_F(reduced_flight, turns_dives_and_ends_on_the_sea_with_the_3d_instance_along)
{
    model_id = 0;
    // 3,000 ft short of a sector's edge, which the dive crosses.
    const int32_t start_east = sea_x - 3000 * foot;
    ASSERT_EQ(get_terrain_elevation(start_east, sea_y), 0);
    // The flight's set-up rebuilds the aircraft's object on this viewpoint and starts the model
    // where it is: an air start.
    setup_morv_drone();
    model_vp->x = start_east;
    model_vp->y = sea_y;
    model_vp->z = 5000 * foot;
    start_heading = 0;
    model_power_input = model_heading_input = model_pitch_input = model_roll_input = 0;

    struct sample {
        int32_t airspeed, heading, pitch;
        double altitude;
        int32_t x, y, z;            // the 3D instance's world position
        bool instance_on_model;
        bool in_own_sector_list;    // of the mobile-object map
    };
    std::vector<sample> trace;
    fh::frame_end = [&](fh::trace_line& t) {
        sample s{model_airspeed, model_heading, model_pitch, model_barometric_altitude,
                 model_3d->world->x, model_3d->world->y, model_3d->world->z, model_3d->world == model_vp,
                 model_3d->map_list == (model_3d->world->x >> 22) * map_sectors + (model_3d->world->y >> 22) + 1};
        t.fields = {std::to_string(s.airspeed), std::to_string(s.heading), std::to_string(s.pitch),
                    std::to_string(s.altitude)};
        trace.push_back(s);
    };
    auto frames = [](int32_t n) { fh::add_frames(n, 20); };
    fh::add_frames(3, 10);      // the first frames pass no time
    fh::add_action([] { model.controls.throttle_lever_1 = 0.1; });
    frames(20);
    const size_t level_end = 3 + 20;
    // The stick and pedals go through the control input: a held key keeps its axis where it is.
    constexpr int32_t scan_x = 0x2D, scan_up = 0x48, released = 0x80;
    fh::add_action([] { key_heading = -0x7FFFFFFF; windows_key_int(scan_x); });    // yaws right at pi/4 rad/s
    frames(20);
    fh::add_action([] { windows_key_int(scan_x | released); key_heading = 0; });
    frames(2);
    const size_t turn_end = level_end + 20 + 2;
    fh::add_action([] { key_pitch = -0x7FFFFFFF; windows_key_int(scan_up); });    // full stick forward: pi/2 rad/s down
    frames(5);
    fh::add_action([] { windows_key_int(scan_up | released); key_pitch = 0; });
    frames(7);
    const size_t dive_start = turn_end + 12;
    frames(200);                // 283 ft/s down from some 4,900 ft: the sea in about 17 s
    fh::fly();

    ASSERT_EQ(trace.size(), dive_start + 200);
    ASSERT_EQ(fh::waits_left_open, 0);
    for (size_t i = 0; i < trace.size(); i++) {
        ASSERT_TRUE(trace[i].instance_on_model) << i;
        ASSERT_TRUE(trace[i].in_own_sector_list) << i;
    }
    EXPECT_LT(trace[2].x, sea_x);
    EXPECT_GT(trace.back().x, sea_x) << "into the next sector";
    EXPECT_EQ(fh::trace[3].model_frame_times, std::vector<double>{0.1});

    // Level: the lever's 400 ft/s as equivalent knots at 5,000 ft, northbound.
    const sample& level = trace[level_end - 1];
    EXPECT_NEAR(trace[2].altitude, 5000.0 * foot, 1.0) << "the air start";
    EXPECT_NEAR(level.altitude, 5000.0 * foot, 1.0);
    EXPECT_EQ(level.heading, 0);
    EXPECT_EQ(level.pitch, 0);
    EXPECT_GT(level.airspeed, 200);
    EXPECT_LT(level.airspeed, 237);             // below the true 237 kt in the thinner air
    EXPECT_EQ(level.x, trace[2].x);
    EXPECT_NEAR(level.y - trace[2].y, 400.0 * 2.0 * foot, 5.0 * foot) << "two seconds at 400 ft/s";

    // The turn: 90 degrees in two seconds, then eastbound at the same height.
    const sample& turned = trace[turn_end - 2];     // the input off a frame before
    EXPECT_NEAR(turned.heading / 11930465.0, 90.0, 0.5);
    for (size_t i = level_end; i < turn_end - 2; i++)
        EXPECT_GE(trace[i].heading, trace[i - 1].heading) << i;
    const sample& east = trace[turn_end - 1];
    EXPECT_NEAR(east.x - turned.x, 400.0 * 0.1 * foot, 0.5 * foot);
    EXPECT_NEAR(east.y, turned.y, 2);
    EXPECT_NEAR(east.altitude, 5000.0 * foot, 1.0);
    EXPECT_EQ(east.airspeed, level.airspeed);

    // The push over: 45 degrees down in half a second, the heading kept.
    const sample& pushed = trace[dive_start - 1];
    EXPECT_NEAR(pushed.pitch / 11930465.0, -45.0, 0.5);
    EXPECT_NEAR(pushed.heading / 11930465.0, 90.0, 0.5);
    EXPECT_LT(pushed.altitude, east.altitude);

    // The dive: down every frame to the sea, the instance going with it, then on the surface.
    size_t sea = 0;
    for (size_t i = dive_start; i < trace.size(); i++) {
        EXPECT_LE(trace[i].altitude, trace[i - 1].altitude) << i;
        EXPECT_GT(trace[i].x, trace[i - 1].x - 1) << i;
        if (!sea && trace[i].altitude == 0.0)
            sea = i;
    }
    ASSERT_NE(sea, 0u) << "reaches the sea";
    EXPECT_NEAR(static_cast<double>(sea - dive_start) * 0.1, 4900.0 / 283.0, 1.5);
    const sample& end = trace.back();
    EXPECT_EQ(end.altitude, 0.0);
    EXPECT_EQ(end.z, 0);
    EXPECT_EQ(get_terrain_elevation(end.x, end.y), 0) << "on the sea";
    EXPECT_GT(end.airspeed, level.airspeed) << "the same 400 ft/s in the denser air";
    EXPECT_GT(end.x, east.x + 4000 * foot);
}
