// source/drone/free_points.h
#pragma once
#include <cstdint>

namespace skarn {

// A candidate deck point of the free-point search.
struct point_node {
    point_node* previous;
    point_node* next;
    int32_t x, y;
};

extern point_node* possible_points;

// Frees the possible-points list.
void initialise_possibles();
// Appends (x, y) unless an equal point is already listed.
void insert_possible(int32_t x, int32_t y);

} // namespace skarn
