// library/3dvisual/shadows_faces.cpp
// The shadow renderer's face lists: the interpreters, the decision planes and the face drawers,
// which find a record's vertex indices through the layout tables and draw every face in the
// shadow colour.
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dobjs1_render.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/objclip.h"
#include "library/3dvisual/shadows.h"
#include "library/debug/debug.h"
#include "library/direct3d/d3dpoly.h"

namespace skarn::shadows {

static const char* const source = "\\library\\3dvisual\\shadows";

// Sub-lists of decision planes nest no deeper than this; deeper means the planes loop.
static constexpr int32_t max_decision_plane_nesting = 64;

const uint8_t primary_face_attributes[render_modes] = {
    0x01, 0x01, 0x01, 0x03, 0x01, 0x01, 0x00, 0x13, 0x13, 0x05, 0x05,
    0x05, 0x07, 0x05, 0x05, 0x17, 0x17, 0x0d, 0x0f, 0x1f, 0x1f, 0x00,
};
// Modes 8, 16 and 20 lie differently as secondary faces: without their reserved bytes.
const uint8_t secondary_face_attributes[render_modes] = {
    0x01, 0x01, 0x01, 0x03, 0x01, 0x01, 0x00, 0x13, 0x10, 0x05, 0x05,
    0x05, 0x07, 0x05, 0x05, 0x17, 0x14, 0x0d, 0x0f, 0x1f, 0x1c, 0x00,
};

// Bytes after mode and count before the first vertex index.
static int32_t head_bytes(uint8_t a)
{
    return ((a & layout_head_1) ? 1 : 0) + ((a & layout_head_2) ? 1 : 0) + ((a & layout_head_3) ? 1 : 0) +
           ((a & layout_texture) ? 1 : 0);
}

static int32_t vertex_bytes(uint8_t a)
{
    return 1 + ((a & layout_intensity) ? 1 : 0) + ((a & layout_texture) ? 8 : 0);
}

int32_t face_record_length(const uint8_t* record, const uint8_t* attributes)
{
    uint8_t a = attributes[face_mode(record)];
    return 2 + head_bytes(a) + face_vertex_total(record) * vertex_bytes(a);
}

// ---- Face drawers -------------------------------------------------------------------------------

static bool draws_nothing(uint8_t mode)
{
    return mode == 0 || mode == 1 || mode == 9 || mode == 10;
}

static const uint8_t* draw_shadow_face(const uint8_t* face, vertex_record* vertices, const uint8_t* attributes,
                                       bool clipped)
{
    if (!shape_bytes_ok(face, 2))
        return nullptr;
    uint8_t mode = face_mode(face);
    if (mode > last_render_mode) {
        debug_log_fatal_long("Illegal render mode encountered in 3D object data.", source, __LINE__);
        return nullptr;
    }
    int32_t length = face_record_length(face, attributes);
    if (!shape_bytes_ok(face, length))
        return nullptr;
    if (draws_nothing(mode))
        return face + length;

    if (face_vertex_total(face) < 3)
        return face + length;   // covers no pixel
    uint8_t a = attributes[mode];
    const uint8_t* index = face + 2 + head_bytes(a);
    vertex_chain polygon;
    for (int32_t i = 0; i < face_vertex_total(face); i++, index += vertex_bytes(a))
        append_vertex(&polygon, &vertices[*index]);
    polygon.tail->next = nullptr;
    vertex_record* drawn = polygon.head;
    if (clipped && polygon.all)
        return face + length;
    if (clipped && polygon.any)
        drawn = clip_object_polygon(polygon.any, polygon.head, polygon.tail, vertex_buffer, clip_kind_plain);
    if (drawn)
        D3DDrawFineMeshedPoly(drawn, shadow_colour);
    return face + length;
}

const uint8_t* draw_completely_visible_primary_shadow_face(const uint8_t* face, vertex_record* vertices)
{
    return draw_shadow_face(face, vertices, primary_face_attributes, false);
}

const uint8_t* draw_completely_visible_secondary_shadow_face(const uint8_t* face, vertex_record* vertices)
{
    return draw_shadow_face(face, vertices, secondary_face_attributes, false);
}

const uint8_t* draw_partially_visible_primary_shadow_face(const uint8_t* face, vertex_record* vertices)
{
    return draw_shadow_face(face, vertices, primary_face_attributes, true);
}

const uint8_t* draw_partially_visible_secondary_shadow_face(const uint8_t* face, vertex_record* vertices)
{
    return draw_shadow_face(face, vertices, secondary_face_attributes, true);
}

// ---- Face lists ---------------------------------------------------------------------------------

static void run_face_list(const uint8_t* p, vertex_record* vertices, bool clipped);

static void face_list_loops()
{
    debug_log_fatal_long("Face list of shape %d loops.", source, __LINE__, static_cast<int>(current_shape_number));
}

// The winding of the plane's polygon decides which sub-list is drawn first. A plane that
// crosses the view's edge counts as turned away.
static const uint8_t* run_decision_plane(const uint8_t* p, vertex_record* vertices, bool clipped)
{
    if (!shape_bytes_ok(p, 1) || !shape_bytes_ok(p, 1 + p[0] + 6))
        return nullptr;
    decision_plane plane = read_decision_plane(p);
    vertex_chain polygon;
    for (int32_t i = 0; i < plane.k; i++)
        append_vertex(&polygon, &vertices[plane.vertices[i]]);
    if (polygon.tail)
        polygon.tail->next = nullptr;
    if (clipped && (polygon.all || polygon.any))
        face_cyclic = -1;
    else
        face_cyclic = truncated_winding(get_float_cyclic_order(polygon.head));
    const uint8_t* first = face_cyclic >= 0 ? plane.list_b : plane.list_a;
    const uint8_t* second = face_cyclic >= 0 ? plane.list_a : plane.list_b;
    run_face_list(first, vertices, clipped);
    run_face_list(second, vertices, clipped);
    return plane.next;
}

// A secondary face: byte L, then the record, skipped whole when the last plane turned away.
static const uint8_t* run_secondary_face(const uint8_t* p, vertex_record* vertices, bool clipped)
{
    if (!shape_bytes_ok(p, 1))
        return nullptr;
    int32_t length = *p++;
    if (face_cyclic < 0)
        return shape_bytes_ok(p, length) ? p + length : nullptr;
    return clipped ? draw_partially_visible_secondary_shadow_face(p, vertices)
                   : draw_completely_visible_secondary_shadow_face(p, vertices);
}

// One opcode; the address of the next, or none at the end of the list or after a fatal error.
static const uint8_t* run_opcode(const uint8_t* p, vertex_record* vertices, bool clipped)
{
    if (--face_opcodes_left < 0) {
        face_list_loops();
        return nullptr;
    }
    if (!shape_bytes_ok(p, 1))
        return nullptr;
    switch (*p++) {
    case face_primary:
        return clipped ? draw_partially_visible_primary_shadow_face(p, vertices)
                       : draw_completely_visible_primary_shadow_face(p, vertices);
    case face_secondary:
        return run_secondary_face(p, vertices, clipped);
    case face_decision_plane:
        return run_decision_plane(p, vertices, clipped);
    case face_if_then:
        debug_log_fatal_long("Unsupported : IF_THEN", source, __LINE__);
        return nullptr;
    case face_if_then_else:
        debug_log_fatal_long("Unsupported : IF_THEN_ELSE", source, __LINE__);
        return nullptr;
    case face_case:
        debug_log_fatal_long("Unsupported : SELECT_CASE", source, __LINE__);
        return nullptr;
    case face_gosub:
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
static void run_face_list(const uint8_t* p, vertex_record* vertices, bool clipped)
{
    if (face_list_depth >= max_decision_plane_nesting) {
        face_list_loops();
        return;
    }
    if (face_list_depth++ == 0)
        face_opcodes_left = shape_data_end - shape_data_begin;
    while (p)
        p = run_opcode(p, vertices, clipped);
    face_list_depth--;
}

void scan_completely_visible_3d_object_face_list(const uint8_t* list, vertex_record* vertices)
{
    run_face_list(list, vertices, false);
}

void scan_partially_visible_3d_object_face_list(const uint8_t* list, vertex_record* vertices)
{
    run_face_list(list, vertices, true);
}

const uint8_t* process_completely_visible_decision_plane(const uint8_t* plane, vertex_record* vertices)
{
    return run_decision_plane(plane, vertices, false);
}

const uint8_t* process_partially_visible_decision_plane(const uint8_t* plane, vertex_record* vertices)
{
    return run_decision_plane(plane, vertices, true);
}

} // namespace skarn::shadows
