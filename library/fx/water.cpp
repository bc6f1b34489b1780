// library/fx/water.cpp
#include "library/fx/water.h"

namespace skarn {

int32_t splash_texture_index = -1;

namespace {
int32_t requests = 0;
}

int32_t create_water_base(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    ++requests;
    return 0;
}

int32_t water_base_requests()
{
    return requests;
}

} // namespace skarn
