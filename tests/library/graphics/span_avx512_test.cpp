// tests/library/graphics/span_avx512_test.cpp
#include "library/graphics/span_avx512.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "library/graphics/scan.h"
#include "library/graphics/span.h"
#include "tests/support/raster_screen.h"

using namespace skarn;
using test_support::raster_screen;

namespace {

struct span_values {
    int32_t lhs, rhs;           // as the table holds them: rhs < lhs is a reversed line
    int32_t li, ri, lz, rz;
};

constexpr int32_t width = 320, lines = 96;
constexpr uint16_t background = 0xFFFF;

// Every row a z can name and every entry an intensity can, so that any values stay inside.
std::vector<uint16_t> any_value_palette()
{
    std::vector<uint16_t> palette(512 * 256 + 512);
    for (size_t i = 0; i < palette.size(); i++)
        palette[i] = static_cast<uint16_t>(i * 40503u);
    return palette;
}

// The spans one to a line from line 0, through the scan-line table or a triangle's table.
void draw_by_table(const std::vector<span_values>& spans, void (*fill)())
{
    scan_y_min = 0;
    scan_y_max = static_cast<int32_t>(spans.size()) - 1;
    for (size_t y = 0; y < spans.size(); y++) {
        const span_values& v = spans[y];
        lhs_scan_x_crt[y] = v.lhs;
        rhs_scan_x_crt[y] = v.rhs;
        lhs_scan_intensity[y] = v.li;
        rhs_scan_intensity[y] = v.ri;
        lhs_scan_zcoord[y] = v.lz;
        rhs_scan_zcoord[y] = v.rz;
    }
    fill();
}

void draw_by_triangle(const std::vector<span_values>& spans)
{
    triangle_y_min = 0;
    triangle_y_max = static_cast<int32_t>(spans.size()) - 1;
    for (size_t y = 0; y < spans.size(); y++) {
        const span_values& v = spans[y];
        triangle_lines.lhs_x[y] = v.lhs;
        triangle_lines.rhs_x[y] = v.rhs;
        triangle_lines.lhs_intensity[y] = v.li;
        triangle_lines.rhs_intensity[y] = v.ri;
        triangle_lines.lhs_z[y] = v.lz;
        triangle_lines.rhs_z[y] = v.rz;
    }
    draw_gouraud_shaded_triangle_lines();
}

// Both map fillers the widest way, each against the scan-line filler (the reference), every
// pixel; the scan-line table's repaired ends too.
void expect_as_the_scan_line_filler(raster_screen& s, const std::vector<span_values>& spans, const char* what)
{
    s.fill(background);
    draw_by_table(spans, draw_gouraud_shaded_scan_lines);
    std::vector<uint16_t> expected = s.memory;
    std::vector<int32_t> repaired(lhs_scan_x_crt, lhs_scan_x_crt + spans.size());

    gouraud_span_way = gouraud_spans_widest;
    s.fill(background);
    draw_by_table(spans, draw_gouraud_shaded_scan_lines_in_fours);
    EXPECT_EQ(std::vector<int32_t>(lhs_scan_x_crt, lhs_scan_x_crt + spans.size()), repaired) << what;
    std::vector<uint16_t> by_scan_lines = s.memory;
    s.fill(background);
    draw_by_triangle(spans);
    for (int32_t y = 0; y < static_cast<int32_t>(spans.size()); y++)
        for (int32_t x = 0; x < width; x++) {
            size_t at = static_cast<size_t>(y) * width + x;
            ASSERT_EQ(by_scan_lines[at], expected[at]) << what << ": scan lines, pixel " << x << ", " << y;
            ASSERT_EQ(s.memory[at], expected[at]) << what << ": triangle lines, pixel " << x << ", " << y;
        }
}

class gouraud_span_vectors : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!processor_has_gouraud_span_vectors())
            GTEST_SKIP() << "this processor has no AVX-512 BW and VL: the four-pixel fillers serve";
        map_palette = palette.data();
    }
    void TearDown() override
    {
        map_palette = nullptr;
        gouraud_span_way = gouraud_spans_widest;
    }
    std::vector<uint16_t> palette = any_value_palette();
    raster_screen screen{width, lines};
};

} // namespace

