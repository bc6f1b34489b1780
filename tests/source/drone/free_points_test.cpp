// tests/source/drone/free_points_test.cpp
#include "source/drone/free_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/maths/trig.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/deck_paths.h"
#include "source/drone/deck_zones.h"
#include "tests/support/deck_layout.h"
#include "tests/support/zone_oracle.h"

using namespace skarn;
using test_support::ipoint;

namespace {

// A square of half-side h around the origin, anticlockwise.
std::vector<ipoint> square(int64_t h) { return {{h, -h}, {h, h}, {-h, h}, {-h, -h}}; }

const std::vector<ipoint> deck_corners = {
    {32000, -76800}, {32000, 76800}, {-32000, 76800}, {-32000, -76800}};

struct free_points : testing::Test {
    test_support::deck_layout deck;
    point_node* definites = nullptr;
    void SetUp() override
    {
        initialise_maths_library();
        initialise_boundary_zone_reference_arrays();
        deck.outline(deck_corners);
    }
    void TearDown() override
    {
        initialise_definites(&definites);
        initialise_possibles();
        initialise_considers();
        initialise_route_surround(&route_surround);
    }
    // Free: inside (or on) the deck outline and not strictly inside any keep-out zone.
    bool free_point(ipoint q) const
    {
        for (const auto& z : deck.obstacles())
            if (test_support::strictly_inside(z, q))
                return false;
        const auto d = deck.placed(0);
        for (size_t i = 0; i < d.size(); ++i)
            if (test_support::cross(d[i], d[(i + 1) % d.size()], q) < 0)
                return false;
        return true;
    }
    double nearest_boundary(ipoint q) const
    {
        double best = test_support::boundary_distance(deck.placed(0), q);
        for (const auto& z : deck.obstacles())
            best = std::min(best, test_support::boundary_distance(z, q));
        return best;
    }
    bool reachable(ipoint from, ipoint to) const
    {
        for (const auto& z : deck.obstacles())
            if (test_support::leg_blocked(z, from, to))
                return false;
        return true;
    }
};

TEST_F(free_points, lists_keep_one_copy_of_each_point_and_zone_and_give_the_nearest_first)
{
    insert_possible(5, 5);
    insert_possible(6, 5);
    insert_possible(5, 5);
    int n = 0;
    for (point_node* p = possible_points; p; p = p->next)
        ++n;
    EXPECT_EQ(n, 2);

    insert_definite(&definites, 100, 0);
    insert_definite(&definites, 0, 100);
    insert_definite(&definites, 100, 0);
    insert_definite(&definites, 300, 0);
    int32_t x = 0, y = 0;
    point_node out{};
    // Equally near: the first listed wins, and it leaves the list.
    ASSERT_EQ(get_nearest_definite(&x, &y, &definites, &out), 1);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(out.x, 100);
    x = y = 0;
    ASSERT_EQ(get_nearest_definite(&x, &y, &definites, &out), 1);
    EXPECT_EQ(y, 100);
    ASSERT_EQ(get_nearest_definite(&x, &y, &definites, &out), 1);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(definites, nullptr);
    EXPECT_EQ(get_nearest_definite(&x, &y, &definites, &out), 0);
    EXPECT_EQ(out.x, 0x7FFFFFFF);
    EXPECT_EQ(out.y, 0x7FFFFFFF);
    EXPECT_EQ(x, 300);

    exclusion_zone a{}, b{};
    zones_queued = 0;
    insert_consider(&a);
    insert_consider(&b);
    insert_consider(&a);
    EXPECT_EQ(zones_queued, 2u);
    exclusion_zone* z = nullptr;
    EXPECT_EQ(get_next_poly_to_process(&z), &b);
    EXPECT_EQ(get_next_poly_to_process(&z), &a);
    EXPECT_EQ(get_next_poly_to_process(&z), nullptr);
    EXPECT_EQ(z, nullptr);
}

TEST_F(free_points, a_free_point_stays_and_a_blocked_one_moves_to_a_free_point_by_a_zone)
{
    deck.zone(2, square(2560), 0, 0, 0);                  // a 20 ft square in the middle
    deck.zone(3, square(1280), 3840 + 1000, 0, 0);         // overlaps the first on its right
    deck.zone(4, square(2560), 32000 - 1500, 40000, 0);     // hangs over the deck's edge
    deck.zone(5, {{0, -3000}, {2600, 1500}, {-2600, 1500}}, -15000, -30000, 0x15555555u);
    deck.render();
    struct point_case {
        int32_t x, y;
        bool blocked;
    } cases[] = {
        {10000, 10000, false}, {0, 0, true}, {2000, 1000, true}, {4840, 900, true},
        {31000, 40000, true},  {-15000, -30000, true},
    };
    for (const point_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        initialise_definites(&definites);
        int32_t x = c.x, y = c.y;
        point_node out{};
        zones_queued = 0;
        ASSERT_EQ(get_ideal_target_point_mk_ii(&deck.tables, nullptr, &x, &y, nullptr, nullptr,
                                               nullptr, &definites, &out),
                  2);
        if (!c.blocked) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
            EXPECT_EQ(definites, nullptr);
            EXPECT_EQ(zones_queued, 0u);
            continue;
        }
        const ipoint q{x, y};
        EXPECT_TRUE(free_point(q)) << x << "," << y << " " << nearest_boundary(q);
        EXPECT_LE(nearest_boundary(q), 2.0);
        EXPECT_EQ(out.x, x);
        EXPECT_EQ(out.y, y);
        // Five zones at most can be queued, each once (the start zone is never queued).
        EXPECT_LE(zones_queued, 4u);
    }
    // Overlapping zones are walked through: the point between both centres leaves by the
    // second zone's far side or the first's, never inside either.
    for (int i = 2; i <= 5; ++i)
        EXPECT_EQ(deck.tables.stationary_zones[i].kind, 1);
}

