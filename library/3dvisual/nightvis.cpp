// library/3dvisual/nightvis.cpp
#include "library/3dvisual/nightvis.h"

namespace skarn {

uint32_t unshaded_colour = 0xFFFFFFFFu;

} // namespace skarn
