// tests/source/avionics/dials_flight_test.cpp
// The standby instruments in a flight through the frame loop: the panorama's instrument corner
// while the aircraft climbs in a bank, as a picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/debug/debug.h"
#include "library/graphics/screen.h"
#include "platform/png.h"
#include "source/avionics/avionics.h"
#include "source/avionics/dials.h"
#include "source/avionics/lights.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/controls.h"
#include "source/drone/user_drone.h"
#include "source/models/model.h"
#include "tests/support/flight_harness.h"

using namespace skarn;
namespace fh = flight_harness;

namespace {

constexpr int32_t foot = 256;
constexpr double knot = 1.6878098571011957;
constexpr int32_t binary_degree = 11930465;

// A corner of the panorama screen, each pixel k x k, as a PNG under the test output folder.
std::string save_panorama_corner(const std::string& name, int32_t x, int32_t y, int32_t w, int32_t h, int32_t k)
{
    const screen_record* p = pilots_panoramic_cockpit;
    if (!p || !p->pixels || x + w > p->width || y + h > p->height)
        return {};
    const int32_t row = p->width + p->modulo;
    std::vector<uint16_t> big(static_cast<size_t>(w) * k * h * k);
    for (int32_t by = 0; by < h * k; by++)
        for (int32_t bx = 0; bx < w * k; bx++)
            big[static_cast<size_t>(by) * w * k + bx] = p->pixels[static_cast<size_t>(y + by / k) * row + x + bx / k];
    std::filesystem::create_directories(SKARN_TEST_OUTPUT);
    const std::string path = std::string(SKARN_TEST_OUTPUT) + "/" + name + ".png";
    return platform::write_png_565(path.c_str(), big.data(), w * k * 2, w * k, h * k) ? path : std::string();
}

} // namespace

// At 10,000 ft, about 350 kt indicated, nose 10 degrees up and banked 30 degrees right: the
// needles stand off their stops and the horizon ball is turned.
TEST(dials_flight, a_climb_in_a_bank_moves_every_needle_and_turns_the_horizon)
{
    file_tree user;
    fh::set_up(user);
    load_virtual_cockpit();
    // The onboard cameras' exit write is not this test's: the user folder goes with it.
    unregister_exit(save_onboard_camera_positions_at_exit);
    const int32_t model_before = model_id;
    model_id = 1;
    setup_morv_drone();
    model_vp->x = model_vp->y = 0x4000000;
    model_vp->z = 10000 * foot;
    start_heading = 0;
    infinite_fuel = 1;
    cockpit_display_record seen{};
    std::string picture;
    fh::add_frames(3, 20);
    fh::add_action([] {
        vec3d p{model_vp->x, model_vp->y, model_vp->z};
        drop_into_flight_model(&p, 0, 10 * binary_degree, 30 * binary_degree, static_cast<int32_t>(407 * knot * 256),
                               static_cast<int32_t>(50 * 256), 100);
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 1.0;
    });
    fh::add_frames(8, 20);
    fh::add_action([&] {
        seen = cockpit_display_values;
        picture = save_panorama_corner("dials_flight_climbing_bank", 740, 515, 240, 180, 4);
    });
    fh::add_frames(1, 20);
    fh::fly();
    EXPECT_EQ(fh::waits_left_open, 0);
    EXPECT_FALSE(picture.empty());
    EXPECT_GT(seen.indicated_airspeed, 250);
    EXPECT_LT(seen.indicated_airspeed, 450);
    EXPECT_GT(seen.barometric_altitude, 9000 * foot);
    EXPECT_GT(seen.rate_of_climb, 500 * 256) << "the climb needle off level";
    EXPECT_GT(seen.roll / binary_degree, 10);
    EXPECT_GT(seen.pitch / binary_degree, 2);
    model_id = model_before;
    deinitialise_cockpit_graphics();
}
