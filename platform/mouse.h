// platform/mouse.h
#pragma once
#include <cstdint>

union SDL_Event;

namespace platform {

// The system mouse as a device of movements: SDL's relative mode by default (the system pointer
// is captured and hidden), or plain movements of the system pointer when relative mode is off.
void set_mouse_relative(bool relative);   // before open_mouse
int open_mouse();                         // 1 when the device exists
void close_mouse();
bool mouse_open();
void acquire_mouse();                     // takes the pointer again (on activation)

// Called on the window thread after every mouse movement or button change, so that no change
// is ever merged with the next; it reads the state with read_mouse.
void set_mouse_notification(void (*notify)());

// Movement since the last read (mickeys), wheel steps, and the buttons now (0x80 = pressed).
struct mouse_state {
    int32_t dx, dy, dz;
    uint8_t buttons[4];
};
void read_mouse(mouse_state* state);

// Window thread: true when it took the event.
bool translate_mouse_event(const SDL_Event& event);

} // namespace platform
