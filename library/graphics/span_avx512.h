// library/graphics/span_avx512.h
#pragma once
#include <cstdint>

namespace skarn {

// The terrain map's gouraud fillers sixteen pixels at a time, in AVX-512 (F, BW and VL) with
// BMI2: the same pixels as draw_gouraud_shaded_scan_lines_in_fours and
// draw_gouraud_shaded_triangle_lines paint, without a branch on a span's length up to sixteen
// pixels. Call them only on a processor that has those extensions (span.cpp asks it once);
// the palette holds every whole row of 256 colours that a span's two ends name.
void draw_gouraud_shaded_scan_lines_avx512(const uint16_t* palette);
void draw_gouraud_shaded_triangle_lines_avx512(const uint16_t* palette);
// A triangle on the screen converted and painted as scan_convert_gouraud_shaded_triangle and
// draw_gouraud_shaded_triangle_lines would, sixteen lines at a time without the table: each
// line's ends and values come from the edges' closed forms in lanes.
struct vertex_record;
void draw_gouraud_shaded_triangle_avx512(const uint16_t* palette, const vertex_record* a, const vertex_record* b,
                                         const vertex_record* c);
// Two triangles, the first painted before the second, their edges taken together and, where a
// line's two spans share one look-up, both painted in one pass.
void draw_gouraud_shaded_triangle_pair_avx512(const uint16_t* palette, const vertex_record* const first[3],
                                              const vertex_record* const second[3]);
// The same for an outline of up to eight corners, every one on the screen, as
// scan_convert_gouraud_shaded_polygon and draw_gouraud_shaded_scan_lines_in_fours would paint
// it; false, with nothing drawn, for a longer one.
bool draw_gouraud_shaded_polygon_avx512(const uint16_t* palette, const vertex_record* first);

} // namespace skarn
