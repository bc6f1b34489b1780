// library/3dvisual/texload.h
#pragma once
#include <cstdint>

namespace skarn {

// One game texture: the picture, the slot word its stash slot goes to (or none; the words name
// the first of a run of pictures loaded one after another), and its kind: 0 plain, 1 alpha,
// 2 masked.
struct texture_load_entry {
    const char* name;
    int32_t* handle;
    int32_t type;
};

constexpr int32_t game_texture_count = 45;
extern texture_load_entry textures[game_texture_count];

// The cloud pictures, then the effect textures of the table, into the texture device's stash;
// without a stash (no 3D device) nothing is loaded and every slot word gets -1.
void DDLoadGameTextures();

struct Gtex;
// The stash slot of a game texture's slot word plus offset (the later pictures of a run); none
// before the textures are loaded or past the stash.
Gtex* get_game_texture_slot(int32_t index, int32_t offset = 0);

} // namespace skarn
