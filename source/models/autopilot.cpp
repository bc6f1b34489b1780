// source/models/autopilot.cpp
#include "source/models/autopilot.h"

#include <cmath>

#include "library/maths/trig.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/avionics.h"
#include "source/avionics/faults.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/avionics/ufc/ufc.h"
#include "source/controls.h"
#include "source/drone/user_controls.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/models/aero.h"
#include "source/models/approach.h"
#include "source/models/model.h"
#include "source/models/terrain_follow.h"

namespace skarn {

// Turns the selected autopilot and autothrottle modes into roll, rudder, pitch and throttle
// commands, and works the gear, flaps, hook and brakes. determine_autoflight_status settles what
// is engaged and marks the engagement edge, which the heading and pitch calculations read to
// capture their starting values. The heading side also starts and advances the carrier stack,
// whose current point supplies the heading, altitude and speed targets. Errors from the previous
// call are kept for the rates, so initialise_autoflight_data has to run before a flight.
int32_t autopilot_state, autothrottle_state;
int32_t autopilot_heading_mode = ap_hdg_hold, autopilot_pitch_mode = ap_pitch_attitude;
int32_t autopilot_cpl_mode;
int32_t autopilot_tacan_state;
// The modes used by the previous call. A difference from the present mode counts as an entry, on
// which the mode captures its target.
int32_t last_autopilot_hdg_mode, last_autopilot_pitch_mode;
int32_t atc_mode_flash;

const char* const autopilot_heading_mode_legends[6][2] = {{"CPL", "WPT"}, {"HHOLD", ""}, {"ATTH", ""},
                                                          {"HSEL", ""},   {"CPL", "TCN"}, {"CPL", "ACL"}};
const char* const autopilot_pitch_mode_legends[6] = {"", "", "ATTH", "RALT", "BALT", "ACL"};

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double degree = 0.01745329252;
constexpr double fps_to_knots = 0.5924170616;
constexpr double world_units_per_nm = 1555456.0;

// The steering point's offsets (world units) and range (nm), the last bearing to the waypoint.
double steer_east, steer_north, steer_range;
double last_bearing;
double bank_limit;
double hsel_capture_timer;
int32_t hsel_captured;
double previous_roll_error, previous_pitch_error;
double tacan_bearing;
int32_t at_disengage, ap_disengage;
// Values from the previous status call, used to detect a touchdown and a change of engagement.
int32_t was_on_ground, was_on_deck, was_engaged;
int32_t autothrottle_refused;
int32_t last_extended_talkdown;

autoflight_block& af() { return model.autoflight; }

double indicated_knots() { return model.aero.indicated_airspeed * fps_to_knots; }

int32_t on_surface() { return model.ground.on_ground || model.ground.on_deck; }

int32_t approach_or_landing() { return approach_wp_check() || landing_wp_check(); }

// Unlike the carrier test in the steering laws, this one includes the pre-approach waypoint.
int32_t carrier_waypoint() { return carrier_preapproach_check() || carrier_approach_check() || carrier_landing_check(); }

// Whole feet of a waypoint's altitude, truncated toward zero.
double waypoint_altitude(const waypoint_record* w) { return static_cast<double>(w->z / 256); }

// Bearing (rad, 0 north, clockwise) and range (nm) from the aircraft to a world point.
double bearing_to(int32_t x, int32_t y)
{
    // The offsets and the range are left in file variables, which callers read after the call, so
    // a second call replaces them. model_vp must be set.
    steer_east = static_cast<double>(x) - model_vp->x;
    steer_north = static_cast<double>(y) - model_vp->y;
    uint64_t square = static_cast<uint64_t>(steer_east * steer_east + steer_north * steer_north);
    steer_range = isqrt64(static_cast<uint32_t>(square), static_cast<uint32_t>(square >> 32)) / world_units_per_nm;
    return std::atan2(steer_east, steer_north);
}

// Steering to the current waypoint, its bearing frozen inside a range; without a waypoint the
// last command stands.
void steer_to_waypoint(double freeze)
{
    const waypoint_record* w = player_current_waypoint();
    if (!w)
        return;
    double bearing = bearing_to(w->x, w->y);
    // Close to a waypoint the bearing swings quickly, so inside the freeze range the last one is
    // flown on.
    if (steer_range > freeze)
        last_bearing = bearing;
    af().commanded_heading = last_bearing;
}

// The gear and ILS-flag actions of a coupled approach.
void approach_gear_and_flag()
{
    if (assisted_landings)
        return;
    // Lowers the gear from state 0 once established and below 300 kt. ILS steering waits for gear
    // state 3, which a later call may find.
    if (indicated_knots() < 300.0 && uc_state == 0 && af().approach_established)
        switch_gear_down();
    if (uc_state == 3 && !mpcd_settings.ils_steering)
        mpcd_settings.ils_steering = 1;
}

void couple_approach()
{
    // Runs first, so that ILS steering switched on here is already used by the test below.
    approach_gear_and_flag();
    if (mpcd_settings.ils_steering && af().approach_established)
        af().commanded_heading = calculate_ils_heading_steering_command();
    else
        steer_to_waypoint(0.7);
}

// low must not exceed high. A NaN fails both comparisons and passes through unchanged.
double clamp(double v, double low, double high) { return v < low ? low : v > high ? high : v; }

} // namespace

