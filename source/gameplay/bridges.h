// source/gameplay/bridges.h
#pragma once
#include <cstdint>

namespace skarn {

struct ground_object_entry;

// ---- Bridge sections -------------------------------------------------------------------------------
// A bridge is a row of ground objects of one shape; when one section falls the damage model walks
// to the others through this search.

// The ground object of the shape, not yet destroyed, nearest world (x, y) over the 3 x 3 sectors
// around it (static and dynamic lists), measured in feet; only one nearer than 25,600 ft can win.
// last_distance receives the distance in feet of the last section examined (unchanged when none
// was). None found: null.
ground_object_entry* marks_get_nearest_bridge_segment_of_same_type_and_that_is_still_alive_routine(
    int32_t x, int32_t y, int32_t shape, int32_t* last_distance);

} // namespace skarn
