// source/models/autopilot.cpp
#include "source/models/autopilot.h"

#include "source/models/model.h"

namespace skarn {

// Autopilot and autothrottle stay off until they are built.
void initialise_autoflight_data()
{
    model.autoflight = {};
    model.autoflight.pitch_gain = 1.0;
    model.autoflight.pitch_rate_gain = 40.0;
}

int32_t toggle_autopilot(int32_t) { return 0; }
int32_t toggle_autothrottle(int32_t) { return 0; }


void determine_autoflight_status() {}
void calculate_autothrottle_settings() {}
void calculate_secondary_control_commands() {}
void calculate_autopilot_pitch_commands() {}
void calculate_autopilot_heading_commands() {}
} // namespace skarn
