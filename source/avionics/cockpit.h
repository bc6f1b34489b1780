// source/avionics/cockpit.h
#pragma once
#include <cstdint>

namespace skarn {

// The cockpit's resolution row 0-4 (the cockpit pictures and bitmap lists of one display size).
constexpr int32_t cockpit_modes = 5;
extern int32_t cockpit_mode;
void set_cockpit_mode(int32_t mode);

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
    flaps_full_light, flaps_half_light, flaps_warn_light, cockpit_lights,
};
extern int32_t cockpit_light_state[cockpit_lights];
extern int32_t cockpit_light_switches;
void toggle_gear_light_on();
void toggle_gear_light_off();
void toggle_bar_green_light_off();
void toggle_bar_red_light_off();
void toggle_flaps_full_light_on();
void toggle_flaps_full_light_off();
void toggle_flaps_half_light_on();
void toggle_flaps_half_light_off();
void toggle_flaps_warn_light_on();
void toggle_flaps_warn_light_off();
// Every light redrawn from its state.
void restore_all_lights();
// Marks one of the 48 switches for redraw; until the cockpit pictures draw them the marks
// are kept, bit n for switch n.
void redraw_cockpit_switch(int32_t index);
extern uint64_t cockpit_switches_to_redraw;
// The lamp test: every light shown lit, their states kept (restore_all_lights ends it).
void flash_all_lights_on();
extern int32_t lamp_test_on;
// Set when the master caution is turned off while the fuel is low: silences the low-fuel tone.
extern int32_t low_fuel_warning_reset;
// The flight values the displays show; only the bingo level is kept until the displays exist.
struct cockpit_display_record {
    double bingo_fuel_level;            // lb
};
extern cockpit_display_record cockpit_display_values;
// The player's carrier landing clearance.
extern int32_t carrier_landing_clearance;

} // namespace skarn