void initialise_autoflight_data()
{
    autopilot_state = autothrottle_state = 0;
    autopilot_heading_mode = ap_hdg_hold;
    autopilot_pitch_mode = ap_pitch_attitude;
    autopilot_cpl_mode = 0;
    autopilot_tacan_state = 0;
    last_autopilot_hdg_mode = last_autopilot_pitch_mode = 0;
    atc_mode_flash = 0;
    // Wipes the stack, the abort state and the ILS attitude hold along with the commands; the
    // non-zero defaults are set again below.
    model.autoflight = {};
    autoflight_block& a = af();
    if (const waypoint_record* w = player_current_waypoint()) {
        a.commanded_altitude = waypoint_altitude(w);
        // Waypoint speeds are held at 432 units to the knot: 129,600 gives 300. The integer
        // division drops a fraction.
        a.commanded_speed = static_cast<double>(w->speed / 432);
    }
    // Makes the first autothrottle pass take the present speed as its command, unless a waypoint
    // or the stack supplies one.
    a.at_capture_speed = 1;
    a.pitch_gain = 1.0;
    a.pitch_rate_gain = 40.0;
    steer_east = steer_north = steer_range = last_bearing = bank_limit = 0.0;
    hsel_capture_timer = 0.0;
    hsel_captured = 0;
    previous_roll_error = previous_pitch_error = tacan_bearing = 0.0;
    at_disengage = ap_disengage = 0;
    was_on_ground = was_on_deck = was_engaged = 0;
    autothrottle_refused = 0;
    last_extended_talkdown = 0;
}

int32_t toggle_autopilot(int32_t)
{
    // Returns the state from before the call. A state other than 0 or 1 is left as it is.
    int32_t old = autopilot_state;
    if (old == 0)
        autopilot_state = 1;
    else if (old == 1)
        autopilot_state = 0;
    return old;
}

int32_t toggle_autothrottle(int32_t)
{
    int32_t old = autothrottle_state;
    // Refused on the carrier or the ground, where the request flashes the legend instead.
    // Switching off is not refused.
    autothrottle_refused = skarn_on_carrier || model_ground_check;
    if (old == 0) {
        if (autothrottle_refused)
            atc_mode_flash = 1;
        else
            autothrottle_state = 1;
    } else {
        autothrottle_state = 0;
    }
    return old;
}

// ---- Status ----------------------------------------------------------------------------------

