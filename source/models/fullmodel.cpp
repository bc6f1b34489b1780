// source/models/fullmodel.cpp
#include "source/models/fullmodel.h"

#include <cmath>

#include "library/3dvisual/terrain.h"
#include "library/maths/random.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/faults.h"
#include "source/avionics/ufc/ufc.h"
#include "source/controls.h"
#include "source/drone/user_controls.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/models/aero.h"
#include "source/models/approach.h"
#include "source/models/autopilot.h"
#include "source/models/ground_contact.h"
#include "source/models/engine.h"
#include "source/models/fcs.h"
#include "source/models/forces.h"
#include "source/models/fuel.h"
#include "source/models/landing_eval.h"
#include "source/sound/gamefx.h"
#include "source/sound/speech.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Moves the player's aircraft forward through ten sub-steps a frame and reacts to its touching or
// leaving the ground. Each sub-step updates controls and weight, has compute_state_derivative turn
// aerodynamics and thrust into rates, and lets update_state_vector integrate them into
// model.state. The contact found there is then compared with the previous one to raise touchdown
// or lift-off. The rates of one sub-step are kept in previous for the next, so
// initialise_model_state_vectors must clear them before a flight. Attitude lives in a quaternion,
// from which the matrix and the angles are derived; code that changes the angles directly has to
// rebuild it.
double aircraft_g_limit = 9.0;
double g_factor = 1.0;
int32_t minimum_time_in_air;
float auto_gear_and_flap_timer;
int32_t initiate_auto_gear_and_flap;

constexpr double g = 32.2;
constexpr double feet_per_second_to_knots = 0.5924170616113744;

// The previous sub-step's derivatives, for the trapezoidal steps.
struct kept_derivatives {
    double p_dot, q_dot, r_dot, u_dot, v_dot, w_dot, x_dot, y_dot, z_dot;
};
// Zeroed at each start, so the first sub-step applies half of its rates.
static kept_derivatives previous;

// The moment the wheels touched.
static double pitch_angle, descent_rate, beta_angle, roll_angle;
// Holds the game clock at the last end-of-mission check, not a duration.
static int32_t time_since_last_check;
// Starting as touching means a start on the ground raises no touchdown, while a start in the air
// runs lift_off on the first sub-step.
static int32_t old_ground_contact = 1;

static double clamp(double v, double low, double high)
{
    return v < low ? low : v > high ? high : v;
}

// Runway and deck surfaces: the hard ones where a take-off or landing is a proper one.
static int32_t on_prepared_surface()
{
    int32_t st = model.ground.surface_type;
    return st == 4 || st == 6 || st == 7 || (st == 3 && skarn_on_carrier);
}

// ---- Equations -------------------------------------------------------------------------------

