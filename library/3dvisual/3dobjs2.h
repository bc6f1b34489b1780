// library/3dvisual/3dobjs2.h
#pragma once
#include <cstdint>

#include "library/3dvisual/clip3d.h"

namespace skarn {

// ---- Primary faces ------------------------------------------------------------------------------
// A face record of a shape's face list (render mode, vertex count, the mode's bytes) drawn from
// the object's transformed vertices, the intensities of its normals and, with specular
// highlights, their specular strengths. The record's vertices are linked in its order into one
// polygon; faces of textures with a material buffer are collected there instead of drawn. Every
// form returns the address after the record, or none after a fatal error.

// The object lies wholly inside the view.
const uint8_t* draw_completely_visible_primary_face(const uint8_t* face, vertex_record* vertices,
                                                    const uint32_t* intensities, const float* speculars);
const uint8_t* draw_completely_visible_primary_face_no_specular(const uint8_t* face, vertex_record* vertices,
                                                                const uint32_t* intensities);

// The four forms are one routine: clipped (the vertices carry outcodes), and with specular.
enum : int32_t {
    face_form_clipped = 1,
    face_form_specular = 2,
};
const uint8_t* draw_primary_face(const uint8_t* face, vertex_record* vertices, const uint32_t* intensities,
                                 const float* speculars, int32_t form);

// The specular colour 0x00RRGGBB of a highlight: the texture's specular value times the
// normal's strength times the directional light, each channel truncated and kept to 255.
uint32_t face_specular_colour(float texture_specular, float strength);

} // namespace skarn
