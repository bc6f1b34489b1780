// library/3dvisual/3dobjs1.h
#pragma once
#include <cstdint>

namespace skarn {

// Set once the shape library is loaded: the light-source vector is then recomputed with every
// configuration, for the grid objects' precomputed intensities.
extern int32_t compute_grid_object_intensities;

// The shape library and the object textures; nothing is loaded yet.
void initialise_3d_objects();
void load_object_textures();

} // namespace skarn
