// tests/source/drone/user_drone_frame_test.cpp
// The player's aircraft seen from outside over the fixture island: once with the gear, hook and
// flaps down in reheat, once clean, for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/fx/afterburn.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/matrix.h"
#include "source/drone/drone.h"
#include "source/drone/user_controls.h"
#include "source/drone/user_drone.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "tests/source/models/model_fixture.h"
#include "tests/support/engine_frame.h"
#include "tools/datagen/features.h"

using namespace skarn;

namespace {

constexpr int32_t width = 640, height = 480, foot = 256;
// A full turn is 2^32 binary units, so one degree is 4294967296 / 360 = 11930464.7, rounded up.
// Ninety of them overshoot an exact quarter turn by just 26 units.
constexpr int32_t binary_degree = 11930465;

struct outside_frame : test_support::flight_model_fixture {
    // Over the runway's middle, 300 ft up, heading north.
    const int32_t x = datagen::island_runway.sx * (1 << 22) + static_cast<int32_t>(7.75 * (1 << 18));
    // A sector is 2^22 units wide and 2^18 is a sixteenth of it, so 8.0 puts y halfway up the
    // runway's sector and 7.75 puts x slightly west of its centre line.
    const int32_t y = datagen::island_runway.sy * (1 << 22) + static_cast<int32_t>(8.0 * (1 << 18));

    void SetUp() override
    {
        flight_model_fixture::SetUp();
        load_warzone_light_tables(0);
        set_3d_viewport(0, 0, width, height);
        visual_configuration_record config = default_visual_config;
        config.flags |= visual_afterburner;
        config.light_pitch = static_cast<binary_angle>(-40 * binary_degree);
        set_3d_visual_configuration(&config);
        start(300, x, y);
        mat_identity_3x3(model_vp->matrix);
        frame_time = 0.05;
        // The frame's length is also kept as a fraction of 0x7FFFFFFF, where full scale is one
        // second: 0.05 s gives 107374182. Both forms must agree or parts driven by one would move
        // at a different rate from parts driven by the other.
        delta_time = static_cast<int32_t>(frame_time * 0x7FFFFFFF);
        accelerated_time = 1;
        model_airspeed = 150;
    }
    // These are globals that outlive the fixture, so gear, hook, flaps and reheat go back to the
    // clean state for whichever test runs next.
    void TearDown() override
    {
        uc_state = 0;
        uc_main_angle = 1.0;
        arrestor_hook_state = 0;
        model_LE_flap_setting = model_TE_flap_setting = 0;
        model_left_afterburner_setting = model_right_afterburner_setting = 0;
    }

    // The frames of the secondary controls' moves, then the picture from behind, to the right and below.
    std::vector<uint16_t> look(const std::string& name)
    {
        // 200 frames of 0.05 s are 10 s of movement, enough for the gear and hook to reach the end
        // states that the test checks after each call.
        for (int32_t frame = 0; frame < 200; frame++) {
            construct_skarn_drone(user_drone);
            update_afterburners();
        }
        // With y pointing north, the eye is 95 ft east, 55 ft south and 14 ft below. Looking back
        // gives a heading of atan2(-95, 55), about -60 degrees, and a pitch of about 7 degrees up.
        viewpoint eye{x + 95 * foot, y - 55 * foot, model_vp->z - 14 * foot, {}};
        double dx = x - eye.x, dy = y - eye.y, dz = model_vp->z - eye.z;
        double heading = std::atan2(dx, dy), pitch = std::atan2(dz, std::sqrt(dx * dx + dy * dy));
        // Radians over pi times 2^31 gives binary units. The heading is negative here, and going
        // through int64 makes it wrap to the matching angle instead of converting a negative
        // double straight to an angle type.
        get_transformation_matrix(static_cast<binary_angle>(static_cast<int64_t>(heading / 3.14159265358979 * 2147483648.0)),
                                  static_cast<binary_angle>(static_cast<int64_t>(pitch / 3.14159265358979 * 2147483648.0)),
                                  0, eye.matrix);
        std::vector<uint16_t> frame = test_support::draw_engine_frame(&eye, 0xFF6080B0u, width, height);
        test_support::save_frame_png(frame, width, height, name);
        return frame;
    }
};

// Pixels that differ between two frames.
size_t differing(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b)
{
    // The loop is bounded by the first frame, so both must have the same size, as two pictures
    // from look do.
    size_t n = 0;
    for (size_t i = 0; i < a.size(); i++) n += a[i] != b[i];
    return n;
}

} // namespace

TEST_F(outside_frame, gear_hook_and_flaps_down_in_reheat_and_then_clean)
{
    // State 1 sets the gear and the hook moving; look runs the frames that bring them to 3 and 2.
    uc_state = 1;
    arrestor_hook_state = 1;
    model_LE_flap_setting = model_TE_flap_setting = 2147483647;
    model_left_afterburner_setting = model_right_afterburner_setting = 1.0;
    model_left_n1 = model_right_n1 = 1.0;
    model.engine.engines[0].running = model.engine.engines[1].running = 1;
    std::vector<uint16_t> dirty = look("player_aircraft_gear_hook_flaps_reheat");
    EXPECT_EQ(uc_state, 3);
    EXPECT_EQ(arrestor_hook_state, 2);
    EXPECT_GT(left_ab_radius, 256.0f);

    // The switches begin the opposite moves from the states just checked, so the second picture
    // also proves that both parts come all the way back to 0.
    switch_gear_up();
    switch_hook_up();
    model_LE_flap_setting = model_TE_flap_setting = 0;
    model_left_afterburner_setting = model_right_afterburner_setting = 0;
    model_left_n1 = model_right_n1 = 0.5;
    std::vector<uint16_t> clean = look("player_aircraft_clean");
    EXPECT_EQ(uc_state, 0);
    EXPECT_EQ(arrestor_hook_state, 0);
    // The gear, hook, flaps and flames change a good part of the picture.
    EXPECT_GT(differing(dirty, clean), dirty.size() / 100);
}
