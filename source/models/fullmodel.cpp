// source/models/fullmodel.cpp
#include "source/models/fullmodel.h"

#include <cmath>

#include "library/maths/random.h"
#include "source/avionics/faults.h"
#include "source/menus/gameflow.h"
#include "source/weapons/weapons.h"

namespace skarn {

// The whole aircraft comes with the full model's own issue; until then a call leaves the
// state as it is.
void update_simple_flight_model() {}

void initialise_model_state_vectors(const double_vector* position, const double_vector* velocity,
                                    double roll, double pitch, double heading)
{
    navigation_state& s = model.state;
    ground_block& g = model.ground;
    s.roll = roll;
    s.pitch = pitch;
    s.heading = heading;
    s.position = *position;
    int32_t flow = get_game_flow();
    int32_t quick = flow == game_flow_quick_start || flow == game_flow_deathmatch;
    s.u = velocity->x;
    s.v = velocity->y;
    s.w = velocity->z;
    if (model_above_carrier) {
        // The start point lies 330 ft aft and 103 ft to port of the carrier's reference.
        double c = std::cos(g.carrier_heading), sn = std::sin(g.carrier_heading);
        s.position.x += -330.0 * c + 103.0 * sn;
        s.position.y += -330.0 * sn - 103.0 * c;
        g.on_ground = g.on_deck = s.position.z > -70.0;
        double deck = g.on_deck ? std::cos(g.carrier_heading - heading) * g.carrier_speed : 0.0;
        s.u = quick && !g.on_deck ? 510.0 : deck;
        s.v = s.w = 0.0;
    } else {
        g.on_ground = s.position.z > -10.0;
        g.on_deck = 0;
        if (!g.on_ground) {
            // The first waypoint's speed sets the quick-start speed once the routes exist.
            s.u = 595.0;
            s.v = s.w = 0.0;
        }
    }
    rebuild_model_attitude();
}

void initialise_physical_constants(mass_block* mass)
{
    mass->fuel_weight = model.fuel.total_fuel;
    mass->payload_weight = infinite_weapons ? 0.0 : get_current_payload_weight();
    mass->wing_area = 500.0;
    mass->gross_weight = mass->fuel_weight + 33900.0 + mass->payload_weight;
}

void initialise_simple_model_variables() {}

void resolve_kinematic_equations(double_quaternion* rates, const double_quaternion* q, double p,
                                 double q_rate, double r)
{
    if (skarn_fault_bit(fault_flight_control_damage) && !model.ground.on_ground)
        p += (rand() % 3 - 1) * 0.2 * model.aero.true_airspeed * 0.0025;
    double n = 0.1 * (1.0 - (q->q0 * q->q0 + q->q1 * q->q1 + q->q2 * q->q2 + q->q3 * q->q3));
    rates->q0 = -0.5 * (p * q->q1 + q_rate * q->q2 + r * q->q3) + n * q->q0;
    rates->q1 = 0.5 * (p * q->q0 + r * q->q2 - q_rate * q->q3) + n * q->q1;
    rates->q2 = 0.5 * (q_rate * q->q0 + p * q->q3 - r * q->q1) + n * q->q2;
    rates->q3 = 0.5 * (r * q->q0 + q_rate * q->q1 - p * q->q2) + n * q->q3;
}

} // namespace skarn
