// source/weapons/jettison.h
#pragma once
#include <cstdint>

namespace skarn {

struct weapon_round;

// The player's secondary store functions: the selective and emergency jettison with its timed,
// balanced release order, the flare and chaff dispensers by key and by the automatic
// electronic-warfare programme, the reconnaissance pod's send key, and the list of the player's
// own missiles in flight with their impact times.

// ---- The jettison panel's switches ----------------------------------------------------------------
// The emergency and selective push buttons (1 while in: cockpit switches 26 and 38), the selector
// knob 0-4 (1 at start: 0 left fuselage station, hardpoint 5; 1 nothing; 2 right fuselage station,
// hardpoint 7; 3 the chosen pylons; 4 the tanks and internal fuel) and the seven pylon buttons
// (1 chosen; switches 41-47), for hardpoints 2, 3, 4, 6, 8, 9, 10 in that order.
extern int32_t emrg_jett_push_switch_pos, jett_push_switch_pos, jett_sel_switch_pos;
constexpr int32_t jettison_pylon_buttons = 7;
extern int32_t jett_pylon_sel[jettison_pylon_buttons];
extern const int32_t jettison_pylon_hardpoints[jettison_pylon_buttons];

// ---- The jettison ---------------------------------------------------------------------------------
constexpr int32_t jettison_entries = 12;    // by hardpoint
// 1: still to release.
extern int32_t jettison_selection[jettison_entries];
// 1: released in this step.
extern int32_t jettison_release_selection[jettison_entries];
// Each selected hardpoint's release time, seconds after the jettison starts.
extern float jettison_timer_limit[jettison_entries];
// 1 while a jettison runs (the ground contact reads it: stores falling are no crash).
extern int32_t jettison_detected;
// A push button pops out this long after it went in.
constexpr float jettison_button_pop_time = 0.5f;

// At flight start (initialise_weapons): both push buttons out, the selector at 1, the pylon
// buttons off, nothing selected or running, the missile list and the automatic programme empty.
void initialise_jettison_status();
// Ctrl+J and the cockpit's emergency button: the emergency push button goes in (sound 603).
int32_t activate_emergency_jettison(int32_t code);
// Shift+J: the internal fuel dump.
int32_t activate_internal_fuel_jettison(int32_t code);
// Once per simulation step from update_weapons: the push buttons' timers, the start of a
// jettison as the buttons go in, and the running jettison's releases.
void update_jettison_status();
// The hardpoints the pressed button and the selector choose, into jettison_selection. The
// selector's pylon choice turns the pylon buttons off; its tank choice starts the fuel dump.
void determine_jettison_selection();
// Every hardpoint (1-11) and pod station whose hardpoint is marked leaves as jettison rounds; the
// marks are cleared as they go. Nothing with infinite weapons.
void jettison_stores(int32_t* selection);
// The round type a store or pod falls as.
int32_t get_jettison_weapon_type(int32_t type);
int32_t get_jettison_sensor_type(int32_t sensor);

// ---- Chaff and flares -----------------------------------------------------------------------------
// Releases left in the automatic programme, and the tick before which none runs.
extern int32_t chaff_to_do, flare_to_do;
extern int32_t ew_release_time;
// Ticks between two automatic programmes.
constexpr int32_t ew_programme_interval = 2000;
// F and the programme: two flares for one count once the flares' next-fire time has come; 1 when
// released. C: one chaff the same way. The counts stay with infinite weapons.
int32_t release_flare(int32_t code);
int32_t release_chaff(int32_t code);
// Once per simulation step before update_weapons: the automatic programme while the up-front
// control's EW mode is 1, started by the radar warning receiver's strongest threat.
void update_chaff_flares();

// ---- Reconnaissance -------------------------------------------------------------------------------
// Letters of the recon waypoints already sent, zero-terminated: 39 letters at most.
constexpr int32_t recon_letters = 40;
extern char waypoints_done[recon_letters];
// The farthest a recon waypoint may lie, in world units of approximate horizontal range (just
// under 3,000 m).
constexpr int32_t recon_range = 2519684;
// T: reports the first recon waypoint in reach not yet sent; 1 when one was sent.
int32_t transmit_recon(int32_t code);
// At flight set-up: the player's recon waypoints counted into the mission's need, the letters
// emptied.
void init_recon_data();
void initialise_recon_data();
void store_recon_letter(int32_t letter);
int32_t done_this_wp_already(int32_t letter);
int32_t recon_letters_stored();

// ---- Missile impact times -------------------------------------------------------------------------
struct iti_entry {
    weapon_round* round;
    int32_t impact_time;            // game-clock tick
};
constexpr int32_t iti_entries = 8;
extern iti_entry iti[iti_entries];
extern int32_t missiles_in_iti;
extern int32_t incoming_missile_message_count, incoming_missile_previous_count;

// Every guided launch of the player: an entry with the estimated impact tick, when there is room
// and the round has a live target and a speed.
void notify_iti_missile_launch(weapon_round* round);
// Any round that ends leaves the list.
void notify_iti_missile_destroyed(weapon_round* round);
// The estimated ticks from now to the impact of a round of the weapon type at the range (world
// units): the boost at half the speed over the motor's burn, then the speed. -1 for no speed.
int32_t iti_ticks_to_impact(int32_t type, int32_t range);
// Ticks to the first entry's impact, at least 0; -1 with no entries.
int32_t get_iti_current_impact_time();
int32_t morv_has_missiles_in_flight();
void reset_incoming_missile_warnings();
void wipe_iti_data();                   // does nothing

} // namespace skarn
