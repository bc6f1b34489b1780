// tests/source/drone/flols_test.cpp
#include "source/drone/flols.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/fx/lights.h"
#include "source/drone/carrier_deck.h"
#include "source/models/model.h"
#include "tests/support/approach_setup.h"

using namespace skarn;

namespace {

constexpr int32_t foot = test_support::approach_foot, nm = test_support::approach_nm;

// Puts the player's drone on a carrier approach with the lights freshly initialised; a test then
// places it, steps the lights and reads back the lit classes. In the results below, classes 8 to
// 12 are the elevation cells from highest to lowest, 13 and 14 accompany them as the datum, and 15
// flashes on a wave-off.
struct flols : test_support::approach_setup {
    static constexpr int32_t lx = 0x4000000, ly = 0x4000000;
    static constexpr int32_t datum = 16640;
    void SetUp() override
    {
        approach_setup::SetUp();
        route({{waypoint_carrier_approach, lx, ly - 5 * nm, 1500 * foot}, {waypoint_carrier_landing, lx, ly, datum}});
        player.object.shape = 1318;
        player.first_waypoint = points[0];
        model_aborted_landing = 0;
        carrier_contents.landing_in_progress = 1;
        initialise_flols_lights_status();
        // Zeroed last, so that a test counts only the switches made by its own steps.
        flols_light_switches = 0;
    }
    // The player's drone a range out (world units), an elevation in degrees over the deck datum.
    void place(double range, double elevation)
    {
        player.position.x = lx;
        player.position.y = ly - static_cast<int32_t>(range);
        // 57.296 is degrees per radian. At a range of 256000 and 3 degrees the height over the
        // datum is about 13416. A range of 0 gives the datum itself whatever the elevation, so the
        // overhead case has to set z by hand.
        player.position.z = datum + static_cast<int32_t>(std::lround(range * std::tan(elevation / 57.296)));
    }
    void step() { update_flols(&carrier_contents, &player); }
    static std::vector<int32_t> lit()
    {
        std::vector<int32_t> on;
        for (int32_t c = 8; c <= 16; c++)
            if (m_light[c].on)
                on.push_back(c);
        return on;
    }
};

} // namespace

TEST_F(flols, one_cell_shows_the_elevation_beside_the_datum)
{
    // The pairs straddle the cell edges, near 3.51, 3.17, 2.83 and 2.49 degrees, which makes the
    // inner cells about 0.34 degrees deep with cell 10 centred on 3. Nothing is reset between
    // cases, so the exact list also fails if the previous cell stays lit.
    struct {
        double range, elevation;
        int32_t cell;
    } cases[] = {
        {1.0 * nm, 3.0, 10},   {0.5 * nm, 3.52, 8}, {0.5 * nm, 3.50, 9},  {0.5 * nm, 3.18, 9},
        {0.5 * nm, 3.16, 10},  {0.5 * nm, 2.84, 10}, {0.5 * nm, 2.82, 11}, {0.5 * nm, 2.50, 11},
        {0.5 * nm, 2.48, 12},  {0.5 * nm, -1.0, 12},
    };
    for (auto& c : cases) {
        place(c.range, c.elevation);
        step();
        EXPECT_EQ(lit(), (std::vector<int32_t>{c.cell, 13, 14})) << c.elevation;
    }
    // Over the landing point the elevation is 90 degrees; at it, on the datum, 0.
    place(0, 0);
    player.position.z = datum + 100 * foot;
    step();
    EXPECT_EQ(lit(), (std::vector<int32_t>{8, 13, 14}));
    player.position.z = datum;
    step();
    EXPECT_EQ(lit(), (std::vector<int32_t>{12, 13, 14}));
}

TEST_F(flols, a_class_is_switched_only_when_it_changes)
{
    place(nm, 3.0);
    step();
    EXPECT_EQ(flols_light_switches, 3) << "10, 13 and 14 on";
    for (int32_t i = 0; i < 20; i++)
        step();
    EXPECT_EQ(flols_light_switches, 3);
    place(nm, 3.3);
    step();
    EXPECT_EQ(flols_light_switches, 5) << "10 off, 9 on";
    // Ending the landing puts out 9, 13 and 14: three more switches on top of the 5.
    carrier_contents.landing_in_progress = 0;
    step();
    EXPECT_EQ(lit(), std::vector<int32_t>{});
    EXPECT_EQ(flols_light_switches, 8);
}

TEST_F(flols, no_landing_waypoint_no_light)
{
    route({{waypoint_carrier_approach, lx, ly - 5 * nm, 1500 * foot}, {waypoint_turning, lx, ly, datum}});
    // SetUp initialised the lights with a route that had a landing waypoint, so this is repeated
    // for the new route.
    initialise_flols_lights_status();
    place(nm, 3.0);
    for (int32_t i = 0; i < 5; i++)
        step();
    EXPECT_EQ(lit(), std::vector<int32_t>{});
    EXPECT_EQ(drone_landing_point, nullptr);
}

TEST_F(flols, the_wave_off_lights_flash_no_faster_than_every_134_ticks_and_not_into_the_next_flight)
{
    place(nm, 3.0);
    step();
    model_aborted_landing = 1;
    int32_t changes = 0, last_change = game_clock_time, shortest = 1 << 30;
    int32_t was = m_light[15].on;
    for (int32_t t = 0; t < 2000; t++) {
        game_clock_time++;
        step();
        if (m_light[15].on != was) {
            changes++;
            // The first change is timed from the start of the loop and is no full interval, so it
            // is left out. At 134 ticks a change, 2000 ticks have room for about 15.
            if (changes > 1)
                shortest = std::min(shortest, game_clock_time - last_change);
            last_change = game_clock_time;
            was = m_light[15].on;
        }
    }
    EXPECT_GE(changes, 10);
    EXPECT_GE(shortest, 134);
    EXPECT_EQ(m_light[14].on, 0) << "the datum's wave-off class is out";
    // The latch outlives the landing...
    model_aborted_landing = 0;
    carrier_contents.landing_in_progress = 0;
    step();
    update_flols(&carrier_contents, nullptr);
    EXPECT_EQ(flols_state.wave_off_latch, 1);
    // ...but not the flight.
    initialise_flols_lights_status();
    EXPECT_EQ(flols_state.wave_off_latch, 0);
    carrier_contents.landing_in_progress = 1;
    step();
    EXPECT_EQ(lit(), (std::vector<int32_t>{10, 13, 14}));
}

TEST_F(flols, an_ai_aircraft_aborting_does_not_latch)
{
    // The abort flag is set just as for the player; the shape, no longer 1318, is what keeps the
    // latch clear.
    player.object.shape = 453;
    place(nm, 3.0);
    model_aborted_landing = 1;
    step();
    EXPECT_EQ(flols_state.wave_off_latch, 0);
}
