// source/drone/deck_collisions.cpp
#include "source/drone/deck_collisions.h"

#include <cmath>

#include "library/3dvisual/mobile.h"
#include "library/3dvisual/smoke.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/avionics.h"
#include "source/drone/carrier_control.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/steam.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Detects when the player's aircraft touches something on the carrier deck and decides what
// follows. The set-up routine builds the zones in ship coordinates and publishes them through the
// carrier's tables. The collision step then turns the player's six-point outline by its heading
// relative to the ship, measures it against deck aircraft, island and raised deflectors, and
// passes hits to one handler, which either destroys the other aircraft or ends the player's run. A
// separate group keeps a deck polygon whose edge slopes must be computed before a point is tested
// against it.
exclusion_zone carrier_deck_zone;
exclusion_zone landing_zone;
exclusion_zone expanded_landing_zone;

const int32_t plane_collision_points[6][2] = {{0, 5120}, {0, 1024}, {3584, -2048}, {-3584, -2048}, {1280, -6144}, {-1280, -6144}};
const int32_t island_collision_points[4][2] = {{23552, -33792}, {23552, -38656}, {24064, -43008}, {24960, -49792}};
// Indexed by catapult number, in step with deck->catapults, so the order must not change.
const int32_t JBD_points[4][2] = {{15488, 34304}, {-2944, 29568}, {-16640, -44928}, {-26240, -57984}};

constexpr int32_t carrier_object = 1250;
constexpr int32_t die_collision = 2;

// The pointer carries no length, so n must match the array. Owner is null for zones fixed to the
// ship and the carrier slot for the player's own.
static void build_zone(exclusion_zone* zone, const int32_t (*points)[2], int n, int32_t kind, int32_t boundary,
                       void* owner)
{
    build_zone_outline(zone, points, n);
    setup_zone_polygon(zone, owner);
    zone->kind = kind;
    zone->boundary_flag = boundary;
}

void initialise_carrier_zones(int32_t)
{
    static const int32_t deck[24][2] = {
        {28160, 55040}, {12800, 74240}, {8960, 135680}, {-8960, 135680}, {-12800, 74240}, {-33280, 49920},
        {-32000, 25600}, {-26880, 10240}, {-28160, -95488}, {-14080, -99840}, {-10240, -133120}, {15360, -128000},
        {15360, -121600}, {21760, -117760}, {24320, -87040}, {28160, -87040}, {28160, -66560}, {25600, -66560},
        {25600, -60160}, {28160, -60160}, {28160, -55040}, {21760, -55040}, {17920, -29440}, {28160, -29440}};
    static const int32_t landing[4][2] = {{15360, -128000}, {-10240, -133120}, {-33280, 49920}, {-12800, 74240}};
    // The landing corners in the same order, pushed outward by 5120 on both axes: {15360, -128000}
    // becomes {20480, -133120}.
    static const int32_t expanded[4][2] = {{20480, -133120}, {-15360, -138240}, {-38400, 55040}, {-7680, 79360}};
    static const int32_t player_small[5][2] = {{1280, 10752}, {-1280, 10752}, {-7680, -5632}, {0, -12800}, {7680, -5632}};
    static const int32_t player_large[5][2] = {
        {3584, 23552}, {-3584, 23552}, {-20480, -13312}, {0, -31488}, {20480, -13312}};

    deck_zone_tables& tables = carrier_contents.zones;
    build_zone(&carrier_deck_zone, deck, 24, 1, 1, nullptr);
    build_zone(&landing_zone, landing, 4, 1, 0, nullptr);
    build_zone(&expanded_landing_zone, expanded, 4, 1, 0, nullptr);
    carrier_object_slot& user = user_drone_carrier_data;
    build_zone(&user.small_zone, player_small, 5, 1, 0, &user);
    // The distance from the origin to the farthest corner, {0, -12800}; change it together with
    // the outline. The large zone follows the same rule with 31488.
    user.small_zone.radius = 12800;
    build_zone(&user.large_zone, player_large, 5, 1, 0, &user);
    user.large_zone.radius = 31488;
    // The tables hold addresses, not copies. Entry 0 is the deck in both tables, entry 1 the
    // player's zone in its small or large form.
    tables.small_zone_table[0] = &carrier_deck_zone;
    tables.zone_table[0] = &carrier_deck_zone;
    tables.small_zone_table[1] = &user.small_zone;
    tables.zone_table[1] = &user.large_zone;

    // This array is dropped on return; what lasts from the call is the vertex list written into
    // carrier_contents.
    deck_polygon_point outline[deck_polygon_points];
    set_up_deck_polygon(&carrier_contents, outline);
}

exclusion_zone* get_carrier_deck_zone() { return &carrier_deck_zone; }
exclusion_zone* get_expanded_landing_zone() { return &expanded_landing_zone; }

