// source/drone/deck_route.cpp
#include "source/drone/deck_route.h"

#include "library/debug/debug.h"
#include "library/maths/trig.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/deck_crew.h"
#include "source/drone/deck_paths.h"
#include "source/drone/deck_zones.h"
#include "source/drone/drone.h"
#include "source/drone/free_points.h"
#include "source/drone/human_moves.h"
#include "source/drone/humans.h"
#include "source/drone/humans.h"

namespace skarn {

// Plots routes round the deck's exclusion zones, shortens them and settles conflicts between
// moving objects. carrier_drone_plot_route_mk_ii searches depth first: route_plotter_router
// follows one branch along zone edges, check_experimental_route keeps it if it beats the best so
// far, and backtrack_route returns to the latest point with a direction untried. The search keeps
// its state in the points themselves, kind for the directions tried and link for the zone and
// side. carrier_drone_optimize_route runs the same plotter over short stretches of a finished
// route. route_changed_mk_ii looks ahead along a route and changes slot states so that one object
// gives way.
uint32_t route_plotter_steps;

static const char route_path[] = "\\source\\drone\\deck_route";

// Steps the router may take in a row without adding a point before it gives the branch up.
constexpr int idle_step_limit = 64;

static int64_t distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
    const uint64_t s = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
    return isqrt64(static_cast<uint32_t>(s), static_cast<uint32_t>(s >> 32));
}

static path_point* last_point(const movement_path* path)
{
    path_point* p = path->first_point;
    while (p && p->next)
        p = p->next;
    return p;
}

static void tag(path_point* p, int32_t zone, int32_t side)
{
    // The first tag stays: a point that already names a zone keeps it, and a null point is
    // ignored.
    if (p && p->link[0] < 0) {
        p->link[0] = zone;
        p->link[1] = side;
    }
}

// Result and status are read together. 0 with status 2 means the start can stand as given, 1 with
// status 2 means x and y were moved to a usable point, and 0 with status 0 means there is no start
// to try. *first_call must be 1 on the first attempt of a search.
int32_t set_valid_start_position_mk_ii(deck_zone_tables* tables, int32_t* x, int32_t* y,
                                       int32_t* status, point_node** definites,
                                       int32_t* first_call, int32_t single_attempt)
{
    point_node out{};
    if (*first_call || single_attempt) {
        *first_call = 0;
        // validate_point returns the zone that holds the point, so null means the start lies clear
        // of the zones.
        if (!validate_point(tables, *x, *y)) {
            *status = 2;
            return 0;
        }
        initialise_definites(definites);
        const int32_t found = get_ideal_target_point_mk_ii(tables, nullptr, x, y, nullptr,
                                                           nullptr, nullptr, definites, &out);
        *status = found == 2 ? 2 : 0;
        return found == 2 ? 1 : 0;
    }
    // After the first attempt the start is taken from the definites list, so a search that failed
    // from one point can go on from another.
    if (get_nearest_definite(x, y, definites, &out)) {
        *status = 2;
        return 1;
    }
    *status = 0;
    return 0;
}

zone_vertex* get_next_required_point(deck_zone_tables* tables, int32_t* direction,
                                     movement_path* test, zone_vertex** out)
{
    *out = nullptr;
    path_point* node = last_point(test);
    // The last point must carry the index of the zone being rounded; without a valid one there is
    // no edge to follow and null ends the branch.
    if (!node || node->link[0] < 0 || node->link[0] >= zone_table_size)
        return nullptr;
    exclusion_zone* zone = &tables->stationary_zones[node->link[0]];
    const bool clockwise = *direction == 1;
    // At a corner the next corner is simply the neighbour in the walking direction. In the middle
    // of a side, the code below has to find which end of that side lies in this direction.
    if (zone_vertex* v = get_zone_poly_point(zone, node->x, node->y)) {
        *out = clockwise ? v->clockwise : v->anticlockwise;
    } else {
        int32_t x = node->x, y = node->y;
        zone_side* s = get_nearest_zone_point(zone, &x, &y);
        if (!s) {
            debug_log_fatal_long("Can't find polygon side", route_path, __LINE__);
            return nullptr;
        }
        zone_vertex* start = s->start ? get_zone_poly_point(zone, s->start->x, s->start->y) : nullptr;
        if (!start || !s->end) {
            debug_log_fatal_long("Unable to locate point in exclusion zone polygon", route_path,
                                 __LINE__);
            return nullptr;
        }
        // A side may be stored either way round, so its end counts as clockwise only if it is the
        // clockwise neighbour of its start; otherwise the two swap roles.
        zone_vertex* ahead = s->end == start->clockwise ? s->end : start;
        zone_vertex* behind = ahead == s->end ? start : s->end;
        *out = clockwise ? ahead : behind;
    }
    // kind records which ways have been tried. A fresh branch of kind 1 becomes 2 when left
    // clockwise and 3 when left anticlockwise; taking the other way later makes it 6, which
    // find_backtrack_point passes over. So a branch tried clockwise first goes 1, 2, 6.
    if (clockwise) {
        if (node->kind == 1)
            node->kind = 2;
        else if (node->kind == 3 || node->kind == 4)
            node->kind = 6;
    } else {
        if (node->kind == 1)
            node->kind = 3;
        else if (node->kind == 2 || node->kind == 5)
            node->kind = 6;
    }
    return *out;
}

