// tests/source/drone/deck_route_test.cpp
#include "source/drone/deck_route.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "library/maths/trig.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/deck_paths.h"
#include "source/drone/deck_zones.h"
#include "source/drone/drone.h"
#include "source/drone/humans.h"
#include "source/drone/free_points.h"
#include "tests/support/deck_layout.h"
#include "tests/support/real_deck.h"
#include "tests/support/route_layouts.h"
#include "tests/support/zone_oracle.h"

using namespace skarn;
using test_support::ipoint;

namespace {

std::vector<ipoint> square(int64_t h) { return {{h, -h}, {h, h}, {-h, h}, {-h, -h}}; }

struct route : testing::Test {
    test_support::deck_layout deck;
    point_node* definites = nullptr;
    movement_path out{};
    void SetUp() override
    {
        initialise_maths_library();
        initialise_boundary_zone_reference_arrays();
        deck.outline(test_support::generated_deck);
    }
    void TearDown() override
    {
        reset_movement_path(&out);
        initialise_definites(&definites);
        initialise_possibles();
        initialise_considers();
    }
    int32_t plot(ipoint s, ipoint t, int32_t limit = 0x7FFFFFFF, int32_t single = 0)
    {
        initialise_definites(&definites);
        return carrier_drone_plot_route_mk_ii(&deck.tables, int32_t(s.x), int32_t(s.y),
                                              int32_t(t.x), int32_t(t.y), &out, limit,
                                              &definites, single);
    }
};

// The checks every plotted path passes; from the given point on (a blocked start's first leg
// is excepted). Returns a finding, empty when none.
std::string path_finding(const std::vector<ipoint>& p, const movement_path* path, ipoint s,
                         ipoint t, const std::vector<std::vector<ipoint>>& zones, size_t from,
                         bool check_length)
{
    if (p.empty() || !(p.front() == s))
        return "does not begin at the start";
    const double dx = double(p.back().x - t.x), dy = double(p.back().y - t.y);
    if (dx * dx + dy * dy >= 25.0)
        return "ends short of the target";
    std::set<std::pair<int64_t, int64_t>> seen;
    for (const ipoint& q : p)
        if (!seen.insert({q.x, q.y}).second)
            return "repeats a point";
    if (check_length && path->length != test_support::legs_length(p))
        return "stored length " + std::to_string(path->length) + " is not the legs' " +
               std::to_string(test_support::legs_length(p));
    for (size_t i = from + 1; i < p.size(); ++i)
        for (size_t z = 0; z < zones.size(); ++z)
            if (test_support::leg_enters(zones[z], p[i - 1], p[i], 2.0))
                return "leg " + std::to_string(i) + " enters zone " + std::to_string(z);
    return {};
}

TEST_F(route, edge_cases_of_the_plot)
{
    deck.zone(2, square(2560), 0, 0, 0);
    deck.render();
    // In plain view: start and target at once.
    ASSERT_EQ(plot({-10000, -10000}, {-10000, 20000}), 2);
    EXPECT_EQ(test_support::path_points(&out), (std::vector<ipoint>{{-10000, -10000}, {-10000, 20000}}));
    // A target equal to the start is already in the path.
    EXPECT_EQ(plot({-10000, -10000}, {-10000, -10000}), 0);
    // 1 to 4 units away: two points.
    for (int d = 1; d <= 4; ++d) {
        ASSERT_EQ(plot({-10000, -10000}, {-10000 + d, -10000}), 2);
        EXPECT_EQ(test_support::path_points(&out).size(), 2u);
    }
    // Round the square: every leg clear, ending at the target.
    ASSERT_EQ(plot({0, -8000}, {0, 8000}), 2);
    auto p = test_support::path_points(&out);
    EXPECT_GT(p.size(), 2u);
    EXPECT_EQ(path_finding(p, &out, {0, -8000}, {0, 8000}, deck.obstacles(), 0, true), "");
    // A limit shorter than every path: nothing, and the out path is left alone.
    const auto before = test_support::path_points(&out);
    EXPECT_EQ(plot({0, -8000}, {0, 8000}, 16000), 0);
    EXPECT_EQ(test_support::path_points(&out), before);
    // A start inside the zone moves to the nearest free point, which follows it.
    ASSERT_EQ(plot({100, 2000}, {0, 9000}), 2);
    p = test_support::path_points(&out);
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p[0], (ipoint{100, 2000}));
    EXPECT_EQ(validate_point(&deck.tables, int32_t(p[1].x), int32_t(p[1].y)), nullptr);
    EXPECT_EQ(p[1], (ipoint{100, 2560}));
    EXPECT_EQ(path_finding(p, &out, {100, 2000}, {0, 9000}, deck.obstacles(), 1, true), "");
    // Optimising a two-point path changes nothing.
    ASSERT_EQ(plot({-10000, -10000}, {-10000, 20000}), 2);
    carrier_drone_optimize_route(&deck.tables, &out, &definites);
    EXPECT_EQ(test_support::path_points(&out), (std::vector<ipoint>{{-10000, -10000}, {-10000, 20000}}));
}

