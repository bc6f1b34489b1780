// tests/library/3dvisual/3dview_test.cpp
#include "library/3dvisual/3dview.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/graphics/screen.h"

using namespace skarn;

namespace {

// Checks the view set-up and the geometric tests built on it: viewport, field of view, outcodes
// against the view pyramid, visibility of point sets and winding of screen polygons. Where an
// integer and a float form exist, both get the same input and must agree in their verdict. The
// polygon tests build a vector with screen_outline and pass it through link, because the order
// functions walk a linked list. Viewport and field of view are global state that outlives a test,
// so changes to them can reach later tests.
vertex_record* link(std::vector<vertex_record>& v)
{
    // Writing the bound as i + 1 keeps an empty vector out of the loop, where size() - 1 would
    // wrap round. The links point into the vector's own storage, so it must not grow afterwards.
    for (size_t i = 0; i + 1 < v.size(); i++)
        v[i].next = &v[i + 1];
    return v.data();
}

// Fills the integer and the float screen coordinates alike, so that one outline serves both forms
// of the order test.
std::vector<vertex_record> screen_outline(std::initializer_list<std::pair<int32_t, int32_t>> points)
{
    std::vector<vertex_record> v;
    for (auto [x, y] : points) {
        vertex_record r{};
        r.screen_x = x;
        r.screen_y = y;
        r.sx = static_cast<float>(x);
        r.sy = static_cast<float>(y);
        v.push_back(r);
    }
    return v;
}

} // namespace

TEST(set_3d_viewport, sets_the_viewport_and_its_aspect_factors_and_refuses_empty_ones)
{
    set_3d_viewport(10, 20, 320, 200);
    // The maxima are inclusive: 10 + 320 - 1 = 329 and 20 + 200 - 1 = 219.
    EXPECT_EQ(viewport_x_max_3d, 329);
    EXPECT_EQ(viewport_y_max_3d, 219);
    EXPECT_EQ(half_viewport_width_3d, 160);
    EXPECT_EQ(half_viewport_height_3d, 100);
    EXPECT_EQ(fl_half_viewport_width_3d, 160.0f);
    EXPECT_FLOAT_EQ(fl_scale_z_eye, 1.6f);
    // The aspect ratio is stored as a sixteenth in 31-bit fixed point, which leaves room for
    // ratios above 1: 1.6 / 16 is a tenth of the range, 214748364.
    EXPECT_EQ(scale_z_eye, static_cast<int32_t>(2147483647.0 * 320 / (16 * 200)));
    EXPECT_EQ(inverse_scale_z_eye, static_cast<int32_t>(2147483647.0 * 200 / (16 * 320)));
    EXPECT_EQ(screen_x_min, 10);
    EXPECT_EQ(screen_y_max, 219);

    // A zero width or a negative height must leave the whole earlier viewport in force.
    set_3d_viewport(0, 0, 0, 200);
    set_3d_viewport(0, 0, 320, -1);
    EXPECT_EQ(viewport_x_min_3d, 10);
    EXPECT_EQ(viewport_width_3d, 320);

    set_3d_viewport(0, 0, 33, 21);      // odd sizes: the float halves are exact
    EXPECT_EQ(half_viewport_width_3d, 16);
    EXPECT_EQ(fl_half_viewport_width_3d, 16.5f);
}

TEST(set_view_fov, keeps_the_angle_and_its_scaler)
{
    EXPECT_EQ(get_view_fov(), 55.0);
    // The scaler is the cotangent of half the angle: 1 / tan(27.5) = 1.92098 here, and 1 / tan(45)
    // = 1 for 90 degrees.
    EXPECT_NEAR(get_view_fov_scaler(), 1.920982126971, 1e-12);
    EXPECT_NEAR(set_view_fov(90.0), 1.0, 1e-12);
    EXPECT_EQ(get_view_fov(), 90.0);
    set_view_fov(55.0);
    EXPECT_NEAR(get_view_fov_scaler(), 1.920982126971, 1e-9);
}

