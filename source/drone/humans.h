// source/drone/humans.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// The record of a human drone (class 9), on the heap, owned by its drone. Only the links the
// drone pool keeps in step are here until the humans are built.
struct human_record {
    drone_record* drone;
    drone_record* team_leader;
};

// Set-up of the humans, the machine guns and the stretcher teams at shape assignment; nothing is
// built until the humans exist.
void initialise_human(drone_record* drone);
void initialise_dshk(drone_record* drone);
void initialise_stretcher(drone_record* drone);

// Human drones.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void init_human_shared_data();

} // namespace skarn
