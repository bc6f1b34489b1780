// source/weapons/weapdata.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- Weapon types ----------------------------------------------------------------------------------
// Every weapon, store, shell, countermeasure and jettisoned store is one row, by weapon type 0-126
// (0 no weapon). The rows are built once at start-up and read by every flight.

struct weapon_record {
    int32_t round_class;            // 0 none, 1 unguided, 2 guided, 3 ballistic, 4 countermeasure,
                                    // 5 free-fall store, 6 retarded or boosted store
    int32_t seeker;                 // 0 none, 1 laser, 2 radar, 3 infrared, 4 none of these
    uint8_t flags;                  // weapon_flag_...; bits 3-7 carry nothing
    uint8_t burst_length;           // rounds in one burst of drone fire
    uint8_t category;               // weapon_category_...
    int32_t motor_acceleration;     // world units/s2; non-zero: a round starts with its motor on
    int32_t motor_time;             // ticks
    int32_t burst_interval;         // ticks of pause after a burst
    int32_t guidance_start_distance;    // world units flown straight before guidance
    int32_t min_pitch;              // binary angles of a drone's aim, relative to its heading
    int32_t max_pitch;
    int32_t max_heading;
    int32_t crater_kind;            // 0-4, crater and damage class
    int32_t damage;
    int32_t blast_radius;           // world units
    int32_t min_range;              // world units
    int32_t max_range;              // signed: the Tank Gun's is negative
    int32_t stall_speed;            // world units/s
    int32_t speed;                  // world units/s, cruise and maximum
    int32_t launch_speed;           // world units/s relative to the launcher; guns: muzzle speed
    int32_t object;                 // 3D shape of the round
    int32_t fire_interval;          // ticks between two rounds of one launcher
    int32_t spread;                 // aiming allowance, scatter or seeker cone (binary angle), or
                                    // a ballistic round's scatter in world units
    double drag;
    float max_turn;
    int32_t pod_object;             // the launcher pod shown on the pylon, 0 none
    int32_t store_sub_slots;        // the store shape's places left empty on the aircraft (0-2)
    int32_t rounds_per_store;
    int32_t extra_object;           // fins, seeker or bomblet in the store's first empty place
    int32_t has_extra_object;       // 1 when extra_object is drawn on the aircraft store
    float weight;                   // pounds per round
    int32_t flame_object;           // exhaust flame, 0 none
    float flight_time;              // ticks: a round's longest life
    int32_t rack_variant;           // 1 or 2; bombs: stores released per trigger press
    int32_t man_in_loop;            // 1: steered from the cockpit display page
};

enum : uint8_t {
    weapon_flag_bursts = 1 << 0,            // drones fire it in bursts
    weapon_flag_fires_with_round_out = 1 << 1,  // no wait for the last round to end
    weapon_flag_fixed_forward = 1 << 2,     // leaves along the launcher; 70 % of the spread
    weapon_flag_behaviour = 7,              // the bits like() copies
};

enum : uint8_t {
    weapon_category_none = 0,
    weapon_category_sam = 1,
    weapon_category_aaa = 2,
    weapon_category_air_to_air = 3,
    weapon_category_air_to_ground = 4,
    weapon_category_surface_to_surface = 5,
    weapon_category_bomb = 6,
    weapon_category_shell = 7,
    weapon_category_gun = 8,
    weapon_category_countermeasure = 9,
};

constexpr int32_t weapon_types = 127;
extern weapon_record weapons_data[weapon_types];

// Names by weapon type 0-125 (126 has none); unnamed types read "!!Erf!!".
constexpr int32_t weapon_name_count = 126;
extern const char* weapon_names[weapon_name_count];

// Copies the behaviour of one row into another: every field but extra_object, and of the flags
// only bits 0-2. (The drone headers' like() copies by shape number.)
void like(const weapon_record& source, weapon_record& target);

// Builds weapons_data, weapon_names and the shapes' names and properties of the headers present.
// Once at start-up.
void initialise_weapon_data();

// ---- Pylons and sensor pods ---------------------------------------------------------------------

struct pylon_record {
    int32_t object;                 // the pylon's 3D shape
    int32_t stores;                 // stores it carries
};
constexpr int32_t pylon_types = 8;
extern pylon_record pylons_data[pylon_types];

struct sensor_record {
    int32_t object;                 // the pod's 3D shape
    float weight;                   // pounds
};
constexpr int32_t sensor_types = 8;
extern sensor_record sensors_data[sensor_types];

// At start-up after initialise_weapon_data.
void initialise_pylon_data();
void initialise_sensor_data();

// ---- Shapes ------------------------------------------------------------------------------------------

// Writes every present shape header's names, strength, armour class, flag, target class, base
// priority and distance, and the shape's default sound: the defaults, then the patch rows. The
// start-up runs it over the headers present, and the flight's set-up again after each load.
void patch_3d_object_headers();
// Step 5 for one row: its shape's header takes the row (when the shape is present). A name too
// long for its field is fatal, naming the shape and the text.
struct patch_info_row;
void patch_3d_object_header(const patch_info_row& row);

// The long name of the shape's patch row; an unknown shape gives the end row's.
const char* get_patch_info_object_name(int32_t shape);
// The threat type of the shape's patch row; an unknown shape gives the first row's (0).
int32_t get_threat_type(int32_t shape);

// 1 for the radar emitter shapes 46, 77, 111, 328 and 526.
int32_t object_is_radar(int32_t shape);
// Nautical miles; any other shape is fatal ("Object %d(%d) not a radar").
int32_t get_object_radar_range(int32_t shape);
// The lowest height the emitter sees, world units; any other shape is fatal.
int32_t get_object_radar_floor(int32_t shape);

// The largest max_range and the smallest min_range over the weapon types of the player's
// hardpoints; an empty hardpoint counts as type 0 (both ranges 1).
int32_t get_user_drone_max_weapon_range();
int32_t get_user_drone_min_weapon_range();

} // namespace skarn
