// library/3dvisual/objlight.h
#pragma once
#include <cstdint>

namespace skarn {

// The normals of a shape turned into packed diffuse colours 0x00RRGGBB (one per normal) from
// the light direction and the object light trunks, and in the specular forms into specular
// strengths 0..1. Faces turned from the light still get a quarter of the directional light in
// proportion to how far they face away. The list is a normal list of the shape library.
// True objects take the light in their own axes (b_factors of the object being drawn); grid
// objects are not rotated.
void scan_true_3d_object_normal_list(const uint8_t* list, uint32_t* intensity, float* specular);
void scan_true_3d_object_normal_list_no_specular(const uint8_t* list, uint32_t* intensity);
void scan_grid_3d_object_normal_list(const uint8_t* list, uint32_t* intensity, float* specular);
void scan_grid_3d_object_normal_list_no_specular(const uint8_t* list, uint32_t* intensity);

// The light of instances with the alternate ambient or directional bit: red-tinted (green for
// shapes 2016 to 2020) from 0.3 to 1.0 as the light sinks to the horizon.
void get_alternate_ambient_colours(float* red, float* green, float* blue);
void get_alternate_directional_colours(float* red, float* green, float* blue);

} // namespace skarn
