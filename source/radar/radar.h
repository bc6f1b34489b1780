// source/radar/radar.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- The radar's power and mode ------------------------------------------------------------------
// One multi-mode radar that works either air-to-air (source/radar/aaradar.h) or air-to-ground
// (source/radar/agradar.h). This unit keeps the power state, the mode both halves share, the
// radar keys, the flight-start set-up and the step the avionics cycle runs.

// current_radar_status: the power state.
enum : int32_t {
    radar_status_off = 0,
    radar_status_standby = 1,
    radar_status_switching_on = 2,      // 800 ticks, or none once radar_on
    radar_status_warming_up = 3,        // 200 ticks
    radar_status_operating = 4,
};

// current_radar_mode. 10 is no mode; 11 is the first step before a fresh selection and only sets
// the air or ground flags.
enum : int32_t {
    radar_mode_rws = 0,                 // range while search
    radar_mode_vs = 1,                  // velocity search: closing contacts only
    radar_mode_tws = 2,                 // track while scan
    radar_mode_stt = 3,                 // single-target track, entered by designating a contact
    radar_mode_bst = 4,                 // boresight acquisition
    radar_mode_vacq = 5,                // vertical acquisition
    radar_mode_wacq = 6,                // wide acquisition
    radar_mode_map = 7,                 // ground mapping
    radar_mode_sea = 8,                 // sea surface search
    radar_mode_gmt = 9,                 // ground moving targets
    radar_mode_none = 11,
};

// Switching on and warming up, in game-clock ticks.
constexpr int32_t radar_switch_on_ticks = 800;
constexpr int32_t radar_warm_up_ticks = 200;

extern int32_t current_radar_status;
extern int32_t radar_on;                // 1 once warmed up since last switched off
extern int32_t radar_timer;             // tick at which switching on or warming up ends
extern int32_t current_radar_mode;
extern int32_t air_radar_active;        // the two are always opposite
extern int32_t ground_radar_active;
extern int32_t auto_ecm;                // nothing sets it
extern int32_t old_forces_type;         // restored when the automatic ECM goes off
extern int32_t radar_fault_tone_time;   // next tick the IFF/NCTR fault tone may sound; 0 not armed
extern int32_t radar_last_weapon;       // the weapon the previous selection check saw

// Preferences "Radar On", "NCTR IFF" and "Enemies Only Radar" (process_preferences).
extern int32_t auto_radar_on;
extern int32_t auto_nctr_iff_check;
extern int32_t enemy_only_radar_display;

// The radar's keys (scan codes, 0x2000 with Ctrl).
enum : int32_t {
    radar_key_r = 19,                   // power up
    radar_key_ctrl_r = 0x2013,          // power down
    radar_key_v = 47,                   // VACQ
    radar_key_j = 36,                   // WACQ
    radar_key_b = 48,                   // BST
    radar_key_slash = 53,               // automatic acquisition on and off
    radar_key_d = 32,                   // drop the current target
};

// The power switch: 2 or R steps up, 1 or Ctrl+R steps down, anything else only refreshes.
// Switching off empties the air file and drops the target; the radar switch is redrawn.
int32_t cycle_radar(int32_t command);
// Binds the keys and drops the current air, ground and HARM targets.
void register_radar_keys();
// Flight start: keys, no target, empty files, then the power and mode the game flow gives.
void initialise_radar_modes();
// Once per simulation step from the avionics update.
void update_radar_systems();
// Once per step after the weapon selection may have changed: the gun in TWS drops to RWS at 5 nm.
void check_weapon_selection_for_radar();

// Key handlers. V, J and B choose an acquisition mode in the AIR master mode only.
int32_t key_select_aa_radar_mode(int32_t key);
int32_t toggle_aa_radar_auto_acq(int32_t key = 0);
int32_t delselect_target(int32_t key = 0);

// The threat panel's draw, when the ECM has failed while the automatic ECM was on.
void turn_off_ecm_cos_its_buggered();

} // namespace skarn