// A leg from one point of a zone's boundary to another runs inside the zone without a crossing
// short of its end, which the side tests leave out: its midpoint tells. The zone's entry, or -1.
static int32_t chord_zone(deck_zone_tables* tables, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          int32_t skip)
{
    // The sum is made in 64 bits, since two large coordinates of the same sign could overflow 32.
    const int32_t mx = static_cast<int32_t>((int64_t{x1} + x2) / 2);
    const int32_t my = static_cast<int32_t>((int64_t{y1} + y2) / 2);
    const exclusion_zone* z = validate_point(tables, mx, my);
    if (!z)
        return -1;
    // The distance from the start of the table is the zone's index. A zone equal to skip is
    // reported as no zone, which lets a walk along its own boundary pass.
    const int32_t n = static_cast<int32_t>(z - tables->stationary_zones);
    return n == skip ? -1 : n;
}

// The nearest stationary crossing of the leg, (x2, y2) moved onto it; a leg running inside a
// zone from its boundary is cut at its start, at the zone's side nearest to the start.
static bool leg_cut(deck_zone_tables* tables, int32_t x1, int32_t y1, int32_t* x2, int32_t* y2,
                    int32_t* zone, int32_t* side, int32_t skip)
{
    int32_t status;
    exclusion_zone* z = nullptr;
    if (get_nearest_polygon_intersection(tables, &x1, &y1, x2, y2, &status, zone, side, &z, 0, skip))
        return true;
    // Reached when no side is crossed, which doesn't rule out a leg that runs through the inside
    // of a zone between two of its boundary points.
    const int32_t n = chord_zone(tables, x1, y1, *x2, *y2, skip);
    if (n < 0)
        return false;
    // The search for the nearest side moves the point it is given, so it works on a copy of the
    // start.
    int32_t qx = x1, qy = y1;
    const zone_side* s = get_nearest_zone_point(&tables->stationary_zones[n], &qx, &qy);
    if (!s)
        return false;
    *x2 = x1, *y2 = y1;
    *zone = n;
    *side = s->index;
    return true;
}

namespace {

// One run of the router: the state its steps share.
struct router_run {
    movement_path* test;
    movement_path* best;
    deck_zone_tables* tables;
    int32_t tx, ty;
    int32_t *no_memory, *too_long, *loop;

    // Appends (x, y) within the best length; false ends the branch with its flag raised.
    bool append(int32_t x, int32_t y)
    {
        // The limit is best->length itself, read afresh at each append, so once a shorter route
        // has been kept, later branches are cut off sooner.
        switch (append_path_point(test, x, y, &best->length)) {
        case 0:
            return true;
        case 1:
            *no_memory = 1;
            return false;
        case 2:
            *loop = 1;
            return false;
        default:
            *too_long = 1;
            return false;
        }
    }

    // Ends within 5 units count as arrival, which absorbs the rounding of crossing points; the
    // caller applies the same margin to the finished route.
    bool near_target(int32_t x, int32_t y) const { return distance(x, y, tx, ty) < 5; }

    bool crossing(int32_t x1, int32_t y1, int32_t* x2, int32_t* y2, int32_t* zone, int32_t* side,
                  int32_t skip)
    {
        return leg_cut(tables, x1, y1, x2, y2, zone, side, skip);
    }
};

} // namespace

