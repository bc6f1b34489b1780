// tests/source/avionics/cameras_test.cpp
// The outside views' cameras on an aircraft over the map's centre, looking along +y.
#include "source/avionics/cameras.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/debug/debug.h"
#include "library/fx/overlay.h"
#include "library/os/file.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/avionics/viewmode.h"
#include "platform/files.h"
#include "source/calllog.h"
#include "source/controls.h"
#include "source/gameloop.h"
#include "source/menus/gamethrd.h"
#include "source/models/model.h"
#include "source/weapons/rounds.h"
#include "tests/support/file_tree.h"

using namespace skarn;

// Checks the camera functions by calling them directly, one call per drawn frame, with the game's
// global state set by hand instead of a running flight. The cameras fixture puts a level aircraft
// behind model_vp; a test then moves the clock, the inputs or the targets and compares the
// viewpoint, field of view and state that come back. Positions count 256 to the foot and the clock
// counts 200 ticks to the second. Elements 3 to 5 of a viewpoint's matrix are its forward
// direction, so a negative element 4 looks back along -y and a negative element 5 looks down. The
// onboard camera records have a fixture of their own, working on temporary folders.
struct cameras : testing::Test {
    viewpoint aircraft{};
    void SetUp() override
    {
        initialise_maths_library();
        aircraft.x = aircraft.y = 0x8000000;
        aircraft.z = 2000 * 256;
        mat_identity_3x3(aircraft.matrix);
        model_vp = &aircraft;
        model_3d = nullptr;
        model_heading = model_pitch = model_roll = 0;
        // The frame time is a fraction of a second scaled to 0x7FFFFFFF, so this is a frame of 20
        // ms and 50 calls make one second. Tests that need other frames overwrite it after SetUp.
        delta_time = 0x7FFFFFFF / 50;
        game_clock_time = 5000;
        die_flag = 0;
        initialise_view_mode();
        // While this is 1 the target camera replaces this_target with current_target, which would
        // wipe out the targets that tests place by hand. It is therefore cleared after the view
        // mode has been initialised.
        vp_first = 0;   // as after the view's first drawn frame
        clear_call_log();
    }
    void TearDown() override
    {
        // The global points into this fixture, which is destroyed after the test, so it must not
        // be left set.
        model_vp = nullptr;
        game_loop_active = 0;
        initialise_view_mode();
    }
    // The seat fired now from the aircraft at rest, level, the flight running.
    void eject_from_level_flight()
    {
        // The ejection camera works from this copy and the globals below, not from the caller's
        // viewpoint, so the whole starting state has to be written here. time_at_ejection is the
        // zero from which the phases are timed, and game_loop_active starts at 1 so that a test
        // can see the camera clear it.
        eject_camera_viewpoint = aircraft;
        velocity_at_ejection[0] = velocity_at_ejection[1] = velocity_at_ejection[2] = 0;
        eject_heading = eject_pitch = eject_roll = 0;
        eject_state = 0;
        time_at_ejection = game_clock_time;
        game_loop_active = 1;
    }
};

static double angle_degrees(binary_angle a)
{
    // A full circle fills 32 bits, so the signed cast folds the upper half onto negative angles:
    // 0x40000000 gives 90 and 0xC0000000 gives -90 rather than 270.
    return static_cast<int32_t>(a) * (180.0 / 2147483648.0);
}

TEST_F(cameras, make_viewpoint_turns_by_the_angles_and_the_ground_stops_a_viewpoint_10_ft_up)
{
    viewpoint v{};
    make_viewpoint(&v, 1, 2, 3, 0x40000000u, 0, 0);
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.z, 3);
    int32_t expected[9];
    get_transformation_matrix(0x40000000u, 0, 0, expected);
    for (int32_t i = 0; i < 9; i++)
        EXPECT_EQ(v.matrix[i], expected[i]) << i;
    // The limit is 10 ft, or 2560 units, above the terrain. The cases lie far below it, one unit
    // below it and one unit above it: the first two are lifted exactly to the limit and the last
    // must come back unchanged.
    const int32_t ground = get_terrain_elevation(aircraft.x, aircraft.y);
    struct {
        int32_t z, after;
    } cases[] = {{ground - 5000, ground + 2560}, {ground + 2559, ground + 2560}, {ground + 2561, ground + 2561}};
    for (auto c : cases) {
        viewpoint p = aircraft;
        p.z = c.z;
        prevent_viewpoint_from_going_below_ground(&p);
        EXPECT_EQ(p.z, c.after) << c.z;
    }
}

