// tests/source/drone/deck_collisions_test.cpp
#include "source/drone/deck_collisions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/2dvisual/poly2d.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/avionics.h"
#include "source/drone/steam.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/weapons/weapons.h"
#include "tests/support/carrier_deck_setup.h"

using namespace skarn;
using test_support::degrees;

namespace {

// Places the player beside parked aircraft, a deflector and the island, and checks which hits are
// found and what follows from them; it also checks the deck's zones and compares its outline
// polygons with independent geometry. player_at derives the player's heading from the ship's, so a
// test that turns the ship must do that first. handle_those_collisions leaves its verdict in
// globals such as die_flag and collision_object, which keep the last hit until SetUp clears them.
struct collisions : test_support::carrier_deck_fixture {
    carrier_deck_record& deck = carrier_contents;
    void SetUp() override
    {
        carrier_deck_fixture::SetUp();
        initialise_die_flag();
        collision_object = 0;
        stop_me = 0;
        invincible = invulnerable = no_crashes = 0;
        carrier_accident = 0;
        initialise_carrier_zones(0);
    }
    // The player's deck place and its heading relative to the ship.
    void player_at(int32_t x, int32_t y, double relative_heading = 0)
    {
        user_drone_carrier_data.deck_x = x;
        user_drone_carrier_data.deck_y = y;
        cockpit_display_values.heading = carrier->heading + degrees(relative_heading);
    }
};

// The x at which the player's left wing point (-3584, -2048) stands the distance off a parked
// aircraft's right wing point (3584, -2048), both headed as the ship, as the outlines turn.
int32_t wing_to_wing(int32_t distance)
{
    // Solves for x: the parked wing point, plus the x part of the distance, less the player's own
    // wing offset. With dy at 0, a distance of 3584 gives 3584 + 3584 + 3584 = 10752. Rounding
    // down keeps the gap from exceeding the distance asked for.
    int32_t outline[6][2];
    rotate_collision_outline(plane_collision_points, 0, 0, 0, outline);
    const double dy = outline[2][1] - outline[3][1];     // the turn's rounding may part them by a unit
    return outline[2][0] - outline[3][0] + static_cast<int32_t>(std::floor(std::sqrt(double(distance) * distance - dy * dy)));
}

} // namespace

TEST_F(collisions, fourteen_feet_from_a_parked_aircraft_is_a_collision_and_14_1_is_not)
{
    put_aircraft(0, other_task);
    // 3584 units is 14 ft and still a hit; 3610 is about 14.1 ft. The miss comes first because
    // nothing is cleared between the cases, and the hit's die_flag would remain.
    struct { int32_t distance, die, object; } cases[] = {{3610, 0, 0}, {3584, 2, 1250}};
    for (auto& c : cases) {
        player_at(wing_to_wing(c.distance), 0);
        handle_those_collisions(&deck);
        EXPECT_EQ(die_flag, c.die) << c.distance;
        EXPECT_EQ(collision_object, c.object) << c.distance;
    }
}

TEST_F(collisions, the_players_outline_turns_by_its_heading_relative_to_the_ship)
{
    carrier->heading = degrees(90);
    put_aircraft(0, other_task);
    // Touching in deck axes: the player headed as the ship.
    player_at(wing_to_wing(3000), 0, 0);
    EXPECT_EQ(do_the_polygon_point_test(&deck, 0), 1);
    // Clear in deck axes, but touching were the outline turned by the world heading of 90.
    player_at(12728, 0, 0);
    EXPECT_EQ(do_the_polygon_point_test(&deck, 0), 0);
    int32_t turned[6][2];
    rotate_collision_outline(plane_collision_points, degrees(90), 12728, 0, turned);
    int32_t parked[6][2];
    rotate_collision_outline(plane_collision_points, 0, 0, 0, parked);
    // Confirms that this place tells the two headings apart. Headed as the ship, the facing wing
    // points are about 12728 - 7168 = 5560 apart, but turned by 90 degrees some pair comes within
    // 3584, so the 0 above shows that the relative heading was used.
    double nearest = 1e9;
    for (auto& p : turned)
        for (auto& a : parked)
            nearest = std::min(nearest, std::hypot(p[0] - a[0], p[1] - a[1]));
    EXPECT_LE(nearest, 3584);
}

TEST_F(collisions, a_raised_deflector_is_a_hit_and_a_lowered_one_is_safe)
{
    player_at(JBD_points[1][0], JBD_points[1][1] - 6000);
    for (int32_t up : {0, 1}) {
        // up is both the setting and the expected answer. The loop ends with the deflector raised,
        // so the call after it meets a hit.
        deck.catapults[1].deflector_up = up;
        EXPECT_EQ(blast_deflector_test(&deck), up);
    }
    handle_those_collisions(&deck);
    EXPECT_EQ(die_flag, 2);
}