static void resolve_force_equations(double)
{
    navigation_state& s = model.state;
    aero_block& a = model.aero;
    ground_block& gr = model.ground;
    const trig_block& t = model.trig;
    double weight = model.mass.gross_weight;
    // Weight is in pounds, so g / weight is the reciprocal of the mass in slugs and turns forces
    // directly into ft/s^2.
    double inverse_mass = g / weight;
    double thrust = model.engine.engines[0].thrust + model.engine.engines[1].thrust;

    // 1. and 2. Along the body, with the wheels' static friction.
    s.u_dot = -g * t.sin_pitch + (thrust + a.fx) * inverse_mass;
    // Off the surface there is nothing to hold the aircraft, so it is freed and its position
    // integrates normally.
    if (!gr.on_ground && !gr.on_deck) {
        gr.locked = 0;
        gr.free = 1;
    } else {
        double reference = gr.deck_reference_speed;
        // Within 0.01 ft/s of the deck's speed the aircraft counts as standing. It stays put while
        // the holding force exceeds the catapult and driving forces together; otherwise it breaks
        // loose and is freed.
        if (std::fabs(s.u - reference) <= 0.01) {
            if (std::fabs(a.nonaero_force) > std::fabs(model.undercarriage.catapult_force + gr.driving_force)) {
                s.u_dot = 0.0;
            } else {
                gr.locked = 0;
                gr.free = 1;
            }
        } else if (s.u < reference - 0.01) {
            // Slower than the deck means that it has stopped and would slide backwards, so it is
            // locked to the ship.
            gr.locked = 1;
        }
    }
    // 3. The pitch coupling fades to a quarter by 350 ft/s.
    double k = s.u < 150.0 ? 1.0 : s.u < 350.0 ? 1.5625 - 0.00375 * s.u : 0.25;
    // Both ends of the fade meet the constant parts: k is 1 at 150, 0.625 at 250 and 0.25 at 350
    // ft/s.
    s.u_dot += s.r * s.v - k * s.q * s.w;
    // 4. and 5.
    s.v_dot = a.fy * inverse_mass + g * t.sin_roll * t.cos_pitch - s.r * s.u;
    if (s.u <= 0.0)
        s.v_dot += s.p * s.w;
    const double* cc = a.control_coefficients;
    s.w_dot = s.q * s.u - s.p * s.v + a.q_bar_u * (cc[9] * model_elevator_rate + cc[10] * s.q + cc[11]) +
              a.fz * inverse_mass + g * t.cos_roll * t.cos_pitch;
    // 6.
    if (!gr.on_ground)
        a.load_factor = -a.fz / weight;
    else
        a.load_factor = (a.fz * inverse_mass + g * t.cos_roll * t.cos_pitch * (weight - a.fz * t.cos_pitch) / weight) *
                        0.031055900621118012;
}

static void resolve_moment_equations(double dt)
{
    navigation_state& s = model.state;
    const aero_block& a = model.aero;
    int32_t ground = model.ground.on_ground || model.ground.on_deck;
    // Each rate chases its command as a first-order lag instead of being integrated from moments
    // and inertias. The constants 4, 15 and 7 make pitch the slowest to respond and yaw the
    // quickest.
    s.q_dot = get_decay(4.0, dt) * (a.pitch_rate_command - s.q);
    // About 99 degrees a second on the wheels, where yaw is steering, and a tenth of that in
    // flight.
    double yaw_limit = ground ? 1.7278759594745 : 0.17278759594745;
    s.r_dot = get_decay(15.0, dt) * (clamp(a.yaw_rate_command, -yaw_limit, yaw_limit) - s.r);
    if (ground)
        s.p_dot = 0.0;
    else
        s.p_dot = get_decay(7.0, dt) * (clamp(a.roll_rate_command, -4.5, 4.5) - s.p);
}

static void resolve_navigation_equations(double_vector* earth_velocity, const navigation_state* s, const double_matrix m)
{
    double_vector body{s->u, s->v, s->w};
    double_mat_mul_vec(m, &body, earth_velocity);
}

static void compute_state_derivative(double dt)
{
    navigation_state& s = model.state;
    double wing_area = model.mass.wing_area;
    compute_aero_state_variables(&model.aero, &s);
    compute_trig_variables(&model.trig, &model.aero, s.roll, s.pitch, s.heading);
    compute_aero_coefficients(&model.aero, &model.controls, &model.trig, wing_area);
    compute_aero_control_rates(&model.aero, &model.controls, &model.trig, wing_area);
    if (model.autoflight.at_engaged)
        calculate_autothrottle_settings();
    process_engine_model(&model.engine, &model.aero, &model.controls, dt);
    resolve_force_equations(dt);
    resolve_kinematic_equations(&s.attitude_dot, &s.attitude, s.p, s.q, s.r);
    resolve_moment_equations(dt);
    // The quaternion was stepped at the end of the previous sub-step, and only here do matrix and
    // angles catch up; the trig values and forces above still used the angles left in the state.
    // It must precede the navigation equations, which turn the velocity with the new matrix.
    update_attitude_and_geometry(model.attitude_matrix, &s.attitude, &s.pitch, &s.roll, &s.heading);
    resolve_navigation_equations(&s.earth_velocity, &s, model.attitude_matrix);
}

