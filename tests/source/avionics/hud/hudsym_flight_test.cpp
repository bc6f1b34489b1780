// tests/source/avionics/hud/hudsym_flight_test.cpp
// The flight symbology over a real flight on the manual timer: the display values, the marker
// from the flight model's velocity and the ladder at it, drawn into the HUD glass.
#include <gtest/gtest.h>

#include "library/2dvisual/viewport.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "source/avionics/avionics.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/hud/hudsym.h"
#include "source/controls.h"
#include "source/drone/user_drone.h"
#include "source/menus/gameflow.h"
#include "source/models/model.h"
#include "tests/support/flight_harness.h"
#include "tests/support/raster_screen.h"

using namespace skarn;
namespace fh = flight_harness;

namespace {

constexpr int32_t foot = 256;
// Feet per second in one knot: 400 kt is 675.1 ft/s, which times 256 gives the 172831 handed to
// drop_into_flight_model.
constexpr double knot = 1.6878098571011957;
constexpr int32_t hu(double v) { return static_cast<int32_t>(v * 65536.0); }

struct hudsym_flight : testing::Test {
    file_tree user;
    // Initialised while the fixture is constructed, before fh::set_up and the test body run, so
    // TearDown can give back the id that the test replaces.
    int32_t model_before = model_id;
    void SetUp() override { fh::set_up(user); }
    void TearDown() override { model_id = model_before; }
};

// The common symbology in the order the frame draws it.
void draw_common_symbology()
{
    // This call comes first because it works out the marker and real_vv_limited, which the marker,
    // the ladder and the waterline condition below read in the same frame.
    calculate_aircraft_marker_position();
    draw_heading_scale();
    display_vertical_velocity_value();
    display_waypoint_speed();
    display_waypoint_altitude();
    display_airspeed_value();
    display_altitude_information();
    display_nws_mode();
    display_atc_mode();
    display_ap_mode();
    draw_flight_path_marker();
    draw_pitch_ladder();
    display_aoa_value();
    display_sp_harm_threat_warning();
    display_mach_number();
    display_normal_acceleration();
    display_peak_acceleration();
    if (real_vv_limited)
        display_waterline_symbol();
    draw_bank_angle_scale();
}

} // namespace

// 5,000 ft, 400 kt, climbing 10 degrees in a 30 degree right bank: tape, ladder and marker.
TEST_F(hudsym_flight, a_climbing_30_degree_bank_at_5000_ft_as_a_picture)
{
    model_id = 1;
    setup_morv_drone();
    model_vp->x = model_vp->y = 0x4000000;
    model_vp->z = 5000 * foot;
    start_heading = 0;
    infinite_fuel = 1;
    std::string path;
    // Neither value is expected to be -1, so an action that never ran fails the checks at the end.
    int32_t ladder_status = -1, limited = -1;
    double altitude_ft = 0, roll_degrees = 0;
    fh::add_frames(3, 20);
    fh::add_action([] {
        vec3d p{model_vp->x, model_vp->y, model_vp->z};
        drop_into_flight_model(&p, 0, static_cast<int32_t>(10 * angle_per_degree), static_cast<int32_t>(30 * angle_per_degree),
                               static_cast<int32_t>(400 * knot * 256), 0, 0);
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.8;
    });
    fh::add_frames(4, 20);
    fh::add_action([&] {
        // The glass takes over the active screen and the window, so both are saved here and put
        // back once the glass's block has closed.
        screen_record* before = get_active_screen();
        visual_2d_state visual;
        store_2d_visual(&visual);
        {
            test_support::raster_screen glass{223, 180};
            set_2d_viewport_and_window(0, 0, 223, 180, hu(-16), hu(-12.8), hu(16), hu(12.8));
            set_2d_rotation(0);
            set_text_font(&rgb_3x5);
            set_text_colour(static_cast<int32_t>(hud_colour));
            hud_mode = 0;
            // Status 3 puts the ladder at the marker. It holds only while the marker is unlimited;
            // a limited one would start the slide to rest and leave 1.
            vv_reference_status = 3;
            draw_common_symbology();
            ladder_status = vv_reference_status;
            limited = real_vv_limited;
            path = glass.save_png("hudsym_climbing_bank");
        }
        set_active_screen(before);
        restore_2d_visual(&visual);
        altitude_ft = cockpit_display_values.barometric_altitude / 256.0;
        roll_degrees = static_cast<int32_t>(cockpit_display_values.roll) / static_cast<double>(angle_per_degree);
    });
    fh::add_frames(1, 20);
    // Everything above was only queued. The frames and both actions run inside this call, so the
    // captured results mean something only after it.
    fh::fly();
    ASSERT_EQ(fh::waits_left_open, 0);
    EXPECT_FALSE(path.empty());
    // The aircraft goes on climbing after the drop, at about 117 ft a second (675 ft/s at 10
    // degrees), so the height is only near 5000.
    EXPECT_NEAR(altitude_ft, 5000, 100);
    EXPECT_NEAR(roll_degrees, 30, 3);
    EXPECT_EQ(limited, 0);
    EXPECT_EQ(ladder_status, 3);
}
