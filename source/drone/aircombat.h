// source/drone/aircombat.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// The radio sample of a wingman's call sign: 334 + its number in the task, at most 341; 335 for
// numbers of 0 or less; -1 without a drone.
int32_t get_wingman_id_sample(const drone_record* drone);

} // namespace skarn
