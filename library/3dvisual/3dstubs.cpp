// library/3dvisual/3dstubs.cpp
#include "library/3dvisual/3dstubs.h"

namespace skarn {

void initialise_craters() {}

void update_craters() {}

void scan_craters() {}

void initialise_fragments() {}

void deinitialise_fragments() {}

void update_fragments() {}

void scan_fragments() {}

void scan_wrecks() {}

void initialise_smoke() {}

void deinitialise_smoke() {}

void update_smoke() {}

void scan_smoke() {}

void scan_flames() {}

void initialise_explosions() {}

void deinitialise_explosions() {}

void update_explosions() {}

void scan_explosions() {}

void draw_crater(object_buffer_entry*) {}

void draw_explosion(object_buffer_entry*) {}

void draw_smoke(object_buffer_entry*) {}

void draw_wreck_object(object_buffer_entry*) {}

// The map view's unit replaces it.
void init_map_palettes() {}

// The map view's unit replaces them.
static int32_t map_large_tables[4][2 * large_grid_reach + 1];
static int32_t map_huge_tables[4][2 * huge_grid_reach + 1];
int32_t* const map_xgx_l = &map_large_tables[0][large_grid_reach];
int32_t* const map_xgy_l = &map_large_tables[1][large_grid_reach];
int32_t* const map_ygx_l = &map_large_tables[2][large_grid_reach];
int32_t* const map_ygy_l = &map_large_tables[3][large_grid_reach];
int32_t* const map_xgx_h = &map_huge_tables[0][huge_grid_reach];
int32_t* const map_xgy_h = &map_huge_tables[1][huge_grid_reach];
int32_t* const map_ygx_h = &map_huge_tables[2][huge_grid_reach];
int32_t* const map_ygy_h = &map_huge_tables[3][huge_grid_reach];

} // namespace skarn
