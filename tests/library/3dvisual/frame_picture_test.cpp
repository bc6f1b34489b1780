// tests/library/3dvisual/frame_picture_test.cpp
// A frame drawn headless through the software path: ground squares taken into eye space with the
// eye's matrix, clipped and filled on a screen laid over the locked back buffer, checked against
// the projection worked out here in doubles.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/poly3d.h"
#include "library/direct3d/d3dpoly.h"
#include "library/direct3d/d3dscene.h"
#include "library/graphics/ddraw.h"
#include "library/graphics/screen.h"
#include "library/maths/matrix.h"
#include "platform/device3d.h"
#include "platform/png.h"
#include "tests/support/display_setup.h"

using namespace skarn;

namespace {

constexpr int32_t foot = 256;
constexpr int32_t view_w = 480, view_h = 360;      // on a 640 x 480 back buffer
constexpr uint16_t background = 0x4208, near_colour = 0xFFE0, crossing_colour = 0x07FF;

binary_angle degrees(double d)
{
    return static_cast<binary_angle>(static_cast<int64_t>(std::llround(d * 11930464.711111111)));
}

struct world_point {
    int32_t x, y, z;
};

struct screen_point {
    double x, y;
};

// A ground square around the point `ahead` feet along the eye's heading and `right` feet to its
// right, corners clockwise as seen from above (so clockwise on the screen too).
std::vector<world_point> ground_square(const viewpoint& eye, double heading, double ahead, double right, double side)
{
    double h = heading * M_PI / 180;
    double fx = std::sin(h), fy = std::cos(h), rx = std::cos(h), ry = -std::sin(h);
    double cx = eye.x + (fx * ahead + rx * right) * foot, cy = eye.y + (fy * ahead + ry * right) * foot;
    double s = side * 0.5 * foot;
    const double corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};    // (right, ahead): near-left first
    std::vector<world_point> out;
    for (auto& c : corners)
        out.push_back({static_cast<int32_t>(cx + c[0] * s * rx + c[1] * s * fx),
                       static_cast<int32_t>(cy + c[0] * s * ry + c[1] * s * fy), 0});
    return out;
}

// The convention in doubles: eye space from the eye matrix, then the projection.
screen_point project(const viewpoint& eye, world_point p)
{
    double d[3] = {double(p.x) - eye.x, double(p.y) - eye.y, double(p.z) - eye.z};
    double e[3];
    for (int i = 0; i < 3; i++)
        e[i] = (eye.matrix[3 * i] * d[0] + eye.matrix[3 * i + 1] * d[1] + eye.matrix[3 * i + 2] * d[2]) / 2147483647.0;
    double s = view_fov_scaler, a = double(view_w) / view_h, hw = view_w / 2.0, hh = view_h / 2.0;
    return {hw + hw * e[0] * s / e[1], hh - hh * e[2] * s * a / e[1]};
}

// The list the fixed-point clipper wants: eye space by the eye's matrix, x and z times s.
std::vector<vertex_record> eye_space_list(const std::vector<world_point>& corners)
{
    std::vector<vertex_record> v(corners.size());
    for (size_t i = 0; i < corners.size(); i++) {
        vec3d d = {corners[i].x - vp.x, corners[i].y - vp.y, corners[i].z - vp.z};
        mat_mul_vec3d(a_factors, &d, &d);
        v[i] = {};
        v[i].x = static_cast<int32_t>(d.x * view_fov_scaler);
        v[i].y = d.y;
        v[i].z = static_cast<int32_t>(d.z * view_fov_scaler);
        v[i].next = i + 1 < corners.size() ? &v[i + 1] : nullptr;
    }
    return v;
}

// Distance of (x, y) inside the convex clockwise-on-screen polygon: the least over its edges,
// negative outside.
double inside_by(const std::vector<screen_point>& poly, double x, double y)
{
    double least = 1e30;
    for (size_t i = 0; i < poly.size(); i++) {
        screen_point a = poly[i], b = poly[(i + 1) % poly.size()];
        double ex = b.x - a.x, ey = b.y - a.y, len = std::hypot(ex, ey);
        double d = (ex * (y - a.y) - ey * (x - a.x)) / len;
        least = std::min(least, d);
    }
    return least;
}

struct eye_case {
    double heading, pitch, roll;
};

struct software_frame : testing::Test {
    screen_record* screen = nullptr;

    void SetUp() override
    {
        initialise_maths_library();
        test_support::load_game_textures();
        set_3d_viewport(0, 0, view_w, view_h);
        initialise_3d_visual(nullptr);
    }
    void TearDown() override
    {
        if (screen)
            destroy_screen(screen);
        DDUnlockBackBuffer();
    }
    uint16_t* back() { return DDGetBackWinScreen(); }
    int32_t pitch() { return DDGetBackWinPitch() / 2; }
    uint16_t at(int32_t x, int32_t y) { return back()[y * pitch() + x]; }

    // Locks the back buffer and makes it the active screen, with the 3D viewport as its extent.
    void lay_screen_over_back_buffer()
    {
        ASSERT_EQ(DDLockBackBuffer(), 1);
        screen = assign_screen(640, 480, pitch() - 640, back());
        set_active_screen(screen);
        clear_screen(background);
        set_3d_viewport(0, 0, view_w, view_h);
    }
};

} // namespace