// Follows one branch until it arrives, giving 1, or fails, giving 0 with a flag raised where a
// reason is known. test must already hold a point, and (start_x, start_y) must be its last one. A
// negative *zone_number asks for the straight way first; otherwise the walk resumes round that
// zone in *direction, as backtrack_route left it.
int32_t route_plotter_router(movement_path* test, movement_path* best, int32_t start_x,
                             int32_t start_y, int32_t target_x, int32_t target_y,
                             deck_zone_tables* tables, int32_t* zone_number, int32_t* side,
                             int32_t* direction, int32_t* no_memory, int32_t* too_long,
                             int32_t* loop, int32_t* reached)
{
    *no_memory = *too_long = *loop = *reached = 0;
    router_run r{test, best, tables, target_x, target_y, no_memory, too_long, loop};
    int32_t walked = -1;       // the remembered zone and side
    int32_t walked_side = -1;
    int32_t px = start_x, py = start_y;
    int32_t nx = target_x, ny = target_y;
    bool branch = false;
    auto finish = [&]() {
        *reached = 1;
        return 1;
    };

    if (*zone_number < 0) {
        int32_t zn, sd;
        if (!r.crossing(px, py, &nx, &ny, &zn, &sd, -1))
            return r.append(target_x, target_y) ? finish() : 0;
        // A crossing at the start itself isn't appended: it would be refused as a repeat and end
        // the branch, though the zone can still be rounded from here.
        if ((nx != px || ny != py) && !r.append(nx, ny))
            return 0;
        if (r.near_target(nx, ny))
            return finish();
        tag(last_point(test), zn, sd);
        px = nx, py = ny;
        // The point where the straight way meets a zone is a branch point, since the zone can be
        // passed on either side.
        branch = true;
        *zone_number = zn;
        *side = sd;
    }

    bool first_step = true;
    bool newly_hit = false;
    int32_t hit = -1, hit_side = -1;
    int idle = 0;
    for (;;) {
        ++route_plotter_steps;
        // The counter returns to 0 when a point is added, so this catches 65 steps in a row
        // without progress, such as two overlapping zones handing the walk back and forth.
        if (++idle > idle_step_limit) {
            // Going round without adding a point: a branch that can never end.
            *loop = 1;
            return 0;
        }
        if (first_step) {
            walked = *zone_number;
            walked_side = *side;
            first_step = false;
        }
        path_point* last = last_point(test);
        // Marks the point for a later return by backtrack_route. A point that already has another
        // kind keeps it, or directions already tried would be tried again.
        if (branch && last->kind == 0)
            last->kind = 1;
        branch = false;

        int32_t vx, vy;
        // Normally the walk goes on to the next corner of the zone it is following. After running
        // into another zone it stands at the crossing instead, and both direction and next corner
        // come from how the two polygons meet.
        if (!newly_hit) {
            zone_vertex* v;
            if (!get_next_required_point(tables, direction, test, &v) || !v)
                return 0;
            vx = v->x, vy = v->y;
        } else {
            px = nx, py = ny;
            vx = px, vy = py;
            *direction = get_direction_after_two_zone_polys_intersect(tables, hit, hit_side, walked,
                                                                       &vx, &vy);
            walked = hit;
            walked_side = hit_side;
            newly_hit = false;
        }
        *zone_number = walked;
        *side = walked_side;

        int32_t cx = vx, cy = vy, zn, sd;
        // The walked zone is left out of the test, as the leg runs along its edge and would keep
        // hitting it.
        if (r.crossing(px, py, &cx, &cy, &zn, &sd, walked)) {
            if (cx != px || cy != py) {
                if (!r.append(cx, cy))
                    return 0;
                idle = 0;
            }
            if (r.near_target(cx, cy))
                return finish();
            tag(last_point(test), zn, sd);
            // The crossing is kept in nx and ny because the next round takes its current point
            // from there when newly_hit is set.
            nx = cx, ny = cy;
            newly_hit = true;
            hit = zn, hit_side = sd;
            continue;
        }

        if (exclusion_zone* in = validate_point(tables, vx, vy)) {
            // The vertex lies in another zone: that zone, at its side nearest to the current
            // point, is hit from here (the vertex is not added).
            int32_t qx = px, qy = py;
            zone_side* s = get_nearest_zone_point(in, &qx, &qy);
            if (!s)
                return 0;
            last = last_point(test);
            // Written directly and not through tag, since this point may already name the zone
            // walked so far and must now name the one just hit.
            last->link[0] = static_cast<int32_t>(in - tables->stationary_zones);
            last->link[1] = s->index;
            nx = px, ny = py;
            newly_hit = true;
            hit = last->link[0], hit_side = s->index;
            continue;
        }
        // A walk that comes right round to a corner it has used is refused here as a repeat, which
        // ends the branch with the loop flag.
        if (!r.append(vx, vy))
            return 0;
        idle = 0;
        if (r.near_target(vx, vy))
            return finish();

        px = vx, py = vy;
        nx = target_x, ny = target_y;
        {
            int32_t x1 = px, y1 = py, x2 = nx, y2 = ny, status;
            exclusion_zone* z = &tables->stationary_zones[walked];
            // From the new corner the straight line to the target is tested against the walked
            // zone alone. While that zone is in the way the walk continues to the next corner;
            // once it is clear, the walk leaves the zone.
            int32_t cut = line_polygon_test(z, &x1, &y1, &x2, &y2, &status, 0);
            // A line that starts on the boundary and runs through the inside may show no crossing,
            // so the midpoint is asked as well.
            if (cut == -1 && chord_zone(tables, px, py, nx, ny, -1) == walked)
                cut = walked_side;
            if (cut != -1) {
                tag(last_point(test), walked, cut);
                continue;
            }
        }
        last = last_point(test);
        // Marks where the walk left a zone, 4 after going clockwise and 5 after anticlockwise.
        // Neither kind is returned to by backtracking.
        last->kind = *direction == 1 ? 4 : 5;
        const int32_t left = walked;
        *direction = 1;
        walked = -1;
        cx = target_x, cy = target_y;
        // The zone just left is skipped, as the leg starts on its boundary. If nothing else is in
        // the way the target is added and the branch is complete.
        if (!r.crossing(px, py, &cx, &cy, &zn, &sd, left))
            return r.append(target_x, target_y) ? finish() : 0;
        if (cx != px || cy != py) {
            if (!r.append(cx, cy))
                return 0;
        }
        if (r.near_target(cx, cy))
            return finish();
        tag(last_point(test), zn, sd);
        px = cx, py = cy;
        branch = true;
        // Makes the next round take up the new zone and side instead of the ones left behind.
        first_step = true;
        *zone_number = zn;
        *side = sd;
    }
}