TEST_F(collisions, with_invincibility_the_other_aircraft_explodes_and_the_island_does_nothing)
{
    // Two ways for the player to be spared, expected to act alike: invincible with invulnerable,
    // or no_crashes alone.
    struct { int32_t invincible, invulnerable, no_crashes; } options[] = {{1, 1, 0}, {0, 0, 1}};
    for (auto& o : options) {
        invincible = o.invincible, invulnerable = o.invulnerable, no_crashes = o.no_crashes;
        carrier_accident = 0;
        drone_record* a = put_aircraft(0, other_task);
        a->position.z = 20000;
        player_at(wing_to_wing(3000), 0);
        handle_those_collisions(&deck);
        EXPECT_NE(a->dead, 0);
        EXPECT_EQ(a->position.z, 20000 - 7680);
        EXPECT_EQ(carrier_accident, 1);
        EXPECT_EQ(die_flag, 0);
        // With the aircraft gone, only the island is left to hit. The direct check answers 1,
        // which proves the contact, so the unchanged flags afterwards are due to the options and
        // not to a miss.
        deck.aircraft[0].drone = nullptr;
        player_at(island_collision_points[1][0] - 4000, island_collision_points[1][1]);
        EXPECT_EQ(do_the_island_check(&deck), 1);
        handle_those_collisions(&deck);
        EXPECT_EQ(die_flag, 0);
        EXPECT_EQ(collision_object, 0);
    }
}

TEST_F(collisions, only_the_first_collision_of_a_flight_is_reported)
{
    player_at(island_collision_points[0][0] - 3000, island_collision_points[0][1]);
    handle_those_collisions(&deck);
    EXPECT_EQ(die_flag, 2);
    EXPECT_EQ(collision_object, 1250);
    // die_flag is left at 2 and only the object is cleared, so an object still at 0 after the next
    // collision shows that it was not reported again.
    collision_object = 0;
    handle_that_collision_right_now(&deck, -1);
    EXPECT_EQ(collision_object, 0);
    EXPECT_EQ(stop_me, 1);
}

TEST_F(collisions, the_five_zones_are_built_and_entered)
{
    EXPECT_EQ(carrier_deck_zone.kind, 1);
    EXPECT_EQ(carrier_deck_zone.boundary_flag, 1);
    EXPECT_EQ(landing_zone.boundary_flag, 0);
    // The small and large zones have separate tables. The ship's deck is entry 0 in both, while
    // the player is entry 1 with a different zone in each.
    EXPECT_EQ(deck.zones.small_zone_table[0], &carrier_deck_zone);
    EXPECT_EQ(deck.zones.zone_table[0], &carrier_deck_zone);
    EXPECT_EQ(deck.zones.small_zone_table[1], &user_drone_carrier_data.small_zone);
    EXPECT_EQ(deck.zones.zone_table[1], &user_drone_carrier_data.large_zone);
    EXPECT_EQ(user_drone_carrier_data.large_zone.radius, 31488);
    EXPECT_EQ(user_drone_carrier_data.small_zone.owner, &user_drone_carrier_data);
    EXPECT_EQ(get_expanded_landing_zone(), &expanded_landing_zone);
    EXPECT_EQ(get_carrier_deck_zone(), &carrier_deck_zone);
    int32_t vertices = 0;
    for (zone_vertex* v = carrier_deck_zone.first_vertex; v; v = v->next)
        ++vertices;
    EXPECT_EQ(vertices, 24);
    EXPECT_TRUE(within_zone_polygon(&landing_zone, -10000, -30000));
    EXPECT_FALSE(within_zone_polygon(&landing_zone, 20000, 0));
}

// ---- The deck outline ------------------------------------------------------------------------------

namespace {

std::vector<std::array<int32_t, 2>> polygon(int32_t p)
{
    std::vector<std::array<int32_t, 2>> v;
    for (const vertex_record* n = get_deck_outline_polygon(&carrier_contents, p); n; n = n->next)
        v.push_back({n->x, n->y});
    return v;
}

// Crossing number along a ray to +x; points on an edge are left out by the caller.
bool crossing_inside(const std::vector<std::array<int32_t, 2>>& v, double x, double y)
{
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const double xi = v[i][0], yi = v[i][1], xj = v[j][0], yj = v[j][1];
        // An end exactly at y counts as below it. Where the outline passes through a corner on the
        // ray, just one of the two edges is therefore counted, and a level edge is skipped, which
        // also keeps yj - yi from being zero.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

bool on_an_edge(const std::vector<std::array<int32_t, 2>>& v, int64_t x, int64_t y)
{
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        // The cross product is small along the whole endless line through both ends, so the box
        // test below limits it to the edge. The box is widened by 1 because a level or upright
        // edge has no extent across its own direction.
        const int64_t cross = (v[i][0] - v[j][0]) * (y - v[j][1]) - (v[i][1] - v[j][1]) * (x - v[j][0]);
        if (std::llabs(cross) <= 256LL * 400000)   // within about a unit of the line
            if (x >= std::min(v[i][0], v[j][0]) - 1 && x <= std::max(v[i][0], v[j][0]) + 1 &&
                y >= std::min(v[i][1], v[j][1]) - 1 && y <= std::max(v[i][1], v[j][1]) + 1)
                return true;
    }
    return false;
}

bool on_deck_surface(int32_t x, int32_t y)
{
    // Polygons are numbered from 1, and those above 7 do not count as surface.
    for (int32_t p = 1; p <= 7; ++p)
        if (point_inside_polygon(get_deck_outline_polygon(&carrier_contents, p), x, y))
            return true;
    return false;
}

} // namespace