void rotate_collision_outline(const int32_t points[6][2], binary_angle heading, int32_t x, int32_t y,
                              int32_t out[6][2])
{
    // Fractions of a degree are dropped. Subtracting from a full turn makes a growing heading
    // swing the nose toward positive x: at 90 degrees the point {0, 5120} lands close to {5120, 0}
    // before the offset is added.
    const int32_t degrees = static_cast<int32_t>(heading / angle_per_degree);
    const float angle = 6.2832f - static_cast<float>(degrees) * 0.01745f;
    const float c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 6; ++i) {
        const float px = static_cast<float>(points[i][0]), py = static_cast<float>(points[i][1]);
        out[i][0] = static_cast<int32_t>(c * px - s * py) + x;
        out[i][1] = static_cast<int32_t>(c * py + s * px) + y;
    }
}

// Stays squared to avoid a root, and in 64 bits because a difference of only 46341 already
// overflows a signed 32-bit square.
static int64_t square_distance(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
    return dx * dx + dy * dy;
}

// The player's outline on the deck, turned by the aircraft's heading relative to the ship.
static void player_outline(const carrier_deck_record* deck, int32_t out[6][2])
{
    const binary_angle carrier_heading = deck->carrier ? deck->carrier->heading : 0u;
    rotate_collision_outline(plane_collision_points, cockpit_display_values.heading - carrier_heading,
                             user_drone_carrier_data.deck_x, user_drone_carrier_data.deck_y, out);
}

// Treats the outlines as point sets: any of the 36 pairs no more than 3584 apart is a hit. An
// empty slot gives 0, but the slot number itself is not range-checked here.
int32_t do_the_polygon_point_test(carrier_deck_record* deck, int32_t slot)
{
    const carrier_object_slot& other = deck->aircraft[slot];
    if (!other.drone)
        return 0;
    int32_t player[6][2], aircraft[6][2];
    player_outline(deck, player);
    rotate_collision_outline(plane_collision_points, other.drone->heading, other.deck_x, other.deck_y, aircraft);
    for (auto& p : player)
        for (auto& a : aircraft)
            if (square_distance(p[0], p[1], a[0], a[1]) <= int64_t{3584} * 3584)
                return 1;
    return 0;
}

int32_t do_the_island_check(carrier_deck_record* deck)
{
    int32_t player[6][2];
    player_outline(deck, player);
    for (auto& p : player)
        for (auto& i : island_collision_points)
            if (square_distance(p[0], p[1], i[0], i[1]) <= int64_t{4992} * 4992)
                return 1;
    return 0;
}

int32_t blast_deflector_test(carrier_deck_record* deck)
{
    int32_t player[6][2];
    player_outline(deck, player);
    for (int c = 0; c < 4; ++c) {
        if (!deck->catapults[c].deflector_up)
            continue;
        // Cheap rejection that loses no hit: the outline reaches about 6276 from its centre, so
        // contact needs a centre distance under roughly 11269.
        if (square_distance(user_drone_carrier_data.deck_x, user_drone_carrier_data.deck_y, JBD_points[c][0],
                            JBD_points[c][1]) > int64_t{12800} * 12800)
            continue;
        for (auto& p : player)
            if (square_distance(p[0], p[1], JBD_points[c][0], JBD_points[c][1]) < int64_t{4993} * 4993)
                return 1;
    }
    return 0;
}

// A slot of -1 stands for a fixed structure, island or deflector. With crashes disabled there is
// then nothing to destroy and the call returns without effect.
void handle_that_collision_right_now(carrier_deck_record* deck, int32_t slot)
{
    if ((invincible && invulnerable) || no_crashes) {
        if (slot < 0 || slot >= deck_aircraft_slots)
            return;
        drone_record* d = deck->aircraft[slot].drone;
        // An aircraft already marked dead is left alone, so a continuing overlap does not explode
        // it again.
        if (!d || d->dead)
            return;
        // Moves the drone itself, and must come before the copy below so that the fireball appears
        // at the shifted position.
        d->position.z -= 7680;
        vec3d at{d->position.x, d->position.y, d->position.z};
        create_fireball_explosion(&at, 0, 0.15f);
        kill_drone(d);
        remove_mobile_object(&d->object);
        carrier_accident = 1;
        return;
    }
    // Latch: several hits can arrive in one step and again in later steps, but only the first one
    // sets the die flag.
    if (stop_me)
        return;
    stop_me = 1;
    // An object recorded earlier is kept; the carrier is only the default.
    if (!collision_object)
        collision_object = carrier_object;
    set_die_flag(die_collision);
}

// Runs a distance check before the costlier outline tests for aircraft and island; the deflector
// test does its own. It does not stop at the first hit, so the handler must tolerate repeated
// calls.
void handle_those_collisions(carrier_deck_record* deck)
{
    const carrier_object_slot& user = user_drone_carrier_data;
    for (int32_t i = 0; i < deck_aircraft_slots; ++i) {
        const carrier_object_slot& a = deck->aircraft[i];
        if (!a.drone || square_distance(user.deck_x, user.deck_y, a.deck_x, a.deck_y) > int64_t{15360} * 15360)
            continue;
        if (do_the_polygon_point_test(deck, i))
            handle_that_collision_right_now(deck, i);
    }
    // The centre lies amid the island points, the farthest being 8576 away. Adding the outline's
    // reach of 6276 and the contact distance of 4992 gives 19844, inside 20480.
    if (square_distance(user.deck_x, user.deck_y, 23552, -42368) <= int64_t{20480} * 20480 && do_the_island_check(deck))
        handle_that_collision_right_now(deck, -1);
    if (blast_deflector_test(deck))
        handle_that_collision_right_now(deck, -1);
}

