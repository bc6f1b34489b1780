// source/avionics/mfd/video.cpp
#include "source/avionics/mfd/video.h"

#include "source/calllog.h"

namespace skarn {

// Until the renderer is built the requests are kept and counted but nothing is drawn.
mfd_3d_display mfd_3d_displays[max_mfd_3d_displays];
int32_t num_active_mfd_3d_displays;

void reset_mfd_3d_displays()
{
    note_call("reset_mfd_3d_displays");
    for (mfd_3d_display& slot : mfd_3d_displays)
        slot = mfd_3d_display{};
    num_active_mfd_3d_displays = 0;
}

void initialise_mfd_3d_displays()
{
    note_call("initialise_mfd_3d_displays");
    for (mfd_3d_display& slot : mfd_3d_displays)
        slot = mfd_3d_display{};
    num_active_mfd_3d_displays = 0;
}

void add_mfd_3d_display(const mfd_viewport& viewport, const viewpoint& eye, float field_of_view,
                        int32_t resolution, object_3d_instance* hidden_object, int32_t texture_slot,
                        int32_t range)
{
    if (num_active_mfd_3d_displays >= max_mfd_3d_displays)
        return;
    mfd_3d_display& slot = mfd_3d_displays[num_active_mfd_3d_displays++];
    slot.active = 1;
    slot.x = viewport.x;
    slot.y = viewport.y;
    slot.width = viewport.width;
    slot.height = viewport.height;
    slot.eye = eye;
    slot.field_of_view = field_of_view;
    slot.resolution = resolution;
    slot.range = range;
    slot.hidden_object = hidden_object;
    slot.texture_slot = texture_slot;
}

int32_t mfd_3d_whitehot = 1;
void set_mfd_3d_white_hot() { mfd_3d_whitehot = 1; }
void set_mfd_3d_black_hot() { mfd_3d_whitehot = 0; }

} // namespace skarn
