// tests/source/controls_test.cpp
#include "source/controls.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/system/dinput.h"
#include "library/system/event.h"
#include "library/system/keyboard.h"
#include "library/system/timer.h"
#include "source/avionics/faults.h"
#include "source/avionics/viewmode.h"

using namespace skarn;

namespace {

// Keyboard scan codes, all below 0x80 because that bit marks a release.
constexpr int32_t equals = 0x0D, minus = 0x0C, key_z = 0x2C, key_x = 0x2D, ctrl = 0x1D, alt = 0x38;
constexpr int32_t up = 0x48, down = 0x50, left = 0x4B, right = 0x4D, f1 = 0x3B;

// Feeds the controls with keys whose held time is written by hand, so no real time has to pass.
// The joystick fixture builds on it and adds a virtual device.
struct controls : testing::Test {
    void SetUp() override
    {
        initialise_controls();
        control_input_type = 1;
        view_mode = 0;
        view_moves = 0;
        control_has_abs_throttle = 0;
        lost_control_due_to_gforce = 0;
        skarn_faults = {};
        game_clock_time = 100000;
    }
    void TearDown() override
    {
        // The state of the keys is global; a key left down by one test would still steer the next.
        for (int32_t s = 0; s < 128; s++)
            release(s);
    }
    // A key held for a number of timer ticks since its count was cleared; the keyboard's own
    // key event is dropped.
    static void hold(int32_t scan, int32_t ticks)
    {
        windows_key_int(scan);
        // Written after the key press, so it replaces whatever count the press left behind.
        db_16bit.key_held[scan] = ticks;
        posted_keys();
    }
    static void release(int32_t scan)
    {
        windows_key_int(scan | 0x80);
        db_16bit.key_held[scan] = 0;
        posted_keys();
    }
    static std::vector<int32_t> posted_keys();
};

// Empties the whole queue and returns the codes of the key events, oldest first. Other events are
// thrown away, and a second call straight after finds nothing, so each call covers just the steps
// since the last one.
std::vector<int32_t> controls::posted_keys()
{
    std::vector<int32_t> keys;
    event_record e;
    while (get_event(&e))
        if (e.type == 1)
            keys.push_back(e.z);
    return keys;
}

TEST_F(controls, a_held_key_drives_its_axis_at_its_rate_and_saturates)
{
    // Pitch and roll gain 1 << 25 per tick: 32 ticks give 0x40000000, while 64 would overflow and
    // stop at 0x7FFFFFFF. Heading gains 1 << 22, an eighth of that, so it needs 512 ticks.
    // Throttle gains 0.4 of the pitch rate, cut to a whole number: 3 ticks give 40265318. The
    // lower limit is -0x7FFFFFFF, so both ends are the same size.
    struct { int32_t scan; int32_t ticks; int32_t* axis; int32_t expected; } cases[] = {
        {down, 32, &key_pitch, 0x40000000},
        {down, 64, &key_pitch, 0x7FFFFFFF},
        {down, 100000, &key_pitch, 0x7FFFFFFF},
        {up, 1000, &key_pitch, -0x7FFFFFFF},
        {right, 1, &key_roll, 1 << 25},
        {left, 2, &key_roll, -(1 << 26)},
        {key_z, 3, &key_heading, 3 << 22},
        {key_x, 512, &key_heading, -0x7FFFFFFF},
        {equals, 3, &key_throttle, static_cast<int32_t>(std::trunc(3 * 33554432.0 * 0.4))},
        {equals, 1000, &key_throttle, 0x7FFFFFFF},
        {minus, 7, &key_throttle, static_cast<int32_t>(std::trunc(-7 * 33554432.0 * 0.4))},
        {0x33, 4, &user_magnification, 4 << 25},
    };
    for (auto c : cases) {
        initialise_controls();
        user_magnification = 0;
        hold(c.scan, c.ticks);
        update_controls();
        EXPECT_EQ(*c.axis, c.expected) << c.scan << " " << c.ticks;
        // The update uses up the ticks it reads, so the same held time cannot be added twice.
        EXPECT_EQ(get_key_count(c.scan), 0);
        release(c.scan);
        // With the key up, one update brings the axis straight back to 0, the throttle included.
        update_controls();
        EXPECT_EQ(*c.axis, 0) << "released " << c.scan;
    }
}

TEST_F(controls, the_opposite_key_restarts_from_zero_and_both_keys_act_as_the_positive_one)
{
    hold(down, 40);
    update_controls();
    ASSERT_GT(key_pitch, 0);
    release(down);
    hold(up, 1);
    update_controls();
    // One tick of the opposite key gives -1 step, not the 39 left by subtracting it from the
    // earlier 40.
    EXPECT_EQ(key_pitch, -(1 << 25));

    hold(down, 2);
    hold(up, 5);
    update_controls();
    // With both down, the positive key's 2 ticks count from zero; the 5 ticks of the other key and
    // the negative value from before are both dropped.
    EXPECT_EQ(key_pitch, 2 << 25);
}

TEST_F(controls, counts_go_to_the_first_step_of_a_frame_and_the_others_keep_the_held_value)
{
    hold(down, 10);
    hold(key_z, 10);
    // Uses up the ten ticks. The next updates find a key that is down with a count of 0, which
    // must neither add to the axis nor let it fall back.
    update_controls();
    int32_t pitch = key_pitch, heading = key_heading;
    update_controls();      // a further accelerated step: the keys are held, no counts
    update_controls();
    EXPECT_EQ(key_pitch, pitch);
    EXPECT_EQ(key_heading, heading);
    EXPECT_EQ(model_pitch_input, pitch);
    EXPECT_EQ(model_heading_input, heading);
}

TEST_F(controls, ctrl_holds_the_throttle_and_takes_the_stick_from_the_aircraft)
{
    hold(equals, 10);
    update_controls();
    int32_t throttle = key_throttle;
    ASSERT_EQ(model_power_input, throttle);
    // No ticks are needed: Ctrl acts by being down, not by how long it has been held.
    hold(ctrl, 0);
    hold(equals, 10);
    hold(down, 10);
    update_controls();
    EXPECT_EQ(key_throttle, throttle);
    EXPECT_EQ(model_pitch_input, 0);
    EXPECT_EQ(model_roll_input, 0);
    EXPECT_EQ(model_power_input, 0);
    hold(minus, 10);
    // With an absolute throttle the power input is left alone instead of being zeroed, so the 1234
    // written next must survive the update.
    control_has_abs_throttle = 1;
    model_power_input = 1234;
    update_controls();
    EXPECT_EQ(key_throttle, throttle);
    EXPECT_EQ(model_power_input, 1234);
}

TEST_F(controls, alt_in_the_cockpit_takes_the_stick_as_ctrl_does)
{
    hold(alt, 0);
    hold(right, 10);
    update_controls();
    // The axis itself still builds up; only its way to the aircraft is cut.
    EXPECT_EQ(key_roll, 10 << 25);
    EXPECT_EQ(model_roll_input, 0);
}

TEST_F(controls, a_stick_moved_view_takes_the_stick_and_leaves_the_rudder_to_the_aircraft)
{
    view_mode = 2;
    // With 2 the view takes the stick by itself; with 1, tried at the end of this test, it does so
    // only while Alt is down.
    view_moves = 2;
    hold(down, 8);
    hold(right, 4);
    hold(key_z, 16);
    hold(equals, 5);
    update_controls();
    EXPECT_EQ(external_pitch_input, key_pitch);
    EXPECT_EQ(external_roll_input, key_roll);
    EXPECT_EQ(external_throttle_input, key_throttle);
    EXPECT_EQ(external_heading_input, key_heading);
    EXPECT_EQ(model_pitch_input, 0);
    EXPECT_EQ(model_roll_input, 0);
    EXPECT_EQ(model_power_input, 0);
    // The rudder goes to the camera and the aircraft alike, unlike pitch and roll, which go to one
    // of them.
    EXPECT_EQ(model_heading_input, key_heading);

    // An absolute throttle keeps driving the aircraft even while the view has the stick. The keys
    // are still held, so key_throttle keeps its value through this update.
    control_has_abs_throttle = 1;
    update_controls();
    EXPECT_EQ(model_power_input, key_throttle);

    // F1 gives the stick back; the camera keeps throttle and rudder.
    hold(f1, 0);
    update_controls();
    EXPECT_EQ(model_pitch_input, key_pitch);
    EXPECT_EQ(model_roll_input, key_roll);
    EXPECT_EQ(external_pitch_input, 0);
    EXPECT_EQ(external_heading_input, key_heading);

    // With view_moves 1 it takes Alt.
    release(f1);
    view_moves = 1;
    update_controls();
    EXPECT_EQ(model_pitch_input, key_pitch);
    hold(alt, 0);
    update_controls();
    EXPECT_EQ(model_pitch_input, 0);
    EXPECT_EQ(external_pitch_input, key_pitch);
}

TEST_F(controls, a_blackout_zeroes_the_stick_and_rudder)
{
    lost_control_due_to_gforce = 1;
    hold(down, 8);
    hold(left, 8);
    hold(key_x, 8);
    hold(equals, 8);
    update_controls();
    EXPECT_EQ(model_pitch_input, 0);
    EXPECT_EQ(model_roll_input, 0);
    EXPECT_EQ(model_heading_input, 0);
    // The throttle still passes through a blackout.
    EXPECT_EQ(model_power_input, key_throttle);
}

TEST_F(controls, the_first_ten_seconds_of_an_electrical_failure_leave_every_input_at_zero)
{
    set_skarn_fault_bit(fault_electrical, 1);
    electrical_failure_start_time = game_clock_time;
    total_shutdown_start_time = game_clock_time;
    // Game time runs at 200 ticks a second, so the first ten seconds end at 2000, that tick
    // included. From 120000 ticks, ten minutes after the start, the inputs are dead again, now
    // because of the total shutdown.
    struct { int32_t after; int32_t dead; } cases[] = {{0, 1}, {1000, 1}, {2000, 1}, {2001, 0}, {119999, 0}, {120000, 1}};
    for (auto c : cases) {
        game_clock_time = electrical_failure_start_time + c.after;
        // A value other than 0, so that a dead input must really be written and not merely left
        // alone.
        model_power_input = model_heading_input = model_pitch_input = model_roll_input = 77;
        hold(down, 4);
        hold(equals, 4);
        hold(key_z, 4);
        update_controls();
        // Read after the update, so it does not matter how much pitch the earlier passes have
        // built up.
        int32_t expected_pitch = c.dead ? 0 : key_pitch;
        EXPECT_EQ(model_pitch_input, expected_pitch) << c.after;
        // Roll is 0 in every case, but with the controls alive power and heading are not, which
        // makes the whole condition false.
        EXPECT_EQ(model_power_input == 0 && model_heading_input == 0 && model_roll_input == 0, c.dead != 0) << c.after;
    }
}

TEST_F(controls, accessors_read_the_stick_and_clear_the_axes)
{
    hold(down, 3);
    update_controls();
    int32_t pitch = 0, roll = 0;
    get_control_values(&pitch, &roll);
    EXPECT_EQ(pitch, 3 << 25);
    get_radar_key_values(&pitch, &roll);
    EXPECT_EQ(pitch, 0);
    // Starting at 1 shows that all four outputs are written even when there is nothing to scroll.
    int32_t l = 1, r = 1, u = 1, d = 1;
    get_user_scroll_values(&l, &r, &u, &d);
    EXPECT_EQ(l | r | u | d, 0);
    clear_control_inputs();
    EXPECT_EQ(key_pitch, 0);
    EXPECT_EQ(model_pitch_input, 0);
}

// ---- Joystick (SDL's virtual device) ----------------------------------------------------------

struct joystick_controls : controls {
    SDL_Joystick* stick = nullptr;
    // -1 while no device is attached, so that TearDown detaches only one that exists.
    int index = -1;
    void SetUp() override
    {
        // The base has to run first, as it selects the keyboard as input type and the joystick
        // type is set over it below.
        controls::SetUp();
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);
        // Four axes, four buttons and no hat. It must be attached before initialise_joysticks,
        // which has to find it.
        index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 4, 4, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        ASSERT_EQ(initialise_joysticks(), 1);
        stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
        ASSERT_NE(stick, nullptr);
        control_input_type = 2;
        throttle_control = 6;
        rudder_control = 5;
        for (int32_t& b : programmed_joystick_button_last_pressed)
            b = 0;
        posted_keys();
    }
    void TearDown() override
    {
        controls::TearDown();
        throttle_control = rudder_control = 0;
        control_input_type = 1;
        // The joysticks are shut down before the device underneath them is detached.
        shutdown_joysticks();
        if (index >= 0)
            SDL_JoystickDetachVirtual(index);
    }
    void axes(int16_t x, int16_t y, int16_t throttle, int16_t rudder)
    {
        SDL_JoystickSetVirtualAxis(stick, 0, x);
        SDL_JoystickSetVirtualAxis(stick, 1, y);
        SDL_JoystickSetVirtualAxis(stick, 2, throttle);
        SDL_JoystickSetVirtualAxis(stick, 3, rudder);
    }
    void button(int b, bool pressed) { SDL_JoystickSetVirtualButton(stick, b, pressed ? SDL_PRESSED : SDL_RELEASED); }
    // One frame of input: the device is read first, because update_controls works from the values
    // that reading leaves.
    void step()
    {
        ASSERT_EQ(read_joystick_device(), 1);
        update_controls();
    }
};

