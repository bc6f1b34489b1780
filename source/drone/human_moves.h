// source/drone/human_moves.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;
struct object_3d_instance;

// The engine's user object routine, installed at program start and at each flight start: a
// human drawn at the two finest levels of detail whose pose changed is posed now.
void articulate_because_visible(object_3d_instance* instance, int32_t level_of_detail);

} // namespace skarn
