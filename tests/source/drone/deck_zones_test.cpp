// tests/source/drone/deck_zones_test.cpp
#include "source/drone/deck_zones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "library/maths/trig.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/avionics.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/drone.h"
#include "source/drone/free_points.h"
#include "source/drone/humans.h"
#include "source/models/model.h"
#include "tests/support/deck_layout.h"
#include "tests/support/peak_memory.h"
#include "tests/support/zone_oracle.h"

using namespace skarn;
using test_support::ipoint;

namespace {

// A zone with the given anticlockwise corners, built by the calls the deck's own builders use.
void make_zone(exclusion_zone* z, const std::vector<ipoint>& p, int32_t flag = 0)
{
    test_support::make_deck_zone(z, p, flag);
}

// Follows the list links from the first vertex, so element i is the i-th corner in list order. The
// oracle test relies on this when it compares side numbers, because side i starts at corner i.
std::vector<ipoint> corners_of(const exclusion_zone* z)
{
    std::vector<ipoint> p;
    for (const zone_vertex* v = z->first_vertex; v; v = v->next)
        p.push_back({v->x, v->y});
    return p;
}

// Counts by walking the links, so a vertex that was appended twice or lost from the list shows up
// in the result.
int count_vertices(const exclusion_zone* z)
{
    int n = 0;
    for (const zone_vertex* v = z->first_vertex; v; v = v->next)
        ++n;
    return n;
}

// Shared fixture. The tables hold pointers into local, so both live in the same object and last
// for the whole test; the rendered arrays in tables own separate vertex lists, which are freed
// separately.
struct zones : testing::Test {
    deck_zone_tables tables{};
    exclusion_zone local[zone_table_size]{};
    void SetUp() override
    {
        // Runs before each test, although the templates are globals that outlive a fixture, so
        // from the second test in a process onwards the initialiser meets templates that are
        // already built.
        initialise_maths_library();
        initialise_boundary_zone_reference_arrays();
    }
    void TearDown() override
    {
        // Destroys entries that the test never filled as well, so destroy_zone has to accept a
        // zone that is still all zeros from its initialiser.
        for (exclusion_zone& z : local)
            destroy_zone(&z);
        for (int i = 0; i < zone_table_size; ++i) {
            destroy_zone(&tables.stationary_zones[i]);
            destroy_zone(&tables.moving_zones[i]);
        }
        initialise_possibles();
    }
    // Puts a copy of a local polygon at a deck position and heading into working entry i.
    exclusion_zone* place(int i, const exclusion_zone* from, int32_t x, int32_t y, binary_angle h)
    {
        // Frees the lists left by an earlier call for the same entry before they are reset. The
        // loops below place thousands of shapes in a single entry and would otherwise leak each
        // one.
        destroy_zone(&local[i]);
        first_time_initialise_zone(&local[i]);
        copy_zone(from, &local[i]);
        setup_zone_polygon(&local[i], nullptr);
        // Position, heading and kind must be set before rendering, which uses them to turn the
        // local corners into deck coordinates. Kind 1 is what puts the zone in the stationary
        // array.
        local[i].x = x, local[i].y = y, local[i].heading = h, local[i].kind = 1;
        tables.zone_table[i] = &local[i];
        // Renders the whole table, not just entry i, and refreshes the working radii. The pointer
        // returned is to the rendered zone, whose corners are in deck coordinates, not to the
        // local copy.
        render_stationary_zones(tables.stationary_zones, tables.zone_table, tables.working_radius);
        return &tables.stationary_zones[i];
    }
};

// Anticlockwise from the origin, which fixes the side numbers expected below: 0 is the bottom, 1
// the right, 2 the top and 3 the left.
const std::vector<ipoint> square = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};

} // namespace

