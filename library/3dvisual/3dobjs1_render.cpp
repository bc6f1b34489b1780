// library/3dvisual/3dobjs1_render.cpp
#include "library/3dvisual/3dobjs1_render.h"

#include <cstdint>
#include <cstring>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/objlight.h"
#include "library/debug/debug.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"

namespace skarn {

// Draws shape instances from the loaded library, going from an instance's position to its face
// list. draw_3d_object picks a level of detail, sets the object's origin in eye space, tests
// visibility, transforms vertices, lights normals and then runs the faces. A face list can call a
// sub-object, which comes back into draw_3d_object through process_gosub and draw_sub_object. The
// state of the object being drawn lives in globals, so push_3d_object must save it before a child
// is drawn and pop_3d_object must restore it before the parent's next face. object_stack_item is
// both the stack's fill level and the index of the work arrays in use.
static const char* const source = "\\library\\3dvisual\\3dobjs1";

// Origin of the current object relative to the eye, after rotation by a_factors; the float
// versions below are the same point scaled by set_object_origin. Drawing a child overwrites both
// sets, so they are saved on the object stack.
int32_t xeo_object, yeo_object, zeo_object;
float fxeo, fyeo, fzeo;
int32_t face_cyclic;
float light_range;
// Bounds that shape_bytes_ok tests against. run_faces sets them to the whole library file, so the
// check catches reads that leave the file, not reads that stray into another shape.
const uint8_t* shape_data_begin;
const uint8_t* shape_data_end;
// The shape chosen by level of detail, which may differ from the instance's own shape; error
// messages name this one.
int32_t current_shape_number;

int32_t processed_objects, drawn_objects, num_true_3d_objects, num_grid_objects, num_fx_objects;
int32_t num_object_vertices_transformed;

// tan 36 degrees / tan 27.5 degrees: the level-of-detail distances were set for a wider view.
static constexpr double lod_fov_ratio = 1.37638192;
static constexpr int32_t far_visible_depth = 0x1000000;

// Tells whether count bytes starting at p lie inside the bounds. The addresses are compared as
// integers because p may point anywhere, and count is compared with the room left so that no sum
// can wrap. With an end at 1100 and p at 1096, a count of 4 passes and 5 fails; p equal to the end
// passes only for a count of 0.
bool shape_bytes_ok(const uint8_t* p, int64_t count)
{
    uintptr_t at = reinterpret_cast<uintptr_t>(p), begin = reinterpret_cast<uintptr_t>(shape_data_begin);
    uintptr_t end = reinterpret_cast<uintptr_t>(shape_data_end);
    if (p && at >= begin && at <= end && count >= 0 && static_cast<uint64_t>(count) <= end - at)
        return true;
    debug_log_fatal_long("Face list of shape %d runs past the end of the shape library.", source, __LINE__,
                         static_cast<int>(current_shape_number));
    return false;
}

// ---- The object stack -------------------------------------------------------------------------------

struct object_stack_entry {
    object_3d_instance* instance;
    int32_t xeo, yeo, zeo;
    int32_t cyclic;
    int32_t b[9], c[9];
    float c_float[9];
    float fx, fy, fz;
    // The face list being run when the sub-object was met.
    int32_t shape;
    int32_t list_depth;
    // Put back on pop together with list_depth, so whatever a child's face list does to these
    // counters leaves the parent's list unaffected.
    int64_t opcodes_left;
};

static object_stack_entry object_3d_stack[object_stack_size];
int32_t object_stack_item;

// Saves the current object's globals in the next free entry. Any new global that a parent's
// remaining faces depend on and a child's drawing changes has to be added here and in
// pop_3d_object.
void push_3d_object()
{
    if (object_stack_item >= object_stack_size) {
        debug_log_fatal_long("Error - object complexity exceeded normal limits.", source, 2597);
        return;
    }
    object_stack_entry& e = object_3d_stack[object_stack_item++];
    e.instance = current_3d_instance;
    e.xeo = xeo_object;
    e.yeo = yeo_object;
    e.zeo = zeo_object;
    e.cyclic = face_cyclic;
    std::memcpy(e.b, b_factors, sizeof e.b);
    std::memcpy(e.c, c_factors, sizeof e.c);
    // The nine float factors are separate globals, so they are gathered in order here and
    // scattered in the same order by pop_3d_object.
    const float c[9] = {c1, c2, c3, c4, c5, c6, c7, c8, c9};
    std::memcpy(e.c_float, c, sizeof c);
    e.fx = fxeo;
    e.fy = fyeo;
    e.fz = fzeo;
    e.shape = current_shape_number;
    e.list_depth = face_list_depth;
    e.opcodes_left = face_opcodes_left;
}

void pop_3d_object()
{
    if (object_stack_item <= 0) {
        debug_log_fatal_long("Error - attempted to recurse back past start of object stack.", source, 2638);
        return;
    }
    const object_stack_entry& e = object_3d_stack[--object_stack_item];
    current_3d_instance = e.instance;
    xeo_object = e.xeo;
    yeo_object = e.yeo;
    zeo_object = e.zeo;
    face_cyclic = e.cyclic;
    std::memcpy(b_factors, e.b, sizeof e.b);
    std::memcpy(c_factors, e.c, sizeof e.c);
    float* const c[9] = {&c1, &c2, &c3, &c4, &c5, &c6, &c7, &c8, &c9};
    for (int32_t i = 0; i < 9; i++)
        *c[i] = e.c_float[i];
    fxeo = e.fx;
    fyeo = e.fy;
    fzeo = e.fz;
    current_shape_number = e.shape;
    face_list_depth = e.list_depth;
    face_opcodes_left = e.opcodes_left;
}

// The work arrays of each nesting level: a sub-object drawn through a gosub has its own, and
// its parent's stay as they were for the parent's remaining faces.
static vertex_record object_vertices[object_stack_size + 1][object_work_array_size];
// The first index is object_stack_item: 0 for an outermost object, up to object_stack_size when
// the stack is full, hence the one extra row.
static uint32_t object_intensities[object_stack_size + 1][object_work_array_size];
static float object_speculars[object_stack_size + 1][object_work_array_size];

// Handles the operand byte of a sub-object call and returns the address after it, where the
// caller's face list goes on, or null when the operand is invalid. The draw routine is a
// parameter, so the same checks and state saving serve any renderer that passes its own.
const uint8_t* draw_sub_object(const uint8_t* sub_object, void (*draw)(object_3d_instance*), const char* path)
{
    if (!shape_bytes_ok(sub_object, 1))
        return nullptr;
    object_3d_instance* parent = current_3d_instance;
    // A piece of a broken-up object has no sub-objects of its own (they fly as pieces of their
    // own): its calls draw nothing.
    if (!parent->sub_objects)
        return sub_object + 1;
    // Valid numbers run from 0 to slots - 1: with 3 slots, 2 is accepted and 3 is fatal. A valid
    // slot that holds no instance draws nothing and the list continues.
    uint32_t s = *sub_object;
    uint32_t slots = parent->flags & instance_sub_object_count_mask;
    if (s >= slots) {
        debug_log_fatal_long("Shape %d calls sub-object %u of its %u.", path, __LINE__,
                             static_cast<int>(current_shape_number), s, slots);
        return nullptr;
    }
    object_3d_instance* sub = parent->sub_objects ? parent->sub_objects[s] : nullptr;
    if (sub) {
        // The child starts with its parent's range. If it has a relative viewpoint,
        // approximate_sub_objects replaces that value, but only when the child's depth lies
        // between the depth limits.
        sub->range = parent->range;
        // The push comes first because it also moves object_stack_item on, which gives the child
        // its own row of the work arrays.
        push_3d_object();
        face_list_depth = 0;
        draw(sub);
        pop_3d_object();
    }
    return sub_object + 1;
}

const uint8_t* process_gosub(const uint8_t* sub_object)
{
    return draw_sub_object(sub_object, draw_3d_object, source);
}

// ---- Level of detail ------------------------------------------------------------------------------

// The level-of-detail range of the instance, scaled by the modifier of its kind of shape.
static double lod_range(const object_3d_instance* instance)
{
    // A modifier of 9 makes each factor below 1. Lower values lengthen the effective range and
    // bring coarser shapes sooner: at 5 the factor is 3 for shapes 453 and 1318, 5 for shape 1250
    // and 2 for the default case.
    double d = instance->range / view_fov_scaler * lod_fov_ratio;
    switch (instance->shape) {
    case 453:
    case 1318:
        return d * (0.5 + 0.5 * (10 - wingman_lod_dist_mod));
    case 1250:
        return d * (10 - carrier_lod_dist_mod);
    case 1307:
        return d;
    default:
        return d * (0.75 + 0.25 * (10 - object_lod_dist_mod));
    }
}

// Walks to the coarser levels while the range exceeds their switch distance.
static object_3d_header* choose_level_of_detail(const object_3d_instance* instance, int32_t* shape, int32_t* level)
{
    double d = lod_range(instance);
    object_3d_header* h = get_3d_object_header(instance->shape);
    *shape = instance->shape;
    *level = 0;
    // A switch distance of 0 or less ends the chain. With distances of 1000 and then 5000, a range
    // of 3000 takes one step and stops at level 1. A negative range, given to objects behind the
    // eye, stays at the first shape.
    while (h && header_word(h, header_lod_distance) > 0 && header_word(h, header_lod_distance) < d) {
        // A chain without repeats visits at most num_3d_objects shapes, so taking that many steps
        // proves a loop.
        if (*level >= num_3d_objects) {
            debug_log_fatal_long("The level-of-detail chain of shape %d loops.", source, __LINE__,
                                 static_cast<int>(instance->shape));
            return nullptr;
        }
        *shape = header_word(h, header_lod_shape);
        h = get_3d_object_header(*shape);
        ++*level;
    }
    return h;
}

// ---- Drawing ----------------------------------------------------------------------------------------

static vec3d offset_from_eye(const viewpoint* world)
{
    // Subtracting as unsigned lets coordinates wrap without signed overflow. From an eye at
    // 0x80000010 to an object at 0x7FFFFFF0 the result is 0xFFFFFFE0, or -32, the short way round.
    return {static_cast<int32_t>(static_cast<uint32_t>(world->x) - static_cast<uint32_t>(vp.x)),
            static_cast<int32_t>(static_cast<uint32_t>(world->y) - static_cast<uint32_t>(vp.y)),
            static_cast<int32_t>(static_cast<uint32_t>(world->z) - static_cast<uint32_t>(vp.z))};
}

static void set_object_origin(const viewpoint* world)
{
    vec3d d = offset_from_eye(world), e;
    mat_mul_vec3d(a_factors, &d, &e);
    xeo_object = e.x;
    yeo_object = e.y;
    zeo_object = e.z;
    // Width and height carry the field-of-view scale while depth (y) does not; height also takes
    // fl_scale_z_eye. At a scaler of 1, an xeo_object of 1000 gives an fxeo of 3.
    double s = view_fov_scaler;
    fxeo = static_cast<float>(0.003 * xeo_object * s);
    fyeo = static_cast<float>(0.003 * yeo_object);
    fzeo = static_cast<float>(0.003 * zeo_object * s * fl_scale_z_eye);
}

// Refreshes the range of an instance and, recursively, of its whole sub-object tree from their
// world positions. An instance whose depth is outside the limits keeps the range it had; one
// behind the eye gets a negative range.
void approximate_sub_objects(object_3d_instance* instance)
{
    vec3d d = offset_from_eye(instance->world), e;
    mat_mul_vec3d(a_factors, &d, &e);
    int32_t depth = e.y;
    if (visual_configuration.near_depth_limit < depth && depth < visual_configuration.far_depth_limit) {
        int32_t r = get_approx_3d_range(d.x, d.y, d.z);
        instance->range = depth < 0 ? -r : r;
    }
    if (!instance->sub_objects)
        return;
    uint32_t slots = instance->flags & instance_sub_object_count_mask;
    for (uint32_t i = 0; i < slots; i++)
        if (instance->sub_objects[i])
            approximate_sub_objects(instance->sub_objects[i]);
}

// 0 invisible, 1 partly, 2 wholly; a shape without visibility points is taken as crossing the
// view's edge, so its faces are clipped.
static int32_t object_visibility(const object_3d_header* h, bool grid)
{
    const uint8_t* points = header_list(h, header_visibility);
    if (!points)
        return 1;
    return grid ? get_grid_3d_object_visibility(points) : get_true_3d_object_visibility(points);
}

static void scan_vertices(const object_3d_header* h, bool grid, bool whole, vertex_record* vertices)
{
    const uint8_t* list = header_list(h, header_vertices);
    if (grid && whole)
        scan_completely_visible_grid_3d_object_vertex_list(list, vertices);
    else if (grid)
        scan_partially_visible_grid_3d_object_vertex_list(list, vertices);
    else if (whole)
        scan_completely_visible_true_3d_object_vertex_list(list, vertices);
    else
        scan_partially_visible_true_3d_object_vertex_list(list, vertices);
}

static void light_normals(const object_3d_header* h, bool grid, bool specular, uint32_t* intensities,
                          float* speculars)
{
    const uint8_t* list = header_list(h, header_normals);
    if (!list)
        return;
    if (grid && specular)
        scan_grid_3d_object_normal_list(list, intensities, speculars);
    else if (grid)
        scan_grid_3d_object_normal_list_no_specular(list, intensities);
    else if (specular)
        scan_true_3d_object_normal_list(list, intensities, speculars);
    else
        scan_true_3d_object_normal_list_no_specular(list, intensities);
}

static void run_faces(const object_3d_header* h, bool whole, bool specular, vertex_record* vertices,
                      const uint32_t* intensities, const float* speculars)
{
    const uint8_t* list = header_list(h, header_faces);
    if (!list)
        return;
    shape_data_begin = object_3d_data;
    shape_data_end = object_3d_data + object_3d_data_size;
    // The list starts at nesting depth 0. For a sub-object, the parent's depth is already on the
    // object stack and returns with the pop.
    face_list_depth = 0;
    if (whole && specular)
        scan_completely_visible_3d_object_face_list(list, vertices, intensities, speculars);
    else if (whole)
        scan_completely_visible_3d_object_face_list_no_specular(list, vertices, intensities);
    else if (specular)
        scan_partially_visible_3d_object_face_list(list, vertices, intensities, speculars);
    else
        scan_partially_visible_3d_object_face_list_no_specular(list, vertices, intensities);
}

void draw_3d_object(object_3d_instance* instance)
{
    if (!(instance->flags & instance_drawable))
        return;
    current_3d_instance = instance;
    processed_objects++;
    object_3d_header* h = get_3d_object_header(instance->shape);
    if (!h)
        return;
    // The flag is read from the instance's own shape, before a coarser level is chosen, so the
    // light range does not change with the level of detail.
    light_range = static_cast<float>((header_flag_bits(h) & object_far_visible) ? far_visible_depth
                                                                                 : visual_configuration.far_depth_limit);
    if (instance->relative)
        approximate_sub_objects(instance);

    int32_t shape, level;
    h = choose_level_of_detail(instance, &shape, &level);
    if (!h)
        return;
    current_shape_number = shape;
    bool grid = header_word(h, header_kind) != 0;
    if (!grid) {
        // The user routine runs for outermost objects and their direct sub-objects only, since the
        // stack holds 0 or 1 entries there.
        if (object_stack_item < 2 && user_object_routine)
            user_object_routine(instance, level);
        if (header_list(h, header_sub_objects))
            maintain_3d_object(instance);
    }

    set_object_origin(instance->world);
    int32_t visibility;
    if (!grid) {
        // True objects are counted before the visibility test and grid objects after it;
        // drawn_objects covers visible true objects only.
        num_true_3d_objects++;
        get_object_transformation_matrix(instance->world);
        visibility = object_visibility(h, false);
        if (!visibility)
            return;
        drawn_objects++;
    } else {
        visibility = object_visibility(h, true);
        if (!visibility)
            return;
        num_grid_objects++;
    }

    vertex_record* vertices = object_vertices[object_stack_item];
    uint32_t* intensities = object_intensities[object_stack_item];
    float* speculars = object_speculars[object_stack_item];
    bool whole = visibility == 2;
    bool specular = (visual_configuration.flags & visual_specular) != 0;
    scan_vertices(h, grid, whole, vertices);
    light_normals(h, grid, specular, intensities, speculars);
    // The callback runs after the vertices and normals are done, so it receives transformed
    // vertices and the chosen level. Returning zero means the faces are skipped and the object
    // counts as an effect; nonzero lets them be drawn as usual.
    if (instance->draw_callback && !instance->draw_callback(instance, vertices, instance->world, level)) {
        num_fx_objects++;
        return;
    }
    run_faces(h, whole, specular, vertices, intensities, speculars);
}

// Zeroes the running totals that get_visual_stats reports; without a call they keep accumulating
// from one drawing pass to the next.
void reset_visual_stats()
{
    processed_objects = drawn_objects = num_true_3d_objects = num_grid_objects = num_fx_objects = 0;
    num_object_vertices_transformed = 0;
}

void get_visual_stats(int32_t* processed, int32_t* drawn, int32_t* true_objects, int32_t* grid_objects,
                      int32_t* fx_objects, int32_t* vertices)
{
    *processed = processed_objects;
    *drawn = drawn_objects;
    *true_objects = num_true_3d_objects;
    *grid_objects = num_grid_objects;
    *fx_objects = num_fx_objects;
    *vertices = num_object_vertices_transformed;
}

} // namespace skarn
