// tests/source/avionics/mpcd/mpcd_fixture.h
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "library/graphics/convtab.h"
#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/avionics/faults.h"
#include "source/avionics/gforce.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/displays.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/avionics/switches.h"
#include "source/avionics/tacan.h"
#include "source/avionics/viewmode.h"
#include "source/drone/drone.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/models/model.h"
#include "source/weapons/targets.h"
#include "tests/support/raster_screen.h"

namespace mpcd_test {

// The panorama of the tests and the display placed in it at 640 x 480 (W 174, H 175).
constexpr int32_t panorama_w = 320, panorama_h = 240;
// The display ends at column 214 and row 205 of the 320 x 240 panorama, which leaves a margin on
// each side where stray drawing would show.
constexpr skarn::moveable_display display = {40, 30, 174, 175, 1};
// The aircraft over the fixture island.
constexpr int32_t aircraft_x = 128 << 20, aircraft_y = 128 << 20;
// 6076 x 256: a nautical mile in feet, at 256 units to the foot.
constexpr int32_t nm = 1555456;

// A route of the player's: n waypoints lettered from A, a mile apart going north-east.
struct route {
    // Each record is allocated on its own, so its address holds while the vector grows; points,
    // next, previous and the drone's pointers all refer to these records.
    std::vector<std::unique_ptr<skarn::waypoint_record>> owned;
    std::vector<skarn::waypoint_record*> points;
    // The default owner is read at each call, so a route built after SetUp belongs to the test's
    // player. With an owner, n must be at least 1, since points.front() needs an element; with a
    // null owner the list is linked but attached to no drone.
    explicit route(int32_t n, skarn::drone_record* owner = skarn::user_drone)
    {
        for (int32_t i = 0; i < n; i++) {
            owned.push_back(std::make_unique<skarn::waypoint_record>());
            skarn::waypoint_record* w = owned.back().get();
            // Multiplying before dividing keeps rounding from adding up: the y offsets are 518485,
            // 1036970 and then exactly 1555456 for the third waypoint.
            w->x = aircraft_x + (i + 1) * nm / 2;
            w->y = aircraft_y + (i + 1) * nm / 3;
            w->z = 5000 * 256;
            w->letter = static_cast<uint8_t>('A' + i);
            w->speed = 400 * 432;
            w->drone = owner;
            if (!points.empty()) {
                points.back()->next = w;
                w->previous = points.back();
            }
            points.push_back(w);
        }
        if (owner) {
            owner->first_waypoint = points.front();
            owner->current_waypoint = points.front();
        }
    }
    // Runs before owned is freed, so the user drone is not left pointing at destroyed waypoints.
    ~route()
    {
        if (skarn::user_drone) {
            skarn::user_drone->first_waypoint = nullptr;
            skarn::user_drone->current_waypoint = nullptr;
        }
    }
};

// Stands in for the running game: the globals the map reads are pointed at an aircraft and a drone
// held in the fixture, and the display is then initialised.
struct mpcd_display : testing::Test {
    skarn::viewpoint aircraft{};
    skarn::drone_record player{};
    // The saved values are taken when the fixture object is constructed, before SetUp changes the
    // globals.
    skarn::viewpoint* saved_vp = skarn::model_vp;
    skarn::drone_record* saved_user = skarn::user_drone;
    float saved_multiplier = skarn::cockpit_multiplier;
    int32_t saved_view = skarn::view_mode;
    skarn::moveable_display saved_rect = skarn::moveable_displays[2];
    int32_t saved_moveable = skarn::moveable_avionics, saved_flow = skarn::game_flow;
    double saved_frame_time = skarn::frame_time;

    void SetUp() override
    {
        using namespace skarn;
        create_conv_table();
        initialise_trig_tables();
        cockpit_multiplier = 1.0f;
        view_mode = 0;
        moveable_avionics = 0;
        moveable_displays[2] = display;
        aircraft.x = aircraft_x;
        aircraft.y = aircraft_y;
        aircraft.z = 3000 * 256;
        model_vp = &aircraft;
        user_drone = &player;
        // The clear comes first because it would wipe the two markers set after it. Zero would
        // pass for a real distance or heading, so "none" needs values of its own.
        cockpit_display_values = {};
        cockpit_display_values.waypoint_distance = no_waypoint_distance;
        cockpit_display_values.command_heading = no_waypoint_heading;
        current_target = {};
        tacan_beacon_list__clear();
        set_skarn_fault_bit(fault_mpcd, 0);
        night_vision = 0;
        frame_time = 0.04;
        control_mode = 0;
        game_flow = 1;
        // Positions are generated once the rectangle, multiplier and view mode are in place, and
        // the display is initialised last, on top of the finished state.
        generate_mpcd_positions(0);
        initialise_mpcd_display();
    }
    void TearDown() override
    {
        using namespace skarn;
        // aircraft and player die with the fixture, so both pointers must go back before it is
        // destroyed.
        model_vp = saved_vp;
        user_drone = saved_user;
        cockpit_multiplier = saved_multiplier;
        view_mode = saved_view;
        moveable_displays[2] = saved_rect;
        moveable_avionics = saved_moveable;
        game_flow = saved_flow;
        frame_time = saved_frame_time;
        current_target = {};
        tacan_beacon_list__clear();
        set_skarn_fault_bit(fault_mpcd, 0);
        // Resets the map again so that settings changed by one test don't carry into the next.
        initialise_mpcd_display();
    }
};

} // namespace mpcd_test
