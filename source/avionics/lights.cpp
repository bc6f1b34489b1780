// source/avionics/lights.cpp
#include "source/avionics/lights.h"

#include "source/calllog.h"

namespace skarn {

void initialise_cockpit_lights() { note_call("initialise_cockpit_lights"); }
void turn_all_lights_off() { note_call("turn_all_lights_off"); }

int32_t cockpit_light_state[cockpit_lights];
int32_t cockpit_light_switches;

static void switch_light(cockpit_light light, int32_t on)
{
    cockpit_light_state[light] = on;
    cockpit_light_switches++;
}

void toggle_gear_light_on() { switch_light(gear_light, 1); }
void toggle_gear_light_off() { switch_light(gear_light, 0); }
void toggle_hook_light_on() { switch_light(hook_light, 1); }
void toggle_hook_light_off() { switch_light(hook_light, 0); }
void toggle_speedbrake_light_on() { switch_light(speedbrake_light, 1); }
void toggle_speedbrake_light_off() { switch_light(speedbrake_light, 0); }
void toggle_wheelbrake_light_on() { switch_light(wheelbrake_light, 1); }
void toggle_wheelbrake_light_off() { switch_light(wheelbrake_light, 0); }
void toggle_bar_green_light_on() { switch_light(bar_green_light, 1); }
void toggle_bar_green_light_off() { switch_light(bar_green_light, 0); }
void toggle_bar_red_light_off() { switch_light(bar_red_light, 0); }
void toggle_bar_red_light_on() { switch_light(bar_red_light, 1); }
void toggle_nose_gear_light(int32_t on) { switch_light(nose_gear_light, on); }
void toggle_left_gear_light(int32_t on) { switch_light(left_gear_light, on); }
void toggle_right_gear_light(int32_t on) { switch_light(right_gear_light, on); }
void toggle_master_caution_light_on() { switch_light(master_caution_light, 1); }
void toggle_master_caution_light_off() { switch_light(master_caution_light, 0); }
void toggle_lock_light_on() { switch_light(lock_light, 1); }
void toggle_lock_light_off() { switch_light(lock_light, 0); }
void toggle_shoot_light_on() { switch_light(shoot_light, 1); }
void toggle_shoot_light_off() { switch_light(shoot_light, 0); }
void update_cockpit_lights() { note_call("update_cockpit_lights"); }

void toggle_flaps_full_light_on() { switch_light(flaps_full_light, 1); }
void toggle_flaps_full_light_off() { switch_light(flaps_full_light, 0); }
void toggle_flaps_half_light_on() { switch_light(flaps_half_light, 1); }
void toggle_flaps_half_light_off() { switch_light(flaps_half_light, 0); }
void toggle_flaps_warn_light_on() { switch_light(flaps_warn_light, 1); }
void toggle_flaps_warn_light_off() { switch_light(flaps_warn_light, 0); }
void toggle_left_fire_light_on() { switch_light(left_fire_light, 1); }
void toggle_left_fire_light_off() { switch_light(left_fire_light, 0); }
void toggle_right_fire_light_on() { switch_light(right_fire_light, 1); }
void toggle_right_fire_light_off() { switch_light(right_fire_light, 0); }
void toggle_apu_fire_light_on() { switch_light(apu_fire_light, 1); }
void toggle_apu_fire_light_off() { switch_light(apu_fire_light, 0); }
void toggle_l_bleed_light_on() { switch_light(left_bleed_light, 1); }
void toggle_r_bleed_light_on() { switch_light(right_bleed_light, 1); }
int32_t lamp_test_on;

void restore_all_lights() { lamp_test_on = 0; }
void flash_all_lights_on() { lamp_test_on = 1; }

} // namespace skarn
