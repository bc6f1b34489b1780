// tests/source/avionics/cameras_test.cpp
// The outside views' cameras on an aircraft over the map's centre, looking along +y.
#include "source/avionics/cameras.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/gameloop.h"
#include "source/menus/gamethrd.h"
#include "source/models/model.h"
#include "source/weapons/rounds.h"

using namespace skarn;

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
        delta_time = 0x7FFFFFFF / 50;
        game_clock_time = 5000;
        die_flag = 0;
        initialise_view_mode();
        clear_call_log();
    }
    void TearDown() override
    {
        model_vp = nullptr;
        game_loop_active = 0;
        initialise_view_mode();
    }
};

static double angle_degrees(binary_angle a)
{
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

TEST_F(cameras, the_pylon_and_release_cameras_sit_at_their_offsets_on_the_aircraft)
{
    viewpoint out{};
    get_pylon_camera_view(&out);
    EXPECT_EQ(out.x, aircraft.x + 2560);
    EXPECT_EQ(out.y, aircraft.y - 12800);
    EXPECT_EQ(out.z, aircraft.z - 3840);
    get_weapon_release_camera_view(&out);
    EXPECT_EQ(out.x, aircraft.x);
    EXPECT_EQ(out.y, aircraft.y + 25600);
    EXPECT_EQ(out.z, aircraft.z - 5120);
    EXPECT_LT(out.matrix[4], 0) << "without a round it looks back at the aircraft";
}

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
    aircraft.z = ground;
    game_loop_active = 1;
    set_vek_crash_view_mode();
    ASSERT_EQ(view_mode, crash_view);
    EXPECT_EQ(crash_camera_zoom, 25600);
    EXPECT_EQ(air_crash, 0);
    viewpoint out{};
    int32_t last_zoom = crash_camera_zoom;
    for (int32_t frame = 0; frame < 200; frame++) {
        crash_timer = frame < 100 ? 0 : 0x40000000u;
        get_crash_camera_view(&out);
        EXPECT_GE(out.z, get_terrain_elevation(out.x, out.y) + 2560) << frame;
        const double fx = out.x - aircraft.x, fy = out.y - aircraft.y;
        EXPECT_LE(std::sqrt(fx * fx + fy * fy), crash_camera_zoom + 2) << frame;
        if (frame < 100)
            EXPECT_EQ(crash_camera_zoom, 25600) << "not before 2.4 s";
        else
            EXPECT_EQ(crash_camera_zoom, last_zoom + 1280) << "5 ft a frame after 2.4 s";
        last_zoom = crash_camera_zoom;
    }
    binary_angle h, p, r;
    get_heading_pitch_roll(out.matrix, &h, &p, &r);
    EXPECT_NEAR(angle_degrees(p), -30.0, 0.05) << "a ground crash looks at most 30 degrees down";
}

TEST_F(cameras, the_ejection_camera_ends_the_flight_1400_ticks_after_the_ejection)
{
    eject_camera_viewpoint = aircraft;
    velocity_at_ejection[0] = velocity_at_ejection[1] = velocity_at_ejection[2] = 0;
    eject_heading = eject_pitch = eject_roll = 0;
    eject_state = 0;
    time_at_ejection = game_clock_time;
    game_loop_active = 1;
    delta_time = 0x7FFFFFFF / 20;   // frames of 10 ticks
    viewpoint out{};
    int32_t highest = aircraft.z;
    for (int32_t t = 0; t < 1400; t += 10) {
        game_clock_time = time_at_ejection + t;
        get_eject_camera_view(&out);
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
