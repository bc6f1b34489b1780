// library/fx/water.cpp
#include "library/fx/water.h"

namespace skarn {

int32_t splash_texture_index = -1;

} // namespace skarn
