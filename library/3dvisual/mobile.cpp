// library/3dvisual/mobile.cpp
#include "library/3dvisual/mobile.h"

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dobjs1_render.h"

namespace skarn {

void draw_mobile_object(object_buffer_entry* entry)
{
    object_3d_instance* instance = entry ? entry->data.mobile.instance : nullptr;
    if (!instance)
        return;
    // The level of detail follows the range the scan found.
    instance->range = entry->range;
    draw_3d_object(instance);
}

} // namespace skarn