// ---- The deck outline ----------------------------------------------------------------------------

void set_up_deck_polygon(carrier_deck_record* deck, deck_polygon_point points[deck_polygon_points])
{
    static const int32_t outline[deck_polygon_points][2] = {
        {29824, 53760}, {15360, 73344}, {10400, 136960}, {-10400, 136960}, {-15232, 74480}, {-34176, 51056},
        {-34176, 27904}, {-29312, 10880}, {-29312, -71808}, {-29824, -72320}, {-29824, -95616}, {-16640, -99712},
        {-12560, -134992}, {18592, -130576}, {17408, -122880}, {22272, -118528}, {25504, -90624}, {29824, -90624}};
    // Runs on across polygons, so their vertices sit back to back in deck_outline;
    // get_deck_outline_polygon relies on this layout.
    int node = 0;
    for (int p = 0; p < deck_outline_polygons; ++p)
        for (int k = 0; k < deck_outline_polygon_sizes[p]; ++k, ++node) {
            vertex_record& v = deck->deck_outline[node];
            v = {};
            v.x = deck_outline_points[node][0];
            v.y = deck_outline_points[node][1];
            // Links stay within one polygon and end in null; the last vertex does not point back
            // to the first.
            v.next = k + 1 < deck_outline_polygon_sizes[p] ? &deck->deck_outline[node + 1] : nullptr;
        }
    for (int i = 0; i < deck_polygon_points; ++i)
        points[i] = {static_cast<double>(outline[i][0]), static_cast<double>(outline[i][1]), 0, 0};
    calculate_gradient_intercept_deck_polygon(points);
}

// Polygon numbers start at 1. The start is found by adding the sizes of the earlier polygons, so
// number 3 skips the first two; a number out of range returns null.
const vertex_record* get_deck_outline_polygon(const carrier_deck_record* deck, int32_t polygon)
{
    int node = 0;
    for (int p = 1; p < polygon && p <= deck_outline_polygons; ++p)
        node += deck_outline_polygon_sizes[p - 1];
    return polygon >= 1 && polygon <= deck_outline_polygons ? &deck->deck_outline[node] : nullptr;
}

// Takes radians and turns about the origin; a quarter turn takes (0, 1) to (1, 0). Gradients and
// intercepts are not updated, so recalculate them before the next point test.
void rotate_deck_polygon(deck_polygon_point* points, double angle, int count)
{
    const double c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < count; ++i) {
        const double x = points[i].x, y = points[i].y;
        points[i].x = c * x + s * y;
        points[i].y = -s * x + c * y;
    }
}

void calculate_gradient_intercept_deck_polygon(deck_polygon_point points[deck_polygon_points])
{
    for (int i = 0; i < deck_polygon_points; ++i) {
        const deck_polygon_point& a = points[i];
        // The modulus joins the last point to the first, closing the outline.
        const deck_polygon_point& b = points[(i + 1) % deck_polygon_points];
        if (b.x == a.x) {
            points[i].gradient = points[i].intercept = 0;   // an upright edge crosses no upright ray
            continue;
        }
        // For the edge from (-29312, -71808) to (-29824, -72320) the gradient is -512 / -512 = 1
        // and the intercept -71808 + 29312 = -42496.
        points[i].gradient = (b.y - a.y) / (b.x - a.x);
        points[i].intercept = a.y - a.x * points[i].gradient;
    }
}

// Counts the edges met going from the point toward larger y; an odd count means inside. In the
// unrotated outline, (0, 0) meets only the edge at y = 136960 and gives 1, while (0, -200000) also
// meets the opposite end, making 2 and giving 0.
int check_test_point_in_polygon(const deck_polygon_point points[deck_polygon_points], double x, double y)
{
    int count = 0;
    for (int i = 0; i < deck_polygon_points; ++i) {
        const deck_polygon_point& a = points[i];
        const deck_polygon_point& b = points[(i + 1) % deck_polygon_points];
        // The zero gradient stored for an upright edge is a placeholder and must not reach the
        // comparison below.
        if (a.x == b.x)
            continue;
        const bool between = (x >= a.x && x <= b.x) || (x >= b.x && x <= a.x);
        // A point above both ends cannot lie under the edge, so the line equation is skipped.
        const bool below_an_end = y <= a.y || y <= b.y;
        if (between && below_an_end && y <= x * a.gradient + a.intercept)
            ++count;
    }
    return count & 1;
}

} // namespace skarn
