// tests/support/quick_start_flight.h
// A generated quick-start mission loaded as its launch loads it, and the flight's mission data
// cleared after it, for headless flights of the quick starts.
#pragma once
#include <cstdint>

#include "source/drone/carrier_control.h"
#include "source/drone/carrier_deck.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/menus/maps/map.h"
#include "source/menus/missions/missions.h"
#include "tools/datagen/missions.h"

namespace test_support {

// The launch's steps but the flight thread, which the harness starts; load_quick_start_mission's
// answer.
inline int32_t load_as_launched(const datagen::quick_start_mission& m)
{
    using namespace skarn;
    set_quickstart_game_type(m.number);
    quick_start_flags_required = 1;
    set_game_flow(game_flow_quick_start);
    set_map(m.war_zone);
    carrier_loading_flag = 1;
    return load_quick_start_mission();
}

// The flight's mission and deck data, cleared for the next flight in the same process.
inline void clear_quick_start_flight()
{
    using namespace skarn;
    quick_and_dirty_mission_clearance();
    clear_carrier_data();
    initialise_carrier_mission_data();
}

} // namespace test_support
