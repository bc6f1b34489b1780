// library/3dvisual/terrdraw.h
#pragma once
#include <cstdint>

#include "library/3dvisual/clip3d.h"
#include "library/3dvisual/terrain.h"

namespace skarn {

// One vertex per post of the scan rectangle: post (x, y) at row x - x_grid_ref, column
// y - y_grid_ref. 117 posts hold the 29 sectors of the widest rectangle.
constexpr int32_t grid_post_coords_size = 117;
extern vertex_record grid_post_coords[grid_post_coords_size * grid_post_coords_size];
extern int32_t x_grid_ref, y_grid_ref;      // post indices of the rectangle's first post
extern int32_t vp_x_grid, vp_y_grid;        // the eye's post indices

// What the drawing of one terrain triangle needs, as filed with the object buffer.
struct terrain_triangle {
    uint32_t flags;                 // terrain_first_triangle, else the cell's second
    terrain_grid_post* post;        // the cell's P00
    vertex_record* vertex;          // P00's vertex
    int32_t outcode;                // OR of the three vertices'
    int32_t depth_sum;              // of the three vertices' eye depths
};
enum : uint32_t { terrain_first_triangle = 1 };

// Every post of the current scan rectangle into eye space, lit, fogged and projected.
void get_terrain_coords();
// The triangles of the current scan sector: sea level drawn at once, the rest filed.
void scan_terrain();
// One triangle, clipped when any of its vertices lies outside the view.
void draw_terrain_triangle(const terrain_triangle* triangle);

} // namespace skarn
