// tests/source/avionics/hud/hud_cues_pictures_test.cpp
// The weapon cues as the pilot sees them: each mode's cues in the order of the HUD's mode table,
// drawn on the glass with the flight path marker and saved as a picture.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "source/avionics/hud/hud.h"
#include "source/avionics/hud/hudaa.h"
#include "source/avionics/hud/hudag.h"
#include "source/avionics/hud/hudsym.h"
#include "source/radar/radar.h"
#include "source/weapons/fire.h"
#include "source/weapons/vekweap.h"
#include "tests/source/avionics/hud/cue_glass.h"
#include "tests/support/raster_screen.h"

using namespace skarn;
using cue_glass::hu;

namespace {

// Draws each weapon's head-up cues on a small raster screen and saves them as pictures. The
// fixture poses an eye point and the program-wide radar, weapon and velocity state. Each test then
// picks a weapon and HUD mode, places a target and hands its draw calls to picture, which clears
// the screen, draws the flight path marker, runs the cues and checks the result. State carries
// over between pictures of one test, so the order of assignments matters. Distances are in units
// of 1/256 foot.
constexpr int32_t foot = 256;

struct hud_cue_pictures : testing::Test {
    test_support::raster_screen screen{223, 180};
    viewpoint aircraft{};

    void SetUp() override
    {
        cue_glass::set_up(&aircraft, 1000 * foot);
        radar_on = 1;
        current_radar_mode = radar_mode_stt;
        armed = 0;
        weapon_fire_capability = 1;
        real_vv_x = 0;
        real_vv_y = hu(1.2);
        real_vv_limited = 0;
    }
    void TearDown() override
    {
        // The viewpoint is a member of the fixture, so a pointer to it must not outlive the test.
        model_vp = nullptr;
        current_target = {};
        current_weapon = 0;
        hud_mode = 0;
        model = model_record{};
    }

    // Bearing turns from +y towards +x and elevation rises from the horizontal, both in degrees on
    // the world axes, not relative to the aircraft's attitude. For 1500 ft, 1.5 and 1.0 the
    // offsets are about 39 ft in x, 1499 ft in y and 26 ft in z. They are added to the aircraft's
    // position, so that has to be set first.
    void target_at(double range_feet, double bearing, double elevation, int32_t classification)
    {
        const double b = bearing * M_PI / 180, e = elevation * M_PI / 180, r = range_feet * foot;
        // Wipes the closing velocity too, so a test that wants a closure rate sets it after this
        // call.
        current_target = {};
        current_target.type = target_kind_fixed_point;
        current_target.classification = classification;
        current_target.position[0] = aircraft.x + static_cast<int32_t>(r * std::cos(e) * std::sin(b));
        current_target.position[1] = aircraft.y + static_cast<int32_t>(r * std::cos(e) * std::cos(b));
        current_target.position[2] = aircraft.z + static_cast<int32_t>(r * std::sin(e));
        for (int32_t i = 0; i < 3; i++)
            current_target.track_position[i] = current_target.position[i];
    }

    void picture(const char* name, const std::function<void()>& cues)
    {
        // Marks of the previous picture must go, or they would count towards the 50 changed
        // pixels. The marker's own pixels do count.
        std::fill(screen.memory.begin(), screen.memory.end(), 0);
        draw_flight_path_marker();
        cues();
        EXPECT_GT(screen.changed().size(), 50u) << name;
        EXPECT_FALSE(screen.save_png(name).empty()) << name;
    }
};

} // namespace

