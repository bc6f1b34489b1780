// library/3dvisual/3dobjs1_render.h
#pragma once
#include <cstdint>

#include "library/3dvisual/clip3d.h"

namespace skarn {

struct object_3d_instance;

// ---- The object renderer ----------------------------------------------------------------------
// draw_3d_object picks the level of detail, places the shape's vertices in eye space and on the
// screen, has the normals lit, runs the face list and recurses into sub-objects through the
// object stack. Shape data that cannot be drawn (an unknown opcode or render mode, a list that
// runs past the end of the library, a gosub or texture that does not exist, nesting too deep)
// is fatal, naming the shape.

// Eye-space position of the object's origin: integer world units, and the floating-point eye
// space (x and z scaled for the view, 1/0.003 world units to the unit).
extern int32_t xeo_object, yeo_object, zeo_object;
extern float fxeo, fyeo, fzeo;
extern int32_t face_cyclic;     // winding of the last decision plane's polygon
extern float light_range;       // eye-depth limit of the object, for its light points

// The transform state saved around each sub-object.
constexpr int32_t object_stack_size = 60;
extern int32_t object_stack_item;       // entries in use
void push_3d_object();
void pop_3d_object();

// A shape has at most this many vertices and normals: face records index them with a byte.
constexpr int32_t object_work_array_size = 256;

void draw_3d_object(object_3d_instance* instance);
// Refreshes the range of the instance and of its whole sub-object tree from the eye.
void approximate_sub_objects(object_3d_instance* instance);

// 0 invisible, 1 partly visible, 2 wholly visible: the 8 visibility points of the current
// object placed in the integer eye space.
int32_t get_true_3d_object_visibility(const uint8_t* points);
int32_t get_grid_3d_object_visibility(const uint8_t* points);

// A vertex list (int16 count, then the points) into eye space and onto the screen.
void scan_completely_visible_true_3d_object_vertex_list(const uint8_t* list, vertex_record* out);
void scan_partially_visible_true_3d_object_vertex_list(const uint8_t* list, vertex_record* out);
void scan_completely_visible_grid_3d_object_vertex_list(const uint8_t* list, vertex_record* out);
void scan_partially_visible_grid_3d_object_vertex_list(const uint8_t* list, vertex_record* out);

// The face-list interpreters: each runs the list up to its end opcode.
void scan_completely_visible_3d_object_face_list(const uint8_t* list, vertex_record* vertices,
                                                 const uint32_t* intensities, const float* speculars);
void scan_completely_visible_3d_object_face_list_no_specular(const uint8_t* list, vertex_record* vertices,
                                                             const uint32_t* intensities);
void scan_partially_visible_3d_object_face_list(const uint8_t* list, vertex_record* vertices,
                                                const uint32_t* intensities, const float* speculars);
void scan_partially_visible_3d_object_face_list_no_specular(const uint8_t* list, vertex_record* vertices,
                                                            const uint32_t* intensities);

// Decision planes, at the byte after their opcode; each returns the address execution goes on at.
const uint8_t* process_completely_visible_decision_plane(const uint8_t* plane, vertex_record* vertices,
                                                         const uint32_t* intensities, const float* speculars);
const uint8_t* process_completely_visible_decision_plane_no_specular(const uint8_t* plane, vertex_record* vertices,
                                                                     const uint32_t* intensities);
const uint8_t* process_partially_visible_decision_plane(const uint8_t* plane, vertex_record* vertices,
                                                        const uint32_t* intensities, const float* speculars);
const uint8_t* process_partially_visible_decision_plane_no_specular(const uint8_t* plane, vertex_record* vertices,
                                                                    const uint32_t* intensities);

// Draws sub-object s (the byte at the address) of the current instance; the address after it.
const uint8_t* process_gosub(const uint8_t* sub_object);

// ---- The bytes face lists may read ------------------------------------------------------------
// Set by draw_3d_object for the shape being drawn: the loaded shape library and the shape's
// number, for the fatal texts. A face record is checked once, whole, before it is read.

extern const uint8_t* shape_data_begin;
extern const uint8_t* shape_data_end;
extern int32_t current_shape_number;
// True when the count bytes from p lie inside the library; otherwise fatal, naming the shape.
bool shape_bytes_ok(const uint8_t* p, int64_t count);

// Nesting of the face lists being run for the current object, and the opcodes they may still
// run: as many as the library has bytes, so that a list that jumps back into itself stops.
extern int32_t face_list_depth;
extern int64_t face_opcodes_left;

// ---- Shared with the shadow renderer -------------------------------------------------------------

// The visibility of 8 points of the integer eye space (depths in ys, x and z not yet scaled
// for the view): x and z are scaled into xs and zs, a value outside int32 becoming the smallest.
int32_t object_points_visibility(int32_t* xs, int32_t* ys, int32_t* zs, const int32_t* ex, const int32_t* ez);
// White, the outcode (0 unless partial), and for a vertex in view its fog, depth and screen place.
void project_object_vertex(vertex_record* v, bool partial);
// A winding as face_cyclic keeps it: truncated, kept to int32, NaN as 0.
int32_t truncated_winding(float w);
// The gosub of process_gosub with its drawing routine: sub-object s (the byte at the address)
// of the current instance drawn by `draw` between push_3d_object and pop_3d_object, at its
// parent's range; a slot beyond the instance's is fatal with the source path given.
const uint8_t* draw_sub_object(const uint8_t* sub_object, void (*draw)(object_3d_instance*), const char* path);

// ---- Statistics, per frame ----------------------------------------------------------------------

extern int32_t processed_objects, drawn_objects, num_true_3d_objects, num_grid_objects, num_fx_objects;
extern int32_t num_object_vertices_transformed;
void reset_visual_stats();
void get_visual_stats(int32_t* processed, int32_t* drawn, int32_t* true_objects, int32_t* grid_objects,
                      int32_t* fx_objects, int32_t* vertices);

} // namespace skarn
