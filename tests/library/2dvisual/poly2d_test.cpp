// tests/library/2dvisual/poly2d_test.cpp
#include "library/2dvisual/poly2d.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/2dvisual/viewport.h"
#include "library/graphics/scan.h"
#include "library/maths/trig.h"
#include "tests/support/raster_screen.h"

using namespace skarn;
using test_support::raster_screen;
using test_support::vertex_at;

namespace {

// Links the vertices in order; the last next is null.
std::vector<vertex_record> outline(std::initializer_list<std::pair<int32_t, int32_t>> points)
{
    std::vector<vertex_record> v;
    for (auto [x, y] : points)
        v.push_back(vertex_at(x, y));
    return v;
}
// The next pointers aim into the vector's own storage, so the vector must not grow, be copied over
// or go out of scope while the list is in use. Calling it again on the same vector writes the same
// links.
vertex_record* link(std::vector<vertex_record>& v)
{
    // Written as i + 1 < size() because size() is unsigned: size() - 1 would wrap to a huge value
    // for an empty vector.
    for (size_t i = 0; i + 1 < v.size(); i++)
        v[i].next = &v[i + 1];
    return v.data();
}

std::vector<std::pair<int32_t, int32_t>> window_points(const vertex_record* first)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const vertex_record* v = first; v; v = v->next)
        out.emplace_back(v->x, v->y);
    return out;
}

// Window 0..200 both ways on a 101-pixel viewport: two units a pixel.
struct polygon_test : testing::Test {
    raster_screen screen{128, 128};
    void SetUp() override
    {
        // The tables come first, since the viewport set-up and the rotation may read them.
        initialise_trig_tables();
        set_2d_viewport_and_window(0, 0, 101, 101, 0, 0, 200, 200);
    }
};

} // namespace

