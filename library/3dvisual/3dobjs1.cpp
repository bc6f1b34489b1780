// library/3dvisual/3dobjs1.cpp
#include "library/3dvisual/3dobjs1.h"

namespace skarn {

int32_t compute_grid_object_intensities;

void initialise_3d_objects() {}

void load_object_textures() {}

} // namespace skarn
