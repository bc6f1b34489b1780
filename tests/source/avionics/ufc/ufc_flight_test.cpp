// tests/source/avionics/ufc/ufc_flight_test.cpp
// The up-front control in a whole flight in the 2D cockpit: the pointer clicks its buttons to
// engage attitude hold, and the HOTAS cursor presses "TCN" to select the island's station.
#include <gtest/gtest.h>

#include <string>

#include "library/system/keyboard.h"
#include "source/avionics/comms.h"
#include "source/avionics/hotas/hotas.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/tacan.h"
#include "source/avionics/ufc/ufc.h"
#include "source/avionics/vcmouse.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/user_drone.h"
#include "source/drone/waypoint.h"
#include "source/models/autopilot.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"

using namespace skarn;
namespace fh = flight_harness;
namespace ts = test_support;

namespace {

constexpr int32_t foot = 256;

struct ufc_flight : testing::Test {
    file_tree user;

    void SetUp() override
    {
        fh::set_up(user);
        task_record* task = ts::make_task(1, 6);
        drone_record* drone = ts::make_drone(task, 0, 0x2000000, 0x2000000, 5000 * foot);
        ts::add_route(drone, {{waypoint_departure, 0x2000000, 0x2000000, 5000 * foot}});
        ts::add_route(drone, {{waypoint_turning, 0x2100000, 0x2100000, 5000 * foot}});
        set_user_task(task);
        user_drone = drone;
    }
    void TearDown() override
    {
        set_user_task(nullptr);
        user_drone = nullptr;
    }

    // The pointer over a button's middle, pressed for a frame and released the next.
    static void click(int32_t id)
    {
        fh::add_action([id] {
            const ufc_button& b = button_data[id];
            move_ingame_mouse_to(b.x + 8 + cockpit_scaled(229) - virtual_offset_x,
                                 b.y + 8 + cockpit_scaled(348) - virtual_offset_y);
            post_ingame_mouse_move(0, 0, 1);
        });
        fh::add_frames(1, 10);
        fh::add_action([] { post_ingame_mouse_move(0, 0, 0); });
        fh::add_frames(1, 10);
    }
    // A key held down over one frame.
    static void hold(int32_t scan)
    {
        fh::add_action([scan] { windows_key_int(scan); });
        fh::add_frames(1, 10);
        fh::add_action([scan] { windows_key_int(scan | 0x80); });
        fh::add_frames(1, 10);
    }
};

} // namespace

TEST_F(ufc_flight, the_pointer_engages_attitude_hold_and_the_hotas_cursor_selects_the_station)
{
    fh::add_frames(3, 10);
    int32_t view = -1;
    fh::add_action([&view] { view = view_mode; });
    click(1);       // AP
    click(5);       // ATTH
    click(1);       // AP again: the page closes
    click(6);       // the autopilot button
    int32_t state = -1, heading = -1;
    std::string upper;
    fh::add_action([&] {
        state = autopilot_state;
        heading = autopilot_heading_mode;
        upper = active_ap_mode_upper_field ? active_ap_mode_upper_field : "";
    });
    fh::add_frames(2, 10);

    // Home until the cursor is on the panel, then right onto "TCN" and Ins.
    for (int32_t i = 0; i < 2; i++)
        fh::add_key(71);
    fh::add_frames(1, 10);
    int32_t display = -1;
    fh::add_action([&display] { display = get_current_hotas_display(); });
    for (int32_t i = 0; i < 7; i++)
        hold(25);
    hold(82);
    std::string message, identifier;
    fh::add_action([&] {
        message = last_comms_panel_message ? last_comms_panel_message : "";
        if (current_selected_tacan_beacon() >= 0)
            identifier = tacan_beacon_list__selected_identifier_code();
    });
    fh::add_frames(2, 10);
    fh::fly();

    EXPECT_EQ(view, 0);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(heading, ap_hdg_attitude);
    EXPECT_EQ(upper, "ATTH");
    EXPECT_EQ(display, 2);
    ASSERT_GT(number_of_tcn_beacons, 0);
    ASSERT_FALSE(identifier.empty());
    EXPECT_EQ(message, "TACAN STATION:" + identifier);
    auto traced = fh::calls_named("ufc_comms_line");
    bool shown = false;
    for (const std::string& line : traced)
        shown = shown || line.find("TACAN STATION:" + identifier) != std::string::npos;
    EXPECT_TRUE(shown) << "the scratch pad shows the station";
}
