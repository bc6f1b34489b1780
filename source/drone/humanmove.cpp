// source/drone/humanmove.cpp
#include "source/drone/humanmove.h"

#include "source/calllog.h"

namespace skarn {

void update_human(drone_record*) { note_call("update_human"); }
void set_human_deploy(drone_record*) { note_call("set_human_deploy"); }

void human_board_or_disembark_now(drone_record*, drone_record*) { note_call("human_board_or_disembark_now"); }
drone_record* get_next_human_in_team(drone_record*)
{
    return nullptr;
}

} // namespace skarn
