// tests/source/radar/radar_flight_test.cpp
// The radar in a whole headless flight over the fixture island: the player's aircraft at
// 10,000 ft south of the island, northbound, two enemy jets 20 nm ahead coming the other way. R
// twice switches the radar on; 5 s later it operates and both jets come into the air file
// within a sweep. One is designated: STT fills current_target every step. It drops behind the
// island's hills and the lock ends 100 ticks after it was last seen, RWS back. In MAP the
// island's ground objects come into the ground file. The next flight starts with empty files
// and no lock.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/mobile.h"
#include "library/maths/matrix.h"
#include "source/avionics/hud/hud.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/models/model.h"
#include "source/radar/aaradar.h"
#include "source/radar/agradar.h"
#include "source/radar/radar.h"
#include "source/weapons/targets.h"
#include "tests/source/radar/radar_fixture.h"
#include "tests/support/flight_harness.h"
#include "tests/support/intercept_flight.h"
#include "tests/support/mission_builder.h"
#include "tools/datagen/terrain.h"

using namespace skarn;
namespace fh = flight_harness;
namespace ts = test_support;

namespace {

using namespace intercept_flight;

// The file lookups of the radar halves' own tests.
using radar_test::radar_scene;

int32_t tracked_ground_objects()
{
    int32_t n = 0;
    for (const ground_radar_target_entry& e : ground_radar_target_data)
        n += e.state == 1 && e.ground_object;
    return n;
}

struct radar_flight : testing::Test {
    file_tree user;

    void SetUp() override { fh::set_up(user); }
    void TearDown() override
    {
        destroy_all_tasks();
        set_user_task(nullptr);
        user_drone = nullptr;
        hud_mode = 0;
    }
};

} // namespace

