// tests/source/avionics/mfd/flir_flight_test.cpp
// The FLIR in a headless flight: the player 5,000 ft over the sea west of the fixture island,
// eastbound, with a FLIR pod. The cockpit's FLIR switch powers the sensor; its page on the left
// DDI shows STBY while it warms up, then the sensor video of the island. A click on the page
// designates the ground the sensor looks at and the sensor tracks the point while the aircraft
// flies on. The world outside is not drawn: the sensor renders its own picture. The left DDI of the 2D cockpit frame is saved in white and in black hot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "library/graphics/screen.h"
#include "platform/png.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/flir.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/video.h"
#include "source/avionics/vcmouse.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/models/model.h"
#include "source/weapons/rounds.h"
#include "source/weapons/vekweap.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"
#include "tools/datagen/terrain.h"

using namespace skarn;
namespace fh = flight_harness;
namespace ts = test_support;

namespace {

constexpr int32_t foot = 256;
constexpr int32_t knot = 432;
constexpr int32_t post = 1 << 20;
constexpr uint32_t degree = 11930465;
constexpr int32_t west_x = 116 * post;
constexpr int32_t west_y = datagen::island_hills[0].y * post;
constexpr int32_t altitude = 5000 * foot;

// The left DDI's rectangle of the panorama, each pixel 3 x 3, as a PNG.
std::string save_left_ddi(const std::string& name)
{
    const screen_record* p = pilots_panoramic_cockpit;
    const moveable_display& d = moveable_displays[0];
    if (!p || !p->pixels || d.x < 0 || d.y < 0 || d.x + d.width > p->width || d.y + d.height > p->height)
        return {};
    const int32_t k = 3, row = p->width + p->modulo, w = d.width, h = d.height;
    std::vector<uint16_t> big(static_cast<size_t>(w) * k * h * k);
    for (int32_t by = 0; by < h * k; by++)
        for (int32_t bx = 0; bx < w * k; bx++)
            big[static_cast<size_t>(by) * w * k + bx] = p->pixels[static_cast<size_t>(d.y + by / k) * row + d.x + bx / k];
    std::filesystem::create_directories(SKARN_TEST_OUTPUT);
    const std::string path = std::string(SKARN_TEST_OUTPUT) + "/" + name + ".png";
    return platform::write_png_565(path.c_str(), big.data(), w * k * 2, w * k, h * k) ? path : std::string();
}

// The ramp's colours seen inside the DDI's picture area: the video shows several, a page
// without it none.
int32_t distinct_greens()
{
    const screen_record* p = pilots_panoramic_cockpit;
    const moveable_display& d = moveable_displays[0];
    std::vector<bool> seen(65536);
    int32_t n = 0;
    for (int32_t y = d.y + d.height / 4; y < d.y + d.height * 3 / 4; y++)
        for (int32_t x = d.x + d.width / 4; x < d.x + d.width * 3 / 4; x++) {
            const uint16_t c = p->pixels[static_cast<size_t>(y) * (p->width + p->modulo) + x];
            const bool ramp = std::find(std::begin(mfd_3d_colour_table), std::end(mfd_3d_colour_table), c) !=
                              std::end(mfd_3d_colour_table);
            if (ramp && !seen[c]) {
                seen[c] = true;
                n++;
            }
        }
    return n;
}

struct flir_flight : testing::Test {
    file_tree user;
    void SetUp() override
    {
        fh::set_up(user);
        load_virtual_cockpit();
    }
    void TearDown() override
    {
        destroy_all_tasks();
        set_user_task(nullptr);
        user_drone = nullptr;
        view_mode = 0;
        vek_sensors = {};
        set_mfd_3d_white_hot();
        deinitialise_cockpit_graphics();
    }
};

} // namespace

