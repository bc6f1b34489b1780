// source/menus/debrief/debrief.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;
struct ground_object_entry;
struct object_3d_instance;
struct waypoint_record;

// The debriefing comes with the flights; the menus' set-up calls it already.
void initialise_debrief();

// Stand-in until the debriefing screen is built: it notes its call (source/calllog.h).
void do_debrief();

// ---- The flight's event records ----------------------------------------------------------------
// What happens in a flight that the debriefing judges, in order of writing: a chain of heap groups
// of 1,000 records each, allocated as needed. The records live in memory only.

enum debrief_record_type : int32_t {
    debrief_free_slot = 0,
    debrief_time_elapsed = 2,           // a = ticks; consecutive ones in a group merge
    debrief_player_position = 3,        // a = x, b = y
    debrief_weapon_fired = 5,           // data = the weapon
    debrief_weapon_destroyed = 7,       // data = the weapon
    debrief_mobile_destroyed = 8,       // a, b shooters; data = the 3D object
    debrief_ground_destroyed = 9,       // a, b shooters; c = shape before; data = the ground object
    debrief_waypoint_achieved = 10,     // data = the waypoint
    debrief_landing_evaluation = 12,    // a = x, b = y; data = the grade, 0 after an ejection
    debrief_landing_score = 13,         // data = the score, right after its evaluation
    debrief_killed_by_drone = 14,       // c = the caller's type code; data = the killer drone
    debrief_killed_by_ground_object = 15,   // c as above; data = the killer ground object
};

// a: the shooting ground object (debrief_ground_object_word), b: the shooting drone (its index in
// drone_data plus 1); 0 for none. d: the remote player who caused the event, 0 this machine's.
// data holds a pointer or a value, by type.
struct debrief_record {
    int32_t type;
    int32_t a, b, c, d;
    intptr_t data;
};

constexpr int32_t debrief_group_records = 1000;
struct debrief_group {
    debrief_record records[debrief_group_records];
    debrief_group* previous;
    debrief_group* next;
};

// The player's track is thinned to one record per this much movement in x or in y.
constexpr int32_t debrief_position_step = 128000;

extern debrief_group* first_debrief_group;
extern debrief_group* last_debrief_group;
extern int32_t total_number_debrief_records;
extern int32_t number_debrief_player_position_records;
extern int32_t last_debrief_position_x, last_debrief_position_y;

void actually_add_debrief_record(int32_t type, int32_t a, int32_t b, int32_t c, int32_t d, intptr_t data);
void add_debrief_record(int32_t type, int32_t a, int32_t b, int32_t c, intptr_t data);
void add_remote_debrief_record(int32_t type, int32_t remote_player, int32_t c, intptr_t data);
// Frees every group and resets the counts and the last position (before each briefing and each
// flight). It notes its call (source/calllog.h) for the flight's order.
void clear_debrief_record();

// The words that stand for a shooter in a record, and back; 0 and null for none. A ground object
// is found by its sector list (static or dynamic) and its place in it.
int32_t debrief_ground_object_word(const ground_object_entry* object);
ground_object_entry* debrief_ground_object_of(int32_t word);
int32_t debrief_drone_word(const drone_record* drone);
drone_record* debrief_drone_of(int32_t word);

// Recorders.
void record_time_elapsed(int32_t ticks);
void record_player_position(int32_t x, int32_t y);
void record_landing_evaluation(int32_t code, int32_t x, int32_t y);
void record_landing_score(int32_t score);
void record_waypoint_achieved(waypoint_record* waypoint);
void record_weapon_fired(const void* weapon);
void record_weapon_destroyed(const void* weapon);
void record_ground_object_destroyed(ground_object_entry* object, const ground_object_entry* shooting_object,
                                    const drone_record* shooting_drone);
void record_remote_ground_object_destroyed(ground_object_entry* object, int32_t remote_player);
void record_mobile_object_destroyed(object_3d_instance* object, const ground_object_entry* shooting_object,
                                    const drone_record* shooting_drone);
void record_remote_mobile_object_destroyed(object_3d_instance* object, int32_t remote_player);
void record_killed_by_drone(drone_record* killer, int32_t type_code);
void record_killed_by_ground_object(ground_object_entry* killer, int32_t type_code);
void record_recon_point_complete(int32_t count);   // only counts; the count is not used

// The last touchdown's grade and score with how many of each were recorded, kept beside the
// records for the flight's own checks.
struct landing_debrief_record {
    int32_t evaluations, code, x, y, scores, score;
};
extern landing_debrief_record landing_debrief;

// ---- Mission accomplishment --------------------------------------------------------------------
// The ground-object target mark: bit 0x10 of flag byte 11.
constexpr uint16_t ground_object_target_mark = 0x1000;

extern int32_t mission_ground_targets_to_hit;
extern int32_t mission_mobile_targets_to_hit;
extern int32_t mission_accomplished;
// The mine-laying check's counts (set by the weapons as mines are laid on their waypoints).
extern int32_t num_mine_lay_waypoints;
extern int32_t num_successful_minelay_waypoints;

// At flight start: counts and marks the targets. The argument is not used. It notes its call.
void initialise_bill(int32_t unused = 0);
void count_and_mark_ground_targets();
void count_and_mark_extra_targets();
void count_mobile_targets();
void check_and_count_ground_target_destroyed(const ground_object_entry* object);
void check_and_count_mobile_target_destroyed(const object_3d_instance* object);
void check_and_count_recon_point_complete();
void check_mission_accomplished();

// Outside the campaign and the command game the flight's ground-object kills are undone: each
// gets its shape back and loses its destroyed bit. It notes its call.
void debrief_restore_ground_objects();

} // namespace skarn