// Spans at the edges of the vector way: lengths about one and two lanes' widths, the last
// pixels of the screen, rows and entries just inside and just outside what one look-up holds,
// values of either sign and reversed lines.
TEST_F(gouraud_span_vectors, paint_what_the_scan_line_filler_paints_at_the_edges_of_their_lanes)
{
    constexpr int32_t row = 1 << 23;
    struct values { const char* what; int32_t li, ri, lz, rz; } cases[] = {
        {"one row, entries rising", 10 * row, 30 * row + 77, 5 * row + 3, 5 * row + 9},
        {"one row, entries falling", 40 * row - 1, 20 * row, 69 * row, 69 * row + row / 2},
        {"two rows, rising", 100 * row, 120 * row, 3 * row + row / 2, 4 * row + row / 3},
        {"two rows, falling", 120 * row, 100 * row, 4 * row + row / 3, 3 * row + row / 2},
        {"ends on a row's first value", 0, 31 * row, 7 * row, 8 * row},
        {"entries at the row's end", 230 * row, INT32_MAX, 2 * row, 2 * row},
        {"one row, within 16 entries", 10 * row, 25 * row + 77, 5 * row + 3, 5 * row + 9},
        {"two rows, within 16 entries, falling", 120 * row, 106 * row, 4 * row + row / 3, 3 * row + row / 2},
        {"within 16 entries at the row's end", 245 * row, INT32_MAX, 2 * row + 1, 3 * row - 1},
        {"15 entries apart", 200 * row, 215 * row, row, row},
        {"16 entries apart", 200 * row, 216 * row, row, row},
        {"31 entries apart", 200 * row, 231 * row, row, row},
        {"32 entries apart", 200 * row, 232 * row, row, row},
        {"three rows", 0, 0, 3 * row, 6 * row - 1},
        {"entries of the next row", static_cast<int32_t>(257u * row), static_cast<int32_t>(262u * row), 9 * row, 9 * row},
        {"intensity changing sign", -row, row, row, row},
        {"z changing sign", 5 * row, 5 * row, -1, 1},
        {"both negative", -7 * row, -3 * row, -9 * row, -8 * row - 5},
        {"extremes", INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN},
    };
    for (const values& c : cases) {
        std::vector<span_values> spans;
        for (int32_t length : {1, 2, 3, 15, 16, 17, 31, 32, 33, 48, 255, 256, 257, 271, 320}) {
            int32_t starts[] = {0, 5, width - length};
            for (int32_t lhs : starts) {
                if (lhs + length > width)
                    continue;
                int32_t rhs = lhs + length - 1;
                spans.push_back({lhs, rhs, c.li, c.ri, c.lz, c.rz});
                spans.push_back({rhs, lhs, c.li, c.ri, c.lz, c.rz});     // reversed in the table
            }
        }
        // The last span ends at the screen memory's last pixel.
        ASSERT_LE(spans.size(), static_cast<size_t>(lines));
        spans.resize(lines, span_values{0, 0, c.li, c.ri, c.lz, c.rz});
        spans.back() = {width - 1, width - 20, c.li, c.ri, c.lz, c.rz};
        expect_as_the_scan_line_filler(screen, spans, c.what);
    }
}

// Random spans of every length across the screen (one in four up to the screen's width), most
// with values a vector look-up holds (near rows, near entries), the rest anything.
TEST_F(gouraud_span_vectors, paint_what_the_scan_line_filler_paints_on_random_spans)
{
    std::mt19937 random(512);
    auto near = [&](int32_t from, int32_t reach) {
        int64_t v = int64_t{from} + static_cast<int64_t>(random() % (2u * reach + 1)) - reach;
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    for (int round = 0; round < 200; round++) {
        std::vector<span_values> spans(lines);
        for (span_values& v : spans) {
            v.lhs = static_cast<int32_t>(random() % width);
            int32_t reach = random() % 4 ? 40 : width;
            v.rhs = std::clamp(v.lhs + static_cast<int32_t>(random() % (2 * reach + 1)) - reach, 0, width - 1);
            if (random() % 8 == 0) {
                v.li = static_cast<int32_t>(random());
                v.ri = static_cast<int32_t>(random());
                v.lz = static_cast<int32_t>(random());
                v.rz = static_cast<int32_t>(random());
                continue;
            }
            v.li = static_cast<int32_t>(random() % (256u << 23));
            v.ri = near(v.li, round % 2 ? 40 << 23 : 14 << 23);     // half the rounds within 16 entries
            v.lz = static_cast<int32_t>(random() % (72u << 23));
            v.rz = near(v.lz, random() % 2 ? 1 << 22 : 3 << 23);
        }
        expect_as_the_scan_line_filler(screen, spans, "random");
        if (HasFatalFailure())
            return;
    }
}