TEST_F(zones, the_templates_are_built_once_with_their_radii_and_clockwise_neighbours)
{
    // SetUp has already built the templates. If this second call appended to them again, the
    // vertex counts of 5 and 4 below would double.
    initialise_boundary_zone_reference_arrays();
    struct { exclusion_zone* z; int n; int32_t radius; } cases[] = {
        {&generic_plane_boundary_polygon_small, 5, 12800},
        {&generic_plane_boundary_polygon_large, 5, 21504},
        {&generic_bloke_boundary_polygon_small, 4, 1810},
        {&generic_bloke_boundary_polygon_large, 4, 19912},
    };
    for (auto& c : cases) {
        EXPECT_EQ(count_vertices(c.z), c.n);
        EXPECT_EQ(c.z->radius, c.radius);
        EXPECT_EQ(c.z->kind, 1);
        EXPECT_EQ(c.z->boundary_flag, 0);
        uint32_t far = 0;
        for (const zone_vertex* v = c.z->first_vertex; v; v = v->next) {
            // The products are taken in 64 bits and the sum then fits in 32: at the largest
            // radius, 21504, it is about 462 million. isqrt64 rounds down, so a square with
            // corners at 1280 either way gives 1810.
            far = std::max(far, isqrt64(uint32_t(int64_t(v->x) * v->x + int64_t(v->y) * v->y), 0));
            // The list runs anticlockwise, so a vertex's clockwise neighbour is the one before it.
            // The first vertex has none before it and wraps round to the tail, which the loop
            // below finds.
            const zone_vertex* before = v->previous ? v->previous : v;
            if (!v->previous)
                while (before->next)
                    before = before->next;
            EXPECT_EQ(v->clockwise, before);
            EXPECT_EQ(before->anticlockwise, v);
        }
        EXPECT_EQ(int32_t(far), c.radius);
        // The sides must form a closed ring in vertex order, the last one ending at the first
        // vertex.
        int sides = 0;
        for (const zone_side* s = c.z->first_side; s; s = s->next, ++sides)
            EXPECT_EQ(s->end, s->start->next ? s->start->next : c.z->first_vertex);
        EXPECT_EQ(sides, c.n);
    }
}

TEST_F(zones, a_point_on_a_side_is_outside_a_keep_out_zone_and_inside_a_keep_in_one)
{
    make_zone(&local[0], square, 0);
    make_zone(&local[1], square, 1);
    // The edge has some width: (500, 999), one unit inside the top, is treated like a point on the
    // side, while (500, 3), three units in, counts as properly inside for both kinds of zone.
    struct { int32_t x, y; int keep_out, keep_in; } cases[] = {
        {500, 500, 1, 1}, {500, 0, 0, 1}, {0, 500, 0, 1}, {500, 999, 0, 1}, {1000, 300, 0, 1},
        {500, -50, 0, 0}, {1200, 500, 0, 0}, {500, 3, 1, 1}, {500, 1000, 0, 1},
    };
    for (auto& c : cases) {
        EXPECT_EQ(within_zone_polygon(&local[0], c.x, c.y), c.keep_out) << c.x << "," << c.y;
        EXPECT_EQ(within_zone_polygon(&local[1], c.x, c.y), c.keep_in) << c.x << "," << c.y;
    }
}

TEST_F(zones, legs_from_and_to_a_side_follow_the_start_and_end_rules)
{
    make_zone(&local[0], square, 0);
    // A side of -1 means no cut, and the end must then come back unchanged. Status is 1 only in
    // the row whose original end lies inside the square; ends on a side or outside give 3, whether
    // or not the leg is cut.
    struct { int32_t x1, y1, x2, y2; int32_t side, ex, ey, status; } cases[] = {
        // starts on the bottom side heading in: cut at its start
        {500, 0, 500, 500, 0, 500, 0, 1},
        // starts on the bottom side and leaves: not cut
        {500, 0, 500, -800, -1, 500, -800, 3},
        // starts on the bottom side, leaves through the top more than 10 before the end: cut at the start
        {500, 0, 500, 1500, 0, 500, 0, 3},
        // a second crossing 10 units before the end counts, 9 does not
        {500, 0, 500, 1010, 0, 500, 0, 3},
        {500, 0, 500, 1009, -1, 500, 1009, 3},
        // the end exactly on a side counts that crossing, but does not move the end
        {500, 0, 500, 1000, 0, 500, 0, 3},
        {500, -500, 500, 0, -1, 500, 0, 3},
        // the nearest of two crossings cuts
        {-500, 500, 1500, 500, 3, 0, 500, 3},
        // a zero-length leg crosses nothing
        {-5, -5, -5, -5, -1, -5, -5, 3},
    };
    for (auto& c : cases) {
        // The call overwrites the end with the cut point, so each row works on copies. Status
        // starts at -9, which no row expects, so a call that failed to write it would be caught.
        int32_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2, status = -9;
        EXPECT_EQ(line_polygon_test(&local[0], &x1, &y1, &x2, &y2, &status, 0), c.side)
            << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
        EXPECT_EQ(x2, c.ex);
        EXPECT_EQ(y2, c.ey);
        EXPECT_EQ(status, c.status);
    }
    // the farthest crossing in mode 1
    int32_t x1 = -500, y1 = 500, x2 = 1500, y2 = 500, status;
    // The same leg as in the table, which mode 0 cuts at the left side, x = 0. Mode 1 picks the
    // crossing with the right side, side 1, instead.
    EXPECT_EQ(line_polygon_test(&local[0], &x1, &y1, &x2, &y2, &status, 1), 1);
    EXPECT_EQ(x2, 1000);
}

