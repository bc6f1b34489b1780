// library/graphics/line.cpp
#include "library/graphics/line.h"

#include <algorithm>

#include "library/system/start2.h"
#include "library/graphics/screen.h"

namespace skarn {

// Draws lines on the active 16-bit screen by handing a per-pixel action to the shared walkers:
// sloped lines go through walk_line, vertical and 45-degree ones through walk_run, and horizontal
// ones are filled directly. The screen routines step by address from screen_line_start, so their
// coordinates must already lie on the screen. The video line steps by coordinates instead, and
// each point is tested before the locked surface is touched.
uint8_t* windows_primary_buffer;
int32_t windows_primary_buffer_pitch;
int32_t windows_primary_buffer_width, windows_primary_buffer_height;

uint16_t* screen_pixel(int32_t x, int32_t y) { return screen_line_start[y] + x; }
// screen_y_inc counts bytes and a pixel takes two, so 1280 bytes give a step of 640 for uint16_t
// pointers.
ptrdiff_t screen_line_pixels() { return screen_y_inc >> 1; }

template <typename Act>
static inline void walk_screen_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Act&& act)
{
    walk_line(x2 - x1, y2 - y1, screen_pixel(x1, y1), ptrdiff_t{1}, screen_line_pixels(), act);
}

void draw_rgb_line(uint16_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    walk_screen_line(x1, y1, x2, y2, [colour](uint16_t* p) { *p = colour; });
}

void draw_line(uint8_t, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    draw_rgb_line(0, x1, y1, x2, y2);
}

void draw_xored_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    walk_screen_line(x1, y1, x2, y2, [](uint16_t* p) { *p ^= 0x00FF; });
}

void draw_translucent_line(const uint8_t* table, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    walk_screen_line(x1, y1, x2, y2, [table](uint16_t* p) { set_pixel_low_byte(p, table[*p & 0xFF]); });
}

void draw_xored_video_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Stepping by coordinates lets points off the surface be visited without forming an address
    // for them.
    walk_line(x2 - x1, y2 - y1, line_point{x1, y1}, line_point{1, 0}, line_point{0, 1},
              [](line_point p) { xor_video_point(p.x, p.y); });
}

void draw_dline(uint8_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Equal coordinates count as right or down. From (10, 20) to (7, 25) the step is one line down
    // less one pixel, and the 4 pixels end at (7, 23).
    ptrdiff_t step = (x2 < x1 ? -1 : 1) + (y2 < y1 ? -screen_line_pixels() : screen_line_pixels());
    walk_run(screen_pixel(x1, y1), step, coordinate_distance(x1, x2) + 1,
             [colour](uint16_t* p) { set_pixel_low_byte(p, colour); });
}

void draw_hline(uint8_t, int32_t x1, int32_t y, int32_t x2)
{
    uint32_t a = static_cast<uint32_t>(x1), b = static_cast<uint32_t>(x2);
    if (a > b)
        std::swap(a, b);
    uint16_t* p = screen_line_start[y];
    std::fill(p + a, p + b + 1, uint16_t{0});
}

void draw_vline(uint16_t colour, int32_t x, int32_t y1, int32_t y2)
{
    uint32_t a = static_cast<uint32_t>(y1), b = static_cast<uint32_t>(y2);
    if (a > b)
        std::swap(a, b);
    // Ordered ends keep the count at 1 or more, which walk_run needs because it acts before it
    // counts down.
    walk_run(screen_pixel(x, static_cast<int32_t>(a)), screen_line_pixels(), b - a + 1,
             [colour](uint16_t* p) { *p = colour; });
}

void xor_video_point(int32_t x, int32_t y) { xor_video_point_windows(x, y); }

void xor_video_point_windows(int32_t x, int32_t y)
{
    if (x < video_screen_x_min || x > video_screen_x_max || y < video_screen_y_min || y > video_screen_y_max)
        return;
    if (!windows_primary_buffer || x >= windows_primary_buffer_width || y >= windows_primary_buffer_height)
        return;
    // The pitch is in bytes, so the offset is added before the cast: with a pitch of 1280, pixel
    // (3, 2) is at byte 2566.
    auto* p = reinterpret_cast<uint16_t*>(windows_primary_buffer + static_cast<ptrdiff_t>(y) * windows_primary_buffer_pitch
                                          + static_cast<ptrdiff_t>(x) * 2);
    *p ^= 0x00B9;
}

} // namespace skarn
