// source/drone/user_controls.h
#pragma once
#include <cstdint>

namespace skarn {

// The player aircraft's switches, moved by the pilot and the automatic systems alike. Toggles
// change a state at once and only from a rest state; the moving states are advanced by the
// aircraft's articulation once per drawn frame.
extern int32_t uc_state;            // 0 up, 1 doors opening, 2 legs lowering, 3 down, 4 raising, 5 doors closing
extern int32_t arrestor_hook_state; // 0 up, 1 lowering, 2 down, 3 retracting
extern int32_t flaps_state;         // 0 auto, 1 half, 2 full
extern int32_t speedbrake_state;    // 0 in, 1 extending, 2 out, 3 retracting
extern int32_t takeoff_control_surface_state; // 0 off, 1 deploying, 2 on, 3 retracting
extern int32_t aoa_stabiliser_state;          // 0 off, 1 switching on, 2 on, 3 switching off
extern int32_t wheelbrake_state;    // 0 off, 1 on
extern int32_t catapult_state;      // 0 off, 1 launch bar lowering, 2 hooked up, 3 launch

// The leg position, 1.0 up to 0 down; zeroed when the gear starts down.
extern double uc_main_angle;

// How long the switches' messages stay on the comms panel, in ticks, and their priorities.
constexpr int32_t control_message_life = 400;
constexpr int32_t control_message_priority = 2;
constexpr int32_t jammed_message_priority = 3;

// Landing gear.
void operate_skarn_landing_gear();
void switch_gear_up();   // only when down
void switch_gear_down(); // only when up
void set_gear_state(int32_t state);
int32_t get_gear_state();

// Arrestor hook.
void skarn_toggle_arrestor_hook();
void switch_hook_up();   // only when down
void switch_hook_down(); // only when up

// Flaps: the switch moves AUTO -> FULL -> HALF -> AUTO upward, the reverse downward.
void toggle_flap_switch_up();
void toggle_flap_switch_down();
void switch_flaps_auto();
void switch_flaps_full();
void switch_flaps_half();
int32_t get_flaps_state();

void skarn_toggle_speedbrake();
void skarn_toggle_takeoff_control_surfaces();
void skarn_toggle_aoa_stabiliser();
void skarn_toggle_wheelbrake();
int32_t get_wheelbrake_state();

// The catapult launch bar: lowers it, or in the hooked-up state asks for the launch; and the
// request to be put on the player's catapult from the deck.
void skarn_toggle_catapult();
void skarn_jump_to_catapult();

// The moving parts' angles, 32-bit binary angles, and their once-per-drawn-frame stepping,
// which advances the moving states.
extern int32_t uc_outer_doors_angle, uc_inner_doors_angle, spdbrk_angle, takeoff_control_surface_angle, ahook_angle;
extern double cat_link_angle;       // rad, 0 up .. 2.3562 down
void update_undercarriage();
void update_speedbrake();
void update_takeoff_control_surfaces();
void update_arrestor_hook();
void update_catapult_link();
// The inner gear doors' open angle: less with the large pod on station 2.
int32_t inner_doors_limit();
int32_t get_speedbrake_angle();
int32_t get_arrestor_hook_angle();

// The secondary controls' keys.
void register_user_drone_keys();

// Each simulation step: the tyres' touchdown check while the wheels meet the ground.
void handle_wheels_touching_ground();
// The touchdown effects of one wheel; none are made.
void draw_tire_smoke_and_play_touchdown_sample_check(int32_t wheel);

} // namespace skarn
