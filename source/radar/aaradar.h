// source/radar/aaradar.h
#pragma once
#include <cstddef>
#include <cstdint>

#include "source/radar/radar.h"      // the mode numbers
#include "source/radar/scanvol.h"    // world_units_per_nm

namespace skarn {

struct drone_record;
struct object_3d_instance;

// ---- The air-to-air radar -----------------------------------------------------------------------
// A narrow beam sweeps the scan volume of the mode; what it sees goes into the air target file
// of 128 contacts, which age out; track-while-scan ranks them; the current air target keeps
// current_target filled while it is tracked. Angles are binary angles (library/maths/trig.h)
// held as signed words: relative to the aircraft's heading and pitch they stay well inside half
// a turn.

// Scan patterns of the air radar.
enum : int32_t {
    aa_pattern_raster = 0,
    aa_pattern_track = 1,
    aa_pattern_tws_raster = 2,
    aa_pattern_boresight = 3,
    aa_pattern_vertical = 4,
    aa_pattern_wide = 5,
};

constexpr double radar_degree = 11930465.0;     // binary-angle units of one degree
constexpr int32_t radar_angle(double degrees)
{
    return static_cast<int32_t>(degrees * radar_degree);
}

struct air_radar_data_record {
    int32_t half_width;                 // azimuth half-width of the scan
    float width_degrees;                // the scan width the page shows
    int32_t bars;
    int32_t scan_pattern;               // aa_pattern_...
    int32_t centre_azimuth;             // relative to the heading
    int32_t centre_elevation;           // relative to the pitch
    int32_t beam_half_width_azimuth;
    int32_t beam_half_width_elevation;
    int32_t range_nm;                   // 5, 10, 20, 40, 80
    int32_t aging_time;                 // ticks after which an unseen contact is dropped
    int32_t elevation_reference;        // 0: beam elevations relative to the pitch
    int32_t beam_azimuth;
    int32_t beam_elevation;
    int32_t bar;                        // 0 .. bars - 1
};
extern air_radar_data_record air_radar_data;

constexpr int32_t tws_ranked = 8;       // ranks below this count as ranked
constexpr int32_t tws_unranked = 999;   // a contact never ranked

struct radar_target_entry {
    int32_t position[3];                // world position when last seen
    int32_t range;                      // from the player when last seen, world units
    int32_t closing_speed;              // 1/256 ft/s along the line of sight, positive closing
    float mach;
    int32_t shape;
    int32_t time_seen;                  // game-clock tick of the last detection
    int32_t time_first_seen;
    int32_t tws_rank;                   // 0 highest
    int32_t state;                      // 0 free, 1 tracked
    drone_record* drone;
};
static_assert(offsetof(radar_target_entry, state) == 40);    // the words before the drone as laid out

constexpr int32_t air_target_file_size = 128;
extern radar_target_entry air_radar_target_data[air_target_file_size];
extern radar_target_entry* current_air_target_file;    // the current air target's entry, or none
extern drone_record* current_air_target_drone;         // that entry's drone when designated

// What STT entry saved, to come back to when the track ends.
extern int32_t radar_mode_before_stt;
extern air_radar_data_record radar_data_before_stt;
extern char pre_stt_man_mode_text[12];     // the manual-mode key's label, NUL-terminated

// The beam's place and the remembered modes: set at program start, kept between flights.
extern int32_t last_manual_aa_mode;
extern int32_t last_auto_aa_mode;
extern int32_t aa_beam_sweep_accumulator;
extern int32_t aa_beam_step;
extern int32_t aa_beam_previous_step;
extern int32_t aa_beam_previous_position[2];   // azimuth, elevation

// Modes 0-6 and 11; anything else is fatal.
void select_aa_radar_mode(int32_t mode);
void select_next_aa_manual_radar_mode();
void select_next_aa_auto_radar_mode();
void record_radar_status_before_entering_stt();
void restore_radar_status_when_exiting_stt();

// Designates the entry (STT, unless it is ranked in TWS), or with none clears the current air
// target.
void make_target_current_air_target(radar_target_entry* entry);

// Each operating step: the sweep with its scans, then the current target's upkeep.
void scan_air_to_air_radar();
void update_current_aa_target_details();

// In TWS frees the unranked contacts only; otherwise the whole file and the current target.
void trash_the_aa_radar_target_file();

// The parameter steps of the page's keys; a value off their lists stays as it is.
void increase_aa_radar_range();
void decrease_aa_radar_range();
void increase_aa_azimuth_range();
void increase_aa_bar_count();
void incrase_aa_target_aging_time();

// Mach number at an altitude (ft) and a speed (ft/s) in the standard atmosphere.
float get_mach_num(float altitude, float speed);

// Internal steps, open to the tests.
void move_aa_radar_beam();
void scan_aa_radar_beam();
// The beam's eight tests of one mobile object against the beam's world elevation; the record is
// filled for one that passes.
bool air_contact_in_beam(object_3d_instance* object, int32_t world_elevation, radar_target_entry* record);
void add_target_to_air_target_list(radar_target_entry* record);
void prune_aa_radar_data();
void select_target_with_radar_auto_mode();
void prioritise_aa_targets_for_tws();

// ---- Shared with the ground radar -------------------------------------------------------------

// The sweep: the frame's ticks of beam travel added to the accumulator, then moves and scans.
void sweep_radar_beam(int32_t* accumulator, void (*move)(), void (*scan)());
// Bearing relative to the heading and elevation relative to the pitch of a world point.
void radar_angles_to(const int32_t position[3], int32_t* azimuth, int32_t* elevation);
// A drone's velocity, world units per second: its speed along its forward axis.
void drone_velocity_vector(const drone_record* drone, int32_t out[3]);
// The player's velocity minus the drone's.
void radar_closing_velocity(const drone_record* drone, int32_t out[3]);
// current_target's position fields from a contact at the world position.
void set_current_target_position(const int32_t position[3]);
// An enemy drone's cloaking record: the mission time and its place now.
void note_enemy_sighting(drone_record* drone);
// One raster move: the azimuth steps and reverses at the scan's edges; the bar advances on a
// reversal. Returns the bar's elevation about the base.
int32_t raster_beam_move(int32_t* azimuth, int32_t* step, int32_t* previous_step, int32_t* bar, int32_t bars,
                         int32_t centre, int32_t half_width, int32_t base_elevation);
// The centre kept so that centre +- half-width stays inside +-70 degrees.
int32_t limit_scan_centre(int32_t centre, int32_t half_width);
// At most one degree a move on each axis from the previous place, which takes the result.
void limit_beam_move(int32_t* azimuth, int32_t* elevation, int32_t previous[2]);

} // namespace skarn
