// library/2dvisual/poly2d.h
#pragma once
#include <cstdint>

#include "library/3dvisual/clip3d.h"
#include "library/graphics/texspan.h"

namespace skarn {

// Convex polygons: lists of vertex_record closed from the last back to the first, given
// clockwise as seen on the screen.

// Counted by every screen-space fill; the game reads and resets it.
extern int32_t polygons_per_frame;

// The heat-haze fill passes heat_haze_offsets[heat_haze_index].
extern int32_t heat_haze_offsets[4];
extern int32_t heat_haze_index;

// Window-coordinate fills: x and y in window units are mapped and clipped against the window,
// and the survivor is filled in screen pixels. Nothing is drawn when nothing is visible.
void fill_2d_polygon(vertex_record* first, uint32_t colour);
void fill_2d_rgb_polygon(vertex_record* first, uint16_t colour);
void fill_2d_fine_meshed_polygon(vertex_record* first, uint16_t colour);
void fill_2d_coarse_meshed_polygon(vertex_record* first, uint8_t colour);   // the medium mesh
void fill_2d_translucent_polygon(vertex_record* first, const uint8_t* table);
void fill_2d_heat_haze_polygon(vertex_record* first);
void fill_2d_z_buffered_translucent_polygon(vertex_record* first, uint8_t* coverage, uint16_t colour);
void fill_2d_gouraud_shaded_polygon(vertex_record* first);     // colour carries the intensity

// Screen-space fills of lists with screen_x and screen_y set, lying on the active screen.
void fill_polygon(vertex_record* first, uint32_t colour);
void fill_rgb_polygon(vertex_record* first, uint16_t colour);
void fill_gouraud_shaded_polygon(vertex_record* first);
void fill_textured_polygon(vertex_record* first, const software_texture* texture);
void fill_constant_shaded_textured_polygon(vertex_record* first, int32_t intensity, const software_texture* texture);
// Converted and counted; there is no unmasked gouraud-shaded textured filler to paint it.
void fill_gouraud_shaded_textured_polygon(vertex_record* first, const software_texture* texture);
void fill_constant_shaded_masked_textured_polygon(vertex_record* first, int32_t intensity,
                                                  const software_texture* texture);
void fill_gouraud_shaded_masked_textured_polygon(vertex_record* first, const software_texture* texture);
void fill_translucent_masked_textured_polygon(vertex_record* first, const software_texture* texture,
                                              const uint8_t* table_a, const uint8_t* table_b);
void fill_fine_meshed_polygon(vertex_record* first, uint16_t colour);
void fill_medium_meshed_polygon(vertex_record* first, uint8_t colour);
void fill_coarse_meshed_polygon(vertex_record* first, uint16_t colour);
void fill_translucent_polygon(vertex_record* first, const uint8_t* table);
void fill_translucent_heat_hazed_polygon(vertex_record* first);
void fill_z_buffered_translucent_polygon(vertex_record* first, uint8_t* coverage, uint16_t colour);

// The clippers build their lists in vertex_buffer: a clipped list lives until the next clip of
// any unit. The input list is not changed. A clip that would need more than the pool's 256
// vertices is abandoned (null).
//
// Maps and clips a list in the caller's frame: the clipped list in screen coordinates, or null.
vertex_record* clip_2d_polygon(vertex_record* first);
// The same carrying colour (intensity), for the gouraud fill.
vertex_record* clip_2d_gouraud_shaded_polygon(vertex_record* first);
// For a list the caller has already put in window coordinates, with outcode set and linked,
// whose outcodes share no bit: clips it in place taking new vertices from free_vertex on
// (an entry of vertex_buffer), and scales it to screen. The gouraud form also carries z and
// colour.
vertex_record* clip_raw_2d_polygon(int32_t outcodes, vertex_record* first, vertex_record* last, vertex_record* free_vertex);
vertex_record* clip_raw_2d_gouraud_shaded_polygon(int32_t outcodes, vertex_record* first, vertex_record* last,
                                                  vertex_record* free_vertex);

// One Sutherland-Hodgman pass against the window edge of `bit` (8 top, 4 bottom, 2 right,
// 1 left) with its edge function, in place; the new list's OR of outcodes. Only inside a clip.
using clip_edge_function = vertex_record* (*)(vertex_record* current, vertex_record* previous);
int32_t clip_edge(clip_edge_function edge, int32_t bit, vertex_record** head, vertex_record** tail);
vertex_record* clip_above(vertex_record* current, vertex_record* previous);
vertex_record* clip_below(vertex_record* current, vertex_record* previous);
vertex_record* clip_right(vertex_record* current, vertex_record* previous);
vertex_record* clip_left(vertex_record* current, vertex_record* previous);

// 1 when (x, y) lies inside the convex polygon or on its outline: vertices running clockwise
// with x east and y north.
int point_inside_polygon(const vertex_record* first, int32_t x, int32_t y);

} // namespace skarn