TEST(get_3d_outcode, classifies_against_the_view_pyramid_and_counts_the_eye_plane_as_behind)
{
    // The depth is y, and x and z are compared with it. For (20, -10, 0), x exceeds the depth -10
    // but is not below its negation 10, so one side bit of 0x8f drops out.
    struct { int32_t x, y, z, code; } cases[] = {
        {0, 1, 0, 0},           // just in front
        {10, 10, -10, 0},       // on the planes is inside
        {11, 10, 0, outcode_right},
        {-11, 10, 0, outcode_left},
        {0, 10, 11, outcode_above},
        {-20, 10, -20, outcode_left | outcode_below},
        {0, 0, 0, 0x8f},        // on the eye plane
        {0, -10, 0, 0x8f},
        {20, -10, 0, 0x8e},     // behind: side bits against the negative depth
        {0, -10, -20, 0x87},
    };
    for (auto c : cases) {
        EXPECT_EQ(get_3d_outcode(c.x, c.y, c.z), c.code) << c.x << " " << c.y << " " << c.z;
        EXPECT_EQ(get_float_3d_outcode(float(c.x), float(c.y), float(c.z)), c.code) << c.x << " " << c.y;
    }
}

TEST(get_3d_visibility, tells_outside_inside_and_crossing)
{
    set_3d_viewport(0, 0, 640, 640);    // square: z keeps its value
    const int32_t x_in[] = {0, 5, -5}, y_in[] = {10, 10, 10}, z_in[] = {0, 5, -5};
    const int32_t x_right[] = {20, 30, 40}, x_mixed[] = {0, 30, 0};
    const int32_t z_mixed[] = {0, 0, 20};
    // 2 means that all points are inside, 0 that the set is wholly outside (20, 30 and 40 against
    // a depth of 10) and 1 that it may cross. An empty set counts as outside.
    EXPECT_EQ(get_3d_visibility(x_in, y_in, z_in, 3), 2);
    EXPECT_EQ(get_3d_visibility(x_right, y_in, z_in, 3), 0);
    EXPECT_EQ(get_3d_visibility(x_mixed, y_in, z_in, 3), 1);
    EXPECT_EQ(get_3d_visibility(x_in, y_in, z_mixed, 3), 1);
    EXPECT_EQ(get_3d_visibility(x_in, y_in, z_in, 0), 0);
}

TEST(get_robust_cyclic_order, decides_polygons_whose_first_vertices_coincide)
{
    // Clockwise as seen on the screen (y down); large enough for a nonzero high word.
    auto cw = screen_outline({{0, 0}, {0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}});
    auto ccw = screen_outline({{0, 0}, {0, 0}, {0, 100000}, {100000, 100000}, {100000, 0}});
    EXPECT_EQ(get_cyclic_order(link(cw)), 0);           // the plain test sees no area
    // The integer form promises only a non-negative result for clockwise, so zero is accepted
    // here; the float form below must be strictly positive.
    EXPECT_GE(get_robust_cyclic_order(link(cw)), 0);
    EXPECT_LT(get_robust_cyclic_order(link(ccw)), 0);
    EXPECT_GT(get_float_robust_cyclic_order(link(cw)), 0.0f);
    EXPECT_LT(get_float_robust_cyclic_order(link(ccw)), 0.0f);

    // The list closes back onto its head: a last vertex on the first is no vertex.
    auto closed = screen_outline({{0, 0}, {100000, 0}, {100000, 100000}, {0, 0}});
    EXPECT_GE(get_robust_cyclic_order(link(closed)), 0);
    auto line = screen_outline({{0, 0}, {5, 5}, {5, 5}, {0, 0}});
    EXPECT_EQ(get_robust_cyclic_order(link(line)), 0);
    EXPECT_EQ(get_float_robust_cyclic_order(link(line)), 0.0f);

    auto small_ccw = screen_outline({{0, 0}, {0, 10}, {10, 10}});
    EXPECT_LT(get_cyclic_order(link(small_ccw)), 0);    // any negative product is negative
    EXPECT_LT(get_float_cyclic_order(link(small_ccw)), 0.0f);
    // The cross product of the two edges: 10 * 10 - 0 * 10 = 100.
    EXPECT_EQ(get_float_cyclic_result(0, 0, 10, 0, 10, 10), 100.0f);
}
