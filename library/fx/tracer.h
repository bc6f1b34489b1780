// library/fx/tracer.h
#pragma once
#include <cstdint>

namespace skarn {

// Texture stash slot of the tracer streak, -1 until the game textures are loaded.
extern int32_t tracer_index;

} // namespace skarn