static double trapezoid(double value, double rate, double previous_rate, double dt)
{
    // Uses the mean of this and the previous rate: 100 with rates 12 and 8 over 0.01 s becomes
    // 100.1.
    return value + (rate + previous_rate) * 0.5 * dt;
}

static void rebuild_attitude_from_angles()
{
    navigation_state& s = model.state;
    // The reverse of update_attitude_and_geometry: the angles are taken as right and the
    // quaternion and matrix follow. Without it the next sub-step would bring back the old angles.
    compute_quaternion_from_roll_pitch_heading(&s.attitude, s.roll, s.pitch, s.heading);
    compute_attitude_matrix_from_quaternion(model.attitude_matrix, &s.attitude);
}

static void update_state_vector(double dt)
{
    navigation_state& s = model.state;
    ground_block& gr = model.ground;
    const undercarriage_block& uc = model.undercarriage;

    // 1.
    step_quaternion(&s.attitude, &s.attitude_dot, dt);
    // 2. and 3. Rates; on a deck the yaw follows the ship.
    s.p = trapezoid(s.p, s.p_dot, previous.p_dot, dt);
    s.q = trapezoid(s.q, s.q_dot, previous.q_dot, dt);
    // On the catapult the yaw rate is not integrated, so the nose stays with the track.
    if (!uc.attached && !uc.launch)
        s.r = trapezoid(s.r, s.r_dot, previous.r_dot, dt);
    // Guards the division by frame_time below.
    if (frame_time > 0.0001) {
        if (gr.on_deck)
            s.r -= gr.carrier_heading_change_rate;
        if (gr.locked)
            s.r = gr.carrier_heading_change / frame_time;
    }
    // 4. The nose does not drop below level on the wheels.
    if (gr.on_ground && s.pitch <= 0.0 && s.q < 0.0) {
        // The quaternion has already been stepped nose-down by now, so clearing the pitch has to
        // be followed by a rebuild.
        s.q = 0.0;
        s.pitch = 0.0;
        rebuild_attitude_from_angles();
    }
    // 5. Horizontal position, held to the carrier's frame while locked.
    if (gr.free && !gr.locked) {
        s.position.x = trapezoid(s.position.x, s.earth_velocity.x, previous.x_dot, dt);
        s.position.y = trapezoid(s.position.y, s.earth_velocity.y, previous.y_dot, dt);
    } else {
        // Carrier y is north, which is earth x. The unsigned sum wraps instead of overflowing, and
        // 256 world units make a foot.
        s.position.x = static_cast<int32_t>(static_cast<uint32_t>(gr.carrier_y) + static_cast<uint32_t>(gr.offset_y)) / 256.0;
        s.position.y = static_cast<int32_t>(static_cast<uint32_t>(gr.carrier_x) + static_cast<uint32_t>(gr.offset_x)) / 256.0;
    }
    // 6. Vertical, with the sink damped at high speed.
    double speed = clamp(s.u, 420.0, 840.0);
    double z_dot = s.earth_velocity.z;
    double d = clamp(0.0002 * z_dot * z_dot, 0.0, 1.0);
    // The last factor is 1 / 420, so the damping grows from nothing at 420 ft/s to full at 840. At
    // 50 ft/s of sink and 630 ft/s, d is 0.5 and 50 becomes 37.5; from about 71 ft/s d is 1 and
    // nothing is taken off. The damped value is also the one kept for the next trapezoid.
    s.earth_velocity.z = z_dot - (z_dot - z_dot * d) * (speed - 420.0) * 0.0023809523809523807;
    s.position.z = trapezoid(s.position.z, s.earth_velocity.z, previous.z_dot, dt);
    // 7. The ground.
    int32_t contact = clip_earth_position(&s.position);
    if (contact && !gr.on_ground) {
        // Taken before level_aircraft wipes roll and pitch, since touchdown passes these to the
        // landing evaluation later in the same sub-step.
        pitch_angle = s.pitch;
        roll_angle = s.roll;
        beta_angle = model.aero.beta;
        // The downward speed, with roll left out: w of 20 and u of 200 at a pitch of 0.05 give
        // about 10 ft/s.
        descent_rate = s.w * std::cos(s.pitch) - s.u * std::sin(s.pitch);
        level_aircraft();
    }
    // Set after clip_earth_position, which reads the old value to keep a contact through small
    // bounces.
    gr.on_ground = contact;
    gr.on_deck = contact && model_above_carrier;
    // 8. and 9.
    if (contact && gr.locked)
        s.u = gr.deck_reference_speed;
    else
        s.u = trapezoid(s.u, s.u_dot, previous.u_dot, dt);
    gr.surface_speed = s.u - std::cos(gr.carrier_heading - s.heading) * gr.carrier_speed;
    // On contact the sideways speed is just the ship's motion across the aircraft's heading, and 0
    // when carrier_speed is 0, so the wheels do not skid.
    if (contact)
        s.v = -std::sin(s.heading - gr.carrier_heading) * gr.carrier_speed;
    else
        s.v = trapezoid(s.v, s.v_dot, previous.v_dot, dt);
    s.w = trapezoid(s.w, s.w_dot, previous.w_dot, dt);
    // 10.
    if (contact)
        clip_velocity_with_ground(&s.u, &s.v, &s.w, model.attitude_matrix);
    // Last of the velocity steps, so that neither the integration nor the ground clip can leave
    // more than the limit.
    bound_velocity(&s.u, &s.v, &s.w);
    // 11.
    previous = {s.p_dot, s.q_dot, s.r_dot, s.u_dot, s.v_dot, s.w_dot, s.earth_velocity.x, s.earth_velocity.y,
                s.earth_velocity.z};
}

