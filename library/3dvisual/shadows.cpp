// library/3dvisual/shadows.cpp
// The shadow of an object: where it falls, the level of detail, the flattened visibility points
// and vertices, and the gosub into sub-objects. The face lists are run in shadows_faces.cpp.
#include "library/3dvisual/shadows.h"

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dobjs1_render.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/matrix.h"

namespace skarn {

static const char* const source = "\\library\\3dvisual\\shadows";

// A shadow plane never lies higher than this below its object.
static constexpr int32_t shadow_clearance = 256;
// Heights beyond 2^28 world units are off the scale of the cast factors.
static constexpr int32_t highest_shadow_height = 0x0FFFFFFF;

static int32_t wrapping_add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t shadow_cast_offset(int64_t height, int32_t factor)
{
    return q31_round(static_cast<q31_wide>(8 * height) * factor);
}

shadow_place get_shadow_place(const viewpoint* world)
{
    shadow_place s;
    int64_t h = int64_t{world->z} - get_terrain_elevation(world->x, world->y);
    s.height = static_cast<int32_t>(h < 0 ? 0 : h > highest_shadow_height ? highest_shadow_height : h);
    s.x = wrapping_add(world->x, shadow_cast_offset(s.height, shadow_cast_x_factor));
    s.y = wrapping_add(world->y, shadow_cast_offset(s.height, shadow_cast_y_factor));
    int64_t top = int64_t{world->z} - shadow_clearance;
    int64_t z = get_terrain_elevation(s.x, s.y);
    if (z > top)
        z = top;
    s.z = static_cast<int32_t>(z > 0 ? z : 0);
    return s;
}

namespace shadows {

// An object-space point (int16 coordinates in units of 16) flattened onto the shadow plane of
// an object `height` above it, in the integer eye space: the object's rotation gives its world
// offset, whose height above the ground moves it along the light.
static void flatten_point(const uint8_t* point, int32_t height, int32_t* x, int32_t* y, int32_t* z)
{
    true_point p = read_true_point(point);
    vec3d in = {p.x * 16, p.y * 16, p.z * 16}, w;
    mat_mul_vec3d(b_factors, &in, &w);
    int64_t t = int64_t{height} + w.z;
    vec3d offset = {wrapping_add(w.x, shadow_cast_offset(t, shadow_cast_x_factor)),
                    wrapping_add(w.y, shadow_cast_offset(t, shadow_cast_y_factor)), 0},
          e;
    mat_mul_vec3d(a_factors, &offset, &e);
    *x = wrapping_add(e.x, xeo_object);
    *y = wrapping_add(e.y, yeo_object);
    *z = wrapping_add(e.z, zeo_object);
}

int32_t get_true_3d_object_visibility(const uint8_t* points, int32_t height)
{
    int32_t xs[visibility_points], ys[visibility_points], zs[visibility_points];
    int32_t ex[visibility_points], ez[visibility_points];
    for (int32_t i = 0; i < visibility_points; i++)
        flatten_point(visibility_point_at(points, i), height, &ex[i], &ys[i], &ez[i]);
    return object_points_visibility(xs, ys, zs, ex, ez);
}

static void scan_vertices(const uint8_t* list, vertex_record* out, int32_t height, bool partial)
{
    if (!list)
        return;
    int32_t n = vertex_count(list);
    if (n > object_work_array_size || n < 0) {
        debug_log_fatal_long("Shape %d has more than 256 vertices.", source, __LINE__,
                             static_cast<int>(current_shape_number));
        return;
    }
    double s = view_fov_scaler;
    for (int32_t i = 0; i < n; i++) {
        int32_t x, y, z;
        flatten_point(vertex_at(list, i), height, &x, &y, &z);
        vertex_record* v = &out[i];
        v->fx = static_cast<float>(x * 0.003 * s);
        v->fy = static_cast<float>(y * 0.003);
        v->fz = static_cast<float>(z * 0.003 * s * fl_scale_z_eye);
        project_object_vertex(v, partial);
    }
}

void scan_completely_visible_true_3d_object_vertex_list(const uint8_t* list, vertex_record* out, int32_t height)
{
    scan_vertices(list, out, height, false);
}

void scan_partially_visible_true_3d_object_vertex_list(const uint8_t* list, vertex_record* out, int32_t height)
{
    scan_vertices(list, out, height, true);
}

const uint8_t* process_gosub(const uint8_t* sub_object)
{
    return draw_sub_object(sub_object, draw_3d_object_shadow, source);
}

} // namespace shadows

// The shape whose faces cast the shadow: the chain of coarser levels followed up to the header
// before the first whose switch distance is -1. The walk also ends before an empty or unknown
// shape, and after as many steps as the library has slots, at the last header reached.
static object_3d_header* shadow_level(object_3d_header* h, int32_t* shape)
{
    for (int32_t steps = 0; steps < num_3d_objects; steps++) {
        if (header_word(h, header_lod_distance) == -1)
            return h;
        int32_t next_shape = header_word(h, header_lod_shape);
        object_3d_header* next = find_3d_object_header(next_shape);
        if (!next || header_word(next, header_lod_distance) == -1)
            return h;
        h = next;
        *shape = next_shape;
    }
    return h;
}

// The work arrays of each nesting level, as the object renderer keeps them.
static vertex_record shadow_vertices[object_stack_size + 1][object_work_array_size];

void draw_3d_object_shadow(object_3d_instance* instance)
{
    current_3d_instance = instance;
    object_3d_header* h = get_3d_object_header(instance->shape);
    if (!h)
        return;
    if (header_word(h, header_kind) == 0)
        maintain_3d_object(instance);
    int32_t shape = instance->shape;
    h = shadow_level(h, &shape);
    if (cloud_mode != 0)
        return;

    const viewpoint* world = instance->world;
    shadow_place place = get_shadow_place(world);
    vec3d d = {static_cast<int32_t>(static_cast<uint32_t>(world->x) - static_cast<uint32_t>(vp.x)),
               static_cast<int32_t>(static_cast<uint32_t>(world->y) - static_cast<uint32_t>(vp.y)),
               static_cast<int32_t>(static_cast<uint32_t>(place.z) - static_cast<uint32_t>(vp.z))},
          e;
    mat_mul_vec3d(a_factors, &d, &e);
    xeo_object = e.x;
    yeo_object = e.y;
    zeo_object = e.z;
    if (header_word(h, header_kind) != 0)
        return;

    current_shape_number = shape;
    get_object_transformation_matrix(world);
    const uint8_t* points = header_list(h, header_visibility);
    int32_t visibility = points ? shadows::get_true_3d_object_visibility(points, place.height) : 1;
    if (!visibility)
        return;
    vertex_record* vertices = shadow_vertices[object_stack_item];
    bool whole = visibility == 2;
    const uint8_t* list = header_list(h, header_vertices);
    if (whole)
        shadows::scan_completely_visible_true_3d_object_vertex_list(list, vertices, place.height);
    else
        shadows::scan_partially_visible_true_3d_object_vertex_list(list, vertices, place.height);

    const uint8_t* faces = header_list(h, header_faces);
    if (!faces)
        return;
    shape_data_begin = object_3d_data;
    shape_data_end = object_3d_data + object_3d_data_size;
    face_list_depth = 0;
    // A secondary face met before any decision plane is drawn.
    face_cyclic = 0;
    if (whole)
        shadows::scan_completely_visible_3d_object_face_list(faces, vertices);
    else
        shadows::scan_partially_visible_3d_object_face_list(faces, vertices);
}

} // namespace skarn
