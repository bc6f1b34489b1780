// library/3dvisual/terrain.cpp
#include "library/3dvisual/terrain.h"

namespace skarn {

int32_t micro_texture_offset = -1;

} // namespace skarn