// The distance is a multiple of the subject's radius, so a radius of 0 brings it to nothing and x
// and y must equal the aircraft's exactly. What remains to be seen is the direction of view.
TEST_F(cameras, the_tracking_camera_stands_8_radii_behind_its_subject_looking_15_degrees_down)
{
    object_3d_instance subject{};
    subject.world = &aircraft;
    subject.shape = 0;  // no shape: radius 0, the camera on the subject
    viewpoint out{};
    get_tracking_camera_view(&subject, &out);
    binary_angle h, p, r;
    get_heading_pitch_roll(out.matrix, &h, &p, &r);
    EXPECT_NEAR(angle_degrees(p), -15.0, 0.05);
    EXPECT_NEAR(angle_degrees(h), 0.0, 0.05);
    EXPECT_EQ(out.x, aircraft.x);
    EXPECT_EQ(out.y, aircraft.y);
}

TEST_F(cameras, f11_hands_the_tracking_camera_to_keep_up_and_fly_by_shots_drawn_as_each_ends)
{
    object_3d_instance subject{};
    subject.world = &aircraft;
    // The shots are drawn at random, so a fixed seed makes the same sequence come up on every run.
    skarn::srand(7);
    camera_view = 1;
    camera_mode = 0;
    // mode holds the camera_mode of the frame before, so comparing the two after a call catches
    // the change from keep-up (0) to fly-by (1) and back on the frame where it happens.
    int32_t to_fly_by = 0, to_keep_up = 0, mode = camera_mode;
    bool off_the_subject = false;
    // The subject flies on at 400 kt, out of each fly-by's reach.
    for (int32_t t = 0; t < 40000; t += 10) {
        game_clock_time = 5000 + t;
        // One step is 10 ticks, or 50 ms. At 400 kt, about 675 ft/s, that is 33.75 ft, and 33.75 *
        // 256 = 8640. The 40000 ticks cover 200 s, long enough for shots of both kinds to end.
        aircraft.y += 8640;
        viewpoint out{};
        get_tracking_camera_view(&subject, &out);
        to_fly_by += mode == 0 && camera_mode == 1;
        to_keep_up += mode == 1 && camera_mode == 0;
        mode = camera_mode;
        off_the_subject = off_the_subject || out.x != aircraft.x || out.y != aircraft.y || out.z != aircraft.z;
    }
    // Both are globals that outlive this test, and the other tests expect the plain tracking
    // camera.
    camera_view = 0;
    camera_mode = 0;
    EXPECT_GE(to_fly_by, 1) << "a fly-by drawn when a keep-up ended";
    EXPECT_GE(to_keep_up, 1) << "a keep-up drawn when a fly-by ended";
    EXPECT_TRUE(off_the_subject);
}

TEST_F(cameras, the_pylon_and_release_cameras_sit_at_their_offsets_on_the_aircraft)
{
    viewpoint out{};
    get_pylon_camera_view(&out);
    // In feet the pylon camera is 10 to the side, 50 behind and 15 below the aircraft, and the
    // release camera 100 ahead and 20 below. The aircraft's matrix is the identity, so offsets in
    // its own axes can be read straight off as map differences.
    EXPECT_EQ(out.x, aircraft.x + 2560);
    EXPECT_EQ(out.y, aircraft.y - 12800);
    EXPECT_EQ(out.z, aircraft.z - 3840);
    get_weapon_release_camera_view(&out);
    EXPECT_EQ(out.x, aircraft.x);
    EXPECT_EQ(out.y, aircraft.y + 25600);
    EXPECT_EQ(out.z, aircraft.z - 5120);
    EXPECT_LT(out.matrix[4], 0) << "without a round it looks back at the aircraft";
    // On the runway neither goes below the ground: at least 10 ft above it.
    aircraft.z = get_terrain_elevation(aircraft.x, aircraft.y) + 2048;
    get_pylon_camera_view(&out);
    EXPECT_GE(out.z, get_terrain_elevation(out.x, out.y) + 2560);
    get_weapon_release_camera_view(&out);
    EXPECT_GE(out.z, get_terrain_elevation(out.x, out.y) + 2560);
    EXPECT_EQ(out.y, aircraft.y + 25600);
}

