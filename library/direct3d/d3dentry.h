// library/direct3d/d3dentry.h
#pragma once
#include <cstdint>

namespace skarn {

struct TextureStash;

// The 3D layer's entry points that the game-texture loader calls. Until the texture loaders and
// the cloud layer exist they do nothing: no texture is stored.
int32_t AddTextureToStash(TextureStash* stash, const char* name, int32_t flag);      // slot, -1 none
int32_t AddAlphaTextureToStash(TextureStash* stash, const char* name, int32_t flag);
int32_t AddMaskedTextureToStash(TextureStash* stash, const char* name, int32_t flag);
int32_t load_cloud_textures();                      // 1 when the cloud pictures were loaded

} // namespace skarn