TEST_F(flir_flight, warms_up_shows_the_island_and_tracks_a_designated_point)
{
    fh::restart();
    destroy_all_tasks();
    drone_record* player = ts::make_drone(ts::make_task(1, 4), 453, west_x, west_y, altitude);
    ts::add_route(player, {{waypoint_departure, west_x, west_y, altitude, 250},
                           {waypoint_turning, west_x + 60 * post, west_y, altitude, 250}});
    fh::add_frames(3, 4);
    fh::add_action([] {
        infinite_fuel = 1;
        vec3d p{west_x, west_y, altitude};
        drop_into_flight_model(&p, static_cast<int32_t>(90 * degree), 0, 0, static_cast<int32_t>(250 * knot * 256), 0, 0);
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.5;
        view_mode = 0;
        cockpit_visible = 1;
        vek_sensors.station[2].type = 2;
        switch_flir_up(0);
        switch_flir_up(0);
        pilot_lhs_mfd_mode = mfd_page_flir;
    });
    int32_t standby_power = -1, page_while_warming = -1;
    fh::add_frames(5, 80);
    fh::add_action([&] {
        standby_power = global_flir()->power;
        page_while_warming = pilot_lhs_mfd_mode;
    });
    fh::add_frames(8, 80);
    // Operating: the sensor looks down at the hills ahead.
    int32_t operating_power = -1;
    fh::add_action([&] {
        operating_power = global_flir()->power;
        Flir__rotate_flir_in_pitch_plane(global_flir(), -12.0f);
    });
    fh::add_frames(3, 40);
    std::string white_png, black_png;
    int32_t white_greens = 0, black_greens = 0;
    fh::add_action([&] {
        white_greens = distinct_greens();
        white_png = save_left_ddi("flir_flight_white_hot");
        Mfd_flir_display__handle_button_press(&mfd_flir_button_data[10]);
    });
    fh::add_frames(2, 40);
    fh::add_action([&] {
        black_greens = distinct_greens();
        black_png = save_left_ddi("flir_flight_black_hot");
        Mfd_flir_display__mouse_handler(70, 70, 1);
    });
    int32_t mode_after_click = -1, locked = 0;
    fh::add_frames(1, 40);
    fh::add_action([&] {
        mode_after_click = global_flir()->mode;
        locked = target_locked_device;
    });
    fh::add_frames(10, 50);
    int32_t mode_later = -1;
    double off_target = 180, eye_to_aircraft = -1;
    fh::add_action([&] {
        mode_later = global_flir()->mode;
        // The eye's line of sight against the direction from the aircraft to the point, degrees.
        const viewpoint& eye = passed_to_crappy_old_skarn_code_viewpoint;
        const int32_t* t = global_flir()->target->position;
        const double d[3] = {double(t[0]) - eye.x, double(t[1]) - eye.y, double(t[2]) - eye.z};
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        double dot = 0;
        for (int i = 0; i < 3; i++)
            dot += eye.matrix[3 + i] / 2147483648.0 * d[i] / length;
        off_target = std::acos(std::min(dot, 1.0)) * 180 / M_PI;
        eye_to_aircraft = std::hypot(double(eye.x) - user_drone->position.x, double(eye.y) - user_drone->position.y);
    });
    fh::add_frames(1, 40);
    fh::fly();
    EXPECT_EQ(fh::waits_left_open, 0);
    EXPECT_EQ(standby_power, 2) << "warming up";
    EXPECT_EQ(page_while_warming, mfd_page_flir);
    EXPECT_EQ(operating_power, 3);
    EXPECT_FALSE(white_png.empty());
    EXPECT_FALSE(black_png.empty());
    EXPECT_GT(white_greens, 3) << "the video, not a blank page";
    EXPECT_GT(black_greens, 3);
    EXPECT_EQ(mode_after_click, flir_mode_tracking);
    EXPECT_EQ(locked, 3);
    EXPECT_EQ(mode_later, flir_mode_tracking);
    EXPECT_LT(off_target, 1.0) << "the line of sight follows the point";
    EXPECT_EQ(eye_to_aircraft, 0.0);
}
