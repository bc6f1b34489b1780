// library/3dvisual/smoke.cpp
#include "library/3dvisual/smoke.h"

namespace skarn {

int32_t smoke_index = -1;
int32_t steam_index = -1;
int32_t explode_index = -1;

} // namespace skarn
