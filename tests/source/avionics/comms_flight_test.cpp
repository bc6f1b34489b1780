// tests/source/avionics/comms_flight_test.cpp
// The comms panel in whole flights: messages posted in flight show in the up-front control's
// lines each drawn frame and expire on show, and each flight starts with the panel and the
// faults clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/user_drone.h"
#include "source/drone/waypoint.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"

using namespace skarn;
namespace fh = flight_harness;
namespace ts = test_support;

namespace {

// Runs scripted flights and checks the comms lines as the frames left them. A test first queues
// its frames and actions, then fly() installs the frame-end hook and runs the script. The hook
// adds one entry per frame to line1 and line2, so an index into them is a frame number. The checks
// come after the flight, on those vectors and on the globals the flight leaves behind. Heights are
// in 256ths of a foot.
constexpr int32_t foot = 256;

struct comms_flight : testing::Test {
    file_tree user;
    std::vector<std::string> line1, line2;  // the lines as each frame left them
    // Taken in the frame hook because the list is already emptied by the time fly() returns.
    int32_t messages_at_last_frame = 0;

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
        // The mission globals are reset so that no later test starts with this test's task or
        // drone.
        set_user_task(nullptr);
        user_drone = nullptr;
    }
    void fly()
    {
        line1.clear();
        line2.clear();
        // The hook captures this, so it may only run while the fixture is alive.
        fh::frame_end = [this](fh::trace_line&) {
            line1.push_back(comms_panel_string1);
            line2.push_back(comms_panel_string2);
            messages_at_last_frame = number_comms_messages;
        };
        fh::fly();
    }
    static int32_t frames_showing(const std::vector<std::string>& lines, const std::string& text)
    {
        int32_t n = 0;
        // Only whole-line matches count, so a garbled or padded line is not a hit.
        for (const std::string& l : lines)
            n += l == text;
        return n;
    }
};

} // namespace

TEST_F(comms_flight, messages_show_by_priority_expire_on_show_and_the_next_flight_starts_clear)
{
    // Frames of 50 ms: a message of 400 ticks shows for 40 drawn frames.
    fh::add_frames(3, 10);
    fh::add_action([] {
        add_comms_panel_message("GEAR DOWN", 2, 400);
        add_comms_panel_message("FUEL LOW", 3, 400);
    });
    fh::add_frames(60, 10);
    fh::add_action([] {
        add_comms_panel_message("CANCELLED", 2, 2000);
        set_skarn_fault_bit(fault_radar, 1);
        skarn_condition |= condition_stall;
    });
    fh::add_frames(2, 10);
    fly();
    // 3 + 60 + 2 frames. The first action falls between frames 2 and 3, the second between frames
    // 62 and 63.
    ASSERT_EQ(line1.size(), 65u);
    EXPECT_EQ(frames_showing(line1, "FUEL LOW"), 40);
    EXPECT_EQ(frames_showing(line2, "GEAR DOWN"), 40);
    EXPECT_EQ(line1[3], "FUEL LOW");
    // Shown from frame 3 for 40 frames, the message is last seen in frame 42.
    EXPECT_EQ(line1[43], line1[0]);     // back to the waypoint line
    EXPECT_EQ(line1[0].rfind(" ", 0), 0u);
    EXPECT_NE(line1[0].find("Kt:"), std::string::npos) << line1[0];
    EXPECT_EQ(line1[64], "CANCELLED");
    // Read after the flight has ended, so the 0 further down has to come from the restart or the
    // next flight's start.
    EXPECT_EQ(check_for_faults(), 2);
    auto traced = fh::calls_named("ufc_comms_line");
    EXPECT_NE(std::find(traced.begin(), traced.end(), "1 FUEL LOW"), traced.end());

    // The next flight: no message left over, no fault, no condition.
    fh::restart();
    fh::add_frames(2, 10);
    fly();
    ASSERT_EQ(line1.size(), 2u);
    // At 2000 ticks this message was far from expiring, so it can only be gone because it was
    // dropped.
    EXPECT_NE(line1[0], "CANCELLED");
    EXPECT_EQ(number_comms_messages, 0);
    EXPECT_EQ(check_for_faults(), 0);
}

TEST_F(comms_flight, failed_comms_garble_the_lines_in_flight)
{
    fh::add_frames(2, 10);
    fh::add_action([] {
        add_comms_panel_message("FUEL LOW", 3, 400);
        set_skarn_fault_bit(fault_comms, 1);
    });
    fh::add_frames(50, 10);
    fly();
    EXPECT_EQ(frames_showing(line1, "FUEL LOW"), 0);
    // The failure is set after frames 0 and 1, so garbling starts at index 2.
    for (size_t i = 2; i < line1.size(); i++) {
        EXPECT_GE(line1[i].size(), 12u) << i;
        EXPECT_LE(line1[i].size(), 19u) << i;
    }
    // The 50 garbled frames are longer than the 40 the message needs on show, so a count of 1
    // proves that its life was held.
    EXPECT_EQ(messages_at_last_frame, 1);
    EXPECT_EQ(number_comms_messages, 0) << "the flight's end frees the list";
}