TEST_F(zones, thirty_one_points_and_sides_are_taken_and_the_thirty_second_is_fatal)
{
    first_time_initialise_zone(&local[0]);
    for (int i = 0; i < max_zone_points; ++i) {
        // Points of the form (i, i * i) are all different, so none can be taken for a repeat of
        // another.
        add_point_to_zone_poly(&local[0], i, i * i);
        add_line_to_zone_poly(&local[0], i, i * i, i, i * i);
    }
    EXPECT_EQ(count_vertices(&local[0]), 31);
    // EXPECT_EXIT runs its statement in a child process, so the fatal call neither ends the test
    // nor alters this zone, and the checks after it still see 31 points and 31 sides.
    EXPECT_EXIT(add_point_to_zone_poly(&local[0], 99, 99), testing::ExitedWithCode(255),
                "Too many points in polygon!");
    // The limit on sides reports the same text as the limit on points.
    EXPECT_EXIT(add_line_to_zone_poly(&local[0], 0, 0, 1, 1), testing::ExitedWithCode(255),
                "Too many points in polygon!");
    // Points are looked up by coordinates. (5, 5) is absent, since the point with x = 5 is (5,
    // 25), while (0, 0) was the first one added; swapping the two pairs reaches the other message.
    EXPECT_EXIT(set_point_clockwise_anticlockwise(&local[0], 5, 5, 0, 0),
                testing::ExitedWithCode(255), "Unable to find source point");
    EXPECT_EXIT(set_point_clockwise_anticlockwise(&local[0], 0, 0, 5, 5),
                testing::ExitedWithCode(255), "Unable to find target point");
}

TEST_F(zones, slots_run_from_2_to_53_and_then_minus_one)
{
    // One call fills the same slot in both the small and the large table. Slots 0 and 1 are never
    // handed out, so 52 calls use up the table and the next one gets -1.
    for (int32_t i = 2; i < zone_table_size; ++i)
        EXPECT_EQ(assign_boundary_zone_slot(&tables, &local[i], &local[i]), i);
    EXPECT_EQ(assign_boundary_zone_slot(&tables, &local[0], &local[0]), -1);
    EXPECT_EQ(tables.small_zone_table[0], nullptr);
    EXPECT_EQ(tables.small_zone_table[1], nullptr);
    EXPECT_EQ(tables.large_zone_table[53], &local[53]);
}

TEST_F(zones, validate_point_finds_the_outline_and_zones_only_within_their_working_radius)
{
    // Entry 0 is the keep-in outline, so validate_point returns it for a point outside it. For
    // other entries it returns the zone that contains the point, and null means the point breaks
    // no zone.
    make_zone(&local[0], {{-100000, -100000}, {100000, -100000}, {100000, 100000}, {-100000, 100000}}, 1);
    tables.zone_table[0] = &local[0];
    exclusion_zone* z = place(2, &generic_bloke_boundary_polygon_small, 5000, 5000, 0);
    EXPECT_EQ(tables.working_radius[2], 1810);
    EXPECT_EQ(validate_point(&tables, 5000, 5000), z);
    // 1500 is inside the radius of 1810 but beyond the square's half-width of 1280, so here the
    // polygon test, not the radius test, decides.
    EXPECT_EQ(validate_point(&tables, 5000 + 1500, 5000), nullptr);  // beside the square
    EXPECT_EQ(validate_point(&tables, 200000, 0), &tables.stationary_zones[0]);
    EXPECT_EQ(validate_point(&tables, 0, 0), nullptr);
    // a corner point lies inside the square but farther than the radius pre-test allows
    tables.working_radius[2] = 1000;
    // The point is about 1796 from the centre, within the true radius of 1810 but beyond the 1000
    // set by hand, so it is dismissed before the polygon is looked at. Placing a zone again would
    // overwrite that 1000.
    EXPECT_EQ(validate_point(&tables, 5000 + 1270, 5000 + 1270), nullptr);
    EXPECT_EQ(validate_point(&tables, 5000 + 500, 5000), z);
}