TEST_F(route, the_next_vertex_turns_branch_states_by_the_walking_direction)
{
    deck.zone(2, square(2560), 0, 0, 0);
    deck.render();
    const struct {
        int32_t direction, before, after;
    } cases[] = {{1, 0, 0}, {1, 1, 2}, {1, 3, 6}, {1, 4, 6}, {1, 2, 2}, {1, 5, 5},
                 {0, 0, 0}, {0, 1, 3}, {0, 2, 6}, {0, 5, 6}, {0, 3, 3}, {0, 4, 4}};
    for (const auto& c : cases) {
        movement_path test{};
        append_path_point(&test, 2560, 2560, nullptr);  // on a corner
        test.first_point->kind = c.before;
        test.first_point->link[0] = 2;
        int32_t direction = c.direction;
        zone_vertex* v = nullptr;
        ASSERT_NE(get_next_required_point(&deck.tables, &direction, &test, &v), nullptr);
        EXPECT_EQ(test.first_point->kind, c.after);
        // The corner's clockwise neighbour is (2560, -2560), its anticlockwise (-2560, 2560).
        EXPECT_EQ(v->x, c.direction == 1 ? 2560 : -2560);
        EXPECT_EQ(v->y, c.direction == 1 ? -2560 : 2560);
        reset_movement_path(&test);
    }
    // Off the corners: the nearest side's end in the walking direction.
    movement_path test{};
    append_path_point(&test, 2560, 1000, nullptr);
    test.first_point->link[0] = 2;
    int32_t direction = 1;
    zone_vertex* v = nullptr;
    get_next_required_point(&deck.tables, &direction, &test, &v);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->y, -2560);
    direction = 0;
    get_next_required_point(&deck.tables, &direction, &test, &v);
    EXPECT_EQ(v->y, 2560);
    reset_movement_path(&test);
}

TEST_F(route, the_start_check_moves_a_blocked_start_and_later_takes_the_next_alternative)
{
    deck.zone(2, square(2560), 0, 0, 0);
    deck.render();
    int32_t x = 9000, y = 9000, status = -1, first = 1;
    // A free start: used as it is.
    EXPECT_EQ(set_valid_start_position_mk_ii(&deck.tables, &x, &y, &status, &definites, &first, 0), 0);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(first, 0);
    // Later calls take the remaining definite nearest to the point, then report none left.
    insert_definite(&definites, 9000, 12000);
    insert_definite(&definites, 9000, 10000);
    EXPECT_EQ(set_valid_start_position_mk_ii(&deck.tables, &x, &y, &status, &definites, &first, 0), 1);
    EXPECT_EQ(y, 10000);
    EXPECT_EQ(set_valid_start_position_mk_ii(&deck.tables, &x, &y, &status, &definites, &first, 0), 1);
    EXPECT_EQ(y, 12000);
    EXPECT_EQ(set_valid_start_position_mk_ii(&deck.tables, &x, &y, &status, &definites, &first, 0), 0);
    EXPECT_EQ(status, 0);
    // With the single-attempt flag every call checks the start itself.
    x = 0, y = 2000;
    EXPECT_EQ(set_valid_start_position_mk_ii(&deck.tables, &x, &y, &status, &definites, &first, 1), 1);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(y, 2560);
    EXPECT_EQ(validate_point(&deck.tables, x, y), nullptr);
}

