// source/avionics/mfd/checklst.h
#pragma once
#include <cstdint>

#include "source/avionics/mfd/mfd.h"

namespace skarn {

// The engine (5), fuel (6), checklist (9) and spin-recovery (10) pages. The up-front control
// draws the engine and fuel pages as its own indicators with side 4, which carries no MENU key;
// the spin page has none on any side.
void mfd_eng_monitor(const mfd_viewport& viewport, int32_t side);
void mfd_fuel_sys(const mfd_viewport& viewport, int32_t side);
void mfd_checklist(const mfd_viewport& viewport, int32_t side);
void mfd_spin_recovery(const mfd_viewport& viewport, int32_t side);

// ---- Checklist ----------------------------------------------------------------------------------
// A take-off list ticked off while the aircraft stands on the ground with both engines running,
// and a landing list ticked off below 500 ft on a landing waypoint. Each list's timed items turn
// green one by one after its sequence starts; the state items (gear, flaps, hook, weight) follow
// the aircraft. Each sequence runs once a flight.
extern int32_t mfd_takeoff_controls_chk, mfd_takeoff_wings_chk, mfd_takeoff_trim_chk, mfd_takeoff_flaps_chk,
    mfd_takeoff_hook_chk, mfd_takeoff_harness_chk, mfd_takeoff_wlites_chk, mfd_takeoff_nws_chk,
    mfd_takeoff_seatarm_chk, mfd_takeoff_eject_chk;
extern float takeoff_mfd_chk_timer;     // seconds since the take-off sequence began
extern int32_t takeoff_mfd_chk_timer_on, takeoff_mfd_chk_complete;
extern int32_t mfd_landing_wheels_chk, mfd_landing_flaps_chk, mfd_landing_hook_chk, mfd_landing_antiskid_chk,
    mfd_landing_harness_chk, mfd_landing_dispenser_chk, mfd_landing_eject_chk, mfd_landing_weight_chk;
extern float landing_mfd_chk_timer;     // seconds since the landing sequence began
extern int32_t landing_mfd_chk_timer_on, landing_mfd_chk_complete;

// Where the page prints each list's items (window units, 16.16): the title first, then the items
// in the page's order; the landing list ends with the weight's value.
struct mfd_check_position {
    int32_t x, y;
};
extern const mfd_check_position mfd_landing_check_pos[10];
extern const mfd_check_position mfd_takeoff_check_pos[11];

// The text colour of one item: green when done; while open, red that blinks with the HUD's fast
// flash (the background colour in the flash's on phase).
void select_mfd_check_text_colour(int32_t done);
void initialise_mfd_checklist();
// (initialise_mfd_check, which the virtual cockpit's loading calls, is declared in mfd.h.)
// Every simulation step.
void monitor_mfd_checklist();

// ---- Spin recovery ------------------------------------------------------------------------------
// Slow (140 kt or less) with a yaw rate of 9.8 degrees a second or more, off the ground, the
// monitor calls the spin, puts page 10 on both DDIs and shows which way to hold the stick; from
// 145 kt with the yaw rate under 5 degrees a second it puts the pages back and selects NAV.
extern int32_t engage_left_spin_recovery_mode;      // negative yaw rate: STICK RIGHT
extern int32_t engage_right_spin_recovery_mode;     // positive yaw rate: STICK LEFT
extern int32_t disengage_spin_recovery_mode;        // no recovery under way
extern float engage_annun_timer;    // seconds the roll input has not opposed the roll rate
// "ENGAGED" shows; the flaps go to the spin setting.
extern int32_t spin_mode_engage_annunciate;
extern int32_t pre_spin_lhs_mfd_mode, pre_spin_rhs_mfd_mode;
void initialise_mfd_spin_recovery();
// Every simulation step, after the stall warning.
void monitor_mfd_spin_recovery();

// The pilot-voice rows of the spin's entry and recovery.
constexpr int32_t pilot_sample_spin_entry = 8;
constexpr int32_t pilot_sample_spin_recovered = 9;

} // namespace skarn
