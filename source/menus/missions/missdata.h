// source/menus/missions/missdata.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;
struct mission_record;
struct target_record;

// ---- Mission world data ---------------------------------------------------------------------------
// A mission's .dta file builds its world: tasks with their drones and routes, the carrier deck,
// weather and time, the battle cells' gameplay objects, destroy markers and, for a campaign or
// command game, the war state. Every tag applies to the last TASK or DRONE line before it.
//
// A shipped file (found under the read-only data folder) that is faulty ends the program with
// its fault. A user's or a received file never does: the world is cleared again (for a state
// file, its task list), the fault is logged with the file and line, and the load answers 0.

// Which row (0-3) of the squadron's weapon plan the next USER SKARN TARGET WEAPONS line fills.
extern int32_t wp_cntr;
// The carrier opened by the last CARRIER DRONE DATA line of shape 1250.
extern drone_record* loading_carrier;
// The record that DRONE TARGET DRONE LIST and GAMEPLAY TARGET DRONE LIST lines add to.
extern target_record* current_target_record;

// Clears the world and builds it from the record's .dta; 1, or 0 when the file is refused.
int load_mission_data(mission_record* record);
// Reads one campaign or command state file into the current task list: type 0 real-time
// mission, 1 current situation (clears the world first), 2 user-designed missions; 1, or 0.
int load_command_mission_data(mission_record* record, int32_t type);
// Empties the world: time of day 12:00, tasks, gameplay data, destroy markers, target records
// and installations, interceptor records, weapons, ships carrying aircraft and the dead statics.
void clear_all_mission_data();
// The .dta line interpreter.
void process_mission_data(char* line, mission_record* record);
// Makes a drone already in the world the one that the next value lines apply to, as its DRONE
// line would have; the mission's carrier becomes the carrier being loaded. For reading a section
// of lines (a carrier's deck) into a drone of its own.
void set_mission_data_drone(drone_record* drone);

// ---- Dead statics ---------------------------------------------------------------------------------
// The static ground objects destroyed so far in a campaign or command game, saved with its state.

struct dead_static_record {
    int32_t shape;          // the object's shape word when it died
    int32_t sector_x;
    int32_t sector_y;
    int32_t x_offset;       // in the sector, in the ground-object list's steps
    int32_t y_offset;
    dead_static_record* next;
    dead_static_record* previous;
};
extern dead_static_record* firstp;
extern dead_static_record* lastp;

// Marks the first object of the sector's static list at the offsets destroyed and appends it to
// the list; when there is none nothing changes.
void set_static_destroyed(int32_t shape, int32_t sector_x, int32_t x_offset, int32_t sector_y,
                          int32_t y_offset);
void add_dead_static_to_list(int32_t shape, int32_t sector_x, int32_t x_offset, int32_t sector_y,
                             int32_t y_offset);
void delete_dead_static_list();

// ---- Destroy markers ------------------------------------------------------------------------------
// Points whose nearest ground object starts the mission destroyed.

constexpr int32_t max_destroy_markers = 128;
extern int32_t destroy_x[max_destroy_markers];
extern int32_t destroy_y[max_destroy_markers];
extern int32_t destroy_count;

void clear_destroy_markers();
void add_destroy_marker(int32_t x, int32_t y);          // ignored once 128 are stored
int get_destroy_marker(int32_t n, int32_t* x, int32_t* y);   // 1 and the marker; 0 past the count
// Removes the marker nearest (x, y), the first of equal distances.
void remove_destroy_marker(int32_t x, int32_t y);
// At game start: each marker's nearest ground object is destroyed; state 680 becomes 710, 712
// becomes 720, any other state is cratered.
void remove_destroy_objects();

} // namespace skarn
