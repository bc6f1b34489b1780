// library/3dvisual/texload.h
#pragma once
#include <cstdint>

namespace skarn {

// One game texture: the picture, where its stash slot goes (or none), and its kind:
// 0 plain, 1 alpha, 2 masked.
struct texture_load_entry {
    const char* name;
    int32_t* handle;
    int32_t type;
};

constexpr int32_t game_texture_count = 45;
extern texture_load_entry textures[game_texture_count];

// The cloud pictures, then the effect textures of the table, into the texture device's stash.
void DDLoadGameTextures();

} // namespace skarn
