// library/3dvisual/sky.cpp
#include "library/3dvisual/sky.h"

namespace skarn {

int32_t sun_texture_index = -1;
int32_t moon_texture_index = -1;

} // namespace skarn
