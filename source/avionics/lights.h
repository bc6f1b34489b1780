// source/avionics/lights.h
#pragma once

#include <cstdint>

namespace skarn {

// The cockpit lights.
// Each toggle switches one light. Until the cockpit pictures draw them, each light's state and
// the count of switchings are kept.
enum cockpit_light : int32_t {
    gear_light, hook_light, speedbrake_light, wheelbrake_light, bar_green_light, bar_red_light,
    flaps_full_light, flaps_half_light, flaps_warn_light, left_fire_light, right_fire_light, apu_fire_light,
    left_bleed_light, right_bleed_light, nose_gear_light, left_gear_light, right_gear_light, master_caution_light,
    lock_light, shoot_light, cockpit_lights,
};
extern int32_t cockpit_light_state[cockpit_lights];
extern int32_t cockpit_light_switches;
void toggle_gear_light_on();
void toggle_gear_light_off();
void toggle_hook_light_on();
void toggle_hook_light_off();
void toggle_speedbrake_light_on();
void toggle_speedbrake_light_off();
void toggle_wheelbrake_light_on();
void toggle_wheelbrake_light_off();
void toggle_bar_green_light_on();
void toggle_bar_green_light_off();
void toggle_bar_red_light_on();
void toggle_bar_red_light_off();
// The three gear-position lights: nose, left, right.
void toggle_nose_gear_light(int32_t on);
void toggle_left_gear_light(int32_t on);
void toggle_right_gear_light(int32_t on);
void toggle_flaps_full_light_on();
void toggle_flaps_full_light_off();
void toggle_flaps_half_light_on();
void toggle_flaps_half_light_off();
void toggle_flaps_warn_light_on();
void toggle_flaps_warn_light_off();
void toggle_left_fire_light_on();
void toggle_left_fire_light_off();
void toggle_right_fire_light_on();
void toggle_right_fire_light_off();
void toggle_apu_fire_light_on();
void toggle_apu_fire_light_off();
void toggle_l_bleed_light_on();
void toggle_r_bleed_light_on();
void toggle_master_caution_light_on();
void toggle_master_caution_light_off();
void toggle_lock_light_on();
void toggle_lock_light_off();
void toggle_shoot_light_on();
void toggle_shoot_light_off();
// Once per drawn frame the lights' queue is drained; nothing is drawn until the pictures are.
void update_cockpit_lights();
// Every light redrawn from its state.
void restore_all_lights();
// The lamp test: every light shown lit, their states kept (restore_all_lights ends it).
void flash_all_lights_on();
extern int32_t lamp_test_on;
// Start-up set-up of the lights' pictures, and every light switched off.
void initialise_cockpit_lights();
void turn_all_lights_off();

} // namespace skarn