void check_experimental_route(movement_path* test, movement_path* best, int32_t reached,
                              int32_t no_memory, int32_t, int32_t target_x, int32_t target_y,
                              int32_t length_limit)
{
    if (reached) {
        // A new route has to be at least 2 units shorter: against a best of 1000, 999 is dropped
        // and 998 is kept. Copying brings its length along, which tightens the limit for the
        // branches that follow.
        if (best->length < 0 || int64_t{test->length} + 1 < best->length)
            copy_path(test, best);
        return;
    }
    // Branches that looped or grew too long are dropped. One cut short for want of memory may
    // still be kept if it ends nearer to the target.
    if (!no_memory)
        return;
    const path_point* t = last_point(test);
    const path_point* b = last_point(best);
    // With no best path kept yet the cut-off branch is the best there is.
    if (t && (!b || distance(t->x, t->y, target_x, target_y) <
                        distance(b->x, b->y, target_x, target_y)))
        copy_path(test, best);
    // copy_path has brought over the length of an unfinished route. Left in place, it would turn
    // away complete routes that are longer but still allowed.
    best->length = length_limit;
}

int32_t backtrack_route(movement_path* test, int32_t, int32_t* direction, deck_zone_tables*,
                        int32_t* zone_number, int32_t* side)
{
    path_point* branch = find_backtrack_point(test);
    if (!branch)
        return 1;
    // Cuts off the failed branch and measures test again, so the length checks of the next branch
    // start from the right figure.
    erase_old_points(test, branch);
    *direction = branch->kind == 2 ? 0 : 1;
    *zone_number = branch->link[0];
    *side = branch->link[1];
    return 0;
}

