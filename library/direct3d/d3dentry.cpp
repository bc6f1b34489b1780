// library/direct3d/d3dentry.cpp
#include "library/direct3d/d3dentry.h"

namespace skarn {

int32_t load_cloud_textures() { return 0; }

} // namespace skarn
