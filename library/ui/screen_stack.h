// library/ui/screen_stack.h
#pragma once
#include <cstdint>

namespace skarn {

struct ui_object;

// The menu screens (top-level objects, children of the root) in the order the player reached
// them, bottom first; exactly one of the root's children is shown at a time.
constexpr int32_t max_screen_stack = 32;
extern ui_object* screen_stack[max_screen_stack];
extern int32_t screen_stack_pointer;    // entries in use

// Shows the screen and records it; a screen already on the stack is returned to, dropping
// those above it, and one past the 32nd is shown without being recorded. Returns once every
// other thread has nothing left to do, so the screen has been painted.
void push_screen(ui_object* screen);
// The same with the other threads held off while the screens change, without the wait.
void push_screen_dark(ui_object* screen);
// Back to the screen below the top one; with one entry or none the stack and the screen shown
// stay as they are.
void pop_screen();
void pop_screen_dark();

// The screens change without a fade.
void fade_in();
void fade_out();

} // namespace skarn