TEST_F(zones, a_leg_straight_through_a_zone_origin_is_cut)
{
    place(2, &generic_bloke_boundary_polygon_small, 0, 0, 0);
    // Takes the leg, the zone's origin and its radius. A result of zero or more means the leg
    // comes near enough to need the polygon test; the second leg passes 5000 away, beyond 1810,
    // and gives -1.
    EXPECT_GE(polygon_in_range(-8000, 0, 8000, 0, 0, 0, 1810), 0);
    EXPECT_EQ(polygon_in_range(-8000, 5000, 8000, 5000, 0, 0, 1810), -1);
    int32_t x1 = -8000, y1 = 0, x2 = 8000, y2 = 0, status, number, side;
    exclusion_zone* hit = nullptr;
    // The last argument is the table entry to leave out, and -1 leaves out none. The leg meets the
    // square's left side, so the end is pulled back to x = -1280.
    EXPECT_EQ(get_nearest_polygon_intersection(&tables, &x1, &y1, &x2, &y2, &status, &number,
                                               &side, &hit, 0, -1), 1);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(hit, &tables.stationary_zones[2]);
    EXPECT_EQ(x2, -1280);
    EXPECT_EQ(y2, 0);
    // the skipped entry is not tested
    x2 = 8000, y2 = 0;
    // The end had to be set back to 8000 first because the previous call moved it to the cut.
    // Leaving out entry 2 leaves nothing to hit, so the number comes back as -1.
    EXPECT_EQ(get_nearest_polygon_intersection(&tables, &x1, &y1, &x2, &y2, &status, &number,
                                               &side, &hit, 0, 2), 0);
    EXPECT_EQ(number, -1);
}

TEST_F(zones, placed_vertices_follow_the_table_rotation_and_copies_keep_their_neighbours)
{
    std::mt19937 rng(62);
    const exclusion_zone* templates[] = {
        &generic_plane_boundary_polygon_small, &generic_plane_boundary_polygon_large,
        &generic_bloke_boundary_polygon_small, &generic_bloke_boundary_polygon_large};
    for (int k = 0; k < 200; ++k) {
        const exclusion_zone* t = templates[k % 4];
        binary_angle h = rng();
        int32_t x = int32_t(rng() % 400000) - 200000, y = int32_t(rng() % 400000) - 200000;
        exclusion_zone* z = place(3, t, x, y, h);
        // The expected angle goes through the same 8192-step table index as the code under test.
        // One step is about 0.00077 radians, which at a radius of 21504 moves a corner by some 16
        // units, far more than the tolerance of 1 below.
        double a = sin_cos_index(h) * (2.0 * M_PI / 8192.0);
        uint32_t radius = 0;
        const zone_vertex* v = z->first_vertex;
        for (const zone_vertex* o = t->first_vertex; o; o = o->next, v = v->next) {
            ASSERT_NE(v, nullptr);
            // A positive heading turns clockwise: at a quarter turn a corner at (0, 1) goes to (1,
            // 0). The deck position is added after the turn.
            double ex = o->x * std::cos(a) + o->y * std::sin(a) + x;
            double ey = -o->x * std::sin(a) + o->y * std::cos(a) + y;
            EXPECT_NEAR(v->x, ex, 1.0);
            EXPECT_NEAR(v->y, ey, 1.0);
            // Measured on the unturned template corners, so the working radius must not vary with
            // the rounding of the turned ones.
            radius = std::max(radius, isqrt64(uint32_t(int64_t(o->x) * o->x + int64_t(o->y) * o->y), 0));
            // Checks that the neighbour pointers agree with the stored indices, and that going
            // clockwise and back returns to this very vertex, so the links stay within the
            // rendered copy.
            EXPECT_EQ(v->clockwise->index, v->clockwise_index);
            EXPECT_EQ(v->anticlockwise->index, v->anticlockwise_index);
            EXPECT_EQ(v->clockwise->anticlockwise, v);
        }
        EXPECT_EQ(tables.working_radius[3], int32_t(radius));
        EXPECT_EQ(z->slot_number, 3);
        for (const zone_side* s = z->first_side; s; s = s->next) {
            EXPECT_EQ(s->end, s->start->next ? s->start->next : z->first_vertex);
        }
    }
}