// Returns 2 with the route in out, or 0 with out untouched. The outer loop goes through start
// positions, the inner one through the branches from one start. definites must be the caller's
// list, as later starts are drawn from it.
int32_t carrier_drone_plot_route_mk_ii(deck_zone_tables* tables, int32_t start_x, int32_t start_y,
                                       int32_t target_x, int32_t target_y, movement_path* out,
                                       int32_t length_limit, point_node** definites,
                                       int32_t single_attempt)
{
    movement_path test{}, best{};
    int32_t first_call = 1;
    // The exits go through here so that both working paths are freed.
    auto give = [&](int32_t result) {
        reset_movement_path(&test);
        reset_movement_path(&best);
        return result;
    };
    for (;;) {
        int32_t zone = -1, side = -1, direction = 1;
        int32_t no_memory = 0, too_long = 0, loop = 0, reached = 0;
        reset_movement_path(&test);
        if (append_path_point(&test, start_x, start_y, nullptr) == 1) {
            debug_log_fatal_long("Out of memory!", route_path, __LINE__);
            return give(0);
        }
        best.length = length_limit;

        int32_t x = start_x, y = start_y, status;
        const int32_t moved = set_valid_start_position_mk_ii(tables, &x, &y, &status, definites,
                                                             &first_call, single_attempt);
        if (!moved && status != 2)
            return give(0);
        // The moved start is added after the real one, so the route first leads out of the zone
        // and then on.
        if (moved) {
            switch (append_path_point(&test, x, y, &best.length)) {
            case 1: no_memory = 1; break;
            case 2: loop = 1; break;
            case 4: too_long = 1; break;
            default: break;
            }
            if (x == target_x && y == target_y) {
                copy_path(&test, out);
                return give(2);
            }
        }

        for (;;) {
            // After a backtrack the last point is the branch point, so it is read again for each
            // branch.
            const path_point* from = last_point(&test);
            route_plotter_router(&test, &best, from->x, from->y, target_x, target_y, tables, &zone,
                                 &side, &direction, &no_memory, &too_long, &loop, &reached);
            check_experimental_route(&test, &best, reached, no_memory, loop, target_x, target_y,
                                     length_limit);
            // A result of 1 means no branch is left with an untried direction, and the search from
            // this start is finished.
            if (backtrack_route(&test, loop, &direction, tables, &zone, &side))
                break;
        }
        const path_point* end = last_point(&best);
        // best may hold an unfinished route kept for want of memory, so its end is checked before
        // it is handed out.
        if (end && distance(end->x, end->y, target_x, target_y) < 5) {
            copy_path(&best, out);
            return give(2);
        }
        if (single_attempt)
            return give(0);
    }
}

static int32_t leg(const path_point* a, const path_point* b)
{
    return static_cast<int32_t>(distance(a->x, a->y, b->x, b->y));
}

// Whether the leg from a to the midpoint is cut by a zone somewhere beyond a.
static int32_t midpoint_leg(deck_zone_tables* tables, int32_t ax, int32_t ay, int32_t mx,
                            int32_t my, bool* at_start)
{
    int32_t x2 = mx, y2 = my, zone, side;
    if (!leg_cut(tables, ax, ay, &x2, &y2, &zone, &side, -1))
        return 0;
    *at_start = x2 == ax && y2 == ay;
    return 1;
}

