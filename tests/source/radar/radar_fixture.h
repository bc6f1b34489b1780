// tests/source/radar/radar_fixture.h
// The player's aircraft level over the middle of the map, heading north, with aircraft and
// vehicles placed in the mobile-object map around it: the scene both radar halves' tests scan.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/terrlos.h"
#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/avionics/mfd/aaradar_page.h"
#include "source/drone/drone.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/menus/missions/missions.h"
#include "source/models/model.h"
#include "source/radar/aaradar.h"
#include "source/radar/agradar.h"
#include "source/radar/radar.h"
#include "source/radar/scanvol.h"
#include "source/weapons/fire.h"
#include "source/weapons/targets.h"
#include "tests/support/mission_builder.h"

namespace radar_test {

constexpr int32_t ft = 256;
constexpr int32_t nm = skarn::world_units_per_nm;
constexpr int32_t knot = 432;
constexpr int32_t sector = 1 << 22;
constexpr double pi = 3.14159265358979323846;

inline int32_t deg(double d)
{
    return skarn::radar_angle(d);
}
inline double degrees_of(int32_t a)
{
    return a / skarn::radar_degree;
}

// A frame of the given length in game-clock ticks.
inline void set_frame_ticks(int32_t ticks)
{
    skarn::frame_time = ticks / 200.0;
    skarn::delta_time = static_cast<int32_t>(skarn::frame_time * 2147483647.0);
}

// Terrain that stands higher than everything: every line of sight is blocked.
inline int32_t wall_height(int32_t, int32_t)
{
    return 0x7FFFFFFF;
}

struct radar_scene : testing::Test {
    test_support::drone_shapes shapes;
    skarn::viewpoint player{};
    skarn::task_record* enemies = nullptr;
    skarn::task_record* friends = nullptr;

    void SetUp() override
    {
        using namespace skarn;
        initialise_mobile_object_map();
        initialise_targets();
        player = {32 * sector, 20 * sector, 10000 * ft, {q31_one, 0, 0, 0, q31_one, 0, 0, 0, q31_one}};
        model_vp = &player;
        model = {};
        model_radar_altitude = 10000;
        cockpit_display_values = {};
        user_drone = nullptr;
        game_clock_time = 10000;
        total_mission_time = 0;
        set_frame_ticks(1);
        set_game_flow(game_flow_single_missions);
        enemy_only_radar_display = 0;
        auto_nctr_iff_check = 0;
        aacq_enabled = 0;
        nctr_mode = 0;
        current_weapon = 0;
        max_terrain_elevation = 0;
        set_los_height_seam(nullptr);
        enemies = test_support::make_task(2, 1);
        friends = test_support::make_task(1, 1);
        current_radar_mode = radar_mode_none;
        select_aa_radar_mode(radar_mode_none);
        select_aa_radar_mode(radar_mode_rws);
        trash_the_aa_radar_target_file();
        trash_the_ag_radar_target_file();
        aa_beam_sweep_accumulator = 0;
        aa_beam_step = aa_beam_previous_step = -deg(1);
        aa_beam_previous_position[0] = aa_beam_previous_position[1] = 0;
        ag_beam_sweep_accumulator = 0;
        ag_beam_step = ag_beam_previous_step = -deg(1);
        ag_beam_previous_position[0] = ag_beam_previous_position[1] = 0;
    }
    void TearDown() override
    {
        skarn::set_los_height_seam(nullptr);
        skarn::initialise_mobile_object_map();
        skarn::model_vp = nullptr;
        skarn::user_drone = nullptr;
    }

    // A drone of the task of the class at a bearing (degrees from north) and range, a height
    // above the player's, flying at the speed (knots) along the heading (degrees).
    skarn::drone_record* place(skarn::task_record* task, int32_t drone_class, double bearing, double range_nm,
                               double height_ft, double speed_knots, double heading)
    {
        using namespace skarn;
        const double b = bearing * pi / 180;
        drone_record* d = test_support::make_drone(
            task, 225, player.x + static_cast<int32_t>(std::sin(b) * range_nm * nm),
            player.y + static_cast<int32_t>(std::cos(b) * range_nm * nm),
            player.z + static_cast<int32_t>(height_ft * ft));
        d->drone_class = drone_class;
        d->speed = static_cast<int32_t>(speed_knots * knot);
        set_heading(d, heading);
        place_mobile_object(&d->object);
        return d;
    }
    // The drone's forward axis along the heading, level.
    static void set_heading(skarn::drone_record* d, double heading)
    {
        const double h = heading * pi / 180;
        int32_t* m = d->position.matrix;
        m[0] = static_cast<int32_t>(std::cos(h) * 2147483647.0);
        m[1] = static_cast<int32_t>(-std::sin(h) * 2147483647.0);
        m[2] = 0;
        m[3] = static_cast<int32_t>(std::sin(h) * 2147483647.0);
        m[4] = static_cast<int32_t>(std::cos(h) * 2147483647.0);
        m[5] = 0;
        m[6] = m[7] = 0;
        m[8] = skarn::q31_one;
    }
    // The drone moved to a place, relinked in the map.
    static void move_to(skarn::drone_record* d, int32_t x, int32_t y, int32_t z)
    {
        skarn::set_mobile_object(&d->object, x, y, z);
    }
    // The tracked entry of the drone in the air file, or none.
    static skarn::radar_target_entry* air_entry_of(const skarn::drone_record* d)
    {
        for (skarn::radar_target_entry& e : skarn::air_radar_target_data)
            if (e.state == 1 && e.drone == d)
                return &e;
        return nullptr;
    }
    static int32_t tracked_air_contacts()
    {
        int32_t n = 0;
        for (const skarn::radar_target_entry& e : skarn::air_radar_target_data)
            n += e.state == 1;
        return n;
    }
    static skarn::ground_radar_target_entry* ground_entry_of(const skarn::drone_record* d)
    {
        for (skarn::ground_radar_target_entry& e : skarn::ground_radar_target_data)
            if (e.state == 1 && e.drone == d)
                return &e;
        return nullptr;
    }
    // The air beam pointed along the azimuth and elevation (degrees, relative).
    static void point_air_beam(double azimuth, double elevation)
    {
        skarn::air_radar_data.beam_azimuth = deg(azimuth);
        skarn::air_radar_data.beam_elevation = deg(elevation);
    }
};

} // namespace radar_test
