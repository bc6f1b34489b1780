// source/drone/free_points.cpp
#include "source/drone/free_points.h"

#include <new>

#include "library/debug/debug.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/deck_paths.h"
#include "source/drone/deck_zones.h"

namespace skarn {

// Finds the nearest free deck point for a target that a zone blocks, or for a crew member who must
// clear a route. Both searches gather candidates in possible_points from side feet and crossings,
// test them, copy the survivors to the caller's list of definites and take the nearest. The target
// search also follows zones: one that rejects a candidate is queued in zones_to_consider and
// searched in its turn. The avoid search makes a single pass over a band of rectangles built
// around the route. The working lists are globals, so one search has to finish before another
// begins.
point_node* possible_points;
consider_node* zones_to_consider;
zone_side* route_surround;
uint32_t zones_queued;

static const char free_path[] = "\\source\\drone\\free_points";

// The differences are taken in 64 bits so that int32 coordinates far apart do not wrap, and
// isqrt64 receives the squared sum as its low and high halves.
static uint32_t distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
    const uint64_t s = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
    return isqrt64(static_cast<uint32_t>(s), static_cast<uint32_t>(s >> 32));
}

static void free_points(point_node** list)
{
    // The next link is read before the node is deleted. Nulling the caller's head afterwards lets
    // the same list be freed again or filled from empty.
    for (point_node* p = *list; p;) {
        point_node* next = p->next;
        delete p;
        p = next;
    }
    *list = nullptr;
}

// Appends (x, y) to a point list unless an equal point is listed.
static void insert_point(point_node** list, int32_t x, int32_t y)
{
    // The pass that looks for an equal point also finds the tail. Appending there keeps the oldest
    // point first, and get_nearest_definite relies on that order to settle ties.
    point_node* last = nullptr;
    for (point_node* p = *list; p; p = p->next) {
        if (p->x == x && p->y == y)
            return;
        last = p;
    }
    point_node* n = new (std::nothrow) point_node{last, nullptr, x, y};
    if (!n) {
        debug_log_fatal_long("Out of memory", free_path, __LINE__);
        return;
    }
    if (last)
        last->next = n;
    else
        *list = n;
}

void initialise_possibles() { free_points(&possible_points); }
void insert_possible(int32_t x, int32_t y) { insert_point(&possible_points, x, y); }
void initialise_definites(point_node** list) { free_points(list); }
void insert_definite(point_node** list, int32_t x, int32_t y) { insert_point(list, x, y); }

void initialise_considers()
{
    for (consider_node* c = zones_to_consider; c;) {
        consider_node* next = c->next;
        delete c;
        c = next;
    }
    zones_to_consider = nullptr;
}

void insert_consider(exclusion_zone* zone)
{
    if (!zone || zone->processed)
        return;
    consider_node* last = zones_to_consider;
    while (last && last->next)
        last = last->next;
    consider_node* n = new (std::nothrow) consider_node{last, nullptr, zone};
    if (!n) {
        debug_log_fatal_long("Out of memory", free_path, __LINE__);
        return;
    }
    // The flag is set only once the node exists. It stays set after the node is taken off again,
    // so a zone is searched at most once and the target search must come to an end.
    zone->processed = 1;
    ++zones_queued;
    if (last)
        last->next = n;
    else
        zones_to_consider = n;
}

// Takes the tail, where insert_consider appends, so the list works as a stack. With A, B and C
// queued, C is searched first, and any zone C brings in is searched before B.
exclusion_zone* get_next_poly_to_process(exclusion_zone** zone)
{
    consider_node* last = zones_to_consider;
    while (last && last->next)
        last = last->next;
    *zone = nullptr;
    if (!last)
        return nullptr;
    if (last->previous)
        last->previous->next = nullptr;
    else
        zones_to_consider = nullptr;
    *zone = last->zone;
    delete last;
    return *zone;
}

void reset_zone_processed_flags(deck_zone_tables* tables)
{
    for (exclusion_zone& z : tables->stationary_zones)
        if (z.kind != 0)
            z.processed = 0;
}