// The two pointers are cleared independently. The end of b empties latest_weapon_round without
// falling back to a, which is still flying, and leaves current_weapon_round alone because that
// points to a different round. Both rounds are locals, so ending them also keeps the globals from
// pointing at dead stack memory.
TEST_F(cameras, the_newest_round_is_kept_until_it_ends_and_the_displays_are_told)
{
    weapon_round a{}, b{};
    notify_launch_morv_weapon(&a);
    notify_launch_morv_weapon(&b);
    EXPECT_EQ(latest_weapon_round, &b);
    current_weapon_round = &a;
    notify_destroy_morv_weapon(&b);
    EXPECT_EQ(latest_weapon_round, nullptr);
    EXPECT_EQ(current_weapon_round, &a);
    notify_destroy_morv_weapon(&a);
    EXPECT_EQ(current_weapon_round, nullptr);
    int32_t launches = 0, ends = 0;
    // The display functions leave their names in the call log, which SetUp emptied, so the counts
    // cover just these two launches and two ends.
    for (int32_t i = 0; i < call_log_count(); i++) {
        std::string e = call_log_entry(i);
        launches += e == "notify_mfd_maverick_of_weapon_launch";
        ends += e == "notify_mfd_slam_of_weapon_destroyed";
    }
    EXPECT_EQ(launches, 2);
    EXPECT_EQ(ends, 2);
}

TEST_F(cameras, target_cameras_give_nothing_without_a_target_and_stand_off_from_one)
{
    viewpoint out{};
    // The two cameras read separate handles: the target camera uses this_target and the lock
    // camera uses target_copy. Both are emptied first, and later each is filled just before its
    // own camera is called.
    this_target = {};
    target_copy = {};
    EXPECT_EQ(get_target_camera_view(&out), 0);
    EXPECT_EQ(get_target_lock_camera_view(&out), 0);
    // A fixed point 1,000 ft ahead on the same level.
    target_handle point{};
    point.type = target_kind_fixed_point;
    point.position[0] = aircraft.x;
    point.position[1] = aircraft.y + 256000;
    point.position[2] = aircraft.z;
    this_target = point;
    ASSERT_EQ(get_target_camera_view(&out), 1);
    EXPECT_EQ(out.x, point.position[0]);
    // The camera stands on the line from the aircraft through the target: 15360 / 256 = 60 ft past
    // it and 768 / 256 = 3 ft above it. The tolerance of 2 units allows for fixed-point rounding.
    EXPECT_NEAR(out.y, point.position[1] + 15360, 2) << "60 ft beyond the point, away from the aircraft";
    EXPECT_NEAR(out.z, point.position[2] + 768, 2);
    target_copy = point;
    ASSERT_EQ(get_target_lock_camera_view(&out), 1);
    EXPECT_NEAR(out.y, aircraft.y - 20480, 2) << "80 ft behind the aircraft";
    EXPECT_NEAR(out.z, aircraft.z + 5120, 2);
    EXPECT_GT(out.matrix[4], 0) << "looking at the target";
}

TEST_F(cameras, the_crash_camera_backs_away_from_100_ft_and_stays_10_ft_above_the_terrain)
{
    const int32_t ground = get_terrain_elevation(aircraft.x, aircraft.y);
    // The aircraft is put on the terrain before the crash view is set, because the height at that
    // moment decides between a ground crash, with air_crash 0, and one in the air.
    aircraft.z = ground;
    game_loop_active = 1;
    set_vek_crash_view_mode();
    ASSERT_EQ(view_mode, crash_view);
    EXPECT_EQ(crash_camera_zoom, 25600);
    EXPECT_EQ(air_crash, 0);
    viewpoint out{};
    int32_t last_zoom = crash_camera_zoom;
    for (int32_t frame = 0; frame < 200; frame++) {
        // The timer is set by hand before each call, so both sides of the 2.4 s threshold are
        // reached without running the clock. The first 100 frames must hold the zoom at 25600; the
        // next 100 add 1280 each, ending at 153600, or 600 ft.
        crash_timer = frame < 100 ? 0 : 0x40000000u;
        get_crash_camera_view(&out);
        EXPECT_GE(out.z, get_terrain_elevation(out.x, out.y) + 2560) << frame;
        const double fx = out.x - aircraft.x, fy = out.y - aircraft.y;
        // The zoom is the camera's distance from the spot, and part of it goes into height, so the
        // distance over the ground can only be equal or smaller. The 2 units cover rounding.
        EXPECT_LE(std::sqrt(fx * fx + fy * fy), crash_camera_zoom + 2) << frame;
        if (frame < 100)
            EXPECT_EQ(crash_camera_zoom, 25600) << "not before 2.4 s";
        else
            EXPECT_EQ(crash_camera_zoom, last_zoom + 1280) << "5 ft a frame after 2.4 s";
        last_zoom = crash_camera_zoom;
    }
    // out still holds the last frame, by which time the camera has backed away as far as this test
    // takes it.
    binary_angle h, p, r;
    get_heading_pitch_roll(out.matrix, &h, &p, &r);
    EXPECT_NEAR(angle_degrees(p), -30.0, 0.05) << "a ground crash looks at most 30 degrees down";
}

