// tests/source/drone/user_drone_test.cpp
#include "source/drone/user_drone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sys/wait.h>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/mobile.h"
#include "source/avionics/views.h"
#include "source/drone/drone.h"
#include "source/drone/user_controls.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "source/visual.h"
#include "source/weapons/weapons.h"
#include "tests/source/models/model_fixture.h"

using namespace skarn;

namespace {

constexpr int32_t binary_degree = 11930465;

struct user_drone_fixture : test_support::flight_model_fixture {
    void SetUp() override
    {
        flight_model_fixture::SetUp();
        start(5000.0);
        uc_state = 0;
        rudder_angle = taileron_angle = aileron_angle = 0;
        model_airspeed = 0;
        frame_time = 0.05;
        delta_time = static_cast<int32_t>(frame_time * 0x7FFFFFFF);
        accelerated_time = 1;
    }
    void TearDown() override
    {
        model_heading_output = model_pitch_output = model_roll_output = 0;
        uc_state = 0;
        speedbrake_state = 0;
    }
    object_3d_instance* at(std::initializer_list<int32_t> path)
    {
        return get_sub_object(model_3d, path.begin(), static_cast<int32_t>(path.size()));
    }
};

double determinant(const int32_t m[9])
{
    double a[9];
    for (int32_t i = 0; i < 9; i++) a[i] = m[i] / 2147483647.0;
    return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) + a[2] * (a[3] * a[7] - a[4] * a[6]);
}

} // namespace

TEST_F(user_drone_fixture, the_variable_list_follows_the_gear_and_the_view)
{
    struct row {
        int32_t uc, view;
        int32_t first, second, third;
        int32_t door_after_station_2, door_after_station_1;
    };
    const row rows[] = {{0, 0, 1354, 1342, 1341, 0, 0},   {1, 0, 1323, 1342, 1341, 1359, 1361},
                        {3, 0, 1323, 1342, 1341, 1359, 1361}, {3, 13, 1323, 2016, 0, 1359, 1361},
                        {0, 16, 1354, 2016, 0, 0, 0},        {0, 21, 1354, 2016, 0, 0, 0},
                        {0, 17, 1354, 1342, 1341, 0, 0}};
    for (const row& r : rows) {
        uc_state = r.uc;
        view_mode = r.view;
        update_vek_object();
        EXPECT_EQ(vek_pod_object_numbers[0], r.first) << r.uc << " " << r.view;
        EXPECT_EQ(vek_pod_object_numbers[1], r.second) << r.view;
        EXPECT_EQ(vek_pod_object_numbers[2], r.third) << r.view;
        EXPECT_EQ(vek_pod_object_numbers[3], 1322);
        // Without stores each hardpoint takes one empty slot.
        EXPECT_EQ(vek_pod_object_numbers[6], r.door_after_station_2);
        EXPECT_EQ(vek_pod_object_numbers[8], r.door_after_station_1);
        EXPECT_EQ(vek_pod_object_numbers[10], 1321);
        EXPECT_EQ(vek_pod_object_numbers[21], 1333);
        EXPECT_EQ(vek_pod_object_numbers[22], 1331);
    }
    view_mode = 0;
}

TEST_F(user_drone_fixture, a_station_pod_replaces_its_hardpoint_and_fired_stores_leave_0)
{
    pylons_data[1] = {460, 2};
    sensors_data[3] = {461};
    vek_sensors[1] = {3, 0};
    vek_weapon_shapes[5] = {0, 462, 0, 0};
    vek_weapons[1] = {5, 2, 27, 1, 0};
    vek_rounds[1][0] = 1;
    vek_rounds[1][1] = 0;
    vek_weapon_shapes[gun_pod_weapon] = {1035, 0, 0, 1};
    vek_weapons[2] = {gun_pod_weapon, 1, 0, 0, 0};
    update_vek_object();
    EXPECT_EQ(vek_pod_object_numbers[7], 461);      // station 1's pod where hardpoint 5 would be
    // Hardpoint 1: the pylon, a store, and 0 where one was fired.
    EXPECT_EQ(vek_pod_object_numbers[11], 460);
    EXPECT_EQ(vek_pod_object_numbers[12], 462);
    EXPECT_EQ(vek_pod_object_numbers[13], 0);
    // The gun pod keeps its shape and skips its slot until it fires.
    EXPECT_EQ(vek_pod_object_numbers[14], 1035);
    cannon_pod_fired_last_round = 1;
    vek_weapon_shapes[gun_pod_weapon] = {2082, 0, 0, 1};
    update_vek_object();
    EXPECT_EQ(vek_pod_object_numbers[14], 2082);
    EXPECT_EQ(vek_pod_object_numbers[15], 1035);
    vek_sensors[1] = {};
    vek_weapons[1] = vek_weapons[2] = {};
    cannon_pod_fired_last_round = 0;
}