int32_t get_nearest_definite(int32_t* x, int32_t* y, point_node** list, point_node* out)
{
    point_node* best = nullptr;
    uint32_t best_distance = 0;
    for (point_node* p = *list; p; p = p->next) {
        const uint32_t d = distance(*x, *y, p->x, p->y);
        // The strict comparison of whole distances keeps the point listed first when two are
        // equally near.
        if (!best || d < best_distance) {
            best = p;
            best_distance = d;
        }
    }
    if (!best) {
        if (out)
            out->x = out->y = 0x7FFFFFFF;
        return 0;
    }
    *x = best->x;
    *y = best->y;
    if (out) {
        out->x = best->x;
        out->y = best->y;
    }
    // Both neighbours are relinked, or the head when the first node goes, and the other points
    // stay listed. A further call with the same x and y measures from the point just returned,
    // since both were overwritten.
    if (best->previous)
        best->previous->next = best->next;
    else
        *list = best->next;
    if (best->next)
        best->next->previous = best->previous;
    delete best;
    return 1;
}

// A side with a missing end or no length has no direction, so neither a perpendicular nor a cross
// product can be taken from it.
static bool degenerate(const zone_side* s)
{
    return !s->start || !s->end || (s->start->x == s->end->x && s->start->y == s->end->y);
}

// The foot of the perpendicular from (x, y) on the side, when it falls on the side; (ex, ey)
// get the foot before truncation.
static bool side_foot(const zone_side* s, int32_t x, int32_t y, int32_t* fx, int32_t* fy,
                      double* ex = nullptr, double* ey = nullptr)
{
    const vec3d a{s->start->x, s->start->y, 0}, b{s->end->x, s->end->y, 0}, r{x, y, 0};
    // The largest int32 signals that the perpendicular misses the side. The side then offers no
    // foot, and its ends have to come in as candidates by another way.
    if (get_3d_perpendicular_distance_of_point_from_line(&a, &b, &r) == 0x7FFFFFFF)
        return false;
    double nx, ny;
    // Vertical and horizontal sides are solved directly: add_line_to_route_surround leaves their
    // slope at zero, and the general case would divide by it.
    if (a.x == b.x) {
        nx = a.x, ny = y;
    } else if (a.y == b.y) {
        nx = x, ny = a.y;
    } else {
        // Intersects the side with the line of slope -1/slope through the point. For the side y =
        // x and the point (10, 0), p is -1, nx is (0 + 10 - 0) / 2 = 5 and ny is 0 + 10 - 5 = 5.
        const double p = -1.0 / s->slope;
        nx = (y - p * x - s->intercept) / (s->slope - p);
        ny = y - p * x + p * nx;
    }
    *fx = truncate_to_int32(nx);
    *fy = truncate_to_int32(ny);
    // Only ex is tested, so a caller that passes ex must pass ey as well.
    if (ex)
        *ex = nx, *ey = ny;
    return true;
}

// Strictly inside a convex polygon of either winding, by exact cross products.
static bool strictly_inside(const exclusion_zone* zone, int64_t x, int64_t y)
{
    int sign = 0;
    for (const zone_side* s = zone->first_side; s; s = s->next) {
        if (degenerate(s))
            continue;
        // The sign tells on which side of the directed line the point lies. An inside point gets
        // the same sign from every side, whichever way the polygon winds; zero means it is on the
        // line and so not strictly inside.
        const int64_t c = (int64_t{s->end->x} - s->start->x) * (y - s->start->y) -
                          (int64_t{s->end->y} - s->start->y) * (x - s->start->x);
        if (c == 0)
            return false;
        const int side = c > 0 ? 1 : -1;
        if (sign != 0 && side != sign)
            return false;
        sign = side;
    }
    // A zone with no usable side leaves the sign at zero and contains nothing.
    return sign != 0;
}

