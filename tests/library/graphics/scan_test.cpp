// tests/library/graphics/scan_test.cpp
#include "library/graphics/scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>
#include <random>
#include <vector>

#include "library/graphics/span.h"
#include "tests/support/raster_screen.h"

using namespace skarn;
using test_support::raster_screen;
using test_support::vertex_at;

namespace {

// The stored columns of one side for the lines first..last.
std::vector<int32_t> side(const int32_t* xs, int32_t first, int32_t last)
{
    std::vector<int32_t> out;
    for (int32_t y = first; y <= last; y++)
        out.push_back(xs[y]);
    return out;
}

// Every row any value's top bits name, and more, each colour unlike its neighbours'.
std::vector<uint16_t> scattered_palette()
{
    std::vector<uint16_t> palette(512 * 256 + 512);
    for (size_t i = 0; i < palette.size(); i++)
        palette[i] = static_cast<uint16_t>(i * 40503u);
    return palette;
}

// A screen to paint gouraud spans into from the scattered palette, which is the map palette
// while it lives; the map fillers are left to their widest way after.
struct gouraud_screen {
    std::vector<uint16_t> palette = scattered_palette();
    raster_screen s;
    std::mt19937 random;

    gouraud_screen(int32_t width, int32_t height, uint32_t seed) : s(width, height), random(seed)
    {
        map_palette = palette.data();
    }
    int32_t below(int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); }
    ~gouraud_screen()
    {
        map_palette = nullptr;
        gouraud_span_way = gouraud_spans_widest;
    }
};

} // namespace

TEST(scan_convert_polygon, each_edge_walker_stores_its_columns)
{
    raster_screen s(64, 64);
    struct {
        const char* walker;
        int32_t px, py, vx, vy;
        bool right;
        std::vector<int32_t> columns;   // lines min(py, vy) .. max(py, vy)
    } cases[] = {
        {"0: down, y-major", 20, 0, 23, 10, true, {20, 20, 21, 21, 21, 22, 22, 22, 22, 23, 23}},
        {"1: down right, last of run", 20, 0, 30, 2, true, {22, 27, 30}},
        {"5: down left, first of run", 20, 0, 10, 2, true, {20, 17, 12}},
        {"3: up right, first of run", 20, 10, 30, 8, false, {28, 23, 20}},
        {"7: up left, last of run", 20, 10, 10, 8, false, {10, 13, 18}},
        {"|dx| = |dy| is y-major", 20, 0, 23, 3, true, {20, 21, 22, 23}},
    };
    for (auto& c : cases) {
        // The edge alone: a two-vertex outline walks it and then walks back on the other side.
        vertex_record v[2] = {vertex_at(c.px, c.py), vertex_at(c.vx, c.vy)};
        v[0].next = &v[1];
        scan_convert_polygon(v);
        int32_t first = std::min(c.py, c.vy), last = std::max(c.py, c.vy);
        EXPECT_EQ(scan_y_min, first) << c.walker;
        EXPECT_EQ(scan_y_max, last) << c.walker;
        EXPECT_EQ(side(c.right ? rhs_scan_x_crt : lhs_scan_x_crt, first, last), c.columns) << c.walker;
    }
}

TEST(scan_convert_polygon, single_vertex_and_horizontal_outlines_give_one_line)
{
    raster_screen s(64, 64);
    vertex_record one = vertex_at(7, 9);
    scan_convert_polygon(&one);
    EXPECT_EQ(scan_y_min, 9);
    EXPECT_EQ(scan_y_max, 9);
    EXPECT_EQ(lhs_scan_x_crt[9], 7);
    EXPECT_EQ(rhs_scan_x_crt[9], 7);

    vertex_record flat[4] = {vertex_at(10, 5), vertex_at(3, 5), vertex_at(30, 5), vertex_at(12, 5)};
    for (int i = 0; i < 3; i++)
        flat[i].next = &flat[i + 1];
    scan_convert_polygon(flat);
    EXPECT_EQ(scan_y_min, 5);
    EXPECT_EQ(scan_y_max, 5);
    EXPECT_EQ(lhs_scan_x_crt[5], 3);
    EXPECT_EQ(rhs_scan_x_crt[5], 30);
}

