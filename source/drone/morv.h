// source/drone/morv.h
#pragma once

namespace skarn {

struct drone_record;

// The player's aircraft as a drone. Stand-ins until the subsystem is built: each notes its call.
void setup_morv_drone();
void construct_skarn_drone(drone_record* drone);   // rebuilds its 3D object and viewpoint

} // namespace skarn