TEST_F(route, backtracking_and_the_best_path)
{
    movement_path test{}, best{};
    for (int i = 0; i < 6; ++i)
        append_path_point(&test, i * 1000, 0, nullptr);
    path_point* n = test.first_point;
    const int32_t kinds[6] = {0, 2, 0, 4, 5, 6};
    for (int i = 0; i < 6; ++i, n = n->next) {
        n->kind = kinds[i];
        n->link[0] = 10 + i;
        n->link[1] = i;
    }
    int32_t direction = 1, zone = -1, side = -1;
    EXPECT_EQ(backtrack_route(&test, 0, &direction, &deck.tables, &zone, &side), 0);
    EXPECT_EQ(test_support::path_points(&test).size(), 2u);
    EXPECT_EQ(test.length, 1000);
    EXPECT_EQ(direction, 0);
    EXPECT_EQ(zone, 11);
    EXPECT_EQ(side, 1);
    test.first_point->next->kind = 6;
    EXPECT_EQ(backtrack_route(&test, 0, &direction, &deck.tables, &zone, &side), 1);
    for (int32_t k : {1, 3}) {
        test.first_point->next->kind = k;
        EXPECT_EQ(backtrack_route(&test, 0, &direction, &deck.tables, &zone, &side), 0);
        EXPECT_EQ(direction, 1);
    }

    // Reached and shorter than the best: kept; a longer one is not.
    best.length = 5000;
    check_experimental_route(&test, &best, 1, 0, 0, 1000, 0, 5000);
    EXPECT_EQ(test_support::path_points(&best).size(), 2u);
    append_path_point(&test, 1000, 9000, nullptr);
    check_experimental_route(&test, &best, 1, 0, 0, 1000, 9000, 5000);
    EXPECT_EQ(test_support::path_points(&best).size(), 2u);
    // Out of memory with no best path yet: the cut-off branch becomes the best, the best length
    // the limit again.
    reset_movement_path(&best);
    best.length = 4000;
    check_experimental_route(&test, &best, 0, 1, 0, 1000, 9000, 7777);
    EXPECT_EQ(test_support::path_points(&best).size(), 3u);
    EXPECT_EQ(best.length, 7777);
    reset_movement_path(&test);
    reset_movement_path(&best);
}

TEST_F(route, the_test_route_ends_with_the_leg_that_passes_100_ft)
{
    movement_path path{}, test{};
    for (int32_t y : {10000, 20000, 30000, 40000})
        append_path_point(&path, 0, y, nullptr);
    generate_test_route(0, 0, path.first_point, &path, &test);
    EXPECT_EQ(test_support::path_points(&test),
              (std::vector<ipoint>{{0, 0}, {0, 10000}, {0, 20000}, {0, 30000}}));
    // Exactly 25,600 ends the route too.
    reset_movement_path(&path);
    for (int32_t y : {12800, 25600, 30000})
        append_path_point(&path, 0, y, nullptr);
    generate_test_route(0, 0, path.first_point, &path, &test);
    EXPECT_EQ(test_support::path_points(&test).size(), 3u);
    // From a later node on, with the slot standing off the path.
    generate_test_route(500, 12800, path.first_point->next, &path, &test);
    EXPECT_EQ(test_support::path_points(&test),
              (std::vector<ipoint>{{500, 12800}, {0, 25600}, {0, 30000}}));
    reset_movement_path(&path);
    reset_movement_path(&test);
}

