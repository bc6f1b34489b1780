// library/3dvisual/shadows.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/clip3d.h"

namespace skarn {

struct object_3d_instance;

// ---- Shadows ------------------------------------------------------------------------------------
// A mobile object near the ground casts its shape flattened along the primary light onto a
// horizontal plane under it, drawn in translucent black. The object buffer draws a shadow with
// depth writes on and the depth test "greater": the faces lie at screen depth 0.0001, so they
// show only where the depth is still the cleared 0.0 (terrain and features, drawn without depth
// writes), and the first face written at a pixel keeps the others out, so overlapping faces
// darken nothing twice.

// Where the shadow of an object at the world position falls.
struct shadow_place {
    int32_t height;     // the object's height above the terrain under it, 0 when below it
    int32_t x, y;       // the shadow point: the object's point moved along the light
    int32_t z;          // the plane: the terrain there, never above the object less 256, never below 0
};
shadow_place get_shadow_place(const viewpoint* world);

// The horizontal displacement along the light of a point `height` world units up, for one of
// shadow_cast_x_factor and shadow_cast_y_factor (Q31 product of 8 x height, rounded).
int32_t shadow_cast_offset(int64_t height, int32_t factor);

// The colour of every shadow face: black with alpha 0x64.
constexpr uint32_t shadow_colour = 0x64000000u;

// Draws the shadow of the instance (at its range) and of its sub-objects. Nothing with the eye
// in or above the clouds, and nothing for a grid object.
void draw_3d_object_shadow(object_3d_instance* instance);

// The shadow renderer's twins of the object renderer's routines: the same names, flattened
// vertices, no lighting, every face in the shadow colour.
namespace shadows {

// Face layout tables by render mode 0..21: how the bytes of a face record lie, so that the
// drawers find the vertex indices without knowing the modes. Secondary faces (opcode 1) take
// the second table.
enum : uint8_t {
    layout_head_1 = 0x01,       // a header byte after the vertex count
    layout_head_2 = 0x02,       // a second header byte
    layout_head_3 = 0x04,       // a third header byte
    layout_intensity = 0x08,    // an intensity byte after every vertex index
    layout_texture = 0x10,      // a texture byte before the first index, u and v after every index
};
constexpr int32_t render_modes = 22;
extern const uint8_t primary_face_attributes[render_modes];
extern const uint8_t secondary_face_attributes[render_modes];
// The length in bytes of a face record (mode and count included) by a layout table; the mode
// must be 0..21.
int32_t face_record_length(const uint8_t* record, const uint8_t* attributes);

// 0 invisible, 1 partly visible, 2 wholly visible: the 8 visibility points of the current
// object flattened from `height` above the plane and placed in the integer eye space.
int32_t get_true_3d_object_visibility(const uint8_t* points, int32_t height);

// A vertex list (int16 count, then the points) flattened from `height` above the plane into eye
// space and onto the screen, in white; the partial form gives outcodes and projects only the
// vertices in view.
void scan_completely_visible_true_3d_object_vertex_list(const uint8_t* list, vertex_record* out, int32_t height);
void scan_partially_visible_true_3d_object_vertex_list(const uint8_t* list, vertex_record* out, int32_t height);

// The face-list interpreters: each runs the list up to its end opcode.
void scan_completely_visible_3d_object_face_list(const uint8_t* list, vertex_record* vertices);
void scan_partially_visible_3d_object_face_list(const uint8_t* list, vertex_record* vertices);

// Decision planes, at the byte after their opcode; each returns the address execution goes on at.
const uint8_t* process_completely_visible_decision_plane(const uint8_t* plane, vertex_record* vertices);
const uint8_t* process_partially_visible_decision_plane(const uint8_t* plane, vertex_record* vertices);

// Draws the shadow of sub-object s (the byte at the address) of the current instance; the
// address after it.
const uint8_t* process_gosub(const uint8_t* sub_object);

// The face drawers: each returns the address after the record, or none after a fatal error.
// Modes 0, 1, 9 and 10 draw nothing.
const uint8_t* draw_completely_visible_primary_shadow_face(const uint8_t* face, vertex_record* vertices);
const uint8_t* draw_completely_visible_secondary_shadow_face(const uint8_t* face, vertex_record* vertices);
const uint8_t* draw_partially_visible_primary_shadow_face(const uint8_t* face, vertex_record* vertices);
const uint8_t* draw_partially_visible_secondary_shadow_face(const uint8_t* face, vertex_record* vertices);

} // namespace shadows

} // namespace skarn
