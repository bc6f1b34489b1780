// tests/source/gameloop_test.cpp
// The frame loop in headless flights on the manual timer: timing, acceleration, the keys, the
// pause and the quit question.
#include "source/gameloop.h"

#include <gtest/gtest.h>

#include "source/avionics/faults.h"
#include "source/calllog.h"
#include "source/menus/gamethrd.h"
#include "source/qlnet/qlnet.h"
#include "tests/support/flight_harness.h"

using namespace skarn;
namespace fh = flight_harness;

struct flight : testing::Test {
    file_tree user;
    void SetUp() override { fh::set_up(user); }
};

TEST_F(flight, zero_time_frames_then_the_clock_counts_each_frame_s_ticks_and_the_model_step_splits_above_100)
{
    fh::add_frames(3, 100);                         // zero-time frames
    for (int32_t units : {100, 102, 200, 58, 300, 2})
        fh::add_frames(1, units);
    fh::fly();
    ASSERT_EQ(fh::trace.size(), 9u);
    for (int32_t i = 0; i < 3; i++) {
        EXPECT_EQ(fh::trace[i].game_clock_time, 0) << i;
        EXPECT_EQ(fh::trace[i].frame_time, 0.0) << i;
        EXPECT_EQ(fh::trace[i].model_deltas, std::vector<int32_t>{0}) << i;
    }
    struct { int32_t ticks; std::vector<int32_t> deltas; } frames[] = {
        {100, {0x3FFFFFFF}}, {102, {547608329, 547608329}}, {200, {0x3FFFFFFF, 0x3FFFFFFF}},
        {58, {static_cast<int32_t>(58 * 0.005 * 2147483647.0)}}, {200, {0x3FFFFFFF, 0x3FFFFFFF}},
        {2, {static_cast<int32_t>(0.01 * 2147483647.0)}},
    };
    int32_t clock = 0;
    for (size_t i = 0; i < std::size(frames); i++) {
        const fh::trace_line& t = fh::trace[3 + i];
        clock += frames[i].ticks;
        EXPECT_EQ(t.frame_ticks, frames[i].ticks) << i;
        EXPECT_EQ(t.game_clock_time, clock) << i;
        EXPECT_EQ(t.model_deltas, frames[i].deltas) << i;
    }
    EXPECT_EQ(game_thread_active, 0);
}
