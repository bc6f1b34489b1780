// source/avionics/avionics.cpp
#include "source/avionics/avionics.h"

#include <cstdio>

#include "library/2dvisual/draw2d.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/direct3d/colour.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "library/system/dinput.h"
#include "library/system/keyboard.h"
#include "library/system/timer.h"
#include "source/avionics/autoland.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/comms.h"
#include "source/avionics/dials.h"
#include "source/avionics/faults.h"
#include "source/avionics/fueldisp.h"
#include "source/avionics/gforce.h"
#include "source/avionics/hotas/hotas.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/ilsbeacn.h"
#include "source/avionics/mfd/cai.h"
#include "source/avionics/mfd/checklst.h"
#include "source/avionics/mfd/flir.h"
#include "source/avionics/mfd/harm.h"
#include "source/avionics/mfd/maverick.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/mfdbuttn.h"
#include "source/avionics/mfd/radarmfd.h"
#include "source/avionics/mfd/slam.h"
#include "source/avionics/mfd/video.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/avionics/rwr.h"
#include "source/avionics/switches.h"
#include "source/avionics/threat.h"
#include "source/avionics/ufc/ufc.h"
#include "source/avionics/vcmouse.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/drone/air_drone.h"
#include "source/drone/drone.h"
#include "source/drone/flols.h"
#include "source/drone/task.h"
#include "source/drone/user_controls.h"
#include "source/drone/waypoint.h"
#include "source/drone/wingman.h"
#include "source/gameloop.h"
#include "source/menus/debrief/debrief.h"
#include "source/models/fmmaths.h"
#include "source/models/model.h"
#include "source/qlnet/qlnet.h"
#include "source/radar/aaradar.h"
#include "source/radar/agradar.h"
#include "source/radar/radar.h"
#include "source/sound/gamefx.h"
#include "source/sound/speech.h"
#include "source/weapons/fire.h"
#include "source/weapons/targets.h"
#include "source/weapons/vekweap.h"

