// tests/source/weapons/release_flight_test.cpp
// Automatic bombing in a whole headless flight: the Air to ground quick start of the Barents
// Sea with its MK-82s and "Master Arm" set, dropped into the air at 1,000 ft and 450 kt over
// the sea with a designated point on the water ahead (the radar off), automatic bombing
// selected and Space held throughout. Each frame the head-up display's release rule runs on the
// time to release as it draws: below 0.01 s, once, fire_weapon(0); cleared only once more than a
// second to go is seen. The pilot
// lets go of the trigger for a frame just after the release to show that the rule, not the
// trigger, keeps the second bomb. A second point further on is designated after the first
// release and gets its one bomb in turn. Each bomb's end lies within 50 ft of the impact point
// computed as it left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "library/config/prefs.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/system/keyboard.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/hud/hudag.h"
#include "source/avionics/mfd/mfd.h"
#include "source/drone/drone.h"
#include "source/initpref.h"
#include "source/menus/gameflow.h"
#include "source/menus/missions/missions.h"
#include "source/models/model.h"
#include "source/radar/radar.h"
#include "source/weapons/fire.h"
#include "source/weapons/release.h"
#include "source/weapons/rounds.h"
#include "source/weapons/targets.h"
#include "source/weapons/vekweap.h"
#include "source/weapons/weapdata.h"
#include "tests/support/flight_harness.h"
#include "tests/support/quick_start_flight.h"
#include "tools/datagen/missions.h"

using namespace skarn;
namespace fh = flight_harness;
namespace ts = test_support;

namespace {

constexpr int32_t foot = 256;
constexpr int32_t mk_82 = 30;
constexpr int32_t space = 0x39;
constexpr int32_t altitude = 1000 * foot;

struct bomb {
    int32_t frame;
    double time;                        // the time to release that released it
    vec3d predicted;                    // the impact point computed at release
    const weapon_round* round = nullptr;
    int32_t launch_time = 0;
    vec3d last{};                       // where it was last seen
    bool ended = false;
};

struct run_result {
    std::vector<bomb> bombs;
    std::vector<std::string> trace;
    int32_t mode = -1, bomb_mode = -1;
    double largest_after_release = -1e9;    // of the first pass, before the second point
    bool second_point_set = false;
    bool trigger_let_go = false;            // the held trigger's wait was cleared after the release
    std::vector<int32_t> release_frames;    // every MK-82 that left, by frame
};

run_result fly_the_run()
{
    run_result result;
    fh::restart();
    random_number_seed = 0x2545F491u;
    set_preferences_int("Master Arm", 1);
    process_preferences();
    EXPECT_EQ(ts::load_as_launched(datagen::quick_start_missions[1]), 1);

    int32_t fired = 0;                  // the HUD's flag as the last frame left it
    std::vector<int64_t> seen;
    auto note_new_bombs = [&](const fh::trace_line& line) {
        for (weapon_round& r : rounds_in_flight) {
            if (r.type != mk_82 || !(r.flags & round_launched))
                continue;
            const int64_t key = (int64_t{&r - rounds_in_flight} << 32) | static_cast<uint32_t>(r.launch_time);
            if (std::find(seen.begin(), seen.end(), key) != seen.end())
                continue;
            seen.push_back(key);
            result.release_frames.push_back(line.frame);
        }
    };
    int32_t let_go_frame = -1;          // the trigger let go for a frame after the first release
    auto rule = [&](fh::trace_line& line) {
        note_new_bombs(line);
        if (line.frame == let_go_frame)
            windows_key_int(space | 0x80);
        if (line.frame == let_go_frame + 1) {
            windows_key_int(space);
            result.trigger_let_go = wait_for_space_bar_release == 0;
        }
        // The rounds the player's bombs became, followed to their end.
        for (bomb& b : result.bombs) {
            if (b.ended)
                continue;
            if (b.round->type != mk_82 || b.round->launch_time != b.launch_time) {
                b.ended = true;
                continue;
            }
            b.last = {b.round->viewpoint.x, b.round->viewpoint.y, b.round->viewpoint.z};
        }
        if (current_weapon != mk_82 || current_target.type == target_kind_none)
            return;
        update_hud_mode();
        result.mode = hud_mode;
        result.bomb_mode = get_bomb_mode();
        int32_t ticks = 0;
        const float t = get_time_to_bomb_impact(&ticks);
        const int32_t s = ticks / 200;
        char text[160];
        std::snprintf(text, sizeof text, "%5d t %.3f s %d fired %d wait %d at %d,%d,%d", line.frame, t, s, fired,
                      wait_for_space_bar_release, model_vp->x, model_vp->y, model_vp->z);
        result.trace.push_back(text);
        if (!result.bombs.empty() && !result.second_point_set)
            result.largest_after_release = std::max(result.largest_after_release, double(t));
        // The HUD's rule runs as it draws (display_time_to_release): below 0.01 s, once,
        // fire_weapon(0) and its flag; the bomb it let go this frame is the last round.
        const bool released_now = have_we_recently_fired_something_off_fudge_variable && !fired;
        fired = have_we_recently_fired_something_off_fudge_variable;
        if (released_now) {
            if (let_go_frame < 0)
                let_go_frame = line.frame + 2;
            if (last_round && last_round->type == mk_82) {
                vec3d predicted{};
                compute_bomb_trajectory_data(&predicted);
                bomb b{line.frame, t, predicted};
                b.round = last_round;
                b.launch_time = last_round->launch_time;
                b.last = {last_round->viewpoint.x, last_round->viewpoint.y, last_round->viewpoint.z};
                result.bombs.push_back(b);
            }
        }
    };
    fh::frame_end = rule;

    fh::add_frames(3, 4);
    fh::add_action([&] {
        infinite_fuel = 1;
        vec3d p{model_vp->x, model_vp->y, altitude};
        drop_into_flight_model(&p, 0, 0, 0, static_cast<int32_t>(450 * 1.68781 * 256), 0, 0);
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.8;
    });
    fh::add_frames(3, 4);
    fh::add_action([&] {
        // The MK-82s, automatic bombing.
        for (int32_t i = 0; i < 16 && current_weapon != mk_82; i++)
            next_weapon(-1);
        temporary_con_delivery_mode = 0;    // the stores page's AUTO
        // A rack that could release again a tenth of a second later: only the HUD's flag keeps
        // the second bomb while the time to release stays below 0.01 s.
        weapons_data[mk_82].fire_interval = 20;
        set_bomb_mode(1);
        // The radar off: the point is designated, not a contact of the radar's file, which an
        // operating or standing-by radar would drop it for.
        current_radar_status = radar_status_off;
        char text[160];
        std::snprintf(text, sizeof text, "selected %d armed %d mk-82s %d", current_weapon, armed,
                      vek_weapons.round_count[mk_82]);
        result.trace.push_back(text);
        // A point on the sea some 2 s of flight beyond where the bomb would land now.
        const int32_t at[3] = {model_vp->x, model_vp->y + 7000 * foot, 0};
        current_target = *designate_fixed_point_target(at);
        wait_for_space_bar_release = 0;
        windows_key_int(space);
    });
    // Into the first release and past it.
    for (int32_t i = 0; i < 360; i++)
        fh::add_frames(1, 4);
    fh::add_action([&] {
        // The second point, 5,000 ft beyond the aircraft's next impact point.
        vec3d impact{};
        compute_bomb_trajectory_data(&impact);
        const int32_t at[3] = {impact.x, impact.y + 5000 * foot, 0};
        current_target = *designate_fixed_point_target(at);
        result.second_point_set = true;
        // The trigger let go and held again, as the pilot would for the next pass.
        windows_key_int(space | 0x80);
    });
    fh::add_frames(1, 4);
    fh::add_action([&] { windows_key_int(space); });
    for (int32_t i = 0; i < 800; i++)
        fh::add_frames(1, 4);
    fh::add_action([&] { windows_key_int(space | 0x80); });
    fh::add_frames(1, 4);
    fh::fly();
    fh::frame_end = nullptr;
    ts::clear_quick_start_flight();
    return result;
}

struct release_flight : testing::Test {
    file_tree user;