int32_t determine_autoflight_status()
{
    autoflight_block& a = af();
    const ground_block& g = model.ground;
    int32_t failed = skarn_fault_bit(fault_autopilot);
    // Contact is an edge, so standing on the deck or ground does not disengage on every call.
    int32_t touched = (g.on_deck && !was_on_deck) || (g.on_ground && !was_on_ground);

    // 1. and 2.
    ap_disengage = failed || touched;
    if (ap_disengage && autopilot_state == 1)
        toggle_autopilot(0);
    // A failed autopilot does not count as engaged even if the switch state says 1.
    a.ap_engaged = autopilot_state == 1 && !failed;
    a.ap_engage_edge = a.ap_engaged && !was_engaged;

    // 3.
    at_disengage = failed || (touched && wheelbrake_state);
    if (!at_disengage)
        at_disengage = (flaps_state == 1 || flaps_state == 2) && !landing_wp_check() && !approach_wp_check() &&
                       !preapproach_wp_check();
    if (at_disengage && autothrottle_state == 1) {
        toggle_autothrottle(0);
        // The legend flashes when the autothrottle drops out in the air, but not on a surface.
        atc_mode_flash = on_surface() ? 0 : 1;
    }

    // 4.
    if (autothrottle_state != 1 || failed) {
        // Set while the autothrottle is off, so that it captures the speed of the moment when it
        // next engages.
        a.at_capture_speed = 1;
        a.at_engaged = 0;
    } else {
        // The automatic engagement in step 5 comes after this, so at_engaged follows such a toggle
        // one call later.
        a.at_engaged = 1;
    }

    // 5.
    if (a.ap_engage_edge && auto_engage_autothrottle && autothrottle_state == 0)
        toggle_autothrottle(0);
    else if (!a.ap_engaged && was_engaged && auto_engage_autothrottle && autothrottle_state == 1)
        toggle_autothrottle(0);

    // 6.
    was_on_deck = g.on_deck;
    was_on_ground = g.on_ground;
    // Saved last, because the edges above compare with the previous call's value.
    was_engaged = a.ap_engaged;
    return a.ap_engaged;
}

// ---- Autothrottle ----------------------------------------------------------------------------

