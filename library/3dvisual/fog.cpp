// library/3dvisual/fog.cpp
#include "library/3dvisual/fog.h"

namespace skarn {

int32_t fog_min = 0x7FFFFFFF;
float fog_convert = 0.0f;

void update_fog() {}

void use_land_fog() {}

} // namespace skarn
