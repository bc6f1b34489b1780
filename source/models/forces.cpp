// source/models/forces.cpp
#include "source/models/forces.h"

#include <cmath>

#include "library/maths/random.h"
#include "source/avionics/faults.h"
#include "source/drone/user_drone.h"
#include "source/drone/user_controls.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/models/engine.h"

namespace skarn {

// Works out the forces that act on the aircraft while it touches the ground or a deck, and keeps
// its position and velocity within the limits of map and terrain. determine_nonaero_forces gathers
// brakes, rolling friction, the arresting wire and the catapult hold into model.aero and
// model.ground, where resolve_force_equations weighs them against the driving force. The wire and
// the tumble keep their progress in file statics, so both behave as small state machines stepped
// once per call. initialise_catapult_data clears the wire's latches, which would otherwise carry
// over into the next flight.
double pitch_moment_tumble_effect, roll_moment_tumble_effect, yaw_moment_tumble_effect;
int32_t model_tumble_detected;

// The wire point's distance after the previous and this call (ft), and whether the engagement
// distance has been taken.
static double previous_wire_distance, current_wire_distance;
// Latched at the first growing distance past the wire point, which becomes the zero of the
// run-out.
static int32_t engagement_taken;

// The speed of the deck along the aircraft's heading, ft/s.
static double deck_speed_along_heading()
{
    // Projects the ship's speed on the aircraft's heading: a ship at 30 ft/s gives 30 when both
    // point the same way, 0 when the aircraft points across the deck and -30 when it faces aft.
    return std::cos(model.ground.carrier_heading - model.state.heading) * model.ground.carrier_speed;
}

void determine_nonaero_forces()
{
    aero_block& a = model.aero;
    undercarriage_block& uc = model.undercarriage;
    ground_block& g = model.ground;
    // The weight the wings do not carry. Brake and rolling friction both scale with it, so they
    // fade as lift approaches the gross weight.
    double supported = model.mass.gross_weight - a.lift;
    // 1. and 2.
    uc.wheel_brake_force = g.on_ground && uc.wheel_brake && uc.gear_down ? supported * 0.4 : 0.0;
    uc.rolling_friction_force = get_rolling_friction_gain() * supported;
    // 3.
    if (skarn_on_carrier && skarn_landed && uc.hook_down)
        calculate_arrestor_hook_forces();
    // 4. and 5.
    g.driving_force = model.engine.engines[0].thrust + model.engine.engines[1].thrust +
                      a.lift * std::sin(a.alpha) - a.drag * std::cos(a.alpha) * std::cos(a.beta);
    g.deck_reference_speed = skarn_on_carrier ? deck_speed_along_heading() : 0.0;
    // 6.
    if (skarn_on_carrier || g.on_ground) {
        a.nonaero_force = uc.wheel_brake_force + uc.rolling_friction_force;
        // Friction opposes motion over the deck, so its sign turns once the aircraft moves
        // backwards relative to it by more than 1 ft/s.
        if (model.state.u < g.deck_reference_speed - 1.0)
            a.nonaero_force = -a.nonaero_force;
        if (uc.attached && !uc.launch) {
            g.locked = 1;
            // Makes the holding force large against the driving force; resolve_force_equations
            // compares the two and zeroes u_dot while the holding force is greater.
            a.nonaero_force += 100000.0;
        }
    } else {
        a.nonaero_force = 0.0;
        g.locked = 0;
    }
}

// The friction of the wheels, or of the belly with the gear up.
static float surface_friction(int32_t type, int32_t gear)
{
    // Either cheat removes the friction of rough surfaces and belly contact, but not the 0.2 or
    // 0.4 of wheels on types 3 to 7.
    int32_t spared = invincible || no_crashes;
    switch (type) {
    case 1:
    case 2:
        return spared ? 0.0f : 0.5f;
    case 3:
        if (skarn_on_carrier)
            return gear ? 0.2f : 0.0f;
        return spared ? 0.0f : 0.5f;
    case 4:
    case 6:
    case 7:
        return gear ? 0.2f : 0.0f;
    case 5:
        return gear ? 0.4f : spared ? 0.0f : 0.5f;
    default:
        // Type 0, and any type the table does not know.
        return spared ? 0.0f : 0.4f;
    }
}

float get_rolling_friction_gain()
{
    if (!model.ground.on_ground)
        return 0.0f;
    // Damaged gear takes precedence over the surface table, and the value is drawn afresh on each
    // call, so the drag of the wheels fluctuates.
    if (skarn_fault_bit(fault_gear_damage))
        return static_cast<float>(randomise(1.0, 5.0) * 0.4);
    return surface_friction(model.ground.surface_type, model.undercarriage.gear_down);
}

void calculate_arrestor_hook_forces()
{
    undercarriage_block& uc = model.undercarriage;
    const navigation_state& s = model.state;
    // 1. The wire point, whole feet away.
    int32_t x = 0, y = 0;
    get_player_waypoint_position(&x, &y);
    // World x is east, which is y in the earth frame, hence the crossed pairs. The integer
    // division by 256 turns world units into whole feet.
    uc.wire_offset_east = truncate_to_int32(x / 256 - s.position.y);
    uc.wire_offset_north = truncate_to_int32(y / 256 - s.position.x);
    previous_wire_distance = current_wire_distance;
    double east = uc.wire_offset_east, north = uc.wire_offset_north;
    current_wire_distance = std::sqrt(east * east + north * north);
    uc.wire_distance = current_wire_distance;
    // 2.
    uc.wire_armed = (uc.hook_down && previous_wire_distance >= current_wire_distance) || uc.wire_armed;
    // Armed latches while the distance shrinks or holds, and growth after that means the point has
    // been passed. Distances of 50, 40 and 41 ft arm on the second call and report moving away on
    // the third, which takes 41 as the engagement distance; 60 ft then gives a run-out of 19.
    uc.moving_away = uc.wire_armed && previous_wire_distance < current_wire_distance;
    // 3. The run-out past the wire point.
    if (uc.moving_away && !uc.arrest_finished) {
        if (!engagement_taken) {
            uc.wire_distance_at_engagement = current_wire_distance;
            engagement_taken = 1;
        }
        uc.hook_run_out = std::fabs(current_wire_distance - uc.wire_distance_at_engagement);
        if (!uc.stopped && uc.hook_run_out > uc.greatest_run_out)
            uc.greatest_run_out = uc.hook_run_out;
    }
    double surface_speed = s.u - deck_speed_along_heading();
    if (surface_speed <= 0.0 || uc.stopped) {
        // 4. Stopped: the wire holds, until the aircraft rolls back off it.
        uc.stopped = 1;
        // Rolling back 20 ft from the greatest run-out drops the wire, and released keeps it off
        // from then on.
        if (uc.greatest_run_out - 20.0 >= uc.hook_run_out || uc.released) {
            uc.hook_force = 0.0;
            uc.released = 1;
        } else {
            uc.hook_force = uc.hook_run_out * 100.0;
        }
        if (!uc.hook_down) {
            uc.wire_armed = uc.moving_away = 0;
            uc.arrest_finished = 1;
        }
    } else {
        // 5.
        uc.hook_force = surface_speed * 300.0 + uc.greatest_run_out * 450.0;
    }
    // 6.
    if (!uc.gear_down)
        uc.hook_force *= 0.5;
    // Must happen before determine_nonaero_forces builds the driving force, which reads this drag.
    model.aero.drag += uc.hook_force;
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
    // With free at 0, update_state_vector places the aircraft at the carrier position plus the
    // offsets instead of integrating its motion, until resolve_force_equations frees it.
    model.ground.free = 0;
    model_jump_to_catapult = 0;
    previous_wire_distance = current_wire_distance = 0.0;
    engagement_taken = 0;
}

int32_t clip_earth_position(double_vector* position)
{
    int32_t contact = model.ground.on_ground;
    // The upper limit is the map's last world unit, 268435455 / 256 = 1048575.99609375 ft, less
    // the same 2,000 ft margin.
    position->x = position->x < 2000.0 ? 2000.0 : position->x > 1046575.99609375 ? 1046575.99609375 : position->x;
    position->y = position->y < 2000.0 ? 2000.0 : position->y > 1046575.99609375 ? 1046575.99609375 : position->y;
    // z points down, so subtracting raises the level at which the aircraft rests. Over a carrier
    // with sound gear down it is 65 + 7.5 = 72.5 ft above the terrain value.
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
    // Contact begins at e but is kept until the aircraft is more than 10 ft above it, so small
    // bounces do not count as a lift-off followed by a touchdown.
    if (contact && position->z < e - 10.0)
        contact = 0;
    return contact;
}

void bound_velocity(double* u, double* v, double* w)
{
    double speed = std::sqrt(*u * *u + *v * *v + *w * *w);
    if (speed <= 4000.0)
        return;
    // One factor for all three components keeps the direction: 5,000 ft/s gives 0.8.
    double k = 4000.0 / speed;
    *u *= k;
    *v *= k;
    *w *= k;
}

void clip_velocity_with_ground(double* u, double* v, double* w, const double_matrix m)
{
    double_vector body{*u, *v, *w}, earth;
    double_mat_mul_vec(m, &body, &earth);
    // Positive z is downward. Removing it in earth axes rather than in body axes lets a pitched or
    // banked aircraft keep its motion along the ground.
    if (earth.z > 0.0)
        earth.z = 0.0;
    double_trans_mat_mul_vec(m, &earth, &body);
    *u = body.x;
    *v = body.y;
    *w = body.z;
}

// The tumble's memory: its timers (s), rates and targets, and whether it runs or recovers.
static float tumble_timer, recovery_timer;
static float tumble_rate[3], tumble_target[3];
static int32_t tumbling, recovering;

static float tumble_draw()
{
    // Maps a draw of 0 to -1 and 32767 to very nearly 1.
    return static_cast<float>(rand() * 3.0518509447574615e-05 * 2.0 - 1.0);
}

void determine_tumbling_effects()
{
    const navigation_state& s = model.state;
    // 1. Falling backwards for a second starts a tumble.
    if (s.u < -50.0 && s.earth_velocity.z > 100.0)
        tumble_timer += static_cast<float>(frame_time);
    else
        tumble_timer = 0.0f;
    int32_t starting = !tumbling && tumble_timer > 1.0f;
    tumbling = tumbling || tumble_timer > 1.0f;
    // 2. Flying forwards or straight down for a second recovers from it.
    if (tumbling && (s.u > 0.0 || (s.pitch > -1.7 && s.pitch < -1.4)))
        recovery_timer += static_cast<float>(frame_time);
    // The recovery timer is not reset when its condition lapses, so the second may be made up of
    // separate stretches.
    recovering = recovering || recovery_timer > 1.0f;
    // 3.
    if (starting) {
        // Seeding from the game clock makes the three targets repeat for the same clock value.
        srand(static_cast<uint32_t>(game_clock_time));
        for (float& t : tumble_target)
            t = tumble_draw();
        model_tumble_detected = 1;
    }
    if (tumbling) {
        for (int32_t i = 0; i < 3; i++) {
            if (recovering)
                tumble_rate[i] *= 0.75f;
            else if (tumble_rate[i] < tumble_target[i])
                tumble_rate[i] = std::fmin(tumble_rate[i] + 0.001f, tumble_target[i]);
            else
                tumble_rate[i] = std::fmax(tumble_rate[i] - 0.001f, tumble_target[i]);
        }
    }
    // 4.
    if (recovering && std::fabs(tumble_rate[0]) < 0.005f && std::fabs(tumble_rate[1]) < 0.005f &&
        std::fabs(tumble_rate[2]) < 0.005f) {
        // Both timers must be cleared with the flags, or the next tumble would start recovering at
        // once. From a rate of 1, the factor 0.75 needs 19 calls to get below 0.005.
        tumble_timer = recovery_timer = 0.0f;
        for (int32_t i = 0; i < 3; i++)
            tumble_rate[i] = tumble_target[i] = 0.0f;
        tumbling = recovering = 0;
        model_tumble_detected = 0;
    }
    // 5.
    pitch_moment_tumble_effect = tumble_rate[0] * 0.003 * s.u;
    roll_moment_tumble_effect = tumble_rate[1] * 0.002 * s.u;
    yaw_moment_tumble_effect = tumble_rate[2] * 0.04 * s.u;
}

} // namespace skarn
