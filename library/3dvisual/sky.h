// library/3dvisual/sky.h
#pragma once
#include <cstdint>

namespace skarn {

// Texture stash slots of the sun and moon discs (masked), -1 until the game textures are loaded.
extern int32_t sun_texture_index;
extern int32_t moon_texture_index;

} // namespace skarn
