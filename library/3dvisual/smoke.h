// library/3dvisual/smoke.h
#pragma once
#include <cstdint>

namespace skarn {

// Texture stash slots of the smoke and fireball pictures, -1 until the game textures are loaded:
// smoke_index is followed by the four further smoke puffs, explode_index by the fifteen fireball
// frames.
extern int32_t smoke_index;
extern int32_t steam_index;
extern int32_t explode_index;

} // namespace skarn
