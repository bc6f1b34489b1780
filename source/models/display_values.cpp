// source/models/display_values.cpp
#include "source/models/display_values.h"

#include <cmath>

#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/avionics/faults.h"
#include "source/avionics/ilsbeacn.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/drone/drone.h"
#include "source/drone/talkdown.h"
#include "source/drone/user_controls.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/models/approach.h"
#include "source/models/autopilot.h"
#include "source/models/model.h"

namespace skarn {

// Turns the flight model's engine state into cockpit gauge readings, drives the carrier talk-down,
// and steps the aircraft through its landing configuration. The gauge pass rewrites the whole
// reading table on each call and remembers nothing. The other two compare the current call with
// the previous one through file-level variables, so that entering a phase or zone is acted on
// once. Their initialisers clear those memories, and each update stores them at its end, after the
// comparisons that need the old values.
double mfd_display_values[2 * mfd_readings];
int32_t assisted_landing_stage, assisted_landing_process_complete;
int32_t reset_assisted_landings;

namespace {

// The talk-down driver's previous call.
int32_t was_in_phase, talkdown_active;
// The assisted landing's previous call.
int32_t was_in_zone;
float previous_range;

double clamp(double v, double low, double high) { return v < low ? low : v > high ? high : v; }

} // namespace

// ---- Engine readings ------------------------------------------------------------------------------

void update_mfd_values()
{
    const double altitude = model.aero.altitude;
    // 1. and 2. The inlet sees the static air warmed by the ram rise.
    double ts = altitude < 36089.2 ? 288.0 - 0.0019812 * altitude : 216.50007696;
    // The ram rise grows with the square of forward speed. The last term converts kelvin to
    // Celsius, so standing still at altitude 0 gives 288 - 273 = 15.
    double inlet = ts + model.state.u * model.state.u * 8.320832002e-05 - 273.0;
    // Scales the reheat part of the thrust reading by altitude: 1 at 0, 0.5 at 2500 (the fourth
    // root of 0.0625) and 0 from 40000 up. A negative altitude is raised to 0 first, because pow
    // of a negative base with a fractional exponent is not a number.
    double k = clamp(1.0 - std::pow(std::fmax(altitude, 0.0) * 2.5e-05, 0.25), 0.0, 1.0);
    static constexpr double low_thrust_scale[2] = {131.5789, 132.3451};

    for (int32_t i = 0; i < 2; i++) {
        const engine_record& e = model.engine.engines[i];
        // The engines share one flat table, so the second engine's block starts mfd_readings
        // entries in.
        double* v = mfd_display_values + i * mfd_readings;
        v[mfd_inlet_temperature] = inlet;
        // 3.
        v[mfd_n1] = clamp(e.spool * 101.0, 0.0, 100.0);
        v[mfd_n2] = clamp(e.spool_lag * 101.0, 0.0, 100.0);
        // 4. The lower bound first.
        double egt = e.temperature - 273.0;
        // A cold engine reads the outside static air temperature, not less; ts is still in kelvin
        // here.
        if (egt < ts - 273.0)
            egt = ts - 273.0;
        else if (egt > 2000.0)
            egt = 2000.0;
        v[mfd_egt] = egt;
        // 5. and 6.
        v[mfd_fuel_flow] = e.fuel_rate * 3600.0;
        v[mfd_nozzle] = clamp(e.reheat * 101.0, 0.0, 100.0);
        // 7.
        v[mfd_oil_pressure] =
            e.running ? clamp((e.spool * 270.0 - 120.0) * (1200.0 - e.temperature) * 0.004, 55.0, 210.0) : 0.0;
        // 8.
        double thrust = 0.0;
        // Without fuel the thrust reading stays 0 whatever the throttle position.
        if (model.mass.fuel_weight > 0.0) {
            double p = e.throttle_position;
            // Up to 0.76 the reading is proportional to throttle; for the first engine 0.76 *
            // 131.5789 gives 100. Above that the altitude factor applies: full throttle at
            // altitude 0 reads 0.24 * 200 + 100 = 148, but only 100 at 40000.
            thrust = p > 0.76 ? (p - 0.76) * 200.0 * k + 100.0 : p * low_thrust_scale[i];
            if (e.thrust_factor > 0.0)
                thrust *= e.thrust_factor;
        }
        v[mfd_thrust] = thrust;
        // 9. One draw per engine, the left first.
        double r = (32767 - rand()) * 3.051850948e-05 - 0.5;
        // Vibration changes slope at spool 0.6. With r at 0 the lower branch approaches 0.18 there
        // and the upper one starts at 1.1 * 0.18 = 0.198.
        v[mfd_vibration] = e.spool >= 0.6 ? (1.1 + 0.05 * r) * (e.spool - 0.6 + 0.18) : (0.3 + 0.03 * r) * e.spool;
        // 10.
        v[mfd_fuel_temperature] = e.spool > 0.1 ? inlet * std::pow(10.0, 0.285712) : inlet;
    }
}

// ---- Talk-down driver -----------------------------------------------------------------------------

void initialise_carrier_landing_talkdown()
{
    was_in_phase = talkdown_active = 0;
}

void update_carrier_landing_talkdown()
{
    // 1. and 2.
    int32_t in_phase = carrier_landing_check() || carrier_approach_check();
    // Only the first call inside the phase counts as entering. Once started, the talk-down
    // outlasts the phase and runs until the reset flag is set.
    int32_t entering = in_phase && !was_in_phase;
    if (entering) {
        initialise_talkdown();
        model_talkdown_reset = 0;
    } else if (model.ground.on_deck) {
        model_talkdown_reset = 1;
    }
    // 3.
    talkdown_active = (entering || talkdown_active) && !model_talkdown_reset;
    // 4.
    if (enable_extended_talkdown) {
        // The extended talk-down is initialised only on the call where its enable flag goes from
        // off to on; while enabled it replaces the close-in monitor.
        if (!last_enable_extended_talkdown)
            initialise_extended_talkdown();
        monitor_extended_talkdown_status();
    } else if (talkdown_active) {
        monitor_talkdown_status();
    }
    // 5.
    was_in_phase = in_phase;
    last_enable_extended_talkdown = enable_extended_talkdown;
}

// ---- Assisted landing -----------------------------------------------------------------------------

void initialise_assisted_landing()
{
    assisted_landing_stage = assisted_landing_process_complete = 0;
    was_in_zone = 0;
    // With a zero previous range, the first full pass normally sees the range as opening and marks
    // the process complete. Entering the zone, even on that same pass, clears the mark again.
    previous_range = 0.0f;
}

void monitor_assisted_landing()
{
    // 1. Exactly one kind of landing in the route.
    waypoint_record* first = player_first_waypoint();
    const waypoint_record* field = get_next_waypoint_of_type(first, waypoint_landing);
    const waypoint_record* carrier = get_next_waypoint_of_type(first, waypoint_carrier_landing);
    // The comparison is true when the route has both kinds of landing or neither, so past this
    // point exactly one pointer is set.
    if (get_game_flow() == game_flow_quick_start || (field != nullptr) == (carrier != nullptr) || !model_vp)
        return;
    const waypoint_record* l = field ? field : carrier;

    // 2. Undo what was configured.
    if (reset_assisted_landings) {
        // Each item is changed only if it is not already in its cleared state, which matters most
        // for the brake and steering calls, since they are toggles.
        if (uc_state != 0)
            switch_gear_up();
        if (flaps_state != 0)
            switch_flaps_auto();
        if (arrestor_hook_state != 0)
            switch_hook_up();
        if (wheelbrake_state == 1)
            skarn_toggle_wheelbrake();
        if (mpcd_settings.ils_steering)
            toggle_ils_steering_status();
        assisted_landing_stage = reset_assisted_landings = assisted_landing_process_complete = 0;
    }

    // 3.
    int64_t dx = static_cast<int32_t>(static_cast<uint32_t>(model_vp->x) - static_cast<uint32_t>(l->x));
    int64_t dy = static_cast<int32_t>(static_cast<uint32_t>(model_vp->y) - static_cast<uint32_t>(l->y));
    uint64_t square = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
    float range = static_cast<float>(isqrt64(static_cast<uint32_t>(square), static_cast<uint32_t>(square >> 32)) *
                                     6.428982715078746e-07);

    // 4.
    int32_t in_zone = (approach_wp_check() || landing_wp_check()) && model_radar_altitude < 2500.0 && range < 12.0f &&
                      !model_use_carrier_stack_waypoints;

    // 5. An opening range gives up; a fully configured aircraft is done.
    int32_t configured = uc_state == 3 && flaps_state == 2 && mpcd_settings.ils_steering && autothrottle_state == 1 &&
                         wheelbrake_state == 1;
    // The mark latches: once set it holds the stage at 0 on later calls, until a fresh zone entry
    // or a reset clears it.
    if (assisted_landing_process_complete || range > previous_range || configured)
        assisted_landing_process_complete = 1;
    if (assisted_landing_process_complete)
        assisted_landing_stage = 0;

    // 6.
    int32_t autopilot_failed = skarn_fault_bit(fault_autopilot);
    // One stage is handled per call, so a stage change made here takes effect on the next call.
    switch (assisted_landing_stage) {
    case 0:
        if (in_zone && !was_in_zone) {
            assisted_landing_process_complete = 0;
            assisted_landing_stage = 1;
        }
        break;
    case 1:
        // The gear is commanded only from state 0 and below 325; the stage then waits for state 3
        // before moving on.
        if (uc_state == 0 && model_airspeed < 325)
            switch_gear_down();
        if (uc_state == 3)
            assisted_landing_stage = 2;
        break;
    case 2:
        if (!mpcd_settings.ils_steering)
            toggle_ils_steering_status();
        if (model_radar_altitude < 2000.0)
            assisted_landing_stage = 3;
        break;
    case 3:
        if (flaps_state == 0)
            switch_flaps_half();
        // The autothrottle waits until the flaps have reached state 1 or 2, and is left alone when
        // the autopilot has failed.
        if (autothrottle_state == 0 && (flaps_state == 1 || flaps_state == 2) && !autopilot_failed)
            toggle_autothrottle(0);
        if (carrier_approach_check() || carrier_landing_check())
            switch_hook_down();
        // A failed autopilot also lets the sequence continue with the autothrottle off; otherwise
        // this stage would wait for an engagement that is never requested.
        if ((autothrottle_state == 1 || (autothrottle_state == 0 && autopilot_failed)) && model_radar_altitude < 1000.0)
            assisted_landing_stage = 4;
        break;
    case 4:
        if (flaps_state != 2)
            switch_flaps_full();
        // The brake call is a toggle, so it is made only with the brake off, after touchdown and
        // below 115.
        if ((model.ground.on_ground || model.ground.on_deck) && model_indicated_airspeed < 115.0 &&
            wheelbrake_state == 0) {
            skarn_toggle_wheelbrake();
            assisted_landing_stage = 0;
        }
        break;
    default:
        break;
    }

    // 7.
    was_in_zone = in_zone;
    previous_range = range;
}

} // namespace skarn
