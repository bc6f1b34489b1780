// source/avionics/mfd/mfdkeys.cpp
#include "source/avionics/mfd/mfdkeys.h"

namespace skarn {

void set_box_status_on_mfd_key(mfd_key* key, int32_t value)
{
    key->boxed = value;
}

int32_t get_box_status_on_mfd_key(const mfd_key* key)
{
    return key->boxed;
}

} // namespace skarn