    void SetUp() override
    {
        fh::set_up(user);
        initialise_missions(nullptr, 0);
    }
    int32_t fire_interval = weapons_data[mk_82].fire_interval;

    void TearDown() override
    {
        weapons_data[mk_82].fire_interval = fire_interval;
        deinitialise_missions();
        set_game_flow(game_flow_none);
        set_preferences_int("Master Arm", 0);
        process_preferences();
    }
};

std::string shown(const run_result& r)
{
    std::string s;
    for (const std::string& line : r.trace)
        s += line + "\n";
    return s;
}

} // namespace

TEST_F(release_flight, automatic_bombing_releases_once_as_the_time_passes_and_hits_the_computed_point)
{
    const run_result r = fly_the_run();
    EXPECT_EQ(r.mode, 18) << "automatic bombing";
    EXPECT_EQ(r.bomb_mode, 1);
    ASSERT_EQ(r.bombs.size(), 2u) << shown(r);
    // One release a pass: the rack's group leaves at once, on the frame of the HUD's call.
    std::vector<int32_t> frames = r.release_frames;
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    ASSERT_EQ(frames, (std::vector<int32_t>{r.bombs[0].frame, r.bombs[1].frame})) << "one release a pass";
    for (const bomb& b : r.bombs) {
        EXPECT_LT(b.time, 0.01) << b.frame;
        EXPECT_GT(b.time, -0.1) << "released as the time passed, not later: frame " << b.frame;
        EXPECT_TRUE(b.ended) << "the bomb came down: frame " << b.frame;
        const double miss = std::hypot(double(b.last.x) - b.predicted.x, double(b.last.y) - b.predicted.y) / foot;
        std::printf("bomb of frame %d: %.1f ft from the computed impact point\n", b.frame, miss);
        EXPECT_LT(miss, 50.0) << "frame " << b.frame << " ended at " << b.last.x << "," << b.last.y << ","
                              << b.last.z << " predicted " << b.predicted.x << "," << b.predicted.y;
    }
    EXPECT_TRUE(r.trigger_let_go) << "the trigger's wait was cleared: only the HUD's flag kept the second bomb";
    EXPECT_LT(r.largest_after_release, 1.0) << "no second pass was seen before the second point";
    EXPECT_GT(r.bombs[1].frame, r.bombs[0].frame + 50);
}