TEST(scan_convert_polygon, a_vertex_off_the_screen_converts_to_no_lines)
{
    raster_screen s(64, 64);
    vertex_record v[3] = {vertex_at(10, 10), vertex_at(20, 70), vertex_at(5, 20)};
    v[0].next = &v[1];
    v[1].next = &v[2];
    scan_convert_polygon(v);
    EXPECT_GT(scan_y_min, scan_y_max);
}

TEST(scan_convert_gouraud_shaded_polygon, steps_the_values_along_each_edge)
{
    raster_screen s(64, 64);
    // A triangle clockwise on the screen: apex, then down the right, back along the bottom.
    vertex_record v[3] = {vertex_at(10, 0), vertex_at(20, 10), vertex_at(0, 10)};
    v[0].next = &v[1];
    v[1].next = &v[2];
    v[0].colour = 0;
    v[1].colour = 100u << 23;
    v[2].colour = 200u << 23;
    v[0].z = 0;
    v[1].z = 10 << 23;
    v[2].z = 20 << 23;
    scan_convert_gouraud_shaded_polygon(v);
    EXPECT_EQ(scan_y_min, 0);
    EXPECT_EQ(scan_y_max, 10);
    EXPECT_EQ(rhs_scan_x_crt[5], 15);
    EXPECT_EQ(lhs_scan_x_crt[5], 5);
    EXPECT_EQ(rhs_scan_intensity[5], 50 << 23);     // halfway down the right edge
    EXPECT_EQ(lhs_scan_intensity[5], 100 << 23);    // halfway up the left edge
    EXPECT_EQ(rhs_scan_zcoord[10], 10 << 23);
    EXPECT_EQ(lhs_scan_zcoord[0], 0);
}

TEST(scan_convert_circle, walks_half_widths_and_clips_to_the_extent)
{
    raster_screen s(100, 100);
    ASSERT_EQ(scan_convert_circle(50, 50, 1), 1);
    EXPECT_EQ(scan_y_min, 49);
    EXPECT_EQ(scan_y_max, 51);
    EXPECT_EQ(side(lhs_scan_x_crt, 49, 51), (std::vector<int32_t>{50, 49, 50}));
    EXPECT_EQ(side(rhs_scan_x_crt, 49, 51), (std::vector<int32_t>{50, 51, 50}));

    ASSERT_EQ(scan_convert_circle(50, 50, 3), 1);
    std::vector<int32_t> half;
    for (int32_t y = 47; y <= 53; y++)
        half.push_back(rhs_scan_x_crt[y] - 50);
    EXPECT_EQ(half, (std::vector<int32_t>{1, 2, 3, 3, 3, 2, 1}));

    EXPECT_EQ(scan_convert_circle(50, 50, 0), 0);
    EXPECT_EQ(scan_convert_circle(-9, 50, 8), 0) << "wholly left";

    // Above and right of the extent 0..99: one span reaches column 99.
    ASSERT_EQ(scan_convert_circle(105, -5, 8), 1);
    EXPECT_EQ(scan_y_min, 0);
    EXPECT_EQ(scan_y_max, 0);
    EXPECT_EQ(lhs_scan_x_crt[0], 99);
    EXPECT_EQ(rhs_scan_x_crt[0], 99);
    EXPECT_EQ(scan_convert_circle(106, -5, 8), 0) << "the box overlaps, no span does";

    // Centre inside, circle crossing the left and top edges: clamped to the extent.
    ASSERT_EQ(scan_convert_circle(2, 3, 5), 1);
    EXPECT_EQ(scan_y_min, 0);
    EXPECT_EQ(scan_y_max, 8);
    EXPECT_EQ(lhs_scan_x_crt[3], 0);
    EXPECT_EQ(rhs_scan_x_crt[3], 7);

    // Centre below the extent: only the upper half, lines up to 99.
    ASSERT_EQ(scan_convert_circle(50, 102, 4), 1);
    EXPECT_EQ(scan_y_min, 98);
    EXPECT_EQ(scan_y_max, 99);
}

