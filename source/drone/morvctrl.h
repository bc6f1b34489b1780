// source/drone/morvctrl.h
#pragma once
#include <cstdint>

namespace skarn {

// The player aircraft's switches, moved by the pilot and the automatic systems alike.
extern int32_t uc_state;            // 0 up, 1 doors opening, 2 legs lowering, 3 down, 4 raising, 5 doors closing
extern int32_t arrestor_hook_state; // 0 up, 1 lowering, 2 down, 3 retracting
extern int32_t flaps_state;         // 0 auto, 1 half, 2 full
extern int32_t speedbrake_state;    // 0 in, 1 extending, 2 out, 3 retracting
extern int32_t wheelbrake_state;    // 0 off, 1 on
extern int32_t catapult_state;      // 0 off, 1 launch bar lowering, 2 hooked up, 3 launch

void set_gear_state(int32_t state);
int32_t get_gear_state();
// The speed brake's angle, a binary angle.
int32_t get_speedbrake_angle();
// AUTO -> HALF -> FULL -> AUTO downward, the reverse upward.
void toggle_flap_switch_up();
void toggle_flap_switch_down();
// The pilot's switch operations the automatic gear and flaps use.
void switch_gear_up();
void switch_flaps_auto();
// The take-off control-surface setting: 0 off, 2 on.
extern int32_t takeoff_control_surface_state;
void skarn_toggle_takeoff_control_surfaces();

// The player aircraft's controls.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void register_user_drone_keys();
void handle_wheels_touching_ground();

} // namespace skarn