void calculate_autothrottle_settings()
{
    autoflight_block& a = af();
    control_block& c = model.controls;
    const waypoint_record* w = player_current_waypoint();
    double rho = model.aero.rho;
    // The square root of the density relative to 0.002375, which is 1 / 421.0526. At half that
    // density it is 0.707.
    double density_ratio = std::sqrt(rho * 421.05263157894734);

    // 1. Where the commanded speed comes from.
    int32_t route = autopilot_heading_mode == ap_hdg_route && autopilot_pitch_mode == ap_pitch_route;
    int32_t carrier = autopilot_pitch_mode == ap_pitch_carrier && autopilot_heading_mode == ap_hdg_carrier &&
                      a.approach_established;
    int32_t on_speed = flaps_state != 0 && mpcd_settings.ils_steering && approach_or_landing() && a.approach_established;
    // The stack takes precedence over the route. With neither, the speed captured at engagement
    // stands.
    if (a.stack_active) {
        a.commanded_speed = carrier_stack_waypoints[a.stack_index % carrier_stack_points].speed;
    } else if (route || carrier || on_speed) {
        if (carrier && !on_speed)
            a.commanded_speed = 250.0;
        else if (w)
            a.commanded_speed = static_cast<double>(w->speed / 432);
    } else if (a.at_capture_speed) {
        // Taken once, since the flag is cleared next; otherwise the command would follow the
        // aircraft's own speed.
        a.commanded_speed = model.aero.indicated_airspeed * fps_to_knots;
        a.at_capture_speed = 0;
    }

    // 2.
    cockpit_display_values.autothrottle_speed = static_cast<int32_t>(a.commanded_speed);

    // 3. The on-speed approach replaces the command.
    double eas = model.state.u * 0.5921 * density_ratio;
    if (on_speed) {
        double lift = 0.519 + 0.845 * model_flap_effect;
        // The speed at which lift balances weight. At weight 40,000, density 0.002375 and a flap
        // effect of 1, lift is 1.364 and the result about 131.6 kt. The displayed speed was stored
        // before this and stays as step 1 chose it.
        a.commanded_speed = std::sqrt(2.0 * model.mass.gross_weight / (rho * 500.0 * lift)) * 0.5921 * density_ratio;
    }
    a.speed_error = a.commanded_speed - eas;

    // 4. and 5.
    if (on_surface())
        a.throttle_target = 0.0;
    else if (a.speed_error > 0.0)
        a.throttle_target = 0.75;
    else if (a.speed_error < 0.0)
        a.throttle_target = 0.0;
    // Too slow by 3 kt gives a gain of 0.03, too fast by 3 kt gives 0.12, so excess speed is met
    // more firmly. At an error of exactly 0 the last target and gain stand.
    if (a.speed_error > 5.0 || a.speed_error < -5.0)
        a.throttle_gain = 0.2;
    else if (a.speed_error > 0.0)
        a.throttle_gain = 0.01 * a.speed_error;
    else if (a.speed_error < 0.0)
        a.throttle_gain = -0.04 * a.speed_error;
    if (a.speed_error > 0.0 && (carrier_approach_check() || carrier_landing_check()))
        a.throttle_gain *= 1.4;

    // 6.
    const engine_record* engines = model.engine.engines;
    // The first running engine serves as the reference. With none running, the previous throttle
    // command is kept.
    const engine_record* e = engines[0].running ? &engines[0] : engines[1].running ? &engines[1] : nullptr;
    if (e) {
        a.throttle_error = a.throttle_target - e->throttle_position;
        // Moves a fraction of the way at each call: from 0.5 towards 0.75 with a gain of 0.2 gives
        // 0.55.
        a.throttle_command = e->throttle_position + a.throttle_gain * a.throttle_error;
    } else {
        a.throttle_error = 0.0;
    }

    // 7. Never into reheat: above 0.75 the command only falls.
    a.throttle_limit = a.throttle_command <= 0.75 ? 0.75 : engines[0].throttle_position - 0.01;
    if (a.throttle_command > a.throttle_limit)
        a.throttle_command = a.throttle_limit;
    if (a.throttle_command < 0.0)
        a.throttle_command = 0.0;

    // 8.
    c.throttle_command_1 = a.throttle_command;
    c.throttle_command_2 = use_dual_throttles ? a.throttle_command : 0.0;

    // 9.
    double ias = indicated_knots();
    // The 5 kt gap between the thresholds stops the speedbrake from cycling. For a command of 250
    // it goes out above 260 and comes in below 255.
    if (ias > a.commanded_speed + 10.0 && speedbrake_state == 0)
        skarn_toggle_speedbrake();
    else if (ias < a.commanded_speed + 5.0 && speedbrake_state == 2)
        skarn_toggle_speedbrake();

    // 10.
    if (model.ground.on_ground) {
        // Done after the throttle commands, so those were worked out with the flying speed;
        // on_surface has already set their target to 0.
        a.commanded_speed = 0.0;
        if (wheelbrake_state == 0)
            skarn_toggle_wheelbrake();
    }
}

// ---- Heading ---------------------------------------------------------------------------------

double autopilot_bank_limit()
{
    // The limits are 45 degrees in the stack and 25 on an established ILS approach. Otherwise they
    // depend on altitude_error, which calculate_autopilot_pitch_commands leaves in the block.
    const autoflight_block& a = model.autoflight;
    if (a.stack_active)
        return 0.7853981633975;
    if (mpcd_settings.ils_steering && a.approach_established)
        return 0.4363323129986112;
    if (a.commanded_altitude >= 1000.0 || model.aero.altitude >= 1000.0) {
        if (a.altitude_error <= -100.0)
            return 0.7853981633975;
        // Runs from 45 degrees when 100 ft too high, through 52.5 on altitude, to 60 when 100 ft
        // too low, so it meets the fixed limits on both sides.
        if (a.altitude_error <= 100.0)
            return (0.075 * a.altitude_error + 52.5) * degree;
        return 1.047197551196667;
    }
    return 0.7853981633975;
}

