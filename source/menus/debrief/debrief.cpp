// source/menus/debrief/debrief.cpp
#include "source/menus/debrief/debrief.h"

#include "source/calllog.h"

namespace skarn {

void initialise_debrief() {}

void clear_debrief_record() { note_call("clear_debrief_record"); }
void do_debrief() { note_call("do_debrief"); }
void debrief_restore_ground_objects() { note_call("debrief_restore_ground_objects"); }

} // namespace skarn
