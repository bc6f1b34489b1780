// library/direct3d/d3dentry.h
#pragma once
#include <cstdint>

namespace skarn {

// The 3D layer's entry points that the display layer calls. Until the 3D device, the texture
// manager and the cloud layer exist they do nothing: no 3D device is made, no texture is stored.
void InitD3DIntegration();
int32_t EvictManagedTextures();                     // 0 on success
void DestroyTextureStash(void* stash);
int32_t AddTextureToStash(void* stash, const char* name, int32_t flag);        // slot, -1 none
int32_t AddAlphaTextureToStash(void* stash, const char* name, int32_t flag);
int32_t AddMaskedTextureToStash(void* stash, const char* name, int32_t flag);
int32_t load_cloud_textures();                      // 1 when the cloud pictures were loaded

} // namespace skarn
