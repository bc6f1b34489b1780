// source/avionics/avionics.h
#pragma once
#include <cstdint>

#include "source/avionics/gforce.h"
#include "source/avionics/padlock.h"    // target_track_mode, read by the displays    // the faders the flight loop drives
#include "source/avionics/threat.h"    // the threat warning the war model and drones report to
#include "source/avionics/vcmouse.h"

namespace skarn {

// The avionics cycle: once per flight the set-up, once per simulation step the update (display
// values, threat sectors, RWR, radar, cautions and the display monitors, in that order) and once
// per drawn frame the cockpit displays of the current view.
extern int32_t cursor_control_mfd;      // which display has the cursor, 0 none
extern int32_t autoland_on;             // never set: the display values are taken every step

// ---- The display values ----------------------------------------------------------------------
// The snapshot of flight values every display reads, rewritten by get_display_values each
// step. Readers leave it alone except for the fields whose writer is named.
struct cockpit_display_record {
    uint32_t heading;                   // binary angle
    int32_t pitch, roll;                // binary angles
    int32_t barometric_altitude;        // world units
    int32_t radar_altitude;             // world units above the terrain (the deck's 65 less on it)
    int32_t rate_of_climb;              // 1/256 ft per minute
    int32_t angle_of_attack;            // binary angle
    int32_t airspeed;                   // knots
    int32_t ground_speed;
    int32_t true_airspeed;
    int32_t indicated_airspeed;         // knots
    int32_t vertical_velocity;          // ft per minute
    int32_t autothrottle_speed;         // written by the autothrottle
    int32_t heading_select;             // degrees 0-359, the moving map's HSEL knob
    int32_t autopilot_altitude;         // feet, a multiple of 10, the altitude hold's
    double mach;
    double normal_acceleration;         // g
    int32_t yaw_acceleration, pitch_acceleration;
    int32_t gear_down[3];               // 1 each while the gear is down and locked
    int32_t fuel_rate;
    int32_t glideslope_bar;             // Q31
    int32_t localizer_bar;              // Q31
    int32_t localizer_side;             // -1 / 1
    int32_t time_to_ils_beacon;         // ticks, -1 none
    int32_t distance_to_ils_beacon;     // world units
    int32_t waypoint_distance;          // world units, horizontal
    uint32_t command_heading;           // binary angle to the current waypoint
    int32_t command_speed;              // the waypoint's, 432 per knot
    int32_t command_altitude;           // the waypoint's, world units
    int32_t engine_temperature;
    int32_t afterburner;                // percent
    int32_t engine_rpm;
    double maximum_total_fuel, maximum_internal_fuel, maximum_external_fuel;
    double total_fuel, internal_fuel, external_fuel;
    double bingo_fuel_level;            // written by the fuel indicator
    double tank_fuel[9];                // tanks 1-9
    int32_t external_fuel_tanks;
};
extern cockpit_display_record cockpit_display_values;
// Without a current waypoint the distance and heading read these.
constexpr int32_t no_waypoint_distance = 8398949;
constexpr uint32_t no_waypoint_heading = 0xA0000000u;
void get_display_values();

// ---- State ---------------------------------------------------------------------------------------
extern int32_t bingo_fuel_check;        // game-clock tick of the next bingo pilot-call check
extern int32_t bingo_fuel_warning;      // the bingo pilot call has been made
// The pilot acknowledged a bingo / low-fuel master caution: no more repeat tones.
extern int32_t bingo_warning_reset, low_fuel_warning_reset;
extern int32_t lock_on_sound_playing;   // the Sidewinder tone (686) was started
extern int32_t playing_annoying_lock_on_sound;  // the missile-locked-onto-me warble runs
extern int32_t daynight_switches;       // 0 day, 1 night set
// This step's results of the landing-weight monitors, the "too heavy" cautions and the seconds
// spent too heavy before the caution (cleared only at flight start).
extern int32_t carrier_landing_weight_check, field_landing_weight_check;
extern int32_t carrier_landing_weight_warning_on, field_landing_weight_warning_on;
extern float carrier_landing_weight_warn_timer, field_landing_weight_warn_timer;
// The copy of the "Ext Talkdown" preference taken at flight start.
extern int32_t prefs_extended_talkdown_enabled;
extern int32_t ecm_damage_rand;
extern int32_t played_landing_message;  // the approach cue (cockpit effect 50) played this flight
// Smallest distance to the current waypoint seen so far; 0x7FFFFFFF none.
extern int32_t last_waypoint_range;

// The cockpit sounds of the cautions.
enum : int32_t {
    sound_approach_cue = 50,            // voice cues (empty)
    sound_collision_cue = 196,
    sound_pull_up_cue = 200,
    sound_bingo_tone = 592,
    sound_master_caution = 600,
    sound_master_arm = 608,
    sound_sidewinder_tone = 686,
    sound_landing_weight_tone = 693,
    sound_stall_tone = 696,
};
constexpr int32_t sidewinder_weapon = 23;       // AIM-9M
constexpr int32_t stall_aoa = 238609294;        // 20 degrees
constexpr int32_t stall_speed = 100;            // knots
constexpr int32_t voice_cue_cap = 12000;        // ticks the cue counters count up to

// ---- The cycle ---------------------------------------------------------------------------------
// Flight start (and a networked restart): this unit's state and every display's set-up. What a
// flight carries over from the last one (tone times, counters, fault count, stall flag, refresh
// timer) starts afresh too, so a tone running when a flight ended sounds in the next.
void initialise_avionics_systems();
void update_avionics_systems();
// The cockpit displays of the current view: view 0 into the panoramic cockpit, 21 each shown
// display into its cockpit texture, 1-20 and 22 nothing; any other view is fatal.
void draw_avionics_displays();
void register_avionics_keys();

// Ground collision: "PULL UP PULL UP" while descending into terrain within 6 s, else "COLLISION
// ALERT" for terrain within 15 s; nothing with the gear down.
void scan_for_collision();
void stall_warning_check();
extern int32_t stall_warning_active;
// Acknowledges the master caution (key M).
int32_t turn_off_caution_light(int32_t key = 0);
void check_bingo_fuel_thingy();
// The page under the HOTAS cursor zooms; in the virtual cockpit the view's field of view
// (20..65 degrees) when the cursor is not under mouse control.
int32_t raise_magnification(int32_t key = 0);
int32_t lower_magnification(int32_t key = 0);
// Ctrl+arrows move the FLIR, Maverick or SLAM seeker of the page under the cursor.
int32_t misc_avionics_movement(int32_t key);
void initialise_moving_map();

// Automatic waypoint sequencing: the player's current waypoint counts as passed once the
// aircraft, inside a mile of it, starts to draw away (or comes within 100 ft), and the next one
// becomes current, except while the autopilot flies the marshal stack. The route's last
// waypoint is never passed.
void initialise_next_waypoint();
void update_next_waypoint();
// Manual stepping, wrapping both ways; nothing while the flight model does not fly the aircraft
// (control_mode 1) or without a current waypoint. Return 1.
int32_t do_next_waypoint(int32_t key = 0);
int32_t do_previous_waypoint(int32_t key = 0);

// The day/night switch set: the DDIs' power modes, the HUD's dimming and the MPCD's knob.
int32_t turn_daynight_switches_to_night(int32_t key = 0);
int32_t turn_daynight_switches_to_day(int32_t key = 0);
int32_t toggle_daynight_switches(int32_t key = 0);
// Master arm (Backspace): the click, the switch and the pilot's call.
int32_t toggle_master_arm(int32_t key = 0);
// The radio call reporting bandits at a clock position.
struct target_handle;
void bandits_sound_effects(target_handle* target);
// The "x%d" readout while time is accelerated.
void draw_accelerated_time();

} // namespace skarn
