// tests/library/3dvisual/line3d_test.cpp
#include "library/3dvisual/line3d.h"

#include <gtest/gtest.h>

#include "library/3dvisual/3dview.h"

using namespace skarn;

namespace {

vertex_record end_at(int32_t x, int32_t y, int32_t z)
{
    vertex_record v{};
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

// The screen place of a projected end, as the view projects an eye-space point.
int32_t projected_x(int32_t x, int32_t y) { return static_cast<int32_t>(320.0 + 320.0 * x / y); }
int32_t projected_y(int32_t z, int32_t y) { return static_cast<int32_t>(240.0 - 240.0 * z / y); }

class clip_3d_line_test : public testing::Test {
protected:
    void SetUp() override { set_3d_viewport(0, 0, 640, 480); }
};

} // namespace

TEST_F(clip_3d_line_test, projects_a_line_inside_the_view_and_scales_its_z_in_place_on_every_call)
{
    vertex_record a = end_at(100, 1000, 300), b = end_at(-200, 2000, -600);
    ASSERT_EQ(clip_3d_line(&a, &b), 1);
    int32_t az = scale_z_for_view(300), bz = scale_z_for_view(-600);
    EXPECT_EQ(a.z, az);
    EXPECT_EQ(b.z, bz);
    EXPECT_EQ(a.x, 100);
    EXPECT_EQ(b.y, 2000);
    EXPECT_EQ(a.outcode | b.outcode, 0);
    EXPECT_EQ(a.screen_x, projected_x(100, 1000));
    EXPECT_EQ(a.screen_y, projected_y(az, 1000));
    EXPECT_EQ(b.screen_x, projected_x(-200, 2000));
    EXPECT_EQ(b.screen_y, projected_y(bz, 2000));

    // A second call on the same records scales z again: callers fill the ends every time.
    ASSERT_EQ(clip_3d_line(&a, &b), 1);
    EXPECT_EQ(a.z, scale_z_for_view(az));
}

TEST_F(clip_3d_line_test, rejects_a_line_wholly_outside_one_plane_without_moving_it)
{
    struct { vertex_record a, b; } cases[] = {
        {end_at(2000, 1000, 0), end_at(3000, 1500, 0)},     // both right
        {end_at(-2000, 1000, 0), end_at(-3000, 1500, 0)},   // both left
        {end_at(0, 1000, 900), end_at(0, 1500, 2000)},      // both above once scaled
        {end_at(0, -1000, 0), end_at(10, -5, 0)},           // both behind
    };
    for (auto& c : cases) {
        vertex_record a = c.a, b = c.b;
        EXPECT_EQ(clip_3d_line(&a, &b), 0) << c.a.x << " " << c.a.z;
        EXPECT_NE(a.outcode & b.outcode, 0);
        EXPECT_EQ(a.x, c.a.x);
        EXPECT_EQ(a.y, c.a.y);
        EXPECT_EQ(b.x, c.b.x);
    }
}

TEST_F(clip_3d_line_test, moves_an_end_behind_the_eye_to_depth_one_before_any_side_plane)
{
    // Behind the eye every side bit of the centre point is set; the move onto y = 1 clears them,
    // so no side plane is tried and the end lands on the line at depth 1.
    vertex_record a = end_at(0, -1000, 0), b = end_at(0, 1000, 0);
    EXPECT_EQ(get_3d_outcode(0, -1000, 0), 0x8f);
    ASSERT_EQ(clip_3d_line(&a, &b), 1);
    EXPECT_EQ(a.y, 1);
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.z, 0);
    EXPECT_EQ(a.screen_x, 320);
    EXPECT_EQ(a.screen_y, 240);
    EXPECT_EQ(b.y, 1000);

    // Half way along the line the depth is 1 and x is 200, right of the view: then the right
    // plane takes the end on to where the line meets x = y.
    a = end_at(-300, -999, 0);
    b = end_at(700, 1001, 0);
    ASSERT_EQ(clip_3d_line(&a, &b), 1);
    EXPECT_EQ(a.x, a.y);
    EXPECT_NEAR(a.y, 399, 1);
    EXPECT_EQ(a.outcode, 0);
    EXPECT_EQ(a.screen_x, 640);
}

TEST_F(clip_3d_line_test, leaves_an_end_on_the_right_plane_where_it_is_and_moves_the_other)
{
    vertex_record a = end_at(1000, 1000, 0), b = end_at(0, 2000, 0);
    ASSERT_EQ(clip_3d_line(&a, &b), 1);
    EXPECT_EQ(a.outcode, 0);
    EXPECT_EQ(a.x, 1000);
    EXPECT_EQ(a.y, 1000);
    EXPECT_EQ(a.screen_x, 640);

    // The end outside is moved onto the right plane, where the line crosses x = y.
    a = end_at(0, 2000, 0);
    b = end_at(3000, 1000, 0);
    ASSERT_EQ(clip_3d_line(&a, &b), 1);
    EXPECT_EQ(b.x, b.y);
    EXPECT_EQ(b.x, 1500);
    EXPECT_EQ(b.screen_x, 640);
    EXPECT_EQ(a.x, 0);
}
