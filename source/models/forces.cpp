// source/models/forces.cpp
#include "source/models/forces.h"

#include <cmath>

#include "source/avionics/faults.h"
#include "source/drone/morvctrl.h"

namespace skarn {

// The forces of the wheels, hook and catapult come with the ground handling; until then the
// aircraft feels none.
void determine_nonaero_forces()
{
    model.aero.nonaero_force = 0.0;
}

void initialise_catapult_data()
{
    undercarriage_block& c = model.undercarriage;
    c.wire_armed = c.moving_away = c.arrest_finished = 0;
    c.hook_force = 0.0;
    c.stopped = c.released = 0;
    c.hook_run_out = c.greatest_run_out = 0.0;
    c.wheel_brake_force = c.rolling_friction_force = 0.0;
    c.hook_up_ready = c.attached = c.launch = 0;
    c.catapult_force = 0.0f;
    catapult_state = 0;
    model.ground.offset_x = model.ground.offset_y = 0;
    model.ground.locked = model.ground.was_locked = 0;
    model.ground.free = 0;
    model_jump_to_catapult = 0;
}

int32_t clip_earth_position(double_vector* position)
{
    int32_t contact = model.ground.on_ground;
    position->x = position->x < 2000.0 ? 2000.0 : position->x > 1046575.99609375 ? 1046575.99609375 : position->x;
    position->y = position->y < 2000.0 ? 2000.0 : position->y > 1046575.99609375 ? 1046575.99609375 : position->y;
    double e = get_earth_terrain_elevation(position->x, position->y);
    if (model_above_carrier)
        e -= 65.0;
    int32_t damaged = skarn_fault_bit(fault_gear_damage);
    if (model.undercarriage.gear_down && !damaged)
        e -= 7.5;
    if (damaged)
        e -= 3.4375;
    if (position->z < -100000.0)
        position->z = -100000.0;
    if (position->z >= e) {
        position->z = e;
        contact = 1;
    }
    if (contact && position->z < e - 10.0)
        contact = 0;
    return contact;
}

void bound_velocity(double* u, double* v, double* w)
{
    double speed = std::sqrt(*u * *u + *v * *v + *w * *w);
    if (speed <= 4000.0)
        return;
    double k = 4000.0 / speed;
    *u *= k;
    *v *= k;
    *w *= k;
}

} // namespace skarn
