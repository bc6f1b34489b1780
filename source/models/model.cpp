// source/models/model.cpp
#include "source/models/model.h"

#include <cmath>

#include "library/3dvisual/mobile.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/trig.h"
#include "library/system/dinput.h"
#include "library/system/keyboard.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/faults.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/controls.h"
#include "source/drone/carrier_control.h"
#include "source/drone/drone.h"
#include "source/drone/user_drone.h"
#include "source/drone/user_controls.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/menus/debrief/debrief.h"
#include "source/menus/missions/missions.h"
#include "source/models/aero.h"
#include "source/models/approach.h"
#include "source/models/atmos.h"
#include "source/models/autopilot.h"
#include "source/models/display_values.h"
#include "source/models/ground_contact.h"
#include "source/models/engine.h"
#include "source/models/engine_faults.h"
#include "source/models/forces.h"
#include "source/models/fuel.h"
#include "source/models/fullmodel.h"
#include "source/models/landing_eval.h"
#include "source/models/reduced.h"
#include "source/sound/gamefx.h"
#include "source/sound/speech.h"
#include "source/weapons/weapons.h"

namespace skarn {

// The shared flight state. The import step fills its controls and undercarriage, the flight model
// moves its state, and the export step turns the result into the loose globals below. Positions
// are in feet with earth x along world y and earth z pointing down, while world coordinates are
// integers of 1/256 ft.
model_record model;

// Both pointers can be null until the drone set-up has run: initialisation calls that set-up when
// either is missing, and the frame update returns early without them.
viewpoint* model_vp;
object_3d_instance* model_3d;
// Integer angles spread a full circle over the 32-bit range, so about 11930465 units make one
// degree and a sum may wrap without harm.
int32_t model_roll, model_pitch, model_heading;
double model_phi;
int32_t model_airspeed;
// In 1/256 ft per minute, positive when climbing.
int32_t model_rate_of_climb;
int32_t model_ground_check;
// In 1/256 ft, unlike the radar altitude next to it, which is in plain feet.
double model_barometric_altitude;
double model_radar_altitude;
double model_true_airspeed, model_indicated_airspeed, model_speed_relative_to_surface;
// Degrees times 11930465, so it holds integer angle units although it is a double.
double model_aoa;
double model_ground_speed;
double model_mach_no;
double model_roll_rate, model_pitch_rate, model_yaw_rate;
double model_pitch_acceleration, model_yaw_acceleration;
double model_forward_acceleration;
double model_g_force;
double model_fuel_in_tank1, model_fuel_in_tank2, model_fuel_in_tank3, model_fuel_in_tank4, model_fuel_in_tank5,
    model_fuel_in_tank6, model_fuel_in_tank7, model_fuel_in_tank8, model_fuel_in_tank9;
double model_max_total_fuel, model_max_internal_fuel, model_max_external_fuel;
double model_current_total_fuel, model_current_internal_fuel, model_current_external_fuel;
int32_t model_external_fuel_tanks;
double model_total_weight;
double model_average_throttle;
int32_t model_left_engine_running, model_right_engine_running;
double model_engine_temperature;
double model_left_afterburner_setting, model_right_afterburner_setting;
double model_afterburner_setting;
double model_rpm;
double model_left_n1, model_right_n1;
int32_t model_use_carrier_stack_waypoints;
int32_t model_aborted_landing;
int32_t skarn_on_carrier;
int32_t model_LE_flap_setting, model_TE_flap_setting;
int32_t model_catapult_launch_in_progress;
int32_t model_fuel_rate;
double model_elevator_rate, model_pitch_output, model_roll_output, model_heading_output;
int32_t model_nws_engage, model_nws_disengage, model_nws_limit, model_nws_hud_mode;
// Keeps its last value on frames where none of the stability-aid conditions picks a new one.
double model_max_spoiler_pos;
vec3d prev_position;
int32_t skarn_landed, landing_question_asked;
int32_t skarn_carrier_x_offset, skarn_carrier_y_offset;
int32_t use_dual_throttles;
int32_t model_above_carrier;
int32_t model_talkdown_reset;
int32_t model_jump_to_catapult, Jumped_To_Catapult;
int32_t auto_pilot_enabled;
int32_t landed_for_20sec, first_reload_since_landing;
int32_t wait_for_throttle_up_release, wait_for_throttle_down_release;
int32_t engage_spoiler_aoa_stab, disengage_spoiler_aoa_stab;
int32_t engage_speedbrake_aoa_stab, disengage_speedbrake_aoa_stab;

static vec3d world_position;        // the aircraft as last exported
static int32_t overspeed_tone_due;  // game-clock time of the next tone, 0 none due
static int32_t export_count;        // every 51st export records the track

// Expects low <= high. A NaN fails both comparisons and comes back unchanged.
static double clamp(double v, double low, double high)
{
    return v < low ? low : v > high ? high : v;
}

// Adds through unsigned arithmetic because signed overflow is undefined. Coordinates wrap round
// instead: 2147483647 + 1 gives -2147483648.
static int32_t add_wrapped(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The counterpart of add_wrapped: adding b to the result gives a back even across the wrap. For
// example -2147483648 minus 2147483647 gives 1, the short way round.
static int32_t subtract_wrapped(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

void register_flight_model_keys()
{
    note_call("register_flight_model_keys");
    // The on and off codes of an engine share their low byte and differ in the upper bits, so each
    // combination needs its own entry.
    static const struct {
        int32_t code;
        key_handler handler;
    } keys[] = {
        {0x2015, turn_engine1_off},
        {0x0015, turn_engine1_on},
        {0x2016, turn_engine2_off},
        {0x0016, turn_engine2_on},
        {0x2014, turn_apu_on},
        {0x500E, quick_engine_start},
        {0x4012, discharge_fire_extinguisher},
        {0x4015, select_fire_extinguisher_left},
        {0x4016, select_fire_extinguisher_right},
        {0x4014, select_fire_extinguisher_apu},
        {0x200D, slam_open_throttle},
        {0x200C, slam_shut_throttle},
        {0x000B, set_100_percent_mil_power},
        {0x000A, set_90_percent_mil_power},
        {0x0009, set_80_percent_mil_power},
        {0x0008, set_70_percent_mil_power},
        {0x0007, set_60_percent_mil_power},
        {0x001E, toggle_autopilot},
        {0x201E, toggle_autothrottle},
    };
    for (const auto& k : keys)
        register_key(k.code, k.handler);
}

void initialise_control_inputs(control_block* controls)
{
    *controls = {};
    // Samples the setting when the controls are set up. The import step and the throttle average
    // read this copy, not the setting itself.
    use_dual_throttles = dual_throttle_control;
}

// Follows the carrier the aircraft is over; without one every carrier quantity is zero.
static void follow_carrier()
{
    // Runs before the flight model and the export in each update, so both work from the same
    // carrier position and heading. Speed and heading arrive as integers and are kept as a 1/256
    // fraction and as radians.
    ground_block& g = model.ground;
    int32_t speed = 0, heading = 0, x = 0, y = 0;
    if (get_nearest_carrier_position(&speed, &heading, &x, &y)) {
        model_above_carrier = 1;
        g.carrier_speed = speed / 256.0;
        // The last factor is 1/2^31, so half the integer range is pi: a heading of 1073741824
        // becomes pi/2.
        double h = heading * 3.14159265359 * 4.656612875245797e-10;
        double change = h - g.carrier_heading;
        // Brings the difference into -pi..pi. A carrier passing from 3.1 to -3.1 rad gives -6.2,
        // which becomes about 0.083, a small turn instead of nearly a full circle backwards.
        if (change > 3.14159265359)
            change -= 2.0 * 3.14159265359;
        if (change < -3.14159265359)
            change += 2.0 * 3.14159265359;
        // A frame of no length has no rate.
        g.carrier_heading_change_rate = frame_time > 0.0 ? (change - g.carrier_heading_change) / frame_time : 0.0;
        // Stored after the rate, which needs the change of the previous frame. The heading follows
        // for the same reason, since the change was measured against the old one.
        g.carrier_heading_change = change;
        g.carrier_heading = h;
        g.carrier_x = x;
        g.carrier_y = y;
        return;
    }
    // Off the carrier the offsets are from the world's origin: an aircraft held to the deck's
    // frame keeps its place as the carrier goes out of reach.
    g.offset_x = add_wrapped(g.carrier_x, g.offset_x);
    g.offset_y = add_wrapped(g.carrier_y, g.offset_y);
    g.carrier_speed = 0.0;
    g.carrier_heading = g.carrier_heading_change = g.carrier_heading_change_rate = g.carrier_turn_pending = 0.0;
    // Must come after the offsets have absorbed the carrier position. With the carrier at 1000 and
    // an offset of 20, the offset becomes 1020 and the carrier 0, so the sum is unchanged. Further
    // calls without a carrier add zero and leave the offsets alone.
    g.carrier_x = g.carrier_y = 0;
    model_above_carrier = 0;
    if (!g.on_deck)
        model.undercarriage.launch = 0;
}

static int32_t surface_type_under_player()
{
    return get_surface_type(model_vp->x, model_vp->y);
}

// Prepares a flight from the position already held by model_vp. The order matters: the carrier
// must be known before the heading is chosen, the state must exist before gear height and offsets
// are worked out from it, and the export comes last because it reads nearly all of it.
void initialise_flight_model()
{
    note_call("initialise_flight_model");
    // The player's drone normally exists before the flight model starts.
    if (!model_vp || !model_3d)
        setup_morv_drone();

    // 1. Bookkeeping. The first collision test sweeps from the start, not from the last flight.
    crash_evaluation = {};
    prev_position = {model_vp->x, model_vp->y, model_vp->z};
    landing_question_asked = 0;
    model.ground.departure = 0;
    model_talkdown_reset = 1;

    // 2. Set-ups.
    initialise_control_inputs(&model.controls);
    initialise_fuel_tanks(&model.fuel);
    initialise_physical_constants(&model.mass);
    initialise_air_properties();
    initialise_aero_coefficients();
    initialise_moment_coefficients(&model.aero);
    initialise_simple_model_variables();
    initialise_autoflight_data();

    // 3. Start position and velocity.
    vec3d start{model_vp->x, model_vp->y, model_vp->z};
    double_vector position;
    get_earth_vector_from_world_vector(&position, &start);
    double_vector velocity{};

    // 4. The carrier under the start point. The flight starts with no turn of the carrier behind
    // it: the heading kept from the last flight would read as a turn and swing the deck offsets.
    follow_carrier();
    model.ground.carrier_heading_change = model.ground.carrier_heading_change_rate = 0.0;
    model.ground.carrier_turn_pending = 0.0;

    // 5. Heading: towards the player drone's current waypoint; over a deck the carrier's heading.
    if (user_drone && user_drone->current_waypoint) {
        // The subtraction is done unsigned so that a waypoint across the coordinate wrap still
        // gives the short difference. Without a waypoint start_heading keeps the value it already
        // had.
        const waypoint_record* w = user_drone->current_waypoint;
        start_heading = iarctan360f(static_cast<int32_t>(static_cast<uint32_t>(w->x) - static_cast<uint32_t>(model_vp->x)),
                                    static_cast<int32_t>(static_cast<uint32_t>(w->y) - static_cast<uint32_t>(model_vp->y)));
    }
    start_roll = start_pitch = 0;
    // The carrier's heading is already in radians, so it skips the conversion the world heading
    // needs.
    double heading = model_above_carrier ? model.ground.carrier_heading : get_earth_heading_from_world_heading(start_heading);

    // 6. State.
    initialise_catapult_data();
    initialise_model_state_vectors(&position, &velocity, 0.0, 0.0, heading);

    // 7. Engines.
    if (!model.ground.on_ground && !model.ground.on_deck)
        initialise_engine_model(&model.engine, 0.8, 0.0, 1);
    else if (get_game_flow() == game_flow_quick_start)
        initialise_engine_model(&model.engine, 0.0, 0.0, 1);
    else
        initialise_engine_model(&model.engine, 0.0, 0.0, 0);

    // 8. Gear down within 65 ft of the terrain.
    skarn_landed = 0;
    // Both terms are negative upwards, so terrain minus position is the height above ground:
    // terrain at 100 ft and an aircraft at 150 ft give -100 - (-150) = 50, which starts with the
    // gear down.
    double height = get_earth_terrain_elevation(model.state.position.x, model.state.position.y) - model.state.position.z;
    set_gear_state(height <= 65.0 ? 3 : 0);

    // 9. Flaps and the first outputs.
    model.ground.surface_type = surface_type_under_player();
    initialise_flap_settings();
    vec3d placed;
    get_world_vector_from_earth_vector(&placed, &model.state.position);
    // The offsets must be set before the first export, which may put the aircraft back at carrier
    // plus offset. Without a carrier its position is zero and the offsets equal the world
    // position.
    model.ground.offset_x = subtract_wrapped(placed.x, model.ground.carrier_x);
    model.ground.offset_y = subtract_wrapped(placed.y, model.ground.carrier_y);
    initialise_assisted_landing();
    initialise_carrier_landing_talkdown();
    initialise_approach_guidance();
    export_model_outputs();
}

// Squares the deflection but keeps its sign, which makes the stick finer round its centre. Half
// deflection, 1073741824, gives 0.5 and then 0.25; the same to the other side gives -0.25.
static double shaped_stick(int32_t input)
{
    double x = input / 2147483648.0;
    return clamp(x * std::fabs(x), -1.0, 1.0);
}

// The keyboard moves lever 1 with a detent at military power, 0.76.
static void keyboard_throttle(control_block* c)
{
    // Full input moves the lever by 1.0 per second: at a frame time of 0.05 one frame adds 0.05.
    double d = model_power_input / 2147483648.0 * frame_time;
    double& lever = c->throttle_lever_1;
    if (d < 0.0) {
        // A held key coming down from reheat stops at 0.78. The next press finds both flags clear
        // on its first frame, snaps to 0.76, and from there the lever falls freely.
        if (wait_for_throttle_down_release && lever >= 0.77)
            lever = clamp(lever + d, 0.78, 1.0);
        else if (!wait_for_throttle_up_release && !wait_for_throttle_down_release && lever >= 0.77 && lever <= 0.79)
            lever = 0.76;
        else
            lever += d;
    } else {
        // No input also takes this branch. A held key climbing from below stops at 0.74; on the
        // frame after its release the lever is within 0.73..0.75 with the flag clear and snaps to
        // 0.76. A new press then goes on upwards from the detent.
        if (wait_for_throttle_up_release && lever <= 0.75)
            lever = clamp(lever + d, 0.0, 0.74);
        else if (!wait_for_throttle_up_release && lever >= 0.73 && lever <= 0.75)
            lever = 0.76;
        else
            lever += d;
    }
    // Read after the lever has moved, so the first frame of a press still sees the flags clear and
    // later frames see them set. Sampling the keys earlier would take away the step out of the
    // detent on the way down.
    wait_for_throttle_up_release = check_key(0x0D) || check_key(0x4E);
    wait_for_throttle_down_release = check_key(0x0C) || check_key(0x4A);
}

// Turns raw device input and cockpit switch states into the control and undercarriage blocks. It
// runs before the flight model, so the Mach number, angle of attack and hook-up flag it reads are
// those of the previous frame.
void import_model_inputs(control_block* c)
{
    undercarriage_block& uc = model.undercarriage;

    // 1. Throttle levers.
    if (joystick_has_3rd_axis() && throttle_control) {
        // The axis runs opposite to the lever, hence the inversion. In this mode lever 1 carries
        // the whole command.
        c->throttle_lever_1 = 1.0 - get_3rd_axis();
        c->throttle_lever_2 = 0.0;
    } else if (joystick_has_4th_axis() && use_dual_throttles) {
        c->throttle_lever_1 = 1.0 - get_3rd_axis();
        // The second lever spans only 0..0.5 here, half the range of the first.
        c->throttle_lever_2 = (1.0 - get_4th_axis()) * 0.5;
    } else {
        keyboard_throttle(c);
    }
    c->throttle_lever_1 = clamp(c->throttle_lever_1, 0.0, 1.0);
    c->throttle_lever_2 = clamp(c->throttle_lever_2, 0.0, 1.0);

    // 2. Stick and pedals.
    c->yaw_pedals = -shaped_stick(model_heading_input);
    c->pitch_stick = shaped_stick(model_pitch_input);
    c->roll_stick = shaped_stick(model_roll_input);

    // 3. Speed brake, in whole degrees, and the spoiler and speed-brake stability aid.
    uc.speedbrake_angle = (get_speedbrake_angle() / 11930465) * 0.01745329251994444;
    double mach = model.aero.mach, alpha = model.aero.alpha;
    // The engage and disengage limits leave a gap on purpose of hysteresis: at Mach 0.70 and 20
    // degrees neither flag is set and the spoiler limit stays as it was, so it does not flip back
    // and forth near one threshold.
    engage_spoiler_aoa_stab = mach > 0.75 || alpha > 25.0 * 0.01745329251994444;
    disengage_spoiler_aoa_stab = mach < 0.65 && alpha < 15.0 * 0.01745329251994444;
    engage_speedbrake_aoa_stab = uc.speedbrake_angle > 0.0 && (speedbrake_state == 1 || speedbrake_state == 2);
    disengage_speedbrake_aoa_stab = uc.speedbrake_angle < 0.5 && (speedbrake_state == 0 || speedbrake_state == 3);
    // The speed brake is tested first, so its larger limit of 60 wins when both aids want to
    // engage. The zero limit needs both to be disengaged.
    if (engage_speedbrake_aoa_stab && !disengage_speedbrake_aoa_stab)
        model_max_spoiler_pos = 60.0;
    else if (engage_spoiler_aoa_stab && !disengage_spoiler_aoa_stab)
        model_max_spoiler_pos = 13.2;
    else if (disengage_spoiler_aoa_stab && disengage_speedbrake_aoa_stab && !engage_spoiler_aoa_stab &&
             !engage_speedbrake_aoa_stab)
        model_max_spoiler_pos = 0.0;

    // 4. Hook, gear and brakes.
    uc.hook_down = arrestor_hook_state == 2;
    // A finished arrest stays recorded until the hook reaches state 0; the states in between do
    // not clear it.
    if (arrestor_hook_state == 0)
        uc.arrest_finished = 0;
    // Gear counts as down only in state 3, so while it is still travelling it is treated as not
    // down.
    uc.gear_down = uc_state == 3;
    uc.wheel_brake = wheelbrake_state == 1;

    // 5. Catapult.
    if (catapult_state == 1) {
        // Uses the readiness found by the last export. A request made away from a usable catapult
        // is cancelled by putting the state back to 0.
        if (uc.hook_up_ready) {
            uc.attached = 1;
        } else {
            uc.attached = 0;
            catapult_state = 0;
        }
    } else if (catapult_state == 3 && uc.attached) {
        // Launch is raised on each frame of the stroke while the aircraft is attached. Once it has
        // left the deck the attachment and the catapult state are released; the launch flag itself
        // stays until follow_carrier finds no carrier below.
        uc.launch = 1;
        if (!model.ground.on_deck) {
            uc.attached = 0;
            catapult_state = 0;
            toggle_bar_red_light_off();
        }
    }
}

static void overspeed_warning()
{
    // Any one limit is enough: 310 with the gear down, 275 with flaps out of state 0, Mach 1.85,
    // or the weapon launch flag.
    int32_t overspeed = (model_airspeed > 310 && model.undercarriage.gear_down) ||
                        (model_airspeed > 275 && flaps_state != 0) || model.aero.mach > 1.85 || weapon_launch_overspeed;
    // The bit is rebuilt from nothing each frame, so it goes out as soon as the speed is back
    // within limits.
    skarn_condition &= ~condition_overspeed;
    if (overspeed)
        skarn_condition |= condition_overspeed;
    // The tone needs the master caution as well. Clearing the due time here makes the next
    // overspeed sound at once instead of waiting out the old interval.
    if (!(skarn_condition & condition_master_caution) || !(skarn_condition & condition_overspeed)) {
        overspeed_tone_due = 0;
        return;
    }
    if (!overspeed_tone_due)
        overspeed_tone_due = game_clock_time;
    // A tone may come up to 19 ticks early. Starting at 5000, it plays at once and sets 6000 as
    // due; the next plays from 5981 on, where the difference is 19.
    if (overspeed_tone_due - game_clock_time < 20) {
        play_cockpit_sound_effect(694);
        overspeed_tone_due = game_clock_time + 1000;
    }
}

// Advances the aircraft by one frame. Input and carrier come first, then the flight model and the
// export; the landing aids, surface and crash checks follow so that they judge the new position.
void update_flight_model()
{
    // 1. Nothing moves in the crash view, nor without the player's aircraft.
    if (view_mode == 11 || !model_vp || !model_3d)
        return;

    // 2.
    prev_position = {model_vp->x, model_vp->y, model_vp->z};

    // 3. Controls and the carrier.
    import_model_inputs(&model.controls);
    follow_carrier();

    // 4. The flight model.
    if (model_id == 0)
        update_vector_flight_model();
    else if (model_id == 1)
        update_simple_flight_model();
    else
        debug_log_fatal_short("Invalid Model Id - for update");

    // 5.
    determine_fuel_tank_status();
    // Comes after the tank status so that the exported fuel figures belong to this frame.
    export_model_outputs();

    // 6. Landing aids.
    int32_t flow = get_game_flow();
    if (assisted_landings && flow != game_flow_quick_start && flow != game_flow_deathmatch)
        monitor_assisted_landing();
    if ((carrier_approach_check() || carrier_landing_check()) && carrier_landing_clearance)
        monitor_aborted_landing();

    // 7. Entering and leaving the carrier's surface.
    int32_t surface = surface_type_under_player();
    // Acts on the change, not on the state, so each crossing plays one sample. Initialisation
    // stored the surface at the start, so a flight beginning on the deck does not announce an
    // arrival.
    if (surface == 3 && model.ground.surface_type != 3)
        play_pilot_sample(211);
    else if (surface != 3 && model.ground.surface_type == 3)
        play_pilot_sample(210);
    model.ground.surface_type = surface;

    // 8. Collisions and crashes.
    skarn_collision_test();
    // Being invulnerable skips the pending crash without clearing it, so it can still be applied
    // if the setting goes off.
    if (!invulnerable) {
        if (crash_evaluation.pending_die_code)
            check_if_time_to_die();
        skarn_velocity_check();
    }

    // 9.
    maintain_3d_object(model_3d);

    // 10.
    overspeed_warning();
}

// Turns the offset from the carrier by the carrier's change of heading. The turn is a true
// rotation rounded to the nearest unit: a shear (the second line taking the new Y) shrinks the
// offset by cos^2 of every step and truncation walks it towards the ship's centre, so an
// aircraft parked on a deck that had turned a full circle stood some ten feet from its place,
// often off the deck. Turns too small to follow are added up, not lost, so a deck turns its
// aircraft however high the frame rate.
static void turn_carrier_offsets()
{
    ground_block& g = model.ground;
    // For the first 2000 ticks of the game clock the offsets are not turned, and turns made in
    // that time are dropped rather than saved up.
    if (game_clock_time <= 2000) {
        g.carrier_turn_pending = 0.0;
        return;
    }
    double d = g.carrier_turn_pending + g.carrier_heading_change;
    // One bad heading must not reach the sine and cosine, or the offsets would be lost for good;
    // it counts as no turn.
    if (!std::isfinite(d))
        d = 0.0;
    // Turns of 0.00004 rad a frame add up to 0.00004, 0.00008 and 0.00012; the third passes the
    // limit and is applied in full.
    if (!(std::fabs(d) > 0.0001)) {
        g.carrier_turn_pending = d;
        return;
    }
    g.carrier_turn_pending = 0.0;
    double c = std::cos(d), s = std::sin(d);
    // The unrounded offsets carry on while nothing else has set the offsets since: rounding
    // every small turn would move the aircraft by the same fraction each time.
    double x = g.offset_x, y = g.offset_y;
    // If both exact values still round to the stored integers, the extra precision is valid. Any
    // other value means the offsets were set elsewhere, and the turn starts from the integers.
    if (std::nearbyint(g.exact_offset_x) == x && std::nearbyint(g.exact_offset_y) == y) {
        x = g.exact_offset_x;
        y = g.exact_offset_y;
    }
    // Both lines use the old x and y. A positive turn is clockwise with y ahead: an offset of (0,
    // 100) turned by a quarter circle becomes (100, 0).
    g.exact_offset_y = y * c - x * s;
    g.exact_offset_x = x * c + y * s;
    g.offset_y = truncate_to_int32(std::nearbyint(g.exact_offset_y));
    g.offset_x = truncate_to_int32(std::nearbyint(g.exact_offset_x));
}

// Rebuilds the horizontal position from carrier plus offset and writes it back into the state, so
// the next integration starts from the deck place. The axes swap on the way and the height is left
// alone.
static void place_on_carrier()
{
    ground_block& g = model.ground;
    world_position.x = add_wrapped(g.carrier_x, g.offset_x);
    world_position.y = add_wrapped(g.carrier_y, g.offset_y);
    model.state.position.x = world_position.y / 256.0;
    model.state.position.y = world_position.x / 256.0;
}

// Whole degrees of the flight path's climb: the velocity's angle above the nose plus the pitch.
static int32_t flight_path_degrees()
{
    const navigation_state& s = model.state;
    double along = std::sqrt(s.u * s.u + s.v * s.v);
    // w points down in the aircraft's frame, so its negative gives an angle above the nose: moving
    // 5 degrees below a nose held 8 degrees up makes a climb of 3.
    int32_t above_nose = get_world_pitch_from_earth_pitch(get_double_arctan_2(-s.w, along));
    // Reads the exported pitch, so model_pitch must be written first in the frame. The division
    // cuts towards zero, which makes both 0.9 and -0.9 degrees zero.
    return add_wrapped(above_nose, model_pitch) / 11930465;
}

static void write_flight_outputs()
{
    const navigation_state& s = model.state;
    const aero_block& a = model.aero;
    const engine_record& left = model.engine.engines[0];
    const engine_record& right = model.engine.engines[1];

    model_roll = get_world_roll_from_earth_roll(s.roll);
    model_pitch = get_world_pitch_from_earth_pitch(s.pitch);
    model_heading = get_world_heading_from_earth_heading(s.heading);
    model_phi = s.roll * 57.29577951307857;
    // At a rho of 0.002375 the root is 1: a forward speed of 500 then gives 296 after truncation.
    // Thinner air lowers the reading.
    model_airspeed = truncate_to_int32(s.u * std::sqrt(a.rho * 421.05263157894734) * 0.5925925925925926);
    // Earth z points down, hence the sign: sinking at 10 ft/s gives -153600.
    model_rate_of_climb = truncate_to_int32(-s.earth_velocity.z * 256.0 * 60.0);
    model_ground_check = model.ground.on_ground;
    double altitude = -s.position.z;
    // With the gear down and undamaged, 7.5 ft come off, so the reading refers to a point below
    // the aircraft's origin.
    if (model.undercarriage.gear_down && !skarn_fault_bit(fault_gear_damage))
        altitude -= 7.5;
    model_barometric_altitude = altitude * 256.0;
    // The subtraction is done in double because the difference of two extreme 32-bit heights could
    // overflow.
    double radar = (model_vp->z - static_cast<double>(get_terrain_elevation(model_vp->x, model_vp->y))) / 256.0;
    // Over the carrier the reading is taken from 65 ft up: 100 ft becomes 35, and 40 ft would be
    // negative and shows as 0.
    if (model_above_carrier)
        radar -= 65.0;
    model_radar_altitude = radar > 0.0 ? radar : 0.0;
    model_true_airspeed = a.true_airspeed * 0.5924170616113744;
    model_indicated_airspeed = a.indicated_airspeed * 0.5924170616113744;
    model_speed_relative_to_surface = model.ground.surface_speed * 0.5924170616113744;
    model_aoa = a.alpha * 57.29577951307857 * 11930465.0;
    // The level part of the true airspeed. At 400 on a 60 degree climb this gives 200; past the
    // vertical the cosine turns negative, which the fabs below removes.
    double ground = model_true_airspeed * std::cos(flight_path_degrees() * 0.01745328888888889);
    model_ground_speed = std::fabs(static_cast<double>(truncate_to_int32(ground)));
    // A NaN also fails this comparison and is exported as 0.
    model_mach_no = a.mach > 0.0 ? a.mach : 0.0;
    model_roll_rate = s.p * 57.29577951307857;
    model_pitch_rate = s.q * 57.29577951307857;
    model_yaw_rate = s.r * 57.29577951307857;
    model_pitch_acceleration = s.q_dot * 57.29577951307857;
    model_yaw_acceleration = s.r_dot * 57.29577951307857;
    model_g_force = a.load_factor;

    const fuel_block& f = model.fuel;
    // Maps tank indices 0..8 onto the globals numbered 1..9, so the order of this list must follow
    // the tank array.
    double* tanks[9] = {&model_fuel_in_tank1, &model_fuel_in_tank2, &model_fuel_in_tank3,
                        &model_fuel_in_tank4, &model_fuel_in_tank5, &model_fuel_in_tank6,
                        &model_fuel_in_tank7, &model_fuel_in_tank8, &model_fuel_in_tank9};
    for (int32_t i = 0; i < 9; i++)
        *tanks[i] = f.tanks[i].tank_contents;
    model_max_total_fuel = f.max_total_fuel;
    model_max_internal_fuel = f.max_internal_fuel;
    model_max_external_fuel = f.max_external_fuel;
    model_current_total_fuel = f.total_fuel;
    model_current_internal_fuel = f.internal_fuel;
    model_current_external_fuel = f.external_fuel;
    model_external_fuel_tanks = f.external_tanks_fitted;

    model_total_weight = model.mass.gross_weight + (infinite_weapons ? get_current_payload_weight() : 0.0);
    const control_block& c = model.controls;
    model_average_throttle = use_dual_throttles ? (c.throttle_command_1 + c.throttle_command_2) * 0.5 : c.throttle_command_1;
    model_left_engine_running = left.running;
    model_right_engine_running = right.running;
    model_engine_temperature = left.temperature;

    // An afterburner fault makes the flame flicker.
    model_left_afterburner_setting = skarn_faults.afterburner_failure[0] ? randomise(0.5, 1.5) * left.surge
                                                                          : clamp(left.reheat, 0.0, 1.0);
    model_right_afterburner_setting = skarn_faults.afterburner_failure[1] ? randomise(0.5, 1.5) * right.surge
                                                                           : clamp(right.reheat, 0.0, 1.0);
    // Comes after the fault flicker so that a lost aircraft shows no flame even with a failed
    // afterburner.
    if (die_flag)
        model_left_afterburner_setting = model_right_afterburner_setting = 0.0;
    model_afterburner_setting = (model_left_afterburner_setting + model_right_afterburner_setting) * 0.5;
}

static void write_engine_outputs()
{
    const engine_record& left = model.engine.engines[0];
    const engine_record& right = model.engine.engines[1];
    // Spools are fractions: 0.8 and 0.6 give 70 percent.
    model_rpm = die_flag ? 0.0 : (left.spool + right.spool) * 0.5 * 100.0;
    // Scales by 2^31 - 1, not 2^31, so that a full effect of 1.0 still fits a signed 32-bit
    // integer.
    model_LE_flap_setting = truncate_to_int32(model_LE_flap_effect * 2147483647.0);
    model_TE_flap_setting = truncate_to_int32(model_TE_flap_effect * 2147483647.0);
    model_left_n1 = left.spool;
    model_right_n1 = right.spool;
    skarn_on_carrier = model.ground.on_deck;
    model_catapult_launch_in_progress = model.undercarriage.launch;
    // Takes the left engine as the measure for both, doubled and turned from a rate per second
    // into one per hour.
    model_fuel_rate = truncate_to_int32(left.fuel_rate * 2.0 * 3600.0);
    model_forward_acceleration = model.state.u_dot;
}

// The APU shuts down once both engines run and its time has passed.
static void shut_down_apu()
{
    engine_block& e = model.engine;
    if (!e.apu_running)
        return;
    // Ends the light test once at its time, whether or not the engines run. Zero means no test is
    // pending.
    if (e.light_test_end && game_clock_time >= e.light_test_end) {
        restore_all_lights(aoa_indexer_brightness_value);
        e.light_test_end = 0;
    }
    if (e.engines[0].running && e.engines[1].running && game_clock_time >= e.apu_off_time) {
        // Moves and redraws the switch only if it is still in position 0, so one already moved is
        // not drawn again.
        if (ifei_apu_switch_pos == 0) {
            ifei_apu_switch_pos = 1;
            redraw_cockpit_switch(31);
        }
        e.apu_running = 0;
    }
}

// Publishes the state to the rest of the game and settles who leads on a deck: locked, the offsets
// decide the position; otherwise the position decides the offsets. It also runs at the end of
// initialisation, so the outputs are valid before the first update.
void export_model_outputs()
{
    ground_block& g = model.ground;

    // 1.
    get_world_vector_from_earth_vector(&world_position, &model.state.position);

    // 2. and 3. Following the carrier.
    turn_carrier_offsets();
    if (g.locked) {
        place_on_carrier();
        g.was_locked = 1;
    } else {
        // On the first frame after the lock is released the aircraft is placed from its offsets
        // once more, so free movement starts from its exact deck place.
        if (g.was_locked) {
            place_on_carrier();
            g.locked = g.was_locked = 0;
        } else if (!g.free && g.on_deck) {
            // Held to the carrier's frame by the integration but not locked (the first frames
            // of a roll): the position came from the offsets before this turn, so it takes
            // the turned ones, or the deck would slip from under the aircraft at every turn.
            place_on_carrier();
        }
        // Keeps the offsets current while unlocked, so a later lock holds the aircraft where it
        // stands rather than at an old place.
        g.offset_x = subtract_wrapped(world_position.x, g.carrier_x);
        g.offset_y = subtract_wrapped(world_position.y, g.carrier_y);
    }

    // 4. and 5. Catapults.
    if (model_jump_to_catapult)
        jump_to_catapult();
    // Read by the next import to accept or refuse a catapult hook-up. The validation runs only
    // when the proximity check has succeeded.
    model.undercarriage.hook_up_ready = check_catapult_proximity() && validate_catapult();

    // 6. The 3D object and the track.
    set_mobile_object(model_3d, world_position.x, world_position.y, world_position.z);
    // The counter is tested before it is raised, so the very first export also records a point.
    if (export_count++ % 51 == 0)
        record_player_position(world_position.x, world_position.y);

    // 7.
    get_world_attitude_from_earth_attitude(model_vp->matrix, model.attitude_matrix);
    write_flight_outputs();

    // 8.
    update_afterburners();
    update_left_engine_fire(skarn_faults.engine_fire[0] ? 1 : 0);
    update_right_engine_fire(skarn_faults.engine_fire[1] ? 1 : 0);
    model_use_carrier_stack_waypoints = model.autoflight.stack_active && model.autoflight.ap_engaged;
    model_aborted_landing = model.autoflight.landing_aborted;
    update_carrier_landing_talkdown();
    write_engine_outputs();
    update_mfd_values();

    // 9.
    shut_down_apu();
}

void reposition_model()
{
    if (model_id != 1)
        debug_log_fatal_short("Invalid Model Id - for reposition");
}

// Puts the aircraft into a given situation in flight. Positions and speeds come in 1/256 ft units
// and angles as 32-bit integers; the state wants feet and radians.
void drop_into_flight_model(const vec3d* position, int32_t heading, int32_t pitch, int32_t roll,
                            int32_t forward_speed, int32_t vertical_speed, int32_t power_percent)
{
    navigation_state& s = model.state;
    if (!throttle_control)
        model.controls.throttle_lever_1 = 0.0;
    // Any power other than zero starts the engines almost fully spooled; the exact percentage goes
    // only into the power settings, where 85 becomes 0.85.
    double spool = power_percent ? 0.99 : 0.8;
    model.engine.engines[0].spool = model.engine.engines[1].spool = spool;
    model.controls.power_setting_1 = model.controls.power_setting_2 = power_percent * 0.01;
    get_earth_vector_from_world_vector(&s.position, position);
    s.u = forward_speed / 256.0;
    s.v = 0.0;
    // w is positive downwards, so a climb of 2560 becomes -10.
    s.w = -vertical_speed / 256.0;
    s.heading = get_earth_heading_from_world_heading(heading);
    s.pitch = get_earth_pitch_from_world_pitch(pitch);
    s.roll = get_earth_roll_from_world_roll(roll);
    // Must come last, since it derives the attitude from the three angles just written.
    rebuild_model_attitude();
}

void rebuild_model_attitude()
{
    navigation_state& s = model.state;
    // Rates and derivatives left from the earlier motion would carry into the next integration
    // step, so they are cleared. The speeds u, v and w are kept.
    s.p = s.q = s.r = 0.0;
    compute_quaternion_from_roll_pitch_heading(&s.attitude, s.roll, s.pitch, s.heading);
    s.earth_velocity = {};
    s.u_dot = s.v_dot = s.w_dot = 0.0;
    s.attitude_dot = {};
    s.p_dot = s.q_dot = s.r_dot = 0.0;
    // Built from the new quaternion, not from the angles directly, so angles, quaternion and
    // matrix describe the same attitude.
    compute_attitude_matrix_from_quaternion(model.attitude_matrix, &s.attitude);
}

// Takes feet in earth axes, swaps them to world order and returns the height negative upwards,
// ready to compare with the state's z: ground 25600 units high gives -100.
double get_earth_terrain_elevation(double x, double y)
{
    return -get_terrain_elevation(truncate_to_int32(y * 256.0), truncate_to_int32(x * 256.0)) / 256.0;
}

void turn_on_lights()
{
    note_call("turn_on_lights");
    // Only gear state 3 lights the gear lamp. In the other states the green bar lamp is put out
    // too, while with the gear down it is left as it is.
    if (get_gear_state() == 3) {
        toggle_gear_light_on();
        return;
    }
    toggle_gear_light_off();
    toggle_bar_green_light_off();
}

} // namespace skarn
