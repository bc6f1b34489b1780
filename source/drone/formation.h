// source/drone/formation.h
#pragma once
#include <cstdint>

namespace skarn {

// A formation: the leader (member 0) and up to 15 simple drones, each a shape at an offset in
// the leader's frame (1/256 ft; y ahead, x to the right, dz added to the height).
struct formation_member {
    int32_t dx, dy, dz;
    int32_t shape;
};
struct formation_record {
    int32_t count;                  // 1-16
    formation_member members[16];
};

constexpr int32_t formation_numbers = 166;     // 0 (a single drone) to 165
constexpr int32_t carrier_formation = 164;     // the aircraft carrier alone
// By formation number; 0 has no record.
extern const formation_record* formations[formation_numbers];

// The names by formation number, 0 "NULL!!!": a description padded to 26 columns, then its side
// tag in braces and theatre tag in brackets.
constexpr int32_t formation_name_size = 96;
extern const char* const* const formation_name;

} // namespace skarn
