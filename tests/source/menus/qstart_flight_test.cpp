// tests/source/menus/qstart_flight_test.cpp
// Each generated quick-start mission, loaded as its launch loads it, flown headless.
#include <gtest/gtest.h>

#include <string>

#include "source/drone/carrier_deck.h"
#include "source/drone/user_drone.h"
#include "source/menus/gameflow.h"
#include "source/menus/maps/map.h"
#include "source/menus/missions/missions.h"
#include "tests/support/carrier_layout.h"
#include "tests/support/flight_harness.h"
#include "tests/support/zone_choice.h"
#include "tools/datagen/missions.h"

using namespace skarn;
namespace fh = flight_harness;

// One mission a test: each flight starts the scheduler of its own process. The air-to-air
// missions, which start on the island's runway; the deck starts of the air-to-ground ones wait for
// their parked aircraft to have drones in the generated missions.
struct quick_start_flight : testing::TestWithParam<int32_t> {};

TEST_P(quick_start_flight, flies_600_frames)
{
    {
        const datagen::quick_start_mission& m = datagen::quick_start_missions[GetParam()];
        SCOPED_TRACE(m.name);
        file_tree user;
        fh::set_up(user);
        test_support::alias_deck_shapes();
        test_support::record_zone_loads();
        initialise_missions(nullptr, 0);
        // The launch's steps but the flight thread, which the harness starts.
        set_quickstart_game_type(m.number);
        quick_start_flags_required = 1;
        set_game_flow(game_flow_quick_start);
        set_map(m.war_zone);
        carrier_loading_flag = 1;
        ASSERT_EQ(load_quick_start_mission(), 1);
        int32_t frames = 0;
        fh::frame_end = [&](fh::trace_line&) { frames++; };
        fh::add_frames(600, 10);
        fh::fly();
        EXPECT_EQ(frames, 600);
        EXPECT_EQ(fh::waits_left_open, 0);
        quick_and_dirty_mission_clearance();
        clear_carrier_data();
        initialise_carrier_mission_data();
        deinitialise_missions();
        set_game_flow(game_flow_none);
    }
}

INSTANTIATE_TEST_SUITE_P(generated, quick_start_flight, testing::Values(0, 1, 2, 3, 4, 5),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return std::string(datagen::quick_start_missions[info.param].name);
                         });
