// library/3dvisual/3dobjs4.cpp
#include "library/3dvisual/3dobjs4.h"

#include "library/3dvisual/3dobjs2.h"

namespace skarn {

// Draws the primary faces of objects whose vertices carry outcodes, by passing draw_primary_face
// the clipped flag. One entry adds the specular flag and the strengths; the other passes null
// strengths, so its faces gain no highlights.
const uint8_t* draw_partially_visible_primary_face(const uint8_t* face, vertex_record* vertices,
                                                   const uint32_t* intensities, const float* speculars)
{
    return draw_primary_face(face, vertices, intensities, speculars, face_form_clipped | face_form_specular);
}

const uint8_t* draw_partially_visible_primary_face_no_specular(const uint8_t* face, vertex_record* vertices,
                                                               const uint32_t* intensities)
{
    return draw_primary_face(face, vertices, intensities, nullptr, face_form_clipped);
}

} // namespace skarn
