// source/drone/deck_paths.h
#pragma once
#include <cstdint>

namespace skarn {

struct carrier_deck_record;
struct carrier_object_slot;

// One point of a deck route, in deck units.
struct path_point {
    path_point* prev;
    path_point* next;
    int32_t x, y;
    int32_t kind;      // 0 plain; other kinds are the route plotter's
    int32_t link[2];   // -1 none
    int32_t word;
};

struct movement_path {
    path_point* first_point;
    int32_t marker;    // the route plotter's word, copied with the path
    int32_t length;    // world units, as the operations keep it
};

// The deck objects a slot keeps an eye on; known by its newest node.
struct watch_node {
    watch_node* prev;
    watch_node* next;
    carrier_object_slot* slot;
};

void reset_movement_path(movement_path* path);
// 0 appended, 1 out of memory, 2 repeat, 4 longer than the limit.
int32_t append_path_point(movement_path* path, int32_t x, int32_t y, const int32_t* limit);
int32_t check_for_repeats_in_path(const movement_path* path, int32_t x, int32_t y);
path_point* find_backtrack_point(const movement_path* path);
void erase_old_points(movement_path* path, path_point* point);
int32_t get_length_of_path(const movement_path* path);
void erase_path_point(movement_path* path, path_point* point);
int32_t insert_sub_route(movement_path* path, const movement_path* sub_route,
                         const movement_path* check_list, path_point** start, path_point* end);
void copy_path(const movement_path* source, movement_path* destination);
int32_t get_remaining_length_of_path(const movement_path* path, const path_point* point,
                                     int32_t x, int32_t y);

int32_t add_object_to_watch_list(watch_node** head, carrier_object_slot* slot);
watch_node* get_object_from_watch_list(watch_node* node, const carrier_object_slot* slot);
void remove_object_from_watch_list(watch_node** head, const carrier_object_slot* slot);
void destroy_object_watch_list(watch_node** head);

// 1 when A has the right of way over B.
int32_t get_movement_priority(carrier_deck_record* deck, carrier_object_slot* a,
                              carrier_object_slot* b);

} // namespace skarn
