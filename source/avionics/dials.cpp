// source/avionics/dials.cpp
#include "source/avionics/dials.h"

#include "source/calllog.h"

namespace skarn {

void initialise_compass_ball() { note_call("initialise_compass_ball"); }
void draw_pilot_artificial_horizon() { note_call("draw_pilot_artificial_horizon"); }
void draw_compass() { note_call("draw_compass"); }
void update_cockpit_dials() { note_call("update_cockpit_dials"); }

void UpdateAHorizonColour() { note_call("UpdateAHorizonColour"); }
void initialise_pilot_artificial_horizon() { note_call("initialise_pilot_artificial_horizon"); }
void initialise_cockpit_dials() { note_call("initialise_cockpit_dials"); }

} // namespace skarn
