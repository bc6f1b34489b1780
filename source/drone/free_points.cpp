// source/drone/free_points.cpp
#include "source/drone/free_points.h"

#include <new>

#include "library/debug/debug.h"

namespace skarn {

point_node* possible_points;

void initialise_possibles()
{
    point_node* p = possible_points;
    while (p) {
        point_node* next = p->next;
        delete p;
        p = next;
    }
    possible_points = nullptr;
}

void insert_possible(int32_t x, int32_t y)
{
    point_node* last = nullptr;
    for (point_node* p = possible_points; p; p = p->next) {
        if (p->x == x && p->y == y)
            return;
        last = p;
    }
    point_node* n = new (std::nothrow) point_node{last, nullptr, x, y};
    if (!n) {
        debug_log_fatal_long("Out of memory", "\\source\\drone\\free_points", __LINE__);
        return;
    }
    if (last)
        last->next = n;
    else
        possible_points = n;
}

} // namespace skarn
