// tests/source/avionics/mfd/flir_test.cpp
#include "source/avionics/mfd/flir.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/mfd/displays.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/video.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "source/weapons/rounds.h"
#include "source/weapons/targets.h"
#include "tests/source/avionics/mfd/mfd_page_fixture.h"

using namespace skarn;

namespace {

// The FLIR sensor and its display page are driven through plain calls and globals: a test sets the
// clock, aircraft viewpoint or power, calls a page handler or Flir__update, and reads the state
// back. The sensor fixture builds the display for a level aircraft and keeps a pointer to its
// sensor, which must be fetched again whenever the display is rebuilt. The page fixture further
// down draws into a viewport and inspects the list of video requests. TearDown puts shared globals
// back because they outlive a test.
struct flir_sensor : testing::Test {
    viewpoint aircraft{};
    Flir* flir = nullptr;
    void SetUp() override
    {
        initialise_maths_library();
        // Heights and distances are in 1/256 ft, so this is 2,000 ft up. With zero angles the nose
        // points along +y, and points ahead differ only in y.
        aircraft = {100 << 20, 100 << 20, 2000 * 256, {}};
        get_transformation_matrix(0, 0, 0, aircraft.matrix);
        model_vp = &aircraft;
        // The sensor's clock reads twice the tick count: 5000 ticks are 10000, the base of the
        // warm-up times below.
        db_16bit.tick_count = 5000;
        flir_power_status = 0;
        // At 0.05 s a frame, a rate of 20 degrees a second turns the sensor 1 degree for each
        // Flir__update.
        frame_time = 0.05;
        current_target = {};
        target_locked_device = 0;
        global_mfd_flir_display = Mfd_flir_display__constructor();
        flir = global_flir();
    }
    void TearDown() override
    {
        Mfd_flir_display__destruct(global_mfd_flir_display);
        model_vp = nullptr;
        current_target = {};
        target_locked_device = 0;
        // powered() moves the switch to 0 and SetUp has no line for it, so it goes back to 2,
        // which the first test expects.
        flir_switch_image = 2;
    }
    // The id is an index into the button table, not a position on the page: entries 9 and 10 share
    // key position 10.
    void press(int32_t id) { Mfd_flir_display__handle_button_press(&mfd_flir_button_data[id]); }
    // Jumps to the state that warming up would reach, power 3 with the switch at 0, without
    // stepping the clock.
    void powered()
    {
        flir->power = 3;
        flir_switch_image = 0;
    }
};

} // namespace

TEST_F(flir_sensor, starts_off_centred_and_wide)
{
    EXPECT_EQ(flir->power, 0);
    EXPECT_EQ(flir->mode, 0);
    EXPECT_EQ(flir->target, nullptr);
    EXPECT_FLOAT_EQ(flir->field_of_view, 32.0f);
    EXPECT_NEAR(Flir__azimuth(flir), 0.0f, 1e-4);
    EXPECT_NEAR(Flir__elevation(flir), 0.0f, 1e-4);
    EXPECT_EQ(flir_switch_image, 2);
}

TEST_F(flir_sensor, warms_up_for_1000_units_and_comes_back_from_standby_at_once)
{
    flir_switch_image = 1;
    Flir__switch_to_standby(flir);
    flir_switch_image = 0;
    Flir__switch_on(flir);
    EXPECT_EQ(flir->power, 2);
    EXPECT_EQ(flir_power_up_time, 10000 + 1000);
    // The deadline itself still counts as warming up: 1000 units give tick 5500, a clock of 11000,
    // equal to flir_power_up_time.
    for (int32_t units : {0, 500, 1000}) {
        db_16bit.tick_count = (10000 + units) / 2;
        Flir__update(flir);
        EXPECT_EQ(flir->power, 2) << "STBY at " << units;
    }
    // Tick 5501 reads 11002, the first clock value past the deadline, because the clock moves in
    // steps of two.
    db_16bit.tick_count = (10000 + 1002) / 2;
    Flir__update(flir);
    EXPECT_EQ(flir->power, 3) << "OPR";

    flir_switch_image = 1;
    Flir__switch_to_standby(flir);
    EXPECT_EQ(flir->power, 2);
    flir_switch_image = 0;
    Flir__switch_on(flir);
    EXPECT_EQ(flir->power, 3) << "warm: at once";
    Flir__switch_off(flir);
    EXPECT_EQ(flir->power, 0);
    Flir__switch_on(flir);
    EXPECT_EQ(flir->power, 2) << "cold again after OFF";
}