// ---- Sub-step events -------------------------------------------------------------------------

static void touchdown()
{
    if (model.undercarriage.gear_down && skarn_fault_bit(fault_gear_damage))
        set_gear_state(0);
    if (model.undercarriage.gear_down && on_prepared_surface()) {
        vec3d position{model_vp->x, model_vp->y, model_vp->z}, velocity;
        get_model_world_velocity_vector(&velocity);
        play_short_sound_effect(614, &position, &velocity);
    }
    // A contact before the time set by lift_off, 200 clock units after leaving the ground, counts
    // as landed without being judged, so a bounce gets no evaluation.
    if (game_clock_time > minimum_time_in_air)
        landing_evaluation(model.aero.indicated_airspeed * feet_per_second_to_knots, beta_angle, descent_rate, pitch_angle,
                           roll_angle);
    else
        skarn_landed = 1;
}

static void lift_off()
{
    if (on_prepared_surface()) {
        // Leaving the deck slow and not climbing is falling off it rather than a take-off: it gets
        // the same sample as the ground warning, and the radio channel stays as it was.
        if (skarn_on_carrier && model_airspeed < 130 && model_rate_of_climb <= 0 && !invincible) {
            play_random_pilot_sample(62, -1);
        } else {
            play_random_pilot_sample(13, -1);
            set_ufc_channel(1);
            redraw_cockpit_switch(17);
            redraw_cockpit_switch(18);
        }
    }
    notify_skarn_has_taken_off();
    landing_question_asked = 0;
    auto_gear_and_flap_timer = 0.0f;
    minimum_time_in_air = game_clock_time + 200;
    // Arms automatic_gear_and_flaps, whose timer has just been cleared.
    initiate_auto_gear_and_flap = 1;
}

