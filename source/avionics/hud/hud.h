// source/avionics/hud/hud.h
#pragma once
#include <cstdint>

#include "library/graphics/font.h"

namespace skarn {

// The head-up display's frame: its rectangle on the cockpit screen, its own window, the flight
// start, the frame's drawing sequence, the failure flicker, brightness and hue, the flash timers
// every symbol shares, the declutter and altimeter switches, the peak g and the steering state,
// and the symbology mode with the master mode it gives.
//
// HUD units: every symbol is drawn in a window from -16.0 to +16.0 across and -12.8 to +12.8 up,
// 16.16 fixed point (1.0 = 65,536), (0, 0) at the centre of the glass and y growing upwards.
constexpr int32_t hud_unit = 65536;
constexpr int32_t hud_window_x_max = 16 * hud_unit;           // 1,048,576
constexpr int32_t hud_window_y_max = 838860;                  // 12.8

// The glass in panoramic-cockpit pixels, given for 640 x 480 and scaled once a run by the
// cockpit multiplier (generate_hud_resolution_positions).
struct hud_rectangle {
    int32_t x, y, width, height;
};
extern hud_rectangle hud_viewport;
constexpr hud_rectangle hud_viewport_640 = {528, 103, 223, 180};
void generate_hud_resolution_positions();

// ---- State (set by initialise_hud_display unless said) -------------------------------------------
// The symbology mode 0-25 (0 navigation, 1-4 air, 5 and above ground) and the one chosen last,
// which tells AIR from GROUND while no weapon is selected.
extern int32_t hud_mode;
extern int32_t last_hud_mode;
// The master mode last set by set_master_mode (0 none, 1 NAV, 2 AIR, 3 GROUND).
extern int32_t last_master_mode;
// The bomb steering sub-mode and the gun-mode toggle the weapons read; only their setters,
// which nothing calls, change them.
extern int32_t hud_bomb_mode;
extern int32_t ccwr_guns_toggle;
// Declutter level 0, 1, 2; the altimeter (0 radar, 1 barometric); the marker mode of NAV.
extern int32_t symbol_reject_switch;
extern int32_t hud_altimeter_mode;
extern int32_t velocity_vector_mode;
// The brightness knob 0-48 and the hue knob 0-84, kept as the preferences "HUD Brightness"
// and "HUD Hue".
extern int32_t hud_brt_switch_posn;
extern int32_t hud_hue_switch_posn;
// The 16-bit colour of every HUD symbol and text (in view 21, for the frame, its 1-5-5-5 form
// with the top bit).
extern uint32_t hud_colour;
// Night dimming of the cockpit lighting, set by the day/night switches; adjust_hud_colour
// applies it.
extern int32_t dim_controls;
// The HUD shows symbology: brightness above 0, toggled by the failure flicker.
extern uint8_t hud_on;
// 0 working, 1 dead, 2 flickering; the clock time of the next flicker toggle.
extern int32_t hud_damage_setting;
extern int32_t hud_damage_timer;
// The slow flash (toggles after more than 100 ticks) and the fast one (after more than 40),
// the fast one also read by the undercarriage.
extern int32_t flash_value, flash_timer;
extern int32_t hud_flash_25_value, hud_flash_25_timer;
// Some part of the glass is on screen this frame.
extern int32_t pilots_hud_visible;
// The steering words.
enum : int32_t {
    steer_waypoint = 0,
    steer_target = 1,
    steer_waypoint_course = 2,
    steer_tacan_course = 3,
    steer_ils = 4,
    steer_unused = 5,
    steer_data_link_vector = 6,
    steer_data_link_carrier = 7,
    steer_selected_course = 8,          // degrees
    hud_steering_words = 9,
};
extern int32_t hud_steering_mode[hud_steering_words];
// The largest g load seen and whether one is held.
extern double peak_acceleration_value;
extern int32_t peak_acceleration_set;
// The 5 x 9 and 3 x 5 colour fonts.
extern const text_font* large_hud_font;
extern const text_font* small_hud_font;
// The pitch ladder's reference: 0 at the waterline, 1 sliding to it, 2 sliding to the marker,
// 3 at the marker; the slide's end time.
extern int32_t vv_reference_status, vv_slide_time;
// The landing flags.
extern int32_t ils_loc_out_of_range, ils_gld_out_of_range, glide_slope_invalid;
// The localiser stage: 1 between 5 and 20 degrees off inside 16 nm, else 0.
extern int32_t ils_stage;
// The HARM launch mode the HARM and stores pages write: 2 self-protect, 0 target of
// opportunity, 1 pre-briefed, 3 no HARM.
extern int32_t harm_mode;
// The "Waypoint HUD Data" preference is waypoint_hud_data (source/avionics/mfd/displays.h).
// The angle-of-attack indexer, 0..4: 2 on speed, below 2 too high, above 2 too low; the landing
// symbology (hudland.h) computes it each frame while ILS steering is on.
extern int32_t aoa_indexer_state;
// The shoot cue was drawn this frame.
extern int32_t weapon_shoot_cue_visible;

// ---- Flight start, frame, flight end ---------------------------------------------------------------
void initialise_hud_display();
// The whole HUD once a drawn frame in views 0 and 21.
void draw_hud_display();
// Writes "HUD Brightness" and "HUD Hue".
void update_hud_prefs();

// The steps of the frame, each its own entry for the tests.
void update_hud_mode();
void update_hud_steering_mode();
void update_flash_value();
void set_hud_viewport_and_window();
void calculate_pilots_viewport_and_window();

// ---- Modes ----------------------------------------------------------------------------------------
// 1 NAV for hud_mode 0, 2 AIR for 1-4, 3 GROUND for 5 and above.
int32_t get_aircraft_master_mode();
// A new master mode (1 NAV, 2 AIR, 3 GROUND) gives its symbology mode, its message and its
// radar mode, and drops the weapon (AIR and GROUND keep the gun); the same mode again does
// nothing.
void set_master_mode(int32_t mode);
// Page Up AIR (NAV when AIR is on), Page Down GROUND (NAV when GROUND is on), End NAV.
int32_t key_select_master_mode(int32_t key_code);
int32_t get_bomb_mode();
void set_bomb_mode(int32_t mode);
int32_t get_ccwr_guns_mode();
void set_ccwr_guns_mode(int32_t value);

// ---- Controls ---------------------------------------------------------------------------------------
// The declutter (Ctrl+H) and altimeter (Shift+H) keys.
int32_t cycle_hud_symbol_reject_switch(int32_t key_code);
int32_t toggle_altitude_modes(int32_t key_code);
int32_t get_hud_reject_level();
// The knobs: direction 1 down, 2 up, 0 only recompute.
void adjust_hud_brightness(int32_t direction);
void adjust_hud_hue(int32_t direction);
// hud_colour from the knobs, the night dimming and the goggles.
void adjust_hud_colour();
// Cycles hud_colour through 1, 208, 223 and back to 1; nothing calls it.
void change_hud_contrast();
// The cockpit's day/night switch: flips the day/night switches.
void toggle_day_night_switch();

// ---- The step's monitors --------------------------------------------------------------------------
void monitor_peak_acceleration_for_hud();
void reset_peak_acceleration();
// Does nothing (the air-to-air cues' own).
void monitor_guns_for_hud();

} // namespace skarn
