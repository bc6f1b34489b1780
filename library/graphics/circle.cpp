// library/graphics/circle.cpp
#include "library/graphics/circle.h"

#include "library/graphics/scan.h"
#include "library/graphics/screen.h"
#include "library/graphics/span.h"

namespace skarn {

// The midpoint walk, plotting the eight symmetric points of each step with put(x, y).
template <typename T, typename Put>
static inline void walk_outline(T x, T y, T r, Put&& put)
{
    // One octant is walked, from px = 0, py = r until px passes py, and each point is mirrored
    // into the other seven. For r = 3 the points are (0, 3), (1, 3) and (2, 2). Where px is 0 or
    // equals py some mirrors coincide, so put can get a pixel twice.
    T px = 0, py = r;
    // The sign of d decides whether py steps in with px; for r = 3 it runs -3, 3, 5.
    int64_t d = 3 - 2 * int64_t{r};
    while (px <= py) {
        put(x + px, y + py);
        put(x - px, y + py);
        put(x - px, y - py);
        put(x + px, y - py);
        put(x + py, y + px);
        put(x - py, y + px);
        put(x - py, y - px);
        put(x + py, y - px);
        if (d < 0) {
            d += 4 * px + 6;
        } else {
            d += 4 * (px - py) + 10;
            py--;
        }
        px++;
    }
}

void draw_rgb_circle(uint16_t colour, int32_t x, int32_t y, int32_t r)
{
    if (r <= 0)
        return;
    // The box is worked out in 64 bits because x + r or x - r can leave the 32-bit range.
    int64_t left = int64_t{x} - r, right = int64_t{x} + r, top = int64_t{y} - r, bottom = int64_t{y} + r;
    if (left > screen_x_max || right < screen_x_min || top > screen_y_max || bottom < screen_y_min)
        return;
    // With the whole box inside the clip extent no point needs a test, and the radius is small
    // enough for 32-bit steps.
    if (left >= screen_x_min && right <= screen_x_max && top >= screen_y_min && bottom <= screen_y_max) {
        walk_outline(x, y, r, [colour](int32_t px, int32_t py) { screen_line_start[py][px] = colour; });
        return;
    }
    // Points beyond 32 bits cannot be inside: a partly visible circle walks in 64 bits.
    int32_t x_min = screen_x_min, x_max = screen_x_max, y_min = screen_y_min, y_max = screen_y_max;
    walk_outline(int64_t{x}, int64_t{y}, int64_t{r}, [=](int64_t a, int64_t b) {
        if (a >= x_min && a <= x_max && b >= y_min && b <= y_max)
            screen_line_start[b][a] = colour;
    });
}

void draw_circle(uint8_t, int32_t x, int32_t y, int32_t r)
{
    draw_rgb_circle(0, x, y, r);
}

void fill_rgb_circle(uint16_t colour, int32_t x, int32_t y, int32_t r)
{
    // The spans pass from scan_convert_circle to the drawing call through shared state, not
    // arguments, so nothing may scan-convert between the two. A zero result draws nothing.
    if (scan_convert_circle(x, y, r))
        draw_rgb_scan_lines(colour);
}

void fill_circle(uint32_t colour, int32_t x, int32_t y, int32_t r)
{
    if (scan_convert_circle(x, y, r))
        draw_scan_lines(colour);
}

void fill_fine_meshed_circle(uint16_t colour, int32_t x, int32_t y, int32_t r)
{
    if (scan_convert_circle(x, y, r))
        draw_fine_meshed_scan_lines(colour);
}

void fill_coarse_meshed_circle(uint16_t colour, int32_t x, int32_t y, int32_t r)
{
    if (scan_convert_circle(x, y, r))
        draw_coarse_meshed_scan_lines(colour);
}

void fill_translucent_circle(const uint8_t* table, int32_t x, int32_t y, int32_t r)
{
    if (scan_convert_circle(x, y, r))
        draw_translucent_scan_lines(table);
}

void fill_z_buffered_translucent_circle(uint8_t* coverage, int32_t x, int32_t y, int32_t r, uint16_t colour)
{
    if (scan_convert_circle(x, y, r))
        draw_z_buffered_translucent_scan_lines(coverage, colour);
}

} // namespace skarn
