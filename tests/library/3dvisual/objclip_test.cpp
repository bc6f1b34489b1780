// tests/library/3dvisual/objclip_test.cpp
#include "library/3dvisual/objclip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "library/3dvisual/3dview.h"
#include "library/3dvisual/fog.h"
#include "library/3dvisual/nightvis.h"

using namespace skarn;

namespace {

// A vertex in eye space with y as the depth: x is in view from -y to y, and so is z. The colours
// default to 0 for tests that look only at geometry.
struct corner {
    float x, y, z;
    uint32_t colour = 0;
    uint32_t specular = 0;
};

// The caller's side: records in eye space, classified and linked; the OR of their outcodes.
struct face {
    std::vector<vertex_record> v;
    // Public so that a test can add bits that no corner has before it calls clip.
    int32_t any = 0;
    explicit face(std::initializer_list<corner> corners)
    {
        for (const corner& c : corners) {
            vertex_record r{};
            r.fx = c.x;
            r.fy = c.y;
            r.fz = c.z;
            r.colour = c.colour;
            r.specular = c.specular;
            r.outcode = Get3DOutcode(c.x, c.y, c.z);
            any |= r.outcode;
            v.push_back(r);
        }
        // Linked only once every record is in, because push_back may move the records and leave
        // earlier links dangling. The last record keeps the null next it was created with.
        for (size_t i = 0; i + 1 < v.size(); i++)
            v[i].next = &v[i + 1];
    }
    // The clipper works on the face's own records and changes them, so each clip needs a newly
    // built face. With the default pool, new vertices are written from the start of vertex_buffer,
    // so results must be read before the next clip.
    vertex_record* clip(int32_t kind, vertex_record* pool = vertex_buffer)
    {
        return clip_object_polygon(any, &v.front(), &v.back(), pool, kind);
    }
};

// Follows next until null, so it ends only if the clipper terminates its result.
std::vector<vertex_record*> list(vertex_record* first)
{
    std::vector<vertex_record*> out;
    for (vertex_record* v = first; v; v = v->next)
        out.push_back(v);
    return out;
}

struct object_clipper : testing::Test {
    void SetUp() override
    {
        // Projected vertices must then fall within 0 to 256 on both axes.
        set_3d_viewport(0, 0, 256, 256);
        clear_object_clip_passes();
        // No depth reaches this fog_min, so specular alpha comes out as 255 unless a test sets its
        // own fog.
        fog_min = 0x7FFFFFFF;
        fog_convert = 0.0f;
    }
};

} // namespace

TEST(Get3DOutcode, keeps_points_on_the_side_planes_inside_and_flips_the_depth_behind)
{
    // At depth 10 a side value of 10 is inside and 11 is out, while depth 0 already counts as
    // behind. For negative depths the sides are compared with the depth's magnitude: at -10, x = 5
    // sets no side bit but x = 11 sets right.
    struct { float x, y, z; int32_t code; } cases[] = {
        {10, 10, 0, 0}, {-10, 10, 0, 0}, {0, 10, 10, 0}, {0, 10, -10, 0},
        {11, 10, 0, object_outcode_right}, {-11, 10, 0, object_outcode_left},
        {0, 10, 11, object_outcode_below}, {0, 10, -11, object_outcode_above},
        {0, 0, 0, object_outcode_behind},
        {5, -10, 0, object_outcode_behind}, {11, -10, -11, object_outcode_behind | object_outcode_right | object_outcode_above},
    };
    for (auto c : cases)
        EXPECT_EQ(Get3DOutcode(c.x, c.y, c.z), c.code) << c.x << " " << c.y << " " << c.z;
}

TEST_F(object_clipper, keeps_a_vertex_on_a_side_plane_and_runs_only_the_planes_crossed)
{
    face f({{10, 10, 0}, {30, 10, 0}, {0, 20, 5}});     // the first on the right plane, the second beyond
    vertex_record* on_plane = &f.v[0];
    ASSERT_EQ(f.any, object_outcode_right);
    auto out = list(f.clip(clip_kind_plain));
    // The second corner is replaced by two cuts. The edge from the first meets x = y at (10, 10,
    // 0), on top of the kept vertex, and the edge to the third at (15, 15, 2.5), which makes four.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], on_plane);
    EXPECT_EQ(on_plane->fx, 10.0f);
    EXPECT_EQ(on_plane->fy, 10.0f);
    EXPECT_EQ(object_clip_passes(object_outcode_right), 1);
    for (int32_t bit : {object_outcode_behind, object_outcode_above, object_outcode_below, object_outcode_left})
        EXPECT_EQ(object_clip_passes(bit), 0) << bit;
    for (vertex_record* v : out) {
        EXPECT_EQ(v->outcode, 0);
        EXPECT_LE(v->sx, 256.0f + 1e-3f);
    }
    EXPECT_EQ(out.back()->next, nullptr);
}

