// library/3dvisual/terrdraw.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/clip3d.h"
#include "library/3dvisual/terrain.h"

namespace skarn {

// One vertex per post of the scan rectangle: post (x, y) at row x - x_grid_ref, column
// y - y_grid_ref. 117 posts hold the 29 sectors of the widest rectangle.
constexpr int32_t grid_post_coords_size = 117;
extern vertex_record grid_post_coords[grid_post_coords_size * grid_post_coords_size];
extern int32_t x_grid_ref, y_grid_ref;      // post indices of the rectangle's first post
extern int32_t vp_x_grid, vp_y_grid;        // the eye's post indices

// Bits of an entry's terrain flags.
enum : uint32_t { terrain_first_triangle = 1 };     // else the cell's second

// Every post of the current scan rectangle into eye space, lit, fogged and projected.
void get_terrain_coords();
// The triangles of the current scan sector: sea level drawn at once, the rest filed.
void scan_terrain();
// One triangle of an object-buffer entry (or of a sea-level triangle's own entry), clipped when
// any of its vertices lies outside the view.
void draw_terrain(object_buffer_entry* entry);
// The same triangle's depth alone, where it is nearer than what is drawn there: the colour is
// left as it is. The caller turns colour writes off and depth writes on around it.
void draw_terrain_depth(object_buffer_entry* entry);

} // namespace skarn
