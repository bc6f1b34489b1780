// tests/library/3dvisual/texfill_test.cpp
#include "library/3dvisual/texfill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "library/2dvisual/poly2d.h"
#include "library/3dvisual/3dview.h"
#include "library/maths/trig.h"
#include "tests/support/raster_screen.h"

using namespace skarn;

namespace {

constexpr int32_t width = 640, height = 480;
constexpr int32_t hw = width / 2, hh = height / 2;

struct point {
    int32_t x, y, z;
};

vertex_record at(point p)
{
    vertex_record v{};
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    return v;
}

// A texture of 16 << code texels on a side from a rule of (row, column).
template <typename Rule>
std::vector<uint8_t> make_texels(uint32_t code, Rule rule)
{
    int32_t size = 16 << code;
    std::vector<uint8_t> t(static_cast<size_t>(size) * size);
    for (int32_t row = 0; row < size; row++)
        for (int32_t column = 0; column < size; column++)
            t[static_cast<size_t>(row) * size + column] = static_cast<uint8_t>(rule(row, column));
    return t;
}

struct texfill : testing::Test {
    test_support::raster_screen screen{width, height, 0xAB00};
    vertex_record polygon[4];

    void SetUp() override
    {
        initialise_maths_library();
        set_3d_viewport(0, 0, width, height);
        polygons_per_frame = 0;
    }

    // The four corners linked in the order given.
    vertex_record* corners(point a, point b, point c, point d)
    {
        point p[4] = {a, b, c, d};
        for (int i = 0; i < 4; i++) {
            polygon[i] = at(p[i]);
            polygon[i].next = i < 3 ? &polygon[i + 1] : nullptr;
        }
        return polygon;
    }

    // The square at depth 2,400 facing the eye, corners x +-half_x and z +-half_z (z before the
    // view's vertical scale), clockwise on the screen unless reversed.
    vertex_record* facing_square(int32_t half_x, int32_t half_z, bool reversed = false)
    {
        point tl = {-half_x, 2400, half_z}, tr = {half_x, 2400, half_z};
        point br = {half_x, 2400, -half_z}, bl = {-half_x, 2400, -half_z};
        return reversed ? corners(bl, br, tr, tl) : corners(tl, tr, br, bl);
    }

    uint8_t texel(int32_t x, int32_t y) { return static_cast<uint8_t>(screen.at(x, y) & 0xFF); }
    int32_t drawn() { return static_cast<int32_t>(screen.changed(0xAB00).size()); }
};

} // namespace

TEST_F(texfill, a_screen_parallel_texture_centred_in_view_steps_one_texel_a_pixel)
{
    // At depth 2,400 a pixel is 2400 / 320 = 7.5 units across and a row 2400 / 240 = 10 units of
    // the view's vertical scale (4 / 3 of z): axes of 120 units across and 120 up (160 scaled)
    // give one texel a pixel.
    vertex_record origin = at({0, 2400, 0}), u_end = at({120, 2400, 0}), v_end = at({0, 2400, 120});
    std::vector<uint8_t> texels = make_texels(0, [](int32_t row, int32_t column) { return row * 16 + column; });
    software_texture texture = {0, 0, texels.data()};
    fill_3d_perfect_textured_polygon(&origin, &u_end, &v_end, facing_square(600, 450), &texture);
    ASSERT_GT(drawn(), 150 * 110);
    int32_t checked = 0;
    for (auto [x, y] : screen.changed(0xAB00)) {
        uint8_t t = texel(x, y);
        // Texel (0, 0) at the centre pixel; u grows to the right, v upwards.
        ASSERT_EQ(t & 15, (x - hw) & 15) << x << ", " << y;
        ASSERT_EQ(t >> 4, (hh - y) & 15) << x << ", " << y;
        EXPECT_EQ(screen.at(x, y) >> 8, 0xAB);     // the high byte is kept
        checked++;
    }
    EXPECT_EQ(checked, drawn());
    EXPECT_EQ(polygons_per_frame, 1);
}

TEST_F(texfill, size_code_2_repeats_every_64_texels_both_ways)
{
    // 64 texels over 480 units both ways: one texel a pixel again.
    vertex_record origin = at({0, 2400, 0}), u_end = at({480, 2400, 0}), v_end = at({0, 2400, 480});
    std::vector<uint8_t> texels = make_texels(2, [](int32_t row, int32_t column) { return row * 7 + column * 3 + 1; });
    software_texture texture = {2, 0, texels.data()};
    fill_3d_perfect_textured_polygon(&origin, &u_end, &v_end, facing_square(1800, 1350), &texture);
    int32_t across = 0, down = 0, half = 0;
    for (auto [x, y] : screen.changed(0xAB00)) {
        if (x + 64 < width && screen.at(x + 64, y) != 0xAB00) {
            ASSERT_EQ(texel(x, y), texel(x + 64, y)) << x << ", " << y;
            across++;
        }
        if (y + 64 < height && screen.at(x, y + 64) != 0xAB00) {
            ASSERT_EQ(texel(x, y), texel(x, y + 64)) << x << ", " << y;
            down++;
        }
        if (x + 32 < width && screen.at(x + 32, y) != 0xAB00)
            half += texel(x, y) != texel(x + 32, y);
    }
    EXPECT_GT(across, 10000);
    EXPECT_GT(down, 10000);
    // Not a shorter period: half a repeat along shows other texels.
    EXPECT_GT(half, 10000);
}

TEST_F(texfill, draws_and_counts_only_front_facing_polygons_in_view_with_a_size_code_up_to_5)
{
    struct {
        const char* what;
        bool reversed;
        bool behind;
        uint32_t size_code;
        bool draws;
        int32_t counted;
    } cases[] = {
        {"front facing", false, false, 0, true, 1},
        {"largest size code", false, false, 5, true, 1},
        {"back facing", true, false, 0, false, 0},
        {"behind the eye", false, true, 0, false, 0},
        {"size code 6", false, false, 6, false, 1},
    };
    std::vector<uint8_t> texels(512 * 512, 7);
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        screen.fill(0xAB00);
        polygons_per_frame = 0;
        software_texture texture = {c.size_code, 0, texels.data()};
        vertex_record* p = facing_square(600, 450, c.reversed);
        if (c.behind)
            for (vertex_record* v = p; v; v = v->next)
                v->y = -2400;
        vertex_record origin = at({0, 2400, 0}), u_end = at({120, 2400, 0}), v_end = at({0, 2400, 120});
        fill_3d_perfect_textured_polygon(&origin, &u_end, &v_end, p, &texture);
        EXPECT_EQ(drawn() > 0, c.draws);
        EXPECT_EQ(polygons_per_frame, c.counted);
    }
}
