// library/3dvisual/gndobjs.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dobjbuf.h"
#include "library/maths/matrix.h"

namespace skarn {

// ---- Ground objects -----------------------------------------------------------------------------
// The fixed things of a war zone, per sector: the static lists of GNDOBJS.BIN and the game's
// dynamic lists of the same form. A list is an int16 count, then that many 12-byte entries; in
// the file the lists lie at any byte, so an entry is read and written through the accessors.
//
// GNDOBJS.BIN: 64 x 64 int32 list offsets from the start of the file (0: no list), index
// sx x 64 + sy, then the lists. The offsets stay offsets in the loaded block.

struct ground_object_entry {
    uint8_t bytes[12];
};
static_assert(sizeof(ground_object_entry) == 12);

enum ground_object_field : int32_t {
    ground_object_shape_field = 0,      // 0: no object (removed, or destroyed to nothing)
    ground_object_x_field = 2,          // offset inside the sector in steps of 256 world units
    ground_object_y_field = 4,
    ground_object_heading_field = 6,    // the upper half of a binary angle
    ground_object_value_field = 8,      // the game's; copied into the object buffer
    ground_object_flags_field = 10,
};
enum : uint16_t {
    ground_object_destroyed = 1 << 0,
    ground_object_instance_bit = 1 << 13,   // handed to the drawing instance as its bit 12
};

inline uint16_t ground_object_field_value(const ground_object_entry* e, int32_t field)
{
    return static_cast<uint16_t>(e->bytes[field] | e->bytes[field + 1] << 8);
}
inline void set_ground_object_field(ground_object_entry* e, int32_t field, uint16_t value)
{
    e->bytes[field] = static_cast<uint8_t>(value);
    e->bytes[field + 1] = static_cast<uint8_t>(value >> 8);
}
inline uint16_t ground_object_shape(const ground_object_entry* e)
{
    return ground_object_field_value(e, ground_object_shape_field);
}
inline uint16_t ground_object_flags(const ground_object_entry* e)
{
    return ground_object_field_value(e, ground_object_flags_field);
}

constexpr int32_t ground_object_sectors = 64;          // on a side
constexpr int32_t ground_object_table_size = ground_object_sectors * ground_object_sectors * 4;

// One sector's list: none when count is 0.
struct ground_object_list {
    ground_object_entry* entries;
    int32_t count;
};

extern uint8_t* ground_object_data;         // GNDOBJS.BIN as loaded
extern int32_t ground_object_data_size;

// The lists of sector (sx, sy); an empty list for a sector off the map.
ground_object_list get_static_sector_list(int32_t sx, int32_t sy);
ground_object_list get_dynamic_sector_list(int32_t sx, int32_t sy);
// The world position of an entry of sector (sx, sy), at height 0.
vec3d ground_object_position(const ground_object_entry* e, int32_t sx, int32_t sy);

// Loads GNDOBJS.BIN of the war zone afresh; a list outside the file is fatal, naming it.
void initialise_ground_objects();
// Files the visible objects of the current scan sector (x_sector, y_sector) as type 1.
void scan_ground_objects();
// The object buffer's draw routine of type 1.
void draw_ground_object(object_buffer_entry* entry);
// The shape drawn for a ground object: along the level-of-detail chain the first shape without
// sub-objects (the drawing instance has none) that has a coarser one after it; the shape itself
// when none qualifies.
int32_t get_ground_object_draw_shape(int32_t shape);
// The destroyed shape of the entry's shape becomes its shape; 0 when it has none.
void craterise_ground_object(ground_object_entry* entry);

// The first collidable object of the point's sector, at least as tall as the point, nearer it
// than its radius; its position goes to out_position.
ground_object_entry* ground_object_point_collision_test(const vec3d* point, vec3d* out_position,
                                                        const ground_object_entry* excluded);
// The collidable object nearest the segment within its radius.
ground_object_entry* ground_object_line_collision_test(const vec3d* p1, const vec3d* p2, vec3d* out_position,
                                                       const ground_object_entry* excluded);
// Objects nearer the point than the range, one per call: flag 0 starts, 1 continues.
ground_object_entry* get_ground_object_in_range(const vec3d* point, int32_t range, vec3d* out_position,
                                                int32_t flag);
// The object standing exactly at the position (to the step of 256 units).
ground_object_entry* locate_ground_object(const vec3d* position);

// Lists visited by the queries since the start, for the tests that a query stops early.
extern int32_t ground_object_lists_visited;

} // namespace skarn
