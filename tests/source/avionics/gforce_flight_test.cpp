// tests/source/avionics/gforce_flight_test.cpp
// The pilot's body and eyes over a whole headless flight: the Air to air quick start dropped into
// the air at 10,000 ft, a black-out built up by a hard pull and the goggles switched on with N,
// each kept as a picture of the frame.
#include <gtest/gtest.h>

#include <string>

#include "library/fx/overlay.h"
#include "library/3dvisual/nightvis.h"
#include "source/avionics/gforce.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/menus/gameflow.h"
#include "source/menus/missions/missions.h"
#include "source/models/model.h"
#include "source/menus/qstart.h"
#include "tests/support/flight_harness.h"
#include "tests/support/png_writer.h"
#include "tests/support/quick_start_flight.h"
#include "tools/datagen/missions.h"

using namespace skarn;
namespace fh = flight_harness;
namespace ts = test_support;

namespace {

constexpr int32_t foot = 256;

struct gforce_flight : testing::Test {
    file_tree user;
    void SetUp() override
    {
        fh::set_up(user);
        initialise_missions(nullptr, 0);
        gforce_effects = 1;     // "Gforce Effect" as program start reads it without a preference
    }
    void TearDown() override
    {
        ts::clear_quick_start_flight();
        deinitialise_missions();
        set_game_flow(game_flow_none);
    }
};

void into_the_air(double knots = 400)
{
    fh::add_frames(3, 10);
    fh::add_action([knots] {
        infinite_fuel = 1;
        vec3d p{model_vp->x, model_vp->y, 10000 * foot};
        drop_into_flight_model(&p, 0, 0, 0, static_cast<int32_t>(knots * 1.68781 * 256), 0, 0);
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.8;
    });
    fh::add_frames(2, 10);
}

// The world is drawn for the pictured frames alone, which keeps the flight short.
void picture(std::string* path, const char* name)
{
    fh::add_action([] { world_view_on = 1; });
    fh::add_frames(1, 10);
    fh::add_action([path, name] { *path = ts::save_kept_frame_png(0, name); });
    fh::add_frames(1, 10);
}

} // namespace

TEST_F(gforce_flight, a_sustained_hard_pull_greys_the_screen_out_and_takes_control)
{
    fh::restart();
    ASSERT_EQ(ts::load_as_launched(datagen::quick_start_missions[0]), 1);
    into_the_air(600);
    // The stick held hard back; after 2 s the black-out is where 11 s of the pull would leave it.
    float most = 0;
    double most_g = 0;
    int32_t lost = 0;
    fh::frame_end = [&](fh::trace_line&) {
        most = std::max(most, lib_black_out);
        most_g = std::max(most_g, model_g_force);
        lost |= have_i_lost_control_due_to_gforce();
    };
    fh::add_action([] { windows_key_int(0x50); });
    fh::add_frames(10, 40);
    fh::add_action([] { g_force_blackout_val = 0.45f; });
    fh::add_frames(20, 40);
    std::string path;
    picture(&path, "gforce_hard_pull_black_out");
    fh::fly();
    fh::frame_end = nullptr;
    EXPECT_EQ(fh::waits_left_open, 0);
    EXPECT_FALSE(path.empty());
    EXPECT_GT(most, 0.5f) << most_g << " g at most";
        EXPECT_EQ(lost, 1);
}

TEST_F(gforce_flight, a_night_quick_start_starts_with_the_goggles_on_and_n_switches_them)
{
    fh::restart();
    ASSERT_EQ(ts::load_as_launched(datagen::quick_start_missions[0]), 1);
    const int32_t saved_time = quickstart_time_of_day;
    quickstart_time_of_day = 3;     // eleven at night
    int32_t at_start = -1, after_one = -1, after_two = -1;
    fh::add_frames(1, 10);
    fh::add_action([&] { at_start = night_vision; });
    into_the_air();
    fh::add_key(key_n);
    fh::add_frames(1, 10);
    fh::add_action([&] { after_one = night_vision; });
    fh::add_key(key_n);
    fh::add_frames(3, 10);
    fh::add_action([&] { after_two = night_vision; });
    std::string path;
    picture(&path, "gforce_goggles_at_night");
    fh::fly();
    quickstart_time_of_day = saved_time;
    EXPECT_EQ(fh::waits_left_open, 0);
    EXPECT_EQ(at_start, 1);
    EXPECT_EQ(after_one, 0);
    EXPECT_EQ(after_two, 1);
    EXPECT_FALSE(path.empty());
}
