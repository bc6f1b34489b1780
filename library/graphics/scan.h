// library/graphics/scan.h
#pragma once
#include <array>
#include <cstdint>

#include "library/3dvisual/clip3d.h"
#include "library/graphics/screen.h"

namespace skarn {

// The scan-line table: one span per screen line, indexed by the line number. A conversion
// writes the lines scan_y_min to scan_y_max (inclusive) and a span filler paints them; the
// table holds one shape at a time and is never cleared.
constexpr int32_t scan_table_lines = 3750;

extern int32_t lhs_scan_x_crt[scan_table_lines];       // left end column (inclusive)
extern int32_t rhs_scan_x_crt[scan_table_lines];       // right end column (inclusive)
extern int32_t lhs_scan_intensity[scan_table_lines];   // shade index in bits 23-30
extern int32_t rhs_scan_intensity[scan_table_lines];
extern int32_t lhs_scan_x_texture[scan_table_lines];   // texture u, 16.16
extern int32_t rhs_scan_x_texture[scan_table_lines];
extern int32_t lhs_scan_y_texture[scan_table_lines];   // texture v, 16.16
extern int32_t rhs_scan_y_texture[scan_table_lines];
extern int32_t lhs_scan_zcoord[scan_table_lines];      // gouraud row index in bits 23-30
extern int32_t rhs_scan_zcoord[scan_table_lines];
extern int32_t scan_y_min, scan_y_max;
extern vertex_record* first_vertex;

// The span of line y for a filler: a line whose right end lies left of its left end has its
// two x entries swapped in the table (the carried values stay).
inline void scan_line_span(int32_t y, int32_t* lhs, int32_t* rhs)
{
    *lhs = lhs_scan_x_crt[y];
    *rhs = rhs_scan_x_crt[y];
    if (*rhs < *lhs) {
        lhs_scan_x_crt[y] = *rhs;
        rhs_scan_x_crt[y] = *lhs;
        *lhs = lhs_scan_x_crt[y];
        *rhs = rhs_scan_x_crt[y];
    }
}

// True when the vertex lies on the active screen and within the table: a list with any other
// vertex converts to no lines at all.
inline bool scan_vertex_on_screen(const vertex_record* v)
{
    auto lines = static_cast<uint32_t>(screen_height < scan_table_lines ? screen_height : scan_table_lines);
    return static_cast<uint32_t>(v->screen_y) < lines && static_cast<uint32_t>(v->screen_x) < static_cast<uint32_t>(screen_width);
}

// Lengths below scan_reciprocal_lengths divide through scan_reciprocal[n] = (2^32 - 1) / n,
// which gives a quotient at most one short; one correction makes it exact.
constexpr int32_t scan_reciprocal_lengths = 2048;
extern const std::array<uint32_t, scan_reciprocal_lengths> scan_reciprocal;

// (b - a) / n truncated toward zero, wrapped to 32 bits, for any two 32-bit values and n >= 1:
// the step of a carried value over n pixels or lines. The difference's magnitude always fits in
// 32 bits, so short lengths need no division at all.
inline int32_t scan_step(int32_t a, int32_t b, int32_t n)
{
    if (n >= scan_reciprocal_lengths)
        return static_cast<int32_t>((int64_t{b} - a) / n);
    // The sign as a mask: x ^ sign - sign negates x when b < a, without a branch to mispredict.
    uint32_t sign = 0u - static_cast<uint32_t>(b < a);
    uint32_t magnitude = ((static_cast<uint32_t>(b) - static_cast<uint32_t>(a)) ^ sign) - sign;
    uint32_t divisor = static_cast<uint32_t>(n);
    auto q = static_cast<uint32_t>((uint64_t{magnitude} * scan_reciprocal[n]) >> 32);
    q += static_cast<uint32_t>(magnitude - q * divisor >= divisor);
    return static_cast<int32_t>((q ^ sign) - sign);
}

// Outlines already clipped to the active screen, given clockwise as seen on the screen (edges
// going down write the right ends, edges going up the left ends). A list with a vertex off the
// active screen or beyond the table converts to no lines at all.
void scan_convert_polygon(vertex_record* first);
void scan_convert_gouraud_shaded_polygon(vertex_record* first);            // colour and z
void scan_convert_textured_polygon(vertex_record* first);                  // u and v
void scan_convert_gouraud_shaded_textured_polygon(vertex_record* first);   // colour, u and v

// A gouraud-shaded triangle's own table, for the terrain map's many small triangles: the
// triangle a -> b -> c converts into the lines triangle_y_min to triangle_y_max with the same ends
// and values as scan_convert_gouraud_shaded_polygon gives the list a, b, c (whose links are not
// read), and draw_gouraud_shaded_triangle_lines paints what draw_gouraud_shaded_scan_lines would.
// Every line of the range gets both of its ends from the conversion, so nothing of an earlier
// triangle shows through. A column per value, as in the scan-line table, so that a filler can
// take several lines' values at once.
struct triangle_line_table {
    int32_t lhs_x[scan_table_lines], rhs_x[scan_table_lines];
    int32_t lhs_intensity[scan_table_lines], rhs_intensity[scan_table_lines];
    int32_t lhs_z[scan_table_lines], rhs_z[scan_table_lines];
};
extern triangle_line_table triangle_lines;
extern int32_t triangle_y_min, triangle_y_max;
void scan_convert_gouraud_shaded_triangle(const vertex_record* a, const vertex_record* b, const vertex_record* c);

// Clips against the active screen's extent itself: 1 when spans were produced, 0 when nothing
// of the circle is visible.
int scan_convert_circle(int32_t x, int32_t y, int32_t radius);

} // namespace skarn
