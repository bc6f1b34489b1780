// source/menus/debrief/debrief.h
#pragma once
#include <cstdint>

namespace skarn {

// The debriefing comes with the flights; the menus' set-up calls it already.
void initialise_debrief();

// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void clear_debrief_record();
void do_debrief();
void debrief_restore_ground_objects();

} // namespace skarn