TEST_F(joystick_controls, axes_map_to_full_scale_and_a_key_axis_wins)
{
    struct { int16_t x, y, throttle, rudder; } cases[] = {
        {32767, -32768, -32768, -32768}, {16384, 20000, 0, 12000}, {0, 0, 32767, 32767},
    };
    for (auto c : cases) {
        axes(c.x, c.y, c.throttle, c.rudder);
        step();
        EXPECT_EQ(roll_input, static_cast<int32_t>(std::trunc(get_x_axis() * 2147483647.0))) << c.x;
        EXPECT_EQ(pitch_input, static_cast<int32_t>(std::trunc(get_y_axis() * 2147483647.0))) << c.y;
        // The expected values come from the axis readings, so this checks the scaling and not the
        // conversion of the raw 16-bit numbers. Throttle runs from -2147483647 at raw -32768 to 0
        // at raw 32767; rudder is reversed and reaches only half scale.
        EXPECT_EQ(model_power_input, static_cast<int32_t>(std::trunc((get_3rd_axis() - 1.0) * 2.0 * 2147483647.0 * 0.5)));
        EXPECT_EQ(model_heading_input, static_cast<int32_t>(std::trunc(-get_4th_axis() * 1073741823.0)));
    }
    axes(0, 0, -32768, -32768);
    step();
    EXPECT_EQ(model_power_input, -2147483647);
    EXPECT_EQ(model_heading_input, 1073741823);
    EXPECT_EQ(roll_input, 0);

    hold(right, 4);
    hold(key_x, 4);
    // Roll and rudder are pushed fully against the held keys, and the keys still decide; the
    // throttle, with no key held, follows its axis to 0.
    axes(-32768, 0, 32767, -32768);
    step();
    EXPECT_EQ(roll_input, 4 << 25);
    EXPECT_EQ(model_heading_input, -(4 << 22));
    EXPECT_EQ(model_power_input, 0);

    // Without the preference switches the keys give throttle and there is no rudder.
    release(right);
    release(key_x);
    throttle_control = rudder_control = 0;
    hold(equals, 10);
    step();
    EXPECT_EQ(model_power_input, key_throttle);
    EXPECT_EQ(model_heading_input, 0);
}