// A foot on a keep-out zone's sloped side truncated into the zone moves to the neighbouring
// whole point nearest to the true foot that lies on or outside the zone.
static void settle_outside(const exclusion_zone* zone, int32_t* fx, int32_t* fy, double ex,
                           double ey)
{
    if (zone->boundary_flag != 0 || !strictly_inside(zone, *fx, *fy))
        return;
    const int32_t x0 = *fx, y0 = *fy;
    double best = -1.0;
    // Tries the whole points around the truncated foot and measures them from the exact one. If
    // (10.7, 5.2) was cut to (10, 5), the neighbour (11, 5) scores 0.09 + 0.04 = 0.13. When all
    // the neighbours are inside too, the foot stays as it was.
    for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dy = -1; dy <= 1; ++dy) {
            const int64_t x = int64_t{x0} + dx, y = int64_t{y0} + dy;
            if (strictly_inside(zone, x, y))
                continue;
            const double d = (x - ex) * (x - ex) + (y - ey) * (y - ey);
            if (best < 0.0 || d < best) {
                best = d;
                *fx = static_cast<int32_t>(x);
                *fy = static_cast<int32_t>(y);
            }
        }
}

// Whether the extra zone blocks the point: inside a keep-out zone, outside a keep-in one.
static bool blocked_by_extra(const exclusion_zone* extra, int32_t x, int32_t y)
{
    if (!extra)
        return false;
    const int in = within_zone_polygon(extra, x, y);
    return extra->boundary_flag == 1 ? !in : in;
}

static bool outside_deck(deck_zone_tables* tables, int32_t x, int32_t y)
{
    // Entry 0 is the deck outline, a zone to stay within. If its kind is 0 there is no outline and
    // no point counts as outside.
    const exclusion_zone* outline = &tables->stationary_zones[0];
    return outline->kind != 0 && !within_zone_polygon(outline, x, y);
}

// The first stationary entry 1 to 53, other than skip, whose radius reaches the point and that
// contains it.
static exclusion_zone* blocking_entry(deck_zone_tables* tables, int32_t x, int32_t y,
                                      const exclusion_zone* skip)
{
    for (int i = 1; i < zone_table_size; ++i) {
        exclusion_zone* z = &tables->stationary_zones[i];
        if (z->kind == 0 || z == skip)
            continue;
        // The distance test is a cheap rejection that spares most points the polygon test, so the
        // working radius has to cover the whole zone.
        if (distance(x, y, z->x, z->y) >= static_cast<uint32_t>(tables->working_radius[i]))
            continue;
        if (within_zone_polygon(z, x, y))
            return z;
    }
    return nullptr;
}

// The zone the leg from (x, y) to the reference point first crosses, or null.
static exclusion_zone* zone_across(deck_zone_tables* tables, int32_t x, int32_t y, int32_t rx,
                                   int32_t ry)
{
    // The intersection test takes its coordinates by pointer, so it is given copies and the
    // caller's points stay as they are.
    int32_t x1 = x, y1 = y, x2 = rx, y2 = ry, status, number, side;
    exclusion_zone* zone = nullptr;
    if (!get_nearest_polygon_intersection(tables, &x1, &y1, &x2, &y2, &status, &number, &side,
                                          &zone, 0, -1))
        return nullptr;
    return zone;
}

// The tests run in a fixed order and the first hit wins: a zone containing the point, the deck
// outline, the extra zone, then a zone across the leg to the reference point. Null means the point
// is already usable.
exclusion_zone* get_first_poly_to_process(deck_zone_tables* tables, int32_t* x, int32_t* y,
                                          int32_t* reference_x, int32_t* reference_y,
                                          exclusion_zone** zone, exclusion_zone* extra)
{
    *zone = blocking_entry(tables, *x, *y, nullptr);
    if (!*zone && outside_deck(tables, *x, *y))
        *zone = &tables->stationary_zones[0];
    if (!*zone && blocked_by_extra(extra, *x, *y))
        *zone = extra;
    if (!*zone && reference_x && reference_y)
        *zone = zone_across(tables, *x, *y, *reference_x, *reference_y);
    return *zone;
}