TEST_F(software_frame, fills_ground_squares_where_the_projection_puts_them_and_nowhere_outside_the_viewport)
{
    const eye_case eyes[] = {{30, -20, 0}, {200, -35, 15}, {0, -45, -25}, {300, -12, 40}};
    int frame_number = 0;
    for (auto c : eyes) {
        viewpoint eye{};
        eye.x = 0x8000000;
        eye.y = 0x8000000;
        eye.z = 500 * foot;
        get_transformation_matrix(degrees(c.heading), degrees(c.pitch), degrees(c.roll), eye.matrix);
        draw_3d_visual(&eye);       // the frame's eye set-up; nothing else is in the world yet

        lay_screen_over_back_buffer();
        double ahead = 500.0 / std::tan(-c.pitch * M_PI / 180) + 100;
        auto near_square = ground_square(eye, c.heading, ahead, -ahead * 0.2, ahead * 0.15);
        auto crossing = ground_square(eye, c.heading, ahead, ahead * 0.6, ahead * 0.7);
        auto near_list = eye_space_list(near_square);
        auto crossing_list = eye_space_list(crossing);
        fill_3d_rgb_polygon(near_list.data(), near_colour);
        fill_3d_rgb_polygon(crossing_list.data(), crossing_colour);

        std::vector<screen_point> near_expected, crossing_expected;
        for (auto p : near_square)
            near_expected.push_back(project(eye, p));
        for (auto p : crossing)
            crossing_expected.push_back(project(eye, p));

        // Every corner of the square in view has a filled pixel within one pixel of it.
        for (auto p : near_expected) {
            ASSERT_TRUE(p.x > 1 && p.x < view_w - 2 && p.y > 1 && p.y < view_h - 2) << "square not wholly in view";
            bool found = false;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                    found |= at(int32_t(p.x) + dx, int32_t(p.y) + dy) == near_colour;
            EXPECT_TRUE(found) << "corner " << p.x << ", " << p.y << " eye " << c.heading;
        }
        // Pixels are filled inside each projected polygon and nowhere more than a pixel outside it;
        // nothing is drawn outside the viewport.
        int crossing_pixels = 0, right_edge_pixels = 0;
        for (int32_t y = 0; y < 480; y++)
            for (int32_t x = 0; x < 640; x++) {
                uint16_t p = at(x, y);
                if (x >= view_w || y >= view_h) {
                    ASSERT_EQ(p, background) << x << ", " << y << " outside the viewport, eye " << c.heading;
                    continue;
                }
                double n = inside_by(near_expected, x, y), k = inside_by(crossing_expected, x, y);
                if (p == near_colour) {
                    EXPECT_GT(n, -1.5) << x << ", " << y;
                }
                if (p == crossing_colour) {
                    EXPECT_GT(k, -1.5) << x << ", " << y;
                    crossing_pixels++;
                    right_edge_pixels += x == view_w - 1;
                }
                if (n > 1.5) {
                    EXPECT_EQ(p, near_colour) << x << ", " << y;
                }
                if (k > 1.5) {
                    EXPECT_EQ(p, crossing_colour) << x << ", " << y;
                }
            }
        EXPECT_GT(crossing_pixels, 1000) << "the crossing square is drawn, cut at the edge";
        EXPECT_GT(right_edge_pixels, 0) << "up to the viewport's last column";

        if (frame_number == 1) {
            std::filesystem::create_directories(SKARN_TEST_OUTPUT);
            std::string path = std::string(SKARN_TEST_OUTPUT) + "/software_frame.png";
            EXPECT_TRUE(platform::write_png_565(path.c_str(), back(), pitch() * 2, 640, 480));
        }
        frame_number++;
        destroy_screen(screen);
        screen = nullptr;
        DDUnlockBackBuffer();
    }
}

TEST_F(software_frame, plots_3d_points_where_the_projection_puts_them)
{
    viewpoint eye{};
    eye.x = 0x8000000;
    eye.y = 0x8000000;
    eye.z = 500 * foot;
    get_transformation_matrix(degrees(75), degrees(10), degrees(-20), eye.matrix);
    draw_3d_visual(&eye);

    ASSERT_EQ(D3DBeginScene(), platform::device_ok);
    platform::clear_device_log();
    int drawn = 0;
    for (int i = 0; i < 40; i++) {
        // Points on a spiral around the view's centre line, some of them beyond its edges.
        double a = i * 0.7, r = 0.02 * i;
        double ex = r * std::cos(a), ez = r * std::sin(a) * 0.75;
        int32_t depth = 20000 + 3000 * i;
        int32_t x = static_cast<int32_t>(ex * depth * view_fov_scaler);
        int32_t z = static_cast<int32_t>(ez * depth * view_fov_scaler);
        glob_vertex[0].sx = -1;
        set_3d_point(x, depth, z, 0xFFFFFFFF);
        double sx = view_w / 2.0 + view_w / 2.0 * double(x) / depth;
        double sy = view_h / 2.0 - view_h / 2.0 * double(z) * view_w / view_h / depth;
        bool inside = sx >= 0 && sx <= view_w && sy >= 0 && sy <= view_h;
        if (std::fabs(std::fabs(sx - view_w / 2.0) - view_w / 2.0) < 1 || std::fabs(std::fabs(sy - view_h / 2.0) - view_h / 2.0) < 1)
            continue;   // on an edge: either answer will do
        if (!inside) {
            EXPECT_EQ(glob_vertex[0].sx, -1.0f) << "not drawn: " << i;
            continue;
        }
        drawn++;
        EXPECT_NEAR(glob_vertex[0].sx, sx, 1.0) << i;
        EXPECT_NEAR(glob_vertex[0].sy, sy, 1.0) << i;
        EXPECT_EQ(glob_vertex[0].sz, 0.0f) << "at the far end of the depth range";
    }
    EXPECT_GT(drawn, 10);
    int points = 0;
    for (int32_t i = 0; i < platform::device_log_count(); i++)
        points += platform::device_log()[i].call == platform::device_call::draw_primitive;
    EXPECT_EQ(points, drawn);
    D3DEndScene();
}
