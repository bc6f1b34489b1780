// platform/joystick.h
#pragma once
#include <cstdint>

union SDL_Event;

namespace platform {

// The state of the first attached joystick, read as the game's input layer expects it: axes
// in the ranges set per axis (after the device-wide dead zone), the hat in hundredths of a
// degree (0xFFFFFFFF centred), buttons with bit 0x80 while pressed.
struct joystick_state {
    int32_t axis[4];        // x, y, throttle, rudder
    uint32_t pov;
    uint8_t buttons[32];
};

int open_joystick();                       // 1 when a joystick is open
void close_joystick();
int joystick_axis_count();
int joystick_button_count();
int joystick_hat_count();
void set_joystick_axis_range(int axis, int32_t minimum, int32_t maximum);
void set_joystick_dead_zone(int32_t dead_zone);   // 0 .. 10000 of each axis's half travel
int read_joystick(joystick_state* state);  // 1 when read, 0 when no joystick is attached

// Maps a raw SDL axis value through the dead zone to the range.
int32_t map_joystick_axis(int32_t raw, int32_t dead_zone, int32_t minimum, int32_t maximum);
uint32_t hat_to_pov(uint8_t sdl_hat);

// Window thread: notes joysticks plugged in or out; true when it took the event.
bool translate_joystick_event(const SDL_Event& event);

} // namespace platform
