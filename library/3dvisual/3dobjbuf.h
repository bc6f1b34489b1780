// library/3dvisual/3dobjbuf.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- The distance-sorted object buffer ------------------------------------------------------------
// Everything of the world that needs depth order is filed here during the scans of a frame and
// drawn at its end, far to near, by the draw routine of its type. Entries live for one frame:
// initialise_object_buffer empties the pool, nothing is saved, so the data may hold pointers.

struct terrain_grid_post;
struct vertex_record;
struct object_3d_instance;
struct crater_record;
struct explosion_record;
struct smoke_record;
struct wreck_record;
struct trail_record;

enum : int32_t {
    object_terrain = 0,             // one terrain triangle off the sea
    object_ground = 1,
    object_mobile = 2,
    object_mobile_shadow = 3,
    object_crater = 4,
    object_explosion = 5,
    object_smoke = 6,
    // 7 is no type
    object_cloud = 8,
    object_wreck = 9,
    object_flame = 10,
    object_tank_muzzle = 11,
    object_trail = 12,
    object_water = 13,              // a spout or a splash
};

// Kinds of a water entry.
enum : int32_t { water_spout = 1, water_splash = 2 };

// What the filer of each type leaves for its draw routine.
struct terrain_object_data {
    uint32_t flags;                 // bit 0: the first triangle of the cell, else the second
    terrain_grid_post* post;        // the cell's first post
    vertex_record* vertex;          // that post's vertex of the frame
    int32_t outcode;                // OR of the three vertices' outcodes
    int32_t depth_sum;              // the three eye depths added: orders terrain of equal range
};
struct ground_object_data {
    int32_t shape;
    int32_t x, y;                   // world position; ground objects stand at height 0
    uint32_t heading;               // binary angle
    int32_t flags;                  // bit 13 of the ground object's flags
    int32_t value;                  // kept for the game
};
struct mobile_object_data {
    object_3d_instance* instance;   // the object, or the one whose shadow this is
};
struct crater_object_data {
    crater_record* crater;
};
struct explosion_object_data {
    explosion_record* explosion;
};
struct smoke_object_data {
    smoke_record* puff;
};
struct cloud_object_data {
    int32_t unused;                 // cloud objects draw nothing
};
struct wreck_object_data {
    wreck_record* wreck;
};
struct flame_object_data {
    int32_t radius;
    int32_t start[3];               // world positions of the nozzle and the tip
    int32_t end[3];
};
struct tank_muzzle_data {
    int32_t unused;
    int32_t position[3];            // world position of the flash
};
struct trail_object_data {
    trail_record* trail;
};
struct water_object_data {
    int32_t kind;                   // water_spout or water_splash
    int32_t index;                  // the record in the spout or splash pool
};

// The data of an entry, read as the member of its type.
union object_buffer_data {
    terrain_object_data terrain;
    ground_object_data ground;
    mobile_object_data mobile;          // types 2 and 3
    crater_object_data crater;
    explosion_object_data explosion;
    smoke_object_data smoke;
    cloud_object_data cloud;
    wreck_object_data wreck;
    flame_object_data flame;
    tank_muzzle_data muzzle;
    trail_object_data trail;
    water_object_data water;
};

struct object_buffer_entry {
    int32_t type;
    int32_t range;                  // signed distance from the eye, negative behind the eye plane
    object_buffer_data data;
    object_buffer_entry* next;      // in its bin or list
};

constexpr int32_t object_buffer_size = 20000;
constexpr int32_t distance_sort_bin_count = 768;

extern object_buffer_entry object_buffer[object_buffer_size];
extern int32_t next_object_buffer_space;    // index of the next free entry
extern int32_t num_buffered_objects;
extern object_buffer_entry* distance_sort_bins[distance_sort_bin_count];
extern object_buffer_entry* flat_object_bin;  // flat ground objects, drawn first
extern object_buffer_entry* behind_bin;       // entries behind the eye plane, drawn last
extern int32_t num_behind_objects;
// Requests refused this frame because the pool was full (the scans drop those entries).
extern int32_t object_buffer_refusals;

// Once a frame before the scans.
void initialise_object_buffer();
// The next free entry, none when the pool is full; the caller fills it and files it.
object_buffer_entry* get_object_buffer_space();
void distance_sort_object(object_buffer_entry* entry);
void insertion_sort_object(object_buffer_entry* entry, int32_t bin);
// Draws everything filed this frame; the entries stay until the next initialise.
void flush_object_buffer();

} // namespace skarn
