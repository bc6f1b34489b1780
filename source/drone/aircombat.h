// source/drone/aircombat.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// The radio sample of a wingman's call sign: 334 + its number in the task, at most 341; 335 for
// numbers of 0 or less; -1 without a drone.
int32_t get_wingman_id_sample(const drone_record* drone);

// The pursuit law of an aircraft engaging another: 1 when it flew the aircraft. Until the
// combat model is built it declines (0), and normal flight keeps the aircraft.
int32_t new_drone_air_combat_model(drone_record* drone);
// The point a weaving aircraft pulls towards: 20,000 ft ahead along its heading and pitch and
// 2,000-3,000 ft along its up axis towards its current waypoint's height (either way without a
// waypoint); the point is left alone when the waypoint is on the ground.
void get_bob_and_weave_point(drone_record* drone, int32_t out_point[3]);

} // namespace skarn
