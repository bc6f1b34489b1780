// library/fx/water.h
#pragma once
#include <cstdint>

namespace skarn {

// Texture stash slot of the splash mist, -1 until the game textures are loaded; the ripples and
// the spout follow it in the stash.
extern int32_t splash_texture_index;

} // namespace skarn
