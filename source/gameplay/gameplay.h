// source/gameplay/gameplay.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- The flight's dynamic ground objects ---------------------------------------------------------
// Per sector (index sx x 64 + sy) none or a block in the ground-object list form: an int16
// count, then that many 12-byte entries. The game's visual initialisation record hands the
// table to the engine. Until the flight's dynamic objects are placed by the gameplay layer
// every sector has none.

constexpr int32_t dynamic_sector_count = 64 * 64;
extern uint8_t* dynamic_sector_lists[dynamic_sector_count];

// The side holding each sector (index sx x 64 + sy), as the war zone's gameplay map gives it:
// 1 and 3 the player's, others not. Until the map is loaded the flight's set-up (or a test)
// fills it.
extern uint8_t gameplay_data[dynamic_sector_count];
// The side of the sector under world x, y; 0 off the map.
int32_t get_gameplay_side(int32_t x, int32_t y);

// ---- Static air-defence sites ---------------------------------------------------------------------
// Each allied or enemy sector can hold two AAA and two SAM sites, two tanks and two APCs; a slot
// pair is read up to its first empty slot. The gameplay layer fills the slots once it places the mission's sites; until
// then tests do, and every slot is empty.

struct target_handle;

struct gameplay_site_object {
    int32_t position[3];            // world units
    uint32_t heading;               // binary angle
    uint32_t next_fire_time;        // game clock ticks
    int32_t shot_count;
    target_handle* own_target;      // stands for the site; its object is the site's ground object
    target_handle* current_target;  // none
};

constexpr int32_t gameplay_site_slots = 2;
struct gameplay_sector_sites {
    gameplay_site_object* aaa[gameplay_site_slots];
    gameplay_site_object* sam[gameplay_site_slots];
    gameplay_site_object* tank[gameplay_site_slots];
    gameplay_site_object* apc[gameplay_site_slots];
};
// Index sx x 64 + sy, as gameplay_data.
extern gameplay_sector_sites gameplay_sites[dynamic_sector_count];
// Empties every sector's slots (the objects themselves belong to whoever placed them).
void clear_gameplay_sites();

// Exit handler: frees the lists of destroyed gameplay objects (none until the gameplay layer).
void remove_all_gameplay_destroyed();

// ---- Gameplay sectors and objects -------------------------------------------------------------------
// The battle cells' sides, ground units and reserves that a mission sets. Until the gameplay
// layer places them in the world, the objects are only kept: kind, position, destroyed.

constexpr int32_t gameplay_sectors = 64;        // on a side
constexpr int32_t max_gameplay_objects = 4096;  // more are not kept

struct gameplay_object {
    int32_t type;       // 1 AAA, 2 SAM, 3 tank, 4 APC, 5 recon, 6 laser, 7 keep, 8 extra
    int32_t x, y;
    int32_t destroyed;
};

// Empties the sides, objects, destroyed objects and reserves.
void destroy_all_gameplay_data();
// The mission's dynamic ground objects: none are placed yet, so there is nothing to empty.
void clear_dynamic_ground_objects();
// The side of the sector holding world (x, y); off the map nothing changes.
void set_gameplay_side(int32_t side, int32_t x, int32_t y);
int32_t get_gameplay_sector_side(int32_t sx, int32_t sy);   // 0 off the map
void add_gameplay_object(int32_t kind, int32_t x, int32_t y);
void add_gameplay_destroyed(int32_t kind, int32_t x, int32_t y);
int32_t get_gameplay_object_count();
const gameplay_object* get_gameplay_object(int32_t index);
// The first object of the kinds kept for category (18: AAA, 19: SAM, others: tanks then APCs)
// standing exactly at (x, y); none.
gameplay_object* find_gameplay_object_at(int32_t category, int32_t x, int32_t y);
// Side 1 allied, 2 enemy; kind 1-4. Others are not kept (0).
void set_gameplay_reserve(int32_t side, int32_t kind, int32_t count);
int32_t get_gameplay_reserve(int32_t side, int32_t kind);

// The ground object of the point's sector nearest it within 100 ft (the dynamic objects first,
// then the statics), skipping the shapes 13, 19, 141 and 144; none.
struct ground_object_entry;
ground_object_entry* get_nearest_target_object(int32_t x, int32_t y);

// Stand-ins until the campaign is built: each notes its call (source/calllog.h).
// Before a flight, the drones and gameplay objects already destroyed stay dead.
struct task_record;
void setup_killed_drones_in_task_list(task_record* first_task);
void setup_killed_gameplay_drones();
// After a load: the battle fronts and the gameplay objects placed in the world.
void initialise_front_distances();
void place_dynamic_gameplay_objects();

} // namespace skarn
