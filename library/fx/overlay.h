// library/fx/overlay.h
#pragma once
#include <cstdint>

namespace skarn {

// Texture stash slots of the screen overlays and the weather, -1 until the game textures are
// loaded.
extern int32_t night_v_texture;
extern int32_t red_out_blotch_texture;
extern int32_t black_out_texture;
extern int32_t rain_texture_index;
extern int32_t snow_texture_index;

} // namespace skarn
