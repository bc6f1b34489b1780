// source/menus/maps/targets.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;
struct task_record;

// ---- Target records of the command game -------------------------------------------------------
// A target record stands for something the command game can plan against: a drone (each drone
// carries its own) or an installation. Records of one side and category are doubly linked from a
// list head; records of one major installation are linked from that installation's head. Each
// record keeps the drones sent against it in a list of drone-list records on the heap. The
// planning itself comes with the command game.

constexpr int32_t target_sides = 3;             // 0 none, 1 allied, 2 enemy
constexpr int32_t target_categories = 17;       // the categories named by sg_target_names
constexpr int32_t major_installations = 64;     // installation numbers 1-63; 0 none

struct drone_list_record {
    drone_list_record* previous;
    drone_list_record* next;
    drone_record* drone;
};

struct target_record {
    target_record* previous;        // the list of its side and category
    target_record* next;
    drone_record* drone;            // the drone it stands for, or none
    uint32_t category;              // the category in the high 16 bits
    int32_t side;
    int32_t in_use;                 // 1 while linked into the target lists
    int32_t major_installation;     // 0 none
    target_record* mi_previous;     // the installation's list
    target_record* mi_next;
    drone_list_record* first_drone_list_record;
    // What the mission files keep of a record.
    int32_t position[3];
    int32_t kind;                   // 1 ground object, 2 gameplay object, 3 drone listed, 0 drone
    int32_t installation_category;
    void* object;                   // the ground or gameplay object it stands for
    int16_t situation[11];
    int32_t priorities[6];
    int32_t heap_owned;             // 1: made by create_target_record, freed with the lists
};

inline int32_t get_target_record_category(const target_record* record)
{
    return static_cast<int32_t>(record->category >> 16);
}

target_record* get_first_target_record(int32_t side, int32_t category);
void set_first_target_record(int32_t side, int32_t category, target_record* record);
target_record* get_next_target_record(target_record* record);
target_record* get_first_mi_target_record(int32_t installation);
void set_first_mi_target_record(int32_t installation, target_record* record);

// Appends the record at the tail of its side's and category's list and, with an installation,
// at the tail of that installation's list; marks it in use.
void add_target_record_to_list(target_record* record);
// Unlinks a record in use from both lists.
void remove_target_record_from_list(target_record* record);

drone_list_record* get_first_drone_list_record(target_record* record);
drone_list_record* get_next_drone_list_record(drone_list_record* entry);
drone_record* get_drone_list_drone_address(drone_list_record* entry);
void set_drone_list_drone_address(drone_list_record* entry, drone_record* drone);
// Appends a drone at the tail of the record's drone list.
drone_list_record* create_drone_list_record(target_record* record, drone_record* drone);
void destroy_drone_list_record(target_record* record, drone_list_record* entry);

// Takes the drone's own target record and those of its formation members out of the lists.
void remove_drone_target_record_from_list(task_record* task, drone_record* drone, int32_t a, int32_t b);

// Empties every list head (the records belong to their owners).
void initialise_target_lists();

// Records of installations and ground objects, on the heap: a zeroed record of the side and
// category appended at the tail of its list (none for a side or category outside the lists).
target_record* create_target_record(int32_t side, int32_t category);
// Moves a record from its list to the wreck list of its side.
void move_target_record_to_wreck_list(target_record* record);
target_record* get_first_wreck_target_record(int32_t side);
// Frees every heap record of the lists and the wreck lists with its drone list, and takes the
// drones' own records out of the lists.
void destroy_all_target_records();
void quick_and_dirty_destruction_of_target_records();

// The four totals of a situation category (0-16) that the mission files carry.
void set_target_totals(int32_t category, const int32_t totals[4]);
const int32_t* get_target_totals(int32_t category);

// ---- Major installations ----------------------------------------------------------------------
// The command game's large targets: an airfield, a port, a factory. Until the target database is
// built the records keep what the mission files give them.

struct major_installation_record {
    major_installation_record* next;
    int32_t side;
    int32_t category;
    int32_t id_number;
    int32_t points[5][2];
    int32_t priority_less_distance;
    int32_t priority;
    int32_t number_of_targets;
    int32_t target_selected;
    int32_t key_installation;
    char* name;
};

// A zeroed record with the next id number, appended to the list.
major_installation_record* create_major_installation_record(int32_t side, int32_t category);
major_installation_record* get_first_major_installation_record();
major_installation_record* find_major_installation_record(int32_t id_number);
void destroy_all_major_installation_records();
void quick_and_dirty_destruction_of_major_installations();

} // namespace skarn