TEST_F(polygon_test, clip_cases)
{
    using points = std::vector<std::pair<int32_t, int32_t>>;
    // Each expected list follows from straight interpolation along the cut edges. In the triangle,
    // the edge from (50, 100) to (100, 300) reaches y = 200 halfway, at x = 75, and the edge back
    // down to (150, 100) reaches it at x = 125.
    struct {
        const char* what;
        std::vector<vertex_record> polygon;
        points clipped;     // window coordinates, in outline order; empty for null
    } cases[] = {
        {"inside: copied", outline({{20, 20}, {20, 100}, {100, 100}, {100, 20}}),
         {{20, 20}, {20, 100}, {100, 100}, {100, 20}}},
        {"one vertex above: a quadrilateral in order", outline({{50, 100}, {100, 300}, {150, 100}}),
         {{50, 100}, {75, 200}, {125, 200}, {150, 100}}},
        // Clipped at the top, then with the new OR at the right, whose first crossing leads.
        {"across the top-right corner", outline({{150, 150}, {150, 250}, {250, 250}, {250, 150}}),
         {{200, 150}, {150, 150}, {150, 200}, {200, 200}}},
        {"all left", outline({{-50, 20}, {-50, 100}, {-10, 100}}), {}},
        {"beyond the corner", outline({{-100, 250}, {-10, 400}, {-10, 210}}), {}},
    };
    for (auto& c : cases) {
        vertex_record* clipped = clip_2d_polygon(link(c.polygon));
        // An empty expectation stands for a null result: both such outlines lie wholly beyond at
        // least one window edge, so no vertex is left to return.
        if (c.clipped.empty()) {
            EXPECT_EQ(clipped, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(clipped, nullptr) << c.what;
        EXPECT_EQ(window_points(clipped), c.clipped) << c.what;
        for (const vertex_record* v = clipped; v; v = v->next) {
            int32_t sx, sy;
            // The screen position is worked out again from the window coordinates, so that
            // vertices made at a crossing are held to the same mapping as copied ones.
            window_2d_to_screen(v->x, v->y, &sx, &sy);
            EXPECT_EQ(v->screen_x, sx) << c.what;
            EXPECT_EQ(v->screen_y, sy) << c.what;
            EXPECT_GE(v - vertex_buffer, 0) << "clipped lists live in the pool";
        }
        // Walking from the first input vertex must still reach all of them. A clip that spliced
        // its crossings into the caller's list would change this count.
        EXPECT_EQ(window_points(c.polygon.data()).size(), c.polygon.size()) << "the input list is not relinked";
    }
}

TEST_F(polygon_test, gouraud_clip_interpolates_the_intensity)
{
    auto v = outline({{50, 100}, {100, 300}, {150, 100}});
    v[0].colour = 0;
    // The edge runs from y = 100 to y = 300 and is cut at y = 200, so half of the intensity 200 <<
    // 20 is expected in the second vertex of the result.
    v[1].colour = 200u << 20;
    v[2].colour = 0;
    vertex_record* clipped = clip_2d_gouraud_shaded_polygon(link(v));
    ASSERT_NE(clipped, nullptr);
    EXPECT_EQ(clipped->next->colour, 100u << 20) << "halfway up the edge";
}

TEST_F(polygon_test, a_clip_that_would_overflow_the_pool_is_abandoned)
{
    // A zigzag band across the window: 2n vertices, each edge crossing the top or bottom.
    auto band = [](int32_t n) {
        // The first loop goes right along x = 5 to 4 + n and the second comes back from 5 + n to
        // 6, both swinging between below 0 and above 200. The x values stay inside the window for
        // both sizes used, so only the top and bottom edges cut.
        std::vector<vertex_record> v;
        for (int32_t i = 0; i < n; i++)
            v.push_back(vertex_at(5 + i, i % 2 ? 300 : -100));
        for (int32_t i = n - 1; i >= 0; i--)
            v.push_back(vertex_at(6 + i, i % 2 ? 310 : -90));
        return v;
    };
    auto small = band(20);
    EXPECT_NE(clip_2d_polygon(link(small)), nullptr) << "40 vertices and their crossings fit";
    auto big = band(125);
    EXPECT_EQ(clip_2d_polygon(link(big)), nullptr) << "250 vertices and their crossings do not";

    // All 300 points lie inside the window, so clipping removes none and adds none; the null
    // result comes from the number of vertices alone.
    std::vector<vertex_record> many(300, vertex_at(10, 10));
    EXPECT_EQ(clip_2d_polygon(link(many)), nullptr) << "the copy alone does not fit";
    screen.fill(0);
    // The clip call above has already linked the vertices, so the first element is enough here.
    fill_2d_rgb_polygon(many.data(), 0xFFFF);
    EXPECT_TRUE(screen.changed().empty());
}

TEST_F(polygon_test, raw_clip_works_on_window_coordinates_from_the_given_pool_entry)
{
    std::vector<vertex_record> v = outline({{50, 100}, {100, 300}, {150, 100}});
    // The raw clip is handed vertices with their outcodes already filled in, so the test has to do
    // this before the call.
    for (auto& p : v)
        p.outcode = get_2d_outcode(p.x, p.y);
    link(v);
    // Bit 8 is the top edge, y above 200. The call takes the first and last vertex of the list and
    // the first free pool entry, which is where the first crossing must appear.
    vertex_record* clipped = clip_raw_2d_polygon(8, &v[0], &v[2], &vertex_buffer[10]);
    ASSERT_NE(clipped, nullptr);
    EXPECT_EQ(clipped->next, &vertex_buffer[10]);
    EXPECT_EQ(clipped->next->y, 200);
    EXPECT_EQ(clip_raw_2d_polygon(8, &v[0], &v[2], &v[1]), nullptr) << "a free entry outside the pool";
}

TEST_F(polygon_test, fills_count_polygons_and_draw_the_clipped_shape)
{
    // The counter is a global that keeps its value between calls, so it is cleared before
    // counting.
    polygons_per_frame = 0;
    auto v = outline({{20, 20}, {20, 100}, {100, 100}, {100, 20}});
    fill_2d_rgb_polygon(link(v), 0xF800);
    EXPECT_EQ(polygons_per_frame, 1);
    // At half a pixel a unit, 20 to 100 becomes columns 10 to 50 and, with y pointing up, rows 90
    // to 50. Both ends are drawn, which gives 41 each way.
    EXPECT_EQ(screen.changed().size(), 41u * 41u);
    EXPECT_EQ(screen.at(10, 90), 0xF800);
    EXPECT_EQ(screen.at(50, 50), 0xF800);
    EXPECT_EQ(screen.at(51, 50), 0);

    auto left = outline({{-50, 20}, {-50, 100}, {-10, 100}});
    fill_2d_rgb_polygon(link(left), 0xF800);
    EXPECT_EQ(polygons_per_frame, 1) << "nothing visible: no fill";
}

TEST(point_inside_polygon, accepts_clockwise_outlines_and_their_edges)
{
    // Clockwise is meant with y pointing up: up the left side, right along the top, then down. The
    // same square the other way round has no inside at all, so callers must keep the vertex order.
    auto clockwise = outline({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    auto anticlockwise = outline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    link(clockwise);
    link(anticlockwise);
    EXPECT_EQ(point_inside_polygon(clockwise.data(), 5, 5), 1);
    EXPECT_EQ(point_inside_polygon(clockwise.data(), 0, 5), 1);
    EXPECT_EQ(point_inside_polygon(clockwise.data(), 11, 5), 0);
    EXPECT_EQ(point_inside_polygon(anticlockwise.data(), 5, 5), 0);
    EXPECT_EQ(point_inside_polygon(anticlockwise.data(), 1, 9), 0);
}
