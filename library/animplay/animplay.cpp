// library/animplay/animplay.cpp
#include "library/animplay/animplay.h"

namespace skarn {

int32_t fullScreen;

} // namespace skarn