namespace skarn {

// Gathers the player's flight state into one display record each step, derives warnings, tones and
// waypoint changes from it, then draws the cockpit for the current view and handles the avionics
// keys. initialise_avionics_systems has to run at each flight start, because timers, latches and
// counters are file-wide and outlive a flight. update_avionics_systems then runs its steps in a
// fixed order: the display values come first since the collision, stall and fuel checks read them,
// and the master caution is settled before the tones that depend on it. Warnings are passed
// between steps as bits of skarn_condition.
cockpit_display_record cockpit_display_values;

int32_t cursor_control_mfd;
// Nonzero stops get_display_values and the bingo pilot call, so the display record keeps whatever
// was last put in it while the rest of the cycle still runs.
int32_t autoland_on;

// Game tick after which the next check for the bingo pilot call is due, not a yes-or-no flag.
int32_t bingo_fuel_check;
// 1 once the pilot has made the bingo call; it holds further calls back until the IFEI reset
// switch or a new flight clears it.
int32_t bingo_fuel_warning;
int32_t bingo_warning_reset, low_fuel_warning_reset;
int32_t lock_on_sound_playing;
int32_t playing_annoying_lock_on_sound;
int32_t daynight_switches;
int32_t carrier_landing_weight_check, field_landing_weight_check;
int32_t carrier_landing_weight_warning_on, field_landing_weight_warning_on;
// Seconds of excess weight added up by monitor_landing_weight, compared with landing_weight_delay.
float carrier_landing_weight_warn_timer, field_landing_weight_warn_timer;
int32_t prefs_extended_talkdown_enabled;
int32_t ecm_damage_rand;
int32_t played_landing_message;
// Smallest distance reached so far to the waypoint being approached. The largest int32_t stands
// for no approach yet, so the first distance measured inside the capture range counts as closing
// in.
int32_t last_waypoint_range = 0x7FFFFFFF;
int32_t stall_warning_active;

// Carried from step to step across the flight.
static float threat_refresh_timer = 1.0f;      // seconds since the last threat-sector refresh
// Counts from this step and the one before; update_master_caution reacts to the change between
// them, not to the number itself.
static int32_t active_fault_count, previous_fault_count;
// While running, each holds the game tick at which its next tone is due.
static int32_t bingo_tone_time, landing_weight_tone_time, stall_tone_time;  // 0 not running
static int32_t pull_up_counter, collision_counter;                          // ticks since the cue

static const char pull_up_message[] = "PULL UP PULL UP";
static const char collision_message[] = "COLLISION ALERT";

constexpr int32_t waypoint_capture_range = 1351680;    // 5,280 ft
// World units run 256 to the foot, so 100 ft is 25,600. Inside this distance the waypoint counts
// as passed even if the aircraft is still closing on it.
constexpr int32_t waypoint_passed_range = 25600;       // 100 ft
constexpr int32_t deck_height = 65;                    // world units the deck's radar altitude loses
constexpr int32_t space_key = 0x39;
constexpr int32_t warble_range = 1000;                 // ticks to impact that start the warble
constexpr int32_t warble_rate = 44100;
// The game clock runs at 200 ticks to the second (the 2000-tick bingo check is 10 s), so this is 5
// s between tones.
constexpr int32_t tone_interval = 1000;
constexpr int32_t collision_samples = 16;              // seconds ahead
constexpr int32_t pull_up_seconds = 6;
constexpr float threat_refresh_interval = 0.5f;
constexpr float landing_weight_delay = 10.0f;          // seconds too heavy before the caution
// A whole turn is 2^32 units and this is a twelfth of it rounded down. Twelve sectors therefore
// end 4 units short of a full turn, which bandits_sound_effects has to allow for.
constexpr int32_t clock_sector = 0x15555555;           // 30 degrees

// ---- Helpers -------------------------------------------------------------------------------------

// The offset from the aircraft to a point on x and y, taken across the map's wrap as the
// positions' difference.
static int64_t offset_to(int32_t to, int32_t from)
{
    // Subtracting as unsigned wraps without overflow, and the signed result is the short way
    // round. From -0x7FFFFFF0 to 0x7FFFFFF0 the plain difference would be almost the whole map,
    // but this gives -32.
    return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

// Expects offsets from offset_to. Each fits 32 bits, so a square is at most 2^62 and the sum at
// most 2^63, which the unsigned 64-bit total can hold.
static int32_t horizontal_distance(int64_t dx, int64_t dy)
{
    const uint64_t square = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
    // The root takes the sum as two 32-bit halves, low half first.
    return static_cast<int32_t>(isqrt64(static_cast<uint32_t>(square), static_cast<uint32_t>(square >> 32)));
}

static waypoint_record* current_user_waypoint()
{
    // Null without a player drone or without a current waypoint; the callers test for both with
    // one check.
    return user_drone ? user_drone->current_waypoint : nullptr;
}

// A caution tone at once and then every 1000 ticks while its condition holds; 0 when not.
static void repeat_caution_tone(int32_t* tone_time, int32_t condition, int32_t sound)
{
    // Clearing the time here makes the next onset sound at once instead of waiting out the old
    // interval.
    if (!condition) {
        *tone_time = 0;
        return;
    }
    // A fresh condition makes the tone due now, so the test below passes in the same step.
    if (*tone_time == 0)
        *tone_time = game_clock_time;
    // The tone may sound up to 19 ticks early. Started at tick 5000 it is next due at 6000, and it
    // plays in the first step whose clock is past 5980. The subtraction is done in 64 bits so that
    // it can't overflow.
    if (static_cast<int64_t>(*tone_time) - game_clock_time < 20) {
        play_cockpit_sound_effect(sound);
        *tone_time = game_clock_time + tone_interval;
    }
}

static int32_t master_caution_on()
{
    return (skarn_condition & condition_master_caution) ? 1 : 0;
}

static void set_condition(uint16_t bit, int32_t on)
{
    // The operands are promoted to int, so ~bit has its high bits set; the cast brings the result
    // back to the 16 bits of skarn_condition and leaves the other bits as they were.
    skarn_condition = static_cast<uint16_t>(on ? skarn_condition | bit : skarn_condition & ~bit);
}

// ---- Display values ------------------------------------------------------------------------------

static int32_t radar_altitude_of(int32_t barometric)
{
    // Without a player model and off the carrier there is no ground to measure from, and the
    // barometric height is passed through.
    int32_t above = barometric;
    if (skarn_on_carrier)
        above = barometric - deck_height;
    else if (model_vp)
        above = barometric - get_terrain_elevation(model_vp->x, model_vp->y);
    // Terrain or deck above the aircraft's height would give a negative reading; it is held at 0.
    return above > 0 ? above : 0;
}

static void get_waypoint_values(cockpit_display_record& v)
{
    waypoint_record* w = current_user_waypoint();
    if (!w || !model_vp) {
        // Without a waypoint only the distance and heading get their special values. The commanded
        // speed and altitude keep the last waypoint's figures, so readers have to test the
        // distance or heading first.
        v.waypoint_distance = no_waypoint_distance;
        v.command_heading = no_waypoint_heading;
        return;
    }
    const int64_t dx = offset_to(w->x, model_vp->x), dy = offset_to(w->y, model_vp->y);
    v.command_heading = iarctan360f(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
    v.command_speed = w->speed;
    v.command_altitude = w->z;
    v.waypoint_distance = horizontal_distance(dx, dy);
}

// Copies the flight model's state so that the displays and warnings of one step work from the same
// figures. Fields are filled from top to bottom, and some are derived from fields set just above
// them.
void get_display_values()
{
    cockpit_display_record& v = cockpit_display_values;
    v.heading = static_cast<uint32_t>(model_heading);
    v.pitch = model_pitch;
    v.roll = model_roll;
    v.barometric_altitude = truncate_to_int32(model_barometric_altitude);
    // Needs the barometric altitude from the line above, already cut to a whole number.
    v.radar_altitude = radar_altitude_of(v.barometric_altitude);
    v.rate_of_climb = model_rate_of_climb;
    v.angle_of_attack = truncate_to_int32(model_aoa);
    v.airspeed = model_airspeed;
    v.ground_speed = truncate_to_int32(model_ground_speed);
    v.true_airspeed = truncate_to_int32(model_true_airspeed);
    v.indicated_airspeed = truncate_to_int32(model_indicated_airspeed);
    // Turns world units into feet, rounding toward zero: -300 gives -1.
    v.vertical_velocity = v.rate_of_climb / 256;
    v.mach = model_mach_no;
    v.normal_acceleration = model_g_force;
    v.yaw_acceleration = truncate_to_int32(model_yaw_acceleration);
    v.pitch_acceleration = truncate_to_int32(model_pitch_acceleration);
    // Only state 3 counts as down. For any other gear state scan_for_collision stays active, since
    // it reads gear_down[0].
    const int32_t down = get_gear_state() == 3 ? 1 : 0;
    v.gear_down[0] = v.gear_down[1] = v.gear_down[2] = down;
    v.fuel_rate = model_fuel_rate;
    get_ils_localizer_deviation_bar_position();
    get_ils_glideslope_deviation_bar_position();
    get_ils_status();
    get_time_to_ils_beacon();
    get_distance_to_ils_beacon();
    get_waypoint_values(v);
    v.engine_temperature = truncate_to_int32(model_engine_temperature);
    // The setting is scaled to a percentage before it is truncated; truncating first would turn
    // 0.5 into 0 instead of 50.
    v.afterburner = truncate_to_int32(model_afterburner_setting * 100.0);
    v.engine_rpm = truncate_to_int32(model_rpm);
    v.maximum_total_fuel = model_max_total_fuel;
    v.maximum_internal_fuel = model_max_internal_fuel;
    v.maximum_external_fuel = model_max_external_fuel;
    v.total_fuel = model_current_total_fuel;
    v.internal_fuel = model_current_internal_fuel;
    v.external_fuel = model_current_external_fuel;
    const double tanks[9] = {model_fuel_in_tank1, model_fuel_in_tank2, model_fuel_in_tank3,
                             model_fuel_in_tank4, model_fuel_in_tank5, model_fuel_in_tank6,
                             model_fuel_in_tank7, model_fuel_in_tank8, model_fuel_in_tank9};
    for (int32_t i = 0; i < 9; i++)
        v.tank_fuel[i] = tanks[i];
    v.external_fuel_tanks = model_external_fuel_tanks;
}

// ---- Waypoints -------------------------------------------------------------------------------------

void initialise_next_waypoint()
{
    played_landing_message = 0;
    last_waypoint_range = 0x7FFFFFFF;
}

// Decides that a waypoint has been passed by watching the distance to it. Inside the capture range
// a shrinking distance is only stored; the first growing one, or one under 100 ft, moves the route
// on. With 400,000, 380,000 and 385,000 units in three steps, the third passes the waypoint.
void update_next_waypoint()
{
    waypoint_record* w = current_user_waypoint();
    if (!w || !model_vp)
        return;
    const int32_t d = horizontal_distance(offset_to(w->x, model_vp->x), offset_to(w->y, model_vp->y));
    // Beyond 5,280 ft nothing is tracked, so turning away from a distant waypoint does not count
    // as passing it.
    if (d >= waypoint_capture_range)
        return;
    if (d <= last_waypoint_range && d >= waypoint_passed_range) {
        last_waypoint_range = d;
        return;
    }
    // Drawing away, or over it: passed.
    last_waypoint_range = 0x7FFFFFFF;
    waypoint_record* next = w->next;
    // The last waypoint of the route stays current, and is not recorded as achieved here.
    if (!next)
        return;
    record_waypoint_achieved(w);
    // The approach cue belongs to the leg that goes from a waypoint above zero height to one at or
    // below it, and is played once a flight.
    if (!played_landing_message && w->z > 0 && next->z <= 0) {
        play_cockpit_effect(sound_approach_cue);
        played_landing_message = 1;
    }
    // The waypoint moves on only if do_cap_handling returns 0 and the carrier stack is not in use.
    // do_cap_handling is called first, so it runs in either case.
    if (!do_cap_handling(user_drone) && !model_use_carrier_stack_waypoints)
        user_drone->current_waypoint = next;
}

int32_t do_next_waypoint(int32_t)
{
    waypoint_record* w = current_user_waypoint();
    if (control_mode == 1 || !w)
        return 1;
    // Stepping past the end goes back to the first waypoint, so the key cycles through the route.
    // In control mode 1 the key is taken but changes nothing.
    user_drone->current_waypoint = w->next ? w->next : user_drone->first_waypoint;
    return 1;
}

int32_t do_previous_waypoint(int32_t)
{
    waypoint_record* w = current_user_waypoint();
    if (control_mode == 1 || !w)
        return 1;
    waypoint_record* previous = w->previous;
    // The first waypoint has no previous one, so the links are followed to the end of the route
    // and the key wraps to the last waypoint. This relies on the next links ending in null.
    if (!previous)
        for (previous = w; previous->next; previous = previous->next) {
        }
    user_drone->current_waypoint = previous;
    return 1;
}

// ---- Cautions --------------------------------------------------------------------------------------

// The cue counters count the step's ticks up to their cap.
static void count_cue_ticks(int32_t* counter)
{
    // delta_time is a fraction of a second in units of 2^-31, and adding 2^30 rounds to the
    // nearest tick. A step of 0.02 s is 42,949,673 units and gives 4 ticks.
    const int64_t ticks = (200 * static_cast<int64_t>(delta_time) + (int64_t{1} << 30)) >> 31;
    // The cap is tested before adding, so a counter can end above it by less than one step's
    // ticks; after that it stands still and can't overflow in a long flight.
    if (*counter < voice_cue_cap)
        *counter += static_cast<int32_t>(ticks);
}

// Projects the present velocity in a straight line and compares the height with the terrain at
// each whole second from 0 to 15. At 256,000 units over ground at height 0, sinking 51,200 units a
// second, the first hit is at second 5, which calls for a pull-up. With the gear down no
// projection is made, so a landing raises no alert.
void scan_for_collision()
{
    int32_t hit = -1;       // seconds ahead of the first point at or below the terrain
    if (model_vp && !cockpit_display_values.gear_down[0]) {
        vec3d velocity{};
        get_model_world_velocity_vector(&velocity);
        for (int32_t i = 0; i < collision_samples && hit < 0; i++) {
            // The sums are formed in 64 bits because position plus 15 seconds of travel can exceed
            // 32. x and y are then narrowed, which carries the point across the map's edge, while
            // z keeps its full width for the comparison.
            const int64_t x = model_vp->x + int64_t{i} * velocity.x;
            const int64_t y = model_vp->y + int64_t{i} * velocity.y;
            const int64_t z = model_vp->z + int64_t{i} * velocity.z;
            if (z <= get_terrain_elevation(static_cast<int32_t>(x), static_cast<int32_t>(y)))
                hit = i;
        }
    }
    // A pull-up needs both a hit within 6 seconds and a sinking aircraft. Rising ground met in
    // level flight or a climb gives the milder collision alert, however near it is.
    if (hit >= 0 && hit <= pull_up_seconds && cockpit_display_values.rate_of_climb < 0) {
        // The two messages exclude each other, so the other one is taken down before this one is
        // put up.
        remove_comms_panel_changing_message(collision_message);
        add_comms_panel_changing_message(pull_up_message, 4);
        set_condition(condition_pull_up, 1);
        // The counter runs even when there is no danger, so a new alert speaks at once unless the
        // cue was given within the last 1000 ticks. It starts a flight at 0, which keeps the cue
        // silent for the first 5 s.
        if (pull_up_counter > 1000) {
            play_cockpit_effect(sound_pull_up_cue);
            pull_up_counter = 0;
        }
    } else if (hit >= 0) {
        set_condition(condition_collision_alert, 1);
        remove_comms_panel_changing_message(pull_up_message);
        add_comms_panel_changing_message(collision_message, 4);
        if (collision_counter > 2000) {
            play_cockpit_effect(sound_collision_cue);
            collision_counter = 0;
        }
    } else {
        remove_comms_panel_changing_message(pull_up_message);
        remove_comms_panel_changing_message(collision_message);
        set_condition(condition_pull_up, 0);
        set_condition(condition_collision_alert, 0);
    }
    // Counted after the tests, so a cue played in this step has its counter restarted from 0 and
    // this step's ticks already count toward the next one.
    count_cue_ticks(&pull_up_counter);
    count_cue_ticks(&collision_counter);
}

void stall_warning_check()
{
    const cockpit_display_record& v = cockpit_display_values;
    // All three have to hold: off the ground, a high angle of attack and low indicated airspeed. A
    // hard turn at speed, or a slow roll on the runway, is no stall.
    const int32_t stalled = !model_ground_check && v.angle_of_attack > stall_aoa && v.indicated_airspeed <= stall_speed;
    // The sound and the bit change only when the stall begins or ends; stall_warning_active
    // remembers which side we are on, so the sound is not restarted every step.
    if (stalled && !stall_warning_active) {
        start_stall_warning_sound();
        set_condition(condition_stall, 1);
        stall_warning_active = 1;
    } else if (!stalled && stall_warning_active) {
        stop_stall_warning_sound(0);
        set_condition(condition_stall, 0);
        stall_warning_active = 0;
    }
    // The tone also needs the master caution lit, so turning off the caution light silences it
    // while the stall warning sound goes on.
    repeat_caution_tone(&stall_tone_time, master_caution_on() && (skarn_condition & condition_stall), sound_stall_tone);
}

void check_bingo_fuel_thingy()
{
    if (cockpit_display_values.total_fuel < cockpit_display_values.bingo_fuel_level && !bingo_fuel_warning) {
        play_random_pilot_sample(17, -1);
        bingo_fuel_warning = 1;
    }
}

int32_t turn_off_caution_light(int32_t)
{
    set_condition(condition_master_caution, 0);
    toggle_master_caution_light_off();
    stop_cockpit_sound_effect(sound_master_caution);
    // Remembers that the pilot has acknowledged the fuel cautions standing at this moment.
    // bingo_warning_reset keeps the bingo tone quiet even if another fault relights the master
    // caution.
    if (skarn_condition & condition_bingo_fuel)
        bingo_warning_reset = 1;
    if (skarn_condition & condition_fuel_low)
        low_fuel_warning_reset = 1;
    return 1;
}

// Step 8: the master caution lights when the count of faults and cautions rises and goes out by
// itself only when it falls to 0.
static void update_master_caution()
{
    active_fault_count = check_for_faults();
    // Compares with the last step's count, so faults the pilot has acknowledged do not relight the
    // caution. If 2 faults were acknowledged, 2 to 1 does nothing, and 1 to 2 lights it again.
    if (active_fault_count > previous_fault_count && !master_caution_on()) {
        play_cockpit_sound_effect(sound_master_caution);
        set_condition(condition_master_caution, 1);
        toggle_master_caution_light_on();
    } else if (active_fault_count == 0 && master_caution_on()) {
        stop_cockpit_sound_effect(sound_master_caution);
        set_condition(condition_master_caution, 0);
        toggle_master_caution_light_off();
    }
    // Stored in every step, including those that change nothing, or a later rise would be measured
    // against an old count.
    previous_fault_count = active_fault_count;
}

// Step 14, for one kind of landing.
static void monitor_landing_weight(int32_t check, int32_t* warning_on, float* timer, const char* second_line)
{
    // The latch lets the pair of messages be posted once for each warning rather than in every
    // step that the weight is too high.
    if (check && !*warning_on) {
        *timer += static_cast<float>(frame_time);
        if (*timer >= landing_weight_delay) {
            add_comms_panel_message("AIRCRAFT TOO HEAVY", 3, 2000);
            add_comms_panel_message(second_line, 3, 2000);
            *warning_on = 1;
        }
    } else if (!check && *warning_on) {
        *warning_on = 0;
    }
}

// Step 3: the missile-locked-onto-me warble.
static void update_missile_warble()
{
    const int32_t t =
        how_close_is_the_nearest_missile_to_me_so_i_can_play_that_annoying_missile_locked_onto_me_sound();
    if (t < warble_range) {
        // While the missile is near, the rate is set again in every step, but the sound is started
        // only once, under its own flag.
        lock_onto_me_sound_frequency = warble_rate;
        if (!playing_annoying_lock_on_sound) {
            start_missile_locked_onto_me_sound();
            playing_annoying_lock_on_sound = 1;
        }
        set_missile_locked_onto_me_rate(warble_rate);
    } else if (playing_annoying_lock_on_sound) {
        stop_missile_locked_onto_me_sound();
        playing_annoying_lock_on_sound = 0;
    }
}

// Step 7: the Sidewinder's seeker tone while an AIM-9M can fire, started in the front view.
static void update_sidewinder_tone()
{
    const int32_t can_fire = get_weapon_fire_capability();
    // Runs before the start test below, so a tone for another weapon, or for a missile that can no
    // longer fire, is ended first. The flag limits this to a tone started here.
    if (lock_on_sound_playing && (current_weapon != sidewinder_weapon || !can_fire)) {
        lock_on_sound_playing = 0;
        if (cockpit_sound_already_playing(sound_sidewinder_tone))
            stop_cockpit_sound_effect(sound_sidewinder_tone);
    }
    // The flag is set only if the sound really started, so a failed start is tried again in the
    // next step. Leaving the front view does not stop a tone already playing.
    if (current_weapon == sidewinder_weapon && can_fire && !cockpit_sound_already_playing(sound_sidewinder_tone) &&
        view_mode == 0 && play_cockpit_sound_effect(sound_sidewinder_tone))
        lock_on_sound_playing = 1;
}

// ---- The cycle -------------------------------------------------------------------------------------

// What carries from step to step goes back to its program-start value with each flight.
static void reset_carried_state()
{
    // Above threat_refresh_interval, so the first step of the flight builds the threat list
    // without waiting.
    threat_refresh_timer = 1.0f;
    active_fault_count = previous_fault_count = 0;
    bingo_tone_time = landing_weight_tone_time = stall_tone_time = 0;
    stall_warning_active = 0;
    pull_up_counter = collision_counter = 0;
}

void initialise_avionics_systems()
{
    note_call("initialise_avionics_systems");
    // Comes before the subsystems are set up, so that none of the last flight's counts or tone
    // times reach the first step.
    reset_carried_state();
    // 1.
    bingo_fuel_check = bingo_fuel_warning = bingo_warning_reset = low_fuel_warning_reset = 0;
    lock_on_sound_playing = playing_annoying_lock_on_sound = daynight_switches = 0;
    // 2.
    initialise_hotas();
    clear_hotas_displays();
    initialise_threat_warnings();
    initialise_moving_map();
    initialise_mfds();
    initialise_rwr();
    initialise_next_waypoint();
    initialise_auto_land();
    initialise_radar_modes();
    initialise_radar_mfd();
    // 3.
    ecm_damage_rand = -1;
    // 4.
    initialise_mfd_button_system();
    set_up_resolution_ufc(0);
    initialise_ufc();
    initialise_fuel_display();
    generate_hud_resolution_positions();
    generate_mpcd_positions(0);
    initialise_compass_ball();
    initialise_landing_weight_monitor();
    initialise_flols_lights_status();
    // 5. The clearance of the last flight does not carry into this one.
    carrier_landing_clearance = carrier_landing_ball_request = 0;
    stored_pretalkdown_waypoint = nullptr;
    enable_extended_talkdown = extended_talkdown_complete = cancel_landing_clearance = 0;
    carrier_landing_weight_warning_on = field_landing_weight_warning_on = 0;
    carrier_landing_weight_warn_timer = field_landing_weight_warn_timer = 0.0f;
    // The preference is copied once here, so changing extended_talkdown during a flight does not
    // alter this copy.
    prefs_extended_talkdown_enabled = extended_talkdown;
}

void update_avionics_systems()
{
    // 1. A release programme runs only while the pilot holds fire.
    if (following_one_of_these_stupid_pre_programmed_drop_shite_thingies && !button_down(0) && !check_key(space_key))
        following_one_of_these_stupid_pre_programmed_drop_shite_thingies = 0;
    // 2.
    if (!autoland_on)
        get_display_values();
    // 3.
    update_missile_warble();
    // 4.
    scan_for_collision();
    // 5.
    if (!skarn_fault_bit(fault_threat_warning)) {
        // The list is rebuilt about every half second of game time, not in every step. With 0.04 s
        // frames at double time the timer grows by 0.08 a step and the refresh comes every seventh
        // step. With the threat-warning fault set, the timer stands still as well.
        if (threat_refresh_timer > threat_refresh_interval) {
            // Both ends are cleared together before the rebuild, so the list never has a head
            // without a matching tail.
            harm_list = end_of_harm_list = nullptr;
            update_threat_sector_list();
            threat_refresh_timer = 0.0f;
        }
        threat_refresh_timer += static_cast<float>(accelerated_time * frame_time);
    }
    // 6.
    update_next_waypoint();
    update_rwr_system();
    check_weapon_selection_for_radar();
    update_radar_systems();
    scan_padlock_targets();
    if (harm_mode == 2)
        as_we_are_in_sp_harm_mode_check_to_see_if_there_are_any_threats();
    // Brought up to date after the radar and targets and before update_sidewinder_tone, which asks
    // for the fire capability next.
    update_weapon_fire_capability();
    // 7.
    update_sidewinder_tone();
    // 8.
    update_master_caution();
    // 9.
    if (ifei_reset_switch_pos == 1)
        bingo_fuel_warning = 0;
    // 10. The bingo pilot call is checked every 10 s.
    if (game_clock_time > bingo_fuel_check && !autoland_on) {
        // The next check is set from the current tick, not from the time that was due, so a long
        // pause is not followed by a burst of checks.
        bingo_fuel_check = game_clock_time + 2000;
        check_bingo_fuel_thingy();
    }
    // 11.
    const cockpit_display_record& v = cockpit_display_values;
    // The condition bit serves as the latch here: the message is posted when fuel first falls
    // below the level and not again while the bit stands. This is apart from the pilot's spoken
    // call, which has its own flag.
    if (v.total_fuel < v.bingo_fuel_level && !(skarn_condition & condition_bingo_fuel)) {
        add_comms_panel_message("BINGO FUEL", 3, 400);
        set_condition(condition_bingo_fuel, 1);
    }
    // 12.
    repeat_caution_tone(&bingo_tone_time,
                        master_caution_on() && (skarn_condition & condition_bingo_fuel) &&
                            !(skarn_condition & condition_fuel_low) && !bingo_warning_reset,
                        sound_bingo_tone);
    // 13.
    monitor_guns_for_hud();
    monitor_peak_acceleration_for_hud();
    monitor_mfd_checklist();
    stall_warning_check();
    monitor_mfd_spin_recovery();
    // 14.
    carrier_landing_weight_check = monitor_carrier_landing_weight();
    field_landing_weight_check = monitor_field_landing_weight();
    monitor_landing_weight(carrier_landing_weight_check, &carrier_landing_weight_warning_on,
                           &carrier_landing_weight_warn_timer, "FOR CARRIER LANDING");
    monitor_landing_weight(field_landing_weight_check, &field_landing_weight_warning_on,
                           &field_landing_weight_warn_timer, "FOR FIELD LANDING");
    // Rebuilt from both flags in every step, so ending one warning does not clear the bit while
    // the other still holds.
    set_condition(condition_too_heavy_to_land, carrier_landing_weight_warning_on || field_landing_weight_warning_on);
    // 15.
    repeat_caution_tone(&landing_weight_tone_time, master_caution_on() && (skarn_condition & condition_too_heavy_to_land),
                        sound_landing_weight_tone);
    // 16.
    if (current_target.type != 0)
        toggle_lock_light_on();
    else
        toggle_lock_light_off();
    if (weapon_shoot_cue_visible)
        toggle_shoot_light_on();
    else
        toggle_shoot_light_off();
}

// ---- Drawing ---------------------------------------------------------------------------------------

static void draw_pilots_cockpit_displays()
{
    // With a panoramic cockpit everything below is drawn onto its screen; draw_avionics_displays
    // puts the former screen back afterwards.
    if (pilots_panoramic_cockpit)
        set_active_screen(pilots_panoramic_cockpit);
    reset_mfd_3d_displays();
    scan_hotas_controls();
    draw_ufc();
    draw_pilot_artificial_horizon();
    draw_compass();
    update_cockpit_dials();
    update_cockpit_lights();
    update_and_draw_cockpit_switches();
    scan_for_mouse_selected_mfd_button();
    // What stands above runs even with the cockpit hidden. The UFC keys, mouse and remaining
    // displays are handled only while it can be seen.
    if (!cockpit_visible)
        return;
    scan_ufc_keys();
    check_vcmouse();
    display_rwr_threats();
    draw_pilot_mfds();
    draw_mpcd_display();
    draw_fuel_display();
    draw_cockpit_display_bezels();
}

// The cockpit textures the virtual cockpit's displays are drawn into.
enum : int32_t {
    compass_texture = 166,
    horizon_texture = 200,
    ifei_texture = 201,
    hud_texture = 236,
    mpcd_texture = 242,
    ufc_texture = 243,
};

// One display drawn into its texture when it is shown and the texture can be drawn on.
static void draw_into_texture(int32_t shown, int32_t texture, void (*draw)())
{
    // The draw is closed with EndTextureScreen only if the texture was really made the screen. A
    // display that is switched off skips the texture call altogether.
    if (!shown || !SetTextureSurfaceAsScreen(texture))
        return;
    draw();
    EndTextureScreen();
}

static void draw_virtual_cockpit_displays()
{
    // Colours are switched for drawing into textures and have to be switched back by
    // UsePrimaryCols at the end; an early return between the two would leave later drawing with
    // the wrong set.
    UseTextureCols();
    scan_hotas_controls();
    scan_for_hotas_selected_mfd_button();
    draw_into_texture(vcockpit_hud_on, hud_texture, draw_hud_display);
    draw_into_texture(vcockpit_ahorizon_on, horizon_texture, draw_pilot_artificial_horizon);
    draw_into_texture(vcockpit_ifei_on, ifei_texture, draw_fuel_display);
    draw_into_texture(vcockpit_compass_on, compass_texture, draw_compass);
    reset_mfd_3d_displays();
    draw_pilot_mfds();
    draw_into_texture(vcockpit_mpcd_on, mpcd_texture, draw_mpcd_display);
    draw_into_texture(vcockpit_ufc_on, ufc_texture, draw_ufc);
    scan_ufc_hotas_keys();
    UsePrimaryCols();
}

void draw_avionics_displays()
{
    // The altitude caution follows the flight even when the left DDI carried no caution list.
    if (!altitude_caution_monitored)
        update_altitude_caution_sound();
    // Cleared before the displays are drawn, so whatever sets it while they draw is seen at the
    // next call.
    altitude_caution_monitored = 0;
    // Kept for the front view, whose drawing may change the active screen.
    screen_record* saved = get_active_screen();
    if (view_mode == 0) {
        draw_pilots_cockpit_displays();
        set_active_screen(saved);
    } else if (view_mode == 21) {
        // Views 1 to 20 and 22 are valid but draw nothing here; only numbers outside 0 to 22 are
        // reported as fatal.
        draw_virtual_cockpit_displays();
    } else if (view_mode < 0 || view_mode > 22) {
        debug_log_fatal_long("Unknown view mode.", "source\\avionics\\avionics", 1186);
    }
    reset_missile_warning_counter();
}

void draw_accelerated_time()
{
    note_call("draw_accelerated_time");
    char text[16];
    std::snprintf(text, sizeof text, "x%d", accelerated_time);
    set_text_font(&rgb_5x9);
    qln_print_hud_text(text, cockpit_screen_w - 20, 10, GetRGBColour(255, 255, 0));
}

// ---- Keys ------------------------------------------------------------------------------------------

static int32_t page_under_hotas_cursor()
{
    if (get_current_hotas_display() == 0)
        return pilot_lhs_mfd_mode;
    if (get_current_hotas_display() == 1)
        return pilot_rhs_mfd_mode;
    // Tells the callers that no MFD page is under the cursor, which leaves their switches at the
    // default case.
    return -1;
}

static void step_map_scale(int32_t raise)
{
    static const int32_t scales[] = {1, 5, 10, 20};
    int32_t i = 0;
    // Stops at index 3 at the latest, so the table is never read past its end; the test after the
    // loop then tells a real 20 from an unknown scale.
    while (i < 3 && scales[i] != mpcd_settings.map_scale)
        i++;
    if (scales[i] != mpcd_settings.map_scale)
        i = 3;      // an unknown scale is taken as the widest
    // Moves one place and stops at either end: 10 raised gives 20, and 20 raised stays 20. An
    // unknown scale of 7 counts as the widest, so lowering it gives 10.
    i = raise ? (i < 3 ? i + 1 : 3) : (i > 0 ? i - 1 : 0);
    mpcd_settings.map_scale = scales[i];
}

// Raising means a wider view on every page: longer radar range, FLIR or Maverick zoomed out,
// larger map scale. The air and ground radar ranges are stepped together, whichever radar is in
// use.
static void magnify_page(int32_t raise)
{
    switch (page_under_hotas_cursor()) {
    case mfd_page_radar:
        if (raise) {
            increase_aa_radar_range();
            increase_ag_radar_range();
        } else {
            decrease_aa_radar_range();
            decrease_ag_radar_range();
        }
        break;
    case mfd_page_flir:
        if (raise)
            Mfd_flir_display__pushed_zoom_out();
        else
            Mfd_flir_display__pushed_zoom_in();
        break;
    case mfd_page_maverick:
        if (raise)
            mav_zoom_out();
        else
            mav_zoom_in();
        break;
    default: break;
    }
    // Display 3 is the moving map. It is tested apart from the switch because it has no MFD page
    // of its own.
    if (get_current_hotas_display() == 3)
        step_map_scale(raise);
}

int32_t raise_magnification(int32_t)
{
    const int32_t mouse = is_hotas_under_mouse_control();
    // In view 21 the same key serves two purposes: with the mouse on the HOTAS cursor it changes
    // the page under it, otherwise it widens the field of view.
    if (game_loop_active && (view_mode == 0 || (view_mode == 21 && mouse)))
        magnify_page(1);
    // The limit is tested before the 1-degree step, so a view at 64.5 degrees ends at 65.5.
    if (view_mode == 21 && game_loop_active && !mouse && get_view_fov() < 65.0)
        set_view_fov(get_view_fov() + 1.0);
    return 1;
}

int32_t lower_magnification(int32_t)
{
    const int32_t mouse = is_hotas_under_mouse_control();
    if (view_mode == 0 || (view_mode == 21 && mouse && game_loop_active))
        magnify_page(0);
    if (view_mode == 21 && game_loop_active && !mouse && get_view_fov() > 20.0)
        set_view_fov(get_view_fov() - 1.0);
    return 1;
}

void initialise_moving_map()
{
    moving_map_range = 0x1000000;
}

int32_t misc_avionics_movement(int32_t key)
{
    if ((view_mode != 0 && view_mode != 21) || !game_loop_active)
        return 1;
    enum : int32_t { up = 0x48, left = 0x4B, right = 0x4D, down = 0x50 };
    // The low byte holds the arrow's scan code and the bits above it the modifier, so the
    // registered 0x2048 becomes 0x48, up.
    const int32_t direction = key & 0xFF;
    // Each row: up, left, right, down; the SLAM seeker's directions are crossed.
    static void (*const flir[4])() = {Mfd_flir_display__pushed_flir_move_up, Mfd_flir_display__pushed_flir_move_left,
                                      Mfd_flir_display__pushed_flir_move_right, Mfd_flir_display__pushed_flir_move_down};
    static void (*const mav[4])() = {mav_move_up, mav_move_left, mav_move_right, mav_move_down};
    // In the same column order as the tables above, so up (column 0) calls slam_move_down and left
    // calls slam_move_right.
    static void (*const slam[4])() = {slam_move_down, slam_move_right, slam_move_left, slam_move_up};
    const int32_t column = direction == up ? 0 : direction == left ? 1 : direction == right ? 2 : direction == down ? 3 : -1;
    if (column < 0)
        return 1;
    switch (page_under_hotas_cursor()) {
    case mfd_page_flir: flir[column](); break;
    case mfd_page_maverick: mav[column](); break;
    case mfd_page_slam_seeker: slam[column](); break;
    default: break;
    }
    return 1;
}

// Sets every day or night control as a group, so a control moved by hand is brought back into
// line. Each switch is redrawn after the value it goes with has been changed.
static void set_daynight_switches(int32_t night)
{
    daynight_switches = night;
    left_mfd_display_mode = right_mfd_display_mode = night ? 1 : 2;
    redraw_cockpit_switch(13);
    redraw_cockpit_switch(14);
    dim_controls = night;
    adjust_hud_colour();
    redraw_cockpit_switch(27);
    MPCD_DNO_Position = night;
    redraw_cockpit_switch(34);
}

int32_t turn_daynight_switches_to_night(int32_t)
{
    set_daynight_switches(1);
    return 1;
}

int32_t turn_daynight_switches_to_day(int32_t)
{
    set_daynight_switches(0);
    return 1;
}

int32_t toggle_daynight_switches(int32_t)
{
    set_daynight_switches(daynight_switches ? 0 : 1);
    return 1;
}

int32_t toggle_master_arm(int32_t)
{
    play_cockpit_sound_effect(sound_master_arm);
    // Changed before the pilot's sample is chosen and the switch redrawn, so both follow the new
    // state: sample 35 when armed, 36 when not.
    armed = armed ? 0 : 1;
    play_pilot_sample(armed ? 35 : 36);
    redraw_cockpit_switch(4);
    return 1;
}

void bandits_sound_effects(target_handle* target)
{
    int32_t position[3] = {};
    // Nothing is said if there is no target, no player model or no position to be had for the
    // target.
    if (!target || !model_vp || !get_target_position(target, position))
        return;
    const uint32_t bearing = iarctan360f(static_cast<int32_t>(offset_to(position[0], model_vp->x)),
                                         static_cast<int32_t>(offset_to(position[1], model_vp->y)));
    // The last few units below a whole turn would read 12: they are twelve o'clock.
    const uint32_t clock = (bearing - static_cast<uint32_t>(model_heading)) / clock_sector;
    play_bandits_effect(clock < 12 ? static_cast<int32_t>(clock) : 0, position[2] > model_vp->z ? 1 : 0, 1);
}

void register_avionics_keys()
{
    note_call("register_avionics_keys");
    // Each entry pairs a key code with its handler. The two lambdas fit functions that take no
    // argument to the handler type; they capture nothing, so they convert to plain function
    // pointers. The four arrows share one handler, which tells them apart by the low byte.
    const struct {
        int32_t code;
        key_handler handler;
    } keys[] = {
        {0x27, do_next_waypoint},
        {0x28, do_previous_waypoint},
        {0x31, toggle_night_vision},
        {KEY_LOW_BYTE | 0x33, raise_magnification},
        {KEY_LOW_BYTE | 0x34, lower_magnification},
        {0x7008, cycle_airfield_frequency},
        {0x32, turn_off_caution_light},
        {0x26, [](int32_t) { return request_carrier_landing_clearance(); }},
        {0x1026, [](int32_t) { cancel_carrier_landing_clearance(); return int32_t{1}; }},
        {0x0E, toggle_master_arm},
        {0x2017, switch_flir_up},
        {0x4017, switch_flir_down},
        {0x2026, switch_ldt_up},
        {0x4026, switch_ldt_down},
        {0x204B, misc_avionics_movement},
        {0x204D, misc_avionics_movement},
        {0x2048, misc_avionics_movement},
        {0x2050, misc_avionics_movement},
        {0x401A, toggle_daynight_switches},
        {0x2032, toggle_lock_warning_tones_on_off},
    };
    for (const auto& k : keys)
        register_key(k.code, k.handler);
}

} // namespace skarn
