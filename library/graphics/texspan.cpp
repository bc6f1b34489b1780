// library/graphics/texspan.cpp
#include "library/graphics/texspan.h"

#include <algorithm>

#include "library/graphics/convtab.h"
#include "library/graphics/line.h"
#include "library/graphics/scan.h"
#include "library/graphics/screen.h"

namespace skarn {

// The span loop for one texture width (1 << Shift): put(pixel, texel, intensity) for every
// pixel of every line, u, v and the intensity stepping once per pixel.
template <int Shift, bool Gouraud, typename Put>
static void textured_spans(const uint8_t* texels, Put& put)
{
    // The width is a compile-time constant, so wrapping is a mask and the row offset a shift.
    constexpr uint32_t mask = (1u << Shift) - 1;
    for (int32_t y = scan_y_min; y <= scan_y_max; y++) {
        int32_t lhs, rhs;
        scan_line_span(y, &lhs, &rhs);
        // The coordinates are held unsigned, so stepping past the end of the range wraps instead
        // of being a signed overflow. The steps below may stand for negative values in the same
        // way.
        uint32_t u = static_cast<uint32_t>(lhs_scan_x_texture[y]);
        uint32_t v = static_cast<uint32_t>(lhs_scan_y_texture[y]);
        uint32_t i = Gouraud ? static_cast<uint32_t>(lhs_scan_intensity[y]) : 0;
        uint32_t du = 0, dv = 0, di = 0;
        int32_t n = rhs - lhs;
        // A span of one pixel has n = 0 and needs no step, so scan_step is not called with a zero
        // length. With rhs left of lhs, n is negative and the pixel loop below does not run.
        if (n > 0) {
            du = static_cast<uint32_t>(scan_step(lhs_scan_x_texture[y], rhs_scan_x_texture[y], n));
            dv = static_cast<uint32_t>(scan_step(lhs_scan_y_texture[y], rhs_scan_y_texture[y], n));
            if (Gouraud)
                di = static_cast<uint32_t>(scan_step(lhs_scan_intensity[y], rhs_scan_intensity[y], n));
        }
        uint16_t* p = screen_line_start[y] + lhs;
        for (int32_t k = 0; k <= n; k++, p++) {
            // With Shift 4, u = 0x00120000 has the integer part 18, wrapped to 2, and v =
            // 0x00030000 gives row 3, so texel 3 x 16 + 2 = 50 is read. A u of -1.0 wraps to
            // column 15.
            put(p, texels[(((v >> 16) & mask) << Shift) + ((u >> 16) & mask)], i);
            u += du;
            v += dv;
            if (Gouraud)
                i += di;
        }
    }
}

// Chooses the loop of the texture's width once per call.
template <bool Gouraud, typename Put>
static void fill_textured(const software_texture* texture, Put put)
{
    const uint8_t* t = texture->texels;
    // Each case fixes the shift as 4 plus the size code, so the loops inside carry no test of the
    // size.
    switch (texture->size_code) {
    case 0: textured_spans<4, Gouraud>(t, put); break;
    case 1: textured_spans<5, Gouraud>(t, put); break;
    case 2: textured_spans<6, Gouraud>(t, put); break;
    case 3: textured_spans<7, Gouraud>(t, put); break;
    case 4: textured_spans<8, Gouraud>(t, put); break;
    case 5: textured_spans<9, Gouraud>(t, put); break;
    default: break;
    }
}

static inline const uint8_t* shade_column(int32_t intensity)
{
    // The result points into row 0 of the table at the shade's column. Rows are 256 bytes apart,
    // so shade[256 * t] is the entry of texel t in that column. An intensity of 0x40000000 selects
    // column 128; bit 31 is masked off.
    return &colour_intensity[0][0] + ((static_cast<uint32_t>(intensity) >> 23) & 0xFF);
}

void draw_textured_scan_lines(const software_texture* texture)
{
    fill_textured<false>(texture, [](uint16_t* p, uint8_t t, uint32_t) { set_pixel_low_byte(p, t); });
}

void draw_constant_shaded_textured_scan_lines(int32_t intensity, const software_texture* texture)
{
    const uint8_t* shade = shade_column(intensity);
    fill_textured<false>(texture, [shade](uint16_t* p, uint8_t t, uint32_t) { set_pixel_low_byte(p, shade[256 * t]); });
}

void draw_masked_textured_scan_lines(const software_texture* texture)
{
    fill_textured<false>(texture, [](uint16_t* p, uint8_t t, uint32_t) {
        if (t)
            set_pixel_low_byte(p, t);
    });
}

void draw_constant_shaded_masked_textured_scan_lines(int32_t intensity, const software_texture* texture)
{
    const uint8_t* shade = shade_column(intensity);
    fill_textured<false>(texture, [shade](uint16_t* p, uint8_t t, uint32_t) {
        if (t)
            set_pixel_low_byte(p, shade[256 * t]);
    });
}

void draw_gouraud_shaded_masked_textured_scan_lines(const software_texture* texture)
{
    // The column changes from pixel to pixel here, so the table is indexed afresh instead of
    // through shade_column.
    fill_textured<true>(texture, [](uint16_t* p, uint8_t t, uint32_t i) {
        if (t)
            set_pixel_low_byte(p, colour_intensity[t][(i >> 23) & 0xFF]);
    });
}

void draw_translucent_masked_textured_scan_lines(const software_texture* texture, const uint8_t* table_a,
                                                 const uint8_t* table_b)
{
    // Texel 0 is an ordinary colour in this routine and is drawn. The two special texels use the
    // pixel's present low byte as the index, so what is already on the screen shows through the
    // table.
    fill_textured<false>(texture, [table_a, table_b](uint16_t* p, uint8_t t, uint32_t) {
        if (t < 253)
            set_pixel_low_byte(p, t);
        else if (t == 254)
            set_pixel_low_byte(p, table_a[*p & 0xFF]);
        else if (t == 253)
            set_pixel_low_byte(p, table_b[*p & 0xFF]);
    });
}

} // namespace skarn
