// source/avionics/cameras.cpp
#include "source/avionics/cameras.h"

#include "source/calllog.h"

namespace skarn {

object_3d_instance* drone_camera_subject;

void set_drone_camera_subject(object_3d_instance* instance)
{
    drone_camera_subject = instance;
}

void notify_launch_morv_weapon(weapon_round*) { note_call("notify_launch_morv_weapon"); }
void notify_destroy_morv_weapon(weapon_round*) { note_call("notify_destroy_morv_weapon"); }

} // namespace skarn
