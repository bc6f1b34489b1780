// tests/source/avionics/padlock_flight_test.cpp
// The padlock in a whole headless flight: the Air to air quick start dropped into the air at
// 10,000 ft with an enemy fighter above and to the right; F4 locks the cockpit window on it, which
// then turns toward it, with the sight round it and the reference panel, kept as a picture.
#include <gtest/gtest.h>

#include <string>

#include "library/3dvisual/mobile.h"
#include "source/avionics/padlock.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/drone/drone.h"
#include "source/drone/waypoint.h"
#include "source/menus/gameflow.h"
#include "source/menus/missions/missions.h"
#include "source/models/model.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"
#include "tests/support/png_writer.h"
#include "tests/support/quick_start_flight.h"
#include "tools/datagen/missions.h"

using namespace skarn;
namespace fh = flight_harness;
namespace ts = test_support;

namespace {

constexpr int32_t foot = 256;
constexpr int32_t altitude = 10000 * foot;
constexpr int32_t key_f4 = 62;

struct padlock_flight : testing::Test {
    file_tree user;
    void SetUp() override
    {
        fh::set_up(user);
        initialise_missions(nullptr, 0);
    }
    void TearDown() override
    {
        ts::clear_quick_start_flight();
        deinitialise_missions();
        set_game_flow(game_flow_none);
    }
};

} // namespace

TEST_F(padlock_flight, f4_locks_the_window_on_an_airborne_fighter_with_the_sight_and_panel)
{
    fh::restart();
    ASSERT_EQ(ts::load_as_launched(datagen::quick_start_missions[0]), 1);
    drone_record* fighter = ts::make_drone(ts::make_task(2, 6), 228, 1 << 26, 1 << 26, altitude);
    fighter->drone_class = 2;
    ts::add_route(fighter, {{waypoint_departure, 1 << 26, 1 << 26, altitude, 300},
                            {waypoint_turning, 1 << 26, (1 << 26) + 60 * 1555456, altitude, 300}});
    fh::add_frames(3, 10);
    fh::add_action([] {
        infinite_fuel = 1;
        vec3d p{model_vp->x, model_vp->y, altitude};
        drop_into_flight_model(&p, 0, 0, 0, static_cast<int32_t>(400 * 1.68781 * 256), 0, 0);
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.8;
    });
    fh::add_frames(2, 10);
    fh::add_action([&] {
        // 4,000 ft ahead, 3,000 ft right and 1,500 ft up, flying across from the right.
        set_drone_position(fighter, model_vp->x + 3000 * foot, model_vp->y + 4000 * foot, altitude + 1500 * foot);
        remove_mobile_object(&fighter->object);
        place_mobile_object(&fighter->object);
        set_drone_attitude(fighter, 0xC0000000u, 0, 0);
        set_drone_speed(fighter, 0);
    });
    fh::add_frames(2, 10);
    fh::add_key(key_f4);
    int32_t tracking = 0, candidates = 0;
    object_3d_instance* tracked = nullptr;
    fh::add_frames(40, 10);
    fh::add_action([&] {
        tracking = target_track_mode;
        tracked = target_being_tracked;
        candidates = number_of_padlock_targets;
        world_view_on = 1;
    });
    fh::add_frames(1, 10);
    std::string path;
    int32_t window_x = 0, window_y = 0;
    fh::add_action([&] {
        window_x = virtual_offset_x;
        window_y = virtual_offset_y;
        path = ts::save_kept_frame_png(0, "padlock_sight_and_panel");
    });
    fh::add_frames(1, 10);
    fh::fly();
    EXPECT_EQ(fh::waits_left_open, 0);
    EXPECT_GE(candidates, 1);
    EXPECT_EQ(tracking, 1);
    EXPECT_EQ(tracked, &fighter->object);
    EXPECT_GT(window_x, 100) << "turned toward the right";
    EXPECT_LT(window_y, 0) << "and up";
    EXPECT_FALSE(path.empty());
}