TEST_F(zones, rendering_both_arrays_again_and_again_keeps_the_heap_level)
{
    if (!test_support::peak_memory_available())
        GTEST_SKIP() << "no allocation hooks";
    for (int i = 2; i < 12; ++i) {
        first_time_initialise_zone(&local[i]);
        copy_zone(i % 2 ? &generic_plane_boundary_polygon_small : &generic_bloke_boundary_polygon_small, &local[i]);
        // Entries 3, 6 and 9 get kind 2, which belongs in the moving array; the others get kind 1
        // and belong in the stationary one.
        local[i].kind = i % 3 == 0 ? 2 : 1;
        tables.small_zone_table[i] = &local[i];
    }
    // Both arrays are rendered once before the heap is measured, so that the first-time
    // allocations are not counted as growth.
    render_moving_zones(tables.moving_zones, tables.small_zone_table);
    render_stationary_zones(tables.stationary_zones, tables.small_zone_table, tables.working_radius);
    long long before = test_support::heap_now.load();
    for (int k = 0; k < 1000; ++k) {
        render_moving_zones(tables.moving_zones, tables.small_zone_table);
        render_stationary_zones(tables.stationary_zones, tables.small_zone_table, tables.working_radius);
    }
    EXPECT_EQ(test_support::heap_now.load(), before);
    // Each array takes only its own kind. An entry of the other kind, such as 2 in the moving
    // array, or one with no table pointer, such as 0, is left with kind 0.
    EXPECT_EQ(tables.moving_zones[3].kind, 2);
    EXPECT_EQ(tables.moving_zones[2].kind, 0);
    EXPECT_EQ(tables.stationary_zones[2].kind, 1);
    EXPECT_EQ(tables.moving_zones[0].kind, 0);
}

