// source/gameplay/gameplay.h
#pragma once
#include <cstdint>

namespace skarn {

struct target_handle;
struct ground_object_entry;
struct waypoint_record;

// ---- Gameplay sectors and objects -------------------------------------------------------------------
// The mission's front line and its mobile air defences and armour, kept per map sector (sector =
// coordinate >> 22). At flight start the AAA, SAM, tank and APC objects become dynamic ground
// objects with a target handle each, so that weapons and the war model can aim at them.

constexpr int32_t gameplay_sectors = 64;        // on a side

enum gameplay_object_type : int32_t {
    gameplay_free = 0,
    gameplay_aaa = 1,
    gameplay_sam = 2,
    gameplay_tank = 3,
    gameplay_apc = 4,
    gameplay_recon = 5,
    gameplay_laser = 6,
    gameplay_keep = 7,
    gameplay_extra = 8,
};

struct gameplay_object {
    int32_t type;                   // gameplay_object_type; 0 free
    int32_t x, y;                   // world units, rounded down to a multiple of 256
    int32_t variant;                // passed to the shape choice
    int32_t heading;                // binary angle, passed on to the dynamic ground object
    uint32_t next_fire_time;        // game clock ticks: when an air-defence site may fire next
    int32_t shot_count;             // shots fired at the current target; cleared on wipe
    target_handle* handle;          // the target handle of its dynamic ground object
    target_handle* current_target;  // what the site aims at; none
};

constexpr int32_t max_gameplay_objects = 2000;
extern gameplay_object gameplay_objects[max_gameplay_objects];

constexpr int32_t gameplay_aaa_slots = 2, gameplay_sam_slots = 2, gameplay_tank_slots = 4,
                  gameplay_apc_slots = 4, gameplay_recon_slots = 1, gameplay_laser_slots = 2,
                  gameplay_keep_slots = 4, gameplay_extra_slots = 4;

struct gameplay_sector {
    uint8_t side;                   // the low three bits: 1 allied, 2 enemy, 3 neutral after clearing,
                                    // 4 and 5 captured by side 1 and side 2
    gameplay_object* aaa[gameplay_aaa_slots];
    gameplay_object* sam[gameplay_sam_slots];
    gameplay_object* tanks[gameplay_tank_slots];
    gameplay_object* apc[gameplay_apc_slots];
    gameplay_object* recon[gameplay_recon_slots];
    gameplay_object* laser[gameplay_laser_slots];
    gameplay_object* keep[gameplay_keep_slots];
    gameplay_object* extra[gameplay_extra_slots];
};

// Indexed [x sector][y sector].
extern gameplay_sector gameplay_data[gameplay_sectors][gameplay_sectors];

// The distance in sectors of every sector to the front line; 255 unknown or far.
extern uint8_t front_distances[gameplay_sectors][gameplay_sectors];

// Every sector zeroed with side 3, every object wiped (yielding between rows).
void destroy_all_gameplay_data();

// The side code 0-7 of the sector; 0 off the map. The absolute forms read 4 as 1 and 5 as 2.
int32_t get_gameplay_side(int32_t x, int32_t y);
int32_t get_gameplay_sector_side(int32_t sx, int32_t sy);
int32_t get_gameplay_absolute_side(int32_t x, int32_t y);
int32_t get_gameplay_sector_absolute_side(int32_t sx, int32_t sy);
// Stores side & 7; off the map nothing changes.
void set_gameplay_side(int32_t side, int32_t x, int32_t y);
void set_gameplay_sector_side(int32_t side, int32_t sx, int32_t sy);
// Side 1 and 2 exchanged in every sector.
void swap_gameplay_sides();

// Every sector bordering a sector of another side is 0, the others their distance to the
// nearest such sector; map border sectors are only reached through their neighbours.
void initialise_front_distances();
// The sector's front distance; -1 off the map.
int32_t get_distance_to_front_line(int32_t x, int32_t y);

// A new object of the type in the first free slot of its kind in the sector of (x, y): ignored off
// the map, on terrain above 0, with the pool or the slots full. An unknown type is fatal.
void add_gameplay_object(int32_t type, int32_t x, int32_t y);
void initialise_gameplay_object(gameplay_object* object, int32_t x, int32_t y, int32_t type);
// The sector's object of the type nearest (x, y) / every one of the type: slot emptied, wiped.
void remove_gameplay_object(int32_t type, int32_t x, int32_t y);
void remove_gameplay_objects(int32_t type, int32_t x, int32_t y);
// Zeroed, both handles released.
void wipe_gameplay_object(gameplay_object* object);

// Filled slots of each kind in the sector of (x, y); 0 off the map.
int32_t get_gameplay_number_aaa(int32_t x, int32_t y);
int32_t get_gameplay_number_sam(int32_t x, int32_t y);
int32_t get_gameplay_number_tanks(int32_t x, int32_t y);
int32_t get_gameplay_number_apc(int32_t x, int32_t y);
int32_t get_gameplay_number_recon(int32_t x, int32_t y);
int32_t get_gameplay_number_laser(int32_t x, int32_t y);
int32_t get_gameplay_number_keep(int32_t x, int32_t y);
int32_t get_gameplay_number_extra(int32_t x, int32_t y);

// One past the last pool object ever taken since the data was destroyed, and the pool's objects
// by index (free ones have type 0); none outside the pool.
int32_t get_gameplay_object_count();
gameplay_object* get_gameplay_object(int32_t index);
// The first object of the kinds of a target category (18: AAA, 19: SAM, others: tanks then APCs)
// standing exactly at (x, y) (to the 256-unit step); none.
gameplay_object* find_gameplay_object_at(int32_t category, int32_t x, int32_t y);

// The AAA, SAM, tank and APC objects become dynamic ground objects (rows and columns 63 are
// skipped), then each is given a target handle on its entry.
void place_dynamic_gameplay_objects();
void setup_dynamic_gameplay_objects();
// The laser-designated bit of every ground entry cleared, then set on the entry nearest each
// laser object in its sector.
void find_laser_objects();
// Every static entry of a side-dependent shape takes its sector's side.
void initialise_static_objects();

// The shapes of the sides' ground units: the first for side 2, for war zones 1-4; another zone
// is fatal ("Invalid map").
int32_t get_static_tank_type(int32_t side, int32_t variant);
int32_t get_static_apc_type(int32_t side, int32_t variant);
int32_t get_static_sam_type(int32_t side);
int32_t get_static_aaa_type(int32_t side);

// The destroyed bit / the shape of the ground entry the object's handle names.
void set_gameplay_object_status(gameplay_object* object, int32_t destroyed);
void set_gameplay_object_number(gameplay_object* object, int32_t shape);

// 1 when the player may end the mission standing at world x, y: a sector of side 1 or 3 on a
// runway, taxiway or road surface, or on the sea while standing on the carrier. Without a
// waypoint (the route has no end): fatal.
int32_t close_enough_for_successful_landing(int32_t x, int32_t y, waypoint_record* waypoint);

// ---- Destroyed objects and reserves -------------------------------------------------------------
// Four lists (1-4) of destroyed gameplay objects, saved and loaded with a mission.
struct gameplay_destroyed_record {
    gameplay_destroyed_record* next;
    gameplay_destroyed_record* previous;
    int32_t a, b;
};
void add_gameplay_destroyed(int32_t list, int32_t a, int32_t b);
void remove_all_gameplay_destroyed();
void remove_gameplay_destroyed(int32_t list);
void remove_gameplay_destroyed_record(int32_t list, gameplay_destroyed_record* node);
void set_gameplay_destroyed_pointer(int32_t list, gameplay_destroyed_record* head);
gameplay_destroyed_record* get_gameplay_destroyed_pointer(int32_t list);

// The command game's reserves: side 1 allied, 2 enemy; kind 1-4 (AAA, SAM, tanks, APC). Others
// are not kept (0).
void set_gameplay_reserve(int32_t side, int32_t kind, int32_t count);
int32_t get_gameplay_reserve(int32_t side, int32_t kind);

// ---- The flight's dynamic ground objects ---------------------------------------------------------
// Per sector (index sx x 64 + sy) none or a block in the ground-object list form: an int16
// count, then that many 12-byte entries; size_allocated holds each block's room in entries. The
// game's visual initialisation record hands the table to the engine.

constexpr int32_t dynamic_sector_count = gameplay_sectors * gameplay_sectors;
extern uint8_t* dynamic_sector_lists[dynamic_sector_count];
extern int32_t size_allocated[dynamic_sector_count];

// Every block freed, every size 0.
void clear_dynamic_ground_objects();
// A new entry in the sector's block (created with room for 32, grown by half when full), placed
// before the entries of a smaller draw-order value; shape 99 is kept as 100. Off the map: fatal.
void insert_dynamic_ground_object(int32_t x, int32_t y, int32_t shape, int32_t heading, int32_t side);
// The dynamic entry at exactly that position (to the 256-unit step) in its sector; none.
ground_object_entry* find_dynamic_ground_object(const int32_t position[3]);

// The ground object of the point's sector nearest it within 100 ft (the dynamic objects first,
// then the statics), skipping the shapes 13, 19, 141 and 144; none.
ground_object_entry* get_nearest_target_object(int32_t x, int32_t y);

// Stand-ins until the campaign is built: each notes its call (source/calllog.h).
// Before a flight, the drones and gameplay objects already destroyed stay dead.
struct task_record;
void setup_killed_drones_in_task_list(task_record* first_task);
void setup_killed_gameplay_drones();

} // namespace skarn
