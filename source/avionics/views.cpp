// source/avionics/views.cpp
#include "source/avionics/views.h"

namespace skarn {

int32_t view_mode;
object_3d_instance* drone_camera_subject;

int32_t get_view_mode()
{
    return view_mode;
}

void set_drone_camera_subject(object_3d_instance* instance)
{
    drone_camera_subject = instance;
}

void set_drone_view_mode(int32_t) {}

} // namespace skarn
