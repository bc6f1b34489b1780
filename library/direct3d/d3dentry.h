// library/direct3d/d3dentry.h
#pragma once
#include <cstdint>

namespace skarn {

// The cloud layer's loader that the game-texture loader calls first. Until the cloud layer
// exists it loads nothing.
int32_t load_cloud_textures();                      // 1 when the cloud pictures were loaded

} // namespace skarn
