// source/avionics/hud/hudaa.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- The HUD's air-to-air cues -------------------------------------------------------------------
// Least form until the cues are built: the closure rate the radar page also shows.

// Knots at which the current target closes: its closing velocity along the line of sight from
// the player; 0 without a target.
int32_t calculate_closure_rate();

} // namespace skarn
