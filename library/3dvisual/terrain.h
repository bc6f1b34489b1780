// library/3dvisual/terrain.h
#pragma once
#include <cstdint>

namespace skarn {

// The texture-stash slot of the first micro texture, drawn over every near terrain triangle;
// -1 until the war zone's micro textures are loaded.
extern int32_t micro_texture_offset;

} // namespace skarn