TEST_F(free_points, with_a_reference_point_the_free_point_is_reachable_from_it)
{
    deck.zone(2, square(2560), 0, 0, 0);
    deck.zone(3, {{-6000, -800}, {6000, -800}, {6000, 800}, {-6000, 800}}, 0, 5000, 0);  // a wall above
    deck.render();
    // From above the wall the nearest free points of the square's top are not reachable; the
    // search goes on round the wall.
    int32_t rx = 0, ry = 9000;
    int32_t x = 0, y = 1000;
    point_node out{};
    ASSERT_EQ(get_ideal_target_point_mk_ii(&deck.tables, nullptr, &x, &y, &rx, &ry, nullptr,
                                           &definites, &out),
              2);
    const ipoint q{x, y};
    EXPECT_TRUE(free_point(q));
    EXPECT_LE(nearest_boundary(q), 2.0);
    EXPECT_TRUE(reachable(q, {rx, ry}));

    // A free point with a blocked view of the reference point is moved too.
    initialise_definites(&definites);
    x = 0, y = 3000;
    ASSERT_EQ(get_ideal_target_point_mk_ii(&deck.tables, nullptr, &x, &y, &rx, &ry, nullptr,
                                           &definites, &out),
              2);
    EXPECT_TRUE(reachable({x, y}, {rx, ry}));
    EXPECT_TRUE(free_point({x, y}));
}