// The crossings of the leg with every stationary entry but the one skipped (the deck outline
// always, the others when the leg passes within their radius), and with the extra zone.
static void add_zone_crossings(deck_zone_tables* tables, const zone_side* s, int32_t skip,
                               int32_t also_skip, const exclusion_zone* extra)
{
    const int32_t x1 = s->start->x, y1 = s->start->y, x2 = s->end->x, y2 = s->end->y;
    for (int32_t i = 0; i < zone_table_size; ++i) {
        const exclusion_zone* z = &tables->stationary_zones[i];
        if (z->kind == 0 || i == skip || i == also_skip)
            continue;
        // The outline is exempt from the range test because its edge can matter to a leg anywhere
        // on the deck.
        if (i != 0 && polygon_in_range(x1, y1, x2, y2, z->x, z->y, tables->working_radius[i]) < 0)
            continue;
        get_all_intersections_between_line_and_poly(z, x1, y1, x2, y2);
    }
    if (extra)
        get_all_intersections_between_line_and_poly(extra, x1, y1, x2, y2);
}

// The working-array entry number of a zone, or -1 for a zone outside the array.
static int32_t entry_of(deck_zone_tables* tables, const exclusion_zone* zone)
{
    const exclusion_zone* first = tables->stationary_zones;
    if (zone >= first && zone < first + zone_table_size)
        return static_cast<int32_t>(zone - first);
    return -1;
}

// Collects the places where the nearest way out of the zone can lie: the feet on its sides, its
// corners, and the points where its sides cross other zones, which matter when zones overlap.
// Candidates are not tested here.
void get_all_possible_poly_points(deck_zone_tables* tables, exclusion_zone* zone,
                                  exclusion_zone* extra, int32_t x, int32_t y)
{
    initialise_possibles();
    const int32_t self = entry_of(tables, zone);
    for (const zone_side* s = zone->first_side; s; s = s->next) {
        if (degenerate(s))
            continue;
        int32_t fx, fy;
        double ex, ey;
        if (side_foot(s, x, y, &fx, &fy, &ex, &ey)) {
            settle_outside(zone, &fx, &fy, ex, ey);
            insert_possible(fx, fy);
        }
        // The corners are offered again for each side, but insert_possible drops repeats, so they
        // are listed once.
        for (const zone_vertex* v = zone->first_vertex; v; v = v->next)
            insert_possible(v->x, v->y);
        // For a zone outside the array self is -1 and no entry is skipped. The extra zone is left
        // out when it is the one being searched, so it is not crossed with itself.
        add_zone_crossings(tables, s, self, -1, extra == zone ? nullptr : extra);
    }
}

// Sorts the candidates: a free one becomes a definite, and a rejected one queues the zone that
// rejected it. In this way the search spreads from a blocked zone through the zones that touch or
// overlap it.
void process_possible_poly_points(deck_zone_tables* tables, exclusion_zone* zone,
                                  exclusion_zone* extra, int32_t* reference_x,
                                  int32_t* reference_y, point_node** definites)
{
    for (const point_node* p = possible_points; p; p = p->next) {
        if (outside_deck(tables, p->x, p->y)) {
            insert_consider(&tables->stationary_zones[0]);
            continue;
        }
        if (blocked_by_extra(extra, p->x, p->y)) {
            insert_consider(extra);
            continue;
        }
        // The zone being searched is skipped because its candidates lie on its own edge and it
        // would otherwise reject them.
        if (exclusion_zone* in = blocking_entry(tables, p->x, p->y, zone)) {
            insert_consider(in);
            continue;
        }
        if (reference_x && reference_y) {
            if (exclusion_zone* across = zone_across(tables, p->x, p->y, *reference_x, *reference_y)) {
                insert_consider(across);
                continue;
            }
        }
        insert_definite(definites, p->x, p->y);
    }
}

int32_t get_ideal_target_point_mk_ii(deck_zone_tables* tables, exclusion_zone* extra,
                                     int32_t* x, int32_t* y, int32_t* reference_x,
                                     int32_t* reference_y, exclusion_zone* partner,
                                     point_node** definites, point_node* out)
{
    // Kind 0 makes the table scans pass over the partner. It has to be restored on the way out, so
    // a new early return must not bypass the end of this function.
    if (partner)
        partner->kind = 0;
    reset_zone_processed_flags(tables);
    // The extra zone lives outside the working array; a flag left from the last search would
    // keep it from ever being queued again.
    if (extra)
        extra->processed = 0;
    initialise_considers();
    // 2 stands for a point that is free from the start. A blocked point drops the result to 0, and
    // only a definite found below raises it again.
    int32_t result = 2;
    exclusion_zone* zone = nullptr;
    if (get_first_poly_to_process(tables, x, y, reference_x, reference_y, &zone, extra)) {
        // The starting zone does not go through insert_consider, so it is marked by hand;
        // otherwise a candidate could queue it a second time.
        zone->processed = 1;
        result = 0;
    }
    while (zone) {
        get_all_possible_poly_points(tables, zone, extra, *x, *y);
        process_possible_poly_points(tables, zone, extra, reference_x, reference_y, definites);
        get_next_poly_to_process(&zone);
    }
    initialise_possibles();
    // The definites are not emptied here, so points the caller left in the list compete as well.
    // Until this call x and y keep the original point, from which the feet are measured.
    if (get_nearest_definite(x, y, definites, out))
        result = 2;
    if (partner)
        partner->kind = 1;
    return result;
}

