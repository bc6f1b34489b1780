// tests/support/approach_setup.h
// The player's aircraft as the approach aids see it, without a flight: a viewpoint, the player
// drone with a route taken from the waypoint pool, and a carrier drone. Positions in world units.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "source/avionics/ilsbeacn.h"
#include "source/calllog.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/drone.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/models/model.h"

namespace test_support {

constexpr int32_t approach_foot = 256;
constexpr int32_t approach_nm = 1555456;

struct approach_route_point {
    int32_t type, x, y, z;
};

struct approach_setup : testing::Test {
    skarn::viewpoint aircraft{};
    skarn::drone_record player{};
    skarn::drone_record carrier{};
    skarn::waypoint_record* points[16]{};

    void SetUp() override
    {
        skarn::initialise_trig_tables();
        skarn::model_vp = &aircraft;
        skarn::mat_identity_3x3(aircraft.matrix);
        skarn::user_drone = &player;
        skarn::set_game_flow(skarn::game_flow_single_missions);
        skarn::frame_time = 0.05;
        skarn::game_clock_time = 10000;
        skarn::clear_call_log();
    }
    void TearDown() override
    {
        skarn::user_drone = nullptr;
        skarn::model_vp = nullptr;
        skarn::carrier_mission_carrier_data[0].carrier = nullptr;
        skarn::runway_ils_beacon_list[0] = {};
        skarn::num_of_airfields = skarn::airfield_number = 0;
    }
    // The selected airfield 0 with one ILS beacon at (x, y) on a runway course (binary angle),
    // as the war zone's list holds it.
    static void ils_runway(int32_t x, int32_t y, uint32_t course)
    {
        skarn::ils_airfield& a = skarn::runway_ils_beacon_list[0];
        a = {};
        a.x = x;
        a.y = y;
        a.marker = skarn::ils_object_type;
        a.beacons[0] = {x, y, x >> 22 << 22, y >> 22 << 22, x >> 22, y >> 22, course, 36, skarn::ils_object_type};
        skarn::num_of_airfields = 1;
        skarn::airfield_number = 0;
    }
    // The player's route, linked in order from the pool; the current waypoint is the one given.
    void route(std::initializer_list<approach_route_point> list, int32_t current = 0)
    {
        int32_t n = 0;
        for (const approach_route_point& p : list) {
            skarn::waypoint_record* w = &skarn::waypoint_data[n];
            *w = {};
            w->type = p.type;
            w->x = p.x;
            w->y = p.y;
            w->z = p.z;
            w->in_use = 1;
            w->previous = n ? points[n - 1] : nullptr;
            if (n)
                points[n - 1]->next = w;
            points[n++] = w;
        }
        player.first_waypoint = points[0];
        player.current_waypoint = points[current];
    }
    void fly_to(int32_t x, int32_t y, int32_t z)
    {
        aircraft.x = x;
        aircraft.y = y;
        aircraft.z = z;
    }
    // A carrier at a place with a heading (binary angle), its matrix the heading's.
    void place_carrier(int32_t x, int32_t y, uint32_t heading)
    {
        carrier.position.x = x;
        carrier.position.y = y;
        carrier.heading = heading;
        skarn::get_skew_only_transformation_matrix(heading, carrier.position.matrix);
        skarn::carrier_mission_carrier_data[0].carrier = &carrier;
    }
    // The details of the call log's entries of a name, in order.
    static std::vector<std::string> calls(const std::string& name)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < skarn::call_log_count(); i++) {
            std::string e = skarn::call_log_entry(i);
            if (e.rfind(name + " ", 0) == 0)
                out.push_back(e.substr(name.size() + 1));
        }
        return out;
    }
    static std::vector<std::string> messages() { return calls("add_comms_panel_message"); }
};

} // namespace test_support
