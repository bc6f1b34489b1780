// library/system/dinput.cpp
#include "library/system/dinput.h"

#include <cstring>

#include "library/debug/debug.h"
#include "library/system/thread.h"
#include "platform/joystick.h"
#include "platform/mouse.h"

namespace skarn {

// Keeps the last polled state of one joystick and one mouse in globals and answers queries from
// there without going back to the devices. Initialisation opens the mouse, then the joystick,
// notes which optional axes exist and sets the axis ranges that polling relies on when it scales
// readings. Each poll then overwrites the shared state, so callers poll first and query
// afterwards.
int32_t have_joystick, has_3rd_axis, has_4th_axis, has_POV_hat;
int32_t num_axes, num_buttons;
double unity_x, unity_y, unity_3rd_axis, unity_4th_axis;
dimousestate dinput_mouse_state;
int32_t mouse_device;
// The hat words start at all ones, the centred value, so get_hat_direction returns 0 before the
// first poll instead of reading a zero as forward.
dijoystate joystick_state = {0, 0, 0, 0, 0, 0, {0, 0}, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, {}};

int initialise_joysticks()
{
    have_joystick = has_3rd_axis = has_4th_axis = has_POV_hat = 0;
    // Opened first, so the mouse is available even when no joystick is found and 0 is returned.
    initiate_dinput_mouse();
    if (!platform::open_joystick())
        return 0;
    int axes = platform::joystick_axis_count();
    // These flags must be set before set_joystick_axes_ranges, which skips the axes they rule out.
    has_3rd_axis = axes >= 3;
    has_4th_axis = axes >= 4;
    has_POV_hat = platform::joystick_hat_count() > 0;
    get_joystick_capabilities();
    have_joystick = 1;
    register_exit(shutdown_joysticks);
    set_joystick_axes_ranges();
    return 1;
}

void shutdown_joysticks()
{
    platform::close_joystick();
}

int read_joystick_device()
{
    platform::joystick_state s;
    // A failed read leaves joystick_state and the scaled axes as the last good poll set them.
    if (!platform::read_joystick(&s)) {
        platform::open_joystick();      // re-acquire for the next poll
        return 0;
    }
    std::memset(&joystick_state, 0, sizeof joystick_state);
    joystick_state.lX = s.axis[0];
    joystick_state.lY = s.axis[1];
    joystick_state.lZ = s.axis[2];
    joystick_state.lRz = s.axis[3];
    joystick_state.pov[0] = s.pov;
    joystick_state.pov[1] = joystick_state.pov[2] = joystick_state.pov[3] = 0xFFFFFFFFu;
    std::memcpy(joystick_state.buttons, s.buttons, sizeof s.buttons);
    // The ranges end at 1000, so a reading of -250 becomes -0.25. The third axis runs from 0 and
    // comes out as 0.0 to 1.0.
    unity_x = joystick_state.lX * 0.001;
    unity_y = joystick_state.lY * 0.001;
    if (has_3rd_axis)
        unity_3rd_axis = joystick_state.lZ * 0.001;
    if (has_4th_axis)
        unity_4th_axis = joystick_state.lRz * 0.001;
    return 1;
}

double get_x_axis() { return unity_x; }
double get_y_axis() { return unity_y; }
double get_3rd_axis() { return unity_3rd_axis; }
double get_4th_axis() { return unity_4th_axis; }

int32_t get_hat_direction()
{
    uint32_t pov = joystick_state.pov[0];
    if ((pov & 0xFFFF) == 0xFFFF)
        return 0;
    // The angle is in hundredths of a degree and is cut down to its quarter: 0 gives 1, 4500 still
    // gives 1, 9000 gives 2 and 31500 gives 4. The remainder folds 36000 back to 1.
    return static_cast<int32_t>(pov / 9000 % 4) + 1;
}

int32_t button_down(int32_t button)
{
    // A number outside 0..31 reads as not pressed. A pressed button returns 0x80, not 1.
    if (button < 0 || button >= 32)
        return 0;
    return joystick_state.buttons[button] & 0x80;
}

int32_t joystick_has_POV_hat() { return has_POV_hat; }
int32_t joystick_has_3rd_axis() { return has_3rd_axis; }
int32_t joystick_has_4th_axis() { return has_4th_axis; }
int32_t num_joystick_axes() { return num_axes; }
int32_t num_joystick_buttons() { return num_buttons; }

void get_joystick_capabilities()
{
    num_axes = platform::joystick_axis_count();
    num_buttons = platform::joystick_button_count();
}

int set_joystick_axes_ranges()
{
    platform::set_joystick_axis_range(0, -1000, 1000);
    platform::set_joystick_axis_range(1, -1000, 1000);
    if (has_4th_axis)
        platform::set_joystick_axis_range(3, -1000, 1000);
    if (has_3rd_axis)
        platform::set_joystick_axis_range(2, 0, 1000);
    set_dead_zones(1000);
    return 1;
}

void set_dead_zones(int32_t dead_zone)
{
    platform::set_joystick_dead_zone(dead_zone);
}

void initiate_dinput_mouse()
{
    // One device and one exit registration, until shutdown_dinput_mouse clears the flag.
    if (mouse_device)
        return;
    if (!platform::open_mouse())
        debug_log_fatal_long("Couldn't create mouse device!", "\\library\\system\\dinput", 489);
    store_flag(mouse_device, 1);
    register_exit(shutdown_dinput_mouse);
}

void dinput_acquire_mouse()
{
    platform::acquire_mouse();
}

void update_dinput_mouse()
{
    platform::mouse_state s;
    platform::read_mouse(&s);
    dinput_mouse_state.lX = s.dx;
    dinput_mouse_state.lY = s.dy;
    dinput_mouse_state.lZ = s.dz;
    std::memcpy(dinput_mouse_state.buttons, s.buttons, sizeof s.buttons);
}

int32_t dinput_getmousedeltax() { return dinput_mouse_state.lX; }
int32_t dinput_getmousedeltay() { return dinput_mouse_state.lY; }

int32_t dinput_getmousedeltaz()
{
    // Reading the wheel consumes it: a second call before the next update returns 0, while the x
    // and y getters repeat their value.
    int32_t z = dinput_mouse_state.lZ;
    dinput_mouse_state.lZ = 0;
    return z;
}

int32_t dinput_getmousebutton1() { return dinput_mouse_state.buttons[0] ? 1 : 0; }
int32_t dinput_getmousebutton2() { return dinput_mouse_state.buttons[1] ? 1 : 0; }
int32_t dinput_getmousebutton3() { return dinput_mouse_state.buttons[2] ? 1 : 0; }
int32_t dinput_getmousebutton4() { return dinput_mouse_state.buttons[3] ? 1 : 0; }

void shutdown_dinput_mouse()
{
    platform::close_mouse();
    store_flag(mouse_device, 0);
}

void reset_dinput_mouse()
{
    std::memset(&dinput_mouse_state, 0, sizeof dinput_mouse_state);
}

} // namespace skarn