// A step halves or doubles the field of view, while buttons 3 and 1 jump to the ends: 32, 16, 8,
// then 1, 2 and 32. The buttons and the pushed_zoom functions must act on the same value.
TEST_F(flir_sensor, zooms_only_when_operating_and_within_1_to_32_degrees)
{
    flir->power = 2;
    Mfd_flir_display__pushed_zoom_in();
    press(2);
    EXPECT_FLOAT_EQ(flir->field_of_view, 32.0f) << "not before the power is 3";
    powered();
    Mfd_flir_display__pushed_zoom_in();
    EXPECT_FLOAT_EQ(flir->field_of_view, 16.0f);
    press(2);
    EXPECT_FLOAT_EQ(flir->field_of_view, 8.0f);
    press(3);
    EXPECT_FLOAT_EQ(flir->field_of_view, 1.0f);
    press(2);
    EXPECT_FLOAT_EQ(flir->field_of_view, 1.0f) << "@r at 1 stays";
    Mfd_flir_display__pushed_zoom_out();
    EXPECT_FLOAT_EQ(flir->field_of_view, 2.0f);
    press(1);
    EXPECT_FLOAT_EQ(flir->field_of_view, 32.0f);
    press(0);
    Mfd_flir_display__pushed_zoom_out();
    EXPECT_FLOAT_EQ(flir->field_of_view, 32.0f) << "@l at 32 stays";
}

// The third argument is the mouse state: 2 drags, 0 lets go and, in the designation test, 1
// clicks. The first drag call sets the starting point, and the turn comes from the difference to
// the next.
TEST_F(flir_sensor, a_drag_turns_the_line_of_sight_and_stops_inside_150_degrees)
{
    powered();
    Mfd_flir_display__mouse_handler(100, 70, 2);
    EXPECT_EQ(moving_flir, 1);
    Mfd_flir_display__mouse_handler(90, 70, 2);
    EXPECT_NEAR(Flir__azimuth(flir), 32.0 / 180 * 10, 0.05) << "left 10 pixels: right by f each";
    // 208 more drags at 32 / 180 * 10 = 1.78 degrees each ask for about 370 degrees, far past the
    // limit.
    for (int32_t x = 80; x > -2000; x -= 10)
        Mfd_flir_display__mouse_handler(x, 70, 2);
    const float held = Flir__azimuth(flir);
    EXPECT_LE(held, 150.0f);
    // The sensor may stop up to one step short of the limit: 84 steps make 149.3 degrees and the
    // 85th would make 151.1.
    EXPECT_GT(held, 150.0f - 32.0f / 18);
    EXPECT_EQ(Flir__is_flir_within_its_fov_limitations(flir), 1);
    Mfd_flir_display__mouse_handler(0, 0, 0);
    EXPECT_EQ(moving_flir, 0);
}

TEST_F(flir_sensor, the_reset_steps_back_snaps_the_last_2_degrees_and_frees_the_sensor)
{
    powered();
    ASSERT_EQ(Flir__rotate_flir_in_yaw_plane(flir, 100.0f), 1);
    ASSERT_EQ(Flir__rotate_flir_in_pitch_plane(flir, 30.0f), 1);
    const float a0 = Flir__azimuth(flir), e0 = Flir__elevation(flir);
    EXPECT_NEAR(a0, 100.0f, 0.05);
    EXPECT_NEAR(e0, 30.0f, 0.05);
    flir->field_of_view = 20.0f;
    press(4);
    EXPECT_EQ(flir->mode, flir_mode_reset);
    Flir__update(flir);
    EXPECT_NEAR(a0 - Flir__azimuth(flir), 1.0f, 0.05) << "20 degrees a second";
    EXPECT_NEAR(e0 - Flir__elevation(flir), 0.5f, 0.05) << "10 degrees a second";
    EXPECT_FLOAT_EQ(flir->field_of_view, 40.0f) << "doubled once past 32";
    int32_t steps = 1;
    // The count starts at 1 for the update above. The bound of 200 ends the loop even if the reset
    // does not finish, and the mode check then reports it.
    while (flir->mode == flir_mode_reset && steps < 200) {
        Flir__update(flir);
        steps++;
    }
    EXPECT_EQ(flir->mode, flir_mode_free);
    // The yaw decides the length: 100 degrees at 1 degree an update, while 30 degrees of pitch at
    // 0.5 are done after about 60. The snap at the end may save an update or so, hence the
    // tolerance.
    EXPECT_NEAR(steps, 100, 2);
    EXPECT_NEAR(Flir__azimuth(flir), 0.0f, 0.05);
    EXPECT_NEAR(Flir__elevation(flir), 0.0f, 0.05);
}

