// source/menus/maps/map.h
#pragma once
#include <cstdint>

namespace skarn {

// The war zone in play: 1 Barents Sea, 2 Indian Ocean, 3 Albania, 4 home training zone. The
// map screen itself comes with the planner.
void set_map(int32_t zone);
int32_t get_map();
void initialise_map_screen();
// The fuel-load level 0-4 chosen on the payload screen.
extern int32_t current_fuel_load;

} // namespace skarn
