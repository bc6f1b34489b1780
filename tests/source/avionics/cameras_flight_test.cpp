// tests/source/avionics/cameras_flight_test.cpp
// The outside cameras in a whole headless flight: the Air to air quick start with "Master Arm"
// set and a pair of MK-82s, dropped into the air at 1,500 ft and 400 kt. The chase camera swings
// in behind the aircraft, the pylon and release cameras watch a bomb go, the tracking camera
// circles the aircraft by the external-view inputs, the target camera looks back from a point
// ahead and the onboard camera sits on the nose; each is kept as a picture. Then the pilot
// ejects: the ejection view at 1, 3 and 6 s, and the flight ends at 7 s.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "library/3dvisual/terrain.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/fx/overlay.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/system/keyboard.h"
#include "source/avionics/cameras.h"
#include "source/avionics/faults.h"
#include "source/avionics/viewmode.h"
#include "source/controls.h"
#include "source/gameloop.h"
#include "source/initpref.h"
#include "source/menus/gameflow.h"
#include "source/menus/maps/payload.h"
#include "source/menus/missions/missions.h"
#include "source/radar/radar.h"
#include "source/models/model.h"
#include "source/visual.h"
#include "source/weapons/fire.h"
#include "source/weapons/targets.h"
#include "source/weapons/vekweap.h"
#include "tests/support/flight_harness.h"
#include "tests/support/png_writer.h"
#include "tests/support/quick_start_flight.h"
#include "tools/datagen/missions.h"

using namespace skarn;
namespace fh = flight_harness;
namespace ts = test_support;

namespace {

constexpr int32_t foot = 256;
constexpr int32_t altitude = 1500 * foot;
constexpr int32_t space = 0x39;
constexpr int32_t mk_82 = 30;

struct cameras_flight : testing::Test {
    file_tree user;
    void SetUp() override
    {
        fh::set_up(user);
        initialise_missions(nullptr, 0);
        set_preferences_int("Master Arm", 1);
        process_preferences();
    }
    void TearDown() override
    {
        ts::clear_quick_start_flight();
        deinitialise_missions();
        set_game_flow(game_flow_none);
        set_preferences_int("Master Arm", 0);
        process_preferences();
        external_roll_input = external_pitch_input = user_magnification = 0;
        world_view_on = 0;
    }
};

// Frames of 20 ms.
void frames(int32_t count)
{
    fh::add_frames(count, 4);
}

// The next frame drawn with the world and kept as a picture.
void picture(std::string* path, const char* name)
{
    fh::add_action([] { world_view_on = 1; });
    frames(1);
    fh::add_action([path, name] {
        *path = ts::save_kept_frame_png(0, name);
        world_view_on = 0;
    });
    frames(1);
}

// Keys held for a number of frames, each frame repeating them as a held key does.
void hold_keys(std::initializer_list<int32_t> scans, int32_t count)
{
    const std::vector<int32_t> held(scans);
    for (int32_t i = 0; i < count; i++) {
        fh::add_action([held] {
            for (int32_t scan : held)
                windows_key_int(scan);
        });
        frames(1);
    }
    fh::add_action([held] {
        for (int32_t scan : held)
            windows_key_int(scan | 0x80);
    });
    frames(1);
}

void into_the_air()
{
    frames(3);
    fh::add_action([] {
        infinite_fuel = 1;
        vec3d p{model_vp->x, model_vp->y, altitude};
        drop_into_flight_model(&p, 0, 0, 0, static_cast<int32_t>(400 * 1.68781 * 256), 0, 0);
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.8;
    });
    frames(20);
}

void load_the_bombs()
{
    DeleteCurrentPayload();
    EXPECT_EQ(SetPayload(3, mk_82, 1), 1);
}

} // namespace

