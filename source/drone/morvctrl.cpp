// source/drone/morvctrl.cpp
#include "source/drone/morvctrl.h"
#include "source/calllog.h"

namespace skarn {

int32_t uc_state;
int32_t arrestor_hook_state;
int32_t flaps_state;
int32_t speedbrake_state;
int32_t wheelbrake_state;
int32_t catapult_state;

void set_gear_state(int32_t state) { uc_state = state; }
int32_t get_gear_state() { return uc_state; }
// The speed brake is not animated yet: it stays in.
int32_t get_speedbrake_angle() { return 0; }
void toggle_flap_switch_up() { flaps_state = (flaps_state + 2) % 3; }
void toggle_flap_switch_down() { flaps_state = (flaps_state + 1) % 3; }

void register_user_drone_keys() { note_call("register_user_drone_keys"); }
void handle_wheels_touching_ground() { note_call("handle_wheels_touching_ground"); }

// The switches move at once until their animation is built.
int32_t takeoff_control_surface_state;
void switch_gear_up() { uc_state = 0; }
void switch_flaps_auto() { flaps_state = 0; }
void skarn_toggle_takeoff_control_surfaces() { takeoff_control_surface_state = takeoff_control_surface_state ? 0 : 2; }

} // namespace skarn