// Seeded cases of the templates and of random convex polygons at random deck positions and
// headings, against the exact oracle.
TEST_F(zones, point_leg_and_nearest_point_tests_agree_with_the_exact_oracle)
{
    std::mt19937_64 rng(20261219);
    // Both ends are included; the + 1 makes hi reachable.
    auto uniform = [&](int64_t lo, int64_t hi) { return lo + int64_t(rng() % uint64_t(hi - lo + 1)); };
    const exclusion_zone* templates[] = {
        &generic_plane_boundary_polygon_small, &generic_plane_boundary_polygon_large,
        &generic_bloke_boundary_polygon_small, &generic_bloke_boundary_polygon_large};
    exclusion_zone shape{};
    int convex_cases = 0, inside_checks = 0, cut_checks = 0, miss_checks = 0;
    for (int k = 0; k < 10000; ++k) {
        // Done at the top of the loop so that rounds left early by a continue are freed too. The
        // call after the loop frees the last shape.
        destroy_zone(&shape);
        // Every fifth round uses a template, and k / 5 steps through the four in turn, giving each
        // 500 rounds.
        if (k % 5 == 0) {
            first_time_initialise_zone(&shape);
            copy_zone(templates[(k / 5) % 4], &shape);
        } else {
            std::vector<ipoint> p;
            // At most 31 points, the most a zone can hold; taking the hull can only lower the
            // number.
            int n = int(uniform(3, 31));
            int64_t r = uniform(1500, 25000);
            for (int i = 0; i < n; ++i) {
                double a = double(uniform(0, 1 << 20)) * (2.0 * M_PI / (1 << 20));
                p.push_back({int64_t(std::lround(r * std::cos(a))), int64_t(std::lround(r * std::sin(a)))});
            }
            p = test_support::convex_hull(p);
            // Points drawn on the circle may coincide after rounding, so three draws can leave a
            // hull of only two corners, which is no polygon.
            if (p.size() < 3)
                continue;
            make_zone(&shape, p);
        }
        exclusion_zone* z = place(4, &shape, int32_t(uniform(-150000, 150000)),
                                  int32_t(uniform(-150000, 150000)), binary_angle(rng()));
        // The oracle is given the rendered, rounded corners, the same integers the tested
        // functions see, so rounding in the placement cannot cause a disagreement.
        const std::vector<ipoint> poly = corners_of(z);
        // Rounding the turned corners can fold a corner in or make two meet.
        if (!test_support::is_convex(poly))
            continue;
        ++convex_cases;
        const ipoint c{z->x, z->y};
        const int64_t reach = tables.working_radius[4] + 200;

        // a point near the zone
        ipoint q{c.x + uniform(-reach, reach), c.y + uniform(-reach, reach)};
        // Points within 2 units of a side are left out, because the zone test treats points that
        // close as lying on it while the oracle is exact.
        if (test_support::clear_of_sides(poly, q, 2)) {
            ++inside_checks;
            ASSERT_EQ(within_zone_polygon(z, int32_t(q.x), int32_t(q.y)),
                      test_support::strictly_inside(poly, q) ? 1 : 0) << "case " << k;
        }

        // a leg from outside through the zone's neighbourhood
        ipoint s{c.x + uniform(-3 * reach, 3 * reach), c.y + uniform(-3 * reach, 3 * reach)};
        ipoint e{c.x + uniform(-3 * reach, 3 * reach), c.y + uniform(-3 * reach, 3 * reach)};
        // The start must be outside and well clear of the sides, so that the special rules for
        // legs starting on a side do not apply.
        bool legal = test_support::clear_of_sides(poly, s, 10) && !test_support::strictly_inside(poly, s);
        // Drops legs that pass within 2 units of a corner, where rounding could decide which of
        // the two adjoining sides is reported.
        for (const ipoint& v : poly)
            legal = legal && test_support::farther_than(s, e, v, 2);
        // A margin of 12 keeps any crossing more than 10 units before the end, clear of the limit
        // that the start and end rules depend on.
        if (legal && test_support::clear_of_sides(poly, e, 12)) {
            test_support::crossing want = test_support::first_crossing(poly, s, e);
            int32_t x1 = int32_t(s.x), y1 = int32_t(s.y), x2 = int32_t(e.x), y2 = int32_t(e.y), status;
            int32_t side = line_polygon_test(z, &x1, &y1, &x2, &y2, &status, 0);
            if (want.side >= 0) {
                ++cut_checks;
                ASSERT_EQ(side, want.side) << "case " << k;
                EXPECT_NEAR(x2, want.x, 2.0) << "case " << k;
                EXPECT_NEAR(y2, want.y, 2.0) << "case " << k;
            } else {
                // Used only in the failure message below; it has no part in whether the case
                // passes.
                bool far_miss = true;
                for (size_t i = 0; i < poly.size(); ++i)
                    far_miss = far_miss && test_support::farther_than(poly[i], poly[(i + 1) % poly.size()], s, 2);
                ++miss_checks;
                ASSERT_EQ(side, -1) << "case " << k << " " << s.x << "," << s.y << " -> " << e.x << "," << e.y << " cut " << x2 << "," << y2 << " far " << far_miss;
                EXPECT_EQ(x2, int32_t(e.x));
                EXPECT_EQ(y2, int32_t(e.y));
            }
        }

        // the nearest boundary point
        int32_t nx = int32_t(q.x), ny = int32_t(q.y);
        // The point is replaced in place by the nearest boundary point, so q keeps the original
        // for the distance check.
        ASSERT_NE(get_nearest_zone_point(z, &nx, &ny), nullptr);
        // Two checks are needed: this one accepts any point on the boundary, however far off, and
        // the one on distance accepts a point off the boundary at the right range. Together they
        // pin the nearest point.
        EXPECT_LE(test_support::boundary_distance(poly, {nx, ny}), 2.0) << "case " << k;
        double got = std::hypot(double(nx - q.x), double(ny - q.y));
        EXPECT_NEAR(got, test_support::boundary_distance(poly, q), 2.0) << "case " << k;
    }
    destroy_zone(&shape);
    // Rounds can be skipped at several places above, so these floors make sure enough cases of
    // each sort were really compared.
    EXPECT_GT(convex_cases, 9000);
    EXPECT_GT(inside_checks, 5000);
    EXPECT_GT(cut_checks, 1000);
    EXPECT_GT(miss_checks, 1000);
}

