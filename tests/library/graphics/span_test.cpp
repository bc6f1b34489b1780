// tests/library/graphics/span_test.cpp
#include "library/graphics/span.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "library/graphics/scan.h"
#include "tests/support/raster_screen.h"

using namespace skarn;
using test_support::point_list;
using test_support::raster_screen;
using test_support::sorted;

namespace {

// The same span [lhs, rhs] on the lines first..last.
void spans(int32_t first, int32_t last, int32_t lhs, int32_t rhs)
{
    // Sets only the line range and the x ends. Intensities and z values keep whatever was there,
    // so a test of a shaded filler has to set them itself. lhs may be greater than rhs to make a
    // reversed line.
    scan_y_min = first;
    scan_y_max = last;
    for (int32_t y = first; y <= last; y++) {
        lhs_scan_x_crt[y] = lhs;
        rhs_scan_x_crt[y] = rhs;
    }
}

// Lists the pixels of line y that differ from the background. The caller must pass the value the
// screen was filled with, and a pixel painted in that same value goes unseen.
point_list columns_of(raster_screen& s, int32_t y, uint16_t background)
{
    point_list out;
    for (auto p : s.changed(background))
        if (p.second == y)
            out.push_back(p);
    return out;
}

} // namespace

TEST(draw_rgb_scan_lines, fills_each_span_and_repairs_a_reversed_line)
{
    raster_screen s(16, 8);
    // The ends are given the wrong way round, 8 then 3. The filler must still paint columns 3 to
    // 8, both included, and leave the ends swapped in the table, as the last two checks of this
    // part confirm.
    spans(2, 3, 8, 3);
    draw_rgb_scan_lines(0x1234);
    point_list expected;
    for (int32_t y = 2; y <= 3; y++)
        for (int32_t x = 3; x <= 8; x++)
            expected.emplace_back(x, y);
    EXPECT_EQ(s.changed(), expected);
    EXPECT_EQ(s.at(3, 2), 0x1234);
    EXPECT_EQ(lhs_scan_x_crt[2], 3);
    EXPECT_EQ(rhs_scan_x_crt[2], 8);

    // The background has to be non-zero here: this fill writes 0, which on a cleared screen would
    // not count as a change.
    s.fill(0x5555);
    spans(0, 0, 1, 4);
    draw_scan_lines(0x0102);
    EXPECT_EQ(s.changed(0x5555).size(), 4u);
    EXPECT_EQ(s.at(1, 0), 0) << "palette fills write pixel value 0";
}

TEST(meshed_scan_lines, draw_their_patterns)
{
    struct {
        const char* mesh;
        void (*draw)();
        int32_t lhs, rhs;
        std::vector<int32_t> line0, line1;
    } cases[] = {
        {"coarse", [] { draw_coarse_meshed_scan_lines(0xFFFF); }, 1, 8, {4, 8}, {2, 6}},
        {"fine", [] { draw_fine_meshed_scan_lines(0xFFFF); }, 5, 5, {}, {5}},
        {"fine", [] { draw_fine_meshed_scan_lines(0xFFFF); }, 2, 7, {2, 4, 6}, {3, 5, 7}},
        {"medium", [] { draw_medium_meshed_scan_lines(0xFF); }, 3, 9, {4, 6, 8}, {}},
    };
    for (auto& c : cases) {
        raster_screen s(16, 2);
        spans(0, 1, c.lhs, c.rhs);
        c.draw();
        for (int32_t y = 0; y < 2; y++) {
            std::vector<int32_t> got;
            for (auto p : columns_of(s, y, 0))
                got.push_back(p.first);
            EXPECT_EQ(got, y ? c.line1 : c.line0) << c.mesh << " line " << y << " span " << c.lhs << ".." << c.rhs;
        }
    }
}

