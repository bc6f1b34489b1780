// source/avionics/threat.cpp
#include "source/avionics/threat.h"

#include "source/calllog.h"

namespace skarn {

target_handle* harm_list;
uint8_t thrt_warn_lights;

void initialise_threat_warnings() { note_call("initialise_threat_warnings"); }
// Twice a second in every flight: silent, so that the call log keeps the flight's events.
void update_threat_sector_list() {}
int32_t how_close_is_the_nearest_missile_to_me_so_i_can_play_that_annoying_missile_locked_onto_me_sound()
{
    return no_missile_time;
}
void reset_missile_warning_counter() { note_call("reset_missile_warning_counter"); }

} // namespace skarn