TEST_F(zones, crew_and_aircraft_zone_kinds_follow_their_states)
{
    // One human record serves both tables: it belongs to the drone in crew slot 2, and the
    // aircraft reaches it through its partner number.
    static drone_record crew_drone{}, plane_drone{};
    static human_record human{};
    crew_drone.class_record = &human;
    carrier_object_slot& crew = carrier_contents.crew[2];
    carrier_object_slot& plane = carrier_contents.aircraft[5];
    crew.drone = &crew_drone;
    plane.drone = &plane_drone;
    // Kind 1 is stationary and 2 is moving. Where before and want differ, the call must change the
    // kind; where they match, it must not flip it. State 15 also depends on the plot argument, and
    // state 19 on the human's action.
    struct { int32_t state, plot, action, before, want; } cases[] = {
        {0, 0, 0, 2, 1}, {16, 0, 0, 2, 1}, {36, 0, 0, 2, 1}, {34, 0, 0, 1, 2},
        {15, 2, 0, 1, 2}, {15, 1, 0, 1, 1}, {26, 0, 0, 2, 2}, {19, 0, 2, 1, 2},
        {19, 0, 3, 2, 1}, {40, 0, 0, 2, 2}, {3, 0, 0, 1, 1},
    };
    for (auto& c : cases) {
        crew.state = c.state;
        human.action_state = c.action;
        crew.small_zone.kind = crew.large_zone.kind = c.before;
        // 7 is neither kind, so any write to the route zone by the crew function would show.
        crew.route_zone.kind = 7;
        process_bloke_boundary_zone(&crew, c.plot);
        EXPECT_EQ(crew.small_zone.kind, c.want) << c.state;
        EXPECT_EQ(crew.large_zone.kind, c.want) << c.state;
        EXPECT_EQ(crew.route_zone.kind, 7);
    }
    // Kind 2 is expected only with state 3, a partner and action 13 or 15. The other rows each
    // break one of these: action 12, partner -1 for none, and state 2.
    struct { int32_t state, partner, action, want; } planes[] = {
        {3, 2, 13, 2}, {3, 2, 15, 2}, {3, 2, 12, 1}, {3, -1, 13, 1}, {2, 2, 14, 1},
    };
    for (auto& c : planes) {
        plane.state = c.state;
        plane.partner = c.partner;
        human.action_state = c.action;
        process_dynamic_plane_boundary_zone(&carrier_contents, &plane);
        // Unlike the crew function, this one sets the route zone along with the other two.
        EXPECT_EQ(plane.small_zone.kind, c.want);
        EXPECT_EQ(plane.route_zone.kind, c.want);
        EXPECT_EQ(plane.large_zone.kind, c.want);
    }
    plane.drone->heading = 0x12345678;
    plane.deck_x = 300;
    plane.deck_y = -400;
    // Copies the drone's heading and the slot's deck position into the zones; each check below
    // reads a different field.
    update_zones(&carrier_contents);
    EXPECT_EQ(plane.large_zone.heading, 0x12345678u);
    EXPECT_EQ(plane.small_zone.x, 300);
    EXPECT_EQ(plane.route_zone.y, -400);
    // carrier_contents is a global, so the slots are emptied here to keep these drones out of
    // later tests in the same process.
    crew.drone = plane.drone = nullptr;
}

TEST_F(zones, the_players_zone_follows_the_flight_model)
{
    static drone_record ship{};
    ship.heading = 0x10000000;
    cockpit_display_values.heading = 0x30000000;
    skarn_carrier_x_offset = 1234;
    skarn_carrier_y_offset = -5678;
    // The sign of the speed is ignored and the limit itself counts as moving: 0.09 either way is
    // still stationary, 0.1 either way is not.
    struct { double speed; int32_t kind; } cases[] = {{0.0, 1}, {0.09, 1}, {-0.09, 1}, {0.1, 2}, {-0.1, 2}, {40.0, 2}};
    for (auto& c : cases) {
        model_speed_relative_to_surface = c.speed;
        update_user_drone_zone(&local[1], &ship);
        EXPECT_EQ(local[1].kind, c.kind) << c.speed;
    }
    // The zone's heading is relative to the ship: 0x30000000 less the ship's 0x10000000.
    EXPECT_EQ(local[1].heading, 0x20000000u);
    EXPECT_EQ(local[1].x, 1234);
    EXPECT_EQ(local[1].y, -5678);
    // The speed is a global too, so it is put back to rest for whatever runs next.
    model_speed_relative_to_surface = 0;
}
