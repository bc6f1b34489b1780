// library/3dvisual/3dobjs1_scan.cpp
// The object renderer's per-vertex and per-face work: visibility points, vertex scans, the
// face-list interpreters and the decision planes.
#include <cmath>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dobjs1_render.h"
#include "library/3dvisual/3dobjs2.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/fog.h"
#include "library/3dvisual/objclip.h"
#include "library/debug/debug.h"
#include "library/direct3d/d3dscene.h"
#include "library/maths/matrix.h"

namespace skarn {

static const char* const source = "\\library\\3dvisual\\3dobjs1";

// Sub-lists of decision planes nest no deeper than this; deeper means the planes loop.
static constexpr int32_t max_decision_plane_nesting = 64;

// Above zero while a face list runs: run_face_list raises it on entry and lowers it on exit, and
// the step from 0 to 1 is what refills face_opcodes_left.
int32_t face_list_depth;
int64_t face_opcodes_left;

// Adds modulo 2^32. Going through uint32_t keeps a far-off point from causing signed overflow,
// which is undefined in C++.
static int32_t wrapping_add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// A scaled eye coordinate as the integer paths keep it: outside the int32 range it becomes
// the smallest int32.
static int32_t scaled_to_int32(double v)
{
    // Written as a negated range test so that NaN fails it too; converting NaN or an out-of-range
    // double to int32 is undefined. The lower bound is one below the smallest int32 because
    // truncation goes toward zero: -2147483648.5 still converts to -2147483648.
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return static_cast<int32_t>(0x80000000u);
    return static_cast<int32_t>(v);
}

int32_t truncated_winding(float w)
{
    if (std::isnan(w))
        return 0;
    // As a float, 2147483647 rounds to 2147483648, so this catches the first value that no longer
    // fits. Unlike scaled_to_int32, both ends saturate and keep the sign, which run_decision_plane
    // depends on.
    if (w >= 2147483647.0f)
        return 0x7FFFFFFF;
    if (w <= -2147483648.0f)
        return static_cast<int32_t>(0x80000000u);
    return static_cast<int32_t>(w);
}

// ---- Visibility -----------------------------------------------------------------------------------

int32_t object_points_visibility(int32_t* xs, int32_t* ys, int32_t* zs, const int32_t* ex, const int32_t* ez)
{
    // Depths pass through unscaled; ex and ez are left alone and the scaled values go to xs and
    // zs.
    double s = view_fov_scaler;
    for (int32_t i = 0; i < visibility_points; i++) {
        xs[i] = scaled_to_int32(ex[i] * s);
        zs[i] = scaled_to_int32(ez[i] * s);
    }
    return get_3d_visibility(xs, ys, zs, visibility_points);
}

int32_t get_true_3d_object_visibility(const uint8_t* points)
{
    int32_t xs[visibility_points], ys[visibility_points], zs[visibility_points];
    int32_t ex[visibility_points], ez[visibility_points];
    for (int32_t i = 0; i < visibility_points; i++) {
        true_point p = read_true_point(visibility_point_at(points, i));
        vec3d in = {p.x * 16, p.y * 16, p.z * 16}, e;
        mat_mul_vec3d(c_factors, &in, &e);
        // The matrix product is relative to the object's origin, so the origin is added
        // afterwards, wrapping on overflow as the grid path does.
        ex[i] = wrapping_add(e.x, xeo_object);
        ys[i] = wrapping_add(e.y, yeo_object);
        ez[i] = wrapping_add(e.z, zeo_object);
    }
    return object_points_visibility(xs, ys, zs, ex, ez);
}

// A lattice point's eye-space position: the object's origin plus one medium and one small
// grid-table entry per world axis.
static void place_grid_point(const uint8_t* p, int32_t* x, int32_t* y, int32_t* z)
{
    // A lattice byte stores its table index plus 32: 0 means -32, 32 means 0 and 40 means 8. The
    // grid tables must therefore be addressable from -32 to 32, and callers must run clamp_lattice
    // first. The first three bytes select medium steps, the last three small ones.
    int32_t mx = p[0] - 32, my = p[1] - 32, mz = p[2] - 32, sx = p[3] - 32, sy = p[4] - 32, sz = p[5] - 32;
    // Replaces a matrix multiplication by six look-ups per eye axis. Starting from an unsigned
    // value makes the whole sum unsigned, so it wraps instead of overflowing.
    uint32_t ex = static_cast<uint32_t>(xeo_object) + xgx_m[mx] + xgy_m[my] + xgz_m[mz] + xgx_s[sx] + xgy_s[sy] +
                  xgz_s[sz];
    uint32_t ey = static_cast<uint32_t>(yeo_object) + ygx_m[mx] + ygy_m[my] + ygz_m[mz] + ygx_s[sx] + ygy_s[sy] +
                  ygz_s[sz];
    uint32_t ez = static_cast<uint32_t>(zeo_object) + zgx_m[mx] + zgy_m[my] + zgz_m[mz] + zgx_s[sx] + zgy_s[sy] +
                  zgz_s[sz];
    *x = static_cast<int32_t>(ex);
    *y = static_cast<int32_t>(ey);
    *z = static_cast<int32_t>(ez);
}

// Lattice bytes above 64 would index past the grid tables; they are kept to the lattice.
static void clamp_lattice(const uint8_t* in, uint8_t* out)
{
    // Works on a copy, leaving the shape library unchanged. A byte of 200 becomes 64, which is
    // table index 32; no lower limit is needed since byte 0 already gives the lowest index, -32.
    for (int32_t i = 0; i < object_point_size; i++)
        out[i] = in[i] > 64 ? 64 : in[i];
}

int32_t get_grid_3d_object_visibility(const uint8_t* points)
{
    int32_t xs[visibility_points], ys[visibility_points], zs[visibility_points];
    int32_t ex[visibility_points], ez[visibility_points];
    for (int32_t i = 0; i < visibility_points; i++) {
        uint8_t p[object_point_size];
        clamp_lattice(visibility_point_at(points, i), p);
        place_grid_point(p, &ex[i], &ys[i], &ez[i]);
    }
    return object_points_visibility(xs, ys, zs, ex, ez);
}

// ---- Vertex scans ---------------------------------------------------------------------------------

static uint32_t vertex_fog(float fy)
{
    // 333 is about 1/0.003, turning eye-space depth back into world units. The result is 255 up to
    // fog_min and falls to 0 with distance: a ramp value f of 100 gives 155.
    double d = 333.0 * fy;
    if (d < fog_min)
        return 255;
    double f = fog_convert * (d - fog_min);
    // The negated test also turns NaN into full fog, and the cap keeps 255 - f from going negative
    // before the unsigned conversion.
    if (!(f < 255.0))
        f = 255.0;
    return static_cast<uint32_t>(255.0 - f);
}

// The screen position of a vertex in view; partial scans leave the others as they are.
void project_object_vertex(vertex_record* v, bool partial)
{
    v->colour = 0xFFFFFFFFu;
    // Without partial no test is made, so the caller must already know that the vertex is in view;
    // the divisions by fy below rely on it.
    v->outcode = partial ? Get3DOutcode(v->fx, v->fy, v->fz) : 0;
    if (v->outcode)
        return;
    float hw = fl_half_viewport_width_3d, hh = fl_half_viewport_height_3d;
    v->specular = vertex_fog(v->fy) << 24;
    v->rhw = 1.0f / v->fy;
    // Depth runs backwards: 1 at the eye, falling toward 0 far away. The constants multiply to
    // about 0.238, so fy = 10 gives 1 / 3.38, about 0.295.
    v->sz = static_cast<float>(1.0 / (v->fy * 3000 * 7.947285970052083e-05 + 1));
    // fx / fy from -1 to 1 spans the viewport: with hw = 320, a ratio of 0.5 lands at 480. The
    // vertical term is subtracted because screen rows grow downwards while fz grows upwards.
    v->sx = hw + hw * v->fx / v->fy;
    v->sy = hh - hh * v->fz / v->fy;
}

static int32_t scanned_vertex_count(const uint8_t* list)
{
    // A missing list counts as empty, so the scans do nothing.
    if (!list)
        return 0;
    int32_t n = vertex_count(list);
    // Exactly 256 is accepted. The check comes before any vertex is written because the count
    // comes from shape data and the output array is sized by object_work_array_size; returning 0
    // keeps the scan loops from running after the report.
    if (n > object_work_array_size || n < 0) {
        debug_log_fatal_long("Shape %d has more than 256 vertices.", source, __LINE__,
                             static_cast<int>(current_shape_number));
        return 0;
    }
    num_object_vertices_transformed += n;
    return n;
}

static void scan_true_vertices(const uint8_t* list, vertex_record* out, bool partial)
{
    int32_t n = scanned_vertex_count(list);
    for (int32_t i = 0; i < n; i++) {
        true_point p = read_true_point(vertex_at(list, i));
        float x = p.x, y = p.y, z = p.z;
        vertex_record* v = &out[i];
        // No view scale is applied here, unlike in scan_grid_vertices: c1 to c9 must already carry
        // it, as fxeo and fzeo do.
        v->fx = c1 * x + c2 * y + c3 * z + fxeo;
        v->fy = c4 * x + c5 * y + c6 * z + fyeo;
        v->fz = c7 * x + c8 * y + c9 * z + fzeo;
        project_object_vertex(v, partial);
    }
}

static void scan_grid_vertices(const uint8_t* list, vertex_record* out, bool partial)
{
    int32_t n = scanned_vertex_count(list);
    double s = view_fov_scaler;
    for (int32_t i = 0; i < n; i++) {
        uint8_t p[object_point_size];
        clamp_lattice(vertex_at(list, i), p);
        int32_t x, y, z;
        place_grid_point(p, &x, &y, &z);
        vertex_record* v = &out[i];
        // place_grid_point yields whole world units, so 1000 becomes 3.0 before scaling. Only x
        // and z take the view scale; fy stays plain because it is the divisor in the projection
        // and the input to the fog.
        v->fx = static_cast<float>(x * 0.003 * s);
        v->fy = static_cast<float>(y * 0.003);
        v->fz = static_cast<float>(z * 0.003 * s * fl_scale_z_eye);
        project_object_vertex(v, partial);
    }
}

void scan_completely_visible_true_3d_object_vertex_list(const uint8_t* list, vertex_record* out)
{
    scan_true_vertices(list, out, false);
}

void scan_partially_visible_true_3d_object_vertex_list(const uint8_t* list, vertex_record* out)
{
    scan_true_vertices(list, out, true);
}

void scan_completely_visible_grid_3d_object_vertex_list(const uint8_t* list, vertex_record* out)
{
    scan_grid_vertices(list, out, false);
}

void scan_partially_visible_grid_3d_object_vertex_list(const uint8_t* list, vertex_record* out)
{
    scan_grid_vertices(list, out, true);
}

// ---- Face lists ---------------------------------------------------------------------------------

static void run_face_list(const uint8_t* p, vertex_record* vertices, const uint32_t* intensities,
                          const float* speculars, int32_t form);

// Shared by the nesting limit and the opcode count. Callers must still leave their list themselves
// after it.
static void face_list_loops()
{
    debug_log_fatal_long("Face list of shape %d loops.", source, __LINE__, static_cast<int>(current_shape_number));
}

// The winding of the plane's polygon decides which sub-list is drawn first.
static const uint8_t* run_decision_plane(const uint8_t* p, vertex_record* vertices, const uint32_t* intensities,
                                         const float* speculars, int32_t form)
{
    // The first check makes the count byte readable, and the second covers the record: count byte,
    // that many vertex indices and six more bytes, so 11 bytes for a four-vertex plane.
    if (!shape_bytes_ok(p, 1) || !shape_bytes_ok(p, 1 + p[0] + 6))
        return nullptr;
    decision_plane plane = read_decision_plane(p);
    vertex_chain polygon;
    for (int32_t i = 0; i < plane.k; i++)
        append_vertex(&polygon, &vertices[plane.vertices[i]]);
    // Vertex records are shared between polygons, so the last one may still hold a link from an
    // earlier chain; the winding walk needs a clean end.
    if (polygon.tail)
        polygon.tail->next = nullptr;
    if (!(form & face_form_clipped)) {
        face_cyclic = truncated_winding(get_float_cyclic_order(polygon.head));
    } else if (polygon.all) {
        // With the polygon wholly outside one side of the view there is no usable screen winding;
        // -1 is the fixed choice and puts list_a first.
        face_cyclic = -1;
    } else if (polygon.any) {
        // Vertices out of view have no fresh screen position, so the winding is taken from the
        // clipped polygon. If clipping leaves nothing, -1 applies again.
        vertex_record* clipped =
            clip_object_polygon(polygon.any, polygon.head, polygon.tail, vertex_buffer, clip_kind_plain);
        face_cyclic = clipped ? truncated_winding(get_float_robust_cyclic_order(clipped)) : -1;
    } else {
        face_cyclic = truncated_winding(get_float_cyclic_order(polygon.head));
    }
    // Both lists are run; the winding settles just the order. A winding of 0, including a fraction
    // such as -0.4 after truncation, puts list_b first. Both pointers are chosen before either
    // list runs because a nested plane overwrites face_cyclic.
    const uint8_t* first = face_cyclic >= 0 ? plane.list_b : plane.list_a;
    const uint8_t* second = face_cyclic >= 0 ? plane.list_a : plane.list_b;
    run_face_list(first, vertices, intensities, speculars, form);
    run_face_list(second, vertices, intensities, speculars, form);
    return plane.next;
}

// One opcode; the address of the next, or none at the end of the list or after a fatal error.
static const uint8_t* run_opcode(const uint8_t* p, vertex_record* vertices, const uint32_t* intensities,
                                 const float* speculars, int32_t form)
{
    // Counted before the opcode is read, so a library of N bytes allows N opcodes and the next one
    // is reported as a loop.
    if (--face_opcodes_left < 0) {
        face_list_loops();
        return nullptr;
    }
    if (!shape_bytes_ok(p, 1))
        return nullptr;
    // Steps past the opcode, so the handlers receive the address of their operands.
    switch (*p++) {
    case face_primary:
        return draw_primary_face(p, vertices, intensities, speculars, form);
    case face_secondary: {
        if (!shape_bytes_ok(p, 1))
            return nullptr;
        // The bias lets a secondary face win the depth test against the surface it lies on. It is
        // put back to 0 before returning, even when drawing ends the list, or later primary faces
        // would inherit it. The byte skipped by p + 1 precedes an ordinary primary record.
        D3DSetZBias(1);
        const uint8_t* next = draw_primary_face(p + 1, vertices, intensities, speculars, form);
        D3DSetZBias(0);
        return next;
    }
    case face_decision_plane:
        return run_decision_plane(p, vertices, intensities, speculars, form);
    case face_if_then:
        debug_log_fatal_long("Unsupported : IF_THEN", source, __LINE__);
        return nullptr;
    case face_if_then_else:
        debug_log_fatal_long("Unsupported : IF_THEN_ELSE", source, __LINE__);
        return nullptr;
    case face_case:
        if (form & face_form_clipped)
            debug_log_fatal_long("Unsupported : SELECT_CASE", source, __LINE__);
        else
            debug_log_fatal_long("Unsupported : IF_CASE", source, __LINE__);
        return nullptr;
    case face_gosub:
        // The form is not passed on: a sub-object is drawn through its own draw call, and this
        // list resumes after the index byte.
        return process_gosub(p);
    case face_end:
        return nullptr;
    case face_no_operation:
        return p;
    default:
        debug_log_fatal_long("Illegal face type encountered in 3D object data.", source, __LINE__);
        return nullptr;
    }
}

// Every list of one object shares one count of opcodes, as many as the library has bytes: a
// list that runs longer has jumped back into itself.
static void run_face_list(const uint8_t* p, vertex_record* vertices, const uint32_t* intensities,
                          const float* speculars, int32_t form)
{
    // The opcode count alone would still allow recursion as deep as the library is long; this
    // limit bounds the native stack. It returns before the increment, so the depth stays balanced.
    if (face_list_depth >= max_decision_plane_nesting) {
        face_list_loops();
        return;
    }
    // Refilled at the outermost list alone; refilling for sub-lists would let planes that loop run
    // on.
    if (face_list_depth++ == 0)
        face_opcodes_left = shape_data_end - shape_data_begin;
    while (p)
        p = run_opcode(p, vertices, intensities, speculars, form);
    // Reached on errors as well, since run_opcode reports both the end and a failure as a null
    // address.
    face_list_depth--;
}

void scan_completely_visible_3d_object_face_list(const uint8_t* list, vertex_record* vertices,
                                                 const uint32_t* intensities, const float* speculars)
{
    run_face_list(list, vertices, intensities, speculars, face_form_specular);
}

void scan_completely_visible_3d_object_face_list_no_specular(const uint8_t* list, vertex_record* vertices,
                                                             const uint32_t* intensities)
{
    // A null speculars pointer goes with a form that lacks face_form_specular; the two must be
    // changed together.
    run_face_list(list, vertices, intensities, nullptr, 0);
}

void scan_partially_visible_3d_object_face_list(const uint8_t* list, vertex_record* vertices,
                                                const uint32_t* intensities, const float* speculars)
{
    run_face_list(list, vertices, intensities, speculars, face_form_clipped | face_form_specular);
}

void scan_partially_visible_3d_object_face_list_no_specular(const uint8_t* list, vertex_record* vertices,
                                                            const uint32_t* intensities)
{
    run_face_list(list, vertices, intensities, nullptr, face_form_clipped);
}

const uint8_t* process_completely_visible_decision_plane(const uint8_t* plane, vertex_record* vertices,
                                                         const uint32_t* intensities, const float* speculars)
{
    // When called outside a running face list, the plane's two sub-lists each start at depth 0 and
    // so each get a full opcode count.
    return run_decision_plane(plane, vertices, intensities, speculars, face_form_specular);
}

const uint8_t* process_completely_visible_decision_plane_no_specular(const uint8_t* plane, vertex_record* vertices,
                                                                     const uint32_t* intensities)
{
    return run_decision_plane(plane, vertices, intensities, nullptr, 0);
}

const uint8_t* process_partially_visible_decision_plane(const uint8_t* plane, vertex_record* vertices,
                                                        const uint32_t* intensities, const float* speculars)
{
    return run_decision_plane(plane, vertices, intensities, speculars, face_form_clipped | face_form_specular);
}

const uint8_t* process_partially_visible_decision_plane_no_specular(const uint8_t* plane, vertex_record* vertices,
                                                                    const uint32_t* intensities)
{
    return run_decision_plane(plane, vertices, intensities, nullptr, face_form_clipped);
}

} // namespace skarn
