// source/menus/debugkeys.h
#pragma once
#include <cstdint>

namespace skarn {

// The development aids that stay in the flight: the frame-rate line, the watched drone, the
// screen-shot key and the keys that move the external camera from drone to drone.
extern int32_t display_frame_rate;      // draw the frame-rate line; off at every flight start
extern int32_t watch_task, watch_drone; // task and number of a drone to watch; 0

void initialise_debug_information();
void display_debug_information();
// Alt+Backspace a screen shot, F12 and Ctrl+F12 the next and the previous drone's view.
void register_debug_keys();
int32_t screen_shot(int32_t key_code);
void breakout();

} // namespace skarn
