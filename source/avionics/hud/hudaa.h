// source/avionics/hud/hudaa.h
#pragma once
#include <cstdint>

namespace skarn {

// The HUD's air-to-air cues.
// Stand-ins until the cues are built.
// The range to the current target in world units; 0 without one. Until the cues are built it is
// the length of the target's relative position.
int32_t calculate_target_range();
// The breakaway cross at the gun's centre; until the cues are built it only notes its call.
void draw_breakaway_cross();

} // namespace skarn
