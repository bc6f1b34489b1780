// source/drone/deck_paths.cpp
#include "source/drone/deck_paths.h"

#include <new>

#include "library/debug/debug.h"
#include "library/maths/trig.h"
#include "source/drone/carrier_deck.h"

namespace skarn {

// Builds, edits and measures deck routes held as doubly linked chains of points, keeps the watch
// lists, and ranks two deck objects for right of way. append_path_point grows a route within a
// limit and keeps path->length in step, while find_backtrack_point and erase_old_points cut a
// route back to an earlier branch. insert_sub_route and erase_path_point relink nodes without
// touching path->length, so get_length_of_path gives the true figure after them. A path owns its
// nodes and copies are made node by node, so a pointer into a path is dead once its node is erased
// or the path is reset.
static const char paths_path[] = "\\source\\drone\\deck_paths";

static int32_t segment_length(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The subtraction is done in 64 bits so that coordinates far apart don't overflow. isqrt64
    // takes the sum as a low and a high half: from (0, 0) to (300, 400) the sum is 250000 and the
    // length 500.
    int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
    uint64_t s = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
    return static_cast<int32_t>(isqrt64(static_cast<uint32_t>(s), static_cast<uint32_t>(s >> 32)));
}

static path_point* last_point(const movement_path* path)
{
    path_point* p = path->first_point;
    while (p && p->next)
        p = p->next;
    return p;
}

static path_point* new_point(const path_point& from)
{
    path_point* p = new (std::nothrow) path_point(from);
    if (!p)
        debug_log_fatal_long("Out of memory", paths_path, __LINE__);
    return p;
}

// A copy of s linked after tail (or first when tail is null); null when out of memory.
static path_point* append_copy(movement_path* path, path_point* tail, const path_point* s)
{
    // The whole point is copied, with its kind, link and word. The two pointers still name the
    // source's neighbours at this stage and are replaced below; path->length is left to the
    // caller.
    path_point* c = new_point(*s);
    if (!c)
        return nullptr;
    c->prev = tail;
    c->next = nullptr;
    if (tail)
        tail->next = c;
    else
        path->first_point = c;
    return c;
}

void reset_movement_path(movement_path* path)
{
    for (path_point* p = path->first_point; p;) {
        // next is read first, as p's own link is gone after the delete.
        path_point* next = p->next;
        delete p;
        p = next;
    }
    *path = movement_path{};
}

int32_t check_for_repeats_in_path(const movement_path* path, int32_t x, int32_t y)
{
    for (const path_point* p = path->first_point; p; p = p->next)
        if (p->x == x && p->y == y)
            return 1;
    return 0;
}

int32_t append_path_point(movement_path* path, int32_t x, int32_t y, const int32_t* limit)
{
    // The whole path is searched, not just its last point, so a route that comes round to an old
    // point is refused with 2 before its length is looked at.
    if (check_for_repeats_in_path(path, x, y))
        return 2;
    path_point* last = last_point(path);
    int32_t c = 0;
    if (last) {
        c = segment_length(last->x, last->y, x, y);
        // A first point has no leg and isn't measured. A total equal to the limit passes: with
        // length 900 and limit 1000 a leg of 100 is added, while a leg of 101 gives 4 and leaves
        // the path as it was.
        if (limit && int64_t{*limit} < int64_t{c} + path->length)
            return 4;
    }
    path_point* p = new (std::nothrow) path_point{last, nullptr, x, y, 0, {-1, -1}, 0};
    if (!p)
        return 1;
    if (last) {
        last->next = p;
        path->length += c;
    } else {
        path->first_point = p;
    }
    return 0;
}

// The scan doesn't stop at a match, so the last fitting point wins: in a path of kinds 0, 2, 3, 6
// it is the point of kind 3.
path_point* find_backtrack_point(const movement_path* path)
{
    path_point* found = nullptr;
    for (path_point* p = path->first_point; p; p = p->next)
        if (p->kind != 0 && p->kind != 4 && p->kind != 5 && p->kind != 6)
            found = p;
    return found;
}

// An empty path gives -1, which tells it from a path of one point, whose length is 0.
int32_t get_length_of_path(const movement_path* path)
{
    if (!path->first_point)
        return -1;
    int32_t length = 0;
    for (const path_point* p = path->first_point; p->next; p = p->next)
        length += segment_length(p->x, p->y, p->next->x, p->next->y);
    return length;
}

// Deletes the points that follow the given one, from the tail backwards, then measures the path
// again. The point must be one of the path's own nodes, because the walk back ends on meeting it.
void erase_old_points(movement_path* path, path_point* point)
{
    if (!path->first_point || !point || !point->next)
        return;
    path_point* p = last_point(path);
    while (p != point) {
        path_point* before = p->prev;
        delete p;
        p = before;
    }
    point->next = nullptr;
    path->length = get_length_of_path(path);
}

void erase_path_point(movement_path* path, path_point* point)
{
    // The node is looked for by address, so a pointer that isn't in this path changes nothing.
    path_point* p = path->first_point;
    while (p && p != point)
        p = p->next;
    if (!p)
        return;
    if (p->prev)
        p->prev->next = p->next;
    else
        path->first_point = p->next;
    if (p->next)
        p->next->prev = p->prev;
    delete p;
}

// 1 when the check list, from its first point matching a sub-route point, runs out while every
// point matched the sub-route from there on.
static bool sub_route_repeats(const movement_path* sub_route, const movement_path* check_list)
{
    if (!check_list)
        return false;
    // The first check point found in the sub-route settles the answer. With check list A B C D,
    // sub-route C D gives true; sub-route B X D meets it at B, differs at C and gives false
    // without a later start being tried.
    for (const path_point* c = check_list->first_point; c; c = c->next)
        for (const path_point* s = sub_route->first_point; s; s = s->next) {
            if (s->x != c->x || s->y != c->y)
                continue;
            for (; c; c = c->next, s = s->next)
                if (!s || s->x != c->x || s->y != c->y)
                    return false;
            return true;
        }
    return false;
}

int32_t insert_sub_route(movement_path* path, const movement_path* sub_route,
                         const movement_path* check_list, path_point** start, path_point* end)
{
    if (sub_route_repeats(sub_route, check_list))
        return 2;
    if (!end || !end->prev) {
        debug_log_fatal_long("Path structure fault", paths_path, __LINE__);
        return 2;
    }
    // The points from *start to end, both included, are replaced by copies of the sub-route, so
    // *start must not come after end. Their outer neighbours are noted now because the nodes that
    // lead to them are about to be deleted.
    path_point* before = (*start)->prev;
    path_point* after = end->next;
    for (path_point* p = *start; p;) {
        path_point* next = p->next;
        const bool last = p == end;
        erase_path_point(path, p);
        if (last)
            break;
        p = next;
    }
    path_point* first_inserted = nullptr;
    path_point* tail = before;
    for (const path_point* s = sub_route->first_point; s; s = s->next) {
        tail = append_copy(path, tail, s);
        if (!tail)
            return 2;
        if (!first_inserted)
            first_inserted = tail;
    }
    // With an empty sub-route tail is still the point before the gap, so the two neighbours are
    // joined directly.
    if (tail)
        tail->next = after;
    else
        path->first_point = after;
    if (after)
        after->prev = tail;
    *start = first_inserted ? first_inserted : after;
    return 0;
}

void copy_path(const movement_path* source, movement_path* destination)
{
    // The destination's old points are freed before the source is read, so the two must be
    // different paths.
    reset_movement_path(destination);
    destination->length = source->length;
    destination->marker = source->marker;
    path_point* tail = nullptr;
    for (const path_point* s = source->first_point; s; s = s->next) {
        tail = append_copy(destination, tail, s);
        if (!tail)
            return;
    }
}

int32_t get_remaining_length_of_path(const movement_path*, const path_point* point, int32_t x,
                                     int32_t y)
{
    if (!point)
        return 0;
    // The way from (x, y) to the next point counts too: from (0, 0) by (300, 400) to (300, 1000)
    // gives 500 + 600 = 1100.
    int32_t length = segment_length(x, y, point->x, point->y);
    for (const path_point* p = point; p->next; p = p->next)
        length += segment_length(p->x, p->y, p->next->x, p->next->y);
    return length;
}

watch_node* get_object_from_watch_list(watch_node* node, const carrier_object_slot* slot)
{
    // Only prev is followed, so the search must start at the newest node to cover the list.
    for (; node; node = node->prev)
        if (node->slot == slot)
            return node;
    return nullptr;
}

int32_t add_object_to_watch_list(watch_node** head, carrier_object_slot* slot)
{
    if (*head && get_object_from_watch_list(*head, slot))
        return 0;
    watch_node* n = new (std::nothrow) watch_node{*head, nullptr, slot};
    if (!n) {
        debug_log_fatal_long("Out of memory", paths_path, __LINE__);
        return 0;
    }
    // The new node goes in after the present head and then becomes the head. The result 1 means
    // newly added; an object already watched and a failed allocation both give 0.
    if (*head) {
        n->next = (*head)->next;
        if (n->next)
            n->next->prev = n;
        (*head)->next = n;
    }
    *head = n;
    return 1;
}

void remove_object_from_watch_list(watch_node** head, const carrier_object_slot* slot)
{
    watch_node* n = get_object_from_watch_list(*head, slot);
    if (!n)
        return;
    if (n->prev)
        n->prev->next = n->next;
    if (n->next)
        n->next->prev = n->prev;
    if (n == *head)
        *head = n->prev;
    delete n;
}

void destroy_object_watch_list(watch_node** head)
{
    // Steps back to the oldest node first, so that one pass along next frees the list.
    watch_node* n = *head;
    while (n && n->prev)
        n = n->prev;
    while (n) {
        watch_node* next = n->next;
        delete n;
        n = next;
    }
    *head = nullptr;
}

// The aircraft a crew member serves: an aircraft slot, or the player's slot for 31.
static carrier_object_slot* served_aircraft(carrier_deck_record* deck, const carrier_object_slot* crew)
{
    if (crew->partner == player_dependency)
        return &user_drone_carrier_data;
    if (crew->partner >= 0 && crew->partner < deck_aircraft_slots)
        return &deck->aircraft[crew->partner];
    return nullptr;
}

static bool has_route(const carrier_object_slot* s)
{
    return s && s->drone && s->current_route_point;
}

// 1 when A's remaining route is shorter than B's; 0 when either has none.
static int32_t compare(const carrier_object_slot* a, const carrier_object_slot* b)
{
    if (!has_route(a) || !has_route(b))
        return 0;
    // The test is strict, so two routes of equal length give 0 whichever is A.
    return get_remaining_length_of_path(&a->route, a->current_route_point, a->deck_x, a->deck_y) <
                   get_remaining_length_of_path(&b->route, b->current_route_point, b->deck_x, b->deck_y)
               ? 1
               : 0;
}

static bool directing(int32_t s) { return s == 15 || s == 18 || s == 19; }
static bool handling(int32_t s) { return s >= 7 && s <= 13; }

int32_t get_movement_priority(carrier_deck_record* deck, carrier_object_slot* a,
                              carrier_object_slot* b)
{
    if (!a || !a->drone)
        return 1;
    if (!b || !b->drone)
        return 0;
    const int32_t sa = a->state, sb = b->state;
    if (sa == 2)
        return 1;
    if (sa == 3) {
        if (sb == 3)
            return compare(a, b);
        if (directing(sb)) {
            carrier_object_slot* led = served_aircraft(deck, b);
            // Without a route on both sides A goes first here, where compare would give 0. The
            // same pair asked the other way round does reach compare and gets 0, so one of the two
            // yields.
            return has_route(a) && has_route(led) ? compare(a, led) : 1;
        }
        return 1;
    }
    if (handling(sa))
        return sb == 2 || sb == 3 ? 0 : 1;
    if (directing(sa)) {
        if (sb == 2 || handling(sb))
            return 0;
        if (sb == 3)
            return compare(served_aircraft(deck, a), b);
        return 1;
    }
    if (sa == 26 || sa == 28)
        return sb == 2 || sb == 3 || handling(sb) ? 0 : 1;
    return 0;
}

} // namespace skarn
