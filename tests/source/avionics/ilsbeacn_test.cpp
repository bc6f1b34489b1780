// tests/source/avionics/ilsbeacn_test.cpp
#include "source/avionics/ilsbeacn.h"

#include <gtest/gtest.h>

#include <cmath>

#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/controls.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/flols.h"
#include "source/drone/talkdown.h"
#include "source/models/display_values.h"
#include "source/models/model.h"
#include "tests/support/approach_setup.h"

using namespace skarn;

namespace {

constexpr int32_t foot = test_support::approach_foot, nm = test_support::approach_nm;

struct ils : test_support::approach_setup {
    static constexpr int32_t lx = 0x4000000, ly = 0x4000000;
    void SetUp() override
    {
        approach_setup::SetUp();
        carrier_landing_clearance = carrier_landing_ball_request = enable_extended_talkdown = 0;
        extended_talkdown_complete = cancel_landing_clearance = 0;
        stored_pretalkdown_waypoint = nullptr;
        carrier_contents = {};
        skarn_on_carrier = 0;
    }
    void carrier_route(int32_t current)
    {
        route({{waypoint_carrier_pre_approach, lx, ly - 10 * nm, 1500 * foot},
               {waypoint_carrier_approach, lx, ly - 5 * nm, 1500 * foot},
               {waypoint_carrier_landing, lx, ly, 0}},
              current);
    }
};

} // namespace

// The bars read 60 a degree, held at 2.99 degrees (179.4).
TEST_F(ils, the_deviations_are_the_geometry_of_the_route_approach_as_the_bars_read_it)
{
    carrier_route(1);
    const double degree = 0.017453292519943295;
    struct {
        double range_nm, height_deg, side_deg;
        uint32_t heading;
        double glideslope, localiser;
    } cases[] = {
        {2.0, 3.0, 0.0, 0, 0.0, 0.0},           {2.0, 2.0, 0.0, 0, 60.0, 0.0},
        {1.0, 4.0, 1.5, 0, -60.0, 90.0},        {3.0, 3.0, -2.0, 0, 0.0, -120.0},
        {2.0, 7.0, 4.0, 0, -179.4, 179.4},      {2.0, 3.0, 1.0, 0x80000000u, 0.0, -60.0},
    };
    for (auto& c : cases) {
        double r = c.range_nm * nm;
        // Left of the inbound course is west of it: positive, turn right (heading inbound).
        fly_to(lx - static_cast<int32_t>(r * std::sin(c.side_deg * degree)),
               ly - static_cast<int32_t>(r * std::cos(c.side_deg * degree)),
               static_cast<int32_t>(r * std::tan(c.height_deg * degree)));
        model_heading = static_cast<int32_t>(c.heading);
        EXPECT_NEAR(get_ils_glideslope_deviation(), c.glideslope, 0.06) << c.range_nm << " " << c.height_deg;
        EXPECT_NEAR(get_ils_localiser_deviation(), c.localiser, 0.06) << c.range_nm << " " << c.side_deg;
    }
    model_heading = 0;
    route({{waypoint_turning, lx, ly, 0}});
    EXPECT_EQ(get_ils_glideslope_deviation(), 0.0);
    EXPECT_EQ(get_ils_localiser_deviation(), 0.0);
}

TEST_F(ils, a_granted_clearance_enables_the_talkdown_and_a_cancel_undoes_it)
{
    carrier_route(0);
    EXPECT_EQ(request_carrier_landing_clearance(), 0) << "no carrier";
    place_carrier(lx, ly, 0);
    EXPECT_EQ(request_carrier_landing_clearance(), 1);
    EXPECT_EQ(messages(), (std::vector<std::string>{"PERMISSION TO LAND", "GRANTED"}));
    EXPECT_EQ(enable_extended_talkdown, 1);
    EXPECT_EQ(carrier_contents.landing_in_progress, 1);
    EXPECT_EQ(stored_pretalkdown_waypoint, points[0]);
    // The ball is called once the extended talk-down is done on the approach.
    extended_talkdown_complete = 1;
    player.current_waypoint = points[1];
    request_carrier_landing_clearance();
    EXPECT_EQ(carrier_landing_ball_request, 1);
    EXPECT_EQ(messages().back(), "CALLING BALL");

    assisted_landings = 1;
    extended_talkdown_stage = 2;
    model_talkdown_reset = 0;
    player.current_waypoint = points[2];
    cancel_carrier_landing_clearance();
    EXPECT_EQ(carrier_landing_clearance, 0);
    EXPECT_EQ(carrier_landing_ball_request, 0);
    EXPECT_EQ(cancel_landing_clearance, 1);
    EXPECT_EQ(carrier_contents.landing_in_progress, 0);
    EXPECT_EQ(carrier_contents.landing_aircraft, nullptr);
    EXPECT_EQ(carrier_data_landing_reset, 1);
    EXPECT_EQ(model_talkdown_reset, 1);
    EXPECT_EQ(enable_extended_talkdown + extended_talkdown_complete + extended_talkdown_stage, 0);
    EXPECT_EQ(reset_assisted_landings, 1);
    EXPECT_EQ(player.current_waypoint, points[0]) << "back to the waypoint before the talk-down";
    assisted_landings = 0;
}

TEST_F(ils, flight_start_takes_the_preference_and_clears_the_flags)
{
    extended_talkdown = 1;
    carrier_landing_clearance = enable_extended_talkdown = extended_talkdown_complete = cancel_landing_clearance = 1;
    flols_state.wave_off_latch = 1;
    initialise_avionics_systems();
    EXPECT_EQ(prefs_extended_talkdown_enabled, 1);
    EXPECT_EQ(carrier_landing_clearance + enable_extended_talkdown + extended_talkdown_complete + cancel_landing_clearance,
              0);
    EXPECT_EQ(flols_state.wave_off_latch, 0);
    EXPECT_EQ(toggle_ils_steering_status(), mpcd_settings.ils_steering);
}

TEST_F(ils, the_carrier_landing_weight_check_needs_a_carrier_approach_and_40900_lb)
{
    struct {
        int32_t current;
        double weight;
        int32_t check;
    } cases[] = {{1, 41000.0, 1}, {2, 41000.0, 1}, {2, 40900.0, 0}, {0, 41000.0, 0}};
    for (auto& c : cases) {
        carrier_route(c.current);
        model_total_weight = c.weight;
        update_avionics_systems();
        EXPECT_EQ(carrier_landing_weight_check, c.check) << c.current << " " << c.weight;
    }
}
