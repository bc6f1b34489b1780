// library/3dvisual/mobile.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dobjbuf.h"
#include "library/maths/matrix.h"

namespace skarn {

struct object_3d_instance;

// ---- The mobile-object map ----------------------------------------------------------------------
// Everything that moves is linked into the list of the sector (x >> 22, y >> 22) under it, newest
// first, through the instance's previous and next links. The instances belong to their owners;
// the map only links them. Each instance remembers the list it is linked in, so that a remove
// after a move that did not relink still finds it, and a second remove does nothing.

constexpr int32_t map_sectors = 64;         // on a side
extern object_3d_instance* mobile_object_map[map_sectors * map_sectors];    // index sx x 64 + sy

// Called after each place and remove with the instance handled; none = no hook.
using mobile_object_hook = void (*)(object_3d_instance* instance);
extern mobile_object_hook user_place_mobile_object;
extern mobile_object_hook user_remove_mobile_object;

// Empties every list and clears the hooks and the range search.
void initialise_mobile_object_map();
// Clears the hooks and the range search; the lists stay.
void deinitialise_mobile_object_map();
void set_user_place_mobile_object(mobile_object_hook hook);
void set_user_remove_mobile_object(mobile_object_hook hook);

// A position off the map (x or y outside 0..0x0FFFFFFF) is in no list.
void place_mobile_object(object_3d_instance* instance);
void remove_mobile_object(object_3d_instance* instance);
// Relink (remove, then place, with their hooks) only when the sector changes.
void move_mobile_object(object_3d_instance* instance, int32_t dx, int32_t dy, int32_t dz);
void set_mobile_object(object_3d_instance* instance, int32_t x, int32_t y, int32_t z);

// Files the instances of the current scan sector (x_sector, y_sector) and their shadows.
void scan_mobile_objects();
// The object buffer's draw routines of types 2 and 3.
void draw_mobile_object(object_buffer_entry* entry);
void draw_mobile_object_shadow(object_buffer_entry* entry);

// The first collidable instance of the point's sector nearer the point than its radius.
object_3d_instance* mobile_object_point_collision_test(const vec3d* point, const object_3d_instance* exclude1,
                                                       const object_3d_instance* exclude2);
// The collidable instance nearest the segment within its radius; the carrier (its box holding an
// end) wins outright.
object_3d_instance* mobile_object_line_collision_test(const vec3d* p1, const vec3d* p2,
                                                      const object_3d_instance* exclude1,
                                                      const object_3d_instance* exclude2);
// The instance, or the first of its sub-instances at any depth, whose shape's box holds the point
// strictly inside; none.
object_3d_instance* bounding_box_point_collision_test(object_3d_instance* instance, const vec3d* point);
// 1 when the instance's own box holds the point, faces included; no sub-instances.
int32_t get_rotated_mobile_object_collision_test(object_3d_instance* instance, const vec3d* point);

enum : int32_t { search_start = 0, search_continue = 1 };
// Instances nearer the point than the range, one per call: search_start, then search_continue
// until none comes back. One search at a time for the whole program.
object_3d_instance* get_mobile_object_in_range(const vec3d* point, int32_t range, int32_t flag);

// ---- Shared with the other world scans --------------------------------------------------------

inline bool position_on_map(int32_t x, int32_t y)
{
    return x >= 0 && x <= 0x0FFFFFFF && y >= 0 && y <= 0x0FFFFFFF;
}
// Eye depth of a world point: its offset from the eye on the eye's forward axis.
int32_t get_point_eye_depth(int32_t x, int32_t y, int32_t z);
// The approximate range of a world point from the eye, negative when the depth is.
int32_t get_signed_eye_range(int32_t x, int32_t y, int32_t z, int32_t depth);
// The sectors a range search reaches along one axis: min(c >> 22, (c - range) >> 22) to
// max(c >> 22, (c + range) >> 22), cut to 0..63.
void get_range_sector_bounds(int32_t c, int32_t range, int32_t* lo, int32_t* hi);
// Whether c lies between a and b grown by r on both sides.
bool inside_grown_span(int32_t c, int32_t a, int32_t b, int32_t r);

} // namespace skarn
