// library/3dvisual/3dstubs.cpp
#include "library/3dvisual/3dstubs.h"

namespace skarn {

} // namespace skarn
