// source/models/enginefault.cpp
#include "source/models/enginefault.h"

namespace skarn {

int32_t engines_have_no_faults = 1;

} // namespace skarn
