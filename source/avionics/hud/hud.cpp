// source/avionics/hud/hud.cpp
#include "source/avionics/hud/hud.h"

#include "source/calllog.h"

namespace skarn {

int32_t aoa_indexer_state = 2;
int32_t hud_flash_25_value;
int32_t ew_mode;
int32_t hud_mode;
int32_t last_master_mode;

int32_t get_aircraft_master_mode()
{
    return hud_mode <= 0 ? 1 : hud_mode <= 4 ? 2 : 3;
}

void set_master_mode(int32_t mode)
{
    if (mode == last_master_mode)
        return;
    note_call("set_master_mode");
    last_master_mode = mode;
    hud_mode = mode == 2 ? 1 : mode == 3 ? 5 : 0;
}

int32_t hud_bomb_mode;
int32_t get_bomb_mode() { return hud_bomb_mode; }
void set_bomb_mode(int32_t mode) { hud_bomb_mode = mode; }
int32_t ccwr_guns_toggle;
int32_t get_ccwr_guns_mode() { return ccwr_guns_toggle; }
void set_ccwr_guns_mode(int32_t on) { ccwr_guns_toggle = on ? 1 : 0; }
int32_t harm_mode = 3;

void initialise_hud_display() { note_call("initialise_hud_display"); }
uint32_t hud_colour = 0x07E0;
void update_hud_prefs() { note_call("update_hud_prefs"); }

int32_t dim_controls;
int32_t weapon_shoot_cue_visible;

void adjust_hud_colour() { note_call("adjust_hud_colour"); }
void generate_hud_resolution_positions() { note_call("generate_hud_resolution_positions"); }
void draw_hud_display() { note_call("draw_hud_display"); }
// The monitors run every step: silent, so that the call log keeps the flight's events.
void monitor_guns_for_hud() {}
void monitor_peak_acceleration_for_hud() {}

int32_t cycle_hud_symbol_reject_switch(int32_t)
{
    note_call("cycle_hud_symbol_reject_switch");
    return 1;
}

int32_t toggle_altitude_modes(int32_t)
{
    note_call("toggle_altitude_modes");
    return 1;
}

void adjust_hud_brightness(int32_t) { note_call("adjust_hud_brightness"); }
void adjust_hud_hue(int32_t) { note_call("adjust_hud_hue"); }
void toggle_day_night_switch() { note_call("toggle_day_night_switch"); }
void reset_peak_acceleration() { note_call("reset_peak_acceleration"); }
int32_t get_hud_reject_level() { return 0; }

int32_t hud_altimeter_mode, hud_brt_switch_posn = 23, hud_hue_switch_posn;

} // namespace skarn
