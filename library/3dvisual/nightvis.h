// library/3dvisual/nightvis.h
#pragma once
#include <cstdint>

namespace skarn {

// The diffuse colour of unshaded textured faces: white while night vision is off.
extern uint32_t unshaded_colour;

} // namespace skarn
