// source/warmodel/ewr.h
#pragma once
#include <cstdint>

namespace skarn {

struct target_handle;

// Early-warning radar cover. Until it is built a radar spreads no cover.
void insert_radar_in_war_model(int32_t x_sector, int32_t y_sector, target_handle* radar);

} // namespace skarn
