// library/direct3d/d3dentry.cpp
#include "library/direct3d/d3dentry.h"

namespace skarn {

int32_t AddTextureToStash(TextureStash*, const char*, int32_t) { return -1; }
int32_t AddAlphaTextureToStash(TextureStash*, const char*, int32_t) { return -1; }
int32_t AddMaskedTextureToStash(TextureStash*, const char*, int32_t) { return -1; }
int32_t load_cloud_textures() { return 0; }

} // namespace skarn
