// tests/source/avionics/hud/hudag_flight_test.cpp
// Automatic bombing in a whole headless flight: the Barents Sea strike quick start with "Master
// Arm", dropped into the air at 1,000 ft and 450 kt northbound, the radar off, an MK-82 selected in
// the automatic delivery mode and a point on the sea ahead designated. The HUD's time to release
// runs down; as it passes 0.01 s the HUD releases exactly one bomb itself, and the next only
// once more than a second to go was seen. The bomb comes down near the impact point the HUD
// computed at the release.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "library/config/prefs.h"
#include "library/maths/matrix.h"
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

struct release_record {
    int32_t frame;
    vec3d impact;                       // the computed impact point at the release
    weapon_round* bomb;
    vec3d last;                         // where the bomb was last seen
};

struct hudag_flight : testing::Test {
    file_tree user;

    void SetUp() override
    {
        fh::set_up(user);
        initialise_missions(nullptr, 0);
    }
    void TearDown() override
    {
        deinitialise_missions();
        set_game_flow(game_flow_none);
        set_preferences_int("Master Arm", 0);
        process_preferences();
        current_target = {};
    }
};

} // namespace

TEST_F(hudag_flight, automatic_bombing_releases_once_as_the_time_passes_and_the_bomb_falls_on_the_point)
{
    fh::restart();
    set_preferences_int("Master Arm", 1);
    process_preferences();
    ASSERT_EQ(ts::load_as_launched(datagen::quick_start_missions[1]), 1);

    std::vector<release_record> releases;
    std::vector<std::string> lines;
    int32_t designated_type = 0;
    int32_t flag_before = 0;
    fh::frame_end = [&](fh::trace_line& line) {
        // Every bomb the player's aircraft let go, once, with the solution of that frame.
        for (weapon_round& r : rounds_in_flight) {
            if (r.type != mk_82 || r.launcher != &user_drone->own_handle)
                continue;
            bool known = false;
            for (release_record& k : releases)
                if (k.bomb == &r) {
                    known = true;
                    k.last = {r.viewpoint.x, r.viewpoint.y, r.viewpoint.z};
                }
            if (!known) {
                release_record k{line.frame, {}, &r, {r.viewpoint.x, r.viewpoint.y, r.viewpoint.z}};
                compute_bomb_trajectory_data(&k.impact);
                releases.push_back(k);
            }
        }
        for (release_record& k : releases)
            if (k.bomb && k.bomb->type != mk_82)
                k.bomb = nullptr;
        if (current_target.type && hud_mode == 18) {
            int32_t ticks = 0;
            const float t = get_time_to_bomb_impact(&ticks);
            char text[200];
            std::snprintf(text, sizeof text, "%5d t %.3f ticks %d flag %d->%d z %d", line.frame, t, ticks, flag_before,
                          have_we_recently_fired_something_off_fudge_variable, model_vp->z / foot);
            lines.push_back(text);
        }
        flag_before = have_we_recently_fired_something_off_fudge_variable;
    };

    fh::add_frames(3, 4);
    fh::add_action([&] {
        infinite_fuel = 1;
        vec3d p{model_vp->x, model_vp->y, 1000 * foot};
        drop_into_flight_model(&p, 0, 0, 0, static_cast<int32_t>(450 * 1.68781 * 256), 0, 0);
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.9;
        // The radar off: in standby it drops the current target every step, operating the
        // ground radar keeps only the targets of its own file.
        while (current_radar_status != radar_status_off)
            cycle_radar(1);
    });
    fh::add_frames(3, 4);
    fh::add_action([&] {
        set_master_mode(3);
        assign_skarn_to_this_weapon(mk_82);
        temporary_con_delivery_mode = 0;
        // The point 6 s of flight beyond the bomb's travel, on the sea.
        const double travel = 450 * 1.688 * 0.9 * std::sqrt(2 * 1000 / 32.0) + 450 * 1.688 * 6;
        const int32_t at[3] = {model_vp->x, model_vp->y + static_cast<int32_t>(travel * foot), 0};
        current_target = *designate_fixed_point_target(at);
        designated_type = current_target.type;
        EXPECT_EQ(current_radar_status, radar_status_off);
    });
    // The trigger held once the selection's hold is let go: in automatic bombing only the HUD's
    // own release with it lets a bomb go.
    fh::add_frames(3, 4);
    fh::add_action([] { windows_key_int(space); });
    // 20-ms frames past the release and the fall.
    for (int32_t i = 0; i < 760; i++)
        fh::add_frames(1, 4);
    fh::add_action([] { windows_key_int(space | 0x80); });
    fh::add_frames(1, 4);
    fh::fly();
    fh::frame_end = nullptr;
    ts::clear_quick_start_flight();

    std::string trace;
    for (const std::string& l : lines)
        trace += l + "\n";
    ASSERT_EQ(designated_type, target_kind_fixed_point);
    ASSERT_FALSE(lines.empty()) << "automatic bombing mode";
    ASSERT_GE(releases.size(), 1u) << trace;
    // One release (the MK-82 rack lets go its stores of one trigger press together); a second
    // only after more than a second to go was seen, which one run down never shows.
    for (const release_record& k : releases) {
        EXPECT_EQ(k.frame, releases.front().frame) << trace;
        EXPECT_EQ(k.bomb, nullptr) << "the bomb came down";
        const double miss = std::hypot(double(k.last.x) - k.impact.x, double(k.last.y) - k.impact.y) / foot;
        EXPECT_LT(miss, 50.0) << trace;
        std::printf("automatic release at frame %d, bomb down %.1f ft from the computed point\n", k.frame, miss);
    }
    // The release came as the time passed 0.01 s.
    bool passed = false;
    for (const std::string& l : lines)
        if (l.find("flag 0->1") != std::string::npos) {
            float t = 0;
            ASSERT_EQ(std::sscanf(l.c_str(), "%*d t %f", &t), 1);
            EXPECT_LT(t, 0.01f) << l;
            EXPECT_GT(t, -0.1f) << l;
            passed = true;
        }
    EXPECT_TRUE(passed) << trace;
}
