// source/avionics/hud/hud.h
#pragma once
#include <cstdint>

namespace skarn {

// The head-up display.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void initialise_hud_display();
void update_hud_prefs();
// The angle-of-attack indexer, 0..4: 2 on speed, below 2 too high, above 2 too low. Until the
// display computes it the flight's set-up (or a test) sets it.
extern int32_t aoa_indexer_state;
// The display's 25-tick flash, 0 or 1; the radar warning display's mode.
extern int32_t hud_flash_25_value;
extern int32_t ew_mode;

// The symbology mode (0 navigation, 1-4 air, 5 and above ground) and the master mode it gives:
// 1 NAV for 0, 2 AIR for 1-4, 3 GROUND for 5 and above.
extern int32_t hud_mode;
int32_t get_aircraft_master_mode();
// The master mode last set (0 none, 1 NAV, 2 AIR, 3 GROUND). Until the display chooses its
// modes, setting a new master mode gives its first symbology mode (0, 1 or 5); the same mode
// again changes nothing.
extern int32_t last_master_mode;
void set_master_mode(int32_t mode);
// The display over the 3D world in the front view, and its colour as a display pixel (the
// glass's tint). Until the display draws, it only notes its call and the colour is green.
void draw_hud_display();
extern uint32_t hud_colour;
// The bomb delivery mode the HUD computes for (1 level and dive, 2 loft, else none) and the
// computed-gun toggle. Until the display chooses them they are only stored.
extern int32_t hud_bomb_mode;
int32_t get_bomb_mode();
void set_bomb_mode(int32_t mode);
extern int32_t ccwr_guns_toggle;
int32_t get_ccwr_guns_mode();
void set_ccwr_guns_mode(int32_t on);
// The HARM launch mode: 2 self-protect, 0 target of opportunity, 1 pre-briefed, 3 no HARM.
extern int32_t harm_mode;

// The HUD's dimmed (night) colours, 1 at night; adjust_hud_colour applies them.
extern int32_t dim_controls;
void adjust_hud_colour();
// The shoot cue is on show.
extern int32_t weapon_shoot_cue_visible;
void generate_hud_resolution_positions();
void draw_hud_display();
// The step's monitors; they note nothing.
void monitor_guns_for_hud();
void monitor_peak_acceleration_for_hud();

// The HUD's controls: the declutter (Ctrl+H) and altimeter (Shift+H) keys, the brightness and
// hue knobs (direction 1 down, 2 up, 0 only recompute), the day/night switch, the held peak g
// and the declutter level the switch drawing reads. Until the display is built each notes its
// call and the level is 0.
int32_t cycle_hud_symbol_reject_switch(int32_t key_code);
int32_t toggle_altitude_modes(int32_t key_code);
void adjust_hud_brightness(int32_t direction);
void adjust_hud_hue(int32_t direction);
void toggle_day_night_switch();
void reset_peak_acceleration();
int32_t get_hud_reject_level();

// The knobs and the altimeter switch the cockpit switches show: the altimeter source (0 radar,
// 1 barometric), the brightness knob 0-48 (23 at start) and the hue knob 0-84 (0). Until the
// display is built they are only kept.
extern int32_t hud_altimeter_mode, hud_brt_switch_posn, hud_hue_switch_posn;

} // namespace skarn
