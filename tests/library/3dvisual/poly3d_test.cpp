// tests/library/3dvisual/poly3d_test.cpp
#include "library/3dvisual/poly3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "library/3dvisual/3dview.h"

using namespace skarn;

namespace {

using point = std::tuple<int32_t, int32_t, int32_t>;

// The records are linked in the order given and the last next stays null. The links point into the
// vector's own storage, so the caller must keep it alive and unchanged. Returning it by move or
// elision keeps them valid; a copy would still point at the original's records.
std::vector<vertex_record> polygon(std::initializer_list<point> points)
{
    std::vector<vertex_record> v;
    for (auto [x, y, z] : points) {
        vertex_record r{};
        r.x = x;
        r.y = y;
        r.z = z;
        v.push_back(r);
    }
    // Linking waits until the last push_back, which may move the records. Comparing i + 1 with the
    // size keeps an empty list from wrapping size() - 1 round to a huge bound.
    for (size_t i = 0; i + 1 < v.size(); i++)
        v[i].next = &v[i + 1];
    return v;
}

// A null list gives an empty vector, so a failed clip makes contains() false instead of
// dereferencing null.
std::vector<point> points_of(const vertex_record* first)
{
    std::vector<point> out;
    for (const vertex_record* v = first; v; v = v->next)
        out.emplace_back(v->x, v->y, v->z);
    return out;
}

bool contains(const std::vector<point>& points, point p)
{
    for (auto q : points)
        if (q == p)
            return true;
    return false;
}

// A square viewport: scale_z_eye is 2^27 - 1, so z keeps its value when small.
struct clipper : testing::Test {
    // The viewport outlives a test, so this undoes whatever aspect the previous one set.
    void SetUp() override { set_3d_viewport(0, 0, 256, 256); }
};

} // namespace

TEST_F(clipper, copies_an_inside_polygon_with_z_scaled_and_leaves_the_input_alone)
{
    set_3d_viewport(0, 0, 512, 256);    // aspect 2: z doubles
    auto in = polygon({{-5, 20, 4}, {5, 20, 4}, {5, 20, -4}, {-5, 20, -4}});
    vertex_record* out = get_3d_clipped_polygon(in.data());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(points_of(out), (std::vector<point>{{-5, 20, 8}, {5, 20, 8}, {5, 20, -8}, {-5, 20, -8}}));
    for (vertex_record* v = out; v; v = v->next) {
        EXPECT_EQ(v->outcode, 0);
        EXPECT_GE(v, &vertex_buffer[0]);
        EXPECT_LT(v, &vertex_buffer[vertex_buffer_size]);
    }
    // The doubled z may appear in the copies alone: scaling in place would double it again each
    // time the same polygon was clipped.
    EXPECT_EQ(in[0].z, 4);
    EXPECT_EQ(in[3].next, nullptr);
}

TEST_F(clipper, gives_null_for_a_polygon_wholly_outside_one_plane_without_a_pass)
{
    vertex_buffer[3].x = 12345;     // a pass would take the next record of the pool
    // x exceeds y at each vertex, so the three share one outcode. Copies of three vertices fill at
    // most records 0 to 2, which makes record 3 the first that a pass could touch.
    auto right = polygon({{20, 10, 0}, {30, 10, 0}, {30, 20, 5}});
    EXPECT_EQ(get_3d_clipped_polygon(right.data()), nullptr);
    EXPECT_EQ(vertex_buffer[3].x, 12345);
    // The nearest vertex has y = 0, still short of the plane at 1, so a point at the eye itself
    // counts as behind.
    auto behind = polygon({{0, 0, 0}, {5, -10, 0}, {-5, -10, 0}});
    EXPECT_EQ(clip_3d_polygon(behind.data()), nullptr);
    EXPECT_EQ(get_3d_clipped_polygon(nullptr), nullptr);
}

TEST_F(clipper, cuts_the_behind_plane_at_a_depth_of_one)
{
    EXPECT_EQ(get_3d_outcode(0, 1, 0), 0);
    // Two edges cross the plane: -9 to 11 at its middle, -9 + 20 / 2 = 1, and the closing edge
    // from 21 back to -9 at two thirds, 21 - 30 * 2 / 3 = 1.
    auto in = polygon({{0, -9, 0}, {0, 11, 0}, {0, 21, 0}});
    vertex_record* out = get_3d_clipped_polygon(in.data());
    ASSERT_NE(out, nullptr);
    int on_plane = 0;
    for (vertex_record* v = out; v; v = v->next) {
        EXPECT_GE(v->y, 1);
        on_plane += v->y == 1;
    }
    EXPECT_EQ(on_plane, 2);
    EXPECT_TRUE(contains(points_of(out), {0, 1, 0}));
}

