// source/avionics/cameras.h
#pragma once
#include <cstdint>

namespace skarn {

struct object_3d_instance;
struct weapon_round;

// The drone the drone view shows.
extern object_3d_instance* drone_camera_subject;
void set_drone_camera_subject(object_3d_instance* instance);

// The weapon camera told of a round the player launched and of a round that ended.
// Stand-ins until the cameras are built: each notes its call (source/calllog.h).
void notify_launch_morv_weapon(weapon_round* round);
void notify_destroy_morv_weapon(weapon_round* round);

} // namespace skarn
