// tests/library/3dvisual/texfill_picture_test.cpp
// A tiled floor receding to the horizon, filled in software and checked against the perspective
// mapping worked out here in doubles; the picture is saved for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "library/3dvisual/3dview.h"
#include "library/3dvisual/texfill.h"
#include "library/maths/trig.h"
#include "tests/support/raster_screen.h"

using namespace skarn;

namespace {

constexpr int32_t width = 640, height = 480;
constexpr int32_t hw = width / 2, hh = height / 2;
constexpr uint32_t size_code = 2;
constexpr int32_t size = 16 << size_code;

// The floor 1,777 units below the eye, from 300 units ahead to 200 eye heights; its tiles of
// 3,000 units are turned by 17 degrees and start off the eye's axis.
constexpr double eye_height = 1777, near_depth = 300, far_depth = 1777 * 200;
constexpr double tile = 3000, turn = 17 * 3.14159265358979323846 / 180;
constexpr double origin_x = 123, origin_y = 777;

struct vec {
    double x, y, z;
};
vec cross(vec a, vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(vec a, vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

vertex_record at(double x, double y, double z)
{
    vertex_record v{};
    v.x = static_cast<int32_t>(std::lround(x));
    v.y = static_cast<int32_t>(std::lround(y));
    v.z = static_cast<int32_t>(std::lround(z));
    return v;
}

struct floor_frame : testing::Test {
    test_support::raster_screen screen{width, height, 0};
    vertex_record floor[4];
    vertex_record origin, u_end, v_end;

    void SetUp() override
    {
        initialise_maths_library();
        set_3d_viewport(0, 0, width, height);
        double c = std::cos(turn), s = std::sin(turn);
        origin = at(origin_x, origin_y, -eye_height);
        u_end = at(origin_x + tile * c, origin_y + tile * s, -eye_height);
        v_end = at(origin_x - tile * s, origin_y + tile * c, -eye_height);
    }

    // Far left, far right, near right, near left: clockwise on the screen.
    void fill(const std::vector<uint8_t>& texels)
    {
        screen.fill(0);
        floor[0] = at(-far_depth, far_depth, -eye_height);
        floor[1] = at(far_depth, far_depth, -eye_height);
        floor[2] = at(far_depth, near_depth, -eye_height);
        floor[3] = at(-far_depth, near_depth, -eye_height);
        for (int i = 0; i < 3; i++)
            floor[i].next = &floor[i + 1];
        floor[3].next = nullptr;
        software_texture texture = {size_code, 0, texels.data()};
        fill_3d_perfect_textured_polygon(&origin, &u_end, &v_end, floor, &texture);
    }

    // Where pixel (x, y) meets the true plane, z on the view's exact 4 / 3 scale: u and v in
    // texels.
    void exact_position(int32_t x, int32_t y, double* u, double* v) const
    {
        auto screen_space = [](const vertex_record& p) {
            return vec{double(p.x) * hw, double(p.y), p.z * (4.0 / 3.0) * -hh};
        };
        vec p = screen_space(origin), m = screen_space(u_end), n = screen_space(v_end);
        m = {m.x - p.x, m.y - p.y, m.z - p.z};
        n = {n.x - p.x, n.y - p.y, n.z - p.z};
        vec ray = {double(x - hw), 1.0, double(y - hh)};
        double den = dot(ray, cross(m, n));
        *u = -dot(ray, cross(p, n)) / den * size;
        *v = dot(ray, cross(p, m)) / den * size;
    }
};

// How far the texel drawn lies from the one at the exact position t, indexed as the fill does
// (truncated towards zero, wrapped to the texture); and how near t lies to an edge between
// texels.
int32_t texel_error(uint16_t pixel, double t, double* edge)
{
    int32_t exact = static_cast<int32_t>(static_cast<int64_t>(std::trunc(t)) & (size - 1));
    int32_t d = std::abs((pixel & 0xFF) - 1 - exact) % size;
    *edge = std::abs(t - std::round(t));
    return std::min(d, size - d);
}

std::vector<uint8_t> texture_of(int (*rule)(int32_t row, int32_t column))
{
    std::vector<uint8_t> t(size * size);
    for (int32_t row = 0; row < size; row++)
        for (int32_t column = 0; column < size; column++)
            t[row * size + column] = static_cast<uint8_t>(rule(row, column));
    return t;
}

} // namespace

TEST_F(floor_frame, near_half_matches_the_perspective_mapping_and_the_far_half_drift_is_reported)
{
    // Two passes, one texture holding each texel's column and one its row.
    fill(texture_of([](int32_t, int32_t column) { return column + 1; }));
    std::vector<uint16_t> columns = screen.memory;
    fill(texture_of([](int32_t row, int32_t) { return row + 1; }));
    std::vector<uint16_t> rows = screen.memory;

    int32_t top = height;
    for (int32_t i = 0; i < width * height; i++)
        if (columns[i])
            top = std::min(top, i / width);
    ASSERT_LT(top, hh + 5);
    int32_t middle = (top + height - 1) / 2;

    int32_t near_worst = 0, far_worst = 0, near_pixels = 0, near_off = 0, far_off = 0;
    int32_t far_worst_row = -1;
    double near_edge = 0;    // the farthest from an edge between texels that a near pixel is off
    for (int32_t y = top; y < height; y++)
        for (int32_t x = 0; x < width; x++) {
            int32_t i = y * width + x;
            if (!columns[i])
                continue;
            double u, v, u_edge, v_edge;
            exact_position(x, y, &u, &v);
            int32_t u_error = texel_error(columns[i], u, &u_edge), v_error = texel_error(rows[i], v, &v_edge);
            int32_t error = std::max(u_error, v_error);
            if (y >= middle) {
                near_pixels++;
                near_off += error > 0;
                if (u_error)
                    near_edge = std::max(near_edge, u_edge);
                if (v_error)
                    near_edge = std::max(near_edge, v_edge);
                near_worst = std::max(near_worst, error);
            } else {
                far_off += error > 0;
                if (error > far_worst) {
                    far_worst = error;
                    far_worst_row = y;
                }
            }
        }
    EXPECT_GT(near_pixels, width * (height - middle) / 2);
    // Off only where the exact position lies on an edge between texels, and then by one.
    EXPECT_LE(near_worst, 1);
    EXPECT_LT(near_edge, 0.05);
    std::printf("floor: rows %d..%d, near half from row %d: %d pixels, %d a texel off; far half: largest error %d "
                "texels (row %d), %d pixels off\n",
                top, height - 1, middle, near_pixels, near_off, far_worst, far_worst_row, far_off);
    RecordProperty("far_half_largest_texel_error", far_worst);

    // The picture: grey checks of 8 texels with the tile's first row and column in red.
    fill(texture_of([](int32_t row, int32_t column) {
        if (row == 0 || column == 0)
            return 3;
        return ((row / 8 + column / 8) & 1) + 1;
    }));
    static constexpr uint16_t colours[4] = {0x5D9F, 0x4208, 0xC618, 0xF800};
    for (uint16_t& p : screen.memory)
        p = colours[p & 3];
    EXPECT_FALSE(screen.save_png("perfect_textured_floor").empty());
}