TEST_F(cameras_flight, the_chase_pylon_release_tracking_target_onboard_and_crash_cameras_show_their_pictures)
{
    fh::restart();
    random_number_seed = 0x2545F491u;
    skarn::srand(3);
    ASSERT_EQ(ts::load_as_launched(datagen::quick_start_missions[0]), 1);
    load_the_bombs();
    // The onboard cameras as program start reads them from the data.
    initialise_onboard_camera_views();
    unregister_exit(save_onboard_camera_positions_at_exit);
    const int32_t nose_y = onboard_camera_positions[0][1];
    into_the_air();

    // The chase camera starts 80 degrees down and swings in behind over 3 s.
    std::string chase, pylon, release, release_hold, tracking, zoomed, target, onboard;
    binary_angle chase_pitch_start = 0, chase_pitch_later = 0;
    fh::add_action([] { set_view_mode(18); });
    frames(1);
    fh::add_action([&] {
        binary_angle h, r;
        get_heading_pitch_roll(chasecam_vp.matrix, &h, &chase_pitch_start, &r);
    });
    frames(150);
    fh::add_action([&] {
        binary_angle h, r;
        get_heading_pitch_roll(chasecam_vp.matrix, &h, &chase_pitch_later, &r);
    });
    picture(&chase, "cameras_chase");

    // A bomb away: the pylon camera sees it fall, the release camera follows it down.
    fh::add_action([] {
        for (int32_t i = 0; i < 20 && current_weapon != mk_82; i++)
            select_weapon(0x1C);
    });
    frames(2);
    fh::add_action([] { set_view_mode(19); });
    fh::add_key(space);
    frames(12);
    picture(&pylon, "cameras_pylon_bomb_away");
    weapon_round* followed = nullptr;
    fh::add_action([&] {
        followed = latest_weapon_round;
        set_view_mode(20);
    });
    frames(100);
    picture(&release, "cameras_release_bomb_falling");
    // Down at the ground: the spot where it ended stays in view for 2 s; pictured after 1 s.
    int32_t ended_frame = -1;
    fh::add_action([&] {
        fh::frame_end = [&](fh::trace_line& line) {
            if (ended_frame < 0 && !latest_weapon_round)
                ended_frame = line.frame;
            if (ended_frame >= 0 && line.frame == ended_frame + 49)
                world_view_on = 1;
            if (ended_frame >= 0 && line.frame == ended_frame + 50) {
                release_hold = ts::save_kept_frame_png(0, "cameras_release_impact_spot");
                world_view_on = 0;
            }
        };
    });
    frames(600);
    fh::add_action([] { fh::frame_end = nullptr; });

    // The tracking camera of the external view, turned by the external-view inputs and zoomed.
    fh::add_action([] { set_view_mode(1); });
    frames(2);
    // Alt with the stick turns the camera of an outside view; full stop zooms in.
    hold_keys({56, 77}, 50);
    binary_angle tracking_heading = 0;
    fh::add_action([&] { tracking_heading = tracking_camera_heading; });
    picture(&tracking, "cameras_tracking_turned");
    hold_keys({0x34}, 60);
    int32_t zoom = 0;
    fh::add_action([&] { zoom = tracking_camera_zoom; });
    picture(&zoomed, "cameras_tracking_zoomed");

    // The target camera on a point on the ground 3,000 ft ahead.
    int32_t target_drawn = -1;
    fh::add_action([&] {
        const int32_t* m = model_vp->matrix;
        int32_t at[3] = {model_vp->x + q31_mul(768000, m[3]), model_vp->y + q31_mul(768000, m[4]), 0};
        at[2] = get_terrain_elevation(at[0], at[1]);
        // The radar off: a designated point, not a contact the radar would drop it for.
        current_radar_status = radar_status_off;
        current_target = *designate_fixed_point_target(at);
        set_view_mode(6);
        viewpoint v{};
        target_drawn = get_target_camera_view(&v);
    });
    frames(2);
    int32_t target_view = -1;
    fh::add_action([&] { target_view = view_mode; });
    picture(&target, "cameras_target_point_ahead");

    // The onboard camera on the nose.
    fh::add_action([] {
        debug_cheat_view_mode = 1;
        current_target = {};
        set_view_mode(4);
    });
    frames(2);
    picture(&onboard, "cameras_onboard_nose");
    fh::add_action([] { set_view_mode(0); });
    frames(2);

    // Last, the crash view: circling the spot, backing away 5 ft a frame after 2.4 s.
    int32_t crash_zoom = 0;
    fh::add_action([] { set_vek_crash_view_mode(); });
    frames(150);
    fh::add_action([&] { crash_zoom = crash_camera_zoom; });
    std::string crash;
    picture(&crash, "cameras_crash");
    fh::fly();

    EXPECT_EQ(fh::waits_left_open, 0);
    EXPECT_NEAR(static_cast<int32_t>(chase_pitch_start) * (180.0 / 2147483648.0), -80.0, 2.5) << "after its first frame";
    EXPECT_GT(static_cast<int32_t>(chase_pitch_later), static_cast<int32_t>(chase_pitch_start) / 4)
        << "3 s on it has swung most of the way in";
    EXPECT_NE(followed, nullptr) << "the bomb is the newest round";
    EXPECT_GE(ended_frame, 0) << "the bomb came down";
    EXPECT_LT(static_cast<int32_t>(tracking_heading) * (180.0 / 2147483648.0), -10.0)
        << "right stick swings the camera round to the left of the tail";
    EXPECT_GT(zoom, 0x08000000);
    EXPECT_EQ(target_drawn, 1);
    EXPECT_EQ(target_view, 6);
    EXPECT_NE(nose_y, 0) << "the nose camera read from the data";
    EXPECT_GT(crash_zoom, 25600) << "backing away after 2.4 s";
    for (const std::string* p : {&chase, &pylon, &release, &release_hold, &tracking, &zoomed, &target, &onboard, &crash})
        EXPECT_FALSE(p->empty());
}