TEST_F(cameras, the_ejection_camera_ends_the_flight_1400_ticks_after_the_ejection)
{
    eject_from_level_flight();
    // The seat's motion is stepped by delta_time while its phases follow the clock, so the two
    // must agree: a twentieth of a second is the 10 ticks that the loop adds.
    delta_time = 0x7FFFFFFF / 20;   // frames of 10 ticks
    viewpoint out{};
    int32_t highest = aircraft.z;
    for (int32_t t = 0; t < 1400; t += 10) {
        game_clock_time = time_at_ejection + t;
        get_eject_camera_view(&out);
        // The last pass is at 1390 ticks, and up to there the flight must go on. The call at
        // exactly 1400 below must then end it, so the limit itself already counts as over.
        ASSERT_EQ(game_loop_active, 1) << t;
        highest = out.z > highest ? out.z : highest;
    }
    EXPECT_GT(highest, aircraft.z + 256 * 50) << "the seat fires upwards";
    EXPECT_EQ(eject_state, 2) << "under the parachute by 7 s";
    EXPECT_EQ(velocity_at_ejection[2], -4096);
    game_clock_time = time_at_ejection + 1400;
    get_eject_camera_view(&out);
    EXPECT_EQ(game_loop_active, 0);
}

TEST_F(cameras, the_spectator_camera_keeps_the_heading_and_pitch_it_was_given)
{
    viewpoint v{};
    // The three angles are 45, 22.5 and 67.5 degrees, all different, so one mistaken for another
    // would show in the checks.
    make_viewpoint(&v, 10, 20, 30, 0x20000000u, 0x10000000u, 0x30000000u);
    set_spectator_camera(&v);
    viewpoint out{};
    get_spectator_camera_view(&out);
    EXPECT_EQ(out.x, 10);
    EXPECT_EQ(out.z, 30);
    binary_angle h, p, r;
    get_heading_pitch_roll(out.matrix, &h, &p, &r);
    EXPECT_NEAR(angle_degrees(h), 45.0, 0.05);
    EXPECT_NEAR(angle_degrees(p), 22.5, 0.05);
    EXPECT_NEAR(angle_degrees(r), 0.0, 0.05) << "the roll is dropped";
}

// ---- Turning and zoom by the external-view inputs --------------------------------------------------