static void heading_mode_law(int32_t entry)
{
    // entry is 1 when the mode has just changed or the autopilot has just engaged, the moment at
    // which targets are captured.
    autoflight_block& a = af();
    const navigation_state& s = model.state;
    const waypoint_record* w = player_current_waypoint();
    switch (autopilot_heading_mode) {
    case ap_hdg_route:
        if (entry && w)
            a.commanded_heading = last_bearing = bearing_to(w->x, w->y);
        a.approach_established = determine_approach_status();
        // The carrier mode takes over at the next call; this call still steers along the route.
        if (carrier_waypoint())
            autopilot_heading_mode = ap_hdg_carrier;
        if (field_approach_check() || field_landing_check())
            couple_approach();
        else
            steer_to_waypoint(0.7);
        break;
    case ap_hdg_hold:
        if (entry)
            a.commanded_heading = s.heading;
        break;
    case ap_hdg_attitude:
        // The captured bank is held within 70 degrees. This mode passes by the bank limit in the
        // common law.
        if (entry)
            a.commanded_roll = clamp(s.roll, -1.2217304764, 1.2217304764);
        break;
    case ap_hdg_select:
        a.commanded_heading = mpcd_settings.selected_heading * degree;
        // The capture timer adds the whole frame's time on every sub-step.
        if (std::fabs(a.heading_error) < degree)
            hsel_capture_timer += frame_time;
        else
            hsel_capture_timer = 0.0;
        // heading_error is the previous call's, because the common law works it out afterwards. It
        // must stay under one degree throughout, as any larger error restarts the timer.
        if (hsel_capture_timer > 5.0) {
            hsel_captured = 1;
            // The caller stores the mode after this law, so the change does not count as an entry
            // and the hold keeps the selected heading.
            autopilot_heading_mode = ap_hdg_hold;
            hsel_capture_timer = 0.0;
        }
        break;
    case ap_hdg_tacan: {
        if (entry)
            autopilot_tacan_state = 0;
        if (!w)
            break;
        tacan_bearing = bearing_to(w->x, w->y);
        // Three stages: fly across at 90 degrees to the selected course, turn to the bearing once
        // within 15 degrees of it, then hold the present heading from 0.5 nm until within 0.1 nm.
        if (autopilot_tacan_state == 0) {
            double course = mpcd_settings.selected_course * degree;
            // For a course of 60 degrees, a bearing of 30 commands -30 and a bearing of 90
            // commands 150.
            a.commanded_heading = tacan_bearing < course ? course - 90.0 * degree : course + 90.0 * degree;
            if (std::fabs(tacan_bearing - course) < 0.2617993878)
                autopilot_tacan_state = 1;
        } else if (autopilot_tacan_state == 1) {
            a.commanded_heading = tacan_bearing;
            if (steer_range < 0.5)
                autopilot_tacan_state = 2;
        } else {
            // Following its own heading keeps the error at zero, so no turn is asked for while
            // passing over.
            a.commanded_heading = s.heading;
            if (steer_range < 0.1) {
                autopilot_tacan_state = 0;
                autopilot_heading_mode = ap_hdg_hold;
                auto_switch_ufc_ap_hdg_mode("HHOLD");
            }
        }
        break;
    }
    case ap_hdg_carrier: {
        if (!carrier_waypoint()) {
            autopilot_heading_mode = ap_hdg_route;
            break;
        }
        a.approach_established = determine_approach_status();
        // The extended talkdown counts when it has just been switched on; its last value is stored
        // at the end of the function for each mode.
        int32_t talkdown_on = enable_extended_talkdown && !last_extended_talkdown;
        // Starting the stack clears landing_aborted and sets stack_active, so the abort and
        // pre-approach conditions do not restart it at the next call. leave_stack stays set after
        // a release and keeps a cleared aircraft from being sent round again.
        if (a.landing_aborted || (!a.approach_established && talkdown_on) ||
            (carrier_preapproach_check() && !a.stack_active && !a.leave_stack))
            initialise_carrier_stack_waypoints();
        if (a.stack_active) {
            update_carrier_stack_waypoints();
            // Read after the update, which may have moved the index to the next point.
            const carrier_stack_waypoint& p = carrier_stack_waypoints[a.stack_index % carrier_stack_points];
            a.commanded_heading = bearing_to(p.x, p.y);
        } else if (carrier_approach_check() || carrier_landing_check()) {
            couple_approach();
        } else {
            steer_to_waypoint(0.2);
            // On or low over the deck the present heading is commanded, so the carrier's waypoint
            // causes no late turn.
            if (model.ground.on_deck || (model_above_carrier && model.aero.altitude < 80.0))
                a.commanded_heading = s.heading;
        }
        break;
    }
    default:
        break;
    }
    last_extended_talkdown = enable_extended_talkdown;
}

