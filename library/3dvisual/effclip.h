// library/3dvisual/effclip.h
#pragma once
#include <cstdint>

#include "library/3dvisual/clip3d.h"

namespace skarn {

struct Gtex;

// Effect polygons: smoke, flames, explosions, wakes, spouts, trails, tracers, afterburners and
// light halos. The caller describes a polygon as a list of vertex_records (usually quad or
// triangle) in floating-point eye coordinates relative to the eye, not yet scaled: fx right,
// fy depth ahead, fz up, with fu, fv and an 8:8:8:8 diffuse colour whose alpha is the
// translucency. The list is copied into vertex_buffer; the caller's records are left as they
// were. The clipped copy is valid only until the next clipping call of any unit.

// Scales the polygon into clip space (x and z by the field of view, everything by 0.003),
// clips it against the view volume, projects it and returns its first vertex; null when
// nothing is left, when a crossing goes wrong, or when the copy and its new vertices would
// run past vertex_buffer. Projected vertices carry only fog in their specular colour.
vertex_record* float_clip_3d_gouraud_shaded_textured_polygon(vertex_record* first);

// Clips and draws with the cull mode off, then sets it back to counter-clockwise. The device's
// cull mode is touched only when something is drawn. The clipped list or null.
vertex_record* fill_3d_gouraud_shaded_double_sided_textured_polygon(vertex_record* first, const Gtex* texture);

// Clips and adds the triangles to the texture's material buffer instead of drawing them (the
// light halos, drawn in one batch). The buffer's triangle count after the call, or 0 when
// nothing was left or the texture has no buffer.
int32_t fill_buffered_3d_gouraud_shaded_double_sided_textured_polygon(vertex_record* first, const Gtex* texture);

// Clips and draws with whatever cull mode the device has. The clipped list or null.
vertex_record* fill_3d_gouraud_shaded_textured_polygon(vertex_record* first, const Gtex* texture);

} // namespace skarn
