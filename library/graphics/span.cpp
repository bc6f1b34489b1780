// library/graphics/span.cpp
#include "library/graphics/span.h"

#include <algorithm>
#include <cstring>

#include "library/graphics/line.h"
#include "library/graphics/scan.h"
#include "library/graphics/screen.h"
#include "library/graphics/span_avx512.h"

namespace skarn {

// Paints horizontal spans into the active screen from the tables that a scan conversion has just
// filled. Most fillers hand for_each_span a small function that receives the line's start and its
// two inclusive ends. The gouraud fillers look colours up in map_palette with two values stepped
// along the span, and go to AVX-512 or four-pixel code by gouraud_span_way and the processor. The
// triangle and polygon routines either do conversion and painting in one vector call or run a
// converter and then a filler. A screen must be active, since lines are found through
// screen_line_start, and spans are not clipped here.
const uint16_t* map_palette;
uint8_t gouraud_span_way = gouraud_spans_widest;

static bool processor_has_avx512()
{
    __builtin_cpu_init();           // this may run before the constructors that would have
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("bmi2");
}

// The processor is asked once, at initialisation; later choices only read the answer.
static const bool has_avx512 = processor_has_avx512();

bool processor_has_gouraud_span_vectors()
{
    return has_avx512;
}

static bool gouraud_spans_in_vectors()
{
    // Read at each draw, so setting gouraud_span_way to fours takes effect at the next call even
    // where AVX-512 is present.
    return gouraud_span_way == gouraud_spans_widest && has_avx512;
}

// Calls fill(line start, y, lhs, rhs) for every line of the conversion, repairing reversed
// lines in the table.
template <typename Fill>
static inline void for_each_span(Fill&& fill)
{
    for (int32_t y = scan_y_min; y <= scan_y_max; y++) {
        int32_t lhs, rhs;
        scan_line_span(y, &lhs, &rhs);
        fill(screen_line_start[y], y, lhs, rhs);
    }
}

static inline void fill_pixels(uint16_t* p, int32_t count, uint16_t colour)
{
    for (int32_t i = 0; i < count; i++)
        p[i] = colour;
}

void draw_rgb_scan_lines(uint16_t colour)
{
    for_each_span([colour](uint16_t* line, int32_t, int32_t lhs, int32_t rhs) {
        // Both ends are painted: lhs 10 and rhs 12 give 3 pixels.
        fill_pixels(line + lhs, rhs - lhs + 1, colour);
    });
}

void draw_scan_lines(uint32_t)
{
    draw_rgb_scan_lines(0);
}

// Every step-th pixel from first to rhs.
template <typename Put>
static inline void mesh(uint16_t* line, int32_t first, int32_t rhs, int32_t step, Put&& put)
{
    for (int32_t x = first; x <= rhs; x += step)
        put(line + x);
}

void draw_coarse_meshed_scan_lines(uint16_t colour)
{
    // Pixels to skip from the left end to the first drawn pixel, by (lhs mod 4) + 4 (y mod 2).
    static const int32_t coarse_offset[8] = {0, 3, 2, 1, 2, 1, 0, 3};
    for_each_span([colour](uint16_t* line, int32_t y, int32_t lhs, int32_t rhs) {
        // The offset depends on the column, not on where the span starts, so meshes of adjoining
        // shapes line up. Even lines draw columns divisible by 4, odd lines those 2 further on:
        // lhs 5 on an even line has offset 3 and starts at 8, on an odd line offset 1 and starts
        // at 6.
        mesh(line, lhs + coarse_offset[(lhs & 3) + 4 * (y & 1)], rhs, 4, [colour](uint16_t* p) { *p = colour; });
    });
}

void draw_medium_meshed_scan_lines(uint8_t colour)
{
    for_each_span([colour](uint16_t* line, int32_t y, int32_t lhs, int32_t rhs) {
        if (y & 1)
            return;
        // Rounds an odd left end up to the next even column: 7 starts at 8.
        mesh(line, lhs + (lhs & 1), rhs, 2, [colour](uint16_t* p) { set_pixel_low_byte(p, colour); });
    });
}

void draw_fine_meshed_scan_lines(uint16_t colour)
{
    for_each_span([colour](uint16_t* line, int32_t y, int32_t lhs, int32_t rhs) {
        mesh(line, lhs + ((lhs + y) & 1), rhs, 2, [colour](uint16_t* p) { *p = colour; });
    });
}

// Placed on a 64-byte boundary so that its loop sits alike in every build: the benchmarks hold
// the map against this filler's rate, which moves by a third with where the loop's closing branch
// falls against the processor's 32-byte fetch blocks.
[[gnu::aligned(64)]] void draw_gouraud_shaded_scan_lines()
{
    const uint16_t* palette = map_palette;
    if (!palette)
        return;
    for_each_span([palette](uint16_t* line, int32_t y, int32_t lhs, int32_t rhs) {
        // Unsigned, so the steps wrap and the shifts bring in zeros. An intensity of 5 x 2^23 with
        // a z of 2 x 2^23 reads entry 256 x 2 + 5 = 517.
        uint32_t i = static_cast<uint32_t>(lhs_scan_intensity[y]);
        uint32_t z = static_cast<uint32_t>(lhs_scan_zcoord[y]);
        int32_t n = rhs - lhs;
        // n is the divisor of the steps below, so a one-pixel span has to leave first.
        if (n == 0) {
            line[lhs] = palette[256 * (z >> 23) + (i >> 23)];
            return;
        }
        uint32_t di = static_cast<uint32_t>(scan_step(lhs_scan_intensity[y], rhs_scan_intensity[y], n));
        uint32_t dz = static_cast<uint32_t>(scan_step(lhs_scan_zcoord[y], rhs_scan_zcoord[y], n));
        uint16_t* p = line + lhs;
        for (int32_t k = 0; k <= n; k++, i += di, z += dz)
            p[k] = palette[256 * (z >> 23) + (i >> 23)];
    });
}

void draw_gouraud_shaded_span_in_fours(const uint16_t* palette, uint16_t* line, int32_t lhs, int32_t rhs, int32_t li,
                                       int32_t ri, int32_t lz, int32_t rz)
{
    draw_gouraud_shaded_span(palette, line, lhs, rhs, li, ri, lz, rz);
}

void draw_gouraud_shaded_scan_lines_in_fours()
{
    const uint16_t* palette = map_palette;
    if (!palette)
        return;
    if (gouraud_spans_in_vectors()) {
        draw_gouraud_shaded_scan_lines_avx512(palette);
        return;
    }
    for_each_span([palette](uint16_t* line, int32_t y, int32_t lhs, int32_t rhs) {
        draw_gouraud_shaded_span(palette, line, lhs, rhs, lhs_scan_intensity[y], rhs_scan_intensity[y],
                                 lhs_scan_zcoord[y], rhs_scan_zcoord[y]);
    });
}

void draw_gouraud_shaded_triangle_lines()
{
    const uint16_t* palette = map_palette;
    if (!palette)
        return;
    if (gouraud_spans_in_vectors()) {
        draw_gouraud_shaded_triangle_lines_avx512(palette);
        return;
    }
    const triangle_line_table& t = triangle_lines;
    for (int32_t y = triangle_y_min; y <= triangle_y_max; y++) {
        // Reversed ends are ordered in locals only; the triangle's table is not repaired as the
        // scan-line table is.
        int32_t lhs = std::min(t.lhs_x[y], t.rhs_x[y]), rhs = std::max(t.lhs_x[y], t.rhs_x[y]);
        draw_gouraud_shaded_span(palette, screen_line_start[y], lhs, rhs, t.lhs_intensity[y], t.rhs_intensity[y],
                                 t.lhs_z[y], t.rhs_z[y]);
    }
}

static bool triangle_on_screen(const vertex_record* const corner[3])
{
    return scan_vertex_on_screen(corner[0]) && scan_vertex_on_screen(corner[1]) && scan_vertex_on_screen(corner[2]);
}

void draw_gouraud_shaded_triangle(const vertex_record* a, const vertex_record* b, const vertex_record* c)
{
    const uint16_t* palette = map_palette;
    if (!palette)
        return;
    if (gouraud_spans_in_vectors()) {
        const vertex_record* corner[3] = {a, b, c};
        // The vector code takes lines and columns straight from the corners without bounds tests,
        // so a triangle with a corner off the screen is dropped whole, not clipped.
        if (triangle_on_screen(corner))
            draw_gouraud_shaded_triangle_avx512(palette, a, b, c);
        return;
    }
    // The conversion fills triangle_lines and its y range, which the next call reads.
    scan_convert_gouraud_shaded_triangle(a, b, c);
    draw_gouraud_shaded_triangle_lines();
}

void draw_gouraud_shaded_triangle_pair(const vertex_record* const first[3], const vertex_record* const second[3])
{
    const uint16_t* palette = map_palette;
    if (palette && gouraud_spans_in_vectors() && triangle_on_screen(first) && triangle_on_screen(second)) {
        draw_gouraud_shaded_triangle_pair_avx512(palette, first, second);
        return;
    }
    // Drawn singly, a triangle that is on the screen still appears when its partner is not. The
    // order matters, as the second paints over the first.
    draw_gouraud_shaded_triangle(first[0], first[1], first[2]);
    draw_gouraud_shaded_triangle(second[0], second[1], second[2]);
}

void draw_gouraud_shaded_polygon(vertex_record* first)
{
    const uint16_t* palette = map_palette;
    if (palette && first && gouraud_spans_in_vectors()) {
        bool on_screen = true;
        for (const vertex_record* v = first; v; v = v->next)
            on_screen = on_screen && scan_vertex_on_screen(v);
        // An outline with a corner off the screen is dropped. The vector call returns false, with
        // nothing painted, for more than eight corners, and those go on through the scan-line
        // table.
        if (!on_screen || draw_gouraud_shaded_polygon_avx512(palette, first))
            return;
    }
    scan_convert_gouraud_shaded_polygon(first);
    draw_gouraud_shaded_scan_lines_in_fours();
}

void draw_translucent_scan_lines(const uint8_t* table)
{
    for_each_span([table](uint16_t* line, int32_t, int32_t lhs, int32_t rhs) {
        // The table needs 256 entries. With table[0x34] = 0x50, pixel 0x1234 becomes 0x1250.
        for (uint16_t* p = line + lhs; p <= line + rhs; p++)
            *p = static_cast<uint16_t>((*p & 0xFF00) | table[*p & 0xFF]);
    });
}

void draw_translucent_heat_hazed_scan_lines(uint32_t pattern)
{
    uint32_t bits = pattern & 0xFF;
    int32_t last_column = screen_width - 1;
    // bits is captured by reference so that the rotation carries over from one line to the next.
    for_each_span([&bits, last_column](uint16_t* line, int32_t, int32_t lhs, int32_t rhs) {
        bool shift_right = bits & 1;
        // The used bit returns at bit 7, so the pattern repeats every eight lines: 0x01 shifts the
        // first line right and the next seven left.
        bits = (bits >> 1) | ((bits & 1) << 7);
        int32_t count = rhs - lhs;
        if (shift_right) {
            // Source and target overlap, hence memmove. With lhs 10 and rhs 14, pixels 10-13 move
            // to 11-14 and pixel 10 keeps its value; a one-pixel span moves nothing.
            std::memmove(line + lhs + 1, line + lhs, static_cast<size_t>(count) * 2);
            return;
        }
        // The right end takes its neighbour beyond the span, which the last column lacks.
        if (rhs >= last_column) {
            std::memmove(line + lhs, line + lhs + 1, static_cast<size_t>(count) * 2);
            return;
        }
        // One pixel more than above: 11-15 move to 10-14, reading column rhs + 1.
        std::memmove(line + lhs, line + lhs + 1, static_cast<size_t>(count + 1) * 2);
    });
}

void draw_z_buffered_translucent_scan_lines(uint8_t* coverage, uint16_t colour)
{
    if (scan_y_min >= scan_y_max)
        return;
    size_t stride = static_cast<size_t>(screen_width);
    for (int32_t y = scan_y_min; y < scan_y_max; y++) {
        // Reads the table directly and swaps only the locals, so reversed lines stay reversed in
        // it.
        int32_t lhs = lhs_scan_x_crt[y], rhs = rhs_scan_x_crt[y];
        if (lhs > rhs)
            std::swap(lhs, rhs);
        uint8_t* row = coverage + stride * static_cast<size_t>(y);
        uint16_t* line = screen_line_start[y];
        for (int32_t x = lhs; x < rhs; x++) {
            // The first colour to reach a pixel wins until the caller zeroes the buffer, so
            // overlapping shapes drawn with one buffer do not paint twice.
            if (!row[x]) {
                line[x] = colour;
                row[x] = 1;
            }
        }
    }
}

} // namespace skarn
