// source/drone/flols.cpp
#include "source/drone/flols.h"

namespace skarn {

void update_flols(carrier_deck_record*, drone_record*) {}
void deinitialise_flols() {}

} // namespace skarn
