// library/graphics/line.h
#pragma once
#include <cstddef>
#include <cstdint>

namespace skarn {

// Lines in screen pixels on the active screen, both ends drawn, no clipping: the callers clip.
// Palette colours are kept from the 8-bit screens and write pixel value 0. The routines that
// work on 8-bit values treat the low byte of a 16-bit pixel as its 8-bit value: they read it
// there and write it there, leaving the high byte, and step one whole pixel at a time.
void draw_rgb_line(uint16_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void draw_line(uint8_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void draw_xored_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);             // low byte ^ 0xFF
void draw_translucent_line(const uint8_t* table, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Points outside the video screen extent are skipped.
void draw_xored_video_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// A 45-degree line of abs(x2 - x1) + 1 pixels; y2 gives only the direction.
void draw_dline(uint8_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Ends are ordered as unsigned numbers: negative coordinates are not supported.
void draw_hline(uint8_t colour, int32_t x1, int32_t y, int32_t x2);
void draw_vline(uint16_t colour, int32_t x, int32_t y1, int32_t y2);

// The visible surface while draw_windows_xored_video_line holds it locked (null otherwise).
extern uint8_t* windows_primary_buffer;
extern int32_t windows_primary_buffer_pitch;    // bytes per line
extern int32_t windows_primary_buffer_width, windows_primary_buffer_height;  // its size in pixels

// Toggles the pixel (x, y) of the locked visible surface with 0x00B9 when it lies inside the
// video screen extent (and on the locked surface); applying it twice restores the pixel.
void xor_video_point(int32_t x, int32_t y);
void xor_video_point_windows(int32_t x, int32_t y);

// The Bresenham walk every sloped line shares. Starting at `at`, calls act(at) for each of the
// max(|dx|, |dy|) + 1 pixels; a step along x adds x_step (negated for dx < 0), along y y_step.
// The error term starts at ceil(major / 2); a line with |dx| = |dy| is y-major; the first pixel
// is always the start, so drawing from the other end may choose different pixels.
template <typename Position, typename Step, typename Act>
inline void walk_line(int32_t dx, int32_t dy, Position at, Step x_step, Step y_step, Act&& act)
{
    uint32_t adx = dx < 0 ? 0u - static_cast<uint32_t>(dx) : static_cast<uint32_t>(dx);
    uint32_t ady = dy < 0 ? 0u - static_cast<uint32_t>(dy) : static_cast<uint32_t>(dy);
    Step xs = dx < 0 ? -x_step : x_step;
    Step ys = dy < 0 ? -y_step : y_step;
    bool x_major = adx > ady;
    uint32_t major = x_major ? adx : ady;
    uint32_t minor = x_major ? ady : adx;
    Step major_step = x_major ? xs : ys;
    Step minor_step = x_major ? ys : xs;
    uint32_t err = (major >> 1) + (major & 1);
    for (uint32_t count = major + 1;;) {
        act(at);
        if (--count == 0)
            return;
        at += major_step;
        if (err > minor) {
            err -= minor;
        } else {
            err = err - minor + major;
            at += minor_step;
        }
    }
}

// A straight run of count pixels (at least 1) from p, step pixels apart.
template <typename Act>
inline void walk_run(uint16_t* p, ptrdiff_t step, uint32_t count, Act&& act)
{
    for (;;) {
        act(p);
        if (--count == 0)
            return;
        p += step;
    }
}

// The distance between two coordinates, exact for any pair.
inline uint32_t coordinate_distance(int32_t a, int32_t b)
{
    return b < a ? static_cast<uint32_t>(a) - static_cast<uint32_t>(b) : static_cast<uint32_t>(b) - static_cast<uint32_t>(a);
}

// The 8-bit value of a 16-bit pixel is its low byte.
inline void set_pixel_low_byte(uint16_t* p, uint8_t value) { *p = static_cast<uint16_t>((*p & 0xFF00) | value); }

// A screen position stepped along a line by coordinates rather than by address.
struct line_point {
    int32_t x, y;
    line_point operator-() const { return {-x, -y}; }
    line_point& operator+=(line_point s)
    {
        x += s.x;
        y += s.y;
        return *this;
    }
};

// The address of pixel (x, y) of the active screen, and the distance of one line in pixels.
uint16_t* screen_pixel(int32_t x, int32_t y);
ptrdiff_t screen_line_pixels();

} // namespace skarn
