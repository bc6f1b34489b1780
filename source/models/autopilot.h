// source/models/autopilot.h
#pragma once
#include <cstdint>

namespace skarn {

// The autopilot and the autothrottle of the player's aircraft.
void initialise_autoflight_data();
int32_t toggle_autopilot(int32_t key);
int32_t toggle_autothrottle(int32_t key);

} // namespace skarn
