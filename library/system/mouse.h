// library/system/mouse.h
#pragma once
#include <cstdint>

namespace skarn {

// The pointer's position in display pixels, moved by mouse movements, and its buttons
// (bit 0 left, bit 1 right).
extern int32_t emulated_mouse_x, emulated_mouse_y, emulated_mouse_button;
extern int32_t windows_mouse_pos_x, windows_mouse_pos_y;
extern int32_t mouse_clipped, mouse_clipped_posx, mouse_clipped_posy;

using mouse_notify = void (*)(int32_t dx, int32_t dy, int32_t buttons);
void set_mouse_notify_function(mouse_notify notify);

// One mouse notification, on the window thread: moves the pointer inside its limits and posts
// a move or button event.
void windows_mouse_move(int32_t dx, int32_t dy);
void set_mouse_position(int32_t x, int32_t y);
void set_mouse_area(int32_t x_min, int32_t y_min, int32_t x_max, int32_t y_max);
void reset_mouse_area();
void windows_mouse_off();

} // namespace skarn