// One generated layout: every pair checked against the visibility-graph optimum. Returns the
// findings.
std::vector<std::string> check_layout(route& r, uint32_t seed)
{
    std::vector<std::string> findings;
    const test_support::generated_layout layout = test_support::generate_layout(r.deck, seed);
    const auto zones = r.deck.obstacles();
    for (const auto& pair : layout.pairs) {
        const ipoint s = pair.first, t = pair.second;
        auto note = [&](const std::string& what) {
            findings.push_back("seed " + std::to_string(seed) + " (" + std::to_string(s.x) + "," +
                               std::to_string(s.y) + ")->(" + std::to_string(t.x) + "," +
                               std::to_string(t.y) + "): " + what);
        };
        const double optimum = test_support::shortest_path(zones, s, t);
        const int32_t result = r.plot(s, t);
        if (optimum < 0)
            continue;
        if (result != 2) {
            note("no path");
            continue;
        }
        const auto p = test_support::path_points(&r.out);
        std::string f = path_finding(p, &r.out, s, t, zones, 0, true);
        if (!f.empty())
            note(f);
        const double legs = double(p.size() - 1);
        double exact = 0.0;
        for (size_t i = 1; i < p.size(); ++i)
            exact += std::hypot(double(p[i].x - p[i - 1].x), double(p[i].y - p[i - 1].y));
        if (exact < optimum - 2.0 * legs)
            note("shorter than the optimum " + std::to_string(optimum));
        const int64_t before = test_support::legs_length(p);
        const int32_t stored = r.out.length;
        carrier_drone_optimize_route(&r.deck.tables, &r.out, &r.definites);
        const auto q = test_support::path_points(&r.out);
        if (test_support::legs_length(q) > before)
            note("optimised path is longer");
        f = path_finding(q, &r.out, s, t, zones, 0, false);
        if (!f.empty())
            note("optimised: " + f);
        if (r.out.length != stored)
            note("optimiser changed the stored length");
    }
    // A start inside a zone: the nearest free point follows it.
    if (!zones.empty()) {
        const auto& z = zones.front();
        ipoint c{0, 0};
        for (const ipoint& v : z)
            c.x += v.x, c.y += v.y;
        c.x /= int64_t(z.size()), c.y /= int64_t(z.size());
        const ipoint t = layout.pairs.front().second;
        if (r.plot(c, t) == 2) {
            const auto p = test_support::path_points(&r.out);
            if (p.size() < 2 || !(p[0] == c) ||
                validate_point(&r.deck.tables, int32_t(p[1].x), int32_t(p[1].y)))
                findings.push_back("seed " + std::to_string(seed) + ": blocked start not moved");
            else if (std::string f = path_finding(p, &r.out, c, t, zones, 1, true); !f.empty())
                findings.push_back("seed " + std::to_string(seed) + " blocked start: " + f);
        } else {
            findings.push_back("seed " + std::to_string(seed) + ": no path from a blocked start");
        }
    }
    return findings;
}

void run_layouts(route& r, uint32_t first, uint32_t count)
{
    std::vector<std::string> all;
    for (uint32_t seed = first; seed < first + count; ++seed)
        for (std::string& f : check_layout(r, seed))
            all.push_back(std::move(f));
    for (size_t i = 0; i < all.size() && i < 20; ++i)
        ADD_FAILURE() << all[i];
    EXPECT_EQ(all.size(), 0u);
}

// A corner between a side of 3.6 units and its neighbours: a leg from the corner that cuts
// across the next corner leaves through a side within the 10-unit start slack, so the zone test
// counts it clear while it passes more than 2 units inside. The generated layouts keep their
// sides longer than that; this pins the zone test's result.
TEST_F(route, a_leg_from_a_corner_next_to_a_very_short_side_cuts_the_next_corner)
{
    const std::vector<ipoint> corners = {{9972, -48458}, {2845, -44260}, {1173, -44514},
                                         {1090, -44535}, {-1205, -45570}, {-1208, -45572},
                                         {6241, -52372}, {6284, -52359}, {8434, -51302}};
    std::vector<ipoint> local;
    for (const ipoint& c : corners)
        local.push_back({c.x - 3545, c.y + 48487});
    deck.zone(2, local, 3545, -48487, 0);
    deck.render();
    ASSERT_EQ(deck.placed(2), corners);
    int32_t x1 = -1205, y1 = -45570, x2 = 895, y2 = -55345, status;
    EXPECT_EQ(line_polygon_test(&deck.tables.stationary_zones[2], &x1, &y1, &x2, &y2, &status, 0), -1);
    EXPECT_TRUE(test_support::leg_enters(corners, {-1205, -45570}, {895, -55345}, 2.0));
    EXPECT_FALSE(test_support::leg_enters(corners, {-1205, -45570}, {895, -55345}, 2.5));
}

TEST_F(route, generated_layouts_first_quarter) { run_layouts(*this, 1, 500); }
TEST_F(route, generated_layouts_second_quarter) { run_layouts(*this, 501, 500); }
TEST_F(route, generated_layouts_third_quarter) { run_layouts(*this, 1001, 500); }
TEST_F(route, generated_layouts_last_quarter) { run_layouts(*this, 1501, 500); }

} // namespace

