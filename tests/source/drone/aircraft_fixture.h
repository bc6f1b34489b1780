// tests/source/drone/aircraft_fixture.h
// Computer-flown aircraft over the fixture island at 20 sub-steps a second: the island's flat
// west at sea level, the sea around it and the hills of its east.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/trig.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/models/atmos.h"
#include "tests/support/mission_builder.h"

namespace aircraft_test {

constexpr int32_t deg = 11930465;
constexpr int32_t twentieth = 0x7FFFFFFF / 20;
constexpr int32_t sea = 100 << 20;                  // open sea, elevation 0
constexpr int32_t fighter = 225;                    // aircraft type 4
constexpr int32_t helicopter = 64;
constexpr int32_t wingman_type = 453;
constexpr int32_t ship = 130;
constexpr int32_t ft = 256;
// The top of the island's highest hill and its flat land.
constexpr int32_t hill_x = 131 << 20, hill_y = 124 << 20;
constexpr int32_t flat_x = (30 << 22) + 2048 * ft, flat_y = (31 << 22) + 8192 * ft;

inline int32_t per_step(int64_t v)
{
    return static_cast<int32_t>((v * twentieth) >> 31);
}

inline int32_t angle(uint32_t a)
{
    return static_cast<int32_t>(a);
}

struct aircraft : testing::Test {
    skarn::visual_initialisation_record record{};

    void SetUp() override
    {
        test_support::load_island(&record);
        skarn::initialise_drone_headers();
        skarn::initialise_air_properties();
        skarn::delta_time = twentieth;
        skarn::frame_time = 0.05;
    }

    // A drone of a new task at the position with the route, its current waypoint the route's
    // second (the first when alone), its attitude level and its object in the map.
    skarn::drone_record* drone(int32_t shape, int32_t x, int32_t y, int32_t z,
                               std::initializer_list<test_support::route_point> route, int32_t cls = 2)
    {
        skarn::drone_record* d = test_support::make_drone(test_support::make_task(1, 1), shape, x, y, z);
        d->drone_class = cls;
        test_support::add_route(d, route);
        skarn::waypoint_record* first = d->first_waypoint;
        d->current_waypoint = first && first->next ? first->next : first;
        d->previous_waypoint = d->current_waypoint ? d->current_waypoint->previous : nullptr;
        d->carrier_slot = 255;
        d->pitch_floor = 0xC38E38CBu;
        skarn::set_orientation(d);
        skarn::place_mobile_object(&d->object);
        return d;
    }

    static void set_attitude(skarn::drone_record* d, uint32_t heading, uint32_t pitch, uint32_t roll)
    {
        d->heading = heading;
        d->pitch = pitch;
        d->roll = roll;
        skarn::set_orientation(d);
    }

    static int32_t offset(const skarn::drone_record* d)
    {
        return skarn::get_drone_vertical_offset(skarn::get_drone_object_number(d));
    }
};

} // namespace aircraft_test
