// library/fx/lensflare.h
#pragma once
#include <cstdint>

namespace skarn {

// Texture stash slot of the first lens-flare picture, -1 until the game textures are loaded; the
// circles, hexagons and the trail follow it in the stash.
extern int32_t flare_index;

} // namespace skarn