// Each side owns its two vertices and they are deleted with it, so this must not be given sides
// that share vertices.
void initialise_route_surround(zone_side** surround)
{
    for (zone_side* s = *surround; s;) {
        zone_side* next = s->next;
        delete s->start;
        delete s->end;
        delete s;
        s = next;
    }
    *surround = nullptr;
}

void add_line_to_route_surround(zone_side** surround, int32_t x1, int32_t y1, int32_t x2,
                                int32_t y2)
{
    zone_side* s = new (std::nothrow) zone_side{};
    zone_vertex* a = new (std::nothrow) zone_vertex{};
    zone_vertex* b = new (std::nothrow) zone_vertex{};
    // Deleting a null pointer does nothing, so one branch covers any mix of failed allocations.
    if (!s || !a || !b) {
        delete s;
        delete a;
        delete b;
        debug_log_fatal_long("Out of memory", free_path, __LINE__);
        return;
    }
    a->x = x1, a->y = y1, b->x = x2, b->y = y2;
    s->start = a;
    s->end = b;
    // Sides along an axis keep slope and intercept at zero and are treated apart in side_foot.
    // From (1, 3) to (3, 7) the slope is 4 / 2 = 2 and the intercept is 7 - 3 * 2 = 1.
    if (x1 != x2 && y1 != y2) {
        s->slope = static_cast<double>(y2 - y1) / static_cast<double>(x2 - x1);
        s->intercept = y2 - x2 * s->slope;
    }
    s->next = *surround;
    if (*surround) {
        s->index = (*surround)->index + 1;
        (*surround)->previous = s;
    }
    *surround = s;
}

// The corner at width along the bearing t from (x, y): the nearest sine-table entry, Q31
// products.
static void corner(int32_t x, int32_t y, binary_angle t, int32_t width, int32_t* cx, int32_t* cy)
{
    *cx = static_cast<int32_t>(static_cast<uint32_t>(x) +
                               static_cast<uint32_t>(q31_mul(width, table_sine(t))));
    *cy = static_cast<int32_t>(static_cast<uint32_t>(y) +
                               static_cast<uint32_t>(q31_mul(width, table_cosine(t))));
}

// Builds one closed rectangle for each leg, reaching past both ends so that the rectangles of
// successive legs overlap. A route of fewer than two points leaves the band empty.
void create_route_surround(const path_point* first, zone_side** surround, int32_t width)
{
    initialise_route_surround(surround);
    constexpr binary_angle d45 = 0x20000000u, d135 = 0x60000000u;
    for (const path_point* p = first; p && p->next; p = p->next) {
        const path_point* q = p->next;
        const binary_angle b = iarctan360f(static_cast<int32_t>(static_cast<uint32_t>(q->x) -
                                                                static_cast<uint32_t>(p->x)),
                                           static_cast<int32_t>(static_cast<uint32_t>(q->y) -
                                                                static_cast<uint32_t>(p->y)));
        int32_t a1x, a1y, a2x, a2y, b1x, b1y, b2x, b2y;
        // The corners lie on the diagonals, so the margin is width / 1.4142 sideways and
        // lengthways. For a leg from (0, 0) to (0, 1000) and a width of 1414 they are near (1000,
        // -1000), (1000, 2000), (-1000, -1000) and (-1000, 2000).
        corner(p->x, p->y, b + d135, width, &a1x, &a1y);
        corner(q->x, q->y, b + d45, width, &a2x, &a2y);
        corner(p->x, p->y, b - d135, width, &b1x, &b1y);
        corner(q->x, q->y, b - d45, width, &b2x, &b2y);
        add_line_to_route_surround(surround, a1x, a1y, a2x, a2y);
        add_line_to_route_surround(surround, b1x, b1y, b2x, b2y);
        add_line_to_route_surround(surround, a1x, a1y, b1x, b1y);
        add_line_to_route_surround(surround, a2x, a2y, b2x, b2y);
    }
}

