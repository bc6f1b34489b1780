// source/menus/maps/payload.cpp
#include "source/menus/maps/payload.h"

namespace skarn {

payload_hardpoint payload_hardpoint_data[payload_hardpoints];
int32_t stockpile_stores[planned_store_count];
int32_t user_skarn_target_waypoint_stores[4][4][planned_store_count];

int32_t SetPayload(int32_t hardpoint, int32_t code, int32_t quantity)
{
    if (hardpoint < 1 || hardpoint > 11)
        return 0;
    payload_hardpoint& h = payload_hardpoint_data[hardpoint];
    if (code == 0) {
        h = {0, 0};
        return 1;
    }
    if (code < 23 || code > 58 || quantity <= 0)
        return 0;
    h = {code, quantity};
    return 1;
}

void initialise_pylon_weights() {}

} // namespace skarn
