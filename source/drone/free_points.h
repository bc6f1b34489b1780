// source/drone/free_points.h
// The free-point searches over the stationary deck zones: the nearest free point to a blocked
// one (the ideal target point) and the nearest free point beside a crew member's route (the
// ideal avoid point), with the lists they share.
#pragma once
#include <cstdint>

namespace skarn {

struct exclusion_zone;
struct zone_side;
struct deck_zone_tables;
struct carrier_deck_record;
struct carrier_object_slot;
struct path_point;

// A candidate deck point of the free-point search.
struct point_node {
    point_node* previous;
    point_node* next;
    int32_t x, y;
};

// One zone waiting to be searched.
struct consider_node {
    consider_node* previous;
    consider_node* next;
    exclusion_zone* zone;
};

extern point_node* possible_points;
extern consider_node* zones_to_consider;
// The band of rectangles around a crew member's route, rebuilt by each avoid-point search.
extern zone_side* route_surround;
// Zones queued for the search since the count was last cleared (for checking the search).
extern uint32_t zones_queued;

// Frees the possible-points list.
void initialise_possibles();
// Appends (x, y) unless an equal point is already listed.
void insert_possible(int32_t x, int32_t y);

void initialise_considers();
// Queues the zone at the tail unless its processed flag is set; sets the flag.
void insert_consider(exclusion_zone* zone);
// The most recently queued zone, its node freed; null when none is left.
exclusion_zone* get_next_poly_to_process(exclusion_zone** zone);
void reset_zone_processed_flags(deck_zone_tables* tables);

void initialise_definites(point_node** list);
void insert_definite(point_node** list, int32_t x, int32_t y);
// The listed point nearest to (x, y) is written to x, y and out, then unlinked and freed: 1.
// An empty list gives 0 and the largest int32 in out.
int32_t get_nearest_definite(int32_t* x, int32_t* y, point_node** list, point_node* out);

// The zone the search starts from, or null; the reference point may be null.
exclusion_zone* get_first_poly_to_process(deck_zone_tables* tables, int32_t* x, int32_t* y,
                                          int32_t* reference_x, int32_t* reference_y,
                                          exclusion_zone** zone, exclusion_zone* extra);
void get_all_possible_poly_points(deck_zone_tables* tables, exclusion_zone* zone,
                                  exclusion_zone* extra, int32_t x, int32_t y);
void process_possible_poly_points(deck_zone_tables* tables, exclusion_zone* zone,
                                  exclusion_zone* extra, int32_t* reference_x,
                                  int32_t* reference_y, point_node** definites);
// 2 when (x, y) is free or was moved to the nearest free point (reachable in a straight line
// from the reference point when one is given), 0 when no free point was found. The partner
// zone blocks nothing during the search and is stationary afterwards.
int32_t get_ideal_target_point_mk_ii(deck_zone_tables* tables, exclusion_zone* extra,
                                     int32_t* x, int32_t* y, int32_t* reference_x,
                                     int32_t* reference_y, exclusion_zone* partner,
                                     point_node** definites, point_node* out);

void create_route_surround(const path_point* first, zone_side** surround, int32_t width);
void initialise_route_surround(zone_side** surround);
// Puts the side (x1, y1)..(x2, y2), with its own two vertices, at the head of the surround.
void add_line_to_route_surround(zone_side** surround, int32_t x1, int32_t y1, int32_t x2,
                                int32_t y2);
int32_t within_route_surround(const zone_side* first, int32_t x, int32_t y);
void get_all_intersections_between_line_and_surround(const zone_side* first, int32_t x1,
                                                     int32_t y1, int32_t x2, int32_t y2);
void get_all_possible_surround_points(deck_zone_tables* tables, int32_t own, int32_t other,
                                      const zone_side* surround, int32_t x, int32_t y);
void process_possible_surround_points(deck_zone_tables* tables, int32_t own,
                                      point_node** definites, const zone_side* surround);
// Moves the crew member's target point to the free point of the band around its route nearest
// to it: 2, or 0 when there is none (or the crew member watches nothing).
int32_t get_ideal_avoid_point(carrier_deck_record* deck, carrier_object_slot* crew,
                              point_node** definites, point_node* out);

} // namespace skarn
