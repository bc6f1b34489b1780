// source/radar/agradar.h
#pragma once
#include <cstddef>
#include <cstdint>

namespace skarn {

struct drone_record;
struct ground_object_entry;

// ---- The air-to-ground radar --------------------------------------------------------------------
// MAP (stationary objects and the world's ground objects), SEA (ships) and GMT (moving ground
// targets): a beam whose bars centre on the depression angle of a point a third of the selected
// range ahead collects what it finds into the ground target file of 512 entries, which age out,
// and keeps current_target filled while a ground contact is designated. Angles as in the air
// radar (source/radar/aaradar.h).

struct ground_radar_data_record {
    int32_t half_width;
    int32_t width_degrees;              // whole degrees, for the page
    int32_t bars;
    int32_t tracking;                   // 1: the beam follows the current ground target (the page sets it)
    int32_t centre_azimuth;             // relative to the heading; cleared with the target
    int32_t centre_elevation;           // cleared with the target; not otherwise used
    int32_t reserved[2];
    int32_t optimum_elevation;          // relative to the pitch; the bars centre on it
    int32_t beam_half_width_azimuth;
    int32_t beam_half_width_elevation;
    int32_t range_nm;                   // the range shown; the beam always reaches 40 nm
    int32_t aging_time;
    int32_t beam_azimuth;
    int32_t beam_elevation;
    int32_t bar;
};
extern ground_radar_data_record ground_radar_data;

// One contact: a drone or a ground object, never both.
struct ground_radar_target_entry {
    int32_t position[3];
    int32_t shape;
    int32_t time_seen;
    int32_t time_first_seen;
    int32_t state;                      // 0 free, 1 tracked
    drone_record* drone;
    ground_object_entry* ground_object;
};
static_assert(offsetof(ground_radar_target_entry, state) == 24);     // the words before the pointers

constexpr int32_t ground_target_file_size = 512;
extern ground_radar_target_entry ground_radar_target_data[ground_target_file_size];
extern ground_radar_target_entry* current_ground_target_file;
// What the designated entry held when it was designated.
extern drone_record* current_ground_target_drone;
extern ground_object_entry* current_ground_target_ground_object;

// The beam's place: set at program start, kept between flights.
extern int32_t ag_beam_sweep_accumulator;
extern int32_t ag_beam_step;
extern int32_t ag_beam_previous_step;
extern int32_t ag_beam_previous_position[2];

// Makes the ground half active in the mode and sets the mode's defaults.
void select_ag_radar_mode(int32_t mode);
// MAP -> SEA -> GMT -> MAP; nothing in another mode.
void select_next_ag_radar_mode();
// The current mode's defaults (7-9; 11 keeps them), an empty file and no target; another mode
// is fatal.
void reset_ag_radar_parameters();
void make_target_current_ground_target(ground_radar_target_entry* entry);

// Each operating step: the sweep with its scans, then the current target's upkeep.
void scan_air_to_ground_radar();
void update_current_ag_target_details();
void trash_the_ag_radar_target_file();

// The parameter steps of the page's keys; a value off their lists stays as it is.
void increase_ag_radar_range();
void decrease_ag_radar_range();
void increase_ag_azimuth_range();
void increase_ag_bar_count();

// Internal steps, open to the tests.
void calculate_antenna_optimum_elevation();
void move_ag_radar_beam();
void scan_ag_radar_beam();
void add_target_to_ground_target_list(ground_radar_target_entry* record);
void add_target_to_ground_target_list_gnd_object(ground_radar_target_entry* record);
void prune_ag_radar_data();

} // namespace skarn