TEST_F(cameras, full_deflection_turns_90_degrees_a_second_and_the_zoom_holds_at_both_ends)
{
    object_3d_instance subject{};
    subject.world = &aircraft;
    viewpoint out{};
    // One second of frames at full right roll and back pitch.
    external_roll_input = 0x7FFFFFFF;
    external_pitch_input = 0x7FFFFFFF;
    for (int32_t frame = 0; frame < 50; frame++)
        get_tracking_camera_view(&subject, &out);
    EXPECT_NEAR(angle_degrees(tracking_camera_heading), -90.0, 0.1) << "the roll input turns it left of the tail";
    EXPECT_NEAR(angle_degrees(tracking_camera_pitch), 75.0, 0.1) << "90 degrees up from 15 down";
    for (int32_t frame = 0; frame < 50; frame++)
        get_spectator_camera_view(&out);
    EXPECT_NEAR(angle_degrees(spectator_camera_heading), 90.0, 0.1);
    // Ten more frames are worth 18 degrees, which would carry the tracking pitch from 75 to 93.
    // The limit must stop it at exactly 0x40000000, hence the comparison without a tolerance.
    for (int32_t frame = 0; frame < 10; frame++) {
        get_tracking_camera_view(&subject, &out);
        get_spectator_camera_view(&out);
    }
    EXPECT_EQ(tracking_camera_pitch, 0x40000000u) << "held at 90 up";
    EXPECT_EQ(spectator_camera_pitch, 0x40000000u);
    external_roll_input = 0;
    // This is -0x7FFFFFFF, the exact opposite of full deflection. From 90 up to 90 down takes 2 s,
    // so 150 frames leave a further second of pushing against the lower limit.
    external_pitch_input = static_cast<int32_t>(0x80000001u);
    for (int32_t frame = 0; frame < 150; frame++)
        get_tracking_camera_view(&subject, &out);
    EXPECT_EQ(tracking_camera_pitch, 0xC0000000u) << "held at 90 down";
    external_pitch_input = 0;

    // Zoom in (the magnification input negative) for 3 s: full zoom after 2 s, held there.
    user_magnification = static_cast<int32_t>(0x80000001u);
    for (int32_t frame = 0; frame < 150; frame++)
        get_tracking_camera_view(&subject, &out);
    EXPECT_EQ(tracking_camera_zoom, 0x7FFFFFFF);
    EXPECT_NEAR(get_view_fov(), 15.0, 0.01);
    // The field of view runs from 55 degrees at no zoom to 15 at full zoom, and 3 s outwards again
    // overrun the lower end by a second.
    user_magnification = 0x7FFFFFFF;
    for (int32_t frame = 0; frame < 150; frame++)
        get_tracking_camera_view(&subject, &out);
    EXPECT_EQ(tracking_camera_zoom, 0);
    EXPECT_NEAR(get_view_fov(), 55.0, 0.01);
    user_magnification = 0;

    // The step is 64 bits wide because the sum may leave the int32 range before it is limited:
    // 0x7FFFFF00 + 0x1000 is 0x80000F00, which would be negative in 32 bits but must give
    // 0x7FFFFFFF. Sums below 0 give 0, and one inside the range, 1000 - 999 = 1, passes unchanged.
    struct {
        int32_t zoom;
        int64_t step;
        int32_t after;
    } sums[] = {
        {0x7FFFFF00, 0x1000, 0x7FFFFFFF},   {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}, {100, -0x1000, 0},
        {0, -0x7FFFFFFF, 0},                {1000, -999, 1},                      {0, 0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (auto s : sums)
        EXPECT_EQ(stepped_camera_zoom(s.zoom, s.step), s.after) << s.zoom << " + " << s.step;
    // Half zoom is half way between the two ends: 55 - 40 / 2 = 35.
    EXPECT_DOUBLE_EQ(zoomed_camera_fov(0x40000000), 35.0);
    EXPECT_DOUBLE_EQ(zoomed_camera_fov(0, 5.0), 45.0);
}

TEST_F(cameras, the_chase_camera_catches_up_by_frame_time_and_acceleration_its_roll_three_times_faster_at_1x)
{
    constexpr binary_angle start = 0x10000000u;   // 22.5 degrees off in heading, pitch and roll
    // The share of the error removed in a frame is frame_time * acceleration, with the roll's
    // share tripled at 1x only. From 22.5 degrees off at 1x, heading and pitch come to 22.5 * 0.98
    // = 22.05 and the roll to 22.5 * 0.94 = 21.15. At 2x the roll has the same 0.04 as the others.
    struct {
        int32_t acceleration;
        double heading_share, roll_share;
    } cases[] = {{1, 0.02, 0.06}, {2, 0.04, 0.04}, {4, 0.08, 0.08}};
    // This camera goes by frame_time and accelerated_time, which the fixture neither sets nor
    // restores, so the test has to put them back itself.
    const int32_t saved_acceleration = accelerated_time;
    const double saved_frame_time = frame_time;
    frame_time = 0.02;
    for (auto c : cases) {
        accelerated_time = c.acceleration;
        // The camera's attitude carries over from frame to frame in chasecam_vp, so it is turned
        // back to the full 22.5 degrees before each case. The aircraft's own angles are 0, so what
        // is left of the angle is the remaining error.
        get_transformation_matrix(start, start, start, chasecam_vp.matrix);
        viewpoint out{};
        get_chase_camera_view(&out);
        binary_angle h, p, r;
        get_heading_pitch_roll(out.matrix, &h, &p, &r);
        const double off = angle_degrees(start);
        EXPECT_NEAR(angle_degrees(h), off * (1 - c.heading_share), 0.02) << c.acceleration;
        EXPECT_NEAR(angle_degrees(p), off * (1 - c.heading_share), 0.02) << c.acceleration;
        EXPECT_NEAR(angle_degrees(r), off * (1 - c.roll_share), 0.02) << c.acceleration;
    }
    accelerated_time = saved_acceleration;
    frame_time = saved_frame_time;
}

TEST_F(cameras, the_release_camera_closes_in_on_its_round_then_holds_the_last_spot_for_2_s_and_looks_back)
{
    weapon_round bomb{};
    bomb.viewpoint = aircraft;
    bomb.viewpoint.z -= 256000;     // 1,000 ft below the aircraft, under the camera
    notify_launch_morv_weapon(&bomb);
    viewpoint out{};
    get_weapon_release_camera_view(&out);
    // The camera is 100 ft ahead of and 20 ft below the aircraft, so the bomb is 980 ft down and
    // 100 ft back. That makes the downward part of the view about 0.995, just past the 0.992 that
    // 0x7F000000 stands for.
    EXPECT_LT(out.matrix[5], -0x7F000000) << "looking down at the bomb";
    const double first_fov = get_view_fov();
    EXPECT_LT(first_fov, 45.0);
    // Neither the bomb nor the aircraft moves in these frames, so the further narrowing shows that
    // the zoom builds up from call to call.
    for (int32_t frame = 0; frame < 10; frame++)
        get_weapon_release_camera_view(&out);
    const double last_fov = get_view_fov();
    EXPECT_LT(last_fov, first_fov) << "the zoom grows with the range";
    const viewpoint last = out;
    notify_destroy_morv_weapon(&bomb);
    const int32_t ended = game_clock_time;
    // The hold includes its last tick: at 400 the view must still match the final frame with the
    // bomb in flight. The result of letting go is checked after the second frame past it, at 402.
    for (int32_t t : {10, 200, 400}) {
        game_clock_time = ended + t;
        get_weapon_release_camera_view(&out);
        EXPECT_EQ(out.matrix[5], last.matrix[5]) << t;
        EXPECT_EQ(out.z, last.z) << t;
        EXPECT_DOUBLE_EQ(get_view_fov(), last_fov) << t;
    }
    game_clock_time = ended + 401;
    get_weapon_release_camera_view(&out);
    game_clock_time = ended + 402;
    get_weapon_release_camera_view(&out);
    EXPECT_LT(out.matrix[4], 0) << "back at the aircraft after 2 s";
    EXPECT_NEAR(get_view_fov(), 45.0, 0.01);
}

TEST_F(cameras, the_target_camera_never_looks_up_at_the_aircraft)
{
    target_handle point{};
    point.type = target_kind_fixed_point;
    point.position[0] = aircraft.x;
    point.position[1] = aircraft.y + 256000;
    point.position[2] = get_terrain_elevation(aircraft.x, aircraft.y + 256000);
    this_target = point;
    viewpoint out{};
    ASSERT_EQ(get_target_camera_view(&out), 1);
    // The camera is only 3 ft above a point on the ground, so the line to the aircraft would climb
    // steeply. The upward part is cut to exactly 0 while the heading toward the aircraft stays.
    EXPECT_EQ(out.matrix[5], 0) << "level, though the aircraft is 2,000 ft higher";
    EXPECT_LT(out.matrix[4], 0) << "toward the aircraft";
    // Lower than the camera, the aircraft is looked down at.
    aircraft.z = point.position[2] - 25600;
    ASSERT_EQ(get_target_camera_view(&out), 1);
    EXPECT_LT(out.matrix[5], 0);
    // The view's first frame takes the current target afresh: none here, so no view.
    current_target = {};
    vp_first = 1;
    EXPECT_EQ(get_target_camera_view(&out), 0);
    EXPECT_EQ(this_target.type, target_kind_none);
    current_target = point;
    EXPECT_EQ(get_target_lock_camera_view(&out), 1);
    current_target = {};
    // A handle of no known kind gives no view, never a position.
    vp_first = 0;
    // The copied handle keeps a usable position, so the type alone can be the reason for the
    // refusal. The values try a negative kind, a small positive one and the largest int32.
    for (int32_t kind : {-1, 4, 0x7FFFFFFF}) {
        this_target = point;
        this_target.type = kind;
        target_copy = this_target;
        EXPECT_EQ(get_target_camera_view(&out), 0) << kind;
        EXPECT_EQ(get_target_lock_camera_view(&out), 0) << kind;
    }
}

TEST_F(cameras, the_seat_fires_for_1_s_falls_at_most_120_ft_s_then_hangs_at_16_ft_s_with_the_fade)
{
    eject_from_level_flight();
    // A hundredth of a second is 2 ticks, matching the loop's step. The 100 frames add up to one
    // second of thrust: 180 ft/s * 256 = 46080.
    delta_time = 0x7FFFFFFF / 100;  // frames of 2 ticks
    viewpoint out{};
    for (int32_t t = 0; t < 200; t += 2) {
        game_clock_time = time_at_ejection + t;
        // The camera adds its fade to whatever is already here, so without clearing it the fades
        // of earlier frames would pile up.
        lib_black_out = 0;
        get_eject_camera_view(&out);
        EXPECT_NEAR(lib_black_out, t * 0.005, 1e-4) << t;
    }
    EXPECT_NEAR(velocity_at_ejection[2], 46080, 200) << "180 ft/s2 for 1 s";
    EXPECT_LT(velocity_at_ejection[1], 0) << "the seat slows along the aircraft's axis";
    game_clock_time = time_at_ejection + 200;
    get_eject_camera_view(&out);
    EXPECT_EQ(eject_state, 1);
    // Free fall from a dive: held at 120 ft/s down, and below 80 ft/s up the parachute opens.
    velocity_at_ejection[2] = -40000;
    get_eject_camera_view(&out);
    EXPECT_EQ(velocity_at_ejection[2], -30720);
    EXPECT_EQ(eject_state, 2);
    eject_pitch = 0x20000000u;
    get_eject_camera_view(&out);
    EXPECT_EQ(velocity_at_ejection[2], -4096);
    EXPECT_NEAR(angle_degrees(eject_pitch), 45.0 * 0.9, 0.01) << "the swing settles by 0.9 a frame";

    // The fade rises by 1/200 a tick to full black at 200 ticks, then clears over the next 400: at
    // 400 ticks it is 1 - 200 / 400 = 0.5. Outside 0 to 600, including before the ejection, it is
    // 0.
    struct {
        int32_t ticks;
        float fade;
    } fades[] = {{0, 0}, {100, 0.5f}, {199, 0.995f}, {200, 1}, {400, 0.5f}, {600, 0}, {1000, 0}, {-5, 0}};
    for (auto f : fades)
        EXPECT_NEAR(eject_black_out_fade(f.ticks), f.fade, 1e-5) << f.ticks;
    // Added to the g-force level, the sum held at 1.
    lib_black_out = 0.7f;
    game_clock_time = time_at_ejection + 400;
    get_eject_camera_view(&out);
    EXPECT_FLOAT_EQ(lib_black_out, 1.0f);
    lib_black_out = 0;
}

// ---- The onboard camera file ------------------------------------------------------------------------

namespace {

// Gives the camera file code two separate temporary folders, one as the read-only data and one as
// the user's. A test can thus tell which of them was read or written, and no real file is touched.
struct onboard_camera_file : testing::Test {
    file_tree data, user;
    std::string saved_read_only;
    void SetUp() override
    {
        // The text is copied because registering a new path replaces the global one. An empty copy
        // stands for no path having been set, which TearDown has to restore in a different way.
        saved_read_only = read_only_path ? read_only_path : "";
        register_read_only_path(data.root.c_str());
        platform::set_user_folder(user.root.c_str());
    }
    void TearDown() override
    {
        // Setting up the records leaves their saving registered for program exit. Left registered,
        // it would run after the temporary folders are gone.
        unregister_exit(save_onboard_camera_positions_at_exit);
        platform::set_user_folder("");
        if (saved_read_only.empty()) {
            std::free(read_only_path);
            read_only_path = nullptr;
        } else {
            register_read_only_path(saved_read_only.c_str());
        }
        // The records are cleared before the reset, because the reset copies the selected record
        // into the onboard view values and would otherwise carry this test's numbers on.
        std::memset(onboard_camera_positions, 0, sizeof onboard_camera_positions);
        reset_onboard_camera_views();
    }
    static std::string lines(int32_t count)
    {
        // Numbers that differ from line to line show whether a record landed in its place, and the
        // negative values and INT32_MIN exercise the sign and the end of the range. The line for i
        // = 3 begins "4 -1024 736" and ends in -2147483648; lines with an even i end in 7.
        std::string text;
        for (int32_t i = 0; i < count; i++)
            text += std::to_string(i + 1) + " " + std::to_string(-(i + 1) * 256) + " 736 " +
                    std::to_string(i * 11930465) + " -59652324 " + std::to_string(i % 2 ? INT32_MIN : 7) + "\n";
        return text;
    }
};

} // namespace

TEST_F(onboard_camera_file, a_missing_file_gives_zeros_and_is_written_whole_at_exit)
{
    // The marker tells the two calls apart: loading alone fails and leaves the 99 standing, while
    // initialising clears the records when there is no file.
    onboard_camera_positions[3][1] = 99;
    EXPECT_EQ(load_onboard_camera_views(), 0);
    EXPECT_EQ(onboard_camera_positions[3][1], 99) << "a file that cannot be read leaves the records";
    initialise_onboard_camera_views();
    for (const auto& r : onboard_camera_positions)
        for (int32_t v : r)
            EXPECT_EQ(v, 0);
    EXPECT_EQ(current_onboard_camera, 0);
    EXPECT_EQ(save_onboard_camera_positions(), 1);
    const std::string written = user.read("3ddata/cam.dta");
    std::string zeros;
    for (int32_t i = 0; i < onboard_cameras; i++)
        zeros += "0 0 0 0 0 0\n";
    EXPECT_EQ(written, zeros);
    EXPECT_FALSE(data.exists("3ddata/cam.dta")) << "never into the data folder";
}

TEST_F(onboard_camera_file, five_lines_leave_15_records_at_0_and_20_lines_are_written_back)
{
    data.write("3ddata/cam.dta", lines(5));
    initialise_onboard_camera_views();
    EXPECT_EQ(onboard_camera_positions[0][0], 1);
    EXPECT_EQ(onboard_camera_positions[4][1], -5 * 256);
    EXPECT_EQ(onboard_camera_positions[3][5], INT32_MIN);
    for (int32_t i = 5; i < onboard_cameras; i++)
        for (int32_t v : onboard_camera_positions[i])
            EXPECT_EQ(v, 0) << i;
    EXPECT_EQ(save_onboard_camera_positions(), 1);
    const std::string written = user.read("3ddata/cam.dta");
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 20);
    // The saved text must begin with the very bytes that were read, so the writer keeps to one
    // space between numbers and a bare line feed at the end of a line.
    EXPECT_EQ(written.substr(0, lines(5).size()), lines(5));
    // Read back from the user folder, before the data folder's.
    std::memset(onboard_camera_positions, 0x55, sizeof onboard_camera_positions);
    initialise_onboard_camera_views();
    EXPECT_EQ(onboard_camera_positions[4][1], -5 * 256);
    EXPECT_EQ(onboard_camera_positions[19][0], 0);
}

TEST_F(onboard_camera_file, the_selected_record_is_copied_out_turned_and_saved_back)
{
    data.write("3ddata/cam.dta", lines(20));
    initialise_onboard_camera_views();
    reset_onboard_camera_views();
    EXPECT_EQ(onboard_view_x, 1);
    EXPECT_EQ(onboard_view_rz, 7u);
    // The reset left camera 0 selected, so 19 steps reach the last record, whose y is -20 * 256.
    // One more step tests the wrap.
    for (int32_t i = 0; i < 19; i++)
        next_onboard_camera_position();
    EXPECT_EQ(current_onboard_camera, 19);
    EXPECT_EQ(onboard_view_y, -20 * 256);
    next_onboard_camera_position();
    EXPECT_EQ(current_onboard_camera, 0) << "after 19 comes 0";
    // The view values are a working copy. The record keeps its 0 until the save below writes the
    // copy back.
    onboard_view_rx = 0x01000000u;
    EXPECT_EQ(onboard_camera_positions[0][3], 0) << "the arrow keys turn the copy";
    clear_call_log();
    save_current_onboard_camera_position();
    EXPECT_EQ(onboard_camera_positions[0][3], 0x01000000);
    int32_t chat_lines = 0;
    for (int32_t i = 0; i < call_log_count(); i++)
        chat_lines += std::string(call_log_entry(i)) == "add_qln_message Camera position saved!";
    EXPECT_EQ(chat_lines, 1);
}

TEST_F(onboard_camera_file, a_line_that_is_not_six_integers_ends_the_reading_and_keeps_the_players_file)
{
    const std::string good = lines(3);
    struct {
        const char* bad;
        const char* what;
    } cases[] = {
        {"1 2 3 4 5\n", "five numbers"},
        {"1 2 3 4 5 6 7\n", "seven numbers"},
        {"1 2 x 4 5 6\n", "a word"},
        {"1 2 3 4 5 6a\n", "a number run into a word"},
        {"1 2 3 4 5 2147483648\n", "past int32"},
        {"1 2 3 4 5 -99999999999999999999\n", "far past int32"},
        {"1 2 3 4 5", "cut short at the end"},
        {"\x00\xff\x01", "binary junk"},
        {"- 2 3 4 5 6\n", "a sign alone"},
    };
    for (auto c : cases) {
        std::filesystem::remove(user.path("3ddata/cam.dta"));
        // The binary case starts with a zero byte, so its strlen is 0 and its length of 3 has to
        // be given outright. The two good lines placed after the bad one must not be read either,
        // which is why the records from 3 onwards are expected to be 0.
        const std::string file = good + std::string(c.bad, std::strlen(c.bad) ? std::strlen(c.bad) : 3) + lines(2);
        user.write("3ddata/cam.dta", file);
        initialise_onboard_camera_views();
        EXPECT_EQ(onboard_camera_positions[2][0], 3) << c.what << ": the lines before are kept";
        for (int32_t i = 3; i < onboard_cameras; i++)
            EXPECT_EQ(onboard_camera_positions[i][0], 0) << c.what << ": record " << i;
        // After a failed reading the save refuses and returns 0, because writing would replace the
        // player's file with just the records that could be read. A missing file is different:
        // there the save goes ahead.
        EXPECT_EQ(save_onboard_camera_positions(), 0) << c.what;
        EXPECT_EQ(user.read("3ddata/cam.dta"), file) << c.what << ": the player's file is untouched";
    }
    // White space of any kind between numbers, blank lines and CRLF line ends are well formed.
    user.write("3ddata/cam.dta", "\n1\t2  3 4 5 6\r\n\n  -7 +8 9 10 11 12  \r\n");
    initialise_onboard_camera_views();
    EXPECT_EQ(onboard_camera_positions[0][5], 6);
    EXPECT_EQ(onboard_camera_positions[1][0], -7);
    EXPECT_EQ(onboard_camera_positions[1][1], 8);
    EXPECT_EQ(save_onboard_camera_positions(), 1);
}
