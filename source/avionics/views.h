// source/avionics/views.h
#pragma once
#include <cstdint>

namespace skarn {

struct object_3d_instance;

// The view in use: 0 the pilot's front view, 2 the drone view, 11 the crash view. The views
// themselves come with the cockpit.
extern int32_t view_mode;
int32_t get_view_mode();

// The drone the drone view shows.
extern object_3d_instance* drone_camera_subject;
void set_drone_camera_subject(object_3d_instance* instance);
// Enters the drone view (while the game loop runs).
void set_drone_view_mode(int32_t view);

} // namespace skarn
