// source/drone/carrierctl.cpp
#include "source/drone/carrierctl.h"
#include "source/calllog.h"

namespace skarn {

// Answers position queries from one stored carrier record, which set_nearest_carrier replaces
// whole, while the other entry points do no more than note their call.
static nearest_carrier carrier;

int32_t get_nearest_carrier_position(int32_t* speed, int32_t* heading, int32_t* x, int32_t* y)
{
    // The four outputs stay untouched without a deck, so a caller has to test the result first.
    if (!carrier.over_deck)
        return 0;
    *speed = carrier.speed;
    *heading = carrier.heading;
    *x = carrier.x;
    *y = carrier.y;
    return 1;
}

void set_nearest_carrier(const nearest_carrier& c) { carrier = c; }

void initialise_carrier_controller_data() { note_call("initialise_carrier_controller_data"); }

void initialise_aircraft_carrier(drone_record*) { note_call("initialise_aircraft_carrier"); }
void initialise_aircraft_carrier_controlled_aircraft(drone_record*)
{
    note_call("initialise_aircraft_carrier_controlled_aircraft");
}
void do_carrier_control(drone_record*) { note_call("do_carrier_control"); }

} // namespace skarn
