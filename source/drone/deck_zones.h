// source/drone/deck_zones.h
#pragma once
#include <cstdint>

#include "library/maths/trig.h"

namespace skarn {

struct zone_vertex {
    zone_vertex* next;
    zone_vertex* previous;
    int32_t x, y;
    zone_vertex* clockwise;
    zone_vertex* anticlockwise;
    int32_t index;                 // 0 for the first vertex, then the previous last one's + 1
    int32_t clockwise_index;       // -1 none
    int32_t anticlockwise_index;   // -1 none
};

struct zone_side {
    zone_side* previous;
    zone_side* next;
    zone_vertex* start;
    zone_vertex* end;
    double slope;       // 0 for vertical and horizontal sides
    double intercept;
    int32_t index;
};

// One convex polygon on the deck, in deck units (1/256 ft) relative to the carrier.
struct exclusion_zone {
    zone_side* first_side;
    zone_vertex* first_vertex;
    int32_t kind;            // 0 inactive, 1 stationary, 2 moving
    int32_t boundary_flag;   // 1: the boundary is inside (keep-in), 0: outside (keep-out)
    binary_angle heading;
    int32_t x, y;
    int32_t spare;
    int32_t radius;
    int32_t slot_number;     // index in a working array once placed; -1 before
    void* owner;             // the deck slot the zone belongs to; null for the deck outline
    int32_t processed;       // used by the free-point search
};

constexpr int max_zone_points = 31;
constexpr int zone_table_size = 54;

// The zone tables and working arrays the deck record holds.
struct deck_zone_tables {
    exclusion_zone* small_zone_table[zone_table_size];
    exclusion_zone* large_zone_table[zone_table_size];
    exclusion_zone* zone_table[zone_table_size];
    exclusion_zone stationary_zones[zone_table_size];
    exclusion_zone moving_zones[zone_table_size];
    int32_t working_radius[zone_table_size];
};

extern exclusion_zone generic_plane_boundary_polygon_small;
extern exclusion_zone generic_plane_boundary_polygon_large;
extern exclusion_zone generic_bloke_boundary_polygon_small;
extern exclusion_zone generic_bloke_boundary_polygon_large;

void initialise_boundary_zone_reference_arrays();
void first_time_initialise_zone(exclusion_zone* zone);
void add_point_to_zone_poly(exclusion_zone* zone, int32_t x, int32_t y);
void add_line_to_zone_poly(exclusion_zone* zone, int32_t sx, int32_t sy, int32_t ex, int32_t ey);
int32_t set_point_clockwise_anticlockwise(exclusion_zone* zone, int32_t sx, int32_t sy,
                                          int32_t tx, int32_t ty);
void setup_zone_polygon(exclusion_zone* zone, void* owner);
// A zone emptied and built point by point from an outline: each point after the first with its
// side from the one before and its clockwise neighbour, then the side closing back to the first.
void build_zone_outline(exclusion_zone* zone, const int32_t (*points)[2], int count);
void copy_zone(const exclusion_zone* source, exclusion_zone* destination);
void destroy_zone(exclusion_zone* zone);
zone_vertex* get_zone_poly_point(exclusion_zone* zone, int32_t x, int32_t y);

// Entries 2 to 53; -1 when all are used.
int32_t assign_boundary_zone_slot(deck_zone_tables* tables, exclusion_zone* small_zone,
                                  exclusion_zone* large_zone);
void render_moving_zones(exclusion_zone moving[], exclusion_zone* const small_table[]);
void render_stationary_zones(exclusion_zone stationary[], exclusion_zone* const table[],
                             int32_t working_radius[]);

struct carrier_deck_record;
struct carrier_object_slot;
// Each occupied slot's drone heading and deck position copied into its three zones.
void update_zones(carrier_deck_record* deck);
// The kinds of an aircraft's three zones: moving while a director leads it through the
// signals 13 to 15, else stationary.
void process_dynamic_plane_boundary_zone(carrier_deck_record* deck, carrier_object_slot* aircraft);
// The kinds of a crew member's small and large zones by its crew state.
void process_bloke_boundary_zone(carrier_object_slot* crew, int32_t plot_status);

struct drone_record;
// The player's zone follows the flight model: heading relative to the ship, the deck offsets,
// and moving unless the aircraft stands still on the deck.
void update_user_drone_zone(exclusion_zone* zone, const drone_record* carrier);
// A placed copy of the player's zone (nothing calls it).
void render_user_drone_zone(exclusion_zone* out, const exclusion_zone* zone,
                            const drone_record* carrier);

int within_zone_polygon(const exclusion_zone* zone, int32_t x, int32_t y);
// The crossing (kx, ky) of the leg (x1, y1)..(x2, y2) with one side, by the rules for sloped,
// vertical and horizontal legs and sides; a zero leg crosses nothing.
bool leg_crosses_side(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const zone_side* s,
                      int32_t* kx, int32_t* ky);
int32_t line_polygon_test(const exclusion_zone* zone, int32_t* x1, int32_t* y1, int32_t* x2,
                          int32_t* y2, int32_t* status, int mode);
void get_all_intersections_between_line_and_poly(const exclusion_zone* zone, int32_t x1,
                                                 int32_t y1, int32_t x2, int32_t y2);
int get_nearest_polygon_intersection(deck_zone_tables* tables, int32_t* x1, int32_t* y1,
                                     int32_t* x2, int32_t* y2, int32_t* status,
                                     int32_t* zone_number, int32_t* side,
                                     exclusion_zone** zone, int mode, int32_t skip);
// Distance of the leg from the centre, or -1 beyond range; 0 or more is in range.
int32_t polygon_in_range(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cx,
                         int32_t cy, int32_t range);
exclusion_zone* validate_point(deck_zone_tables* tables, int32_t x, int32_t y);
zone_side* get_nearest_zone_point(const exclusion_zone* zone, int32_t* x, int32_t* y);
int get_direction_after_two_zone_polys_intersect(deck_zone_tables* tables, int32_t zone_number,
                                                 int32_t side, int32_t other_zone_number,
                                                 int32_t* x, int32_t* y);

} // namespace skarn
