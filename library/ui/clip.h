// library/ui/clip.h
#pragma once
#include <cstdint>

namespace skarn {

struct ui_object;

// The drawing primitives of the UI objects. Each one clips to the active screen's clip
// rectangle (screen_x_min .. screen_y_max, inclusive) and draws into the active screen;
// rectangles are given by their inclusive corners, the first at the top left.

void fill_clipped_rgb_block(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour);
void fill_clipped_block(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);   // black
void fill_translucent_clipped_block(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Pixels of (x2 - x1 + 1) x (y2 - y1 + 1), each row followed by skip further pixels.
void set_clipped_block(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint16_t* pixels, int32_t skip);
// The same leaving the screen where a pixel is transparent_pixel, and no taller than what is
// left of the object's picture below its start line.
void set_transparent_clipped_block(const ui_object* object, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                   const uint16_t* pixels, int32_t skip);
void get_clipped_block(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t* buffer, int32_t skip);

void draw_clipped_hline(int32_t x1, int32_t x2, int32_t y);                  // black
void draw_clipped_vline(int32_t x, int32_t y1, int32_t y2, uint16_t colour);
void draw_clipped_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2);      // black edges

// Shaded lines: the pixel at the first coordinate gets c2, the one at the second c1, and
// those between are interpolated (each component truncated). Clipping keeps the pixels the
// whole line would have.
struct rgb_float {
    float r, g, b;
};
void draw_ghline(int32_t x1, int32_t x2, int32_t y, rgb_float c1, rgb_float c2);
void draw_gvline(int32_t x, int32_t y1, int32_t y2, rgb_float c1, rgb_float c2);
// Bevels made of them: sunken (dark top and left) and raised (light top and left).
void draw_clipped_surround(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void draw_clipped_inv_surround(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

void draw_clipped_rgb_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour);
void draw_clipped_xored_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Straight on the visible display surface, clipped to the video screen rectangle.
void draw_clipped_xored_video_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

void set_clipped_point(int32_t x, int32_t y);       // black
int32_t get_clipped_point(int32_t x, int32_t y);    // the pixel's low byte; 0 outside

// Line clippers: 1 with the visible part in place of the ends (ordered by y), 0 when nothing
// is left. clip_screen_line clips to the clip rectangle, clip_video_line to the video screen
// rectangle. clip_line takes only horizontal and vertical segments, or segments wholly
// inside; any other segment is fatal.
int clip_screen_line(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
int clip_video_line(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
int clip_line(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);

} // namespace skarn