TEST_F(collisions, the_ten_outline_polygons_are_convex_clockwise_and_agree_with_a_crossing_test_on_a_foot_grid)
{
    for (int32_t p = 1; p <= deck_outline_polygons; ++p) {
        auto v = polygon(p);
        ASSERT_EQ(static_cast<int32_t>(v.size()), deck_outline_polygon_sizes[p - 1]);
        if (v.size() >= 3) {
            for (size_t i = 0; i < v.size(); ++i) {
                auto& a = v[i];
                auto& b = v[(i + 1) % v.size()];
                auto& c = v[(i + 2) % v.size()];
                // For two edges in a row a right turn is negative: 0, 1 followed by 1, 0 gives -1.
                // Zero lets a corner lie on a straight line. The product needs 64 bits, as two
                // lengths of 100000 units already give 10^10.
                const int64_t turn = int64_t(b[0] - a[0]) * (c[1] - b[1]) - int64_t(b[1] - a[1]) * (c[0] - b[0]);
                EXPECT_LE(turn, 0) << "polygon " << p << " corner " << i + 1;   // clockwise and convex
            }
        }
        int32_t lo_x = INT32_MAX, hi_x = INT32_MIN, lo_y = INT32_MAX, hi_y = INT32_MIN;
        for (auto& q : v)
            lo_x = std::min(lo_x, q[0]), hi_x = std::max(hi_x, q[0]), lo_y = std::min(lo_y, q[1]), hi_y = std::max(hi_y, q[1]);
        int32_t disagreements = 0, checked = 0;
        // The grid reaches 10 ft beyond the polygon on each side, so that outside points are
        // compared too, in steps of 1 ft.
        for (int32_t x = lo_x - 2560; x <= hi_x + 2560; x += 256)
            for (int32_t y = lo_y - 2560; y <= hi_y + 2560; y += 256) {
                if (on_an_edge(v, x, y))
                    continue;
                ++checked;
                if ((point_inside_polygon(get_deck_outline_polygon(&carrier_contents, p), x, y) != 0) != crossing_inside(v, x, y))
                    ++disagreements;
            }
        EXPECT_EQ(disagreements, 0) << "polygon " << p << " of " << checked << " points";
    }
}

TEST_F(collisions, every_crew_station_catapult_point_lift_and_the_deck_start_lie_on_the_deck)
{
    // Station positions come in feet and are scaled by 256, as is the deck start; the catapult and
    // lift records are already in deck units.
    std::vector<std::array<int32_t, 2>> points = {{-103 * 256, -330 * 256}};
    for (int32_t i = 0; i < 16; ++i)
        points.push_back({set_bloke_X_position(i) * 256, set_bloke_Y_position(i) * 256});
    for (const catapult_record& c : deck.catapults) {
        points.push_back({c.launch_x, c.launch_y});
        points.push_back({c.hold_x, c.hold_y});
        points.push_back({c.crew_x, c.crew_y});
    }
    for (auto& l : lift_positions)
        points.push_back({l[0], l[1]});
    for (auto& p : points)
        EXPECT_TRUE(on_deck_surface(p[0], p[1])) << p[0] << "," << p[1];
}

TEST_F(collisions, the_18_point_outline_counts_crossings)
{
    deck_polygon_point outline[deck_polygon_points];
    set_up_deck_polygon(&deck, outline);
    EXPECT_TRUE(check_test_point_in_polygon(outline, 0, 0));
    EXPECT_TRUE(check_test_point_in_polygon(outline, 0, 130000));
    EXPECT_FALSE(check_test_point_in_polygon(outline, 40000, 0));
    EXPECT_FALSE(check_test_point_in_polygon(outline, 0, 140000));
    rotate_deck_polygon(outline, 3.14159265358979, deck_polygon_points);
    // The gradients and intercepts describe the lines before the turn, so they are worked out
    // again before the next crossing test. Half a turn takes 0, 130000 to 0, -130000, and the
    // first corner's x from 29824 to -29824.
    calculate_gradient_intercept_deck_polygon(outline);
    EXPECT_TRUE(check_test_point_in_polygon(outline, 0, -130000));
    EXPECT_NEAR(outline[0].x, -29824, 1e-6);
}
