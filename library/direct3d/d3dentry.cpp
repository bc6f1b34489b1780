// library/direct3d/d3dentry.cpp
#include "library/direct3d/d3dentry.h"

namespace skarn {

void InitD3DIntegration() {}
int32_t EvictManagedTextures() { return 0; }
void DestroyTextureStash(void*) {}
int32_t AddTextureToStash(void*, const char*, int32_t) { return -1; }
int32_t AddAlphaTextureToStash(void*, const char*, int32_t) { return -1; }
int32_t AddMaskedTextureToStash(void*, const char*, int32_t) { return -1; }
int32_t load_cloud_textures() { return 0; }

} // namespace skarn
