// library/fx/tracer.cpp
#include "library/fx/tracer.h"

namespace skarn {

int32_t tracer_index = -1;

} // namespace skarn
