// library/3dvisual/poly3d.h
#pragma once
#include <cstdint>

#include "library/3dvisual/clip3d.h"

namespace skarn {

// The fixed-point polygon clippers. A polygon is given in integer eye coordinates (x right,
// y depth, z up; x and z already multiplied by the field-of-view scaler) and copied into
// vertex_buffer with z multiplied by scale_z_eye, so that the view volume is the pyramid
// x = +-y, z = +-y in front of the plane y = 1. The input list is not changed; the result lives
// until the next clipping call of any unit. Every failure is a null result: the polygon is
// outside one plane, a pass or a crossing went wrong, or the pool of 256 vertices would not
// hold the copy and its new vertices.

// The clipped copy, still in eye space.
vertex_record* get_3d_clipped_polygon(vertex_record* first);
// The clipped copy projected onto the 3D viewport: sx, sy, sz 0.0, rhw, the fog factor in the
// specular alpha, and screen_x, screen_y for the software fills.
vertex_record* clip_3d_polygon(vertex_record* first);
// The same carrying colour (an intensity) through the crossings.
vertex_record* clip_3d_gouraud_shaded_polygon(vertex_record* first);

// Clipped, projected and handed to the 3D primitives.
void fill_3d_polygon(vertex_record* first, uint32_t colour);
void fill_3d_fine_meshed_polygon(vertex_record* first, uint32_t colour);
void fill_3d_coarse_meshed_polygon(vertex_record* first, uint32_t colour);
void fill_3d_translucent_polygon(vertex_record* first, uint32_t colour);
void fill_3d_gouraud_shaded_polygon(vertex_record* first);
// Clipped, projected and filled in software on the active screen when it faces the eye
// (clockwise as seen on the screen).
void fill_3d_rgb_polygon(vertex_record* first, uint16_t colour);

// For a list the caller has already scaled and classified (outcode set, linked from first to
// last), whose outcodes OR to `outcodes`: clips it in place taking new vertices from free_vertex
// on (an entry of vertex_buffer) and projects it. Carries u, v and colour; colour per 8-bit
// channel while rgb_clip is set, which the call clears when it finishes.
vertex_record* clip_raw_3d_gouraud_shaded_textured_polygon(int32_t outcodes, vertex_record* first,
                                                           vertex_record* last, vertex_record* free_vertex);
extern int32_t rgb_clip;
void rgb_clip_on();

// Always null: their callers then draw nothing for a polygon that crosses the view's edge.
vertex_record* clip_raw_3d_polygon(int32_t outcodes, vertex_record* first, vertex_record* last,
                                   vertex_record* free_vertex);
vertex_record* clip_raw_3d_textured_polygon(int32_t outcodes, vertex_record* first, vertex_record* last,
                                            vertex_record* free_vertex);
vertex_record* clip_raw_3d_gouraud_shaded_polygon(int32_t outcodes, vertex_record* first, vertex_record* last,
                                                  vertex_record* free_vertex);

} // namespace skarn