TEST_F(flir_sensor, tracks_ground_points_only_and_gives_back_its_handles)
{
    powered();
    // 25601 is one unit over 100 * 256, so it tests the edge of the height limit.
    const int32_t high[3] = {100 << 20, 101 << 20, 25601};
    EXPECT_EQ(Flir__start_tracking(flir, high), 0) << "above 100 ft";
    EXPECT_EQ(flir->target, nullptr);
    EXPECT_EQ(flir->mode, flir_mode_free);

    // Taken while no point is tracked, so a handle not given back shows as a higher count at the
    // end.
    const int32_t before = number_active_targets;
    for (int32_t flight = 0; flight < 10; flight++) {
        Mfd_flir_display__destruct(global_mfd_flir_display);
        global_mfd_flir_display = Mfd_flir_display__constructor();
        flir = global_flir();
        powered();
        const int32_t ahead[3] = {100 << 20, 101 << 20, 0};
        ASSERT_EQ(Flir__start_tracking(flir, ahead), 1);
        // The second call meets a point already held; the first handle must be reused or released
        // for the final count to match.
        ASSERT_EQ(Flir__start_tracking(flir, ahead), 1);
        EXPECT_EQ(flir->mode, flir_mode_tracking);
        EXPECT_EQ(last_master_mode, 3);
    }
    Mfd_flir_display__destruct(global_mfd_flir_display);
    global_mfd_flir_display = Mfd_flir_display__constructor();
    flir = global_flir();
    EXPECT_EQ(number_active_targets, before) << "ten flights leave the count where it was";
}

TEST_F(flir_sensor, a_click_designates_the_ground_ahead_and_the_sensor_follows_it)
{
    powered();
    Flir__rotate_flir_in_pitch_plane(flir, -20.0f);
    pilot_lhs_mfd_mode = mfd_page_flir;
    Mfd_flir_display__mouse_handler(70, 70, 1);
    ASSERT_NE(flir->target, nullptr);
    EXPECT_EQ(flir->mode, flir_mode_tracking);
    EXPECT_EQ(target_locked_device, 3);
    EXPECT_EQ(current_target.type, target_kind_fixed_point);
    const int32_t spot_y = flir->target->position[1];
    // Looking 20 degrees down from 2,000 ft, the line of sight meets ground at height zero about
    // 5,495 ft ahead. The division by 256 gives feet.
    EXPECT_NEAR((spot_y - aircraft.y) / 256.0, 2000 / std::tan(20 * M_PI / 180), 60.0);

    // The aircraft flies on: the line of sight turns down to the spot.
    aircraft.y = spot_y - 1000 * 256;
    Flir__update(flir);
    EXPECT_NEAR(Flir__elevation(flir), -std::atan2(2000.0, 1000.0) * 180 / M_PI, 0.2);
    EXPECT_EQ(passed_to_crappy_old_skarn_code_viewpoint.y, aircraft.y);

    // Past the limits with the lock held: tracking ends and the reset starts.
    aircraft.y = spot_y + 10000 * 256;
    // From 10,000 ft beyond, the spot lies dead astern, 180 degrees off the nose against a limit
    // of 150.
    aircraft.z = 100 * 256;
    Flir__update(flir);
    EXPECT_EQ(flir->mode, flir_mode_reset);
    EXPECT_EQ(current_target.type, target_kind_none);
    pilot_lhs_mfd_mode = mfd_page_checklist;
}

// The spot lives in one global handle that the call refills and returns by address, so the count
// of active targets must not move.
TEST_F(flir_sensor, the_laser_spot_is_filled_in_place)
{
    powered();
    Flir__rotate_flir_in_pitch_plane(flir, -30.0f);
    const int32_t before = number_active_targets;
    target_handle* spot = get_flir_laser_target();
    ASSERT_EQ(spot, &flir_laser_target);
    EXPECT_EQ(spot->type, target_kind_fixed_point);
    EXPECT_LT(spot->position[2], 25600);
    EXPECT_EQ(number_active_targets, before);
    // From 30 degrees down, 40 up leaves the line of sight 10 degrees above the horizon.
    Flir__rotate_flir_in_pitch_plane(flir, 40.0f);
    EXPECT_EQ(get_flir_laser_target(), nullptr) << "looking up: no spot";
}

