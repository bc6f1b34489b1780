// source/warmodel/ewr.cpp
#include "source/warmodel/ewr.h"

namespace skarn {

void insert_radar_in_war_model(int32_t, int32_t, target_handle*) {}

} // namespace skarn