// Every length of the reciprocal table and a few beyond it, against the 64-bit division: the
// extremes of both ends in all pairs, magnitudes just around multiples of the length (where a
// quotient short by one would show), and random ends.
TEST(scan_step, equals_the_truncated_64_bit_quotient)
{
    const int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, -65536, -1, 0, 1, 65535, INT32_MAX - 1, INT32_MAX};
    std::mt19937 random(35);
    int64_t checked = 0, wrong = 0;
    auto check = [&](int32_t a, int32_t b, int32_t n) {
        auto expected = static_cast<int32_t>((int64_t{b} - a) / n);
        checked++;
        if (scan_step(a, b, n) == expected || ++wrong > 10)
            return;
        ADD_FAILURE() << "(" << b << " - " << a << ") / " << n << ": " << scan_step(a, b, n) << ", not " << expected;
    };
    for (int32_t n = 1; n <= scan_reciprocal_lengths + 2; n++) {
        for (int32_t a : extremes)
            for (int32_t b : extremes)
                check(a, b, n);
        // Magnitudes q n - 1, q n and q n + 1 up to the largest q that fits, from either end.
        uint32_t top = UINT32_MAX / static_cast<uint32_t>(n);
        for (uint32_t q : {uint32_t{1}, uint32_t{2}, top / 2, top - 1, top, static_cast<uint32_t>(random()) % top + 1}) {
            for (uint32_t off : {0u - 1u, 0u, 1u}) {
                uint64_t m = uint64_t{q} * static_cast<uint32_t>(n) + off;
                if (m > UINT32_MAX)
                    continue;
                auto low = static_cast<int32_t>(int64_t{INT32_MIN} + static_cast<int64_t>(UINT32_MAX - m) / 2);
                auto high = static_cast<int32_t>(int64_t{low} + static_cast<int64_t>(m));
                check(low, high, n);
                check(high, low, n);
            }
        }
        for (int k = 0; k < 64; k++)
            check(static_cast<int32_t>(random()), static_cast<int32_t>(random()), n);
    }
    EXPECT_EQ(wrong, 0) << "of " << checked;
}

