// source/menus/missions/missions.h
#pragma once
#include <cstdint>

namespace skarn {

// The mission being flown.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).

extern int32_t current_mission_number;
extern int32_t mission_sub_type;
void record_time_elapsed(int32_t ticks);
void remove_destroy_objects();
void initialise_bill();

} // namespace skarn
