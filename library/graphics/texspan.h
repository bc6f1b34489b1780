// library/graphics/texspan.h
#pragma once
#include <cstdint>

namespace skarn {

// A square software texture of 8-bit palette texels, W x W with W = 16 << size_code (16 to
// 512), row after row. The caller owns the record and the texels.
struct software_texture {
    uint32_t size_code;     // 0 to 5
    int32_t reserved;       // not read by the fillers
    const uint8_t* texels;
};

// Textured span fillers: the texture coordinates of the scan-line table (16.16) step linearly
// along each span; texel (u, v) is byte (v >> 16) x W + (u >> 16), the integer parts wrapped
// to the square. Texels are palette indices and shading goes through colour_intensity; the
// result lands in the low byte of each 16-bit pixel, the high byte kept. A size code above 5
// draws nothing.
void draw_textured_scan_lines(const software_texture* texture);
// Shade index: bits 23 to 30 of the intensity.
void draw_constant_shaded_textured_scan_lines(int32_t intensity, const software_texture* texture);
// Texel 0 leaves the pixel as it is.
void draw_masked_textured_scan_lines(const software_texture* texture);
void draw_constant_shaded_masked_textured_scan_lines(int32_t intensity, const software_texture* texture);
// The intensity steps along the span, also across pixels left as they are.
void draw_gouraud_shaded_masked_textured_scan_lines(const software_texture* texture);
// Texels below 253 are drawn; 254 puts the pixel's value through table_a, 253 through
// table_b; 255 leaves the pixel.
void draw_translucent_masked_textured_scan_lines(const software_texture* texture, const uint8_t* table_a,
                                                 const uint8_t* table_b);

} // namespace skarn