void calculate_autopilot_heading_commands()
{
    autoflight_block& a = af();
    const navigation_state& s = model.state;
    control_block& c = model.controls;
    int32_t entry = autopilot_heading_mode != last_autopilot_hdg_mode || a.ap_engage_edge;
    // Must come before the mode is stored as the last one, so that a switch made inside the law is
    // not taken for an entry.
    heading_mode_law(entry);

    // The common roll law. 1.
    last_autopilot_hdg_mode = autopilot_heading_mode;
    a.heading_error = a.commanded_heading - s.heading;
    // 2.
    if (autopilot_heading_mode != ap_hdg_attitude) {
        // Takes the short way round: commanded 170 and heading -170 differ by 340 degrees, which
        // becomes -20.
        if (std::fabs(a.heading_error) >= pi)
            a.heading_error -= a.heading_error > 0.0 ? 2.0 * pi : -2.0 * pi;
        // A 10-degree error asks for 30 degrees of bank, up to the limit.
        a.commanded_roll = 3.0 * a.heading_error;
        bank_limit = autopilot_bank_limit();
        a.commanded_roll = clamp(a.commanded_roll, -bank_limit, bank_limit);
    }
    // 3. Rates over successive sub-steps, divided by the whole frame's time.
    a.roll_error = model.ground.on_ground ? 0.0 : clamp(a.commanded_roll - s.roll, -1.0, 1.0);
    // With a zero frame time the last rate is kept, avoiding a division by zero.
    if (frame_time != 0.0)
        a.roll_error_rate = (a.roll_error - previous_roll_error) / frame_time;
    previous_roll_error = a.roll_error;
    // 4.
    c.roll_command = 0.2 * a.roll_error + 0.1 * a.roll_error_rate;
    // The rudder shares the rate term but takes a tenth of the error term: an error of 0.5 adds
    // 0.1 to roll and 0.01 to rudder.
    c.rudder_demand = 0.02 * a.roll_error + 0.1 * a.roll_error_rate;
}

// ---- Pitch -----------------------------------------------------------------------------------

double limit_autopilot_pitch(double command)
{
    double kt = indicated_knots();
    // The ceiling grows from 10 degrees at 100 kt to 45 at 800, meeting both fixed values; 300 kt
    // allows 20.
    double upper = kt < 100.0 ? 10.0 * degree : kt < 800.0 ? (0.05 * kt + 5.0) * degree : 45.0 * degree;
    if (approach_or_landing())
        upper = 15.0 * degree;
    // An established approach may not pitch below -5 degrees.
    double lower = model.autoflight.approach_established ? -0.0872664626 : -45.0 * degree;
    if (command < lower)
        return lower;
    return command > upper ? upper : command;
}

