// tests/support/intercept_flight.h
// The air-to-air set-up of the headless radar flights: the player's aircraft at 10,000 ft 22 nm
// south of the fixture island's highest hill, northbound at 500 kt, and enemy jets ahead at the
// same height coming the other way at 300 kt.
#pragma once
#include <cstdint>

#include "library/maths/matrix.h"
#include "source/avionics/hud/hud.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/models/model.h"
#include "tests/support/mission_builder.h"
#include "tools/datagen/terrain.h"

namespace intercept_flight {

constexpr int32_t foot = 256;
constexpr int32_t knot = 432;
constexpr int32_t nautical_mile = 1555456;
constexpr uint32_t degree = 11930465;
constexpr int32_t aircraft_shape = 453;
constexpr int32_t post = 1 << 20;

constexpr int32_t hill_x = datagen::island_hills[0].x * post;
constexpr int32_t hill_y = datagen::island_hills[0].y * post;
constexpr int32_t start_x = hill_x;
constexpr int32_t start_y = hill_y - 22 * nautical_mile;
constexpr int32_t altitude = 10000 * foot;

inline skarn::drone_record* make_player()
{
    using namespace skarn;
    drone_record* player = test_support::make_drone(test_support::make_task(1, 6), aircraft_shape, start_x, start_y, altitude);
    test_support::add_route(player, {{waypoint_departure, start_x, start_y, altitude, 500},
                                     {waypoint_turning, start_x, start_y + 40 * nautical_mile, altitude, 500}});
    set_drone_speed(player, 500 * knot);
    return player;
}

// An enemy jet the miles ahead, x_offset off the line, southbound at 300 kt.
inline skarn::drone_record* make_jet(skarn::task_record* task, int32_t x_offset, int32_t miles_ahead)
{
    using namespace skarn;
    const int32_t x = start_x + x_offset;
    const int32_t y = start_y + miles_ahead * nautical_mile;
    drone_record* jet = test_support::make_drone(task, aircraft_shape, x, y, altitude);
    jet->drone_class = 2;
    test_support::add_route(jet, {{waypoint_departure, x, y, altitude, 300},
                                  {waypoint_turning, x, y - 40 * nautical_mile, altitude, 300}});
    set_drone_attitude(jet, 180u * degree, 0, 0);
    get_transformation_matrix(180u * degree, 0, 0, jet->position.matrix);
    set_drone_speed(jet, 300 * knot);
    jet->next_flare_time = 0x7FFFFFFF;
    jet->next_chaff_time = 0x7FFFFFFF;
    return jet;
}

// Into the flight model at the start, in the AIR master mode.
inline void air_start()
{
    using namespace skarn;
    infinite_fuel = 1;
    vec3d p{start_x, start_y, altitude};
    drop_into_flight_model(&p, 0, 0, 0, static_cast<int32_t>(500 * knot * 256), 0, 0);
    model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.8;
    hud_mode = 1;
}

} // namespace intercept_flight
