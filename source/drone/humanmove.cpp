// source/drone/humanmove.cpp
#include "source/drone/humanmove.h"

#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/humans.h"

namespace skarn {

// Bare entry points for human drones: most only note their call, the team walk ends at once with
// null, and make_him_stop alone changes a drone.
void update_human(drone_record*) { note_call("update_human"); }
void set_human_deploy(drone_record*) { note_call("set_human_deploy"); }

void human_board_or_disembark_now(drone_record*, drone_record*) { note_call("human_board_or_disembark_now"); }
drone_record* get_next_human_in_team(drone_record*)
{
    return nullptr;
}

void make_him_stop(drone_record* human)
{
    if (!human)
        return;
    // A drone without a class record skips the move state but still has its speed zeroed.
    if (auto* h = static_cast<human_record*>(human->class_record))
        h->move_state = 0;
    set_drone_speed(human, 0);
}

} // namespace skarn
