// library/3dvisual/objclip.h
#pragma once
#include <cstdint>

#include "library/3dvisual/clip3d.h"

namespace skarn {

// The floating-point object clipper of the device path. Eye space is x right, y depth, z up,
// already scaled so that the view volume is the pyramid x = +-y, z = +-y in front of the eye.
// Its outcodes differ from the fixed-point clippers': 4 and 8 swap meaning and 16 is behind.
enum : int32_t {
    object_outcode_left = 1,        // x < -y
    object_outcode_right = 2,       // x > y
    object_outcode_below = 4,       // z > y
    object_outcode_above = 8,       // z < -y
    object_outcode_behind = 16,     // depth <= 0
};

// A point exactly on a side plane is inside; a depth of exactly 0 is behind. Behind the eye the
// side planes are tested with the depth made positive.
int32_t Get3DOutcode(float x, float y, float z);

// What new vertices carry through a crossing, and what the projection writes.
enum : int32_t {
    clip_kind_plain = 0,                // position; specular = fog << 24
    clip_kind_textured = 8,             // and fu, fv; colour = unshaded_colour, specular = fog << 24
    clip_kind_shaded_textured = 15,     // and colour, specular rgb, fu, fv; fog into specular alpha
};

// Clips the polygon first..last (linked through next, last->next null) whose outcodes OR to
// `outcode`, relinking the caller's records in place and taking new vertices from pool on (an
// entry of vertex_buffer), then projects every vertex onto the 3D viewport. Null when nothing
// is left, when a pass goes wrong, or when the new vertices would run past vertex_buffer.
// A kind other than 0, 8 or 15 is fatal.
vertex_record* clip_object_polygon(int32_t outcode, vertex_record* first, vertex_record* last,
                                   vertex_record* pool, int32_t kind);

// ---- Test hooks -----------------------------------------------------------------------------

// Passes made against each plane (by outcode bit) since the last clear.
int32_t object_clip_passes(int32_t bit);
void clear_object_clip_passes();

} // namespace skarn
