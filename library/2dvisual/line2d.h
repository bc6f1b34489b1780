// library/2dvisual/line2d.h
#pragma once
#include <cstdint>

#include "library/3dvisual/clip3d.h"

namespace skarn {

// Lines in window units: both ends are mapped through the 2D transform, the segment is clipped
// against the window and the visible part drawn in screen pixels. Nothing is drawn when no part
// is visible. Palette colours write pixel value 0.
void draw_2d_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);
void draw_2d_rgb_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour);
void draw_2d_xored_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void draw_2d_translucent_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t* table);
// Dashed through line_texture.
void draw_2d_textured_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);
void draw_2d_rgb_textured_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour);
void draw_2d_textured_translucent_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t* table);
// On the visible surface: drawing the same line twice restores it.
void draw_2d_xored_video_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Maps the four values (window units) and clips them: 1 with the screen coordinates of the
// visible part in their place, 0 when nothing is visible (the values are then undefined).
int clip_2d_line(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
// For ends already in window coordinates with their outcodes, whose outcodes share no bit:
// clips the outside ends and scales both to screen; 0 when the segment misses the window.
int clip_raw_2d_line(int32_t* x1, int32_t* y1, int32_t outcode1, int32_t* x2, int32_t* y2, int32_t outcode2);
// Moves an outside end onto the window's edge, towards the other end. Inside a clip an
// impossible case abandons the whole clip; called on its own it returns 0 for that case, else 1.
int clip_line_end(int32_t* x, int32_t* y, int32_t outcode, int32_t other_x, int32_t other_y, int32_t other_outcode);

// Where a window edge meets a segment: a + (b - a) x (edge - c) / (d - c), the product in 64
// bits truncated toward zero; d differs from c. With edge between c and d the result lies
// between a and b.
int32_t clip_intercept(int32_t a, int32_t b, int32_t edge, int32_t c, int32_t d);

// Toggles a line of the visible surface (screen pixels) while holding it locked; nothing when
// the surface cannot be locked.
void draw_windows_xored_video_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Open poly-lines from each vertex to its successor: in window units (x, y) through the clip,
// or in screen pixels (screen_x, screen_y) unclipped.
void draw_2d_poly_line(const vertex_record* first, uint8_t colour);
void draw_poly_line(const vertex_record* first, uint8_t colour);

} // namespace skarn
