// source/drone/notify.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// Clears the drone's four listeners and the event it waits for.
void initialise_drone_notify_list(drone_record* drone);

// Drone notify lists.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void setup_drone_notify_lists();

} // namespace skarn
