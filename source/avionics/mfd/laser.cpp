// source/avionics/mfd/laser.cpp
#include "source/avionics/mfd/laser.h"

#include "source/calllog.h"

namespace skarn {

int32_t is_laser_on_and_ok()
{
    return 0;
}

int32_t are_we_receiving_laser_ok()
{
    return 0;
}
void initialise_laser_designator() {}

int32_t flir_ldt_switch_image = 1;

void set_next_flir_ldt_switch_state() { note_call("set_next_flir_ldt_switch_state"); }

} // namespace skarn
