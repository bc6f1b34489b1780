// tests/support/player_stores.h
// The player's stores set straight into the stores block, for tests of what uses them.
#pragma once
#include <cstdint>

#include "library/3dvisual/mobile.h"
#include "library/system/timer.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/models/model.h"
#include "source/weapons/rounds.h"
#include "source/weapons/vekweap.h"
#include "source/weapons/weapdata.h"
#include "tests/support/mission_builder.h"

namespace test_support {

// Stores of the type on the one hardpoint (its mirror left as it is), each with the type's
// rounds per store, recounted as the flight start counts them. The gun (hardpoint 0) has no pylon.
inline void load_hardpoint(int32_t hardpoint, int32_t type, int32_t stores)
{
    skarn::hardpoint_stores& h = skarn::vek_weapons.hardpoint[hardpoint];
    h = {};
    h.pylon_type = hardpoint == 0 ? 0 : 1;
    h.weapon_type = type;
    h.store_places = stores;
    h.store_count = stores;
    h.release_count = 1;
    for (int32_t s = 0; s < stores; s++)
        h.stores[s].weapon_type = type;
    skarn::reinitialise_skarn_weapons();
}

// The weapon tables, an empty round pool and map, and the player's aircraft alone as a drone
// (shape 453) at the place, its viewpoint the flight model's; the clock at 5000.
inline skarn::drone_record* set_up_player_aircraft(int32_t x, int32_t y, int32_t z)
{
    using namespace skarn;
    initialise_weapon_data();
    initialise_rounds();
    initialise_mobile_object_map();
    destroy_all_tasks();
    game_clock_time = 5000;
    drone_record* player = make_drone(make_task(1, 6), 453, x, y, z);
    user_drone = player;
    model_vp = &player->position;
    return player;
}

// Every round ended, every drone gone, no player.
inline void clear_player_aircraft()
{
    using namespace skarn;
    for (weapon_round& r : rounds_in_flight)
        destroy_round(&r);
    destroy_all_tasks();
    user_drone = nullptr;
    model_vp = nullptr;
}

} // namespace test_support
