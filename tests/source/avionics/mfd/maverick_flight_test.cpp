// tests/source/avionics/mfd/maverick_flight_test.cpp
// The Maverick page in a headless flight: two infrared Mavericks on hardpoints 4 and 8, the
// player at 10,000 ft. Selecting the Maverick puts its page on the right DDI, which times for
// 5 s; the seeker is then laid on a vehicle 10 nm ahead on the water and designated through the
// page's own pointer handler, and Space fires the Maverick at it through fire_weapon. The next
// Maverick's seeker powers up and times again. The page is saved as a picture while timing and
// while tracking.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "library/graphics/screen.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/mfd/maverick.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/mfdbuttn.h"
#include "source/avionics/mfd/video.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/menus/maps/payload.h"
#include "source/models/model.h"
#include "source/weapons/fire.h"
#include "source/weapons/rounds.h"
#include "source/weapons/targets.h"
#include "source/weapons/vekweap.h"
#include "tests/source/avionics/mfd/mfd_page_fixture.h"
#include "tests/support/flight_harness.h"
#include "tests/support/intercept_flight.h"
#include "tests/support/mission_builder.h"

using namespace skarn;
namespace fh = flight_harness;
namespace ts = test_support;

namespace {

struct maverick_flight : testing::Test {
    file_tree user;
    void SetUp() override
    {
        fh::set_up(user);
        DeleteCurrentPayload();
        default_avionics_display_positions();
    }
    void TearDown() override
    {
        destroy_all_tasks();
        set_user_task(nullptr);
        user_drone = nullptr;
        hud_mode = 0;
        DeleteCurrentPayload();
    }
};

// The seeker angles that lay its cross on the point, from the Maverick's launch point.
void lay_seeker_on(const viewpoint& at)
{
    const viewpoint* launch = get_morv_weapon_launch_viewpoint(ir_maverick_weapon_type);
    const double d[3] = {double(at.x) - launch->x, double(at.y) - launch->y, double(at.z) - launch->z};
    double axes[3];
    for (int32_t row = 0; row < 3; row++)
        axes[row] = (launch->matrix[row * 3] * d[0] + launch->matrix[row * 3 + 1] * d[1] +
                     launch->matrix[row * 3 + 2] * d[2]) / 2147483648.0;
    constexpr double degrees = 180.0 / 3.14159265358979323846;
    mav_azimuth = static_cast<float>(std::atan2(axes[0], axes[1]) * degrees);
    mav_pitch = static_cast<float>(std::atan2(axes[2], std::hypot(axes[0], axes[1])) * degrees);
}

} // namespace

TEST_F(maverick_flight, the_right_ddi_times_designates_and_fires_through_the_trigger)
{
    fh::restart();
    destroy_all_tasks();
    for (int32_t h : {4, 8})
        ASSERT_EQ(SetPayload(h, ir_maverick_weapon_type, 1), 1);
    drone_record* player = intercept_flight::make_player();
    drone_record* vehicle = ts::make_drone(ts::make_task(2, 6), intercept_flight::aircraft_shape, intercept_flight::start_x,
                                           intercept_flight::start_y + 10 * intercept_flight::nautical_mile, 5 * 256);
    const int32_t vx = vehicle->position.x, vy = vehicle->position.y, vz = vehicle->position.z;
    ts::add_route(vehicle, {{waypoint_departure, vx, vy, vz, 0}, {waypoint_turning, vx, vy + 4096, vz, 0}});
    set_drone_speed(vehicle, 0);

    int32_t clear_to_fire = 0;
    bool timing_page = false, on_after = false, designated = false, fired = false, next_timing = false;
    int32_t page_while_timing = -1, requests_while_timing = -1, requests_when_on = -1;
    std::string timing_png, tracking_png;
    weapon_round* round = nullptr;

    fh::add_frames(3, 4);
    fh::add_action(intercept_flight::air_start);
    fh::add_frames(2, 4);
    fh::add_action([&] {
        ASSERT_EQ(user_drone, player);
        set_pilot_lhs_mfd_mode(mfd_page_radar);
        set_pilot_rhs_mfd_mode(mfd_page_stores);
        ASSERT_EQ(assign_skarn_to_this_weapon(ir_maverick_weapon_type), 1);
        notify_new_weapon_selected();
    });
    fh::add_frames(2, 4);
    fh::add_action([&] {
        page_while_timing = get_pilot_rhs_mfd_mode();
        timing_page = !is_maverick_on() && mfd_display_data[1].live_set == &mfd_maverick_button_set;
        requests_while_timing = num_active_mfd_3d_displays;
        timing_png = mfd_test::draw_page_picture(mfd_maverick, 1, "maverick_flight_timing");
    });
    fh::add_frames(12, 100);    // past the 5 s
    fh::add_action([&] {
        on_after = is_maverick_on() != 0;
        requests_when_on = num_active_mfd_3d_displays;
        lay_seeker_on(vehicle->position);
        mfd_maverick_mouse_handler(MFD_WIDTH, MFD_HEIGHT, 1);
        mfd_maverick_mouse_handler(MFD_WIDTH, MFD_HEIGHT, 0);
        designated = ir_target == &vehicle->own_handle && target_locked_device == maverick_locked_device;
    });
    fh::add_frames(4, 4);
    fh::add_action([&] {
        tracking_png = mfd_test::draw_page_picture(mfd_maverick, 1, "maverick_flight_tracking");
        wait_for_space_bar_release = 0;
        clear_to_fire = clear_to_fire_ir_maverick();
        // The air start's airspeed reads beyond the Maverick's launch limit; the trigger is
        // pulled at a speed it allows.
        cockpit_display_values.airspeed = 450;
        fire_weapon(0x39);
        round = get_last_round_fired();
        fired = round && round->type == ir_maverick_weapon_type && round->words.guided.target.object == &vehicle->object;
        next_timing = current_weapon == ir_maverick_weapon_type && !is_maverick_on();
    });
    fh::add_frames(2, 4);
    fh::fly();

    EXPECT_EQ(page_while_timing, mfd_page_maverick);
    EXPECT_TRUE(timing_page) << "the cockpit drew the timing page on the right DDI";
    EXPECT_EQ(requests_while_timing, 0) << "no seeker video while timing";
    EXPECT_TRUE(on_after);
    EXPECT_EQ(requests_when_on, 1) << "the seeker's video request";
    EXPECT_TRUE(designated);
    EXPECT_EQ(clear_to_fire, 1) << "on, and within the launch acceptance circle";
    EXPECT_TRUE(fired) << "a Maverick left for the designated vehicle";
    EXPECT_TRUE(next_timing) << "the second Maverick's seeker times";
    EXPECT_FALSE(timing_png.empty());
    EXPECT_FALSE(tracking_png.empty());
}
