// source/drone/humanmove.cpp
#include "source/drone/humanmove.h"

#include "source/calllog.h"

namespace skarn {

void update_human(drone_record*) { note_call("update_human"); }
void set_human_deploy(drone_record*) { note_call("set_human_deploy"); }

} // namespace skarn
