// library/graphics/texline.cpp
#include "library/graphics/texline.h"

#include "library/graphics/line.h"

namespace skarn {

// Draws dashed lines by walking the pixels of a line and letting a rotating 32-bit pattern decide
// which of them are touched. The drawing routines pass their pixel action to walk_dashed for a
// general line or to walk_dashed_run for a straight or diagonal run, and both ask next_dash once
// per pixel. The pattern is shared state: the walkers turn a copy, and it is up to the caller to
// store the result back.
uint32_t line_texture = 0xAAAAAAAA;

// Rotates the pattern one bit left; true when the bit leaving bit 31 was set.
static inline bool next_dash(uint32_t& pattern)
{
    // The bit that left the top is now bit 0. 0xAAAAAAAA becomes 0x55555555 and draws, then turns
    // back into 0xAAAAAAAA and skips.
    pattern = (pattern << 1) | (pattern >> 31);
    return pattern & 1;
}

template <typename Act>
static inline uint32_t walk_dashed(uint32_t pattern, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Act&& act)
{
    // The lambda turns this function's own copy of the pattern, skipped pixels included;
    // line_texture changes only if the caller assigns the returned value.
    walk_line(x1 - x0, y1 - y0, screen_pixel(x0, y0), ptrdiff_t{1}, screen_line_pixels(), [&](uint16_t* p) {
        if (next_dash(pattern))
            act(p);
    });
    return pattern;
}

// A straight run of count pixels from p, step pixels apart.
template <typename Act>
static inline void walk_dashed_run(uint32_t pattern, uint16_t* p, ptrdiff_t step, uint32_t count, Act&& act)
{
    walk_run(p, step, count, [&](uint16_t* q) {
        if (next_dash(pattern))
            act(q);
    });
}

void draw_rgb_textured_line(uint16_t colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    line_texture = walk_dashed(line_texture, x0, y0, x1, y1, [colour](uint16_t* p) { *p = colour; });
}

void draw_textured_line(uint8_t, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    draw_rgb_textured_line(0, x0, y0, x1, y1);
}

void draw_textured_translucent_line(const uint8_t* table, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    walk_dashed(line_texture, x0, y0, x1, y1, [table](uint16_t* p) { set_pixel_low_byte(p, table[*p & 0xFF]); });
}

void draw_textured_xored_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // Flipping the same pixels again restores them, but that needs the same starting pattern, and
    // this call has moved it on.
    line_texture = walk_dashed(line_texture, x0, y0, x1, y1, [](uint16_t* p) { *p ^= 0x00FF; });
}

void draw_textured_hline(uint8_t colour, int32_t x0, int32_t y, int32_t x1)
{
    // The extra one counts the far end: from 5 to 2 the step is -1 and the count 4.
    walk_dashed_run(line_texture, screen_pixel(x0, y), x1 < x0 ? -1 : 1, coordinate_distance(x0, x1) + 1,
                    [colour](uint16_t* p) { set_pixel_low_byte(p, colour); });
}

void draw_textured_vline(uint8_t colour, int32_t x, int32_t y0, int32_t y1)
{
    ptrdiff_t line = screen_line_pixels();
    walk_dashed_run(line_texture, screen_pixel(x, y0), y1 < y0 ? -line : line, coordinate_distance(y0, y1) + 1,
                    [colour](uint16_t* p) { set_pixel_low_byte(p, colour); });
}

void draw_textured_dline(uint8_t colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    ptrdiff_t line = screen_line_pixels();
    // One column and one line are added into a single pointer step.
    ptrdiff_t step = (x1 < x0 ? -1 : 1) + (y1 < y0 ? -line : line);
    walk_dashed_run(line_texture, screen_pixel(x0, y0), step, coordinate_distance(x0, x1) + 1,
                    [colour](uint16_t* p) { set_pixel_low_byte(p, colour); });
}

} // namespace skarn