// Looks at three points in a row and tries to do without the middle one, or to find a shorter way
// between the outer two. word = 1 marks a point with nothing more to gain, which later rounds
// skip. path->length isn't updated by the changes made here.
void carrier_drone_optimize_route(deck_zone_tables* tables, movement_path* path,
                                  point_node** definites)
{
    movement_path saved{}, sub{};
    // The original is kept so that insert_sub_route can refuse a stretch that merely repeats it.
    copy_path(path, &saved);
    // Every splice shortens the path and every removal drops a point; the bound only guards
    // against a path that would take more rounds than any deck route can.
    int rounds = 0;
    path_point* n = path->first_point;
    while (n && ++rounds < 100000) {
        path_point* n1 = n->next;
        path_point* n2 = n1 ? n1->next : nullptr;
        if (!n2)
            break;
        if (n->word) {
            n = n->next;
            continue;
        }
        const int32_t mx = static_cast<int32_t>((int64_t{n->x} + n2->x) / 2);
        const int32_t my = static_cast<int32_t>((int64_t{n->y} + n2->y) / 2);
        // The present length over the middle point becomes the limit for the replacement, so a
        // longer detour is refused by the plotter itself.
        const int32_t d = leg(n, n1) + leg(n1, n2);
        bool at_start = false;
        int32_t cut = midpoint_leg(tables, n->x, n->y, mx, my, &at_start);
        if (!cut)
            cut = midpoint_leg(tables, n2->x, n2->y, mx, my, &at_start);
        if (cut) {
            // A cut right at an outer point leaves no free stretch to plot from, so the point is
            // marked and passed over.
            if (at_start) {
                n->word = 1;
                continue;
            }
            initialise_definites(definites);
            reset_movement_path(&sub);
            // The final 1 allows a single start position, as the stretch has to begin at n and not
            // at some other free point.
            if (carrier_drone_plot_route_mk_ii(tables, n->x, n->y, n2->x, n2->y, &sub, d,
                                               definites, 1) != 2) {
                n->word = 1;
                continue;
            }
            // The splice deletes n and n2 along with the points between, so neither pointer may be
            // used after it; start comes back as the first new point.
            path_point* start = n;
            if (insert_sub_route(path, &sub, &saved, &start, n2) != 0) {
                n->word = 1;
                n = path->first_point;
                continue;
            }
            // Resume at the end of the spliced stretch.
            for (const path_point* s = sub.first_point; s && s->next && start; s = s->next)
                start = start->next;
            n = start;
            continue;
        }
        // Both halves count as clear up to 10 units short of their ends, so a leg that passes
        // through a zone and out just before the midpoint seems clear: the whole leg is tested
        // too before the point between is dropped.
        bool direct_at_start = false;
        if (validate_point(tables, mx, my) ||
            midpoint_leg(tables, n->x, n->y, n2->x, n2->y, &direct_at_start)) {
            n->word = 1;
            continue;
        }
        erase_path_point(path, n1);
        // Starts again from the front, since dropping a point makes new groups of three. Points
        // already marked are passed over quickly.
        n = path->first_point;
    }
    reset_movement_path(&sub);
    reset_movement_path(&saved);
}

void generate_test_route(int32_t x, int32_t y, const path_point* current, const movement_path*,
                         movement_path* test)
{
    // The test route begins at the object's present position, so the stretch up to its next route
    // point is checked too.
    reset_movement_path(test);
    if (append_path_point(test, x, y, nullptr) == 1) {
        debug_log_fatal_long("Out of memory", route_path, __LINE__);
        return;
    }
    int64_t total = 0;
    int32_t lx = x, ly = y;
    // The length is tested before a point is added, so the point that passes the limit is still
    // included and the look-ahead may be longer than test_route_length. With no current point the
    // result is a single point.
    for (const path_point* p = current; p && total < test_route_length; p = p->next) {
        total += get_approx_2d_range(static_cast<int32_t>(static_cast<uint32_t>(p->x) -
                                                          static_cast<uint32_t>(lx)),
                                     static_cast<int32_t>(static_cast<uint32_t>(p->y) -
                                                          static_cast<uint32_t>(ly)));
        // A repeated point, result 2, is simply left out; only a failed allocation stops the copy.
        if (append_path_point(test, p->x, p->y, nullptr) == 1) {
            debug_log_fatal_long("Out of memory", route_path, __LINE__);
            return;
        }
        lx = p->x, ly = p->y;
    }
}

// Whether a leg of the test route passes (x, y) within the range.
static bool route_passes(const movement_path* test, int32_t x, int32_t y, int32_t range)
{
    // A route of one point has no legs and so passes nothing.
    for (const path_point* p = test->first_point; p && p->next; p = p->next)
        if (polygon_in_range(p->x, p->y, p->next->x, p->next->y, x, y, range) >= 0)
            return true;
    return false;
}

int32_t get_nearest_moving_object(const movement_path* test, carrier_deck_record* deck,
                                  carrier_object_slot** out, const carrier_object_slot* own,
                                  const carrier_object_slot* partner)
{
    int64_t best = 0x7FFFFFFF;
    *out = nullptr;
    // Entry 0 of the table isn't looked at. The object itself and its partner are left out, or an
    // aircraft would be blocked by the director walking ahead of it.
    for (int i = 1; i < zone_table_size; ++i) {
        const exclusion_zone* z = &deck->zones.moving_zones[i];
        auto* owner = static_cast<carrier_object_slot*>(z->owner);
        if (z->kind == 0 || !owner || owner == own || owner == partner)
            continue;
        if (!route_passes(test, z->x, z->y, own->small_zone.radius + owner->small_zone.radius))
            continue;
        // Nearness is measured straight from the object, not along its route. If nothing is found
        // *out is null and the result is 0x7FFFFFFF.
        const int64_t d = distance(z->x, z->y, own->deck_x, own->deck_y);
        if (d < best) {
            best = d;
            *out = owner;
        }
    }
    return static_cast<int32_t>(best);
}

