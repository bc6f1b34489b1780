// source/models/aero.cpp
#include "source/models/aero.h"

#include <cmath>

#include "source/avionics/cockpit.h"
#include "source/avionics/faults.h"
#include "source/avionics/mfd/checklst.h"
#include "source/drone/user_controls.h"
#include "source/menus/gameflow.h"
#include "source/models/approach.h"
#include "source/models/atmos.h"
#include "source/models/fcs.h"
#include "source/models/forces.h"

namespace skarn {

// Turns the aircraft's body velocities into airspeed, flow angles and dynamic pressures, and these
// into lift, drag and body forces. compute_aero_state_variables has to run before
// compute_aero_coefficients, which reads the alpha, Mach number and pressures it stored. The flap
// code works on model.aero directly, so that must be the block passed in if the flaps' lift is to
// count. Deflections and light states are kept between calls.
double model_LE_flap_effect, model_TE_flap_effect, model_flap_effect;
double flap_effect;

// The deflections of the last sub-step, degrees: held while the flaps are faulty.
static double leading_edge_deflection, trailing_edge_deflection;

// The flap lights' last state (off at start), so that each is switched only on a change.
static int32_t full_light, half_light, warn_light;

static double clamp(double v, double low, double high)
{
    return v < low ? low : v > high ? high : v;
}

// Alpha is worked out before beta is renewed, so in flight it uses the beta of the previous call.
void compute_aero_state_variables(aero_block* aero, const navigation_state* state)
{
    const ground_block& g = model.ground;
    double u = state->u, v = state->v, w = state->w;
    double speed = std::sqrt(u * u + v * v + w * w);
    aero->true_airspeed = speed;
    if (!g.on_ground && !g.on_deck) {
        double along = speed * std::cos(aero->beta);
        // Without forward motion the quotient below has no useful meaning or would divide by zero,
        // so alpha is 0.
        if (u <= 0.0 || along <= 0.0) {
            aero->alpha = 0.0;
        } else {
            // The sideslip of the previous sub-step can put the quotient a hair above 1.
            aero->alpha = std::acos(clamp(u / along, -1.0, 1.0));
            // The arc cosine is never negative, so w supplies the sign. With u 400, w 30 and no
            // sideslip, alpha is about 0.075 rad or 4.3 degrees.
            if (w <= 0.0)
                aero->alpha = -aero->alpha;
        }
    } else {
        aero->alpha = g.locked ? 0.0 : get_double_arctan_2(w, u);
    }
    if (!g.on_ground)
        aero->beta = speed > 0.0 ? std::asin(clamp(v / speed, -1.0, 1.0)) : 0.0;
    else
        aero->beta = 0.0;
    // z grows downwards, so altitude is its negative.
    aero->altitude = -state->position.z;
    double a = 0.0;
    look_up_rho_and_mach_one(aero->altitude, &aero->rho, &a);
    // Uses the forward speed u alone, not the total speed.
    aero->mach = std::fabs(u / a);
    double half_rho = 0.5 * aero->rho;
    // Drag uses the pressure of the total speed, lift that of u and side force that of v.
    aero->q_bar = half_rho * speed * speed;
    aero->q_bar_u = half_rho * u * u;
    aero->q_bar_v = half_rho * v * v;
    aero->q_bar_w = half_rho * w * w;
    double ias = convert_true_speed_to_air_speed(truncate_to_int32(u), truncate_to_int32(aero->altitude));
    aero->indicated_airspeed = ias < 0.0 ? 0.0 : ias;
}

void compute_aero_coefficients(aero_block* aero, const control_block*, const trig_block* trig, double s)
{
    const undercarriage_block& c = model.undercarriage;
    // Has to come before calculate_flap_settings, which adds the flaps' share to this value; set
    // afterwards, it would wipe that share out.
    aero->c_lift = get_c_lift_coeffcient(aero->alpha);
    calculate_flap_settings();
    calculate_takeoff_control_surface_angles();

    double cd = aero->mach < 0.4 ? 0.02 : get_c_db_coeffcient(aero->mach);
    if (trig->cos_alpha < 0.0)
        cd = -cd;
    // Drag due to lift grows with the square of c_lift, flap share included: 1.0 adds 0.06 and 2.0
    // adds 0.24.
    cd += 0.06 * aero->c_lift * aero->c_lift;
    if (c.speedbrake_angle > 0.0)
        cd += 0.185 * c.speedbrake_angle;
    if (c.gear_down)
        cd += 0.04;
    cd += 0.008 * model_flap_effect;
    cd += 5e-05 * model.mass.payload_weight * 0.01;
    aero->c_drag = cd;
    aero->c_side = -0.8 * trig->sin_beta;

    aero->lift = model.state.u > 0.0 ? aero->q_bar_u * s * aero->c_lift : 0.0;
    aero->drag = aero->q_bar * s * aero->c_drag;
    determine_nonaero_forces();
    // Cleared after the call above, so that this force reaches fx and fz only on the ground or
    // deck.
    if (!model.ground.on_ground && !model.ground.on_deck)
        aero->nonaero_force = 0.0;

    double fn = aero->nonaero_force;
    aero->fx = -(aero->drag * trig->cos_alpha + fn);
    if (c.launch) {
        // A gross weight of 60000 gives (240000 - 110000) * 1.3 = 169000.
        model.undercarriage.catapult_force = static_cast<float>((4.0 * model.mass.gross_weight - 110000.0) * 1.3);
        aero->fx += model.undercarriage.catapult_force;
    } else {
        model.undercarriage.catapult_force = 0.0f;
    }
    aero->fy = aero->c_side * aero->q_bar_v * s;
    aero->fz = -aero->lift * trig->cos_alpha - (aero->drag + fn) * trig->sin_alpha;
}

void initialise_moment_coefficients(aero_block* aero)
{
    static const double coefficients[12] = {
        0.2, -0.0005, -5e-06, 0.11, -0.001, 4.0, 0.05, 0.08, 0.0, 0.01, 0.0, 0.0,
    };
    for (int32_t i = 0; i < 12; i++)
        aero->control_coefficients[i] = coefficients[i];
}

// Switches a light only when its state changes.
static void set_flap_light(int32_t* light, int32_t on, void (*light_on)(), void (*light_off)())
{
    if (*light == on)
        return;
    *light = on;
    (on ? light_on : light_off)();
}

// Call once for each fresh c_lift: the flap share is added to it in place, so a second call would
// count it twice.
void calculate_flap_settings()
{
    const aero_block& aero = model.aero;
    double alpha = static_cast<float>(aero.alpha * 57.29577951307857);
    // Converts feet per second to knots, the unit of the limits below; about 439 ft/s is 260
    // knots.
    double ias = static_cast<float>(aero.indicated_airspeed * 0.5924170616113744);
    double mach = aero.mach;
    int32_t on_ground = model.ground.on_ground || model.ground.on_deck;
    int32_t fault = skarn_fault_bit(fault_flaps);
    int32_t slow = ias < 260.0;

    // 1. Automatic leading edge and its limit.
    double le = mach <= 0.76   ? alpha * 1.3076923
                : mach <= 0.88 ? alpha * 1.3076923 + mach * 20.7031 - 27.242
                               : alpha * 1.3076923 - 3.269;
    // Falls from 34 degrees at Mach 0.93 through about 23.2 at Mach 1 to 0 at 1.15.
    double le_limit = mach <= 0.93 ? 34.0 : mach < 1.15 ? 177.727 - 154.545 * mach : 0.0;
    le = clamp(le, 0.0, le_limit < 0.0 ? 0.0 : le_limit);
    // 2. Automatic trailing edge by angle of attack, then by Mach number.
    double te = alpha <= 0.0   ? 0.0
                : alpha < 11.0 ? alpha * 1.54545454
                : alpha < 16.0 ? 17.0
                : alpha < 25.0 ? 47.22222222 - 0.11111111 * alpha
                               : 0.0;
    // Fades the flap out between Mach 0.6 and 1.05. At alpha 10 and Mach 0.8, 15.45 * 0.686 gives
    // about 10.6 degrees.
    double mach_factor = mach <= 0.6   ? 1.0
                         : mach <= 0.9 ? 1.94117647 - 1.56862745 * mach
                         : mach <= 1.05 ? 3.70588231 - 3.52941173 * mach
                                        : 0.0;
    te = clamp(te * mach_factor, 0.0, 17.0);
    // 3. The take-off and landing schedule.
    double le_takeoff = alpha > 20.0 ? 34.0 : 1.325 * alpha + 7.5;
    // Both branches meet at 45 degrees at 150 knots; at 200 knots the result is 30.
    double te_takeoff = ias > 150.0 ? 90.0 - 0.3 * ias : 45.0;

    // 4. Selection by the switch; a faulty flap keeps the last deflections.
    if (!fault) {
        if (flaps_state == 1 || flaps_state == 2) {
            double top = flaps_state == 1 ? 30.0 : 45.0;
            if (on_ground) {
                le = 12.0;
                te = top;
            } else if (slow) {
                // From 260 knots up this is skipped, and the automatic values stay in force even
                // with the switch at half or full.
                le = le_takeoff;
                te = te_takeoff;
            }
            // Half flap at 180 knots asks for 36 degrees and gets 30.
            te = clamp(te, 0.0, top);
        } else if (on_ground) {
            le = te = 0.0;
        }
        // 5. Spin recovery.
        if (spin_mode_engage_annunciate) {
            // Comes after the switch selection so that it overrides every setting above.
            le = 34.0;
            te = 0.0;
        }
        leading_edge_deflection = le;
        trailing_edge_deflection = te;
    }

    // 6. Effects.
    model_LE_flap_effect = leading_edge_deflection * 0.02857142857142857;
    model_TE_flap_effect = trailing_edge_deflection * 0.022222222222222223;
    if (!fault) {
        // The trailing edge counts double. Half flap on the ground, 12 and 30 degrees, gives a
        // blend of about 0.56 and adds 0.47 to c_lift.
        model_flap_effect = (2.0 * model_TE_flap_effect + model_LE_flap_effect) * 0.3333333333333333;
        model.aero.c_lift += model_flap_effect * 0.845;
        flap_effect = model_flap_effect;
    }

    // 7. Lights.
    set_flap_light(&full_light, flaps_state == 2 && slow && !fault, toggle_flaps_full_light_on,
                   toggle_flaps_full_light_off);
    set_flap_light(&half_light, flaps_state == 1 && slow && !fault, toggle_flaps_half_light_on,
                   toggle_flaps_half_light_off);
    int32_t warn = ((flaps_state == 1 || flaps_state == 2) && ias > 260.0) || spin_mode_engage_annunciate || fault;
    set_flap_light(&warn_light, warn, toggle_flaps_warn_light_on, toggle_flaps_warn_light_off);
}

// Moves the flap switch one step at a time until it shows the wanted position.
static void move_flap_switch_to(int32_t wanted)
{
    // The limit of three steps ends the loop even if the switch never reaches the wanted position.
    for (int32_t i = 0; i < 3 && flaps_state != wanted; i++)
        toggle_flap_switch_down();
}

void initialise_flap_settings()
{
    leading_edge_deflection = trailing_edge_deflection = 0.0;
    full_light = half_light = warn_light = 0;
    int32_t flow = get_game_flow();
    if (flow != game_flow_quick_start && flow != game_flow_deathmatch) {
        move_flap_switch_to(0);
        return;
    }
    // Near a landing the flaps start at full; otherwise at half on the ground or deck, and at 0 in
    // the air.
    if (landing_wp_check() || approach_wp_check() || preapproach_wp_check())
        move_flap_switch_to(2);
    else
        move_flap_switch_to(model.ground.on_ground || model.ground.on_deck ? 1 : 0);
}

double get_CL_level_flight(double altitude, double speed)
{
    // Lift equal to weight, solved for the coefficient: weight 40000, density 0.002, speed 500 and
    // area 400 give 0.4. Speed must not be 0.
    return 2.0 * model.mass.gross_weight / (get_rho_from_alt(altitude) * speed * speed * model.mass.wing_area);
}

double get_alpha_from_CL(double c_lift)
{
    // Inverts a straight lift line with 0.1 at zero alpha; without flaps, 0.4 gives about 0.087
    // rad.
    return (c_lift - 0.4 * flap_effect - 0.1) / 3.445932;
}

} // namespace skarn