TEST_F(clipper, meets_the_right_plane_at_the_same_point_from_either_end)
{
    // The edge (5, 10, 0)-(30, 10, 0) crosses x = y at (10, 10, 0): t is 0.2 from the inside end
    // and 0.8 from the outside one.
    auto forward = polygon({{5, 10, 0}, {30, 10, 0}, {5, 30, 0}});
    EXPECT_TRUE(contains(points_of(get_3d_clipped_polygon(forward.data())), {10, 10, 0}));
    // Winding the triangle the other way makes this the closing edge, walked from its outside end:
    // 30 - 0.8 * 25 = 10, against 5 + 0.2 * 25 = 10 before.
    auto backward = polygon({{5, 10, 0}, {5, 30, 0}, {30, 10, 0}});
    EXPECT_TRUE(contains(points_of(get_3d_clipped_polygon(backward.data())), {10, 10, 0}));
}

TEST_F(clipper, puts_a_crossing_at_the_previous_vertex_when_that_lies_on_the_plane)
{
    // abs(n) = abs(d): the previous vertex is on the right plane, so the new vertex is it.
    auto in = polygon({{10, 10, 0}, {30, 10, 0}, {30, 40, 0}, {0, 40, 0}});
    // A vertex on the plane counts as inside and is kept, then the edge leaving it adds a crossing
    // at distance 0. Users of the result must accept two equal vertices in a row.
    auto out = points_of(get_3d_clipped_polygon(in.data()));
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[0], (point{10, 10, 0}));
    EXPECT_EQ(out[1], (point{10, 10, 0}));
}

TEST_F(clipper, projects_onto_the_viewport_with_depth_and_no_fog)
{
    set_3d_viewport(0, 0, 320, 200);
    // All three vertices are in view, so the output keeps their order and can be checked by
    // position. The aspect is 1.6, which turns the last z from -100 into -160.
    auto in = polygon({{-100, 100, 0}, {100, 100, 0}, {0, 200, -100}});
    vertex_record* out = clip_3d_polygon(in.data());
    ASSERT_NE(out, nullptr);
    // x = -y projects onto the left edge; y = 200 is twice as far, so half as far from the centre.
    EXPECT_FLOAT_EQ(out->sx, 0.0f);
    EXPECT_FLOAT_EQ(out->sy, 100.0f);
    EXPECT_EQ(out->screen_x, 0);
    EXPECT_EQ(out->next->screen_x, 319);    // x = y: one past the last column, kept on it
    EXPECT_FLOAT_EQ(out->next->sx, 320.0f);
    vertex_record* far = out->next->next;
    EXPECT_FLOAT_EQ(far->sy, 100.0f + 100.0f * 160.0f / 200.0f);
    for (vertex_record* v = out; v; v = v->next) {
        EXPECT_EQ(v->sz, 0.0f);
        EXPECT_FLOAT_EQ(v->rhw, 1.0f / (0.00024414f * float(v->y)));
        EXPECT_EQ(v->specular, 0xFF000000u);
    }
}