int32_t test_watch_object(const movement_path* test, carrier_deck_record*,
                          const carrier_object_slot* own, const carrier_object_slot* watched)
{
    // The same test as in get_nearest_moving_object, but for one known object and at its deck
    // position instead of its zone's centre.
    return route_passes(test, watched->deck_x, watched->deck_y,
                        own->small_zone.radius + watched->small_zone.radius)
               ? 1
               : 0;
}

static int32_t object_of(const carrier_object_slot* s)
{
    return s && s->drone ? get_drone_object_number(s->drone) : -1;
}

static bool is_crew(const carrier_object_slot* s)
{
    const int32_t o = object_of(s);
    return o == 1307 || o == 1658 || o == 1661 || o == 1673;
}

static bool is_aircraft(const carrier_object_slot* s)
{
    return get_carrier_object_kind(object_of(s)) == carrier_kind_aircraft;
}

static human_record* human_of(const carrier_object_slot* s)
{
    // class_record is taken as a human_record unchecked, so the slot must be a crew member's.
    return s && s->drone ? static_cast<human_record*>(s->drone->class_record) : nullptr;
}

static carrier_object_slot* crew_slot(carrier_deck_record* deck, int32_t index)
{
    return index >= 0 && index < deck_crew_slots ? &deck->crew[index] : nullptr;
}

// The aircraft a crew member attends: an aircraft slot, or the player's for 31.
static carrier_object_slot* attended_aircraft(carrier_deck_record* deck, int32_t index)
{
    if (index == player_dependency)
        return &user_drone_carrier_data;
    return index >= 0 && index < deck_aircraft_slots ? &deck->aircraft[index] : nullptr;
}

static void restore_target(carrier_object_slot* s)
{
    s->target_x = s->destination_x;
    s->target_y = s->destination_y;
    s->target_z = s->destination_z;
}

constexpr uint8_t slot_flag_moving = 1u << 1;

static void clear_moving(carrier_object_slot* s)
{
    s->flags = static_cast<uint8_t>(s->flags & ~slot_flag_moving);
}

static carrier_object_slot* route_partner(carrier_deck_record* deck, const carrier_object_slot* s)
{
    // The meaning of partner depends on the state: in state 3 it is a crew index, in state 15 an
    // aircraft index. In other states no partner is recognised.
    if (s->state == 3)
        return crew_slot(deck, s->partner);
    if (s->state == 15)
        return attended_aircraft(deck, s->partner);
    return nullptr;
}

// The object O gives way to the slot; false when none of the four cases applies.
static bool give_way(carrier_deck_record* deck, carrier_object_slot* slot, carrier_object_slot* o,
                     bool newly)
{
    carrier_object_slot* director = is_aircraft(o) ? crew_slot(deck, o->partner) : nullptr;
    // An object new to the watch list gives way from its normal state. The two later cases take
    // one that was already watching and send it back to giving way.
    if (newly && is_aircraft(o) && o->state == 3) {
        // o already watches slot through the caller, and from here slot watches o as well.
        add_object_to_watch_list(&slot->watch_list, o);
        clear_moving(o);
        // The old state has to be saved before 35 replaces it.
        o->return_state = o->state;
        o->state = 35;
        if (director)
            director->state = 15;
        return true;
    }
    if (newly && is_crew(o)) {
        carrier_object_slot* served = attended_aircraft(deck, o->partner);
        if (served) {
            restore_target(served);
            clear_moving(served);
        }
        o->return_state = o->state;
        o->state = 19;
        clear_moving(o);
        if (served) {
            // A crew member called aside takes the destination of the aircraft he serves as his
            // target.
            o->target_x = served->destination_x;
            o->target_y = served->destination_y;
            o->target_z = served->destination_z;
        }
        if (human_record* h = human_of(o))
            h->action_state = 0;
        return true;
    }
    if (!newly && is_aircraft(o) && director && director->state == 36) {
        clear_moving(o);
        o->return_state = o->state;
        o->state = 35;
        director->state = 15;
        return true;
    }
    if (!newly && is_crew(o) && o->state == 34) {
        o->state = 19;
        clear_moving(o);
        restore_target(o);
        if (human_record* h = human_of(o))
            h->action_state = 0;
        return true;
    }
    return false;
}

