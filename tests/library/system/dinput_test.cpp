// tests/library/system/dinput_test.cpp
#include "library/system/dinput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/joystick.h"

using namespace skarn;

namespace {

// A joystick made by SDL itself, as a plugged-in device would be.
int attach_stick(int axes, int hats)
{
    // SDL counts these initialisations, so calling this in each test is harmless. The attach gives
    // a device index, or a negative number on failure, which callers check first.
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, axes, 4, hats);
}

// SDL looks up an instance only among opened joysticks, so this gives null until
// initialise_joysticks has opened the stick.
SDL_Joystick* stick(int index) { return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index)); }

TEST(initialise_joysticks, without_a_joystick_the_axes_stay_centred)
{
    EXPECT_EQ(initialise_joysticks(), 0);
    EXPECT_EQ(read_joystick_device(), 0);
    EXPECT_EQ(get_x_axis(), 0.0);
    EXPECT_EQ(get_3rd_axis(), 0.0);
    EXPECT_EQ(get_hat_direction(), 0);
}

TEST(read_joystick_device, maps_axes_through_the_dead_zone_to_the_ranges)
{
    int index = attach_stick(4, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_EQ(initialise_joysticks(), 1);
    EXPECT_EQ(num_joystick_axes(), 4);
    EXPECT_EQ(num_joystick_buttons(), 4);
    EXPECT_EQ(joystick_has_3rd_axis(), 1);
    SDL_Joystick* j = stick(index);
    ASSERT_NE(j, nullptr);

    // The first 10% either side of the centre reads as 0 and the rest is stretched: 16384 is half
    // way, so (0.5 - 0.1) / 0.9 = 0.444. The throttle has no dead zone and runs from 0 to 1, so
    // its raw 0 gives 0.5.
    struct { int16_t x, y, throttle, rudder; double ux, uy, u3, u4; } cases[] = {
        {-32768, 32767, -32768, 0, -1.0, 1.0, 0.0, 0.0},
        {3276, -3276, 0, 3000, 0.0, 0.0, 0.5, 0.0},     // within 10%: the centre
        {16384, 0, 32767, -32768, 0.444, 0.0, 1.0, -1.0},
    };
    for (auto c : cases) {
        SDL_JoystickSetVirtualAxis(j, 0, c.x);
        SDL_JoystickSetVirtualAxis(j, 1, c.y);
        SDL_JoystickSetVirtualAxis(j, 2, c.throttle);
        SDL_JoystickSetVirtualAxis(j, 3, c.rudder);
        ASSERT_EQ(read_joystick_device(), 1);
        EXPECT_NEAR(get_x_axis(), c.ux, 0.0011) << c.x;
        EXPECT_NEAR(get_y_axis(), c.uy, 0.0011) << c.y;
        EXPECT_NEAR(get_3rd_axis(), c.u3, 0.0011) << c.throttle;
        EXPECT_NEAR(get_4th_axis(), c.u4, 0.0011) << c.rudder;
    }

    SDL_JoystickSetVirtualButton(j, 2, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_LEFT);
    ASSERT_EQ(read_joystick_device(), 1);
    EXPECT_NE(button_down(2), 0);
    EXPECT_EQ(button_down(1), 0);
    // Left is 27000 hundredths of a degree, which falls in the fourth quarter.
    EXPECT_EQ(get_hat_direction(), 4);

    // Unplugged, it reads as lost; plugged in again, the next poll finds it.
    SDL_JoystickDetachVirtual(index);
    EXPECT_EQ(read_joystick_device(), 0);
    ASSERT_GE(attach_stick(4, 1), 0);
    // The result is ignored on purpose: this poll may still report the loss while it finds the
    // stick, and only the following one has to succeed.
    read_joystick_device();
    EXPECT_EQ(read_joystick_device(), 1);
}

TEST(read_joystick_device, a_stick_without_throttle_leaves_the_3rd_axis_at_zero)
{
    int index = attach_stick(2, 0);
    ASSERT_GE(index, 0);
    ASSERT_EQ(initialise_joysticks(), 1);
    EXPECT_EQ(joystick_has_3rd_axis(), 0);
    EXPECT_EQ(joystick_has_POV_hat(), 0);
    SDL_JoystickSetVirtualAxis(stick(index), 0, 32767);
    ASSERT_EQ(read_joystick_device(), 1);
    // The tight tolerance shows that 32767 reaches the full 1.0; a plain division by 32768 would
    // give 0.99997 and fail.
    EXPECT_NEAR(get_x_axis(), 1.0, 1e-9);
    EXPECT_EQ(get_3rd_axis(), 0.0);
    EXPECT_EQ(get_hat_direction(), 0);
}

TEST(get_hat_direction, reads_the_view_direction_in_quarters)
{
    // Angles are in hundredths of a degree and directions count from 1: 17999 / 9000 is 1, giving
    // 2. A low word of 0xFFFF means centred, whatever the high word holds.
    struct { uint32_t pov; int32_t direction; } cases[] = {
        {0xFFFFFFFFu, 0}, {0x0000FFFFu, 0}, {0, 1}, {4500, 1}, {9000, 2}, {17999, 2},
        {18000, 3}, {27000, 4}, {35999, 4},
    };
    for (auto c : cases) {
        joystick_state.pov[0] = c.pov;
        EXPECT_EQ(get_hat_direction(), c.direction) << c.pov;
    }
    EXPECT_EQ(platform::hat_to_pov(SDL_HAT_CENTERED), 0xFFFFFFFFu);
    EXPECT_EQ(platform::hat_to_pov(SDL_HAT_RIGHTUP), 4500u);
}

} // namespace
