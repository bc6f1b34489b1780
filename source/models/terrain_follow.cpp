// source/models/terrain_follow.cpp
#include "source/models/terrain_follow.h"

#include <cmath>

#include "library/3dvisual/terrain.h"
#include "source/gameloop.h"
#include "source/models/model.h"

namespace skarn {

// Samples the terrain along the current heading and turns it into one climb or dive angle.
// do_terrain_following fills this shared array from the model's position, heading and airspeed,
// then get_maximum_ride_angle reduces it to the ride angle and warning in model.autoflight. Point
// 0 must be filled first, since the other points are copied from it.
terrain_point terr_follow_data[terrain_follow_points];
int64_t terrain_following_queries;

static int32_t elevation_at(int32_t x, int32_t y)
{
    terrain_following_queries++;
    return get_terrain_elevation(x, y);
}

void get_position(terrain_point* p, double cos_heading, double sin_heading, double speed)
{
    // 256 world units make a foot: at 800 ft/s and heading 0, a point 0.5 s ahead moves 102,400
    // units in y and none in x.
    p->x += static_cast<int32_t>(std::trunc(sin_heading * p->time_ahead * speed * 256.0));
    p->y += static_cast<int32_t>(std::trunc(cos_heading * p->time_ahead * speed * 256.0));
}

void calculate_avoidance_angle(terrain_point* p)
{
    // Worked in world units: terrain at 100 ft, a set height of 200 and an altitude of 250 leave a
    // rise of 50 ft, so the angle is a climb.
    double rise = p->elevation + model.autoflight.ralt_set_height * 256.0 - model.aero.altitude * 256.0;
    p->avoidance_angle = std::atan2(rise, model.aero.true_airspeed * p->time_ahead * 256.0);
}

void get_maximum_ride_angle()
{
    autoflight_block& a = model.autoflight;
    a.terrain_warning = 0;
    // Acts as the floor: with every point far below, the ride angle is no steeper than -1.2 rad.
    double m = -1.2;
    for (int32_t i = 1; i < terrain_follow_points; i++) {
        const terrain_point& p = terr_follow_data[i];
        if (p.avoidance_angle > m)
            m = p.avoidance_angle;
        if (p.warning)
            a.terrain_warning = 1;
    }
    a.ride_angle = m;
    // Closer to the terrain below than the set height: climb, never descend.
    if (model.aero.altitude * 256.0 < terr_follow_data[0].elevation + a.ralt_set_height * 256.0)
        a.ride_angle = std::fmin(1.5, std::fmax(0.0, a.ride_angle));
}

void do_terrain_following()
{
    const navigation_state& s = model.state;
    terrain_point& origin = terr_follow_data[0];
    origin = {};
    // The axes swap here: the model's x is north, the terrain's x is east.
    origin.x = static_cast<int32_t>(std::trunc(s.position.y * 256.0));
    origin.y = static_cast<int32_t>(std::trunc(s.position.x * 256.0));
    origin.elevation = elevation_at(origin.x, origin.y);
    double speed = model.aero.true_airspeed;
    double knots = speed * 0.5920663114;
    for (int32_t i = 1; i < terrain_follow_points; i++) {
        terrain_point& p = terr_follow_data[i];
        // get_position adds to the point, so each one restarts from the aircraft.
        p = origin;
        p.time_ahead = 0.5 * i;
        get_position(&p, model.trig.cos_heading, model.trig.sin_heading, speed);
        p.elevation = elevation_at(p.x, p.y);
        p.predicted_height = model_radar_altitude + std::sin(s.pitch) * knots * frame_time;
        // A height above sea level against one above the ground, as the look-ahead has it.
        p.warning = p.elevation / 256 > p.predicted_height ? 1 : 0;
        calculate_avoidance_angle(&p);
    }
    get_maximum_ride_angle();
}

} // namespace skarn
