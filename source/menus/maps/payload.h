// source/menus/maps/payload.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- The player's payload as the planner keeps it ------------------------------------------------
// Eleven hardpoints, 1-11, each with a store code and a quantity. The weights and the payload
// window come with the planner.

constexpr int32_t payload_hardpoints = 12;      // 1-11 used

struct payload_hardpoint {
    int32_t code;
    int32_t quantity;
};
extern payload_hardpoint payload_hardpoint_data[payload_hardpoints];

// Loads a hardpoint: code 0 empties it; codes 23-58 with a quantity above 0 are stored. 1 when
// applied; 0 for another hardpoint, code or quantity, which changes nothing.
int32_t SetPayload(int32_t hardpoint, int32_t code, int32_t quantity);
// The mission loaders call it before a world is read; there is nothing to do.
void initialise_pylon_weights();

// ---- The command game's planning stores ------------------------------------------------------------
// The 37 stockpile counts in the task record's order, and each player squadron's plan of four
// rows of 37 stores in the store-name order (row 0 the general stores, rows 1-3 the target
// waypoints X, Y and Z).

constexpr int32_t planned_store_count = 37;
extern int32_t stockpile_stores[planned_store_count];
extern int32_t user_skarn_target_waypoint_stores[4][4][planned_store_count];

} // namespace skarn