static void pitch_mode_law(int32_t entry)
{
    autoflight_block& a = af();
    const navigation_state& s = model.state;
    const waypoint_record* w = player_current_waypoint();
    double altitude = model.aero.altitude;
    switch (autopilot_pitch_mode) {
    case ap_pitch_route:
        // Takes effect at the next call, as in the heading law.
        if (carrier_waypoint())
            autopilot_pitch_mode = ap_pitch_carrier;
        if (!w)
            break;
        a.commanded_altitude = waypoint_altitude(w);
        if (field_approach_check() || field_landing_check()) {
            approach_gear_and_flag();
            // Without ILS steering no pitch is set here, and the altitude law in the caller
            // supplies it instead. On the landing leg below 1,000 ft the law on vertical distance
            // replaces the glideslope deviation.
            if (mpcd_settings.ils_steering)
                a.commanded_pitch = field_landing_check() && model_radar_altitude < 1000.0
                                        ? calculate_ils_vdist_steering_command(w)
                                        : calculate_ils_pitch_steering_command();
        }
        break;
    case ap_pitch_attitude:
        if (entry)
            a.commanded_pitch = clamp(s.pitch, -0.7853981634, 0.7853981634);
        // The target moves with the aircraft and is not flown, since this mode keeps its own
        // pitch. It does feed altitude_error, and through it the bank limit.
        a.commanded_altitude = s.pitch >= 0.0 ? altitude + 1000.0 : std::fmax(0.0, altitude - 1000.0);
        break;
    case ap_pitch_radar:
        // Both targets start from the present radar height, held between 200 and 5,000 ft.
        if (entry)
            a.ralt_set_height = a.commanded_altitude = clamp(model_radar_altitude, 200.0, 5000.0);
        do_terrain_following();
        break;
    case ap_pitch_baro:
        if (entry)
            a.commanded_altitude = altitude;
        break;
    case ap_pitch_carrier:
        if (entry && w)
            a.commanded_altitude = waypoint_altitude(w);
        a.approach_established = determine_approach_status();
        if (!carrier_waypoint()) {
            autopilot_pitch_mode = ap_pitch_route;
            break;
        }
        if (a.stack_active) {
            // Stack heights are in world units, so 384,000 becomes 1,500 ft.
            a.commanded_altitude = carrier_stack_waypoints[a.stack_index % carrier_stack_points].z / 256;
        } else if (carrier_landing_check() || carrier_approach_check()) {
            approach_gear_and_flag();
            if (mpcd_settings.ils_steering)
                a.commanded_pitch = carrier_landing_check() && model_radar_altitude < 1500.0
                                        ? calculate_ils_vdist_steering_command(w)
                                        : calculate_ils_pitch_steering_command();
            a.commanded_altitude = waypoint_altitude(w);
        }
        break;
    default:
        break;
    }
}

