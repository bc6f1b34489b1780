// library/fx/lensflare.cpp
#include "library/fx/lensflare.h"

namespace skarn {

int32_t flare_index = -1;

} // namespace skarn
