// tests/source/avionics/hud/hudaa_flight_test.cpp
// The AIM-9M's cues in a whole headless flight over the fixture island: the player's aircraft
// at 10,000 ft and 500 kt, an enemy fighter coming the other way at 300 kt. The radar finds it
// and locks it (single-target track); then it is put 3 nm ahead and the AIM-9M selected. With
// master arm off the HUD's launch test fails: pilot row 53 and no "SHOOT"; armed, the target
// inside the launch window gives "SHOOT" and row 52, until the point where the missile would meet
// it lies behind. The seeker tone's factor is traced every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "library/3dvisual/mobile.h"
#include "library/maths/matrix.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/hud/hudaa.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/models/model.h"
#include "source/radar/aaradar.h"
#include "source/radar/radar.h"
#include "source/sound/gamefx.h"
#include "source/sound/speech.h"
#include "source/weapons/fire.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapdata.h"
#include "tests/support/flight_harness.h"
#include "tests/support/intercept_flight.h"
#include "tests/support/mission_builder.h"

using namespace skarn;
namespace fh = flight_harness;
namespace ts = test_support;

namespace {

constexpr int32_t aim_9m = 23;

struct frame_record {
    int32_t frame, armed, radar_mode, weapon, range_feet;
    int32_t shoot, pilot_row, rows_played, tone_adjusts;
    double tone;
};

struct hudaa_flight : testing::Test {
    file_tree user;

    void SetUp() override { fh::set_up(user); }
    void TearDown() override
    {
        destroy_all_tasks();
        set_user_task(nullptr);
        user_drone = nullptr;
        hud_mode = 0;
        current_weapon = 0;
    }
};

radar_target_entry* air_entry_of(const drone_record* d)
{
    for (radar_target_entry& e : air_radar_target_data)
        if (e.state == 1 && e.drone == d)
            return &e;
    return nullptr;
}

} // namespace

TEST_F(hudaa_flight, aim9m_in_stt_against_a_closing_fighter_shoots_inside_the_window_only)
{
    using namespace intercept_flight;
    fh::restart();
    destroy_all_tasks();
    auto_radar_on = 0;
    drone_record* player = make_player();
    drone_record* fighter = make_jet(ts::make_task(2, 6), 0, 20);

    std::vector<frame_record> frames;
    int32_t rows_before = 0, adjusts_before = 0;
    fh::frame_end = [&](fh::trace_line& line) {
        const int32_t rows = random_pilot_samples_played, adjusts = cockpit_effects_adjusted;
        frames.push_back({line.frame, armed, current_radar_mode, current_weapon, calculate_target_range() / foot,
                          weapon_shoot_cue_visible, last_random_pilot_row, rows - rows_before, adjusts - adjusts_before,
                          last_cockpit_effect_factor});
        rows_before = rows;
        adjusts_before = adjusts;
    };

    fh::add_frames(3, 4);
    fh::add_action(air_start);
    fh::add_frames(2, 4);
    fh::add_action([&] { ASSERT_EQ(user_drone, player); });
    fh::add_key(radar_key_r);
    fh::add_key(radar_key_r);
    // The 5 s of switching on, then a sweep until the fighter is filed and locked.
    for (int32_t i = 0; i < (1000 + 3600) / 40 + 3; i++) {
        fh::add_action([&] {
            if (current_radar_mode != radar_mode_stt)
                if (radar_target_entry* e = air_entry_of(fighter))
                    make_target_current_air_target(e);
        });
        fh::add_frames(1, 40);
    }
    int32_t locked = -1;
    // The fighter 3 nm ahead, the AIM-9M selected, master arm off.
    fh::add_action([&] {
        locked = current_radar_mode;
        const int32_t y = model_vp->y + 3 * nautical_mile;
        set_drone_position(fighter, model_vp->x, y, model_vp->z);
        set_mobile_object(&fighter->object, model_vp->x, y, model_vp->z);
        current_weapon = aim_9m;
        armed = 0;
    });
    // Two seconds unarmed, then armed until the merge.
    fh::add_frames(100, 4);
    fh::add_action([] { armed = 1; });
    for (int32_t i = 0; i < 800; i++)
        fh::add_frames(1, 4);
    fh::fly();
    fh::frame_end = nullptr;

    ASSERT_EQ(locked, radar_mode_stt) << "the radar locked the fighter";
    const double min = weapons_data[aim_9m].min_range / foot, max = weapons_data[aim_9m].max_range / foot;
    int32_t unarmed = 0, shooting = 0, beyond = 0, tone_checked = 0;
    std::string trace;
    for (const frame_record& f : frames) {
        if (f.weapon != aim_9m || f.radar_mode != radar_mode_stt || f.range_feet <= 0)
            continue;
        char text[160];
        std::snprintf(text, sizeof text, "%5d armed %d range %6d ft shoot %d row %d (%d) tone %.3f (%d)\n", f.frame,
                      f.armed, f.range_feet, f.shoot, f.pilot_row, f.rows_played, f.tone, f.tone_adjusts);
        trace += text;
        // Where the fighter will be after the missile's flight lies behind: no launch test at all.
        if (f.rows_played == 0) {
            beyond++;
            EXPECT_EQ(f.shoot, 0) << trace;
            continue;
        }
        ASSERT_EQ(f.rows_played, 1) << trace;
        if (!f.armed) {
            unarmed++;
            EXPECT_EQ(f.shoot, 0) << trace;
            EXPECT_EQ(f.pilot_row, 53) << trace;
        } else if (f.shoot) {
            shooting++;
            EXPECT_EQ(f.pilot_row, 52) << trace;
        } else {
            EXPECT_EQ(f.pilot_row, 53) << trace;
        }
        // The tone: 0.2 / k, raised on the eye's axis; q from the traced range.
        ASSERT_EQ(f.tone_adjusts, 1);
        const double q = (f.range_feet - std::floor(min)) / (std::floor(max) - std::floor(min));
        const double k = std::clamp(q * q, 0.2, 1.0);
        EXPECT_GE(f.tone, 0.2 / k - 1e-9) << trace;
        EXPECT_LE(f.tone, 0.2 / k * (2 - k) + 1e-9) << trace;
        tone_checked++;
    }
    EXPECT_GT(unarmed, 50) << trace;
    EXPECT_GT(shooting, 100) << trace;
    EXPECT_GT(beyond, 0) << trace;
    EXPECT_GT(tone_checked, 150);
    std::printf("AIM-9M run: %d frames unarmed (row 53), %d with SHOOT (row 52), %d past the launch test\n",
                unarmed, shooting, beyond);
}
