// library/3dvisual/mobile.cpp
#include "library/3dvisual/mobile.h"

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dobjs1_render.h"
#include "library/3dvisual/sectscan.h"
#include "library/3dvisual/shadows.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/ltrunks/ltrunks.h"

namespace skarn {

// Keeps moving objects in one doubly linked list per map sector and answers drawing, collision and
// range queries from those lists. An object's position selects its list, so it has to be moved
// through the functions here, which relink it when it crosses a sector border. The scan files the
// current sector's objects and their shadows in the object buffer by distance, and the draw
// functions later receive those entries back. Collision tests walk the sectors concerned, while
// the range search keeps its place in static variables between calls. The map must be initialised
// before anything is placed.
static const char source[] = "\\library\\3dvisual\\mobile";

// List heads, indexed by x sector times map_sectors plus y sector. The lists only link instances
// and do not own them.
object_3d_instance* mobile_object_map[map_sectors * map_sectors];
mobile_object_hook user_place_mobile_object;
mobile_object_hook user_remove_mobile_object;

// Objects whose shape is far-visible are considered up to this eye depth.
static constexpr int32_t far_visible_depth = 0x1000000;
// Shadows farther than this in depth (2,048 feet) are not drawn.
static constexpr int32_t shadow_depth_limit = 0x80000;
// The line test checks this shape by its boxes instead of its radius.
static constexpr int32_t carrier_shape = 1250;

// The range search: one for the whole program.
static int32_t search_in_progress;
// These values outlive a call so that a search can be continued. Starting another one overwrites
// them, so two searches cannot be interleaved.
static int32_t search_range;
static int32_t search_x, search_y, search_z;
static int32_t search_sx_min, search_sx_max, search_sy_min, search_sy_max;
static int32_t search_sx, search_sy;
static object_3d_instance* search_instance;

static int32_t wrapping_difference(int32_t a, int32_t b)
{
    // Subtracting as unsigned makes overflow wrap instead of being undefined: 2147483647 minus -1
    // gives -2147483648, while 10 minus 20 is still -10.
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

static int32_t sector_index(int32_t x, int32_t y)
{
    // A sector is 2^22 = 4194304 units a side, so x 9000000 and y 4194304 lie in sector (2, 1).
    // The position must be on the map, or the index leaves the array.
    return (x >> 22) * map_sectors + (y >> 22);
}

int32_t get_point_eye_depth(int32_t x, int32_t y, int32_t z)
{
    // The second row of the view matrix is the forward axis. The dot product with it is negative
    // for points behind the eye.
    const int32_t* forward = &vp.matrix[3];
    return q31_round(q31_product(wrapping_difference(x, vp.x), forward[0]) +
                     q31_product(wrapping_difference(y, vp.y), forward[1]) +
                     q31_product(wrapping_difference(z, vp.z), forward[2]));
}

int32_t get_signed_eye_range(int32_t x, int32_t y, int32_t z, int32_t depth)
{
    int32_t r = get_approx_3d_range(wrapping_difference(x, vp.x), wrapping_difference(y, vp.y),
                                    wrapping_difference(z, vp.z));
    // The range itself has no direction, so the sign of the depth is put on it: a point 500 away
    // behind the eye gets -500.
    return depth < 0 ? -r : r;
}

static uint8_t shape_flags(const object_3d_instance* instance)
{
    const object_3d_header* h = find_3d_object_header(instance->shape);
    // An unknown shape has no flags, so it neither casts a shadow nor collides. The collision
    // tests rely on this when they read the header after collidable has passed.
    return h ? header_flag_bits(h) : 0;
}

static int32_t approx_range_between(const vec3d* p, const viewpoint* w)
{
    return get_approx_3d_range(wrapping_difference(p->x, w->x), wrapping_difference(p->y, w->y),
                               wrapping_difference(p->z, w->z));
}

// ---- Lists -----------------------------------------------------------------------------------------

void initialise_mobile_object_map()
{
    // Only the heads are cleared; the instances themselves are not visited.
    for (object_3d_instance*& head : mobile_object_map)
        head = nullptr;
    user_place_mobile_object = nullptr;
    user_remove_mobile_object = nullptr;
    search_in_progress = 0;
}

void deinitialise_mobile_object_map()
{
    // The list heads are left alone here; the next initialisation clears them.
    user_place_mobile_object = nullptr;
    user_remove_mobile_object = nullptr;
    search_in_progress = 0;
}

void set_user_place_mobile_object(mobile_object_hook hook)
{
    user_place_mobile_object = hook;
}

void set_user_remove_mobile_object(mobile_object_hook hook)
{
    user_remove_mobile_object = hook;
}

// Takes the instance out of the list it remembers and forgets it; its own links stay.
static void unlink_mobile_object(object_3d_instance* instance)
{
    // map_list holds the list index plus one, so 0 means in no list and gives -1 here. Using the
    // remembered list rather than the position keeps the unlinking right when the position was
    // changed without relinking.
    int32_t list = instance->map_list - 1;
    if (list < 0 || list >= map_sectors * map_sectors)
        return;
    // Without a previous instance this should be the head, but the head is replaced only if it
    // really is this instance.
    if (instance->previous)
        instance->previous->next = instance->next;
    else if (mobile_object_map[list] == instance)
        mobile_object_map[list] = instance->next;
    if (instance->next)
        instance->next->previous = instance->previous;
    instance->map_list = 0;
}

void place_mobile_object(object_3d_instance* instance)
{
    // An instance off the map is not linked, and its hook is not called.
    const viewpoint* w = instance->world;
    if (!position_on_map(w->x, w->y))
        return;
    // Placed twice, it would link to itself.
    unlink_mobile_object(instance);
    int32_t list = sector_index(w->x, w->y);
    object_3d_instance* head = mobile_object_map[list];
    // New instances go in at the head, which needs no walk. Both links have to be rewritten,
    // because unlinking leaves the old ones in place.
    instance->previous = nullptr;
    instance->next = head;
    if (head)
        head->previous = instance;
    mobile_object_map[list] = instance;
    instance->map_list = list + 1;
    // The hook runs last, when the instance can already be found in its list.
    if (user_place_mobile_object)
        user_place_mobile_object(instance);
}

void remove_mobile_object(object_3d_instance* instance)
{
    const viewpoint* w = instance->world;
    bool on_map = position_on_map(w->x, w->y);
    bool in_own_sector = on_map && instance->map_list == sector_index(w->x, w->y) + 1;
    // The hook is told of the instances found under their position, and of destroyed ones that
    // moved without relinking; those are still taken out of the list they were placed in.
    bool tell = in_own_sector || (on_map && instance->map_list && (instance->flags & instance_destroyed));
    unlink_mobile_object(instance);
    if (tell && user_remove_mobile_object)
        user_remove_mobile_object(instance);
}

static void relocate_mobile_object(object_3d_instance* instance, int32_t x, int32_t y, int32_t z)
{
    viewpoint* w = instance->world;
    // Within one sector the list stays the same, so only the position is written and no hook runs.
    // The shift rounds down, so x -1 is in sector -1 and does not pass for sector 0.
    if ((x >> 22) == (w->x >> 22) && (y >> 22) == (w->y >> 22)) {
        w->x = x;
        w->y = y;
        w->z = z;
        return;
    }
    // Removal must come before the new position is stored, since it compares the remembered list
    // with the old position, and placing must come after. If the new position is off the map, the
    // instance keeps it but is in no list.
    remove_mobile_object(instance);
    w->x = x;
    w->y = y;
    w->z = z;
    place_mobile_object(instance);
}

void move_mobile_object(object_3d_instance* instance, int32_t dx, int32_t dy, int32_t dz)
{
    const viewpoint* w = instance->world;
    // The sums wrap as unsigned values, and all three are complete before the position is
    // overwritten.
    relocate_mobile_object(instance, static_cast<int32_t>(static_cast<uint32_t>(w->x) + static_cast<uint32_t>(dx)),
                           static_cast<int32_t>(static_cast<uint32_t>(w->y) + static_cast<uint32_t>(dy)),
                           static_cast<int32_t>(static_cast<uint32_t>(w->z) + static_cast<uint32_t>(dz)));
}

void set_mobile_object(object_3d_instance* instance, int32_t x, int32_t y, int32_t z)
{
    relocate_mobile_object(instance, x, y, z);
}

// ---- The scan ----------------------------------------------------------------------------------

// Files the shadow of the instance; false when the buffer is full.
static bool file_shadow(object_3d_instance* instance)
{
    shadow_place place = get_shadow_place(instance->world);
    int32_t sx = place.x, sy = place.y, z = place.z;
    int32_t ds = get_point_eye_depth(sx, sy, z);
    // A shadow outside the depth limits is simply left out, which still counts as success; only a
    // full buffer returns false and stops the scan.
    if (!(visual_configuration.near_depth_limit < ds && ds < shadow_depth_limit))
        return true;
    object_buffer_entry* e = get_object_buffer_space();
    if (!e)
        return false;
    e->type = object_mobile_shadow;
    e->range = get_signed_eye_range(sx, sy, z, ds);
    e->data.mobile.instance = instance;
    distance_sort_object(e);
    return true;
}

void scan_mobile_objects()
{
    if (x_sector < 0 || x_sector >= map_sectors || y_sector < 0 || y_sector >= map_sectors)
        return;
    for (object_3d_instance* i = mobile_object_map[x_sector * map_sectors + y_sector]; i; i = i->next) {
        const viewpoint* w = i->world;
        int32_t d = get_point_eye_depth(w->x, w->y, w->z);
        uint8_t flags = shape_flags(i);
        // Both limits are exclusive. Objects with a draw callback are filed at any depth, and
        // far-visible ones below far_visible_depth without a near limit, so one of them at depth
        // -500 is still filed.
        bool in_band = visual_configuration.near_depth_limit < d && d < visual_configuration.far_depth_limit;
        if (!in_band && !i->draw_callback && !((flags & object_far_visible) && d < far_visible_depth))
            continue;
        object_buffer_entry* e = get_object_buffer_space();
        if (!e)
            return;
        e->type = object_mobile;
        e->range = get_signed_eye_range(w->x, w->y, w->z, d);
        e->data.mobile.instance = i;
        // The shadow takes a buffer entry of its own, because it is sorted by the range of its
        // place and not by that of the object.
        if (draw_shadows && (flags & object_casts_shadow) && !(i->flags & instance_no_shadow))
            if (!file_shadow(i))
                return;
        distance_sort_object(e);
    }
}

void draw_mobile_object(object_buffer_entry* entry)
{
    object_3d_instance* instance = entry->data.mobile.instance;
    if (!instance)
        return;
    if (instance == visual_configuration.own_object && !(visual_configuration.flags & visual_own_object))
        return;
    // The object lights are global, so they are saved here and put back after drawing; otherwise
    // objects drawn later below the clouds would keep the lighting from above them.
    light_trunk* direct = trunk_obj_dir;
    light_trunk* ambient = trunk_obj_amb;
    if (instance->world->z > visual_configuration.cloud_top) {
        trunk_obj_dir = trunk_obj_dir_above_clouds;
        trunk_obj_amb = trunk_obj_amb_above_clouds;
    }
    instance->range = entry->range;
    draw_3d_object(instance);
    trunk_obj_dir = direct;
    trunk_obj_amb = ambient;
}

void draw_mobile_object_shadow(object_buffer_entry* entry)
{
    object_3d_instance* instance = entry->data.mobile.instance;
    if (!instance)
        return;
    // The object and its shadow share one instance but have different ranges, so each draw sets
    // its own first. There is no own-object test here: that shadow is drawn even when the object
    // is hidden.
    instance->range = entry->range;
    draw_3d_object_shadow(instance);
}

// ---- Collisions ------------------------------------------------------------------------------------

static bool collidable(const object_3d_instance* i, const object_3d_instance* exclude1,
                       const object_3d_instance* exclude2)
{
    // The exclusions compare pointers, so a null one excludes nothing.
    return i != exclude1 && i != exclude2 && (shape_flags(i) & object_collidable);
}

object_3d_instance* mobile_object_point_collision_test(const vec3d* point, const object_3d_instance* exclude1,
                                                       const object_3d_instance* exclude2)
{
    if (!position_on_map(point->x, point->y))
        return nullptr;
    // Only instances listed in the point's own sector are tested, and the first hit in list order
    // is returned, which need not be the nearest.
    for (object_3d_instance* i = mobile_object_map[sector_index(point->x, point->y)]; i; i = i->next) {
        if (!collidable(i, exclude1, exclude2))
            continue;
        if (approx_range_between(point, i->world) < header_word(get_3d_object_header(i->shape), header_radius))
            return i;
    }
    return nullptr;
}

bool inside_grown_span(int32_t c, int32_t a, int32_t b, int32_t r)
{
    // The ends may come in either order, and 64 bits keep the growth by r from overflowing. Ends
    // 100 and 40 with r 10 accept 30 to 110, both included.
    int64_t lo = a < b ? a : b, hi = a < b ? b : a;
    return c >= lo - r && c <= hi + r;
}

object_3d_instance* mobile_object_line_collision_test(const vec3d* p1, const vec3d* p2,
                                                      const object_3d_instance* exclude1,
                                                      const object_3d_instance* exclude2)
{
    if (!position_on_map(p1->x, p1->y) || !position_on_map(p2->x, p2->y))
        return nullptr;
    int32_t sx1 = p1->x >> 22, sx2 = p2->x >> 22, sy1 = p1->y >> 22, sy2 = p2->y >> 22;
    // The rectangle of sectors spanned by the two ends is searched: from (3, 7) to (5, 6) that is
    // six lists.
    int32_t sx_min = sx1 < sx2 ? sx1 : sx2, sx_max = sx1 < sx2 ? sx2 : sx1;
    int32_t sy_min = sy1 < sy2 ? sy1 : sy2, sy_max = sy1 < sy2 ? sy2 : sy1;
    object_3d_instance* best = nullptr;
    int32_t best_distance = 0x7FFFFFFF;
    for (int32_t sx = sx_min; sx <= sx_max; sx++)
        for (int32_t sy = sy_min; sy <= sy_max; sy++)
            for (object_3d_instance* i = mobile_object_map[sx * map_sectors + sy]; i; i = i->next) {
                if (!collidable(i, exclude1, exclude2))
                    continue;
                const viewpoint* w = i->world;
                int32_t r = header_word(get_3d_object_header(i->shape), header_radius);
                // The three axis checks discard instances away from the grown box around the
                // segment before the distance is computed.
                if (!inside_grown_span(w->x, p1->x, p2->x, r) || !inside_grown_span(w->y, p1->y, p2->y, r) ||
                    !inside_grown_span(w->z, p1->z, p2->z, r))
                    continue;
                // Only the two ends are tested against the boxes, p2 first. A hit returns at once,
                // even if a candidate was already found; a miss does not fall back to the radius.
                if (i->shape == carrier_shape) {
                    if (bounding_box_point_collision_test(i, p2) || bounding_box_point_collision_test(i, p1))
                        return i;
                    continue;
                }
                vec3d position = {w->x, w->y, w->z};
                int32_t t = get_3d_perpendicular_distance_of_point_from_line(p1, p2, &position);
                // The instance whose centre lies nearest to the line wins, not the first one met
                // along it; on equal distances the earlier find stays.
                if (t < r && t < best_distance) {
                    best = i;
                    best_distance = t;
                }
            }
    return best;
}

// The point in the instance's own axes.
static vec3d point_in_object_axes(const object_3d_instance* instance, const vec3d* point)
{
    const viewpoint* w = instance->world;
    int32_t r[3] = {wrapping_difference(point->x, w->x), wrapping_difference(point->y, w->y),
                    wrapping_difference(point->z, w->z)};
    int32_t out[3];
    // Each row of the matrix is one of the object's axes in world terms, so the dot products with
    // the rows undo its rotation.
    for (int a = 0; a < 3; a++)
        out[a] = q31_round(q31_product(r[0], w->matrix[3 * a]) + q31_product(r[1], w->matrix[3 * a + 1]) +
                           q31_product(r[2], w->matrix[3 * a + 2]));
    return {out[0], out[1], out[2]};
}

static bool inside_shape_box(const object_3d_instance* instance, const vec3d* point, bool inclusive)
{
    const object_3d_header* h = find_3d_object_header(instance->shape);
    if (!h)
        return false;
    vec3d v = point_in_object_axes(instance, point);
    int32_t value[3] = {v.x, v.y, v.z};
    for (int a = 0; a < 3; a++) {
        // The y and z limits follow the x ones in steps of two. For limits -50 and 50, a value of
        // 50 is inside only when inclusive.
        int32_t lo = header_word(h, header_min_x + 2 * a), hi = header_word(h, header_max_x + 2 * a);
        bool in = inclusive ? lo <= value[a] && value[a] <= hi : lo < value[a] && value[a] < hi;
        if (!in)
            return false;
    }
    return true;
}

object_3d_instance* bounding_box_point_collision_test(object_3d_instance* instance, const vec3d* point)
{
    // The instance's own box comes first, then its sub-objects in order and depth first. The
    // result is the part that was hit, which may be a sub-object rather than the instance passed
    // in.
    if (inside_shape_box(instance, point, false))
        return instance;
    if (!instance->sub_objects)
        return nullptr;
    // The count shares the flags word with other bits, so it has to be masked out; empty slots are
    // allowed and skipped.
    int32_t count = static_cast<int32_t>(instance->flags & instance_sub_object_count_mask);
    for (int32_t s = 0; s < count; s++) {
        object_3d_instance* sub = instance->sub_objects[s];
        if (!sub)
            continue;
        if (object_3d_instance* hit = bounding_box_point_collision_test(sub, point))
            return hit;
    }
    return nullptr;
}

int32_t get_rotated_mobile_object_collision_test(object_3d_instance* instance, const vec3d* point)
{
    // Points on the surface of the box count as inside here, and sub-objects are not looked at.
    return inside_shape_box(instance, point, true) ? 1 : 0;
}

// ---- The range search ----------------------------------------------------------------------------

void get_range_sector_bounds(int32_t c, int32_t range, int32_t* lo, int32_t* hi)
{
    // The work is done in 64 bits so that c plus or minus range cannot overflow. With c 5000000
    // and range 1000000, the ends 4000000 and 6000000 fall in sectors 0 and 1. The sector of c
    // itself is kept in the span, and the result is held to the map.
    int64_t s = c >> 22, a = (int64_t{c} - range) >> 22, b = (int64_t{c} + range) >> 22;
    int64_t l = s < a ? s : a, h = s > b ? s : b;
    *lo = static_cast<int32_t>(l < 0 ? 0 : l);
    *hi = static_cast<int32_t>(h > map_sectors - 1 ? map_sectors - 1 : h);
}

static object_3d_instance* find_mobile_object_in_range()
{
    vec3d centre = {search_x, search_y, search_z};
    for (;;) {
        // An exhausted or empty list moves on to the next sector, y first and then x, until one
        // has an instance or the rectangle is used up, which ends the search.
        while (!search_instance) {
            if (++search_sy > search_sy_max) {
                search_sy = search_sy_min;
                if (++search_sx > search_sx_max) {
                    search_in_progress = 0;
                    return nullptr;
                }
            }
            search_instance = mobile_object_map[search_sx * map_sectors + search_sy];
        }
        // On a hit search_instance stays on the instance returned, so the next call can step on
        // from it.
        if (approx_range_between(&centre, search_instance->world) < search_range)
            return search_instance;
        search_instance = search_instance->next;
    }
}

object_3d_instance* get_mobile_object_in_range(const vec3d* point, int32_t range, int32_t flag)
{
    if (flag == search_continue) {
        // After the last instance has been reported as null, the search is over and must be
        // started again, not continued.
        if (!search_in_progress) {
            debug_log_fatal_long("Attempted to continue completed search.", source, __LINE__);
            return nullptr;
        }
        // Point and range are ignored when continuing; the stored ones apply. The last result's
        // next link is read here, so that instance must still exist and should not have changed
        // sector since, or the walk would go on in its new list.
        search_instance = search_instance->next;
        return find_mobile_object_in_range();
    }
    // A start off the map returns before any search variable is touched.
    if (!position_on_map(point->x, point->y))
        return nullptr;
    search_x = point->x;
    search_y = point->y;
    search_z = point->z;
    search_range = range;
    get_range_sector_bounds(point->x, range, &search_sx_min, &search_sx_max);
    get_range_sector_bounds(point->y, range, &search_sy_min, &search_sy_max);
    search_in_progress = 1;
    search_sx = search_sx_min;
    search_sy = search_sy_min;
    // The first list may be empty; the loop in find_mobile_object_in_range then moves on by
    // itself.
    search_instance = mobile_object_map[search_sx * map_sectors + search_sy];
    return find_mobile_object_in_range();
}

} // namespace skarn
