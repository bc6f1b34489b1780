// source/models/fcs.cpp
#include "source/models/fcs.h"

#include <cmath>

#include "library/maths/random.h"
#include "source/avionics/faults.h"
#include "source/drone/user_controls.h"
#include "source/drone/steam.h"
#include "source/gameloop.h"
#include "source/models/approach.h"
#include "source/models/autopilot.h"
#include "source/models/engine.h"
#include "source/models/forces.h"
#include "source/models/fullmodel.h"
#include "source/sound/gamefx.h"

namespace skarn {

// Shapes stick, pedals and throttle levers into limited roll, pitch and rudder commands, then
// combines those with the airflow into the pitch, yaw and roll rate commands of the aero block. In
// a sub-step update_control_systems has to run before compute_aero_control_rates: it sets
// aoa_command_limit and a fresh pitch command, to which the second function adds the present angle
// of attack in place. File-level memories of the previous call turn steady conditions into single
// events, such as drawing damage, starting a departure or toggling the take-off surfaces. They
// share one warning-tone timer and are cleared by initialise_control_systems.
double trimming_alpha_term;
double takeoff_pitch_moment_effect;
float departure_disturbance[3];
float departure_time;

constexpr double feet_per_second_to_knots = 0.5924170616113744;
constexpr double degrees_to_radians = 0.01745329251994444;

// Damage factors, rudder, pitch and roll, each positive side then negative side.
static double damage_factor[6];
// The damage bit as the previous call saw it, so that factors are drawn when the bit turns on and
// then held.
static int32_t damage_drawn;
static float stick_moved_time;
static int32_t previous_departure;
static int32_t tone_due;            // game-clock time of the next tone, 0 none due
static int32_t previous_launch;
// Taken before the angle of attack is added to the command, so that the elevator rate compares
// like with like.
static double previous_pitch_command;
static int32_t previous_arm, previous_disarm;

static double clamp(double v, double low, double high)
{
    return v < low ? low : v > high ? high : v;
}

// The statics outlive a flight, so they need clearing here. A leftover previous_pitch_command, for
// instance, would give a false elevator rate on the first step.
void initialise_control_systems()
{
    for (double& f : damage_factor)
        f = 0.0;
    damage_drawn = 0;
    stick_moved_time = 0.0f;
    for (float& d : departure_disturbance)
        d = 0.0f;
    departure_time = 0.0f;
    previous_departure = previous_launch = 0;
    tone_due = 0;
    previous_pitch_command = 0.0;
    previous_arm = previous_disarm = 0;
    trimming_alpha_term = takeoff_pitch_moment_effect = 0.0;
}

// The tone of a departure or of damage: at once, then every 1000 ticks.
static void sound_warning_tone()
{
    if (!tone_due)
        tone_due = game_clock_time;
    // A tone due within 20 ticks counts as due. After a tone at 5000 the next is set for 6000, and
    // a call from 5981 on plays it, unless the due time was reset meanwhile.
    if (tone_due - game_clock_time < 20) {
        play_cockpit_sound_effect(588);
        tone_due = game_clock_time + 1000;
    }
}

// Each direction has its own loss: with damage_factor[4] at 0.2 a roll command of 0.3 becomes
// 0.24, while a negative one uses damage_factor[5].
static double damaged(double value, int32_t positive_index)
{
    return value * (1.0 - damage_factor[value <= 0.0 ? positive_index + 1 : positive_index]);
}

// A control held beyond 0.1 for more than half a second during the launch starts the departure;
// one step within 0.1 restarts the count. The state then latches, even when the launch ends, until
// the aircraft is on the ground with no launch under way.
static void update_departure(control_block* c, double dt)
{
    ground_block& g = model.ground;
    const undercarriage_block& uc = model.undercarriage;
    if (uc.launch && (std::fabs(c->pitch_stick) > 0.1 || std::fabs(c->roll_stick) > 0.1 || std::fabs(c->yaw_pedals) > 0.1))
        stick_moved_time += static_cast<float>(dt);
    else
        stick_moved_time = 0.0f;
    g.departure = stick_moved_time > 0.5f || g.departure;
    if (g.departure) {
        // The disturbances are drawn on the first step of a departure and then kept, so the
        // aircraft is pushed steadily one way instead of shaking.
        if (!previous_departure) {
            departure_disturbance[0] = static_cast<float>(randomise(-1.0, 1.0));
            departure_disturbance[1] = static_cast<float>(randomise(-0.75, 0.75));
            departure_disturbance[2] = static_cast<float>(randomise(-1.0, 1.0));
            departure_time = 0.0f;
            skarn_condition |= condition_departure;
        }
        c->roll_stick += departure_disturbance[1];
        c->yaw_pedals += departure_disturbance[2];
        c->pitch_stick += departure_disturbance[0];
        departure_time += static_cast<float>(dt);
        if (departure_time > 5.0f) {
            // The fade works per call, not per second: a disturbance of 1.0 needs about 69,000
            // calls to fall below 0.001. The cut to exactly zero is what lets the test below
            // succeed and clear the condition bit, while g.departure stays set until the ground.
            for (float& d : departure_disturbance) {
                d *= 0.9999f;
                if (std::fabs(d) < 0.001f)
                    d = 0.0f;
            }
            if (departure_disturbance[0] == 0.0f && departure_disturbance[1] == 0.0f && departure_disturbance[2] == 0.0f)
                skarn_condition &= ~condition_departure;
        }
        if (!uc.launch && g.on_ground) {
            for (float& d : departure_disturbance)
                d = 0.0f;
            g.departure = 0;
            skarn_condition &= ~condition_departure;
        }
    }
    previous_departure = g.departure;
    if ((skarn_condition & condition_master_caution) && (skarn_condition & condition_departure))
        sound_warning_tone();
    else
        tone_due = 0;
}

// The order matters: the high-alpha push and the departure change the pitch stick before the pitch
// command is formed from it, and damage scales the finished commands last. The push starts from
// almost nothing, about -0.0001 at alpha 0.384, and grows to about -0.045 at 0.6.
void update_control_systems(control_block* c, aero_block* aero, navigation_state* s, double dt)
{
    const ground_block& g = model.ground;
    // 1. Damage factors, drawn once each time the damage appears.
    int32_t damage = skarn_fault_bit(fault_flight_control_damage);
    if (damage && !damage_drawn) {
        // Each side has six chances in ten of a new factor from 0.0 to 0.4, so a side can also
        // come out undamaged. A side that is passed over keeps its earlier value.
        for (double& f : damage_factor)
            if (rand() % 10 > 3)
                f = (rand() % 5) * 0.1;
    }
    damage_drawn = damage;

    // 2. Throttles.
    if (use_dual_throttles) {
        c->throttle_command_1 = c->throttle_lever_2;
        c->throttle_command_2 = c->throttle_lever_1;
    } else {
        c->throttle_command_1 = c->throttle_lever_1;
        c->throttle_command_2 = 0.0;
    }

    // 3. Roll, with less authority at high dynamic pressure.
    double k = s->u <= 0.0 ? 0.1 : clamp(47.5 / aero->q_bar_u, 0.1, 1.0);
    // In the air k halves the authority at a q_bar_u of 95, so full stick gives 0.1875 instead of
    // 0.375. On the ground or deck the stick is used unscaled but capped at 0.2.
    if (g.on_ground || g.on_deck)
        c->roll_command = clamp(c->roll_stick, -0.2, 0.2);
    else
        c->roll_command = c->roll_stick * k * 0.375;
    c->roll_command = clamp(c->roll_command, -0.375, 0.375);

    // 4. The nose is pushed down at high alpha with the stick free.
    if (aero->alpha >= 0.384 && c->pitch_stick == 0.0)
        c->pitch_stick = 0.079 - 0.206 * aero->alpha;

    // 5. and 6. The departure after a launch, and the launch's steam.
    update_departure(c, dt);
    if (model.undercarriage.launch && !previous_launch)
        activate_user_cat_steam();
    previous_launch = model.undercarriage.launch;

    // 7. Pitch and yaw.
    double k2 = s->u <= 0.0 ? 0.1 : clamp((329.5 / aero->q_bar_u - 0.02356) * 1.1210762331838566, 0.1, 1.0);
    // The factor 1.121 is 1 / 0.892, so between its bounds the limit is simply 329.5 / q_bar_u -
    // 0.02356 radians: 0.476 at a q_bar_u of 659. The bounds are 0.0892 and 0.892.
    model.aoa_command_limit = 0.892 * k2;
    c->pitch_command = 0.892 * c->pitch_stick;
    c->rudder_demand = clamp(0.524 * c->yaw_pedals, -0.524, 0.524);

    // 8. Damage.
    if (damage) {
        c->rudder_demand = damaged(c->rudder_demand, 0);
        c->pitch_command = damaged(c->pitch_command, 2);
        c->roll_command = damaged(c->roll_command, 4);
        if (skarn_condition & condition_master_caution)
            sound_warning_tone();
        else
            tone_due = 0;
    }
}

static double nose_wheel_steering(const aero_block* aero)
{
    const ground_block& g = model.ground;
    const undercarriage_block& uc = model.undercarriage;
    int32_t st = g.surface_type;
    int32_t surface = st == 0 || st == 4 || st == 5 || st == 6 || st == 7 || (st == 3 && skarn_on_carrier);
    int32_t steerable = uc.gear_down && model_ground_check && surface;
    int32_t running = model.engine.engines[0].running && model.engine.engines[1].running;
    double ias = aero->indicated_airspeed * feet_per_second_to_knots;
    // This reads the disengage flag left by the previous call, before the next line renews it.
    // Steering therefore engages one call after its conditions are first met, but drops at once
    // when an engine stops or the surface no longer allows it.
    model_nws_engage = running && ias < 60.0 && steerable && !model_nws_disengage;
    model_nws_disengage = !(running && steerable && (!skarn_on_carrier || !uc.attached));
    if (!model_nws_engage) {
        model_nws_limit = 0;
        model_nws_hud_mode = 0;
        return 0.0;
    }
    double speed = g.surface_speed * feet_per_second_to_knots;
    if (speed < 20.0) {
        model_nws_limit = 75;
        model_nws_hud_mode = 2;
    } else if (speed < 30.0) {
        // The line joins the two fixed limits: 75 degrees at 20 knots, 45 at 25 after truncation,
        // and 16 towards 30.
        model_nws_limit = truncate_to_int32(193.0 - 5.9 * speed);
        model_nws_hud_mode = 1;
    } else if (speed > 30.0) {
        model_nws_limit = 16;
        model_nws_hud_mode = 1;
    }
    // The wheel's angle is held within the limit's degrees.
    double limit = model_nws_limit * degrees_to_radians;
    // Full pedals give 0.524 * 2.5 = 1.31 rad, about 75 degrees, which just reaches the widest
    // limit.
    double wheel = clamp(model.controls.rudder_demand * 2.5, -limit, limit);
    return std::sin(wheel) * (model.state.u - g.deck_reference_speed) * 0.050955;
}

void compute_aero_control_rates(aero_block* aero, control_block* c, const trig_block* trig, double s)
{
    navigation_state& st = model.state;
    const ground_block& g = model.ground;
    const undercarriage_block& uc = model.undercarriage;
    const double* cc = aero->control_coefficients;
    double weight = model.mass.gross_weight;

    // 1.
    if (model.autoflight.ap_engaged) {
        calculate_secondary_control_commands();
        calculate_autopilot_pitch_commands();
    }
    // 2.
    if (frame_time != 0.0) {
        // frame_time is the divisor, so a frame of zero length leaves both the rate and the
        // remembered command as they were.
        model_elevator_rate = (c->pitch_command - previous_pitch_command) / frame_time;
        previous_pitch_command = c->pitch_command;
    }
    // 3. The angle of attack asked for.
    double alpha = aero->alpha;
    // The command is an offset from the present angle of attack, so a zero command asks for the
    // alpha already held, as far as the limit allows.
    double alpha_command = clamp(c->pitch_command + alpha, -model.aoa_command_limit, model.aoa_command_limit);
    c->pitch_command = alpha_command;
    model_pitch_output = truncate_to_int32((alpha_command - alpha) * 2147483647.0);
    // 4. The wheels' support.
    double ground = 0.0;
    if (g.on_ground) {
        ground = (weight * trig->cos_pitch + aero->fz) * 8e-07;
        // The support grows as the aircraft slows: 51 times at 42.2 and 101 times at rest.
        if (aero->true_airspeed < 84.4)
            ground *= 1.0 + 100.0 * (1.0 - aero->true_airspeed / 84.4);
        if (st.pitch > 1.570796326795)
            ground = -ground;
    }
    alpha_command = clamp(alpha_command, -0.892, 0.892);

    // 5. Pitch rate.
    double e = std::sin(alpha_command - alpha);
    // Multiplying the error by its own square makes the response cubic yet keeps its sign.
    // Doubling a small error gives about eight times the rate, and tiny errors hardly move the
    // nose.
    trimming_alpha_term = e * e;
    double pitch = aero->q_bar_u * cc[3] * e * trimming_alpha_term;
    if (uc.speedbrake_angle > 0.0)
        pitch += uc.speedbrake_angle * 0.0008;
    if (model_tumble_detected)
        pitch += pitch_moment_tumble_effect;
    if (takeoff_control_surface_state) {
        double ias = aero->indicated_airspeed * feet_per_second_to_knots;
        // The help fades in from 120 to 220 knots; at 170 it is 0.1. It is added just while the
        // nose is below 10 degrees.
        takeoff_pitch_moment_effect = clamp((ias - 120.0) * 0.01, 0.0, 1.0) * 0.2;
        if (st.pitch < 0.1745329251994444)
            pitch += takeoff_pitch_moment_effect;
    }
    // Comes after the contributions above so that it cancels them too: while attached in a launch
    // the commanded pitch rate is zero.
    if (uc.attached && uc.launch)
        pitch = 0.0;

    // 6. The load-factor limit.
    double lift_ratio = clamp(weight / (aero->q_bar_u * s), 9.0 / aircraft_g_limit * 0.188, 1.2);
    double target = aero->load_factor > 7.3 ? 0.8 : 1.0;
    // Moves 1.5 percent of the gap per call, so crossing a load factor of 7.3 eases the limit down
    // instead of making it jump. From 1.0 the first step gives 0.997.
    g_factor += (target - g_factor) * 0.015;
    double speed = clamp(st.u, 100.0, 10000.0);
    // With g_factor 1, lift_ratio 0.188 and speed 1000 this is about 17.5 degrees per second. The
    // floor of 100 on the speed keeps the division finite.
    double limit = g_factor * 0.8 * (2.2 / lift_ratio) * 0.75 * 1845.0 / speed * 1.35 * degrees_to_radians;
    pitch = clamp(pitch, -limit, limit);

    // 7. On the ground the nose rises no further than 14 degrees.
    if (g.on_ground) {
        if (st.pitch > 0.2443460952792222) {
            if (pitch > 0.0)
                pitch *= -0.08726646259972222;
            if (st.q > 0.0) {
                st.q = -st.q;
                st.q_dot = 2.0 * st.q;
            }
            st.pitch = 0.2443460952792222;
            // The quaternion and the matrix are rebuilt from the corrected pitch; otherwise they
            // would still hold the steeper nose and disagree with st.pitch.
            compute_quaternion_from_roll_pitch_heading(&st.attitude, st.roll, st.pitch, st.heading);
            compute_attitude_matrix_from_quaternion(model.attitude_matrix, &st.attitude);
        }
        pitch = 2.0 * pitch - ground;
    }
    aero->pitch_rate_command = pitch;

    // 8. and 9. Yaw: the nose wheel on the ground, the pedals' sideslip in the air.
    double steering = nose_wheel_steering(aero);
    double yaw;
    // nose_wheel_steering has just set this flag, so it must be called before the test.
    if (model_nws_engage) {
        yaw = steering;
    } else {
        if (model.autoflight.ap_engaged && carrier_landing_check())
            augment_rudder_demand();
        double v = aero->true_airspeed < 1.0 ? 0.1 : 0.1 * aero->true_airspeed;
        // Rudder effect falls with the fourth power of airspeed: d is 0.4 at 500 and 0.025 at
        // 1000. The minimum for v avoids a division by zero at rest.
        double d = 2500000.0 / (v * v * v * v);
        double sideslip = std::sin(c->rudder_demand * d / 3.0 + aero->beta);
        if (g.locked || !g.free) {
            yaw = 0.0;
        } else {
            yaw = aero->q_bar_v * cc[6] * trig->sin_beta + aero->q_bar_u * cc[5] * sideslip +
                  aero->q_bar_u * cc[7] * trig->sin_roll;
            // Uneven thrust yaws the aircraft in the air. An excess of 1000 in the first engine
            // adds 10.56 here, which the scaling below turns into 0.021.
            if (!g.on_ground && !g.on_deck)
                yaw += (model.engine.engines[0].thrust * 13.2 - model.engine.engines[1].thrust * 13.2) * 0.0008;
            yaw *= 0.002;
        }
    }
    if (model_tumble_detected)
        yaw += yaw_moment_tumble_effect;
    aero->yaw_rate_command = yaw;
    if (model.autoflight.ap_engaged)
        calculate_autopilot_heading_commands();

    // 10.
    model_roll_output = truncate_to_int32(c->roll_command * 2147483647.0);
    model_heading_output = truncate_to_int32(-c->rudder_demand * 2147483647.0);

    // 11. Roll rate, with a gentle return to wings level.
    double level = 0.0;
    if (!g.on_ground && std::fabs(st.roll) < 10.0 * degrees_to_radians) {
        double phi = st.roll == 0.0 ? 0.00001 : st.roll;
        double degrees = phi * 57.29577951307857;
        level = (phi < 0.0 ? -50.0 : 50.0) / (degrees * degrees) * (1.0 - std::cos(phi)) * 0.5;
    }
    // The sideslip's share of the roll rate shrinks with speed: 0.75 of it is left at 750 and none
    // at 1500.
    double v = aero->true_airspeed / 1500.0;
    aero->roll_rate_command = aero->q_bar_u * (cc[0] * std::sin(c->roll_command) + cc[1] * trig->sin_beta * (1.0 - v * v) +
                                               cc[2] * st.p_dot) -
                              level;
    if (model_tumble_detected)
        aero->roll_rate_command += roll_moment_tumble_effect;
}

void augment_rudder_demand()
{
    model.controls.rudder_demand = clamp((0.1396263401595556 - model.aero.beta) * -0.15, -1.0, 1.0);
}

// Acts on the moment a condition becomes true, so a change of the surfaces made elsewhere is not
// undone while it stays true. The previous values are stored whatever the surface state, so an
// edge that arrives in a state other than 0 or 2 is passed over until the condition lapses and
// returns.
void calculate_takeoff_control_surface_angles()
{
    const ground_block& g = model.ground;
    int32_t st = g.surface_type;
    int32_t runway = (model_ground_check && (st == 6 || st == 7)) || (skarn_on_carrier && st == 3);
    int32_t running = model.engine.engines[0].running && model.engine.engines[1].running;
    double ias = model.aero.indicated_airspeed * feet_per_second_to_knots;
    int32_t arm = runway && (g.on_ground || g.on_deck) && running && ias < 50.0 && model_average_throttle > 0.532;
    int32_t disarm = !runway || (model_rate_of_climb > 10 && model_barometric_altitude > 10.0) ||
                     model_average_throttle < 0.532 || !running;
    if ((arm && !previous_arm && takeoff_control_surface_state == 0) ||
        (disarm && !previous_disarm && takeoff_control_surface_state == 2))
        skarn_toggle_takeoff_control_surfaces();
    previous_arm = arm;
    previous_disarm = disarm;
}

} // namespace skarn
