// tests/library/fx/hudglass_test.cpp
// The HUD glass: its coordinates at two cockpit multipliers, nothing while it is off, and the
// pane over black, every pixel well inside a quadrilateral in the widened HUD colour at the
// alpha its corners give it there.
#include "library/fx/hudglass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "library/direct3d/colour.h"
#include "library/direct3d/d3dpoly.h"
#include "library/direct3d/d3dscene.h"
#include "platform/device3d.h"
#include "tests/library/fx/overlay_view.h"
#include "tests/support/device_log.h"

using namespace skarn;
using overlay_test::overlay_view;

namespace {

// The corners of the nine quadrilaterals as the pane's design lays them: coordinate entries,
// alpha, half shade.
struct corner {
    int x, y, alpha;
    bool half;
};
const corner quads[9][4] = {
    {{5, 4, 30, false}, {3, 4, 30, false}, {2, 1, 70, false}, {0, 1, 70, false}},
    {{3, 4, 30, false}, {6, 7, 200, true}, {8, 7, 100, true}, {2, 1, 70, false}},
    {{5, 4, 30, false}, {0, 1, 70, false}, {9, 7, 100, true}, {10, 7, 200, true}},
    {{10, 11, 100, true}, {12, 13, 30, false}, {14, 15, 70, false}, {10, 14, 200, true}},
    {{6, 16, 100, true}, {6, 14, 200, true}, {17, 15, 70, false}, {18, 13, 30, false}},
    {{12, 13, 30, false}, {18, 13, 30, false}, {17, 15, 70, false}, {14, 15, 70, false}},
    {{10, 11, 40, false}, {6, 16, 40, false}, {18, 13, 50, false}, {12, 13, 50, false}},
    {{9, 7, 10, false}, {8, 7, 10, false}, {6, 16, 40, false}, {10, 11, 40, false}},
    {{0, 1, 0, false}, {2, 1, 0, false}, {8, 7, 10, false}, {9, 7, 10, false}},
};

struct point {
    double x, y;
};

double edge(point a, point b, point p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Barycentric weights of p in triangle a b c when p lies inside it by at least margin pixels.
bool inside(point a, point b, point c, point p, double margin, double w[3])
{
    double area = edge(a, b, c);
    if (std::fabs(area) < 1e-9)
        return false;
    w[0] = edge(b, c, p) / area;
    w[1] = edge(c, a, p) / area;
    w[2] = edge(a, b, p) / area;
    const point* v[3] = {&a, &b, &c};
    for (int i = 0; i < 3; i++) {
        const point& s = *v[(i + 1) % 3];
        const point& t = *v[(i + 2) % 3];
        double distance = w[i] * std::fabs(area) / std::hypot(t.x - s.x, t.y - s.y);
        if (distance < margin)
            return false;
    }
    return true;
}

} // namespace

TEST(initialise_hud_glass, scales_the_design_coordinates_by_each_multiplier)
{
    initialise_hud_glass(1.0);
    for (int i = 0; i < hud_glass_coords; i++)
        EXPECT_EQ(coords_array[i], hud_glass_design_coords[i]) << i;
    initialise_hud_glass(1.6);
    EXPECT_EQ(the_hud_glass_cockpit_multiplier, 1.6);
    EXPECT_EQ(coords_array[0], 413);
    EXPECT_EQ(coords_array[1], 152);
    EXPECT_EQ(coords_array[6], 712);    // 445 x 1.6
    initialise_hud_glass(1.25);
    EXPECT_EQ(coords_array[0], 323);    // 322.5 rounds up
    EXPECT_EQ(coords_array[1], 119);    // 118.75
}

TEST_F(overlay_view, the_hud_glass_off_draws_nothing_and_touches_no_state)
{
    set_hud_glass(10, 20, 0x07E0, 0);
    EXPECT_EQ(hud_glass_offset_x, 10);
    EXPECT_EQ(hud_glass_offset_y, 20);
    EXPECT_EQ(hud_glass_colour, 0x07E0u);
    platform::clear_device_log();
    draw_hud_glass();
    EXPECT_EQ(platform::device_log_count(), 0);
}

TEST_F(overlay_view, the_upper_face_fades_in_from_nothing_at_its_top)
{
    initialise_hud_glass(1.0);
    set_hud_glass(0, 0, GetRGBColour(0, 255, 0), 1);
    D3DBeginScene();
    platform::clear_device_log();
    draw_hud_glass();
    D3DEndScene();
    EXPECT_EQ(test_support::calls_of(platform::device_call::draw_primitive).size(), 9u);
    // The upper face is the last drawn: its two top corners at alpha 0, the lower ones at 10.
    const uint32_t alphas[4] = {0, 0, 10, 10};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(glob_vertex[k].diffuse >> 24, alphas[k]) << k;
        EXPECT_EQ(glob_vertex[k].sz, 0.8f);
    }
    EXPECT_EQ(glob_vertex[0].sx, 258.0f);
    EXPECT_EQ(glob_vertex[0].sy, 95.0f);
}