TEST(draw_gouraud_shaded_scan_lines, looks_up_row_z_and_column_intensity)
{
    raster_screen s(16, 2);
    // Four rows of 256 entries, each holding its own index, so a painted value tells which row and
    // column were looked up.
    std::vector<uint16_t> palette(256 * 4);
    for (size_t i = 0; i < palette.size(); i++)
        palette[i] = static_cast<uint16_t>(i);
    map_palette = palette.data();

    spans(0, 1, 4, 4);      // one pixel: from the left values alone
    // Intensity and z carry 23 fraction bits, so 7 << 23 is column 7. The right-hand values differ
    // on purpose: using them would paint 3 * 256 + 200 = 968 instead of 519.
    lhs_scan_intensity[0] = 7 << 23;
    lhs_scan_zcoord[0] = 2 << 23;
    rhs_scan_intensity[0] = 200 << 23;
    rhs_scan_zcoord[0] = 3 << 23;
    lhs_scan_x_crt[1] = 0;
    rhs_scan_x_crt[1] = 4;  // four steps from intensity 10 to 50 on row 1
    lhs_scan_intensity[1] = 10 << 23;
    rhs_scan_intensity[1] = 50 << 23;
    lhs_scan_zcoord[1] = rhs_scan_zcoord[1] = 1 << 23;
    draw_gouraud_shaded_scan_lines();
    EXPECT_EQ(s.at(4, 0), 2 * 256 + 7);
    for (int32_t x = 0; x <= 4; x++)
        EXPECT_EQ(s.at(x, 1), 256 + 10 + 10 * x) << x;

    map_palette = nullptr;
    s.fill(0);
    draw_gouraud_shaded_scan_lines();
    EXPECT_TRUE(s.changed().empty()) << "no table yet: nothing drawn";
}

// Random spans of up to 40 pixels, reversed ones among them, with any legal carried values,
// against the filler written out with 64-bit divisions.
TEST(draw_gouraud_shaded_scan_lines, matches_the_64_bit_stepping_on_random_spans)
{
    constexpr int32_t width = 48, lines = 64;
    raster_screen s(width, lines);
    // Sixteen rows suffice because z stays below 16 << 23, giving row 15 at most, and INT32_MAX >>
    // 23 is 255, the last column.
    std::vector<uint16_t> palette(256 * 16);
    for (size_t i = 0; i < palette.size(); i++)
        palette[i] = static_cast<uint16_t>(i);
    map_palette = palette.data();
    std::mt19937 random(35);
    // A quarter of the draws are 0 and a quarter are top, so the limits come up often; the rest
    // fall anywhere from 0 to top inclusive.
    auto value = [&](uint32_t top) {
        switch (random() % 4) {
        case 0: return int32_t{0};
        case 1: return static_cast<int32_t>(top);
        default: return static_cast<int32_t>(random() % (uint64_t{top} + 1));
        }
    };
    for (int round = 0; round < 50; round++) {
        // The palette holds nothing above 4095, so 0xFFFF is left only where no span painted.
        s.fill(0xFFFF);
        scan_y_min = 0;
        scan_y_max = lines - 1;
        std::vector<uint16_t> expected(static_cast<size_t>(width) * lines, 0xFFFF);
        for (int32_t y = 0; y < lines; y++) {
            // b lies up to 20 columns to either side of a, which makes reversed lines common, and
            // the clamp then keeps it on the screen.
            int32_t a = static_cast<int32_t>(random() % width), b = static_cast<int32_t>(random() % 41) - 20 + a;
            b = std::clamp(b, 0, width - 1);
            lhs_scan_x_crt[y] = a;
            rhs_scan_x_crt[y] = b;
            lhs_scan_intensity[y] = value(INT32_MAX);
            rhs_scan_intensity[y] = value(INT32_MAX);
            lhs_scan_zcoord[y] = value((16u << 23) - 1);
            rhs_scan_zcoord[y] = value((16u << 23) - 1);
            // Only the x ends are put in order. On a reversed line the left intensity and z still
            // belong to the leftmost pixel, so the values below are taken without a swap.
            int32_t lhs = std::min(a, b), n = std::max(a, b) - lhs;
            auto i = static_cast<uint32_t>(lhs_scan_intensity[y]), z = static_cast<uint32_t>(lhs_scan_zcoord[y]);
            // The division rounds towards zero, and a one-pixel span gets a step of 0 instead of
            // dividing by zero. A falling step is stored unsigned and relies on wrapping: adding
            // 4294967293 to 10 gives 7.
            auto di = n ? static_cast<uint32_t>((int64_t{rhs_scan_intensity[y]} - lhs_scan_intensity[y]) / n) : 0;
            auto dz = n ? static_cast<uint32_t>((int64_t{rhs_scan_zcoord[y]} - lhs_scan_zcoord[y]) / n) : 0;
            // Adding the rounded step can stop short of the right-hand value but never passes it,
            // so the palette index stays in range.
            for (int32_t k = 0; k <= n; k++, i += di, z += dz)
                expected[static_cast<size_t>(y) * width + lhs + k] = palette[256 * (z >> 23) + (i >> 23)];
        }
        draw_gouraud_shaded_scan_lines();
        // Compares the whole screen, so a pixel painted outside its span fails as well as a wrong
        // colour inside it.
        for (int32_t y = 0; y < lines; y++)
            for (int32_t x = 0; x < width; x++)
                ASSERT_EQ(s.at(x, y), expected[static_cast<size_t>(y) * width + x]) << "round " << round << " x " << x << " y " << y;
    }
    // The table is local to this test, so the global must not keep pointing at it.
    map_palette = nullptr;
}

