// source/drone/dheader.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- Drone headers ------------------------------------------------------------------------
// What a drone is and carries follows from its 3D shape number: one row per shape, built in
// code at start-up and partly rebuilt for the two-helicopter duel (game flow 8).

constexpr int32_t drone_header_rows = 2137;      // shapes 0-2136
constexpr int32_t unlimited_rounds = 0x7FFFFFFF;
constexpr int32_t wingman_shape = 453;
constexpr int32_t wingman_task_types = 26;

enum : uint32_t {
    header_is_drone = 1u << 0,
    header_alt_colours = 1u << 1,
    header_afterburner = 1u << 2,
    header_swing_wings = 1u << 3,
    header_wing_tips = 1u << 4,
};

struct drone_header {
    uint32_t flags;                 // header_...
    int32_t drone_class;            // 0 none, 1 helicopter ... 9 human
    int32_t aircraft_type;          // 0-5, 6 not an aircraft
    int32_t ship_type;              // 0-5, 6 not a ship
    int32_t weapon_types[5];        // weapon numbers, 0 empty
    int32_t initial_loads[5];       // unlimited_rounds for an endless supply
    int32_t main_weapon;            // slot 0-4
    int32_t dogfight_index;         // 10 none
    int32_t afterburner_pos[3];     // 1/256 ft in the shape
    int32_t wing_tip_pos[3];
    int32_t wing_offset[3];
    double swing_wing_angles[3];    // radians
    int32_t vertical_offset;        // 1/256 ft, negative: the wheels below the origin
};

extern drone_header drone_headers[drone_header_rows];
extern int32_t wingman_weapon_types[wingman_task_types][5];
extern int32_t wingman_weapon_load[wingman_task_types][5];

// Readers. A shape outside 0-2136 reads row 0.
int32_t get_drone_header_class(int32_t shape);
int32_t get_drone_header_aircraft_type(int32_t shape);
int32_t get_drone_header_ship_type(int32_t shape);
int32_t get_drone_header_weapon_type(int32_t shape, int32_t slot);
int32_t get_drone_header_weapon_initial_load(int32_t shape, int32_t slot);
int32_t get_drone_header_main_weapon_type(int32_t shape);
// The wingman tables by task type (0-25) for shape 453; 0 for every other shape and type.
int32_t get_drone_header_weapon_type_in_task(int32_t shape, int32_t slot, int32_t task_type);
int32_t get_drone_header_weapon_initial_load_in_task(int32_t shape, int32_t slot, int32_t task_type);
int32_t get_drone_header_main_weapon_type_in_task(int32_t shape, int32_t task_type);
int32_t object_type_is_drone(int32_t shape);
int32_t object_type_has_afterburner(int32_t shape);
int32_t object_type_has_swing_wings(int32_t shape);
int32_t object_type_has_wing_tip_trails(int32_t shape);
void get_drone_afterburner_pos(int32_t shape, int32_t* x, int32_t* y, int32_t* z);
void get_drone_wing_tip_pos(int32_t shape, int32_t* x, int32_t* y, int32_t* z);
void get_drone_wing_offset(int32_t shape, int32_t* x, int32_t* y, int32_t* z);
void get_drone_swing_wing_angles(int32_t shape, double* a0, double* a1, double* a2);
// How far the shape's origin sits above its wheels or keel (1/256 ft, negative).
int32_t get_drone_vertical_offset(int32_t shape);
int32_t get_drone_header_dogfight_index(int32_t shape);
// 1 when a drone of that shape and side takes the alternative colour scheme: enemy drones of
// a flagged shape, outside war zone 2.
int32_t get_drone_colour_scheme(int32_t shape, int32_t side);

// Builders; a shape outside 0-2136 is ignored.
void set_drone_base_data(int32_t shape, int32_t drone_class, int32_t aircraft_type, int32_t ship_type);
void set_drone_weapon_types(int32_t shape, int32_t t0, int32_t t1, int32_t t2, int32_t t3, int32_t t4);
void set_drone_weapon_loads(int32_t shape, int32_t l0, int32_t l1, int32_t l2, int32_t l3, int32_t l4);
void set_drone_weapon_type(int32_t shape, int32_t slot, int32_t type);
void set_drone_weapon_initial_load(int32_t shape, int32_t slot, int32_t load);
void set_drone_main_weapon(int32_t shape, int32_t slot);
void set_drone_weapon_types_in_task(int32_t shape, int32_t t0, int32_t t1, int32_t t2, int32_t t3, int32_t t4,
                                    int32_t task_type);
void set_drone_weapon_loads_in_task(int32_t shape, int32_t l0, int32_t l1, int32_t l2, int32_t l3, int32_t l4,
                                    int32_t task_type);
void set_drone_weapon_type_in_task(int32_t shape, int32_t slot, int32_t type, int32_t task_type);
void set_drone_weapon_initial_load_in_task(int32_t shape, int32_t slot, int32_t load, int32_t task_type);
void set_use_alt_colours(int32_t shape);
void set_drone_afterburner_pos(int32_t shape, int32_t x, int32_t y, int32_t z);
void set_drone_swing_wing_angles(int32_t shape, double a0, double a1, double a2);
void set_drone_wing_tip_pos(int32_t shape, int32_t x, int32_t y, int32_t z);
void set_drone_wing_offset(int32_t shape, int32_t x, int32_t y, int32_t z);
void set_drone_vertical_offset(int32_t shape, int32_t offset);
void set_drone_dogfight_index(int32_t shape, int32_t index);

// Copies: like = like_base then like_weapons. A copy does not follow later changes of its source.
void like(int32_t source, int32_t destination);
void like_base(int32_t source, int32_t destination);
void like_weapons(int32_t source, int32_t destination);

// Start-up and game-flow fillers.
void initialise_drone_headers();
void initialise_drones_for_morv();      // the default set, every flow but 8
void initialise_drones_for_calder();    // the duel set of flow 8
void initialise_drone_base_data();
void initialise_drone_base_like_calder();
void initialise_drone_dogfight_indices();

} // namespace skarn