// A warning when the point a second ahead along the flight path is under the terrain.
static void ground_warning()
{
    if (model.ground.on_ground || uc_state == 3 || invincible || no_crashes)
        return;
    vec3d velocity;
    get_model_world_velocity_vector(&velocity);
    // The velocity is in units per second, so adding it once looks one second ahead. Horizontal
    // sums wrap in unsigned arithmetic, while the height is widened to 64 bits so that it cannot
    // wrap past the comparison.
    int32_t x = static_cast<int32_t>(static_cast<uint32_t>(model_vp->x) + static_cast<uint32_t>(velocity.x));
    int32_t y = static_cast<int32_t>(static_cast<uint32_t>(model_vp->y) + static_cast<uint32_t>(velocity.y));
    int64_t z = static_cast<int64_t>(model_vp->z) + velocity.z;
    if (z < get_terrain_elevation(x, y))
        play_random_pilot_sample(62, -1);
}

// Gear up and flaps to AUTO once half a second of climbing flight has passed.
static void automatic_gear_and_flaps()
{
    if (!auto_flap_adjust)
        return;
    if (initiate_auto_gear_and_flap || auto_gear_and_flap_timer > 0.0f) {
        // A whole frame_time is added in each of the ten sub-steps, so the limit of 5 is half a
        // second of flight: at 0.02 s a frame the timer gains 0.2 a frame and reaches 5 after 25
        // frames.
        auto_gear_and_flap_timer += static_cast<float>(frame_time);
        initiate_auto_gear_and_flap = 0;
    }
    double ias = model.aero.indicated_airspeed * feet_per_second_to_knots;
    if (auto_gear_and_flap_timer > 5.0f && model_rate_of_climb > 0 && (model_radar_altitude > 200.0 || ias > 225.0)) {
        switch_gear_up();
        switch_flaps_auto();
        // Zero with the start flag down stops the timer until the next lift-off, so a pilot who
        // lowers the gear again is not overruled.
        auto_gear_and_flap_timer = 0.0f;
    }
}

static void end_of_mission_check()
{
    if (game_clock_time - time_since_last_check < 1000)
        return;
    time_since_last_check = game_clock_time;
    const ground_block& gr = model.ground;
    // landing_question_asked is cleared by lift_off, so the check for the end of the mission runs
    // once per landing.
    if (gr.locked && gr.on_ground && skarn_landed && !landing_question_asked && test_if_check_landing_message_needed()) {
        check_for_end_of_mission();
        landing_question_asked = 1;
    }
}

void update_simple_flight_model()
{
    navigation_state& s = model.state;
    // A frame of 0.02 s gives steps of 0.002 s. Frames of 0.001 s or less use a fixed 0.0001, so
    // dt is never zero.
    double dt = frame_time > 0.001 ? frame_time / 10.0 : 0.0001;
    for (int32_t i = 0; i < 10; i++) {
        determine_autoflight_status();
        model.autoflight.approach_established = determine_approach_status();
        update_control_systems(&model.controls, &model.aero, &s, dt);
        // The weight must be current before the derivatives, which divide by it.
        update_model_weight(&model.mass);
        compute_state_derivative(dt);
        update_state_vector(dt);
        int32_t contact = model.ground.on_ground;
        if (!old_ground_contact && contact)
            touchdown();
        if (old_ground_contact && !contact)
            lift_off();
        ground_warning();
        automatic_gear_and_flaps();
        // Updated after both comparisons, so each change of contact raises one event.
        old_ground_contact = contact;
        end_of_mission_check();
    }
}

// ---- Start and set-ups -----------------------------------------------------------------------

void level_aircraft()
{
    navigation_state& s = model.state;
    aero_block& a = model.aero;
    s.p = s.r = s.p_dot = s.r_dot = 0.0;
    s.roll = 0.0;
    a.roll_rate_command = a.yaw_rate_command = 0.0;
    // Roll and yaw motion are removed outright, but in pitch just the nose-down part goes: a
    // flare's nose-up attitude and rate survive the touchdown.
    if (s.q < 0.0)
        s.q = 0.0;
    if (s.q_dot < 0.0)
        s.q_dot = 0.0;
    if (a.pitch_rate_command < 0.0)
        a.pitch_rate_command = 0.0;
    if (s.pitch < 0.0)
        s.pitch = 0.0;
    rebuild_attitude_from_angles();
}

