// source/drone/deck_route.h
// The deck route plotter: paths between deck points that cross no stationary zone, their
// shortening, and the watch on the next 100 ft of a moving object's path.
#pragma once
#include <cstdint>

namespace skarn {

struct deck_zone_tables;
struct carrier_deck_record;
struct carrier_object_slot;
struct movement_path;
struct path_point;
struct point_node;
struct zone_vertex;

// The length of a test route: 100 ft.
constexpr int32_t test_route_length = 25600;

// Router steps taken since the count was last cleared (for measuring the search).
extern uint32_t route_plotter_steps;

// 2 when a path from the start reaching within 5 units of the target was written to the out
// path, else 0 (the out path untouched). The definites keep the alternative starts; with the
// single-attempt flag only the given start is tried.
int32_t carrier_drone_plot_route_mk_ii(deck_zone_tables* tables, int32_t start_x, int32_t start_y,
                                       int32_t target_x, int32_t target_y, movement_path* out,
                                       int32_t length_limit, point_node** definites,
                                       int32_t single_attempt);
int32_t set_valid_start_position_mk_ii(deck_zone_tables* tables, int32_t* x, int32_t* y,
                                       int32_t* status, point_node** definites,
                                       int32_t* first_call, int32_t single_attempt);
int32_t route_plotter_router(movement_path* test, movement_path* best, int32_t start_x,
                             int32_t start_y, int32_t target_x, int32_t target_y,
                             deck_zone_tables* tables, int32_t* zone_number, int32_t* side,
                             int32_t* direction, int32_t* no_memory, int32_t* too_long,
                             int32_t* loop, int32_t* reached);
zone_vertex* get_next_required_point(deck_zone_tables* tables, int32_t* direction,
                                     movement_path* test, zone_vertex** out);
void check_experimental_route(movement_path* test, movement_path* best, int32_t reached,
                              int32_t no_memory, int32_t loop, int32_t target_x, int32_t target_y,
                              int32_t length_limit);
int32_t backtrack_route(movement_path* test, int32_t loop, int32_t* direction,
                        deck_zone_tables* tables, int32_t* zone_number, int32_t* side);
void carrier_drone_optimize_route(deck_zone_tables* tables, movement_path* path,
                                  point_node** definites);

// The next 100 ft of a path from (x, y): the point, then the path's points from current on.
void generate_test_route(int32_t x, int32_t y, const path_point* current,
                         const movement_path* path, movement_path* test);
// Distance from the slot to the nearest moving object on the test route (the object in out),
// or the largest int32 (out null).
int32_t get_nearest_moving_object(const movement_path* test, carrier_deck_record* deck,
                                  carrier_object_slot** out, const carrier_object_slot* own,
                                  const carrier_object_slot* partner);
int32_t test_watch_object(const movement_path* test, carrier_deck_record* deck,
                          const carrier_object_slot* own, const carrier_object_slot* watched);
// Resolves a moving object met on the slot's next 100 ft: the slot stops or the object gives
// way, by the right of way.
void route_changed_mk_ii(carrier_deck_record* deck, carrier_object_slot* slot);
// 1 when no moving object lies on the slot's next 100 ft.
int32_t check_for_clear_to_move(carrier_deck_record* deck, carrier_object_slot* slot);
// Route directors 200 ft along the path and every 100 ft after; the number placed.
int32_t assign_directors_along_route(carrier_deck_record* deck, path_point** first,
                                     int32_t aircraft);

} // namespace skarn
