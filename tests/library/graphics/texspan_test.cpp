// tests/library/graphics/texspan_test.cpp
#include "library/graphics/texspan.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/graphics/convtab.h"
#include "library/graphics/scan.h"
#include "tests/support/raster_screen.h"

using namespace skarn;
using test_support::raster_screen;

namespace {

// A 16 x 16 texture whose texel at byte i holds i (wrapping at 256 does not happen below 16 x 16).
struct texture_16 {
    // The texture points into this vector, so a copy of the struct would still read the texels of
    // the original.
    std::vector<uint8_t> texels = std::vector<uint8_t>(256);
    software_texture texture{0, 0, nullptr};
    texture_16()
    {
        for (int i = 0; i < 256; i++)
            texels[i] = static_cast<uint8_t>(i);
        texture.texels = texels.data();
    }
};

// One span on line 0 from column lhs to rhs with its texture coordinates (16.16).
void span(int32_t lhs, int32_t rhs, int32_t u0, int32_t u1, int32_t v0, int32_t v1)
{
    // One line only, so entry 0 of each edge table is enough. The tables are global and keep their
    // values, which lets a later draw repeat the span without another call.
    scan_y_min = scan_y_max = 0;
    lhs_scan_x_crt[0] = lhs;
    rhs_scan_x_crt[0] = rhs;
    lhs_scan_x_texture[0] = u0;
    rhs_scan_x_texture[0] = u1;
    lhs_scan_y_texture[0] = v0;
    rhs_scan_y_texture[0] = v1;
}

// Both ends are included, as they are in a span.
std::vector<uint16_t> row(raster_screen& s, int32_t from, int32_t to)
{
    std::vector<uint16_t> r;
    for (int32_t x = from; x <= to; x++)
        r.push_back(s.at(x, 0));
    return r;
}

} // namespace

TEST(draw_textured_scan_lines, steps_the_texels_along_the_span)
{
    texture_16 t;
    raster_screen s(8, 1);
    // Three steps take u from 0 to 3, one texel per pixel. With v at 2 the first texel is 2 * 16 +
    // 0 = 32; columns 0 and 5 lie outside and stay 0.
    span(1, 4, 0, 0x30000, 0x20000, 0x20000);
    draw_textured_scan_lines(&t.texture);
    EXPECT_EQ(row(s, 0, 5), (std::vector<uint16_t>{0, 32, 33, 34, 35, 0}));

    span(0, 3, 0x50000, 0x50000, 0, 0x30000);  // one texel column, down the rows
    draw_textured_scan_lines(&t.texture);
    EXPECT_EQ(row(s, 0, 3), (std::vector<uint16_t>{5, 21, 37, 53}));

    s.fill(0x7700);
    // A single column, where the distance between the ends is 0. Texel (1, 1) is 16 + 1 = 0x11.
    span(0, 0, 0x10000, 0x10000, 0x10000, 0x10000);
    draw_textured_scan_lines(&t.texture);
    EXPECT_EQ(s.at(0, 0), 0x7711) << "the texel lands in the low byte";

    t.texture.size_code = 6;
    s.fill(0);
    draw_textured_scan_lines(&t.texture);
    EXPECT_EQ(s.at(0, 0), 0) << "no loop for a size code above 5";
}

TEST(draw_textured_scan_lines, keeps_to_the_texels_whatever_the_coordinates)
{
    texture_16 t;
    raster_screen s(8, 1);
    // u is 0x7FFF, whose low four bits give 15; v is 17, which wraps to 1.
    span(0, 1, 0x7FFF0000, 0x7FFF0000, 0x00110000, 0x00110000);   // far outside the square
    draw_textured_scan_lines(&t.texture);
    EXPECT_EQ(s.at(0, 0), 16 * 1 + 15) << "the integer parts wrap to the 16 x 16 square";
}

TEST(masked_textured_scan_lines, leave_their_transparent_texels)
{
    texture_16 t;
    t.texels[0] = 0;
    t.texels[1] = 253;
    t.texels[2] = 254;
    t.texels[3] = 255;
    raster_screen s(8, 1, 0x0009);
    span(0, 3, 0, 0x30000, 0, 0);
    draw_masked_textured_scan_lines(&t.texture);
    EXPECT_EQ(row(s, 0, 3), (std::vector<uint16_t>{9, 253, 254, 255}));

    uint8_t a[256] = {}, b[256] = {};
    a[9] = 0xAA;
    b[9] = 0xBB;
    s.fill(0x0009);
    t.texels[0] = 0;
    // Texel 253 sends the background byte 9 through b and 254 sends it through a. The screen was
    // refilled first because the masked draw had overwritten those bytes.
    draw_translucent_masked_textured_scan_lines(&t.texture, a, b);
    EXPECT_EQ(row(s, 0, 3), (std::vector<uint16_t>{0, 0xBB, 0xAA, 9})) << "texel 0 is drawn, 255 is not";
}

TEST(shaded_textured_scan_lines, look_the_texels_up_at_their_shade)
{
    texture_16 t;
    for (int texel = 0; texel < 256; texel++)
        for (int shade = 0; shade < 256; shade++)
            colour_intensity[texel][shade] = static_cast<uint8_t>(texel + shade);
    raster_screen s(8, 1);
    span(0, 1, 0x10000, 0x20000, 0, 0);
    // The shade sits from bit 23 up: 0x7F800000 is 255 << 23. Texels 1 and 2 plus 255 wrap to 0
    // and 1.
    draw_constant_shaded_textured_scan_lines(0x7F800000, &t.texture);     // shade 255
    EXPECT_EQ(row(s, 0, 1), (std::vector<uint16_t>{0, 1}));
    // This is 256 << 23, whose low eight shade bits are 0, so the texels come out unchanged.
    draw_constant_shaded_textured_scan_lines(static_cast<int32_t>(0x80000000u), &t.texture);  // shade 0
    EXPECT_EQ(row(s, 0, 1), (std::vector<uint16_t>{1, 2}));

    // Gouraud: the intensity runs across the transparent texel, shade 0, 10, 20, 30.
    t.texels[1] = 0;
    s.fill(0x0F00);
    span(0, 3, 0, 0x30000, 0, 0);
    lhs_scan_intensity[0] = 0;
    // The step is 10 shades per column. Columns 0 and 1 are both transparent, yet column 2 must
    // get shade 20, so the intensity has to advance over skipped pixels too.
    rhs_scan_intensity[0] = 30 << 23;
    draw_gouraud_shaded_masked_textured_scan_lines(&t.texture);
    EXPECT_EQ(row(s, 0, 3), (std::vector<uint16_t>{0x0F00, 0x0F00, 0x0F00 | (2 + 20), 0x0F00 | (3 + 30)}));
}
