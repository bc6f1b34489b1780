// source/avionics/cockpit.h
#pragma once
#include <cstdint>

namespace skarn {

struct screen_record;

// The cockpit's resolution row 0-4 (the cockpit pictures and bitmap lists of one display size).
constexpr int32_t cockpit_modes = 5;
extern int32_t cockpit_mode;
void set_cockpit_mode(int32_t mode);
// The cockpit graphics and the virtual cockpit's look presets, loaded at start-up.
void load_virtual_cockpit();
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
    left_bleed_light, right_bleed_light, nose_gear_light, left_gear_light, right_gear_light, cockpit_lights,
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
// The player's carrier landing clearance.
extern int32_t carrier_landing_clearance;
// The extended talk-down, enabled when the landing clearance is granted.
extern int32_t enable_extended_talkdown;
// Set when the player's carrier landing ends (the clearance cancelled); the deck control clears
// it when it ends the deck's landing.
extern int32_t carrier_data_landing_reset;

// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
// The cockpit screen's size, from the cockpit mode's row.
extern int32_t cockpit_screen_w, cockpit_screen_h;
constexpr int32_t cockpit_screen_sizes[cockpit_modes][2] = {
    {640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 960}};

// The flight values the displays show.
struct cockpit_display_values_record {
    int32_t word[3];
    uint32_t heading, pitch, roll;      // binary angles from the flight model
    double radar_altitude;
    double vertical_speed;
    double airspeed;
    int32_t wheels_down;
    int32_t atc_speed;                  // knots, written by the autothrottle
    int32_t altitude_readout;           // feet, written by the pitch autopilot
    double bingo_fuel_level;            // pounds
};
extern cockpit_display_values_record cockpit_display_values;

// The stage of the autoland film sequence.
extern int32_t cool_movie_sequence_stage;

// The day and night cockpit pictures (24-bit) and their mix.
extern uint8_t* day_cockpit;
extern uint8_t* night_cockpit;
extern uint8_t* composite_cockpit;
// The pictures' size (0 until the cockpit pictures are loaded) and the panorama screen that
// receives the mix (none until then).
extern int32_t cockpit_bitmap_w, cockpit_bitmap_h;
extern screen_record* pilots_panoramic_cockpit;
void SetupComposite(uint8_t* day, uint8_t* night, uint8_t* composite, float day_share, int32_t width, int32_t height);
void NextCompositeScan();
void FinishComposite();
int32_t CompositeDone();
void CreateLightsComposite();
void UpdateAHorizonColour();
void redraw_all_switches();

// Starts a cockpit shake from the start to the end power (pixels) over the duration (ticks), the
// x fraction scaling the sideways part; with powers 0 it stops any shake. Until the panorama
// shakes, each call is noted with its values.
void wobble_cockpit_now(int32_t start_power, int32_t end_power, int32_t duration, double x_fraction = 1.0);
// A line centred across the cockpit screen a quarter of the way down, in the current font.
void do_info_text(const char* text, int32_t colour);
// The line over the whole cockpit screen of the back buffer in the 5 x 9 RGB font; 0 when the
// back buffer cannot be locked.
int32_t draw_info_text_on_back_buffer(const char* text, int32_t colour);
// The end-mission question on the back buffer.
void display_quit_yn_graphics();
void turn_all_lights_off();
void initialise_cockpit_dials();
void initialise_virtual_cockpit();
void reset_virtual_cockpit();
void draw_virtual_cockpit();
void deinitialise_cockpits();
void register_cockpit_keys();
void draw_accelerated_time();

} // namespace skarn
