// source/drone/airdrone.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// The air drone step (helicopters and fixed-wing aircraft); notes its call until the air drones
// fly.
void update_air_drone(drone_record* drone);

} // namespace skarn
