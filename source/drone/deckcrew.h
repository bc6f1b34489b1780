// source/drone/deckcrew.h
#pragma once
#include <cstdint>

namespace skarn {

struct object_3d_instance;

// The engine's user object routine, installed at program start and at each flight start: poses
// a deck crew figure drawn at the two finest levels of detail. The crew come with the deck.
void articulate_because_visible(object_3d_instance* instance, int32_t level_of_detail);

} // namespace skarn
