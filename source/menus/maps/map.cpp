// source/menus/maps/map.cpp
#include "source/menus/maps/map.h"

namespace skarn {

static int32_t current_map = 3;

int32_t current_fuel_load = 4;

void set_map(int32_t zone) { current_map = zone; }
int32_t get_map() { return current_map; }
void initialise_map_screen() {}

} // namespace skarn
