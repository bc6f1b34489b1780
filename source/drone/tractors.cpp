// source/drone/tractors.cpp
#include "source/drone/tractors.h"

#include "library/3dvisual/mobile.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/deck_planes.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"

namespace skarn {

// Stands each tractor in the world from its deck position and gives it a target, heading, speed
// and orientation in one pass over the slots. Positions and targets are in deck coordinates, while
// the map position and matrix also take in the carrier's own place and attitude.
constexpr int32_t tractor_drive_to_aircraft = 7;
constexpr int32_t tractor_speed = 6480;         // 15 kt
constexpr int32_t tractor_stand_off = 12800;    // 50 ft from the aircraft
constexpr binary_angle right_angle = 0x40000000u, left_angle = 0xC0000000u;

void initialise_towing_vehicles(carrier_deck_record* deck)
{
    // Without a carrier there is no frame to convert deck positions from, so nothing is touched.
    drone_record* carrier = deck->carrier;
    if (!carrier)
        return;
    for (int32_t i = 0; i < deck_tractor_slots; ++i) {
        carrier_object_slot& t = deck->tractors[i];
        drone_record* d = t.drone;
        if (!d)
            continue;
        // 1. Into the world, re-placed in the map.
        remove_mobile_object(&d->object);
        // The object is out of the map while its coordinates change and goes back in afterwards,
        // so it is filed under the new position.
        int32_t p[3];
        deck_world_position(carrier, &t, d, p);
        d->position.x = p[0];
        d->position.y = p[1];
        d->position.z = p[2];
        place_mobile_object(&d->object);
        // 2. and 3. Aimed beside its aircraft, or standing where it is.
        const bool towing = t.state == tractor_drive_to_aircraft && t.partner >= 0 && t.partner < deck_aircraft_slots;
        // The partner index is range-checked here because it indexes the aircraft slots just
        // below.
        if (towing) {
            const carrier_object_slot& a = deck->aircraft[t.partner];
            binary_angle b = deck_bearing(t.deck_x, t.deck_y, a.deck_x, a.deck_y);
            const int32_t signed_b = static_cast<int32_t>(b);
            // Bearings within 90 degrees of zero snap to the nearer side: 30 degrees becomes 90,
            // so the target is 12800 units lower in x at the aircraft's own y. A bearing of 150
            // degrees is kept, and the target lies on the straight line to the aircraft, 12800
            // short of it.
            if (signed_b > -static_cast<int32_t>(right_angle) && signed_b < 0)
                b = left_angle;
            else if (signed_b >= 0 && signed_b < static_cast<int32_t>(right_angle))
                b = right_angle;
            t.target_x = a.deck_x - q31_mul(tractor_stand_off, table_sine(b));
            t.target_y = a.deck_y - q31_mul(tractor_stand_off, table_cosine(b));
            d->desired_heading = deck_bearing(t.deck_x, t.deck_y, t.target_x, t.target_y);
            d->speed = tractor_speed;
            set_velocity_along(d->velocity, d->speed, d->heading, 0);
        } else {
            t.target_x = t.deck_x;
            t.target_y = t.deck_y;
            d->desired_heading = d->heading;
            d->speed = 0;
            d->velocity[0] = d->velocity[1] = 0;
        }
        d->velocity[2] = 0;
        // Heading, pitch and roll are relative to the deck, so the carrier's are added to get the
        // world attitude.
        get_transformation_matrix(d->heading + carrier->heading, d->pitch + carrier->pitch, d->roll + carrier->roll,
                                  d->position.matrix);
        // 4.
        d->distance_to_waypoint = deck_distance(t.deck_x, t.deck_y, t.target_x, t.target_y);
    }
}

} // namespace skarn
