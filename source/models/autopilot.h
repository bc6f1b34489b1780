// source/models/autopilot.h
#pragma once
#include <cstdint>

namespace skarn {

// The autopilot and the autothrottle of the player's aircraft.
void initialise_autoflight_data();
int32_t toggle_autopilot(int32_t key);
int32_t toggle_autothrottle(int32_t key);
void determine_autoflight_status();
void calculate_autothrottle_settings();
void calculate_secondary_control_commands();
void calculate_autopilot_pitch_commands();
void calculate_autopilot_heading_commands();

} // namespace skarn