int32_t within_route_surround(const zone_side* first, int32_t x, int32_t y)
{
    // The four-direction test over all the band's sides at once; a point on a side's line
    // counts for neither side of it.
    exclusion_zone band{};
    band.first_side = const_cast<zone_side*>(first);
    band.boundary_flag = 0;
    return within_zone_polygon(&band, x, y);
}

void get_all_intersections_between_line_and_surround(const zone_side* first, int32_t x1,
                                                     int32_t y1, int32_t x2, int32_t y2)
{
    for (const zone_side* s = first; s; s = s->next) {
        int32_t kx, ky;
        if (!degenerate(s) && leg_crosses_side(x1, y1, x2, y2, s, &kx, &ky))
            insert_possible(kx, ky);
    }
}

// Like the zone search, but over the sides of the band. Crossing each side with the whole band
// finds the points where the rectangles of neighbouring legs meet.
void get_all_possible_surround_points(deck_zone_tables* tables, int32_t own, int32_t other,
                                      const zone_side* surround, int32_t x, int32_t y)
{
    initialise_possibles();
    for (const zone_side* s = surround; s; s = s->next) {
        if (degenerate(s)) {
            debug_log_fatal_long("Point supplied where line is required!", free_path, __LINE__);
            continue;
        }
        int32_t fx, fy;
        // The truncated foot is used as it is; if truncation put it inside the band,
        // process_possible_surround_points drops it.
        if (side_foot(s, x, y, &fx, &fy))
            insert_possible(fx, fy);
        get_all_intersections_between_line_and_surround(surround, s->start->x, s->start->y,
                                                        s->end->x, s->end->y);
        add_zone_crossings(tables, s, own, other, nullptr);
    }
}

void process_possible_surround_points(deck_zone_tables* tables, int32_t own,
                                      point_node** definites, const zone_side* surround)
{
    const exclusion_zone* self =
        own >= 0 && own < zone_table_size ? &tables->stationary_zones[own] : nullptr;
    for (const point_node* p = possible_points; p; p = p->next) {
        // Rejected points are simply dropped, with no zone queued. Only the crew member's own zone
        // is exempt; the watched member's zone still blocks, though its crossings were not
        // collected.
        if (outside_deck(tables, p->x, p->y) || blocking_entry(tables, p->x, p->y, self) ||
            within_route_surround(surround, p->x, p->y))
            continue;
        insert_definite(definites, p->x, p->y);
    }
}

int32_t get_ideal_avoid_point(carrier_deck_record* deck, carrier_object_slot* crew,
                              point_node** definites, point_node* out)
{
    if (!crew->watch_list || !crew->watch_list->slot)
        return 0;
    const carrier_object_slot* watched = crew->watch_list->slot;
    // The factor turns the wanted margin into the diagonal that create_route_surround expects.
    // Radii of 1000 and 1440 give a margin of 5000 and a width of about 7071.
    const int32_t width = truncate_to_int32(
        (static_cast<double>(crew->small_zone.radius) + watched->small_zone.radius + 2560) * 1.4142);
    create_route_surround(crew->route.first_point, &route_surround, width);
    // The feet are dropped from the crew member's present deck position, whereas the final choice
    // takes the definite nearest to its target point.
    get_all_possible_surround_points(&deck->zones, crew->zone_slot, watched->zone_slot,
                                     route_surround, crew->deck_x, crew->deck_y);
    process_possible_surround_points(&deck->zones, crew->zone_slot, definites, route_surround);
    initialise_possibles();
    return get_nearest_definite(&crew->target_x, &crew->target_y, definites, out) ? 2 : 0;
}

} // namespace skarn
