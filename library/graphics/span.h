// library/graphics/span.h
#pragma once
#include <cstdint>

#include "library/graphics/scan.h"

namespace skarn {

// Span fillers: paint the lines scan_y_min to scan_y_max of the scan-line table into the active
// screen, right after a conversion. A line whose right end lies left of its left end has its
// two x entries swapped in the table first (the carried values stay).
//
// The 8-bit fillers (medium mesh, translucent, and the table look-ups) treat the low byte of a
// 16-bit pixel as its 8-bit value and write their result there, leaving the high byte.

void draw_rgb_scan_lines(uint16_t colour);
// Two palette indices in bits 0-7 and 8-15, alternating along the spans; as every palette
// routine, both stand for pixel value 0.
void draw_scan_lines(uint32_t colour);
void draw_coarse_meshed_scan_lines(uint16_t colour);    // one pixel in four, staggered by line
void draw_medium_meshed_scan_lines(uint8_t colour);     // even columns of even lines
void draw_fine_meshed_scan_lines(uint16_t colour);      // where x + y is even
// Colours at row z >> 23, column intensity >> 23 of map_palette, both stepped along the span.
void draw_gouraud_shaded_scan_lines();
// The same pixels (and the same repair of reversed lines) drawn four at a time
// (draw_gouraud_shaded_span below): the terrain map's filler, whose triangles give short spans.
void draw_gouraud_shaded_scan_lines_in_fours();
// The same for a triangle's own table (scan_convert_gouraud_shaded_triangle).
void draw_gouraud_shaded_triangle_lines();
// Converts and paints the triangle a -> b -> c (every corner on the screen, as
// scan_vertex_on_screen tests) with the pixels of scan_convert_gouraud_shaded_triangle and
// draw_gouraud_shaded_triangle_lines; the widest way leaves the triangle's table as it was.
void draw_gouraud_shaded_triangle(const vertex_record* a, const vertex_record* b, const vertex_record* c);
// Two triangles, the first painted before the second, as two calls of the above would.
void draw_gouraud_shaded_triangle_pair(const vertex_record* const first[3], const vertex_record* const second[3]);
// The same for an outline, with the pixels of scan_convert_gouraud_shaded_polygon and
// draw_gouraud_shaded_scan_lines_in_fours; the widest way leaves the scan-line table as it was
// for outlines of up to eight corners.
void draw_gouraud_shaded_polygon(vertex_record* first);
// How those map fillers shade their spans: the widest way the processor has (sixteen pixels
// at a time with AVX-512, span_avx512.h) or four at a time. Both give the same pixels.
enum : uint8_t { gouraud_spans_widest, gouraud_spans_in_fours };
extern uint8_t gouraud_span_way;
bool processor_has_gouraud_span_vectors();     // true when the widest way is wider than four
void draw_translucent_scan_lines(const uint8_t* table);
// Each line moves one whole pixel sideways, right or left by the low 8 bits of the pattern
// rotated right one bit per line; a pixel at the screen's last column keeps its value.
void draw_translucent_heat_hazed_scan_lines(uint32_t pattern);
// Paints each pixel at most once per coverage buffer: one byte per pixel, rows of the screen's
// width, 0 not yet painted. Leaves out the last line and the rightmost pixel of each span.
void draw_z_buffered_translucent_scan_lines(uint8_t* coverage, uint16_t colour);

// The terrain map's colour table, rows of 256 16-bit colours, filled by the map drawing. The
// gouraud filler draws nothing while it is null.
extern const uint16_t* map_palette;

inline uint16_t gouraud_colour(const uint16_t* palette, uint32_t i, uint32_t z)
{
    return palette[256 * (z >> 23) + (i >> 23)];
}

// Pixels 0..n (n >= 1) of a gouraud span from the values i and z at pixel 0: spans of two or
// three pixels without a loop, longer ones four at a time. The last four end at pixel n and may
// go over pixels already drawn, with the same colours: a pixel's values are those of pixel 0
// plus k steps, wrapped as the stepping wraps.
inline void draw_gouraud_pixels_in_fours(uint16_t* p, const uint16_t* palette, int32_t n, uint32_t i, uint32_t di,
                                         uint32_t z, uint32_t dz)
{
    auto k_steps = [](uint32_t value, uint32_t step, int32_t k) { return value + static_cast<uint32_t>(k) * step; };
    if (n < 3) {
        p[0] = gouraud_colour(palette, i, z);
        p[1] = gouraud_colour(palette, i + di, z + dz);
        p[n] = gouraud_colour(palette, k_steps(i, di, n), k_steps(z, dz, n));
        return;
    }
    uint32_t a = i, b = z;
    for (int32_t k = 0; k < n - 3; k += 4) {
        p[k] = gouraud_colour(palette, a, b);
        p[k + 1] = gouraud_colour(palette, a + di, b + dz);
        p[k + 2] = gouraud_colour(palette, a + 2 * di, b + 2 * dz);
        p[k + 3] = gouraud_colour(palette, a + 3 * di, b + 3 * dz);
        a += 4 * di;
        b += 4 * dz;
    }
    a = k_steps(i, di, n - 3);
    b = k_steps(z, dz, n - 3);
    uint16_t* q = p + n - 3;
    q[0] = gouraud_colour(palette, a, b);
    q[1] = gouraud_colour(palette, a + di, b + dz);
    q[2] = gouraud_colour(palette, a + 2 * di, b + 2 * dz);
    q[3] = gouraud_colour(palette, a + 3 * di, b + 3 * dz);
}

// One line of the gouraud filler: pixels lhs..rhs (lhs <= rhs) of a screen line, the colour at
// row z >> 23, entry intensity >> 23 of the palette, both stepped from the left end's values
// (li, lz) towards the right end's (ri, rz).
inline void draw_gouraud_shaded_span(const uint16_t* palette, uint16_t* line, int32_t lhs, int32_t rhs, int32_t li,
                                     int32_t ri, int32_t lz, int32_t rz)
{
    auto i = static_cast<uint32_t>(li), z = static_cast<uint32_t>(lz);
    int32_t n = rhs - lhs;
    uint16_t* p = line + lhs;
    if (n == 0) {
        *p = gouraud_colour(palette, i, z);
        return;
    }
    auto di = static_cast<uint32_t>(scan_step(li, ri, n));
    // Every z of the span lies between its two ends (the step is truncated towards zero), so
    // ends with the same top nine bits keep one row: the map's usual case, as a height band
    // spans many pixels. Such a span looks up the entry alone.
    if (((static_cast<uint32_t>(lz) ^ static_cast<uint32_t>(rz)) >> 23) == 0) {
        draw_gouraud_pixels_in_fours(p, palette + 256 * (z >> 23), n, i, di, 0, 0);
        return;
    }
    draw_gouraud_pixels_in_fours(p, palette, n, i, di, z, static_cast<uint32_t>(scan_step(lz, rz, n)));
}

// draw_gouraud_shaded_span out of line, for the wider fillers' rare spans that they leave to it.
void draw_gouraud_shaded_span_in_fours(const uint16_t* palette, uint16_t* line, int32_t lhs, int32_t rhs, int32_t li,
                                       int32_t ri, int32_t lz, int32_t rz);

} // namespace skarn
