// source/menus/missions/missions.cpp
#include "source/menus/missions/missions.h"

#include "source/calllog.h"

namespace skarn {

int32_t current_mission_number;
int32_t mission_sub_type;

void record_time_elapsed(int32_t) {}

void remove_destroy_objects() { note_call("remove_destroy_objects"); }
void initialise_bill() { note_call("initialise_bill"); }

} // namespace skarn
