// library/system/dinput.h
#pragma once
#include <cstdint>

namespace skarn {

extern int32_t have_joystick, has_3rd_axis, has_4th_axis, has_POV_hat;
extern int32_t num_axes, num_buttons;
extern double unity_x, unity_y, unity_3rd_axis, unity_4th_axis;

// The joystick state of the last poll, laid out as the input layer reads it.
struct dijoystate {
    int32_t lX, lY, lZ, lRx, lRy, lRz;
    int32_t slider[2];
    uint32_t pov[4];
    uint8_t buttons[32];
};
static_assert(sizeof(dijoystate) == 80);
extern dijoystate joystick_state;

// The mouse state of the last read: movement, wheel, four buttons.
struct dimousestate {
    int32_t lX, lY, lZ;
    uint8_t buttons[4];
};
static_assert(sizeof(dimousestate) == 16);
extern dimousestate dinput_mouse_state;
extern int32_t mouse_device;        // 1 once the mouse device exists

int initialise_joysticks();         // 1 when a joystick was acquired
void shutdown_joysticks();
int read_joystick_device();         // 1 when read, 0 when the device was lost
double get_x_axis();
double get_y_axis();
double get_3rd_axis();
double get_4th_axis();
int32_t get_hat_direction();        // 0 centred, 1 forward, 2 right, 3 back, 4 left
int32_t button_down(int32_t button);
int32_t joystick_has_POV_hat();
int32_t joystick_has_3rd_axis();
int32_t joystick_has_4th_axis();
int32_t num_joystick_axes();
int32_t num_joystick_buttons();
void get_joystick_capabilities();
int set_joystick_axes_ranges();
void set_dead_zones(int32_t dead_zone);

void initiate_dinput_mouse();
void dinput_acquire_mouse();
void update_dinput_mouse();
int32_t dinput_getmousedeltax();
int32_t dinput_getmousedeltay();
int32_t dinput_getmousedeltaz();
int32_t dinput_getmousebutton1();
int32_t dinput_getmousebutton2();
int32_t dinput_getmousebutton3();
int32_t dinput_getmousebutton4();
void shutdown_dinput_mouse();
void reset_dinput_mouse();

} // namespace skarn