TEST_F(hud_cue_pictures, air_to_air_gun_aim9_and_amraam)
{
    // Raised before target_at, which measures the target's height from here.
    aircraft.z = 10000 * foot;
    current_weapon = 21;
    hud_mode = 2;
    target_at(1500, 1.5, 1.0, 2);
    picture("hud_gun_director", [] {
        draw_hud_weapon_radar_symbology();
        draw_gun_mode_symbology();
        draw_air_to_air_hud_cues();
    });
    EXPECT_EQ(gun_mode, 0);

    auto missile_cues = [](bool time_of_flight) {
        draw_hud_weapon_radar_symbology();
        draw_missile_boresight_circle();
        draw_nird_circle();
        draw_relative_range_bar();
        draw_target_designator_box();
        draw_steering_dot();
        if (time_of_flight)
            display_time_of_flight();
        display_target_range();
        display_closure_rate(calculate_closure_rate());
        draw_air_to_air_hud_cues();
    };
    // The shoot cue checked below needs master arm on; SetUp leaves it off.
    armed = 1;
    current_weapon = 23;
    hud_mode = 3;
    target_at(2 * 6076, 2, 1, 2);
    // 432 units per second is one knot: 1.688 ft/s times 256. This gives 700 kt along y.
    current_target.closing_velocity[1] = 700 * 432;
    picture("hud_aim9_nird", [&] { missile_cues(false); });
    EXPECT_EQ(weapon_shoot_cue_visible, 1);

    current_weapon = 24;
    hud_mode = 4;
    target_at(12 * 6076, 6, 2, 2);
    hud_flash_25_value = 1;
    picture("hud_amraam_range_bar", [&] { missile_cues(true); });
}

TEST_F(hud_cue_pictures, ccip_pipper_fall_line_and_automatic_bombing)
{
    current_weapon = 30;
    hud_mode = 19;
    // A 10-degree dive at 450 kt from 1,000 ft: the pipper on the glass.
    const double a = 10 * M_PI / 180;
    // A 10-degree rotation in the plane of the first and third axes, with cosine 0.985 and sine
    // 0.174.
    model.attitude_matrix[0][0] = model.attitude_matrix[2][2] = std::cos(a);
    model.attitude_matrix[2][0] = -std::sin(a);
    model.attitude_matrix[0][2] = std::sin(a);
    // Knots to feet per second: 450 kt is 759.6 ft/s.
    model.state.u = 450 * 1.688;
    cockpit_display_values.radar_altitude = 1000 * foot;
    picture("hud_ccip_pipper", [] {
        draw_bomb_ccip_pipper();
        draw_ag_pull_up_cue();
    });
    // Level at 200 kt: the impact below the glass, the line to the edge and the dotted bar.
    model = model_record{};
    // The reset zeroed the matrix, so the diagonal is filled in to give level flight. The radar
    // altitude is held outside the model and stays at 1,000 ft.
    for (int32_t i = 0; i < 3; i++)
        model.attitude_matrix[i][i] = 1.0;
    model.state.u = 200 * 1.688;
    real_vv_y = hu(8);
    picture("hud_ccip_fall_line", [] {
        draw_bomb_ccip_pipper();
        draw_ag_pull_up_cue();
    });

    // Automatic bombing at 450 kt: the target 8 degrees right with 3 s to go.
    real_vv_y = hu(1.2);
    model.state.u = 450 * 1.688;
    hud_mode = 18;
    // Fall time from 1,000 ft is sqrt(2000 / 32), about 7.9 s; at 0.9 of 759.6 ft/s the bomb
    // travels about 5,405 ft.
    const double travel = 450 * 1.688 * 0.9 * std::sqrt(2 * 1000 / 32.0);
    // Three more seconds at the same reduced speed add about 2,051 ft, putting the target about
    // 7,456 ft away.
    const double along = travel + 450 * 1.688 * 0.9 * 3;
    current_target = {};
    current_target.type = target_kind_fixed_point;
    current_target.classification = 1;
    // Splits that distance into about 1,038 ft across and 7,383 ft ahead. The height stays 0 from
    // the reset.
    current_target.position[0] = aircraft.x + static_cast<int32_t>(along * foot * std::sin(8 * M_PI / 180));
    current_target.position[1] = aircraft.y + static_cast<int32_t>(along * foot * std::cos(8 * M_PI / 180));
    for (int32_t i = 0; i < 3; i++)
        current_target.track_position[i] = current_target.position[i];
    picture("hud_automatic_bombing", [] {
        const int32_t error = find_steering_error_to_target();
        draw_azimuth_steering_line(error);
        draw_bomb_release_cue();
        display_time_to_release();
        draw_ag_pull_up_cue();
    });
}
