// source/drone/notify.h
#pragma once

namespace skarn {

struct drone_record;

// Clears the drone's four listeners and the event it waits for.
void initialise_drone_notify_list(drone_record* drone);

} // namespace skarn
