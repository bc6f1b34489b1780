// source/avionics/avionics.h
#pragma once
#include <cstdint>

namespace skarn {

// The avionics update and draw cycle, navigation aids and the in-flight mouse.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
extern int32_t target_track_mode;       // padlock view mode, 0 off
extern int32_t cursor_control_mfd;      // which display has the cursor, 0 none
extern int32_t autoland_on;
// The landing-weight cautions for a carrier and a field landing; raised by the cautions once
// they are built.
extern int32_t carrier_landing_weight_warning_on, field_landing_weight_warning_on;

// Flight start: the landing aids' flags cleared, the landing-aid lights reset and the
// extended talk-down preference taken for the flight.
void initialise_avionics_systems();
// Each step: the landing-weight check and the automatic waypoint sequencing.
void update_avionics_systems();
// Automatic waypoint sequencing: the player's current waypoint counts as passed once the
// aircraft, inside a mile of it, starts to draw away (or comes within 100 ft), and the next one
// becomes current, except while the autopilot flies the marshal stack. The route's last
// waypoint is never passed.
extern int32_t played_landing_message;  // the approach cue (cockpit effect 50) played this flight
void initialise_next_waypoint();
void update_next_waypoint();
// The copy of the "Ext Talkdown" preference taken at flight start.
extern int32_t prefs_extended_talkdown_enabled;
// 1 while the current waypoint is a carrier approach or landing waypoint and the aircraft weighs
// more than 40,900 lb (a wave-off reason).
extern int32_t carrier_landing_weight_check;
int32_t monitor_carrier_landing_weight();
// Moves the player's current waypoint to the next, wrapping to the first; returns 1.
int32_t do_next_waypoint();
void draw_avionics_displays();
// The "x%d" readout while time is accelerated.
void draw_accelerated_time();

// The flight values the displays show.
struct cockpit_display_values_record {
    int32_t word[3];
    uint32_t heading, pitch, roll;      // binary angles from the flight model
    double radar_altitude;
    double vertical_speed;
    double airspeed;
    int32_t wheels_down;
    int32_t atc_speed;                  // knots, written by the autothrottle
    int32_t altitude_readout;           // feet, written by the pitch autopilot
    double bingo_fuel_level;            // pounds
};
extern cockpit_display_values_record cockpit_display_values;

// Set when the master caution is turned off while the fuel is low: silences the low-fuel tone.
extern int32_t low_fuel_warning_reset;
void register_avionics_keys();
void register_visual_detail_keys();
void tacan_beacon_list__clear();
// The war zone's beacons; until they are built it only finds the allied AWACS (the first
// allied drone of shape 1085) for the wingman menu.
void find_tacan_beacons_from_map_data_and_initialise_them();
constexpr int32_t awacs_shape = 1085;
void initialise_airfield_number();
void initialise_flight_plan_extents();
void compile_EWR_threats();

// The player's missile warning, told of missiles locked on (with the seconds to impact). Until
// the warning exists it notes its call with the seconds.
struct weapon_round;
void notify_user_missile_locked(weapon_round* round, int32_t seconds);
// The player's threat warning told that the radar (a site, vehicle or aircraft) tracks him. Until
// the warning exists each notes its call.
struct target_handle;
void notify_users_threat_warning_radar_tracked(target_handle* radar);
// The game-clock tick of the latest expected missile impact on the player: the threat warning
// writes it, the rounds clear it while no guided round is locked on the player.
extern int32_t latest_missile_impact_time;
void reset_ingame_mouse();
void update_ingame_mouse();
void init_gforce_faders();
void deinit_gforce_faders();
void update_g_force_effects();
void draw_gforce_effects();
// The war zone's runway beacons, read when a zone is chosen.
void load_ils_data();

} // namespace skarn