// Random triangles of every shape (slivers, horizontal and vertical edges, coincident corners,
// both windings, corners off the screen) with any carried values: the triangle's own table and
// filler paint exactly what the list's conversion and the scan-line filler paint.
TEST(scan_convert_gouraud_shaded_triangle, paints_what_the_list_conversion_and_its_filler_paint)
{
    constexpr int32_t width = 72, height = 56;
    std::vector<uint16_t> palette = scattered_palette();
    map_palette = palette.data();
    raster_screen s(width, height);
    std::vector<uint16_t> by_list;
    std::mt19937 random(35);
    auto coordinate = [&](int32_t size) {
        // A few values repeat, so that corners share lines and columns; now and then one is off.
        uint32_t r = random() % 16;
        if (r == 0)
            return static_cast<int32_t>(random() % 2 ? -1 - random() % 3 : size + random() % 3);
        return r < 4 ? static_cast<int32_t>(r * (size - 1) / 3) : static_cast<int32_t>(random() % size);
    };
    auto value = [&](bool z) {
        // Rows 0 to 3 for z, so that spans keep or cross a row; any value else.
        if (z && random() % 2)
            return static_cast<int32_t>(random() % (4u << 23));
        return static_cast<int32_t>(random());
    };
    int32_t drawn = 0;
    for (int round = 0; round < 3000; round++) {
        vertex_record v[3];
        int32_t scale = round % 3 == 0 ? 12 : 1;     // small triangles, as the map's
        for (auto& c : v) {
            c = vertex_at(coordinate(width / scale), coordinate(height / scale));
            c.screen_x += scale > 1 ? static_cast<int32_t>(random() % (width - width / scale)) : 0;
            c.screen_y += scale > 1 ? static_cast<int32_t>(random() % (height - height / scale)) : 0;
            c.colour = static_cast<uint32_t>(value(false));
            c.z = value(true);
        }
        v[0].next = &v[1];
        v[1].next = &v[2];
        s.fill(0xFFFF);
        scan_convert_gouraud_shaded_polygon(v);
        draw_gouraud_shaded_scan_lines();
        by_list = s.memory;
        s.fill(0xFFFF);
        scan_convert_gouraud_shaded_triangle(&v[0], &v[1], &v[2]);
        draw_gouraud_shaded_triangle_lines();
        drawn += s.memory != std::vector<uint16_t>(s.memory.size(), 0xFFFF);
        auto same_as_by_list = [&](const char* way) {
            for (int32_t y = 0; y < height; y++)
                for (int32_t x = 0; x < width; x++)
                    ASSERT_EQ(s.at(x, y), by_list[static_cast<size_t>(y) * width + x])
                        << way << " round " << round << " pixel " << x << ", " << y << " corners (" << v[0].screen_x
                        << ", " << v[0].screen_y << ") (" << v[1].screen_x << ", " << v[1].screen_y << ") ("
                        << v[2].screen_x << ", " << v[2].screen_y << ")";
        };
        same_as_by_list("table");
        // Converted and filled in one, without the table, both ways, as a triangle and as a list.
        for (uint8_t way : {gouraud_spans_widest, gouraud_spans_in_fours}) {
            gouraud_span_way = way;
            s.fill(0xFFFF);
            draw_gouraud_shaded_triangle(&v[0], &v[1], &v[2]);
            same_as_by_list(way == gouraud_spans_widest ? "widest" : "in fours");
            s.fill(0xFFFF);
            draw_gouraud_shaded_polygon(v);
            same_as_by_list(way == gouraud_spans_widest ? "widest list" : "in fours list");
        }
        // Two triangles at once paint as one after the other: here the second is the first
        // begun at another corner, whose edges are walked the other way round on some lines.
        const vertex_record* first[3] = {&v[0], &v[1], &v[2]};
        const vertex_record* second[3] = {&v[2], &v[0], &v[1]};
        gouraud_span_way = gouraud_spans_in_fours;
        s.fill(0xFFFF);
        draw_gouraud_shaded_triangle(first[0], first[1], first[2]);
        draw_gouraud_shaded_triangle(second[0], second[1], second[2]);
        by_list = s.memory;
        for (uint8_t way : {gouraud_spans_widest, gouraud_spans_in_fours}) {
            gouraud_span_way = way;
            s.fill(0xFFFF);
            draw_gouraud_shaded_triangle_pair(first, second);
            same_as_by_list(way == gouraud_spans_widest ? "widest pair" : "in fours pair");
        }
        gouraud_span_way = gouraud_spans_widest;
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(drawn, 2000);
    map_palette = nullptr;
}

// Triangles and outlines with edges either side of 1,024 columns or lines, where the converters
// in one change their arithmetic, and much longer ones: each paints what the list conversion and
// the scan-line filler paint.
TEST(draw_gouraud_shaded_triangle, paints_long_edges_as_the_list_conversion_does)
{
    constexpr int32_t width = 1400, height = 1200;
    gouraud_screen screen(width, height, 1024);
    raster_screen& s = screen.s;
    for (int round = 0; round < 24; round++) {
        // The first edge spans 1,022 to 1,025 columns or lines (or up to the screen's size), the
        // others fall where they may.
        bool across = round % 2, other_way = round % 4 >= 2;
        int32_t length = across ? width : height, breadth = across ? height : width;
        int32_t extent = round < 16 ? 1022 + round % 4 : 1026 + screen.below(length - 1030);
        int32_t start = screen.below(length - extent), side = screen.below(breadth);
        int32_t along[2] = {start, start + extent}, beside[2] = {side, std::min(side + screen.below(breadth), breadth - 1)};
        vertex_record v[3];
        for (int k = 0; k < 2; k++) {
            int32_t a = along[other_way ? 1 - k : k], b = beside[k];
            v[k] = across ? vertex_at(a, b) : vertex_at(b, a);
        }
        v[2] = vertex_at(screen.below(width), screen.below(height));
        for (auto& c : v) {
            c.colour = static_cast<uint32_t>(screen.random());
            c.z = static_cast<int32_t>(screen.random() % (4u << 23));
        }
        v[0].next = &v[1];
        v[1].next = &v[2];
        s.fill(0xFFFF);
        scan_convert_gouraud_shaded_polygon(v);
        draw_gouraud_shaded_scan_lines();
        std::vector<uint16_t> by_list = s.memory;
        s.fill(0xFFFF);
        draw_gouraud_shaded_triangle(&v[0], &v[1], &v[2]);
        ASSERT_TRUE(s.memory == by_list) << "round " << round << " triangle, extent " << extent;
        s.fill(0xFFFF);
        draw_gouraud_shaded_polygon(v);
        ASSERT_TRUE(s.memory == by_list) << "round " << round << " outline, extent " << extent;
        // A pair: the triangle begun at another corner painted over itself.
        const vertex_record* first[3] = {&v[0], &v[1], &v[2]};
        const vertex_record* second[3] = {&v[1], &v[2], &v[0]};
        s.fill(0xFFFF);
        gouraud_span_way = gouraud_spans_in_fours;
        draw_gouraud_shaded_triangle(first[0], first[1], first[2]);
        draw_gouraud_shaded_triangle(second[0], second[1], second[2]);
        std::vector<uint16_t> one_after_the_other = s.memory;
        gouraud_span_way = gouraud_spans_widest;
        s.fill(0xFFFF);
        draw_gouraud_shaded_triangle_pair(first, second);
        ASSERT_TRUE(s.memory == one_after_the_other) << "round " << round << " pair, extent " << extent;
    }
}

// A terrain cell's two triangles, split either way, as the map hands them over: drawn as a pair
// they paint as one after the other. Corners near their square's or moved about, cells a few
// pixels to two look-ups wide, values that keep the spans of a line within one look-up (both
// triangles painted in one pass) or not, and lines that only one triangle reaches.
TEST(draw_gouraud_shaded_triangle_pair, paints_a_cells_two_triangles_as_one_after_the_other)
{
    constexpr int32_t width = 96, height = 80;
    gouraud_screen screen(width, height, 3112);
    raster_screen& s = screen.s;
    int32_t apart = 0;
    for (int round = 0; round < 3000; round++) {
        int32_t side = 2 + screen.below(round % 4 ? 17 : 40), jitter = round % 3 ? 2 : side / 2;
        int32_t x0 = screen.below(width - side - jitter), y0 = screen.below(height - side - jitter);
        // Neighbouring shades and heights as the map's posts have them, or any now and then; the
        // first entry and row too, which a line's missing span must not be taken for.
        bool near = round % 5 != 0, lowest = round % 7 == 0;
        int32_t shade = lowest ? 0 : screen.below(256 - 16), row = lowest ? 0 : screen.below(68);
        vertex_record p[4];
        for (int32_t k = 0; k < 4; k++) {
            p[k] = vertex_at(x0 + (k & 1) * side + screen.below(jitter + 1), y0 + (k >> 1) * side + screen.below(jitter + 1));
            p[k].colour = static_cast<uint32_t>(near ? shade + screen.below(16) : screen.below(256)) << 23 | static_cast<uint32_t>(screen.random() & 0x7FFFFF);
            p[k].z = static_cast<int32_t>((row + (near ? screen.below(2) : screen.below(3))) << 23 | (screen.random() & 0x7FFFFF));
        }
        apart += !near;
        bool crease = screen.random() % 2;
        const vertex_record* first[3] = {&p[crease ? 0 : 1], &p[crease ? 2 : 0], &p[crease ? 3 : 2]};
        const vertex_record* second[3] = {&p[crease ? 3 : 2], &p[crease ? 1 : 3], &p[crease ? 0 : 1]};
        gouraud_span_way = gouraud_spans_in_fours;
        s.fill(0xFFFF);
        draw_gouraud_shaded_triangle(first[0], first[1], first[2]);
        draw_gouraud_shaded_triangle(second[0], second[1], second[2]);
        std::vector<uint16_t> one_after_the_other = s.memory;
        for (uint8_t way : {gouraud_spans_widest, gouraud_spans_in_fours}) {
            gouraud_span_way = way;
            s.fill(0xFFFF);
            draw_gouraud_shaded_triangle_pair(first, second);
            for (int32_t y = 0; y < height; y++)
                for (int32_t x = 0; x < width; x++)
                    ASSERT_EQ(s.at(x, y), one_after_the_other[static_cast<size_t>(y) * width + x])
                        << "way " << int{way} << " round " << round << " side " << side << " pixel " << x << ", " << y;
        }
    }
    EXPECT_GT(apart, 500);
}

// Outlines of 1 to 10 corners anywhere on the screen (any shape: the converter takes what it is
// given), drawn in one against the list conversion and the scan-line filler; past eight corners
// the table is used.
TEST(draw_gouraud_shaded_polygon, paints_what_the_list_conversion_and_the_filler_paint)
{
    constexpr int32_t width = 96, height = 80;
    gouraud_screen screen(width, height, 112);
    raster_screen& s = screen.s;
    std::mt19937& random = screen.random;
    for (int round = 0; round < 2000; round++) {
        vertex_record v[10];
        int32_t count = 1 + static_cast<int32_t>(random() % 10);
        // Small outlines, as the map's clipped triangles, or any over the whole screen.
        int32_t across = round % 2 ? 20 : width, down = round % 2 ? 20 : height;
        auto at = [&](int32_t size) { return static_cast<int32_t>(random() % static_cast<uint32_t>(size)); };
        int32_t x0 = at(width - across + 1), y0 = at(height - down + 1);
        for (int32_t k = 0; k < count; k++) {
            v[k] = vertex_at(x0 + at(across), y0 + at(down));
            v[k].colour = static_cast<uint32_t>(random() % 2 ? random() : random() % (64u << 23));
            v[k].z = static_cast<int32_t>(random() % 2 ? random() % (4u << 23) : random());
            v[k].next = k + 1 < count ? &v[k + 1] : nullptr;
        }
        s.fill(0xFFFF);
        scan_convert_gouraud_shaded_polygon(v);
        draw_gouraud_shaded_scan_lines();
        std::vector<uint16_t> by_list = s.memory;
        for (uint8_t way : {gouraud_spans_widest, gouraud_spans_in_fours}) {
            gouraud_span_way = way;
            s.fill(0xFFFF);
            draw_gouraud_shaded_polygon(v);
            for (int32_t y = 0; y < height; y++)
                for (int32_t x = 0; x < width; x++)
                    ASSERT_EQ(s.at(x, y), by_list[static_cast<size_t>(y) * width + x])
                        << "way " << int{way} << " round " << round << " corners " << count << " pixel " << x << ", " << y;
        }
        gouraud_span_way = gouraud_spans_widest;
    }
}

namespace {

// One edge walked a pixel at a time, as the walkers are defined: the columns and the carried
// values of the edge's lines in the order they are stored (the last store of a line wins).
struct stored {
    int32_t line, column, colour, z;
};

std::vector<stored> walk_by_pixels(const vertex_record& p, const vertex_record& v)
{
    std::vector<stored> out;
    int32_t dx = v.screen_x - p.screen_x, dy = v.screen_y - p.screen_y;
    int32_t xstep = dx < 0 ? -1 : 1, ystep = dy < 0 ? -1 : 1;
    int32_t nx = std::abs(dx), ny = std::abs(dy), major = std::max(nx, ny);
    auto step = [major](int32_t a, int32_t b) { return static_cast<uint32_t>((int64_t{b} - a) / major); };
    uint32_t c = p.colour, dc = step(static_cast<int32_t>(p.colour), static_cast<int32_t>(v.colour));
    auto z = static_cast<uint32_t>(p.z), dz = step(p.z, v.z);
    int32_t line = p.screen_y, column = p.screen_x;
    auto store = [&](int32_t col) { out.push_back({line, col, static_cast<int32_t>(c), static_cast<int32_t>(z)}); };
    auto advance = [&] { c += dc, z += dz; };
    if (nx <= ny) {
        int32_t err = ny / 2, left = nx;
        for (int32_t k = 0; k < ny; k++) {
            store(column);
            advance();
            line += ystep;
            if (left && (err -= nx) <= 0)
                err += ny, column += xstep, left--;
        }
        store(v.screen_x);
        return out;
    }
    int32_t err = nx / 2;
    if ((dx > 0) == (dy > 0)) {
        for (int32_t k = 0; k < ny; k++) {
            for (err -= ny; err > 0; err -= ny)
                column += xstep, advance();
            err += nx;
            store(column);
            line += ystep, column += xstep;
            advance();
        }
        out.push_back({line, v.screen_x, static_cast<int32_t>(v.colour), v.z});
        return out;
    }
    store(column);
    for (int32_t k = 0; k < ny; k++) {
        column += xstep;
        advance();
        for (err -= ny; err > 0; err -= ny)
            column += xstep, advance();
        err += nx;
        line += ystep;
        store(column);
    }
    return out;
}

} // namespace

// Random edges of every octant and length up to the screen's, with any carried values: the
// walkers store what walking the edge a pixel at a time stores, on the right going down and on
// the left going up (a two-corner outline walks its edge both ways).
TEST(scan_convert_gouraud_shaded_polygon, walks_each_edge_as_a_pixel_by_pixel_walk_does)
{
    constexpr int32_t width = 640, height = 480;
    raster_screen s(width, height);
    std::mt19937 random(35);
    for (int round = 0; round < 4000; round++) {
        int32_t reach = round % 2 ? 12 : width;
        vertex_record a = vertex_at(static_cast<int32_t>(random() % width), static_cast<int32_t>(random() % height));
        vertex_record b = vertex_at(std::clamp(a.screen_x + static_cast<int32_t>(random() % (2 * reach + 1)) - reach, 0, width - 1),
                                    std::clamp(a.screen_y + static_cast<int32_t>(random() % (2 * reach + 1)) - reach, 0, height - 1));
        if (a.screen_y == b.screen_y)
            continue;
        for (vertex_record* v : {&a, &b}) {
            v->colour = static_cast<uint32_t>(random());
            v->z = static_cast<int32_t>(random());
        }
        a.next = &b;
        scan_convert_gouraud_shaded_polygon(&a);
        for (auto [p, v] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
            bool right = v->screen_y > p->screen_y;
            std::vector<stored> expected = walk_by_pixels(*p, *v);
            // Lines stored twice keep their last store.
            std::vector<stored> last(static_cast<size_t>(height), stored{-1, 0, 0, 0});
            for (const stored& e : expected)
                last[static_cast<size_t>(e.line)] = e;
            for (const stored& e : last) {
                if (e.line < 0)
                    continue;
                const int32_t* xs = right ? rhs_scan_x_crt : lhs_scan_x_crt;
                const int32_t* cs = right ? rhs_scan_intensity : lhs_scan_intensity;
                const int32_t* zs = right ? rhs_scan_zcoord : lhs_scan_zcoord;
                ASSERT_EQ(xs[e.line], e.column) << "round " << round << " line " << e.line << " right " << right;
                ASSERT_EQ(cs[e.line], e.colour) << "round " << round << " line " << e.line;
                ASSERT_EQ(zs[e.line], e.z) << "round " << round << " line " << e.line;
            }
        }
    }
}
