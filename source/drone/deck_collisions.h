// source/drone/deck_collisions.h
#pragma once
#include <cstdint>

#include "library/3dvisual/clip3d.h"
#include "source/drone/deck_zones.h"

namespace skarn {

struct carrier_deck_record;

// The deck's fixed areas, deck units: the whole flight deck (a keep-in zone), the angled
// landing area and the same grown by 20 ft.
extern exclusion_zone carrier_deck_zone;
extern exclusion_zone landing_zone;
extern exclusion_zone expanded_landing_zone;

// An aircraft's outline in its own axes, the island's points and one blast deflector point
// per catapult in deck axes.
extern const int32_t plane_collision_points[6][2];
extern const int32_t island_collision_points[4][2];
extern const int32_t JBD_points[4][2];

// First carrier step: the five zones rebuilt and entered in the zone tables, and the deck
// outline's ten polygons installed in the deck record.
void initialise_carrier_zones(int32_t carrier);
exclusion_zone* get_carrier_deck_zone();
exclusion_zone* get_expanded_landing_zone();

// While the player stands on the deck: the player's aircraft against the deck aircraft, the
// island and the raised blast deflectors. Each test returns 1 on a hit.
void handle_those_collisions(carrier_deck_record* deck);
int32_t do_the_polygon_point_test(carrier_deck_record* deck, int32_t slot);
int32_t do_the_island_check(carrier_deck_record* deck);
int32_t blast_deflector_test(carrier_deck_record* deck);
// A hit on an aircraft slot, or -1 for the island or a deflector: with the invincibility
// options the other aircraft is destroyed, otherwise the flight ends once as a collision.
void handle_that_collision_right_now(carrier_deck_record* deck, int32_t slot);

// An outline of six points turned by a heading in whole degrees and moved to a deck position.
void rotate_collision_outline(const int32_t points[6][2], binary_angle heading, int32_t x, int32_t y,
                              int32_t out[6][2]);

// The deck outline as one 18-point polygon with each edge's line, for a crossing-number test.
struct deck_polygon_point {
    double x, y;
    double gradient, intercept;     // of the edge to the next point; both 0 for an upright edge
};
constexpr int deck_polygon_points = 18;
// Installs the ten outline polygons in the deck record's vertex nodes and fills the table.
void set_up_deck_polygon(carrier_deck_record* deck, deck_polygon_point points[deck_polygon_points]);
void rotate_deck_polygon(deck_polygon_point* points, double angle, int count);
void calculate_gradient_intercept_deck_polygon(deck_polygon_point points[deck_polygon_points]);
int check_test_point_in_polygon(const deck_polygon_point points[deck_polygon_points], double x, double y);
// The first node of outline polygon 1-10 in the deck record.
const vertex_record* get_deck_outline_polygon(const carrier_deck_record* deck, int32_t polygon);

} // namespace skarn
