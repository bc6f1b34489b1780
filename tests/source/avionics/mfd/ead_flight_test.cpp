// tests/source/avionics/mfd/ead_flight_test.cpp
// The attitude display page in a whole headless flight: the Air to air quick start dropped into
// level flight at 10,000 ft. [ steps the left DDI to EAD, whose horizon then follows the
// aircraft: level, then pitched up 20 degrees and rolled 30.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "library/system/keyboard.h"
#include "source/avionics/avionics.h"
#include "source/avionics/mfd/ead.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/vcockpit.h"
#include "library/graphics/screen.h"
#include "source/menus/gameflow.h"
#include "source/menus/missions/missions.h"
#include "source/models/model.h"
#include "tests/source/avionics/mfd/quick_start_pages.h"
#include "tests/support/flight_harness.h"
#include "tests/support/raster_screen.h"
#include "tests/support/quick_start_flight.h"
#include "tools/datagen/missions.h"

using namespace skarn;
namespace fh = flight_harness;
namespace ts = test_support;

namespace {

constexpr int32_t foot = 256;
constexpr int32_t scan_left_bracket = 0x1A;   // [, the left DDI's cycle key

using ead_flight = mfd_test::quick_start_pages_flight;

// The ground segment's points for a pitch: one every 2 degrees of the 2A the chord cuts off,
// and the chord's far end.
int32_t ground_points_at(double pitch)
{
    const double a = std::acos(pitch / 70.0) * 180.0 / 3.14159265358979323846;
    return static_cast<int32_t>(std::ceil(a)) + 1;
}

// The left DDI as the cockpit panorama holds it, three times the size.
std::string save_left_ddi(const std::string& name)
{
    const moveable_display& d = moveable_displays[0];
    screen_record* pano = pilots_panoramic_cockpit;
    if (!pano || d.width <= 0 || d.height <= 0 || d.x + d.width > pano->width || d.y + d.height > pano->height)
        return {};
    screen_record* was = get_active_screen();
    std::string path;
    {
        ts::raster_screen big{d.width * 3, d.height * 3};
        for (int32_t y = 0; y < big.height; y++)
            for (int32_t x = 0; x < big.width; x++)
                big.at(x, y) = pano->pixels[static_cast<size_t>(d.y + y / 3) * (pano->width + pano->modulo) + d.x + x / 3];
        path = big.save_png(name);
    }
    set_active_screen(was);
    return path;
}

} // namespace

TEST_F(ead_flight, the_left_bracket_reaches_ead_and_its_horizon_follows_the_flight)
{
    fh::restart();
    ASSERT_EQ(ts::load_as_launched(datagen::quick_start_missions[0]), 1);
    int32_t presses = 0, page = -1;
    int32_t level_points = -1, pitched_points = -1;
    double level_pitch = 0, pitched_pitch = 0;
    std::string level_png, pitched_png;
    fh::add_frames(3, 10);
    fh::add_action([] {
        infinite_fuel = 1;
        vec3d p{model_vp->x, model_vp->y, 10000 * foot};
        drop_into_flight_model(&p, 0, 0, 0, static_cast<int32_t>(400 * 1.68781 * 256), 0, 0);
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.8;
    });
    for (int32_t i = 0; i < 12; i++) {
        fh::add_action([&, i] {
            if (page != mfd_page_ead && pilot_lhs_mfd_mode != mfd_page_ead) {
                presses = i + 1;
                fh::press(scan_left_bracket);
            }
        });
        fh::add_frames(1, 10);
        fh::add_action([&] { page = pilot_lhs_mfd_mode; });
    }
    fh::add_frames(2, 10);
    fh::add_action([&] {
        level_points = ead_ground_point_count;
        level_pitch = cockpit_display_values.pitch * 180.0 / 2147483648.0;
        level_png = save_left_ddi("ead_flight_level");
        vec3d p{model_vp->x, model_vp->y, model_vp->z};
        drop_into_flight_model(&p, 0, 20 * 11930465, 30 * 11930465, static_cast<int32_t>(400 * 1.68781 * 256), 0, 0);
    });
    fh::add_frames(2, 10);
    fh::add_action([&] {
        pitched_points = ead_ground_point_count;
        pitched_pitch = cockpit_display_values.pitch * 180.0 / 2147483648.0;
        pitched_png = save_left_ddi("ead_flight_pitched");
    });
    fh::add_frames(1, 10);
    fh::fly();
    ts::clear_quick_start_flight();
    EXPECT_EQ(fh::waits_left_open, 0);
    EXPECT_EQ(page, mfd_page_ead) << presses << " presses";
    EXPECT_NEAR(level_points, ground_points_at(level_pitch), 2) << level_pitch;
    EXPECT_GT(pitched_pitch, 15.0);
    EXPECT_NEAR(pitched_points, ground_points_at(pitched_pitch), 2) << pitched_pitch;
    EXPECT_FALSE(level_png.empty());
    EXPECT_FALSE(pitched_png.empty());
}
