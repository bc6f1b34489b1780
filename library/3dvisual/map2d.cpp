// library/3dvisual/map2d.cpp
#include "library/3dvisual/map2d.h"

namespace skarn {

int32_t use_new_2d_map;

} // namespace skarn