TEST_F(overlay_view, the_hud_glass_over_black_shows_the_widened_hud_colour_at_its_alphas)
{
    initialise_hud_glass(1.0);
    // A green HUD scrolled 30 pixels left and 10 up in the virtual cockpit.
    const int32_t offset_x = -30, offset_y = -10;
    set_hud_glass(offset_x, offset_y, GetRGBColour(0, 255, 0), 1);
    int32_t r = 0, g = 0, b = 0;
    Get16BitColour(hud_glass_colour, &r, &g, &b);
    ASSERT_EQ(g, 252);
    ASSERT_EQ(r + b, 0);

    platform::begin_scene();
    platform::clear(0, nullptr, platform::clear_target | platform::clear_z_buffer, 0xFF000000u, 0.0f);
    platform::end_scene();
    D3DBeginScene();
    draw_hud_glass();
    D3DEndScene();
    std::vector<uint16_t> frame = read_and_save("hud_glass_over_black.png");

    // The pane's expected green field at a point: the interpolated green and alpha truncated,
    // blended over black and cut to the pixel's six bits; -1 outside every quadrilateral.
    auto field_at = [&](point p, double margin) {
        for (auto& q : quads) {
            point v[4];
            for (int k = 0; k < 4; k++)
                v[k] = {double(coords_array[q[k].x] - offset_x), double(coords_array[q[k].y] - offset_y)};
            double w[3];
            int tri = -1;
            if (inside(v[0], v[1], v[2], p, margin, w))
                tri = 0;
            else if (inside(v[0], v[2], v[3], p, margin, w))
                tri = 1;
            if (tri < 0)
                continue;
            const corner* c[3] = {&q[0], &q[tri ? 2 : 1], &q[tri ? 3 : 2]};
            double alpha = 0, green = 0;
            for (int i = 0; i < 3; i++) {
                alpha += w[i] * c[i]->alpha;
                green += w[i] * (c[i]->half ? g / 2 : g);
            }
            int32_t a = static_cast<int32_t>(alpha), weight = a + (a >> 7);
            return ((static_cast<int32_t>(green) * weight) >> 8) >> 2;
        }
        return -1;
    };
    int32_t checked = 0, wrong = 0, brightest = 0;
    for (int32_t y = 0; y < height; y++)
        for (int32_t x = 0; x < width; x++) {
            if (field_at({x + 0.5, y + 0.5}, 1.5) < 0)
                continue;
            // Anywhere within half a pixel of the centre, where the device may sample, and two
            // fields for its own rounding along the slivers of the rims.
            int32_t lo = 64, hi = -1;
            for (point d : {point{0, 0}, point{-0.5, 0}, point{0.5, 0}, point{0, -0.5}, point{0, 0.5}}) {
                int32_t f = field_at({x + 0.5 + d.x, y + 0.5 + d.y}, 0.0);
                if (f >= 0) {
                    lo = std::min(lo, f);
                    hi = std::max(hi, f);
                }
            }
            uint16_t got = frame[static_cast<size_t>(y) * width + x];
            int32_t field = (got >> 5) & 63;
            bool ok = (got & 0xF81F) == 0 && field >= lo - 2 && field <= hi + 2;
            if (!ok && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << got << std::dec << " where green field "
                              << lo << ".." << hi;
            checked++;
            brightest = std::max(brightest, field);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(checked, 10000);
    // The rims near alpha 200 show the half shade strongly: 126 x 200 / 255 is field 24; with
    // the raw six-bit field it would be 6.
    EXPECT_GE(brightest, 18);
    // Outside the pane the screen stays black.
    EXPECT_EQ(frame[5 * width + 5], 0);
    EXPECT_EQ(frame[static_cast<size_t>(height - 5) * width + width - 5], 0);
}