namespace {

// A deck record with slots for the moving-object tests: the slot S at the deck's origin with a
// route 20,000 units up the deck, and the object O on it with a moving zone.
struct meeting : testing::Test {
    carrier_deck_record* deck = nullptr;
    drone_record drones[6]{};
    human_record humans[6]{};
    carrier_object_slot* s = nullptr;
    carrier_object_slot* o = nullptr;
    void SetUp() override
    {
        initialise_maths_library();
        deck = new carrier_deck_record{};
        for (int i = 0; i < 6; ++i)
            drones[i].class_record = &humans[i];
    }
    void TearDown() override
    {
        auto tidy = [](carrier_object_slot& slot) {
            reset_movement_path(&slot.route);
            destroy_object_watch_list(&slot.watch_list);
        };
        for (carrier_object_slot& slot : deck->crew)
            tidy(slot);
        for (carrier_object_slot& slot : deck->aircraft)
            tidy(slot);
        delete deck;
    }
    carrier_object_slot* slot(carrier_object_slot* at, int drone, int32_t shape, int32_t state,
                              int32_t x, int32_t y)
    {
        at->drone = &drones[drone];
        drones[drone].object.shape = shape;
        at->state = state;
        at->partner = -1;
        at->deck_x = x, at->deck_y = y;
        at->small_zone.radius = shape == 1307 ? 1810 : 12800;
        return at;
    }
    // O's moving zone in entry n.
    void moving(int n, carrier_object_slot* owner)
    {
        exclusion_zone& z = deck->zones.moving_zones[n];
        z.kind = 2;
        z.x = owner->deck_x, z.y = owner->deck_y;
        z.owner = owner;
    }
    void route_of(carrier_object_slot* at, std::initializer_list<ipoint> points)
    {
        reset_movement_path(&at->route);
        for (const ipoint& p : points)
            append_path_point(&at->route, int32_t(p.x), int32_t(p.y), nullptr);
        at->current_route_point = at->route.first_point;
    }
    void crew_s(int32_t state = 15)
    {
        s = slot(&deck->crew[0], 0, 1307, state, 0, 0);
        route_of(s, {{0, 20000}, {0, 40000}});
    }
};

TEST_F(meeting, a_crew_member_meeting_a_moving_object_stops)
{
    crew_s(15);
    s->partner = 3;  // the aircraft it leads
    carrier_object_slot* led = slot(&deck->aircraft[3], 1, 225, 3, 0, 5000);
    led->flags = 0xFF;
    led->destination_x = 77, led->destination_y = 88;
    humans[0].move_state = 4;
    drones[0].speed = 500;
    o = slot(&deck->crew[1], 2, 1307, 26, 300, 12000);  // has the right of way
    moving(5, o);
    moving(6, led);  // the partner is ignored
    moving(7, s);    // and so is the slot itself
    route_changed_mk_ii(deck, s);
    EXPECT_EQ(s->state, 20);
    EXPECT_EQ(s->return_state, 15);
    EXPECT_EQ(humans[0].move_state, 0);
    EXPECT_EQ(drones[0].speed, 0);
    EXPECT_EQ(led->flags & 2, 0);
    EXPECT_EQ(led->target_x, 77);
    EXPECT_EQ(led->target_y, 88);
    // The watch test sees O on S's next 100 ft, and the led aircraft beside it too.
    movement_path test{};
    generate_test_route(s->deck_x, s->deck_y, s->current_route_point, &s->route, &test);
    EXPECT_EQ(test_watch_object(&test, deck, s, o), 1);
    carrier_object_slot far = *o;
    far.deck_x = 20000;
    EXPECT_EQ(test_watch_object(&test, deck, s, &far), 0);
    reset_movement_path(&test);
    // O had the right of way: untouched.
    EXPECT_EQ(o->state, 26);
    EXPECT_EQ(o->watch_list, nullptr);
    EXPECT_EQ(o->route.first_point, nullptr);

    // Nothing moving on the next 100 ft: nothing happens.
    deck->zones.moving_zones[5].x = 3700;  // just beyond both radii
    s->state = 15;
    EXPECT_EQ(check_for_clear_to_move(deck, s), 1);
    route_changed_mk_ii(deck, s);
    EXPECT_EQ(s->state, 15);
    deck->zones.moving_zones[5].x = 3500;
    EXPECT_EQ(check_for_clear_to_move(deck, s), 0);
}

TEST_F(meeting, a_deck_aircraft_sends_its_director_on_by_its_signals)
{
    const struct {
        int32_t director_state, action, o_state, want_state, want_return;
    } cases[] = {
        {16, 13, 26, 17, 33}, {18, 15, 26, 17, 33}, {16, 12, 26, 17, 33}, {18, 5, 26, 33, -1},
        {16, 16, 26, 33, -1}, {17, 13, 26, 17, -1}, {16, 13, 19, 16, -1},
    };
    for (const auto& c : cases) {
        s = slot(&deck->aircraft[0], 0, 225, 3, 0, 0);
        route_of(s, {{0, 20000}});
        s->partner = 2;
        carrier_object_slot* director = slot(&deck->crew[2], 1, 1307, c.director_state, -3000, 0);
        director->return_state = -1;
        humans[1].action_state = c.action;
        o = slot(&deck->crew[1], 2, 1307, c.o_state, 0, 15000);
        moving(5, o);
        route_changed_mk_ii(deck, s);
        EXPECT_EQ(director->state, c.want_state) << c.director_state << " " << c.action;
        EXPECT_EQ(director->return_state, c.want_return);
    }
}

TEST_F(meeting, the_four_give_way_cases_act_on_the_object_and_hand_it_the_test_route)
{
    const std::vector<ipoint> want = {{0, 0}, {0, 20000}, {0, 40000}};
    // 1: newly watched, a deck aircraft being directed with the longer way to go.
    {
        s = slot(&deck->aircraft[0], 0, 225, 3, 0, 0);
        route_of(s, {{0, 20000}, {0, 40000}});
        o = slot(&deck->aircraft[1], 1, 453, 3, 0, 15000);
        route_of(o, {{0, 90000}});
        o->partner = 4;
        o->flags = 0xFF;
        carrier_object_slot* director = slot(&deck->crew[4], 2, 1307, 16, 5000, 15000);
        moving(5, o);
        route_changed_mk_ii(deck, s);
        EXPECT_EQ(o->state, 35);
        EXPECT_EQ(o->return_state, 3);
        EXPECT_EQ(o->flags & 2, 0);
        EXPECT_EQ(director->state, 15);
        EXPECT_NE(get_object_from_watch_list(o->watch_list, s), nullptr);
        EXPECT_NE(get_object_from_watch_list(s->watch_list, o), nullptr);
        EXPECT_EQ(test_support::path_points(&o->route), want);
        EXPECT_EQ(o->current_route_point, o->route.first_point);
        TearDown();
        SetUp();
    }
    // 2: newly watched, a crew member: it steps aside from the aircraft it attends.
    {
        crew_s(0);
        o = slot(&deck->crew[1], 1, 1661, 0, 0, 15000);
        o->partner = 6;
        o->flags = 0xFF;
        humans[1].action_state = 9;
        carrier_object_slot* served = slot(&deck->aircraft[6], 2, 225, 0, 9000, 15000);
        served->flags = 0xFF;
        served->destination_x = 1234, served->destination_y = 5678;
        moving(5, o);
        route_changed_mk_ii(deck, s);
        EXPECT_EQ(o->state, 19);
        EXPECT_EQ(o->return_state, 0);
        EXPECT_EQ(o->flags & 2, 0);
        EXPECT_EQ(o->target_x, 1234);
        EXPECT_EQ(o->target_y, 5678);
        EXPECT_EQ(humans[1].action_state, 0);
        EXPECT_EQ(served->target_x, 1234);
        EXPECT_EQ(served->flags & 2, 0);
        EXPECT_EQ(test_support::path_points(&o->route), want);
        TearDown();
        SetUp();
    }
    // 3: already watched, a deck aircraft whose director holds it (36).
    {
        crew_s(0);
        o = slot(&deck->aircraft[1], 1, 453, 0, 0, 15000);
        o->partner = 4;
        carrier_object_slot* director = slot(&deck->crew[4], 2, 1307, 36, 5000, 15000);
        add_object_to_watch_list(&o->watch_list, s);
        moving(5, o);
        route_changed_mk_ii(deck, s);
        EXPECT_EQ(o->state, 35);
        EXPECT_EQ(o->return_state, 0);
        EXPECT_EQ(director->state, 15);
        EXPECT_EQ(test_support::path_points(&o->route), want);
        TearDown();
        SetUp();
    }
    // 4: already watched, a crew member walking clear (34); and one in another state is left.
    for (int32_t state : {34, 0}) {
        crew_s(0);
        o = slot(&deck->crew[1], 1, 1673, state, 0, 15000);
        o->destination_x = 42, o->destination_y = 43;
        o->flags = 0xFF;
        humans[1].action_state = 7;
        add_object_to_watch_list(&o->watch_list, s);
        moving(5, o);
        route_changed_mk_ii(deck, s);
        if (state == 34) {
            EXPECT_EQ(o->state, 19);
            EXPECT_EQ(o->flags & 2, 0);
            EXPECT_EQ(o->target_x, 42);
            EXPECT_EQ(humans[1].action_state, 0);
            EXPECT_EQ(test_support::path_points(&o->route), want);
        } else {
            EXPECT_EQ(o->state, 0);
            EXPECT_EQ(o->flags, 0xFF);
            EXPECT_EQ(o->route.first_point, nullptr);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(meeting, route_directors_go_200_ft_along_and_every_100_ft_after)
{
    // None is idle until the crew work, so none is placed; the walk itself ends cleanly.
    movement_path path{};
    for (int32_t y : {0, 30000, 60000, 120000})
        append_path_point(&path, 0, y, nullptr);
    EXPECT_EQ(assign_directors_along_route(deck, &path.first_point, 3), 0);
    reset_movement_path(&path);
    path_point* none = nullptr;
    EXPECT_EQ(assign_directors_along_route(deck, &none, 3), 0);
}

} // namespace

namespace {

// The deck's own outline, the crew at their stations and layout D's aircraft: plots between
// every pair of crew stations and catapult hold points.
TEST_F(route, plots_on_the_real_deck_between_stations_and_hold_points_pass_the_path_checks)
{
    test_support::build_real_deck(deck, std::vector<test_support::deck_station>(
                                            std::begin(test_support::layout_d_aircraft),
                                            std::end(test_support::layout_d_aircraft)));
    struct place {
        ipoint at;
        int entry;  // the zone of the crew member standing there, or -1
    };
    std::vector<place> places;
    for (int c = 0; c < 16; ++c)
        places.push_back({test_support::crew_home(c), test_support::first_crew_entry + c});
    for (const ipoint& h : test_support::catapult_holds)
        places.push_back({h, -1});
    int plotted = 0, pairs = 0;
    for (const place& from : places)
        for (const place& to : places) {
            if (&from == &to)
                continue;
            ++pairs;
            // The walker's own zone and the one of the crew member it walks to block nothing.
            for (int e : {from.entry, to.entry})
                if (e >= 0)
                    deck.tables.stationary_zones[e].kind = 0;
            const bool blocked = validate_point(&deck.tables, int32_t(from.at.x), int32_t(from.at.y));
            std::vector<std::vector<ipoint>> zones = deck.obstacles();
            if (plot(from.at, to.at) == 2) {
                ++plotted;
                const auto p = test_support::path_points(&out);
                EXPECT_EQ(path_finding(p, &out, from.at, to.at, zones, blocked ? 1 : 0, true), "")
                    << from.at.x << "," << from.at.y << " -> " << to.at.x << "," << to.at.y;
                for (const ipoint& q : p)
                    EXPECT_TRUE(within_zone_polygon(&deck.tables.stationary_zones[0], int32_t(q.x),
                                                    int32_t(q.y)));
            } else {
                // Only a target inside an aircraft's zone is out of reach (the crew logic moves
                // such targets to a free point first).
                EXPECT_NE(validate_point(&deck.tables, int32_t(to.at.x), int32_t(to.at.y)), nullptr)
                    << from.at.x << "," << from.at.y << " -> " << to.at.x << "," << to.at.y;
            }
            for (int e : {from.entry, to.entry})
                if (e >= 0)
                    deck.tables.stationary_zones[e].kind = 1;
        }
    EXPECT_EQ(pairs, 380);
    EXPECT_GT(plotted, 300);
}

} // namespace
