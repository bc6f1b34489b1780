// source/avionics/mfd/aaradar_page.h
#pragma once
#include <cstdint>

#include "source/avionics/mfd/mfdkeys.h"

namespace skarn {

struct mfd_key_set;
struct radar_target_entry;

// ---- The air-to-air radar page ------------------------------------------------------------------
// Modes 0-6 of the radar page: a B-scope of the air target file (azimuth across, range or closing
// speed up), the track-while-scan ranks, the single-target track with its launch markers,
// closure and altitude cues, the identification read-outs and nineteen keys that drive the air
// radar. Positions are in the symbology window of the radar page.

constexpr int32_t aa_radar_page_keys = 19;
enum : int32_t {
    aa_bar_key = 0,
    aa_bar_dead_key = 1,            // takes button 0 in the acquisition modes
    aa_erase_key = 2,
    aa_aging_key = 3,
    aa_range_up_key = 4,
    aa_range_down_key = 5,
    aa_auto_key = 6,
    aa_reset_key = 7,
    aa_nctr_key = 8,
    aa_azimuth_key = 9,
    aa_azimuth_dead_key = 10,       // takes button 11 in the acquisition modes
    aa_menu_key = 11,
    aa_declutter_key = 12,
    aa_declutter1_key = 13,
    aa_declutter2_key = 14,
    aa_manual_mode_key = 15,        // labelled with the manual mode's name
    aa_auto_mode_key = 16,          // labelled with the automatic mode's name
    aa_aacq_key = 17,
    aa_surface_key = 18,
};
extern mfd_key mfd_aa_button_data[aa_radar_page_keys];
extern mfd_key_set mfd_aa_button_set;     // shared by both displays

extern int32_t aa_radar_mfd_declutter;     // 0, 1 or 2
extern int32_t aacq_enabled;               // automatic acquisition on
extern int32_t iff_enabled;                // the IFF read-out is on
extern int32_t nctr_mode;                  // 0 idle, 1 acquiring, 2 identified, 3 failed
extern int32_t nctr_range;                 // whole nm to the target at the request
extern int32_t nctr_processing_time;       // fast_clock ticks the identification takes
extern int32_t nctr_finish_acq_time;       // fast_clock tick at which it ends
// The pilot pointed at the scope since the last symbology frame, and where (16.16 units).
extern int32_t target_select, target_select_x, target_select_y;
extern int32_t aa_key_set_last_status;     // current_radar_status when the set was last built

// One contact symbol waiting to be drawn this frame.
struct aa_radar_symbol {
    int32_t time_seen;
    int32_t x, y;                   // 16.16 window units
    int32_t kind;                   // 999 plain, the TWS rank, 0 the STT target
    radar_target_entry* entry;
};
constexpr int32_t aa_radar_symbol_buffer_size = 128;
constexpr int32_t aa_plain_contact = 999;
extern aa_radar_symbol buffered_aa_radar_symbols[aa_radar_symbol_buffer_size];
extern int32_t buffered_aa_radar_symbols_count;

// Flight start: declutter 0, MENU, DCLTR and the manual mode key, the pointer handler, the IFF
// read-out by the preference and the IFF fault, automatic acquisition off.
void initialise_aa_radar_mfd();
// Called by the radar page in this order.
void draw_aa_radar_key_set(int32_t side);
void draw_aa_radar_text();
void draw_aa_radar_symbology();

void handle_mfd_aa_radar_button_press(mfd_key* key);
// Pixels from the display screen's top-left corner; every call points, the buttons are not read.
void air_radar_mouse_handler(int32_t x, int32_t y, int32_t buttons);
// The pointer's place in the symbology window; 1 when it lies within the window.
int32_t radar_page_pointer_position(int32_t x, int32_t y, int32_t* window_x, int32_t* window_y);
// Flips aacq_enabled; the AACQ key is boxed while it is on.
void toggle_aacq_mode();
// Starts an identification of the current target (posts "NCTR FAIL" with the NCTR fault).
void process_nctr_button_press();

// B-scope place of a world position: 0 when it lies beyond 70 degrees either side of the nose.
// The y is by range, or by closing speed in VS.
int32_t aa_bscope_position(const int32_t position[3], int32_t closing_speed, int32_t* x, int32_t* y);

// Drawing pieces.
void draw_target_aging_readout();
void draw_aa_rws_radar_symbology();
void draw_aa_tws_radar_symbology();
void draw_aa_vs_radar_symbology();
void draw_aa_stt_radar_symbology();
void draw_aa_target_symbol_to_buffer(int32_t x, int32_t y, int32_t kind, radar_target_entry* entry);
int qsort_aa_target_symbol(const void* a, const void* b);
void sort_aa_target_symbol_buffer();
void flush_aa_target_symbol_buffer_to_screen();
void draw_aa_weapon_radar_overlay();
void draw_aa_weapon_launch_range_markers();
void draw_shoot_cue();
void draw_aa_radar_grid_lines();
void draw_aa_b_sweep_line(int32_t azimuth);
void display_current_weapon_type();
void display_range_and_vc_caret(radar_target_entry* entry);
void display_differential_altitude_cue(radar_target_entry* entry);
void display_target_id();
void draw_iff_symbology();

} // namespace skarn
