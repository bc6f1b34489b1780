// source/startup.h
#pragma once
#include <cstdint>

namespace skarn {

// The program's language, a fixed product setting: 1 and 2 English, 3 French, 4 German,
// 5 Spanish, 6 Italian.
extern int32_t product_language;

// Builds the front end once at start-up: the menu objects, the logs, the debriefing and the
// control type, with the arrow pointer and the menu font.
void setup_menus();
// The quit sequence: the wait pointer, then no pointer.
void goodbye_sequence();
// The one orderly exit: the window thread closes the window, runs the exit handlers and ends
// the program with code 0. Does not return.
[[noreturn]] void morv_exit();
// The Ctrl+Q handler the start-up binds: the exit.
int32_t morv_exit_key(int32_t key_code);

} // namespace skarn
