// source/avionics/dials.h
#pragma once

namespace skarn {

// The dials, the standby compass and the standby horizon.
// Stand-ins until they are drawn: each notes its call (source/calllog.h).
void initialise_compass_ball();
void draw_pilot_artificial_horizon();
void draw_compass();
void update_cockpit_dials();
void UpdateAHorizonColour();
// Start-up set-up of the standby horizon's ball and of the dials.
void initialise_pilot_artificial_horizon();
void initialise_cockpit_dials();

} // namespace skarn
