// tests/source/avionics/mfd/quick_start_pages.h
// Headless quick-start flights for the DDI pages: the missions and the display layout the
// program reads at start-up, cleared again after the flight.
#pragma once
#include <gtest/gtest.h>

#include "source/avionics/mfd/mfd.h"
#include "source/menus/gameflow.h"
#include "source/menus/missions/missions.h"
#include "tests/support/flight_harness.h"

namespace mfd_test {

struct quick_start_pages_flight : testing::Test {
    file_tree user;

    void SetUp() override
    {
        flight_harness::set_up(user);
        skarn::initialise_missions(nullptr, 0);
        skarn::default_avionics_display_positions();
    }
    void TearDown() override
    {
        skarn::deinitialise_missions();
        skarn::set_game_flow(skarn::game_flow_none);
    }
};

} // namespace mfd_test