void calculate_autopilot_pitch_commands()
{
    autoflight_block& a = af();
    const navigation_state& s = model.state;
    int32_t entry = autopilot_pitch_mode != last_autopilot_pitch_mode || a.ap_engage_edge;
    pitch_mode_law(entry);
    // Read after the law, which may have handed over between route and carrier.
    int32_t mode = autopilot_pitch_mode;
    int32_t approach = approach_or_landing();

    // 1. RALT and the approach measure from the ground.
    last_autopilot_pitch_mode = mode;
    double height = mode == ap_pitch_radar || approach ? model_radar_altitude : model.aero.altitude;
    a.altitude_error = a.commanded_altitude - height;
    // 2.
    if (mode == ap_pitch_radar || mode == ap_pitch_baro) {
        // RALT works in steps of 10 ft up to 1,000, BALT in steps of 100: 637 becomes 630 and
        // 12,345 becomes 12,300. altitude_error was taken before this, so the rounding counts from
        // the next call.
        double step = mode == ap_pitch_radar && a.commanded_altitude <= 1000.0 ? 10.0 : 100.0;
        a.commanded_altitude = std::trunc(a.commanded_altitude / step) * step;
        cockpit_display_values.autopilot_altitude = static_cast<int32_t>(a.commanded_altitude);
    }
    // 3.
    double trim = get_alpha_from_CL(get_CL_level_flight(a.commanded_altitude, s.u));
    // About 3 degrees less for the descent.
    if (approach)
        trim -= 0.0524;
    // 4.
    if (mode == ap_pitch_radar && a.terrain_warning) {
        // With a terrain warning the ride angle replaces the altitude law, though the pitch limits
        // below still apply.
        a.commanded_pitch = a.ride_angle;
    } else if (mode == ap_pitch_attitude || (mpcd_settings.ils_steering && approach)) {
        // Kept as the mode set it.
    } else {
        // The square root tames large errors: 100 ft gives 0.09 rad and 400 ft gives 0.18.
        double law = 0.009 * std::sqrt(std::fabs(a.altitude_error));
        // RALT compares the radar height with its set height: the height above the sea would
        // descend towards rising ground.
        double present = mode == ap_pitch_radar ? model_radar_altitude : model.aero.altitude;
        // In a bank of more than 1.1 rad, about 63 degrees, the law adds pitch even above the
        // commanded altitude.
        int32_t climb = present <= a.commanded_altitude || std::fabs(s.roll) > 1.1;
        a.commanded_pitch = climb ? trim + law : trim - law;
    }
    // 5.
    if (model.ground.on_ground)
        a.commanded_pitch = 0.0;
    // 6.
    if (mode != ap_pitch_attitude)
        a.commanded_pitch = limit_autopilot_pitch(a.commanded_pitch);
    // 7.
    a.pitch_error = a.commanded_pitch - s.pitch;
    // Multiplied by the default gain of 40, the clamped rate contributes at most 0.4.
    if (frame_time != 0.0)
        a.pitch_error_rate = clamp((a.pitch_error - previous_pitch_error) / frame_time, -0.01, 0.01);
    // Stored before the error is clamped or zeroed, so that the next rate compares raw errors.
    previous_pitch_error = a.pitch_error;
    a.pitch_error = model.undercarriage.attached ? 0.0 : clamp(a.pitch_error, -1.0, 1.0);
    // 8.
    double command = a.pitch_gain * a.pitch_error + a.pitch_rate_gain * a.pitch_error_rate;
    // Adds pull in a turn: a heading error of 0.5 rad gives 0.1. The attitude mode is left out
    // because it flies a bank and not a heading.
    if (autopilot_heading_mode != ap_hdg_attitude)
        command += 0.2 * std::fabs(a.heading_error);
    model.controls.pitch_command = command;
}

// ---- Secondary controls ----------------------------------------------------------------------

void calculate_secondary_control_commands()
{
    // True for approach and landing waypoints of both field and carrier, where the automatic gear
    // retraction and the return of the flaps to AUTO are held off.
    int32_t approach = approach_or_landing();
    // 1.
    if (uc_state == 3 && !approach && !skarn_fault_bit(fault_gear_damage) && !auto_flap_adjust && !assisted_landings &&
        indicated_knots() > 200.0)
        switch_gear_up();
    // 2. One switch step a call: down turns AUTO -> HALF -> FULL -> AUTO, up the other way.
    int32_t leave = af().leave_stack;
    // -1 leaves the flap switch where it is.
    int32_t target = -1;
    // Landing calls for full flap and the approach for half. For a carrier both wait for
    // leave_stack, as the hook does below, so the aircraft circles in the stack without them.
    if (!assisted_landings && (field_landing_check() || (carrier_landing_check() && leave)))
        target = 2;
    else if (!assisted_landings && (field_approach_check() || (carrier_approach_check() && leave)))
        target = 1;
    else if (model.state.u > 380.0 && !approach)
        target = 0;
    if (target >= 0 && flaps_state != target) {
        // With three positions in a ring, one step either way reaches any target: from 2 to 0 is
        // down, from 0 to 2 is up.
        if ((flaps_state + 1) % 3 == target)
            toggle_flap_switch_down();
        else
            toggle_flap_switch_up();
    }
    // 3.
    if (arrestor_hook_state == 0 && carrier_approach_check() && leave && !assisted_landings)
        switch_hook_down();
}

} // namespace skarn