TEST(draw_translucent_scan_lines, puts_the_low_byte_through_the_table)
{
    raster_screen s(8, 1, 0x1203);
    // The other entries are 0, so looking up anything but the low byte 0x03 would give 0x1200. The
    // high byte 0x12 has to pass through unchanged.
    uint8_t table[256] = {};
    table[3] = 0x40;
    spans(0, 0, 2, 5);
    draw_translucent_scan_lines(table);
    EXPECT_EQ(s.at(1, 0), 0x1203);
    EXPECT_EQ(s.at(2, 0), 0x1240);
    EXPECT_EQ(s.at(5, 0), 0x1240);
    EXPECT_EQ(s.at(6, 0), 0x1203);
}

TEST(draw_translucent_heat_hazed_scan_lines, shifts_lines_by_the_rotating_pattern)
{
    raster_screen s(8, 10);
    // Each pixel holds its column plus one, so after the draw a value names the column it was
    // copied from.
    for (int32_t y = 0; y < 10; y++)
        for (int32_t x = 0; x < 8; x++)
            s.at(x, y) = static_cast<uint16_t>(x + 1);
    spans(0, 9, 2, 5);
    draw_translucent_heat_hazed_scan_lines(0x101);     // only the low 8 bits count
    auto row = [&](int32_t y) {
        std::vector<int32_t> r;
        for (int32_t x = 0; x < 8; x++)
            r.push_back(s.at(x, y));
        return r;
    };
    // Shifting right, column 2 keeps its own pixel and columns 3 to 5 take their left neighbour's
    // original value, with no smearing. Shifting left, columns 2 to 5 take the pixel to their
    // right, so column 5 reads column 6, outside the span.
    std::vector<int32_t> right = {1, 2, 3, 3, 4, 5, 7, 8}, left = {1, 2, 4, 5, 6, 7, 7, 8};
    EXPECT_EQ(row(0), right);
    for (int32_t y = 1; y <= 7; y++)
        EXPECT_EQ(row(y), left) << y;
    EXPECT_EQ(row(8), right);
    EXPECT_EQ(row(9), left);

    // A span ending at the last column keeps that pixel rather than reading past the line.
    raster_screen t(8, 1);
    for (int32_t x = 0; x < 8; x++)
        t.at(x, 0) = static_cast<uint16_t>(x + 1);
    spans(0, 0, 5, 7);
    // With no bits set the line shifts left: columns 5 and 6 take 7 and 8 from their right, and
    // column 7 has no neighbour to read.
    draw_translucent_heat_hazed_scan_lines(0);
    EXPECT_EQ(t.at(5, 0), 7);
    EXPECT_EQ(t.at(6, 0), 8);
    EXPECT_EQ(t.at(7, 0), 8);
}

TEST(draw_z_buffered_translucent_scan_lines, paints_once_leaving_out_the_last_line_and_column)
{
    raster_screen s(800, 4);    // wider than 640: rows of the coverage buffer follow the width
    std::vector<uint8_t> coverage(800 * 4);
    spans(0, 3, 700, 703);
    draw_z_buffered_translucent_scan_lines(coverage.data(), 0x00FF);
    point_list expected;
    for (int32_t y = 0; y < 3; y++)
        for (int32_t x = 700; x < 703; x++)
            expected.emplace_back(x, y);
    EXPECT_EQ(s.changed(), expected);
    EXPECT_EQ(coverage[800 * 2 + 702], 1);

    // Only the screen is cleared. The coverage marks stay, and they alone stop the second draw.
    s.fill(0);
    draw_z_buffered_translucent_scan_lines(coverage.data(), 0x00FF);
    EXPECT_TRUE(s.changed().empty()) << "the second shape finds everything painted";

    // A zeroed buffer, so that nothing being painted is due to the shape of the spans and not to
    // earlier marks.
    std::vector<uint8_t> fresh(800 * 4);
    spans(1, 1, 5, 9);
    draw_z_buffered_translucent_scan_lines(fresh.data(), 0x00FF);
    spans(0, 2, 5, 5);
    draw_z_buffered_translucent_scan_lines(fresh.data(), 0x00FF);
    EXPECT_TRUE(s.changed().empty()) << "one line, or one-pixel spans, paint nothing";
}