TEST_F(clipper, carries_colour_through_the_gouraud_crossings)
{
    auto in = polygon({{0, 10, 0}, {20, 10, 0}, {0, 20, 0}});
    in[0].colour = 100;
    in[1].colour = 200;
    in[2].colour = 100;
    vertex_record* out = clip_3d_gouraud_shaded_polygon(in.data());
    ASSERT_NE(out, nullptr);
    // Guards against a loop that checks nothing. The other crossing, on the edge from (20, 10) to
    // (0, 20), lies near (13, 13), so the position singles out the one half-way between 100 and
    // 200.
    bool found = false;
    for (vertex_record* v = out; v; v = v->next)
        if (v->x == 10 && v->y == 10) {
            EXPECT_EQ(v->colour, 150u);
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(clipper, splits_colour_into_channels_only_while_rgb_clip_is_on)
{
    for (int channels = 0; channels < 2; channels++) {
        // Already scaled and classified, in the pool.
        vertex_record* p = vertex_buffer;
        // Cleared on each turn, because the first clip leaves its results in these same pool
        // records.
        p[0] = {};
        p[1] = {};
        p[2] = {};
        p[0].y = 10;
        p[1].x = 20;
        p[1].y = 10;
        p[2].y = 20;
        p[0].colour = 0xFF0000FF;
        p[1].colour = 0x01FF0001;
        p[2].colour = 0xFF0000FF;
        p[1].u = 1 << 22;
        for (int i = 0; i < 3; i++) {
            p[i].outcode = get_3d_outcode(p[i].x, p[i].y, p[i].z);
            p[i].next = i < 2 ? &p[i + 1] : nullptr;
        }
        if (channels)
            rgb_clip_on();
        // The list is passed by its first and last records, followed by the pool record from which
        // new vertices may be taken.
        vertex_record* out = clip_raw_3d_gouraud_shaded_textured_polygon(outcode_right, &p[0], &p[2], &p[3]);
        EXPECT_EQ(rgb_clip, 0);
        ASSERT_NE(out, nullptr);
        vertex_record* cut = out->next;     // (10, 10): half-way along the first edge
        ASSERT_EQ(cut->x, 10);
        EXPECT_EQ(cut->u, 1 << 21);
        // By channel, 0xFF and 0x01 meet at 0x80 and red stops at 0x7F. As one signed integer the
        // same ends give 0x007F8080: half of red's odd difference spills into green, which is zero
        // at both ends.
        if (channels)
            EXPECT_EQ(cut->colour, 0x807F0080u);    // 0xFF and 0x00 meet at 127.5
        else
            EXPECT_EQ(cut->colour, static_cast<uint32_t>(int32_t(0xFF0000FF) + (int32_t(0x01FF0001) - int32_t(0xFF0000FF)) / 2));
        EXPECT_FLOAT_EQ(cut->sx, 256.0f);
    }
}

TEST(clip_raw_3d_polygon, the_stubs_give_null_for_every_input)
{
    vertex_record v{};
    v.y = 10;
    EXPECT_EQ(clip_raw_3d_polygon(0, &v, &v, &vertex_buffer[1]), nullptr);
    EXPECT_EQ(clip_raw_3d_textured_polygon(0, &v, &v, &vertex_buffer[1]), nullptr);
    EXPECT_EQ(clip_raw_3d_gouraud_shaded_polygon(2, &v, &v, &vertex_buffer[1]), nullptr);
    // This function does clip, as the test above shows; here the null comes from the last
    // argument, which points outside vertex_buffer.
    EXPECT_EQ(clip_raw_3d_gouraud_shaded_textured_polygon(0, &v, &v, &v), nullptr);  // not a pool record
}

TEST_F(clipper, abandons_a_clip_that_would_pass_the_end_of_the_pool)
{
    // A circle of n vertices in front of the eye; the wider one crosses the right plane.
    auto circle = [](int n, double radius) {
        // Sized up front, so the addresses stored in next stay good while the loop fills the
        // records.
        std::vector<vertex_record> v(n);
        for (int i = 0; i < n; i++) {
            double a = 2 * M_PI * i / n;
            v[i] = {};
            v[i].x = static_cast<int32_t>(radius * std::cos(a));
            v[i].y = 100000;
            v[i].z = static_cast<int32_t>(-radius * std::sin(a));
            v[i].next = i + 1 < n ? &v[i + 1] : nullptr;
        }
        return v;
    };
    // At depth 100000 the view reaches 100000 to each side, so radius 50000 needs no cut and the
    // 256 copies alone fit; one more vertex does not.
    auto fits = circle(256, 50000);
    EXPECT_NE(get_3d_clipped_polygon(fits.data()), nullptr);
    auto too_many = circle(257, 50000);
    EXPECT_EQ(get_3d_clipped_polygon(too_many.data()), nullptr);
    // The copies already take the room that the crossings need, so the clip gives null rather than
    // a partial polygon. With 200 vertices there is space left for them.
    auto crossing = circle(256, 150000);
    EXPECT_EQ(get_3d_clipped_polygon(crossing.data()), nullptr);
    auto crossing_fewer = circle(200, 150000);
    EXPECT_NE(clip_3d_polygon(crossing_fewer.data()), nullptr);
}