TEST_F(object_clipper, cuts_a_vertex_behind_the_eye_to_just_in_front_and_the_sides_cut_those_back)
{
    // Only the behind bit is set at first, as the other two corners are in view. The cuts land
    // near x = 5/3 and x = -5/3 at almost no depth, so the side passes run only if new vertices
    // are classified too.
    face f({{0, -5, 0}, {5, 10, 1}, {-5, 10, -1}});
    ASSERT_TRUE(f.any & object_outcode_behind);
    vertex_record* out = f.clip(clip_kind_shaded_textured);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(object_clip_passes(object_outcode_behind), 1);
    EXPECT_EQ(object_clip_passes(object_outcode_right), 1);
    EXPECT_EQ(object_clip_passes(object_outcode_left), 1);
    // The behind pass made two vertices at depth 2^-23 far outside both sides.
    int32_t just_in_front = 0;
    // Looks in the pool rather than the result, since the side passes drop these two vertices from
    // the list.
    for (int i = 0; i < 2; i++)
        if (vertex_buffer[i].fy == std::ldexp(1.0f, -23))
            just_in_front++;
    EXPECT_EQ(just_in_front, 2);
    for (vertex_record* v : list(out)) {
        EXPECT_GT(v->fy, 0.0f);
        EXPECT_GE(v->sx, -1e-3f);
        EXPECT_LE(v->sx, 256.0f + 1e-3f);
        EXPECT_GE(v->sy, -1e-3f);
        EXPECT_LE(v->sy, 256.0f + 1e-3f);
        EXPECT_GT(v->sz, 0.0f);
        EXPECT_LE(v->sz, 1.0f);
        EXPECT_FLOAT_EQ(v->rhw, 1.0f / v->fy);
    }
}

TEST_F(object_clipper, interpolates_colour_channels_by_truncation_and_puts_the_fog_in_specular_alpha)
{
    // The edge from (0, 10) to (20, 10) meets x = y half way.
    face f({{20, 10, 0, 0xFF000000u, 0x00000000u}, {0, 10, 0, 0xFF0000FFu, 0x00FF0000u},
            {0, 20, 0, 0xFF0000FFu, 0x00FF0000u}});
    // A corner carries no texture coordinates, so they are set on the records before the clip.
    f.v[0].fu = 0.0f;
    f.v[1].fu = 1.0f;
    vertex_record* out = f.clip(clip_kind_shaded_textured);
    ASSERT_NE(out, nullptr);
    const vertex_record* half = nullptr;
    for (vertex_record* v : list(out))
        if (v->fx == 10.0f && v->fy == 10.0f)
            half = v;
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->colour, 0xFF00007Fu);               // blue 127.5 truncated, alpha 255
    EXPECT_EQ(half->specular, 0xFF7F0000u);             // red kept and interpolated, no fog
    EXPECT_FLOAT_EQ(half->fu, 0.5f);
    EXPECT_EQ(f.v[1].specular, 0xFFFF0000u);            // an input vertex: the fog replaces alpha only
}

TEST_F(object_clipper, gives_textured_vertices_the_unshaded_colour_and_no_specular_colour)
{
    unshaded_colour = 0xFF204060u;
    face f({{20, 10, 0, 0x12345678u, 0x00ABCDEFu}, {0, 10, 0, 0x12345678u, 0x00ABCDEFu},
            {0, 20, 0, 0x12345678u, 0x00ABCDEFu}});
    vertex_record* out = f.clip(clip_kind_textured);
    ASSERT_NE(out, nullptr);
    for (vertex_record* v : list(out)) {
        EXPECT_EQ(v->colour, 0xFF204060u);
        EXPECT_EQ(v->specular, 0xFF000000u);
    }
    // The colour is a global that SetUp does not reset, so it is put back for later tests.
    unshaded_colour = 0xFFFFFFFFu;
}

TEST_F(object_clipper, fogs_by_333_times_the_depth)
{
    fog_min = 5000;
    fog_convert = 0.01f;
    // At depth 16, 5,328 is 328 past fog_min, and 328 * 0.01 = 3.28 leaves 251.72, cut to 251. At
    // depth 100 the subtraction would give 255 - 283, which is held at 0.
    struct { float depth; uint32_t fog; } cases[] = {
        {10.0f, 255},       // 3,330 below fog_min
        {16.0f, 251},       // 5,328: 255 - 3.28 truncated
        {100.0f, 0},        // far beyond
    };
    for (auto c : cases) {
        // All three corners share one depth, so cut vertices have it too and a single fog value
        // fits the whole result. The first corner lies beyond the left plane, which gives the
        // clipper something to cut.
        face f({{-c.depth * 2, c.depth, 0}, {0, c.depth, c.depth * 0.5f}, {0, c.depth, -c.depth * 0.5f}});
        vertex_record* out = f.clip(clip_kind_plain);
        ASSERT_NE(out, nullptr);
        for (vertex_record* v : list(out))
            EXPECT_EQ(v->specular, c.fog << 24) << c.depth;
    }
}

TEST_F(object_clipper, escapes_with_null_when_nothing_is_left_or_the_pool_runs_out)
{
    face outside({{20, 10, 0}, {30, 10, 0}, {30, 20, 0}});
    outside.any |= object_outcode_left;     // a caller's OR that still sends it here
    EXPECT_EQ(outside.clip(clip_kind_plain), nullptr);
    face crossing({{0, -5, 0}, {5, 10, 1}, {-5, 10, -1}});
    vertex_buffer[vertex_buffer_size - 1].fx = 1234.0f;
    // The pool starts at the buffer's last record, but the behind pass alone needs two new
    // vertices.
    EXPECT_EQ(crossing.clip(clip_kind_plain, &vertex_buffer[vertex_buffer_size - 1]), nullptr);
    face again({{0, -5, 0}, {5, 10, 1}, {-5, 10, -1}});
    EXPECT_NE(again.clip(clip_kind_plain), nullptr);     // the escape left the unit usable
}

TEST(clip_object_polygonDeathTest, stops_on_an_undefined_kind)
{
    face f({{20, 10, 0}, {0, 10, 0}, {0, 20, 0}});
    // EXPECT_EXIT runs the clip in a child process, so its exit does not end the test program.
    EXPECT_EXIT(f.clip(3), testing::ExitedWithCode(255), "Undefined clip request\\.");
}