void initialise_model_state_vectors(const double_vector* position, const double_vector* velocity, double roll,
                                    double pitch, double heading)
{
    navigation_state& s = model.state;
    ground_block& gr = model.ground;
    // 1.
    s.roll = roll;
    s.pitch = pitch;
    s.heading = heading;
    s.position = *position;
    g_factor = 1.0;
    s.u = velocity->x;
    s.v = velocity->y;
    s.w = velocity->z;
    int32_t flow = get_game_flow();
    int32_t quick = flow == game_flow_quick_start || flow == game_flow_deathmatch;
    if (model_above_carrier) {
        // 2. The start point lies 330 ft aft and 103 ft to port of the carrier's reference.
        double c = std::cos(gr.carrier_heading), sn = std::sin(gr.carrier_heading);
        // Turns the offset by the carrier's heading: heading north moves the start 330 ft south
        // and 103 ft west, heading east 330 ft west and 103 ft north.
        s.position.x += -330.0 * c + 103.0 * sn;
        s.position.y += -330.0 * sn - 103.0 * c;
        gr.on_ground = gr.on_deck = s.position.z > -70.0;
        double deck = gr.on_deck ? std::cos(gr.carrier_heading - heading) * gr.carrier_speed : 0.0;
        // On the deck the aircraft starts with the ship's speed along its own heading and so
        // stands still on it. The velocity passed in is replaced in every case above a carrier.
        s.u = quick && !gr.on_deck ? 510.0 : deck;
        s.v = s.w = 0.0;
    } else {
        // 3.
        gr.on_ground = s.position.z > -10.0;
        gr.on_deck = 0;
        if (!gr.on_ground) {
            // The first waypoint's speed sets the quick-start speed once the routes exist.
            s.u = 595.0;
            s.v = s.w = 0.0;
        }
    }
    flap_effect = 0.0;
    old_ground_contact = 1;
    // 4. A flight starts with no kept derivatives, so that each start moves alike.
    previous = {};
    rebuild_model_attitude();
}

void initialise_physical_constants(mass_block* mass)
{
    // Reads the stored total instead of summing the tanks, so initialise_fuel_tanks has to run
    // first.
    mass->fuel_weight = model.fuel.total_fuel;
    mass->payload_weight = infinite_weapons ? 0.0 : get_current_payload_weight();
    mass->wing_area = 500.0;
    mass->gross_weight = mass->fuel_weight + 33900.0 + mass->payload_weight;
}

void update_model_weight(mass_block* mass)
{
    // Rechecks the stores and sums the tanks in each sub-step, so burnt fuel and dropped tanks
    // lighten the aircraft at once. Full internal fuel without payload gives 14500 + 33900 = 48400
    // lb.
    mass->fuel_weight = get_all_Skarn_fuel();
    mass->payload_weight = infinite_weapons ? 0.0 : get_current_payload_weight();
    mass->wing_area = 500.0;
    mass->gross_weight = mass->fuel_weight + 33900.0 + mass->payload_weight;
}

void set_model_g_limit(double limit)
{
    // Either cheat pins the limit at 9 whatever the caller asks for.
    if (infinite_weapons || invulnerable)
        aircraft_g_limit = 9.0;
    else if (aircraft_g_limit != limit)
        aircraft_g_limit = limit;
}

void initialise_simple_model_variables()
{
    minimum_time_in_air = 0;
    auto_gear_and_flap_timer = 0.0f;
    time_since_last_check = 0;
    initiate_auto_gear_and_flap = 0;
    initialise_control_systems();
}

void compute_relative_airflow_vector() {}
void compute_wind_turbulance() {}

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
