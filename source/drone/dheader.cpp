// source/drone/dheader.cpp
#include "source/drone/dheader.h"

namespace skarn {

int32_t get_drone_header_class(int32_t)
{
    return 0;
}

int32_t get_drone_colour_scheme(int32_t, int32_t)
{
    return 0;
}

int32_t get_drone_vertical_offset(int32_t)
{
    return 0;
}

} // namespace skarn
