// library/3dvisual/craters.cpp
#include "library/3dvisual/craters.h"

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dobjs1_render.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"

namespace skarn {

// Keeps impact marks in two fixed rings, hands them to the object buffer for drawing, and tests
// points and segments against the long-life ring. The create functions all go through add_crater,
// which takes the slot named by that ring's counter. scan_craters files used slots as buffer
// entries, and draw_crater turns such an entry back into a placed shape. initialise_craters has to
// run before the rest: zeroed slots would count as used with shape 0, and the collision tests
// reject high points by tallest_crater.
crater_record long_life_crater_buffer[crater_ring_size];
crater_record short_life_crater_buffer[crater_ring_size];
int32_t next_long_life_crater;
int32_t next_short_life_crater;
object_3d_instance crater_instance;
viewpoint crater_viewpoint;
int32_t tallest_crater;

// The shapes aircraft can fly into; the splash is not among them.
static constexpr int32_t collidable_crater_shapes[] = {small_crater_shape, medium_crater_shape,
                                                       heave_crater_shape, cannon_crater_shape};

int32_t step_shared_random()
{
    return static_cast<int32_t>(lcg_step(&random_number_seed) & 0x7FFF0000u);
}

static void empty_ring(crater_record* ring)
{
    // Shape -1 is what frees a slot, so zeroing the ring would not empty it.
    for (int32_t i = 0; i < crater_ring_size; i++)
        ring[i] = {0, 0, 0, -1, 0, 0, {0, 0, 0}};
}

void initialise_craters()
{
    empty_ring(long_life_crater_buffer);
    empty_ring(short_life_crater_buffer);
    next_long_life_crater = 0;
    next_short_life_crater = 0;
    crater_instance = {};
    // Set after the instance is cleared, which would otherwise wipe the pointer.
    crater_instance.world = &crater_viewpoint;
    tallest_crater = 0;
    for (int32_t shape : collidable_crater_shapes) {
        const object_3d_header* h = find_3d_object_header(shape);
        // Shapes missing from the library are passed over; if none is found the height stays 0.
        if (h && header_word(h, header_height) > tallest_crater)
            tallest_crater = header_word(h, header_height);
    }
}

// Fills the ring's next slot and advances it; the record, or none off the map.
static crater_record* add_crater(crater_record* ring, int32_t* next, const vec3d* position, int32_t shape,
                                 int32_t heading)
{
    // Checked before the terrain lookup and before a slot is taken, so a rejected position
    // overwrites no older crater.
    if (!position_on_map(position->x, position->y))
        return nullptr;
    // The slot is taken whether free or not. After slot 127 the counter becomes (127 + 1) % 128 =
    // 0, so the 129th crater replaces the first.
    crater_record* c = &ring[*next];
    *c = {position->x, position->y, get_terrain_elevation(position->x, position->y), shape, heading, 0, {0, 0, 0}};
    *next = (*next + 1) % crater_ring_size;
    return c;
}

void create_long_life_crater(const vec3d* position, int32_t shape, int32_t heading)
{
    add_crater(long_life_crater_buffer, &next_long_life_crater, position, shape, heading);
}

void create_short_life_crater(const vec3d* position, int32_t shape, int32_t heading)
{
    add_crater(short_life_crater_buffer, &next_short_life_crater, position, shape, heading);
}

void create_small_crater(const vec3d* position)
{
    // The random step is an argument, evaluated before the map check, so the shared seed moves on
    // even when no crater is made.
    create_long_life_crater(position, small_crater_shape, step_shared_random());
}

void create_medium_crater(const vec3d* position)
{
    create_long_life_crater(position, medium_crater_shape, step_shared_random());
}

void create_large_crater(const vec3d* position)
{
    create_long_life_crater(position, medium_crater_shape, step_shared_random());
}

void create_heave_crater(const vec3d* position)
{
    create_long_life_crater(position, heave_crater_shape, step_shared_random());
}

void create_scalable_crater(const vec3d* position, int32_t size, int32_t type)
{
    int32_t shape = type == 1 ? heave_crater_shape : small_crater_shape;
    crater_record* c = add_crater(long_life_crater_buffer, &next_long_life_crater, position, shape,
                                  step_shared_random());
    // Null when the position was off the map.
    if (c)
        c->scale[0] = c->scale[1] = c->scale[2] = size;
}

void create_splash(const vec3d* position)
{
    create_short_life_crater(position, splash_crater_shape, step_shared_random());
}

void create_cannon_crater(const vec3d* position, const int32_t matrix[9])
{
    create_short_life_crater(position, cannon_crater_shape, static_cast<int32_t>(get_heading(matrix)));
}

void update_craters()
{
    // Shell marks stay until the ring overwrites them.
    for (crater_record& c : short_life_crater_buffer) {
        if (c.shape != splash_crater_shape)
            continue;
        // The age rises before the comparison: a splash made at age 0 survives four updates and is
        // freed by the fifth. The ring counter is left alone, so the freed slot waits for its
        // turn.
        if (++c.age >= splash_life)
            c.shape = -1;
    }
}

bool file_in_depth_band(int32_t type, int32_t x, int32_t y, int32_t z, const object_buffer_data& data)
{
    int32_t d = get_point_eye_depth(x, y, z);
    // A point outside the band, or exactly on a limit, also returns true: nothing was filed, but
    // the caller's scan should go on.
    if (!(visual_configuration.near_depth_limit < d && d < visual_configuration.far_depth_limit))
        return true;
    object_buffer_entry* e = get_object_buffer_space();
    if (!e)
        return false;
    e->type = type;
    e->range = get_signed_eye_range(x, y, z, d);
    e->data = data;
    // Sorted in last, once type, range and data are filled.
    distance_sort_object(e);
    return true;
}

// Files the used slots of one ring; false once the buffer is full.
static bool scan_crater_ring(crater_record* ring)
{
    for (int32_t i = 0; i < crater_ring_size; i++) {
        crater_record* c = &ring[i];
        if (c->shape == -1)
            continue;
        object_buffer_data data;
        // The entry points at the ring slot itself, so a slot reused before drawing would show its
        // new occupant.
        data.crater.crater = c;
        if (!file_in_depth_band(object_crater, c->x, c->y, c->z, data))
            return false;
    }
    return true;
}

void scan_craters()
{
    if (cloud_mode != 0)
        return;
    // Short-life marks are filed first, so when the buffer fills up it is the long-life craters
    // that go undrawn.
    if (scan_crater_ring(short_life_crater_buffer))
        scan_crater_ring(long_life_crater_buffer);
}

void draw_placed_shape(object_3d_instance* instance, viewpoint* place, int32_t range, int32_t x, int32_t y,
                       int32_t z, int32_t shape, int32_t heading)
{
    // A game's crater or a mission's wreck may name a shape the library lacks.
    if (!find_3d_object_header(shape))
        return;
    // Instance and viewpoint are shared between draws, so everything that differs from shape to
    // shape is set again here.
    instance->range = range;
    instance->world = place;
    place->x = x;
    place->y = y;
    place->z = z;
    get_skew_only_transformation_matrix(static_cast<binary_angle>(heading), place->matrix);
    instance->shape = static_cast<uint16_t>(shape);
    // Added with OR to keep the instance's other flags; initialise_craters clears this one.
    instance->flags |= instance_drawable;
    draw_3d_object(instance);
}

void draw_crater(object_buffer_entry* entry)
{
    const crater_record* c = entry->data.crater.crater;
    if (c)
        draw_placed_shape(&crater_instance, &crater_viewpoint, entry->range, c->x, c->y, c->z, c->shape,
                          c->heading);
}

// ---- Collisions ----------------------------------------------------------------------------------

// The height of a point above the terrain under it exceeds the tallest crater.
static bool above_every_crater(const vec3d* p)
{
    // Summed in 64 bits, so high terrain plus the crater height cannot overflow.
    return int64_t{p->z} > int64_t{get_terrain_elevation(p->x, p->y)} + tallest_crater;
}

int32_t crater_object_point_collision_test(const vec3d* point)
{
    // The map check comes first, so the terrain is looked up only for points on the map.
    if (!position_on_map(point->x, point->y) || above_every_crater(point))
        return 0;
    // Squares of 2^22 units: x = 5,000,000 lies in square 1, x = 4,000,000 in square 0. Only
    // craters centred in the point's own square are tested.
    int32_t sx = point->x >> 22, sy = point->y >> 22;
    for (const crater_record& c : long_life_crater_buffer) {
        if (c.shape == -1 || (c.x >> 22) != sx || (c.y >> 22) != sy)
            continue;
        const object_3d_header* h = find_3d_object_header(c.shape);
        if (!h)
            continue;
        // Both the base and the top of the shape count as inside.
        if (point->z < c.z || int64_t{point->z} > int64_t{c.z} + header_word(h, header_height))
            continue;
        // Both positions lie on the map: the differences fit.
        if (get_approx_2d_range(point->x - c.x, point->y - c.y) < header_word(h, header_radius))
            return 1;
    }
    return 0;
}

int32_t crater_object_line_collision_test(const vec3d* p1, const vec3d* p2)
{
    if (!position_on_map(p1->x, p1->y) || !position_on_map(p2->x, p2->y))
        return 0;
    // One low end is enough to go on, since a descending path starts high.
    if (above_every_crater(p1) && above_every_crater(p2))
        return 0;
    int32_t sx1 = p1->x >> 22, sx2 = p2->x >> 22, sy1 = p1->y >> 22, sy2 = p2->y >> 22;
    // Ordered so that the segment's direction does not matter: squares 3 to 1 give the range 1 to
    // 3.
    int32_t sx_min = sx1 < sx2 ? sx1 : sx2, sx_max = sx1 < sx2 ? sx2 : sx1;
    int32_t sy_min = sy1 < sy2 ? sy1 : sy2, sy_max = sy1 < sy2 ? sy2 : sy1;
    // Lowered by the tallest crater because c.z is a crater's base and its shape rises above it.
    // With ends at 500 and 800 and a tallest crater of 100, bases from 400 to 800 are kept.
    int64_t z_low = (p1->z < p2->z ? p1->z : p2->z) - int64_t{tallest_crater};
    int64_t z_high = p1->z < p2->z ? p2->z : p1->z;
    for (const crater_record& c : long_life_crater_buffer) {
        if (c.shape == -1)
            continue;
        int32_t sx = c.x >> 22, sy = c.y >> 22;
        if (sx < sx_min || sx > sx_max || sy < sy_min || sy > sy_max || c.z < z_low || c.z > z_high)
            continue;
        const object_3d_header* h = find_3d_object_header(c.shape);
        if (!h)
            continue;
        vec3d position = {c.x, c.y, c.z};
        if (get_3d_perpendicular_distance_of_point_from_line(p1, p2, &position) < header_word(h, header_radius))
            return 1;
    }
    return 0;
}

} // namespace skarn
