// source/startup.h
#pragma once
#include <cstdint>

namespace skarn {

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

// The build's language: 1 and 2 English, 3 French, 4 German, 5 Spanish, 6 Italian, 7 Japanese.
extern int32_t product_language;
// The game core's text of that number (0-4) in the build's language; "" for a number or a
// language outside the table.
const char* get_locale_string(int32_t text);

} // namespace skarn