// Checks the way ahead and, if another moving object is near it, decides who stops. The slot's own
// state may change here, and so may those of its partner, the other object and that object's
// partner, so callers must read states again afterwards.
void route_changed_mk_ii(carrier_deck_record* deck, carrier_object_slot* slot)
{
    carrier_object_slot* partner = route_partner(deck, slot);
    movement_path test{};
    generate_test_route(slot->deck_x, slot->deck_y, slot->current_route_point, &slot->route, &test);
    carrier_object_slot* o = nullptr;
    get_nearest_moving_object(&test, deck, &o, slot, partner);
    if (!o) {
        reset_movement_path(&test);
        return;
    }
    if (is_crew(slot)) {
        // A crew member stops whatever the priority turns out to be. get_movement_priority below
        // then sees him in state 20, not in the state he had before.
        make_him_stop(slot->drone);
        slot->return_state = slot->state;
        slot->state = 20;
        if (partner) {
            clear_moving(partner);
            restore_target(partner);
        }
    } else if (object_of(slot) == 225 && o->state != 19 && partner &&
               (partner->state == 16 || partner->state == 18)) {
        const human_record* h = human_of(partner);
        const int32_t action = h ? h->action_state : -1;
        // For actions 12 to 15 the partner goes through state 17 first, with 33 stored as the
        // state to return to; otherwise he enters 33 directly.
        if (action >= 12 && action <= 15) {
            partner->return_state = 33;
            partner->state = 17;
        } else {
            partner->state = 33;
        }
    }
    // A result of 0 means o has no right of way over the slot and must yield. The slot goes on o's
    // watch list first, and whether it was new there selects the case in give_way.
    if (!get_movement_priority(deck, o, slot)) {
        const bool newly = add_object_to_watch_list(&o->watch_list, slot) != 0;
        if (give_way(deck, slot, o, newly)) {
            // o takes over a copy of the slot's test route. Its own old route is freed in the
            // process.
            copy_path(&test, &o->route);
            // The old nodes are gone with the old route.
            o->current_route_point = o->route.first_point;
        }
    }
    reset_movement_path(&test);
}

// Makes the same search as route_changed_mk_ii but changes no states; 1 means the way is clear.
int32_t check_for_clear_to_move(carrier_deck_record* deck, carrier_object_slot* slot)
{
    movement_path test{};
    generate_test_route(slot->deck_x, slot->deck_y, slot->current_route_point, &slot->route, &test);
    carrier_object_slot* o = nullptr;
    get_nearest_moving_object(&test, deck, &o, slot, route_partner(deck, slot));
    reset_movement_path(&test);
    return o ? 0 : 1;
}

int32_t assign_directors_along_route(carrier_deck_record* deck, path_point** first,
                                     int32_t aircraft)
{
    int32_t placed = 0;
    // The first director stands 51200 units, 200 ft, along the route and the others 25600 apart.
    int64_t to_next = 51200;
    for (const path_point* p = first ? *first : nullptr; p && p->next; p = p->next) {
        const path_point* q = p->next;
        const int64_t length = leg(p, q);
        int64_t along = 0;
        // A leg of no length is skipped, which also keeps the divisions below from dividing by 0.
        while (length > 0 && along + to_next <= length) {
            along += to_next;
            const int32_t x = static_cast<int32_t>(p->x + (int64_t{q->x} - p->x) * along / length);
            const int32_t y = static_cast<int32_t>(p->y + (int64_t{q->y} - p->y) * along / length);
            placed += assign_director_to_route(deck, aircraft, x, y);
            to_next = 25600;
        }
        // The distance left over is carried into the next leg. After a first leg of 60000 one
        // director stands at 51200, 8800 units are left, and the next comes 25600 - 8800 = 16800
        // into the second leg.
        to_next -= length - along;
    }
    return placed;
}

} // namespace skarn
