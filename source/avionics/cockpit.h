// source/avionics/cockpit.h
#pragma once
#include <cstdint>

// The cockpit pictures and the panoramic cockpit, for their callers.
#include "source/avionics/loadcg.h"
#include "source/avionics/vcockpit.h"

namespace skarn {

// The cockpit's resolution row 0-4 (the cockpit pictures and bitmap lists of one display size).
constexpr int32_t cockpit_modes = cockpit_resolution_rows;
extern int32_t cockpit_mode;
void set_cockpit_mode(int32_t mode);
// The virtual cockpit's look presets, set up at start-up.
void init_virtual_cockpit_view_modes();

extern int32_t disable_pnvs_blinding;   // 1: the night-vision sight does not blind
extern int32_t extended_talkdown;

// The virtual cockpit's parts the player shows.
extern int32_t vcockpit_hud_on, vcockpit_lddi_on, vcockpit_rddi_on, vcockpit_ufc_on, vcockpit_ifei_on,
    vcockpit_mpcd_on, vcockpit_ahorizon_on, vcockpit_compass_on;
extern int32_t vcockpit_invert_mouse;

// ---- Cockpit lights ----------------------------------------------------------------------------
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
// The launch-bar switch, 0 up, 1 down.
extern int32_t LAUNCH_BAR_Position;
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
// Marks one of the 48 switches for redraw; until the cockpit pictures draw them the marks
// are kept, bit n for switch n.
void redraw_cockpit_switch(int32_t index);
extern uint64_t cockpit_switches_to_redraw;
// The lamp test: every light shown lit, their states kept (restore_all_lights ends it).
void flash_all_lights_on();
extern int32_t lamp_test_on;
// The player's carrier landing clearance.
extern int32_t carrier_landing_clearance;
// The extended talk-down, enabled when the landing clearance is granted.
extern int32_t enable_extended_talkdown;
// Set when the player's carrier landing ends (the clearance cancelled); the deck control clears
// it when it ends the deck's landing.
extern int32_t carrier_data_landing_reset;

// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).


// The stage of the autoland film sequence.
extern int32_t cool_movie_sequence_stage;

void UpdateAHorizonColour();
void redraw_all_switches();

void turn_all_lights_off();
void initialise_cockpit_dials();

} // namespace skarn