TEST_F(user_drone_fixture, rack_offsets_by_weapon_code)
{
    struct row {
        int32_t code, quantity, y, z;
    };
    for (row r : {row{27, 2, -320, -128}, row{23, 1, -320, -48}, row{23, 2, 0, 0}, row{30, 3, 0, 0},
                  row{45, 1, 80, -144}, row{57, 1, 96, -384}, row{99, 1, 0, 0}}) {
        viewpoint v{};
        v.y = 10;
        get_weapon_offset(&v, r.code, r.quantity);
        EXPECT_EQ(v.y, 10 + r.y) << r.code;
        EXPECT_EQ(v.z, r.z) << r.code;
    }
}

TEST_F(user_drone_fixture, a_hardpoint_map_of_depth_4_is_fatal)
{
    auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };
    EXPECT_EXIT(
        {
            vek_hardpoint_map[3].depth = 4;
            reposition_weapons_by_offsets();
        },
        failed, "Weapon Hardpoint Map incorrectly accessed for weapon offset!");
}

TEST_F(user_drone_fixture, articulated_parts_stay_rotations_and_fast_flight_shows_a_tenth)
{
    model_heading_output = 2147483647;
    model_pitch_output = -2147483647;
    model_roll_output = 2147483647;
    model_LE_flap_setting = 2147483647;
    model_TE_flap_setting = 2147483647;
    speedbrake_state = 1;
    uc_state = 2;
    uc_main_angle = 0.5;
    for (int32_t frame = 0; frame < 40; frame++) construct_skarn_drone(user_drone);
    // The rudder reached its target, just inside the 30-degree stop, at 60 degrees a second.
    EXPECT_EQ(rudder_angle, 2147483647 / 6);
    const std::initializer_list<int32_t> paths[] = {{13, 6, 0}, {13, 5, 0}, {13, 3}, {13, 4}, {12, 4}, {11, 0},
                                                    {12, 8}, {11, 9}, {10, 2}, {11, 6}, {3}, {8},
                                                    {0, 0, 0}, {0, 0, 3}, {0, 0, 4}, {2}, {6}, {2, 0}};
    for (auto path : paths) {
        object_3d_instance* p = at(path);
        ASSERT_NE(p, nullptr) << *path.begin();
        EXPECT_NEAR(determinant(p->relative->matrix), 1.0, 1e-6) << *path.begin() << " of " << path.size();
    }
    // At 1,000 knots a tenth of each angle.
    model_airspeed = 1000;
    rudder_angle = taileron_angle = aileron_angle = 0;
    speedbrake_state = 0;
    for (int32_t frame = 0; frame < 40; frame++) construct_skarn_drone(user_drone);
    EXPECT_NEAR(rudder_angle, 2147483647 / 60, binary_degree / 100);
    EXPECT_NEAR(std::abs(aileron_angle), 1.5 * binary_degree, binary_degree / 100);
    EXPECT_NEAR(std::abs(taileron_angle), 2.5 * binary_degree, binary_degree / 100);
}

TEST_F(user_drone_fixture, rebuilding_every_frame_keeps_the_drone_once_in_the_mobile_map)
{
    for (int32_t frame = 0; frame < 1000; frame++) construct_skarn_drone(user_drone);
    int32_t found = 0;
    for (object_3d_instance* head : mobile_object_map)
        for (object_3d_instance* o = head; o; o = o->next) {
            if (o == model_3d) found++;
            if (o->next) {
                EXPECT_EQ(o->next->previous, o);
            }
        }
    EXPECT_EQ(found, 1);
    EXPECT_EQ(game_visual_config.own_object, model_3d);
    EXPECT_EQ(model_vp, &user_drone->position);
}