TEST_F(joystick_controls, buttons_fire_change_weapon_and_post_programmed_keys_on_release)
{
    axes(0, 0, 32767, 0);
    // Button 0 fires at every scan while held.
    button(0, true);
    step();
    step();
    EXPECT_EQ(posted_keys(), (std::vector<int32_t>{0x39, 0x39}));
    button(0, false);

    // Button 1 changes weapon at most every 60 ticks.
    button(1, true);
    std::vector<int32_t> changes;
    // The 60 ticks must have passed in full: the change at 0 blocks the one at 60, and 70 is the
    // next step. The one after would come at 140, beyond the loop.
    for (int32_t t = 0; t < 130; t += 10) {
        game_clock_time = 200000 + t;
        step();
        if (!posted_keys().empty())
            changes.push_back(game_clock_time - 200000);
    }
    EXPECT_EQ(changes, (std::vector<int32_t>{0, 70}));
    button(1, false);

    // Button 3 posts F4 once per release; button 2 its key code 6.
    button(3, true);
    step();
    step();
    EXPECT_TRUE(posted_keys().empty());
    button(3, false);
    // The first step after the release posts the key; the second shows that it is not posted
    // again.
    step();
    step();
    EXPECT_EQ(posted_keys(), (std::vector<int32_t>{0x3E}));
    button(2, true);
    step();
    button(2, false);
    step();
    EXPECT_EQ(posted_keys(), (std::vector<int32_t>{6}));
}

// A rudder key held does not stop the buttons being scanned.
TEST_F(joystick_controls, with_a_rudder_key_held_the_fire_button_still_fires)
{
    hold(key_z, 5);
    button(0, true);
    step();
    EXPECT_EQ(posted_keys(), (std::vector<int32_t>{0x39}));
    button(0, false);
    // A programmed button needs its press and its release seen in separate scans, so both steps
    // must reach the buttons while the rudder key is down.
    button(3, true);
    step();
    button(3, false);
    step();
    EXPECT_EQ(posted_keys(), (std::vector<int32_t>{0x3E}));
    EXPECT_EQ(joystick_alt_key, 0);
}

TEST(time_to_change_weapon, allows_a_change_once_the_previous_has_had_its_60_ticks)
{
    initialise_controls();
    game_clock_time = 1000;
    EXPECT_EQ(time_to_change_weapon(), 1);
    EXPECT_EQ(damp_time, 1060);
    game_clock_time = 1060;
    // The clock has to be past damp_time, not level with it. The refused call does not start a new
    // wait, or the one at 1061 would be refused too.
    EXPECT_EQ(time_to_change_weapon(), 0);
    game_clock_time = 1061;
    EXPECT_EQ(time_to_change_weapon(), 1);
}

} // namespace
