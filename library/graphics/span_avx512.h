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

} // namespace skarn
