// source/avionics/mfd/agradar.h
#pragma once
#include <cstdint>

#include "source/avionics/mfd/mfddraw.h"
#include "source/avionics/mfd/mfdkeys.h"

namespace skarn {

struct drone_record;
struct ground_object_entry;
struct ground_radar_target_entry;

// ---- The air-to-ground radar page ---------------------------------------------------------------
// Modes 7-9 of the radar page: a 120-degree sector scope, heading up with its apex at the bottom
// centre, of the ground target file; the tracked target with its track status; in MAP the
// ground-mapping picture (source/avionics/mfd/gmapping.h) under the sweep. Mission targets and,
// on Defence Suppression and Escort Cover, enemy radar sites are priority contacts: drawn yellow,
// picked first by pointing, and stepped through with Ctrl+D. Positions are in the symbology
// window of the radar page.

constexpr int32_t ag_radar_page_keys = 14;
enum : int32_t {
    ag_bar_key = 0,                 // never placed
    ag_freeze_key = 1,              // never placed
    ag_track_key = 2,
    ag_range_up_key = 3,
    ag_range_down_key = 4,
    ag_terrain_key = 5,             // TER: boxed while the picture is painted
    ag_reset_key = 6,
    ag_silent_key = 7,              // never placed
    ag_azimuth_key = 8,
    ag_menu_key = 9,
    ag_declutter_key = 10,
    ag_declutter1_key = 11,
    ag_mode_key = 12,               // the mode's name is printed beside it by the frame
    ag_air_key = 13,
};
extern mfd_key mfd_ag_button_data[ag_radar_page_keys];
extern mfd_key_set mfd_ag_button_set;     // shared by both displays

extern int32_t ag_radar_mfd_declutter;     // 0 or 1
extern int32_t current_index_through_ground_radar_targets;
// The pilot pointed at the scope since the last symbology frame, and where (16.16 units).
extern int32_t ag_target_select, ag_target_select_x, ag_target_select_y;
// Game-clock tick at which the pilot calls out a picked mission target; 0 none.
extern int32_t ag_target_call_time;
extern int32_t ag_grid_first_time;

// One contact symbol of the frame, with what its entry showed when it was buffered.
struct ag_radar_symbol {
    int32_t time_seen;
    int32_t x, y;                   // 16.16 window units
    ground_radar_target_entry* entry;
    drone_record* drone;
    ground_object_entry* ground_object;
};
constexpr int32_t ag_radar_symbol_buffer_size = 512;
constexpr int32_t ag_priority_symbol_limit = 500;
extern ag_radar_symbol buffered_ag_radar_symbols[ag_radar_symbol_buffer_size];
extern int32_t buffered_ag_radar_symbols_count;
// The count of the last drawn frame: the next-target key walks those symbols.
extern int32_t buffered_ag_radar_symbols_count_backup;

struct ag_priority_symbol {
    int32_t x, y;
    int32_t time_seen;
};
extern ag_priority_symbol ag_priority_symbols[ag_priority_symbol_limit];
extern int32_t ag_priority_symbols_count;

// Flight start: declutter 0, MENU, DCLTR and the mode key, tracking off, the pointer handler, the
// next-target cycle, the last frame's symbols, the pointing and the pending call-out cleared.
void initialise_ag_radar_mfd();
// Called by the radar page in this order; the symbology in the window over the inner area.
void draw_ag_radar_key_set(int32_t side);
void draw_ag_radar_text();
void draw_ag_radar_symbology(const mfd_viewport& area);
// Nothing: the MAP mode's symbology is the search symbology.
void draw_ag_map_radar_symbology();

void handle_mfd_ag_radar_button_press(mfd_key* key);
// Pixels from the display screen's top-left corner, as on the air page.
void ground_radar_mouse_handler(int32_t x, int32_t y, int32_t buttons);
// Ctrl+D: the next priority contact of the last drawn frame, in file order, becomes the target.
void toggle_next_ground_target();

// The contact is a mission target (its drone's kill-success flag, its ground object's flag 12).
int32_t ag_mission_target(const drone_record* drone, const ground_object_entry* object);
// A mission target, or an enemy SAM or AAA site while the player flies Defence Suppression or
// Escort Cover.
int32_t ag_priority_contact(const drone_record* drone, const ground_object_entry* object);
// Sector place of a world position: 0 beyond 60 degrees either side of the heading.
int32_t ag_sector_position(const int32_t position[3], int32_t* x, int32_t* y);

// Drawing pieces.
void draw_ag_sea_or_gmt_radar_symbology();
void draw_ag_sea_or_gmt_tracking_radar_symbology();
void check_ag_auto_range();
void draw_ag_target_symbol_to_buffer(int32_t x, int32_t y, ground_radar_target_entry* entry);
int qsort_ag_target_symbol(const void* a, const void* b);
void sort_ag_target_symbol_buffer();
void flush_ag_target_symbol_buffer_to_screen();
void draw_and_mask_ag_radar_grid_lines(int32_t mask);
void draw_ag_b_sweep_line(int32_t azimuth);
// The sweep line's outer radius (16.16) at the beam azimuth.
int32_t ag_sweep_line_length(int32_t azimuth);
// The optimum elevation symbol's y for an elevation relative to the pitch; limited is set at or
// beyond 60 degrees, where the symbol stays at the limit and blinks.
int32_t ag_optimum_elevation_symbol_y(int32_t elevation, int32_t* limited);
void display_target_track_status(const ground_radar_target_entry* entry);
void draw_antenna_optimum_elevation_symbol();

// The grid's geometry (16.16, about the apex): spoke ends at -60, -30, 0, 30, 60 degrees and the
// four arcs' 13 points each, built on the first grid drawn.
struct ag_grid_point {
    int32_t x, y;
};
extern ag_grid_point ag_grid_spokes[5][2];
extern ag_grid_point ag_grid_arcs[4][13];

} // namespace skarn