TEST_F(cameras_flight, the_ejection_fires_the_seat_fades_through_black_and_ends_the_flight_at_7_s)
{
    fh::restart();
    ASSERT_EQ(ts::load_as_launched(datagen::quick_start_missions[0]), 1);
    into_the_air();
    int32_t ejected_at = -1, last_clock = -1, view = -1;
    float black_at_1_s = -1;
    fh::frame_end = [&](fh::trace_line& line) {
        if (view_mode == eject_view && ejected_at < 0)
            ejected_at = time_at_ejection;
        last_clock = line.game_clock_time;
        if (ejected_at >= 0 && black_at_1_s < 0 && line.game_clock_time - ejected_at >= 192)
            black_at_1_s = lib_black_out;
    };
    fh::add_action([] { set_eject_mode(0); });
    std::string at_1, at_3, at_6;
    // Frames of 40 ms.
    fh::add_frames(24, 8);
    picture(&at_1, "cameras_ejection_1_s");
    fh::add_frames(48, 8);
    picture(&at_3, "cameras_ejection_3_s");
    fh::add_action([&] { view = view_mode; });
    fh::add_frames(73, 8);
    picture(&at_6, "cameras_ejection_6_s");
    // Past 7 s the flight ends of itself, before the script runs out.
    fh::add_frames(100, 8);
    fh::fly();
    fh::frame_end = nullptr;
    EXPECT_EQ(fh::waits_left_open, 0);
    ASSERT_GE(ejected_at, 0);
    EXPECT_EQ(view, eject_view) << "no view is taken once ejected";
    EXPECT_GT(black_at_1_s, 0.9f);
    EXPECT_GE(last_clock - ejected_at, 1400 - 16);
    EXPECT_LT(last_clock - ejected_at, 1400 + 40) << "the flight ended at 7 s";
    EXPECT_FALSE(fh::script_ended) << "the ejection ended it, not the script";
    for (const std::string* p : {&at_1, &at_3, &at_6})
        EXPECT_FALSE(p->empty());
}
