// source/drone/deck_zones.cpp
#include "source/drone/deck_zones.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <new>

#include "library/debug/debug.h"
#include "library/maths/matrix.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/avionics.h"
#include "source/models/model.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/drone.h"
#include "source/drone/free_points.h"
#include "source/drone/humans.h"

namespace skarn {

// Outline templates in local coordinates around (0, 0), filled by
// initialise_boundary_zone_reference_arrays. They are neither turned nor moved to a deck position,
// and they carry no side slopes yet.
exclusion_zone generic_plane_boundary_polygon_small;
exclusion_zone generic_plane_boundary_polygon_large;
exclusion_zone generic_bloke_boundary_polygon_small;
exclusion_zone generic_bloke_boundary_polygon_large;

static const char zones_path[] = "\\source\\drone\\deck_zones";

// Takes 64-bit differences, so callers widen one operand before subtracting; an int32_t
// subtraction could overflow first. The sum of squares is split into low and high words for
// isqrt64. Differences of 3 and 4 give 5.
static uint32_t length_of(int64_t dx, int64_t dy)
{
    uint64_t s = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
    return isqrt64(static_cast<uint32_t>(s), static_cast<uint32_t>(s >> 32));
}

// The ends may come in either order and both count as inside. Slack widens the range at both ends:
// for ends 10 and 5 the range is 5 to 10, and with a slack of 2 it is 3 to 12.
static bool within(int64_t v, int64_t a, int64_t b, int64_t slack = 0)
{
    int64_t lo = a < b ? a : b;
    int64_t hi = a < b ? b : a;
    return v >= lo - slack && v <= hi + slack;
}

// A side whose vertices were not found, or whose ends coincide, has no direction. The geometry
// below skips it, which also keeps a zero length out of the division in foot_on_side.
static bool usable(const zone_side* s)
{
    return s->start && s->end && (s->start->x != s->end->x || s->start->y != s->end->y);
}

// Overwrites the list heads without freeing what they point to. A zone that already has vertices
// or sides must go through destroy_zone first, as build_zone_outline does.
void first_time_initialise_zone(exclusion_zone* zone)
{
    *zone = exclusion_zone{};
    // Zero is a real table index, so -1 marks a zone that has no slot.
    zone->slot_number = -1;
}

template <typename node> static int count_nodes(const node* n)
{
    int c = 0;
    for (; n; n = n->next)
        ++c;
    return c;
}

template <typename node> static node* last_node(node* n)
{
    while (n && n->next)
        n = n->next;
    return n;
}

// The braces zero every field that has no default of its own, so a new node starts unlinked. The
// result can still be null after the log call, and callers check for that.
template <typename node> static node* new_node()
{
    node* n = new (std::nothrow) node{};
    if (!n)
        debug_log_fatal_long("Out of memory", zones_path, __LINE__);
    return n;
}

// Appends at the tail with an index one above the last vertex, starting from 0. The ring links
// stay null and their indexes -1 until set_point_clockwise_anticlockwise joins the vertex to its
// neighbours.
void add_point_to_zone_poly(exclusion_zone* zone, int32_t x, int32_t y)
{
    // The limit is tested before allocating, so a full polygon stays as it was and the new point
    // is dropped.
    if (count_nodes(zone->first_vertex) >= max_zone_points) {
        debug_log_fatal_long("Too many points in polygon!", zones_path, __LINE__);
        return;
    }
    zone_vertex* v = new_node<zone_vertex>();
    if (!v)
        return;
    zone_vertex* last = last_node(zone->first_vertex);
    *v = zone_vertex{nullptr, last, x, y, nullptr, nullptr, last ? last->index + 1 : 0, -1, -1};
    if (last)
        last->next = v;
    else
        zone->first_vertex = v;
}

// Walks the whole list so that the newest of several vertices at one position wins.
// get_zone_poly_point returns the oldest instead; the two differ only when a position is repeated.
static zone_vertex* last_vertex_at(exclusion_zone* zone, int32_t x, int32_t y)
{
    zone_vertex* found = nullptr;
    for (zone_vertex* v = zone->first_vertex; v; v = v->next)
        if (v->x == x && v->y == y)
            found = v;
    return found;
}

// The new side has no ends yet. The caller fills them in, and until it does usable() rejects the
// side.
static zone_side* append_side(exclusion_zone* zone)
{
    if (count_nodes(zone->first_side) >= max_zone_points) {
        debug_log_fatal_long("Too many points in polygon!", zones_path, __LINE__);
        return nullptr;
    }
    zone_side* s = new_node<zone_side>();
    if (!s)
        return nullptr;
    zone_side* last = last_node(zone->first_side);
    s->previous = last;
    s->index = last ? last->index + 1 : 0;
    if (last)
        last->next = s;
    else
        zone->first_side = s;
    return s;
}

// Both end points must already have been added as vertices. An end that matches no vertex is left
// null without an error, and the tests then pass over that side.
void add_line_to_zone_poly(exclusion_zone* zone, int32_t sx, int32_t sy, int32_t ex, int32_t ey)
{
    zone_side* s = append_side(zone);
    if (!s)
        return;
    s->start = last_vertex_at(zone, sx, sy);
    s->end = last_vertex_at(zone, ex, ey);
}

zone_vertex* get_zone_poly_point(exclusion_zone* zone, int32_t x, int32_t y)
{
    for (zone_vertex* v = zone->first_vertex; v; v = v->next)
        if (v->x == x && v->y == y)
            return v;
    return nullptr;
}

// Joins one pair of neighbours in both directions, so a closed ring needs one call for each edge.
// The indexes repeat the pointers because copy_zone rebuilds the links from them. Returns the
// source's index, or -1 if either point is absent.
int32_t set_point_clockwise_anticlockwise(exclusion_zone* zone, int32_t sx, int32_t sy,
                                          int32_t tx, int32_t ty)
{
    zone_vertex* source = get_zone_poly_point(zone, sx, sy);
    if (!source) {
        debug_log_fatal_long("Unable to find source point", zones_path, __LINE__);
        return -1;
    }
    zone_vertex* target = get_zone_poly_point(zone, tx, ty);
    if (!target) {
        debug_log_fatal_long("Unable to find target point", zones_path, __LINE__);
        return -1;
    }
    source->clockwise = target;
    source->clockwise_index = target->index;
    target->anticlockwise = source;
    target->anticlockwise_index = source->index;
    return source->index;
}

// Gives each slanted side its line y = slope * x + intercept. A side from (2, 5) to (6, 13) gets
// slope 8 / 4 = 2 and intercept 13 - 6 * 2 = 1. It must run again whenever vertices move, since
// the stored lines do not follow them.
void setup_zone_polygon(exclusion_zone* zone, void* owner)
{
    for (zone_side* s = zone->first_side; s; s = s->next) {
        s->slope = 0.0;
        s->intercept = 0.0;
        // A vertical side would divide by zero here, and a horizontal one would give a zero slope
        // to divide by later. Both keep 0, so the tests must look at the coordinates before they
        // use the slope.
        if (!s->start || !s->end || s->start->x == s->end->x || s->start->y == s->end->y)
            continue;
        s->slope = static_cast<double>(s->end->y - s->start->y) /
                   static_cast<double>(s->end->x - s->start->x);
        s->intercept = s->end->y - s->end->x * s->slope;
    }
    zone->owner = owner;
}

// Accepts null and may be called twice, as the list heads are cleared. Kind, heading, origin, slot
// number and boundary flag survive, so a caller that wants the zone inactive must set the kind
// itself.
void destroy_zone(exclusion_zone* zone)
{
    if (!zone)
        return;
    for (zone_vertex* v = zone->first_vertex; v;) {
        // The link is read before the node that holds it is deleted.
        zone_vertex* next = v->next;
        delete v;
        v = next;
    }
    for (zone_side* s = zone->first_side; s;) {
        zone_side* next = s->next;
        delete s;
        s = next;
    }
    zone->first_vertex = nullptr;
    zone->first_side = nullptr;
    zone->radius = 0;
    zone->owner = nullptr;
}

// Appends to the destination, which must therefore be empty on entry. The copy has its own nodes
// but shares the owner pointer. Side slopes are not copied, so setup_zone_polygon must run before
// the copy is tested.
void copy_zone(const exclusion_zone* source, exclusion_zone* destination)
{
    for (const zone_vertex* v = source->first_vertex; v; v = v->next) {
        add_point_to_zone_poly(destination, v->x, v->y);
        zone_vertex* c = last_node(destination->first_vertex);
        if (!c)
            return;
        // The source's numbering replaces the one just assigned, because the neighbour indexes
        // refer to it.
        c->index = v->index;
        c->clockwise_index = v->clockwise_index;
        c->anticlockwise_index = v->anticlockwise_index;
    }
    // The source's pointers lead into its own list, so links are looked up by index once every
    // vertex exists. An index of -1 matches nothing and leaves the link null.
    for (zone_vertex* c = destination->first_vertex; c; c = c->next)
        for (zone_vertex* o = destination->first_vertex; o; o = o->next) {
            if (o->index == c->clockwise_index)
                c->clockwise = o;
            if (o->index == c->anticlockwise_index)
                c->anticlockwise = o;
        }
    for (const zone_side* s = source->first_side; s; s = s->next) {
        zone_side* c = append_side(destination);
        if (!c)
            return;
        // Side numbers must survive copying: line_polygon_test reports them and
        // get_direction_after_two_zone_polys_intersect searches by them.
        c->index = s->index;
        if (s->start)
            c->start = last_vertex_at(destination, s->start->x, s->start->y);
        if (s->end)
            c->end = last_vertex_at(destination, s->end->x, s->end->y);
    }
    destination->kind = source->kind;
    destination->boundary_flag = source->boundary_flag;
    destination->heading = source->heading;
    destination->x = source->x;
    destination->y = source->y;
    destination->spare = source->spare;
    destination->radius = source->radius;
    destination->slot_number = source->slot_number;
    destination->owner = source->owner;
}

// The zone must have been initialised, since its old lists are freed first, and n must be at least
// 1. Points are expected in anticlockwise order: each point's clockwise neighbour is the one
// before it. All other fields are reset too, so callers set radius and kind afterwards.
void build_zone_outline(exclusion_zone* zone, const int32_t (*p)[2], int n)
{
    destroy_zone(zone);
    first_time_initialise_zone(zone);
    add_point_to_zone_poly(zone, p[0][0], p[0][1]);
    for (int i = 1; i < n; ++i) {
        add_point_to_zone_poly(zone, p[i][0], p[i][1]);
        add_line_to_zone_poly(zone, p[i - 1][0], p[i - 1][1], p[i][0], p[i][1]);
        set_point_clockwise_anticlockwise(zone, p[i][0], p[i][1], p[i - 1][0], p[i - 1][1]);
    }
    // The closing side runs from the last point to the first. With four points the sides are
    // numbered 0 to 3 and this one is 3.
    add_line_to_zone_poly(zone, p[n - 1][0], p[n - 1][1], p[0][0], p[0][1]);
    set_point_clockwise_anticlockwise(zone, p[0][0], p[0][1], p[n - 1][0], p[n - 1][1]);
}

static void build_template(exclusion_zone* zone, const int32_t (*p)[2], int n, int32_t radius)
{
    build_zone_outline(zone, p, n);
    // These must follow build_zone_outline, which clears them.
    zone->radius = radius;
    zone->kind = 1;
    zone->boundary_flag = 0;
}

// Each radius is the distance from the origin to the furthest vertex. The small plane's is its
// point at (0, -12800), hence 12800; the small bloke square has corners at 1280 by 1280, and 1280
// times the square root of 2 is about 1810.
void initialise_boundary_zone_reference_arrays()
{
    static const int32_t plane_small[5][2] = {
        {1280, 10752}, {-1280, 10752}, {-7680, -5632}, {0, -12800}, {7680, -5632}};
    static const int32_t plane_large[5][2] = {
        {5376, 14080}, {-5376, 14080}, {-15616, -7680}, {0, -21504}, {15616, -7680}};
    static const int32_t bloke_small[4][2] = {
        {1280, 1280}, {-1280, 1280}, {-1280, -1280}, {1280, -1280}};
    static const int32_t bloke_large[4][2] = {
        {14080, 14080}, {-14080, 14080}, {-14080, -14080}, {14080, -14080}};
    build_template(&generic_plane_boundary_polygon_small, plane_small, 5, 12800);
    build_template(&generic_plane_boundary_polygon_large, plane_large, 5, 21504);
    build_template(&generic_bloke_boundary_polygon_small, bloke_small, 4, 1810);
    build_template(&generic_bloke_boundary_polygon_large, bloke_large, 4, 19912);
}

int32_t assign_boundary_zone_slot(deck_zone_tables* tables, exclusion_zone* small_zone,
                                  exclusion_zone* large_zone)
{
    // Entries 0 and 1 are never handed out; entry 0 is the one validate_point requires points to
    // be inside. A slot is free when its small-zone pointer is null, and both tables are filled at
    // the same index. The tables keep pointers, so the zones must outlive their entries.
    for (int32_t i = 2; i < zone_table_size; ++i) {
        if (tables->small_zone_table[i])
            continue;
        tables->small_zone_table[i] = small_zone;
        tables->large_zone_table[i] = large_zone;
        return i;
    }
    return -1;
}

// Copies a table entry of the wanted kind into the working entry, or makes the entry inactive.
static void refill_entry(exclusion_zone* entry, const exclusion_zone* from, int32_t kind)
{
    // copy_zone appends, so the previous outline has to go first. The kind outlives destroy_zone,
    // which is why the other branch sets it to 0.
    destroy_zone(entry);
    if (from && from->kind == kind)
        copy_zone(from, entry);
    else
        entry->kind = 0;
}

// Turns the zone's local vertices by its heading and moves them to its origin; returns the
// largest local length.
static int32_t place_zone(exclusion_zone* zone, int32_t slot)
{
    int32_t m[9];
    get_skew_only_transformation_matrix(0u - zone->heading, m);
    uint32_t radius = 0;
    for (zone_vertex* v = zone->first_vertex; v; v = v->next) {
        // Measured before the move, while the vertex is still relative to the zone's origin.
        // Turning does not change this length.
        uint32_t r = length_of(v->x, v->y);
        if (r > radius)
            radius = r;
        vec3d local{v->x, v->y, 0};
        vec3d turned;
        mat_mul_vec3d(m, &local, &turned);
        // The sum is made in unsigned arithmetic, where overflow wraps instead of being undefined.
        v->x = static_cast<int32_t>(static_cast<uint32_t>(turned.x) + static_cast<uint32_t>(zone->x));
        v->y = static_cast<int32_t>(static_cast<uint32_t>(turned.y) + static_cast<uint32_t>(zone->y));
    }
    // The vertices have been overwritten, so the side lines are worked out afresh. A second call
    // on the same zone would turn and move it again; callers refill the zone from its source each
    // time.
    setup_zone_polygon(zone, zone->owner);
    zone->slot_number = slot;
    return static_cast<int32_t>(radius);
}

// Takes over the small zones of kind 2 and leaves the rest inactive. Entry 0 is cleared at the end
// and is never placed.
void render_moving_zones(exclusion_zone moving[], exclusion_zone* const small_table[])
{
    for (int i = 0; i < zone_table_size; ++i)
        refill_entry(&moving[i], small_table[i], 2);
    for (int i = 1; i < zone_table_size; ++i)
        if (moving[i].kind != 0)
            place_zone(&moving[i], i);
    moving[0].kind = 0;
}

// Takes over the zones of kind 1. The radius is 0 for inactive entries and is otherwise the one
// get_nearest_polygon_intersection and validate_point use to pass over distant zones.
void render_stationary_zones(exclusion_zone stationary[], exclusion_zone* const table[],
                             int32_t working_radius[])
{
    for (int i = 0; i < zone_table_size; ++i) {
        refill_entry(&stationary[i], table[i], 1);
        working_radius[i] = 0;
    }
    for (int i = 1; i < zone_table_size; ++i)
        if (stationary[i].kind != 0)
            working_radius[i] = place_zone(&stationary[i], i);
    // Entry 0 is not turned or moved, so its vertices must already be in deck coordinates. It
    // needs side lines only, and its working radius stays 0.
    if (stationary[0].kind != 0) {
        setup_zone_polygon(&stationary[0], stationary[0].owner);
        stationary[0].slot_number = 0;
    }
}

// Sets heading and origin but leaves the vertices local; place_zone applies both to a working
// copy. A slot without a drone keeps its last position.
static void follow_slot(carrier_object_slot* s)
{
    if (!s->drone)
        return;
    for (exclusion_zone* z : {&s->small_zone, &s->route_zone, &s->large_zone}) {
        z->heading = s->drone->heading;
        z->x = s->deck_x;
        z->y = s->deck_y;
    }
}

void update_zones(carrier_deck_record* deck)
{
    for (carrier_object_slot& s : deck->crew)
        follow_slot(&s);
    for (carrier_object_slot& s : deck->tractors)
        follow_slot(&s);
    for (carrier_object_slot& s : deck->aircraft)
        follow_slot(&s);
}

void update_user_drone_zone(exclusion_zone* zone, const drone_record* carrier)
{
    // The heading is taken relative to the carrier, and the unsigned subtraction wraps cleanly
    // past zero. Without a carrier its heading counts as 0.
    zone->heading = cockpit_display_values.heading - (carrier ? carrier->heading : 0u);
    zone->x = skarn_carrier_x_offset;
    zone->y = skarn_carrier_y_offset;
    // Speeds strictly between -0.1 and 0.1 count as stationary, kind 1; exactly 0.1 already gives
    // kind 2.
    zone->kind = model_speed_relative_to_surface > -0.1 && model_speed_relative_to_surface < 0.1 ? 1 : 2;
}

// Works on a copy so that the source keeps its local vertices and can be placed again next time.
void render_user_drone_zone(exclusion_zone* out, const exclusion_zone* zone, const drone_record*)
{
    destroy_zone(out);
    copy_zone(zone, out);
    place_zone(out, out->slot_number);
}

// The drone's class_record must be a human_record, as the cast is unchecked. No drone or no record
// gives -1, which matches none of the actions tested by the callers.
static int32_t human_action_state(const drone_record* d)
{
    const auto* h = d ? static_cast<const human_record*>(d->class_record) : nullptr;
    return h ? h->action_state : -1;
}

// An aircraft in state 3 becomes kind 2 while its partner's action is 13, 14 or 15, and kind 1 in
// every other case. The partner is range-checked because it indexes deck->crew.
void process_dynamic_plane_boundary_zone(carrier_deck_record* deck, carrier_object_slot* aircraft)
{
    int32_t kind = 1;
    if (aircraft->state == 3 && aircraft->partner >= 0 && aircraft->partner < deck_crew_slots) {
        const int32_t action = human_action_state(deck->crew[aircraft->partner].drone);
        if (action >= 13 && action <= 15)
            kind = 2;
    }
    aircraft->small_zone.kind = aircraft->route_zone.kind = aircraft->large_zone.kind = kind;
}

// States not listed keep the kind they had, as do 15 and 26 unless plot_status is 2. The route
// zone is left alone, unlike in process_dynamic_plane_boundary_zone.
void process_bloke_boundary_zone(carrier_object_slot* crew, int32_t plot_status)
{
    int32_t kind;
    switch (crew->state) {
    case 0: case 16: case 17: case 20: case 24: case 25: case 33: case 36:
        kind = 1;
        break;
    case 34:
        kind = 2;
        break;
    case 15: case 26:
        if (plot_status != 2)
            return;
        kind = 2;
        break;
    case 19:
        kind = human_action_state(crew->drone) == 2 ? 2 : 1;
        break;
    default:
        return;
    }
    crew->small_zone.kind = crew->large_zone.kind = kind;
}

// Returns 1 once sides have been found below, above, left and right of the point. For a square
// from -1280 to 1280, (0, 0) has all four. At (1280, 0) the right side is level with the point: a
// keep-out zone gets no mark for it and returns 0, a keep-in zone counts it and returns 1. Points
// on an edge are thus allowed by both sorts.
int within_zone_polygon(const exclusion_zone* zone, int32_t x, int32_t y)
{
    bool below = false, above = false, left = false, right = false;
    const bool keep_in = zone->boundary_flag == 1;
    for (const zone_side* s = zone->first_side; s; s = s->next) {
        if (!usable(s))
            continue;
        const zone_vertex* a = s->start;
        const zone_vertex* b = s->end;
        if (a->x != b->x && within(x, a->x, b->x)) {
            // Axis-parallel sides store a slope of 0, so their own coordinate is used instead of
            // the line equation.
            int64_t sy = a->y == b->y ? a->y : static_cast<int64_t>(x * s->slope + s->intercept);
            if (std::llabs(sy - y) <= 1) {
                if (keep_in)
                    below = above = true;
            } else if (sy < y) {
                below = true;
            } else {
                above = true;
            }
        }
        if (a->y != b->y && within(y, a->y, b->y)) {
            int64_t sx = a->x == b->x ? a->x : static_cast<int64_t>((y - s->intercept) / s->slope);
            if (std::llabs(sx - x) <= 1) {
                if (keep_in)
                    left = right = true;
            } else if (sx < x) {
                left = true;
            } else {
                right = true;
            }
        }
        if (below && above && left && right)
            return 1;
    }
    return 0;
}

// Needs a usable side with its slope set, and writes kx and ky only when it returns true. The
// leg's ranges have a slack of 2 where a coordinate was computed, as truncation can put it just
// beyond the leg's end.
bool leg_crosses_side(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const zone_side* s,
                             int32_t* kx, int32_t* ky)
{
    const int32_t ax = s->start->x, ay = s->start->y, bx = s->end->x, by = s->end->y;
    const bool side_vertical = ax == bx, side_horizontal = ay == by;
    if (x1 == x2 && y1 == y2)
        return false;
    auto t = [](double v) { return static_cast<int32_t>(v); };
    if (x1 != x2 && y1 != y2) {
        double v = static_cast<double>(y2 - y1) / static_cast<double>(x2 - x1);
        double w = y2 - x2 * v;
        if (side_vertical) {
            if (!within(ax, x1, x2))
                return false;
            // A vertical side has no line equation, so its x goes into the leg's y = w + v * x. A
            // leg from (0, 0) to (10, 20) meets x = 4 at y = 8.
            int32_t Y = t(w + v * ax);
            if (!within(Y, ay, by) || !within(Y, y1, y2, 2))
                return false;
            *kx = ax, *ky = Y;
            return true;
        }
        if (side_horizontal) {
            if (!within(ay, y1, y2))
                return false;
            int32_t X = t((ay - w) / v);
            if (!within(X, ax, bx) || !within(X, x1, x2, 2))
                return false;
            *kx = X, *ky = ay;
            return true;
        }
        // Parallel lines would divide by zero below. A leg lying along the side therefore counts
        // as not crossing it.
        if (s->slope == v)
            return false;
        // Equates the two lines. With leg y = 2x and side y = -x + 9, X is (0 - 9) / (-1 - 2) = 3
        // and y is 6.
        double X = (w - s->intercept) / (s->slope - v);
        int32_t xi = t(X), yi = t(w + v * X);
        // The y ranges too: a steep side or leg passes its x test far beyond its end.
        if (!within(xi, ax, bx) || !within(xi, x1, x2, 2) || !within(yi, ay, by) ||
            !within(yi, y1, y2, 2))
            return false;
        *kx = xi, *ky = yi;
        return true;
    }
    if (x1 == x2) {
        if (side_vertical || !within(x1, ax, bx))
            return false;
        if (side_horizontal) {
            if (!within(ay, y1, y2))
                return false;
            *kx = x1, *ky = ay;
            return true;
        }
        int32_t Y = t(x1 * s->slope + s->intercept);
        if (!within(Y, y1, y2, 2) || !within(Y, ay, by))
            return false;
        *kx = x1, *ky = Y;
        return true;
    }
    // Slanted, vertical and zero-length legs have returned by now, so the leg is horizontal.
    if (side_horizontal || !within(y1, ay, by))
        return false;
    if (side_vertical) {
        if (!within(ax, x1, x2))
            return false;
        *kx = ax, *ky = y1;
        return true;
    }
    int32_t X = t((y1 - s->intercept) / s->slope);
    if (!within(X, x1, x2, 2) || !within(X, ax, bx))
        return false;
    *kx = X, *ky = y1;
    return true;
}

// A tolerance of 10 on each axis lets a leg that starts on an edge be recognised despite rounding.
static bool at_start(int32_t x1, int32_t y1, int32_t kx, int32_t ky)
{
    return std::llabs(int64_t{kx} - x1) <= 10 && std::llabs(int64_t{ky} - y1) <= 10;
}

// Whether a leg ending at (x, y) goes into the zone: inside for a keep-out zone, outside for
// a keep-in one.
static bool goes_in(const exclusion_zone* zone, int32_t x, int32_t y)
{
    int in = within_zone_polygon(zone, x, y);
    return zone->boundary_flag == 1 ? !in : in;
}

// Moves the leg's end to a crossing and returns the side's index, or -1 with the end unchanged.
// Mode 1 takes the crossing furthest from the start and ignores those at the start; other modes
// take the nearest. Status is set in either case: 0 for a leg from inside to outside, 1 for
// outside to inside, 2 for both ends inside, 3 for both outside.
int32_t line_polygon_test(const exclusion_zone* zone, int32_t* x1, int32_t* y1, int32_t* x2,
                          int32_t* y2, int32_t* status, int mode)
{
    // Each side is tested against the full leg, so the original end is kept apart from ex and ey,
    // which hold the best cut so far.
    const int32_t sx = *x1, sy = *y1, a = *x2, b = *y2;
    int32_t ex = a, ey = b;
    int32_t result = -1, start_side = -1, before_end = 0;
    bool moved = false;
    const int64_t given = length_of(int64_t{a} - sx, int64_t{b} - sy);
    const bool into = goes_in(zone, a, b);
    for (const zone_side* s = zone->first_side; s; s = s->next) {
        int32_t kx, ky;
        if (!usable(s) || !leg_crosses_side(sx, sy, a, b, s, &kx, &ky))
            continue;
        const bool start = at_start(sx, sy, kx, ky);
        const uint32_t dk = length_of(int64_t{kx} - sx, int64_t{ky} - sy);
        const uint32_t de = length_of(int64_t{ex} - sx, int64_t{ey} - sy);
        if (mode == 1) {
            if (start)
                continue;
            if (!moved || dk > de) {
                ex = kx, ey = ky, result = s->index, moved = true;
            }
            continue;
        }
        if (start) {
            // A leg that starts on an edge and ends on the forbidden side is cut to nothing, and
            // no other crossing can be nearer. Otherwise the side is remembered for the check
            // after the loop.
            if (into) {
                ex = sx, ey = sy, result = s->index;
                break;
            }
            start_side = s->index;
            continue;
        }
        // Crossings in the last 10 units are ignored unless they are exactly the end point. On a
        // leg of 1000 a crossing at 990 counts and one at 995 does not. One at the end point is
        // counted without cutting the leg, since it is no nearer.
        if (int64_t{dk} <= given - 10 || (kx == a && ky == b)) {
            ++before_end;
            if (dk < de)
                ex = kx, ey = ky, result = s->index;
        }
    }
    const int in_s = within_zone_polygon(zone, sx, sy), in_e = within_zone_polygon(zone, a, b);
    *status = in_s ? (in_e ? 2 : 0) : (in_e ? 1 : 3);
    // A leg that leaves from one edge and meets another runs through the polygon even if its end
    // is acceptable, so it is stopped at its start.
    if (mode == 0 && start_side != -1 && before_end > 0)
        ex = sx, ey = sy, result = start_side;
    *x2 = ex;
    *y2 = ey;
    return result;
}

// Passes every cut to insert_possible instead of choosing one, and alters no coordinates. A
// crossing at the full leg length is counted but not passed on, as it would not shorten the leg.
void get_all_intersections_between_line_and_poly(const exclusion_zone* zone, int32_t x1,
                                                 int32_t y1, int32_t x2, int32_t y2)
{
    const bool into = goes_in(zone, x2, y2);
    const uint32_t de = length_of(int64_t{x2} - x1, int64_t{y2} - y1);
    bool start_side = false;
    int count = 0;
    for (const zone_side* s = zone->first_side; s; s = s->next) {
        int32_t kx, ky;
        if (!usable(s) || !leg_crosses_side(x1, y1, x2, y2, s, &kx, &ky))
            continue;
        if (at_start(x1, y1, kx, ky)) {
            if (into)
                insert_possible(x1, y1);
            else
                start_side = true;
            continue;
        }
        const uint32_t dk = length_of(int64_t{kx} - x1, int64_t{ky} - y1);
        if (dk <= de) {
            ++count;
            if (dk < de)
                insert_possible(kx, ky);
        }
    }
    // The same rule as in line_polygon_test for a leg that starts on one edge and meets another.
    if (start_side && count >= 1)
        insert_possible(x1, y1);
}

int32_t polygon_in_range(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cx,
                         int32_t cy, int32_t range)
{
    vec3d p{x1, y1, 0}, q{x2, y2, 0}, r{cx, cy, 0};
    int64_t d = get_3d_perpendicular_distance_of_point_from_line(&p, &q, &r);
    // This value is treated as meaning there is no usable perpendicular, and the ends are tried in
    // turn. With range 100 and ends 150 and 80 away the result is 80. The second end is measured
    // only when the first is out of range, so the result need not be the smaller distance.
    if (d == 0x7FFFFFFF) {
        d = length_of(int64_t{cx} - x1, int64_t{cy} - y1);
        if (d > range)
            d = length_of(int64_t{cx} - x2, int64_t{cy} - y2);
    }
    return d <= range ? static_cast<int32_t>(d) : -1;
}

// Mode and status are those of line_polygon_test. A skip of -1 leaves no zone out, and *zone is
// written only when something cuts the leg, so callers must check the result first.
int get_nearest_polygon_intersection(deck_zone_tables* tables, int32_t* x1, int32_t* y1,
                                     int32_t* x2, int32_t* y2, int32_t* status,
                                     int32_t* zone_number, int32_t* side,
                                     exclusion_zone** zone, int mode, int32_t skip)
{
    *zone_number = -1;
    *side = -1;
    int cut = 0;
    for (int32_t i = 0; i < zone_table_size; ++i) {
        exclusion_zone* z = &tables->stationary_zones[i];
        if (z->kind == 0 || i == skip)
            continue;
        // A leg through the origin is in range too (distance 0).
        if (i != 0 && polygon_in_range(*x1, *y1, *x2, *y2, z->x, z->y,
                                       tables->working_radius[i]) < 0)
            continue;
        // The end is shortened in place, so later zones see the leg already cut. In mode 0 the
        // last zone to cut it is therefore the nearest. Status is rewritten by each zone tested.
        int32_t r = line_polygon_test(z, x1, y1, x2, y2, status, mode);
        if (r == -1)
            continue;
        cut = 1;
        *zone_number = i;
        *side = r;
        *zone = z;
    }
    return cut;
}

// Returns the zone that rules the point out, or null if it is acceptable. The point must lie
// inside entry 0, when that is active, and outside all other active zones. Where several overlap,
// the lowest index is returned.
exclusion_zone* validate_point(deck_zone_tables* tables, int32_t x, int32_t y)
{
    exclusion_zone* outline = &tables->stationary_zones[0];
    if (outline->kind != 0 && !within_zone_polygon(outline, x, y))
        return outline;
    for (int i = 1; i < zone_table_size; ++i) {
        exclusion_zone* z = &tables->stationary_zones[i];
        if (z->kind == 0)
            continue;
        // The circle through the furthest vertex encloses the polygon, so a point on or beyond it
        // needs no side tests.
        if (length_of(int64_t{x} - z->x, int64_t{y} - z->y) >=
            static_cast<uint32_t>(tables->working_radius[i]))
            continue;
        if (within_zone_polygon(z, x, y))
            return z;
    }
    return nullptr;
}

// Squared distance of (x, y) from the side's line, when the foot lies on the side.
static bool foot_on_side(const zone_side* s, double x, double y, double* d2)
{
    const double ax = s->start->x, ay = s->start->y;
    const double dx = s->end->x - ax, dy = s->end->y - ay;
    const double len2 = dx * dx + dy * dy;
    // The foot's place along the side, 0 at the start and 1 at the end. For a side from (0, 0) to
    // (10, 0) and the point (4, 3), t is 40 / 100 = 0.4, cross is -30 and the squared distance is
    // 900 / 100 = 9.
    const double t = ((x - ax) * dx + (y - ay) * dy) / len2;
    if (t < 0.0 || t > 1.0)
        return false;
    const double cross = (x - ax) * dy - (y - ay) * dx;
    *d2 = cross * cross / len2;
    return true;
}

// Moves the point to the nearest place on the outline and returns the side it lies on. Vertices
// are tried as well because a point off a corner may have no foot on any side. Needs side slopes
// to be set.
zone_side* get_nearest_zone_point(const exclusion_zone* zone, int32_t* x, int32_t* y)
{
    const zone_side* best_side = nullptr;
    double best = 0.0;
    for (const zone_side* s = zone->first_side; s; s = s->next) {
        double d2;
        if (usable(s) && foot_on_side(s, *x, *y, &d2) && (!best_side || d2 < best)) {
            best_side = s;
            best = d2;
        }
    }
    const zone_vertex* best_vertex = nullptr;
    for (const zone_vertex* v = zone->first_vertex; v; v = v->next) {
        if (!v->clockwise || !v->anticlockwise)
            continue;
        const double dx = static_cast<double>(*x) - v->x, dy = static_cast<double>(*y) - v->y;
        const double d2 = dx * dx + dy * dy;
        // Best holds no distance until something has been found, so the first candidate is
        // accepted outright. After that a vertex must be strictly nearer than the best side.
        if ((!best_side && !best_vertex) || d2 < best) {
            best_vertex = v;
            best_side = nullptr;
            best = d2;
        }
    }
    if (best_vertex) {
        *x = best_vertex->x;
        *y = best_vertex->y;
        for (zone_side* s = zone->first_side; s; s = s->next)
            if (s->start == best_vertex || s->end == best_vertex)
                return s;
        debug_log_fatal_long("Unable to find polygon line!", zones_path, __LINE__);
        return nullptr;
    }
    if (!best_side) {
        debug_log_fatal_long("Unable to find closest point in polygon!", zones_path, __LINE__);
        return nullptr;
    }
    const zone_vertex* a = best_side->start;
    const zone_vertex* b = best_side->end;
    if (a->x == b->x) {
        *x = a->x;
    } else if (a->y == b->y) {
        *y = a->y;
    } else {
        // Intersects the side with the perpendicular through the point. For the side y = x and the
        // point (0, 10), p is -1, nx is 10 / 2 = 5 and ny is 10 - 5 = 5. Both are computed before
        // x and y are overwritten.
        const double p = -1.0 / best_side->slope;
        const double nx = (*y - p * *x - best_side->intercept) / (best_side->slope - p);
        const double ny = *y - p * *x + p * nx;
        *x = static_cast<int32_t>(nx);
        *y = static_cast<int32_t>(ny);
    }
    return const_cast<zone_side*>(best_side);
}

// Chooses which end of the side to make for from (x, y). The clockwise end is taken, with result
// 1, if it is acceptable to the other zone and the way there does not cross it. Otherwise the
// point becomes the opposite end, unchecked, with result 0. A side that is not found also gives 0
// but leaves x and y unchanged.
int get_direction_after_two_zone_polys_intersect(deck_zone_tables* tables, int32_t zone_number,
                                                 int32_t side, int32_t other_zone_number,
                                                 int32_t* x, int32_t* y)
{
    exclusion_zone* zone = &tables->stationary_zones[zone_number];
    exclusion_zone* other = &tables->stationary_zones[other_zone_number];
    zone_side* s = zone->first_side;
    while (s && s->index != side)
        s = s->next;
    if (!s || !s->start || !s->end) {
        debug_log_fatal_long("Unable to find required line", zones_path, __LINE__);
        return 0;
    }
    // The ring links decide which end is clockwise, so the answer does not depend on the direction
    // in which the side was stored.
    zone_vertex* v = s->end == s->start->clockwise ? s->end : s->start;
    zone_vertex* other_end = v == s->end ? s->start : s->end;
    const bool clear = goes_in(other, v->x, v->y) == false;
    // Tested on copies, as line_polygon_test rewrites the end it is given.
    int32_t x1 = *x, y1 = *y, x2 = v->x, y2 = v->y, status;
    if (clear && line_polygon_test(other, &x1, &y1, &x2, &y2, &status, 0) == -1) {
        *x = v->x;
        *y = v->y;
        return 1;
    }
    *x = other_end->x;
    *y = other_end->y;
    return 0;
}

} // namespace skarn