namespace {

struct flir_page : mfd_test::mfd_page {
    void SetUp() override
    {
        mfd_page::SetUp();
        std::fill(std::begin(skarn_faults.bits), std::end(skarn_faults.bits), uint8_t{0});
        global_mfd_flir_display = Mfd_flir_display__constructor();
        reset_mfd_3d_displays();
        pilot_lhs_mfd_mode = mfd_page_flir;
        // The right display shows another page, so a test can tell that the left one alone is sent
        // to the menu.
        pilot_rhs_mfd_mode = mfd_page_engine;
    }
    void TearDown() override
    {
        Mfd_flir_display__destruct(global_mfd_flir_display);
        std::fill(std::begin(skarn_faults.bits), std::end(skarn_faults.bits), uint8_t{0});
        reset_mfd_3d_displays();
        pilot_lhs_mfd_mode = mfd_page_checklist;
        flir_resolution = 0;
        mfdflir_range = 2;
    }
};

} // namespace

TEST_F(flir_page, asks_for_video_only_when_operating_and_sound_and_sends_an_unpowered_ddi_to_menu)
{
    Flir* flir = global_flir();
    flir->power = 2;
    Mfd_flir_display__draw(viewport, 0);
    EXPECT_EQ(num_active_mfd_3d_displays, 0) << "standby: the background, no video";
    EXPECT_EQ(pilot_lhs_mfd_mode, mfd_page_flir);
    EXPECT_GT(ink(), 0) << "the keys and STBY";

    flir->power = 3;
    // These values differ from the resting ones, 32, 0 and 2, so a match below shows that the
    // request carries the current settings.
    flir->field_of_view = 8.0f;
    flir_resolution = 1;
    mfdflir_range = 1;
    Mfd_flir_display__draw(viewport, 1);
    ASSERT_EQ(num_active_mfd_3d_displays, 1);
    const mfd_3d_display& r = mfd_3d_displays[0];
    EXPECT_EQ(r.width, viewport.width);
    EXPECT_FLOAT_EQ(r.field_of_view, 8.0f);
    EXPECT_EQ(r.resolution, 1);
    EXPECT_EQ(r.range, 1);
    EXPECT_EQ(r.texture_slot, 1);
    EXPECT_EQ(r.hidden_object, nullptr);

    set_skarn_fault_bit(fault_flir, 1);
    Mfd_flir_display__draw(viewport, 0);
    // The list is not reset between draws: the 1 is the request from the operating draw, and the
    // failed sensor added none.
    EXPECT_EQ(num_active_mfd_3d_displays, 1) << "a failed FLIR shows the noise instead";
    set_skarn_fault_bit(fault_flir, 0);

    flir->power = 0;
    Mfd_flir_display__draw(viewport, 0);
    EXPECT_EQ(pilot_lhs_mfd_mode, mfd_page_menu);
    EXPECT_EQ(pilot_rhs_mfd_mode, mfd_page_engine);
}

TEST_F(flir_page, keys_swap_on_their_buttons_and_adjust_the_video)
{
    auto press = [](int32_t id) { Mfd_flir_display__handle_button_press(&mfd_flir_button_data[id]); };
    // The array is indexed by page position and holds the address of the button shown there, so a
    // toggle swaps a pointer.
    mfd_key_set& keys = global_mfd_flir_display->keys;
    EXPECT_EQ(keys.keys[10], &mfd_flir_button_data[10]) << "WHT in white hot";
    press(10);
    EXPECT_EQ(mfd_3d_whitehot, 0);
    EXPECT_EQ(keys.keys[10], &mfd_flir_button_data[9]);
    press(9);
    EXPECT_EQ(mfd_3d_whitehot, 1);
    press(13);
    EXPECT_EQ(global_mfd_flir_display->declutter, 1);
    EXPECT_EQ(keys.keys[14], &mfd_flir_button_data[14]);
    press(14);
    EXPECT_EQ(global_mfd_flir_display->declutter, 0);

    // The defaults are level 1 and gain 9, as button 11 shows below. Buttons 5 and 6 move
    // whichever is boxed: the level goes from 1 to 2, then button 8 boxes the gain and it drops
    // from 9 to 8.
    set_mfd_3d_default_level_and_gain();
    press(5);
    EXPECT_EQ(get_mfd_3d_level(), 2) << "LVL boxed: the arrows move the level";
    press(8);
    press(6);
    EXPECT_EQ(get_mfd_3d_gain(), 8);
    EXPECT_EQ(mfd_flir_button_data[7].boxed, 0);
    press(11);
    EXPECT_EQ(get_mfd_3d_level(), 1);
    EXPECT_EQ(get_mfd_3d_gain(), 9);
    press(7);
    for (int32_t step : {0, 1, 2})
        (void)step, press(16);
    EXPECT_EQ(mfdflir_range, 2) << "RNG steps 0, 1, 2 and round";
    press(15);
    EXPECT_EQ(flir_resolution, 1);
}