TEST_F(free_points, the_partner_zone_blocks_nothing_and_the_extra_zone_blocks_its_side)
{
    deck.zone(2, square(2560), 0, 0, 0);
    deck.render();
    exclusion_zone* partner = &deck.tables.stationary_zones[2];
    int32_t x = 100, y = 100;
    point_node out{};
    EXPECT_EQ(get_ideal_target_point_mk_ii(&deck.tables, nullptr, &x, &y, nullptr, nullptr,
                                           partner, &definites, &out),
              2);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(partner->kind, 1);

    // A keep-out extra zone: a point inside it moves out of it, twice in a row (its queued
    // flag does not outlive a search).
    exclusion_zone extra{};
    test_support::make_deck_zone(&extra, {{10000, 10000}, {20000, 10000}, {20000, 20000}, {10000, 20000}});
    for (int round = 0; round < 2; ++round) {
        initialise_definites(&definites);
        x = 15000, y = 11000;
        EXPECT_EQ(get_ideal_target_point_mk_ii(&deck.tables, &extra, &x, &y, nullptr, nullptr,
                                               nullptr, &definites, &out),
                  2);
        EXPECT_FALSE(within_zone_polygon(&extra, x, y));
        EXPECT_LE(std::abs(y - 10000), 2);
    }
    destroy_zone(&extra);

    // No free point at all: the zone fills the deck.
    test_support::deck_layout full;
    full.outline(deck_corners);
    full.zone(2, {{-33000, -77000}, {33000, -77000}, {33000, 77000}, {-33000, 77000}}, 0, 0, 0);
    full.render();
    initialise_definites(&definites);
    x = 0, y = 0;
    EXPECT_EQ(get_ideal_target_point_mk_ii(&full.tables, nullptr, &x, &y, nullptr, nullptr,
                                           nullptr, &definites, &out),
              0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(free_points, a_free_point_with_listed_definites_moves_to_the_nearest_listed)
{
    deck.render();
    insert_definite(&definites, 500, 0);
    int32_t x = 0, y = 0;
    point_node out{};
    EXPECT_EQ(get_ideal_target_point_mk_ii(&deck.tables, nullptr, &x, &y, nullptr, nullptr,
                                           nullptr, &definites, &out),
              2);
    EXPECT_EQ(x, 500);
}

// The corners of one leg's rectangle as the surround computes them, in doubles from the leg's
// bearing rounded to the sine table's steps.
std::vector<std::pair<double, double>> expected_corners(ipoint p, ipoint q, int32_t width)
{
    const binary_angle b = iarctan360f(int32_t(q.x - p.x), int32_t(q.y - p.y));
    auto at = [&](ipoint o, binary_angle t) {
        const double a = sin_cos_index(t) * (2.0 * M_PI / 8192.0);
        return std::pair<double, double>{o.x + width * std::sin(a), o.y + width * std::cos(a)};
    };
    return {at(p, b + 0x60000000u), at(q, b + 0x20000000u), at(p, b - 0x60000000u),
            at(q, b - 0x20000000u)};
}

TEST_F(free_points, surround_corners_follow_the_leg_bearing_and_reach_beyond_the_leg)
{
    const struct {
        ipoint p, q;
        int32_t width;
    } legs[] = {
        {{0, 0}, {0, 20000}, 5000},     {{0, 0}, {0, -20000}, 5000},  {{0, 0}, {20000, 0}, 7000},
        {{100, 200}, {15000, 9000}, 6000}, {{-3000, 4000}, {-20000, -1000}, 4100},
        {{5, 5}, {6, 30000}, 3000},
    };
    for (const auto& l : legs) {
        SCOPED_TRACE(testing::Message() << l.q.x << "," << l.q.y);
        path_point second{nullptr, nullptr, int32_t(l.q.x), int32_t(l.q.y), 0, {-1, -1}, 0};
        path_point first{nullptr, &second, int32_t(l.p.x), int32_t(l.p.y), 0, {-1, -1}, 0};
        second.prev = &first;
        create_route_surround(&first, &route_surround, l.width);
        // Prepended: the last side added (A2 to B2) comes first.
        std::vector<zone_side*> sides;
        for (zone_side* s = route_surround; s; s = s->next)
            sides.push_back(s);
        ASSERT_EQ(sides.size(), 4u);
        const zone_side* a1a2 = sides[3];
        const zone_side* b1b2 = sides[2];
        const auto e = expected_corners(l.p, l.q, l.width);
        const zone_vertex* got[4] = {a1a2->start, a1a2->end, b1b2->start, b1b2->end};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(got[i]->x, e[i].first, 1.0);
            EXPECT_NEAR(got[i]->y, e[i].second, 1.0);
        }
        // Each corner lies width / sqrt 2 beside the leg's line and beyond its nearer end.
        const double lx = double(l.q.x - l.p.x), ly = double(l.q.y - l.p.y);
        const double len = std::hypot(lx, ly);
        const double half = l.width / std::sqrt(2.0);
        for (int i = 0; i < 4; ++i) {
            const double cx = got[i]->x - double(l.p.x), cy = got[i]->y - double(l.p.y);
            const double beside = std::fabs(cx * ly - cy * lx) / len;
            const double along = (cx * lx + cy * ly) / len;
            EXPECT_NEAR(beside, half, 0.01 * half + 2);
            EXPECT_NEAR(i % 2 == 0 ? -along : along - len, half, 0.01 * half + 2);
        }
        // Points on the leg are inside the band, points well beside it are not.
        EXPECT_TRUE(within_route_surround(route_surround, int32_t((l.p.x + l.q.x) / 2),
                                          int32_t((l.p.y + l.q.y) / 2)));
        EXPECT_FALSE(within_route_surround(route_surround, int32_t(l.p.x + ly / len * l.width),
                                           int32_t(l.p.y - lx / len * l.width)));
        // A leg across the band crosses both long sides.
        initialise_possibles();
        const int32_t mx = int32_t((l.p.x + l.q.x) / 2), my = int32_t((l.p.y + l.q.y) / 2);
        get_all_intersections_between_line_and_surround(
            route_surround, int32_t(mx - ly / len * 2 * l.width), int32_t(my + lx / len * 2 * l.width),
            int32_t(mx + ly / len * 2 * l.width), int32_t(my - lx / len * 2 * l.width));
        int n = 0;
        for (point_node* p = possible_points; p; p = p->next)
            ++n;
        EXPECT_EQ(n, 2);
    }
    // A path of one point gives no band.
    path_point only{nullptr, nullptr, 0, 0, 0, {-1, -1}, 0};
    create_route_surround(&only, &route_surround, 5000);
    EXPECT_EQ(route_surround, nullptr);
}

struct avoid : free_points {
    carrier_deck_record* record = nullptr;
    void SetUp() override
    {
        free_points::SetUp();
        record = new carrier_deck_record{};
    }
    void TearDown() override
    {
        for (carrier_object_slot& s : record->crew) {
            reset_movement_path(&s.route);
            destroy_object_watch_list(&s.watch_list);
        }
        for (int i = 0; i < zone_table_size; ++i)
            destroy_zone(&record->zones.stationary_zones[i]);
        delete record;
        free_points::TearDown();
    }
    // The deck's zones copied into the record.
    void take_zones()
    {
        for (int i = 0; i < zone_table_size; ++i) {
            first_time_initialise_zone(&record->zones.stationary_zones[i]);
            copy_zone(&deck.tables.stationary_zones[i], &record->zones.stationary_zones[i]);
            setup_zone_polygon(&record->zones.stationary_zones[i], nullptr);
            record->zones.working_radius[i] = deck.tables.working_radius[i];
        }
    }
};

TEST_F(avoid, a_crew_member_steps_off_its_route_to_a_free_point_beside_it)
{
    deck.zone(3, square(5000), 12000, 20000, 0);  // a parked object beside the route
    deck.render();
    take_zones();
    carrier_object_slot& crew = record->crew[0];
    carrier_object_slot& other = record->crew[1];
    crew.small_zone.radius = 1810;
    other.small_zone.radius = 12800;
    crew.zone_slot = 2;
    other.zone_slot = 4;
    crew.deck_x = 0, crew.deck_y = 0;
    crew.target_x = 0, crew.target_y = 30000;
    append_path_point(&crew.route, 0, 0, nullptr);
    append_path_point(&crew.route, 0, 30000, nullptr);
    point_node out{};
    // Watching nothing: no search.
    EXPECT_EQ(get_ideal_avoid_point(record, &crew, &definites, &out), 0);
    add_object_to_watch_list(&crew.watch_list, &other);
    ASSERT_EQ(get_ideal_avoid_point(record, &crew, &definites, &out), 2);
    const int32_t width = int32_t((1810 + 12800 + 2560) * 1.4142);
    EXPECT_FALSE(within_route_surround(route_surround, crew.target_x, crew.target_y));
    EXPECT_TRUE(free_point({crew.target_x, crew.target_y}));
    // On the band's outline nearest to the old target: the foot on the band's far end.
    EXPECT_EQ(crew.target_x, 0);
    EXPECT_NEAR(crew.target_y, 30000 + width / std::sqrt(2.0), 2.0);

    // A route of one point: no band, nothing found.
    initialise_definites(&definites);
    reset_movement_path(&crew.route);
    append_path_point(&crew.route, 0, 0, nullptr);
    crew.target_x = 1, crew.target_y = 2;
    EXPECT_EQ(get_ideal_avoid_point(record, &crew, &definites, &out), 0);
    EXPECT_EQ(crew.target_x, 1);
}

} // namespace
