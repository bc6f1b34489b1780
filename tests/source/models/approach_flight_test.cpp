// tests/source/models/approach_flight_test.cpp
// The approach aids run by the flight model: a carrier landing leg flown too fast is waved off,
// the clearance cancelled and the marshal stack flown again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "source/avionics/cockpit.h"
#include "source/avionics/ilsbeacn.h"
#include "source/calllog.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/drone.h"
#include "source/drone/waypoint.h"
#include "source/models/approach.h"
#include "source/models/autopilot.h"
#include "source/models/model.h"
#include "tests/source/models/full_fixture.h"

using namespace skarn;
using test_support::knot;

namespace {

// A nautical mile of 6076 ft at 256 world units to the foot.
constexpr int32_t nm = 1555456;

struct approach_flight : test_support::full_model_fixture {
    drone_record player{}, carrier{};
    // The aircraft is put in the air before its position is read, because the route and the
    // carrier are laid out around that position.
    void SetUp() override
    {
        full_model_fixture::SetUp();
        initialise_trig_tables();
        air_start(800, 260 * knot);
        const int32_t x = model_vp->x, y = model_vp->y;
        const int32_t types[3] = {waypoint_carrier_pre_approach, waypoint_carrier_approach, waypoint_carrier_landing};
        // The two approach points lie 10 and 2 miles behind the aircraft and the landing point 1.5
        // miles ahead, so it starts in the middle of the landing leg.
        const int32_t north[3] = {-10 * nm, -2 * nm, nm + nm / 2};
        for (int32_t i = 0; i < 3; i++) {
            waypoint_record& w = waypoint_data[i];
            w = {};
            w.type = types[i];
            w.x = x;
            w.y = y + north[i];
            w.z = i == 2 ? 65 * test_support::foot : 1500 * test_support::foot;
            w.speed = 150 * 432;
            w.in_use = 1;
            w.previous = i ? &waypoint_data[i - 1] : nullptr;
            w.next = i < 2 ? &waypoint_data[i + 1] : nullptr;
        }
        player.first_waypoint = &waypoint_data[0];
        // Starting on the last waypoint while the route begins at the first makes the later return
        // to the pre-approach point visible.
        player.current_waypoint = &waypoint_data[2];
        user_drone = &player;
        carrier.position.x = x;
        carrier.position.y = waypoint_data[2].y;
        mat_identity_3x3(carrier.position.matrix);
        carrier_mission_carrier_data[0].carrier = &carrier;
    }
    // These globals point at members of the fixture, which is destroyed after each test, so they
    // must not outlive it.
    void TearDown() override
    {
        user_drone = nullptr;
        carrier_mission_carrier_data[0].carrier = nullptr;
    }
    // Picks the comms panel calls out of the log in order and strips the call name, so
    // "add_comms_panel_message EXCESS SPEED" becomes "EXCESS SPEED". The list covers everything
    // since the log was last cleared.
    static std::vector<std::string> messages()
    {
        std::vector<std::string> out;
        const std::string name = "add_comms_panel_message ";
        for (int32_t i = 0; i < call_log_count(); i++) {
            std::string e = call_log_entry(i);
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            if (e.rfind(name, 0) == 0)
                out.push_back(e.substr(name.size()));
        }
        return out;
    }
};

} // namespace

TEST_F(approach_flight, a_landing_leg_above_200_kt_is_waved_off_and_the_stack_flown_again)
{
    autopilot_state = 1;
    determine_autoflight_status();
    // The last_ copies get the same values, so the modes do not look newly changed on the first
    // step.
    autopilot_heading_mode = last_autopilot_hdg_mode = ap_hdg_carrier;
    autopilot_pitch_mode = last_autopilot_pitch_mode = ap_pitch_carrier;
    model.autoflight.ap_engage_edge = 0;
    carrier_landing_clearance = 1;
    set_gear_state(3);
    clear_call_log();
    fly(1);
    // Guards the premise: the aircraft starts at 260 knots and must still be above the landing
    // leg's limit of 200.
    ASSERT_GT(model_indicated_airspeed, 200.0);
    EXPECT_EQ(messages(), (std::vector<std::string>{"ABORT LANDING - ", "EXCESS SPEED", "LANDING CLEARANCE", "CANCELLED"}));
    EXPECT_EQ(carrier_landing_clearance, 0);
    EXPECT_EQ(model.autoflight.landing_aborted, 1);
    fly(2);
    EXPECT_EQ(model_aborted_landing, 0) << "a new stack clears the abort";
    EXPECT_EQ(model.autoflight.stack_active, 1);
    EXPECT_EQ(player.current_waypoint, &waypoint_data[0]) << "held at the pre-approach point";
    // The log was not cleared between the two flights, so a second wave-off in either would raise
    // the count.
    const std::vector<std::string> m = messages();
    EXPECT_EQ(std::count(m.begin(), m.end(), "ABORT LANDING - "), 1) << "one wave-off";
}