TEST_F(radar_flight, finds_locks_and_loses_two_jets_maps_the_island_and_starts_clear_next_flight)
{
    fh::restart();
    destroy_all_tasks();
    auto_radar_on = 0;
    drone_record* player = make_player();
    task_record* enemies = ts::make_task(2, 6);
    drone_record* jet_a = make_jet(enemies, nautical_mile, 20);
    drone_record* jet_b = make_jet(enemies, -nautical_mile, 20);

    struct frame_record {
        int32_t clock, status, mode, contacts;
        bool a_seen, b_seen;
        int32_t target_type;
        void* target_object;
        bool a_entry_current;
    };
    std::vector<frame_record> frames;
    fh::frame_end = [&](fh::trace_line&) {
        frames.push_back({game_clock_time, current_radar_status, current_radar_mode, radar_scene::tracked_air_contacts(),
                          radar_scene::air_entry_of(jet_a) != nullptr, radar_scene::air_entry_of(jet_b) != nullptr, current_target.type,
                          current_target.object,
                          current_air_target_file && current_air_target_file->drone == jet_a});
    };

    int32_t keys_clock = -1;
    int32_t designated_clock = -1;
    int32_t dropped_clock = -1;
    int32_t last_seen_behind = -1;
    // 20-ms frames to settle and put the aircraft in the air; then R twice.
    fh::add_frames(3, 4);
    fh::add_action(air_start);
    fh::add_frames(2, 4);
    fh::add_action([&] {
        ASSERT_EQ(user_drone, player);
        EXPECT_EQ(current_radar_status, radar_status_off) << "a single mission starts with the radar off";
        keys_clock = game_clock_time;
    });
    fh::add_key(radar_key_r);
    fh::add_key(radar_key_r);
    // Up to a whole RWS sweep after the 5 s of switching on: 200-ms frames of 40 ticks.
    for (int32_t i = 0; i < 10 + 1000 / 40 + 3600 / 40; i++)
        fh::add_frames(1, 40);
    fh::add_action([&] {
        radar_target_entry* e = radar_scene::air_entry_of(jet_a);
        ASSERT_NE(e, nullptr) << "jet A in the file";
        make_target_current_air_target(e);
        designated_clock = game_clock_time;
    });
    for (int32_t i = 0; i < 20; i++)
        fh::add_frames(1, 40);
    // Jet A drops to 300 ft behind the hill, seen from the player across its top; 40-ms frames.
    fh::add_action([&] {
        const int32_t y = hill_y + 3 * post;
        set_drone_position(jet_a, hill_x, y, 300 * foot);
        set_mobile_object(&jet_a->object, hill_x, y, 300 * foot);
        const radar_target_entry* e = radar_scene::air_entry_of(jet_a);
        last_seen_behind = e ? e->time_seen : -1;
        dropped_clock = game_clock_time;
    });
    for (int32_t i = 0; i < 40; i++)
        fh::add_frames(1, 8);
    int32_t mode_after_drop = -1;
    fh::add_action([&] { mode_after_drop = current_radar_mode; });
    // The ground radar mapping.
    fh::add_action([&] {
        select_ag_radar_mode(radar_mode_map);
        increase_ag_radar_range();
    });
    for (int32_t i = 0; i < 200; i++)
        fh::add_frames(1, 20);
    int32_t ground_objects = 0;
    fh::add_action([&] { ground_objects = tracked_ground_objects(); });
    fh::add_frames(1, 4);
    fh::fly();
    fh::frame_end = nullptr;

    ASSERT_GE(keys_clock, 0);
    // Operating 5 s after the keys, give or take a frame.
    int32_t operating_clock = -1;
    int32_t both_clock = -1;
    for (const frame_record& f : frames) {
        if (operating_clock < 0 && f.status == radar_status_operating)
            operating_clock = f.clock;
        if (both_clock < 0 && f.a_seen && f.b_seen)
            both_clock = f.clock;
    }
    ASSERT_GE(operating_clock, 0);
    EXPECT_GE(operating_clock - keys_clock, 1000);
    EXPECT_LE(operating_clock - keys_clock, 1000 + 40) << "within a frame";
    ASSERT_GE(both_clock, 0) << "both jets in the file";
    EXPECT_LE(both_clock - operating_clock, 3600) << "within a sweep";

    // Designated: STT, current_target filled every step until the drop.
    ASSERT_GE(designated_clock, 0);
    ASSERT_GE(dropped_clock, 0);
    int32_t stt_frames = 0;
    for (const frame_record& f : frames) {
        if (f.clock <= designated_clock || f.clock > dropped_clock)
            continue;
        stt_frames++;
        EXPECT_EQ(f.mode, radar_mode_stt) << f.clock;
        EXPECT_EQ(f.target_type, target_kind_mobile_object) << f.clock;
        EXPECT_EQ(f.target_object, &jet_a->object) << f.clock;
        EXPECT_TRUE(f.a_entry_current) << f.clock;
    }
    EXPECT_GT(stt_frames, 10);

    // Behind the hill: the lock ends 100 ticks after the last sight, RWS back.
    int32_t lost_clock = -1;
    for (const frame_record& f : frames)
        if (f.clock > dropped_clock && lost_clock < 0 && f.mode != radar_mode_stt)
            lost_clock = f.clock;
    ASSERT_GE(lost_clock, 0) << "the lock ended";
    ASSERT_GE(last_seen_behind, 0);
    EXPECT_GE(lost_clock - last_seen_behind, 100);
    EXPECT_LE(lost_clock - last_seen_behind, 100 + 2 * 8);
    EXPECT_EQ(mode_after_drop, radar_mode_rws);
    EXPECT_GE(ground_objects, 3) << "the island's buildings mapped";
    std::printf("radar flight: operating %d ticks after R, both jets %d ticks later, lock lost %d ticks after "
                "the last sight, %d ground objects mapped\n",
                operating_clock - keys_clock, both_clock - operating_clock, lost_clock - last_seen_behind,
                ground_objects);

    // The next flight: empty files, no lock.
    fh::restart();
    int32_t contacts_at_start = -1;
    int32_t ground_at_start = -1;
    int32_t target_at_start = -1;
    void* current_at_start = &contacts_at_start;
    fh::frame_end = [&](fh::trace_line&) {
        if (contacts_at_start >= 0)
            return;
        contacts_at_start = radar_scene::tracked_air_contacts();
        int32_t g = 0;
        for (const ground_radar_target_entry& e : ground_radar_target_data)
            g += e.state == 1;
        ground_at_start = g;
        target_at_start = current_target.type;
        current_at_start = current_air_target_file;
    };
    fh::add_frames(2, 4);
    fh::fly();
    fh::frame_end = nullptr;
    EXPECT_EQ(contacts_at_start, 0);
    EXPECT_EQ(ground_at_start, 0);
    EXPECT_EQ(target_at_start, target_kind_none);
    EXPECT_EQ(current_at_start, nullptr);
}
