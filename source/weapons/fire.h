// source/weapons/fire.h
#pragma once
#include <cstdint>

namespace skarn {

struct weapon_round;

// ---- The player's trigger ------------------------------------------------------------------------
// The selection (a weapon type, the hardpoint it is released from) and the master arm; the
// stores set them at flight start and the game loop clears them while the aircraft has landed.
extern int32_t current_weapon;          // the player's selected weapon, 0 none
extern int32_t armed;
extern int32_t currently_armed_pod;     // -1 none
// 1: the trigger must be let go before the next release. Every selection sets it, and so do
// releases that must not repeat; the control input clears it while Space is up.
extern int32_t wait_for_space_bar_release;
// 1 while a release programme of the stores page is being stepped; the avionics cycle clears it
// while neither the trigger nor Space is held.
extern int32_t following_one_of_these_stupid_pre_programmed_drop_shite_thingies;
// 1 after the last speed check refused a release.
extern int32_t weapon_launch_overspeed;
// 1 while the selected weapon is released by a continuously computed solution.
extern int32_t cc_weapon_release;

// The weapon keys in the current key layer: Enter (any modifiers) the next weapon, Space held
// and pressed the trigger, C chaff, F flares, T the reconnaissance send, Ctrl+Enter the previous
// weapon, Ctrl+J the emergency jettison, Shift+J the internal fuel jettison.
void register_weapons_keys();
// Ctrl+Enter steps back, every other Enter forward; returns 1.
int32_t select_weapon(int32_t code);

// Step the selection over the loaded stores to the next (previous) weapon of the requested type
// (-1 any) that differs from the current one and suits the master mode. 1 when a weapon is
// selected or the current one kept, 0 when nothing is selected (then nothing is armed).
int32_t next_weapon(int32_t requested);
int32_t previous_weapon(int32_t requested);
// The next hardpoint with rounds of the type, without any mode test; it also arms.
int32_t assign_skarn_to_this_weapon(int32_t requested);

// Releases the selected weapon. code is the key code, or 0 for the head-up display's automatic
// release. 1 when the selection is still usable after the release, else 0.
int32_t fire_weapon(int32_t code);

// 1 when the indicated airspeed allows launching the type; a refusal posts "EXCEEDING LAUNCH"
// and the type's speed text.
int32_t weapon_speed_check(int32_t type);
// The indicated airspeed (knots) at and above which the type may not be launched; 0 no limit.
int32_t weapon_launch_speed_limit(int32_t type);
// 1 when a hardpoint carries the type, its next-fire time has come and rounds are left.
int32_t vek_weapon_available(int32_t type);
// 1 when the stores page's mode lock is off or the master mode suits the type's category.
int32_t in_correct_mode(int32_t type);
int32_t is_required_weapon(int32_t requested, int32_t type);
// The bombs and dispensers that can be released by programme: 29 to 41 and 49.
int32_t is_a_weapon_which_could_have_a_program(int32_t type);
int32_t is_the_current_weapon_and_program_ok_for_program_release(int32_t type);
// The displays' side of a new selection: the Maverick, HARM and SLAM pages and the bomb
// delivery mode.
void notify_new_weapon_selected();

// Every round the player launches, and every such round that ends, as the view code hands them on.
void notify_avionics_of_weapon_launch(weapon_round* round);
void notify_avionics_of_weapon_destroyed(weapon_round* round);

weapon_round* get_last_round_fired();
int32_t get_cc_weapon_release_state();

} // namespace skarn
