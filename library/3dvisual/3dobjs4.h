// library/3dvisual/3dobjs4.h
#pragma once
#include <cstdint>

#include "library/3dvisual/clip3d.h"

namespace skarn {

// Primary faces of an object that crosses the view's edges (see 3dobjs2.h): the vertices carry
// the object clipper's outcodes; a face wholly outside one plane is skipped, one that crosses is
// clipped against the view volume before it is drawn.
const uint8_t* draw_partially_visible_primary_face(const uint8_t* face, vertex_record* vertices,
                                                   const uint32_t* intensities, const float* speculars);
const uint8_t* draw_partially_visible_primary_face_no_specular(const uint8_t* face, vertex_record* vertices,
                                                               const uint32_t* intensities);

} // namespace skarn
