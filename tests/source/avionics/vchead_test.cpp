// tests/source/avionics/vchead_test.cpp
#include "source/avionics/vchead.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dview.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "library/system/dinput.h"
#include "library/system/keyboard.h"
#include "source/avionics/hotas/hotas.h"
#include "source/avionics/padlock.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/controls.h"
#include "source/models/model.h"
#include "tests/support/display_setup.h"

using namespace skarn;

namespace {

// Sets the virtual cockpit's inputs by hand, runs frames, and checks where the head and eye end
// up. Hat, keys, mouse button and tracked target are globals that get_virtual_cockpit_viewpoint
// reads; it turns virtual_head_rotation, places the eye and writes the view into head_vp. The
// fixture puts a level aircraft under model_vp and returns the inputs to rest, because the state
// carries from frame to frame and test to test. The final test needs no aircraft and checks the
// stored pilot and gunner angles. Angles are binary: a full turn is 2^32, so a degree is 2^32 /
// 360.
constexpr double degree = 11930464.711111111;

struct vchead : testing::Test {
    viewpoint aircraft{};
    viewpoint* saved_vp = nullptr;
    void SetUp() override
    {
        initialise_maths_library();
        saved_vp = model_vp;
        aircraft.x = aircraft.y = 1 << 24;
        aircraft.z = 5000 << 8;
        // With an identity matrix the aircraft's axes are the world's axes, so directions in
        // head_vp.matrix compare directly with display points given in cockpit coordinates.
        mat_identity_3x3(aircraft.matrix);
        model_vp = &aircraft;
        model_roll = 0;
        control_input_type = 0;
        has_POV_hat = 1;
        joystick_state.pov[0] = 0xFFFFFFFFu;
        dinput_mouse_state = {};
        target_track_mode = 0;
        target_being_tracked = nullptr;
        hotas_mouse_control = 0;
        init_virtual_cockpit_view_modes();
        reset_virtual_cockpit();
        frame();    // clears the close-look latch
    }
    void TearDown() override
    {
        // Scroll Lock is let go here too, so a test that stops halfway cannot leave the key down
        // for the next one.
        windows_key_int(70 | 0x80);
        dinput_mouse_state = {};
        joystick_state.pov[0] = 0xFFFFFFFFu;
        // The fixture owns the viewpoint, so model_vp must stop pointing at it before the fixture
        // is destroyed.
        model_vp = saved_vp;
        target_track_mode = 0;
        target_being_tracked = nullptr;
    }
    static void frame() { get_virtual_cockpit_viewpoint(&head_vp); }
    static double heading_degrees() { return virtual_head_rotation.heading / degree; }
    static double pitch_degrees() { return virtual_head_rotation.pitch / degree; }
};

TEST_F(vchead, the_hat_turns_5_degrees_a_frame_to_the_limits)
{
    joystick_state.pov[0] = 9000;   // right
    // 31 frames of 5 degrees give 155, one step short of the limit; the 9 further frames would
    // reach 200 if nothing held the head.
    for (int32_t i = 0; i < 31; i++)
        frame();
    EXPECT_NEAR(heading_degrees(), 155, 0.01);
    for (int32_t i = 0; i < 9; i++)
        frame();
    EXPECT_EQ(virtual_head_rotation.heading, head_heading_limit);
    joystick_state.pov[0] = 0;      // up
    for (int32_t i = 0; i < 40; i++)
        frame();
    EXPECT_EQ(virtual_head_rotation.pitch, head_pitch_up_limit);
    EXPECT_NEAR(pitch_degrees(), 75, 1e-6);
    joystick_state.pov[0] = 18000;  // down
    // From 75 down to -35 is 110 degrees, or 22 frames of 5, so 40 frames reach the limit with
    // some to spare.
    for (int32_t i = 0; i < 40; i++)
        frame();
    EXPECT_NEAR(pitch_degrees(), -35, 1e-6);
    // Keyboard-only controls leave the hat alone; Alt with an arrow still turns.
    control_input_type = 1;
    joystick_state.pov[0] = 27000;
    frame();
    EXPECT_EQ(virtual_head_rotation.heading, head_heading_limit);
    // Scan codes 56 and 75 are Alt and the left arrow, and adding 0x80 reports a release. One
    // frame with both down takes the heading from 160 to 155.
    windows_key_int(56);
    windows_key_int(75);
    frame();
    windows_key_int(75 | 0x80);
    windows_key_int(56 | 0x80);
    EXPECT_NEAR(heading_degrees(), 155, 0.01);
}

TEST_F(vchead, looking_far_back_leans_the_eye_toward_that_side)
{
    // The expected x is 0 up to 90 degrees and grows evenly to 133 at 160: 125 is halfway, giving
    // 66.5, which the tolerance of 1 covers. The sign follows the side looked to.
    struct { double heading; int32_t x; } cases[] = {{160, 133}, {-160, -133}, {90, 0}, {-90, 0}, {0, 0}, {125, 67}};
    for (auto c : cases) {
        virtual_head_rotation.heading = static_cast<int32_t>(c.heading * degree);
        limit_head_movement();
        frame();
        EXPECT_NEAR(virtual_head_position[0], c.x, 1) << c.heading;
        EXPECT_EQ(virtual_head_position[1], 3513);
        EXPECT_EQ(virtual_head_position[2], 744);
    }
}

TEST_F(vchead, a_click_looks_closely_at_the_display_nearest_the_heads_direction)
{
    struct { double heading, pitch; int32_t point; int32_t hotas; } cases[] = {
        {0, -3, 1, 2}, {-16, -23, 0, 0}, {16, -23, 2, 1}, {-12, -32, 3, -1}, {0, -35, 4, 3}, {90, 40, 2, 1},
    };
    clear_hotas_displays();
    for (int32_t id = 0; id < 4; id++)
        add_hotas_display(id, 0, 0, 140, 140);
    for (auto c : cases) {
        dinput_mouse_state = {};
        // The previous case's look must be ended and a frame run with the button up, or the next
        // press would not start a new choice.
        stop_looking_at_mfd_really_closely();
        frame();
        virtual_head_rotation.heading = static_cast<int32_t>(c.heading * degree);
        virtual_head_rotation.pitch = static_cast<int32_t>(c.pitch * degree);
        limit_head_movement();
        // The cursor starts elsewhere; a display with no cursor (-1) leaves it there.
        const int32_t start = c.hotas == 3 ? 0 : 3;
        // The start always differs from the expected display, so a match after the click shows
        // that the cursor was moved and was not there already.
        set_hotas_to_display(start);
        dinput_mouse_state.buttons[0] = 1;
        frame();
        EXPECT_EQ(looking_at_mfd, 1);
        EXPECT_EQ(get_current_hotas_display(), c.hotas == -1 ? start : c.hotas) << c.heading << " " << c.pitch;
        EXPECT_EQ(hotas_mouse_control, 1);
        EXPECT_NEAR(get_view_fov(), 20, 1e-9);
        // The eye looks at the chosen point.
        const display_point& d = disp[c.point];
        const double fx = head_vp.matrix[3], fy = head_vp.matrix[4], fz = head_vp.matrix[5];
        const double tx = d.x, ty = d.y - 3513, tz = d.z - 744;
        // Matrix elements 3 to 5 are the view direction scaled by 2147483647, and the target
        // vector runs from the eye to the point. A cosine of 0.9999 allows about 0.8 degrees of
        // error.
        const double cosine = (fx * tx + fy * ty + fz * tz) / 2147483647.0 / std::sqrt(tx * tx + ty * ty + tz * tz);
        EXPECT_GT(cosine, 0.9999) << "point " << c.point;
    }
}

TEST_F(vchead, holding_keeps_the_close_look_scroll_lock_ends_it_and_a_later_frame_restarts_it)
{
    dinput_mouse_state.buttons[0] = 1;
    frame();
    dinput_mouse_state.buttons[0] = 0;
    frame();
    EXPECT_EQ(looking_at_mfd, 1) << "a close look lasts without the button";
    // With the button and Scroll Lock down in the same frame, Scroll Lock wins. The button then
    // stays down through the next two frames, the first of which still shows no look.
    dinput_mouse_state.buttons[0] = 1;
    windows_key_int(70);
    frame();
    windows_key_int(70 | 0x80);
    EXPECT_EQ(looking_at_mfd, 0);
    EXPECT_NEAR(get_view_fov(), 65, 1e-9);
    frame();
    EXPECT_EQ(looking_at_mfd, 0) << "the frame after it hands the cursor back";
    EXPECT_EQ(hotas_mouse_control, 0);
    frame();
    EXPECT_EQ(looking_at_mfd, 1) << "the button still held looks again";
}

TEST_F(vchead, a_padlocked_target_at_170_degrees_stops_the_head_at_160)
{
    test_support::set_up_display();     // the reference panel is drawn over the frame
    viewpoint where{};
    object_3d_instance target{};
    target.world = &where;
    // Heading is measured from +y toward +x, so x takes the sine and y the cosine: about 17365
    // right and 98481 behind.
    const double a = 170 * 3.14159265358979 / 180;
    where.x = aircraft.x + static_cast<int32_t>(std::sin(a) * 100000);
    where.y = aircraft.y + static_cast<int32_t>(std::cos(a) * 100000);
    where.z = aircraft.z;
    target_track_mode = 1;
    target_being_tracked = &target;
    frame();
    EXPECT_EQ(padlock_active, 1);
    EXPECT_EQ(virtual_head_rotation.heading, head_heading_limit);
    // The hat takes the head back to its rest.
    joystick_state.pov[0] = 9000;
    frame();
    // The hat points right, yet the heading is 0 and not a 5 degree step: this frame only resets
    // the head.
    EXPECT_EQ(virtual_head_rotation.heading, 0);
    EXPECT_EQ(virtual_head_rotation.pitch, head_reset_pitch);
    // A destroyed target resets the head and lets go of the padlock's hold on it.
    joystick_state.pov[0] = 0xFFFFFFFFu;
    target.flags = instance_destroyed;
    virtual_head_rotation.heading = 12345;
    frame();
    EXPECT_EQ(padlock_active, 0);
    EXPECT_EQ(virtual_head_rotation.heading, 0);
}

TEST(pilot_view_store, holds_the_pilot_and_gunner_angles_to_their_limits)
{
    initialise_view_mode_positions();
    // Starting from 1 shows that the zeros were written by the call.
    binary_angle h = 1, p = 1;
    get_pilots_view_mode_position(&h, &p);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(p, 0u);
    set_pilots_view_mode_position(static_cast<int32_t>(120 * degree), static_cast<int32_t>(-60 * degree));
    get_pilots_view_mode_position(&h, &p);
    EXPECT_NEAR(static_cast<int32_t>(h) / degree, 90, 1e-6);
    EXPECT_NEAR(static_cast<int32_t>(p) / degree, -45, 1e-6);
    // The gunner's limit depends on view_mode: a request of 100 is cut to 60 in view 3 and 45 in
    // view 4, and passes whole in view 0.
    struct { int32_t view; double limit; } gunner[] = {{3, 60}, {4, 45}, {0, 100}};
    for (auto g : gunner) {
        view_mode = g.view;
        set_gunners_view_mode_position(static_cast<int32_t>(100 * degree), static_cast<int32_t>(-100 * degree));
        get_gunners_view_mode_position(&h, &p);
        EXPECT_NEAR(static_cast<int32_t>(h) / degree, g.limit, 1e-6) << g.view;
        EXPECT_NEAR(static_cast<int32_t>(p) / degree, -g.limit, 1e-6) << g.view;
    }
    view_mode = 0;
    initialise_view_mode_positions();
    get_gunners_view_mode_position(&h, &p);
    EXPECT_EQ(h, 0u);
}

} // namespace
