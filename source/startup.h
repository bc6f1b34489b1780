// source/startup.h
#pragma once
#include <cstdint>

namespace skarn {

// Builds the front end once at start-up: the menu objects, the logs, the debriefing and the
// control type, with the arrow pointer and the menu font.
void setup_menus();
// The one orderly exit: the window thread closes the window, runs the exit handlers and ends
// the program with code 0. Does not return.
[[noreturn]] void morv_exit();
// The Ctrl+Q handler the start-up binds: the exit.
int32_t morv_exit_key(int32_t key_code);
void bind_exit_key();       // Ctrl+Q: morv_exit_key

// The start-up: platform, preferences, display, intro, the loading screen while every table and
// data file is loaded, the menus and the main screen, then the application thread ends. Each
// of its 16 steps leaves a trace line ("start-up step N: ..."). Declared with the library's
// start (library/system/start2.h).

// The loading screen: the picture "menuscrn\ql.bmp" fading in over 800 timer ticks, with the
// globe (picture 00 under each of 01-19 in turn, pure blue transparent) turning at (258, 128),
// one frame every 10 ticks, drawn straight into the back buffer by the timer's callback.
constexpr int32_t globe_frames = 20;
constexpr int32_t globe_x = 258, globe_y = 128;
constexpr int32_t globe_frame_ticks = 10;
constexpr float loading_fade_step = 0.00125f;
extern uint8_t* globe[globe_frames];    // 24-bit pictures, from start-up until the screen ends
void initialise_loading_screen();       // a missing picture: "Couldn't open loading screen"
void display_loading_screen();
void loading_screen_callback();
void terminate_loading_screen();        // full brightness at once
float get_loading_fade_level();

// The file layer's loading bar, which the start-up switches off.
extern int32_t global_use_loading_bar;
extern int32_t global_number_of_files_read_in;
extern int32_t global_number_of_files_which_are_going_to_be_read;

// Reads the environment variable and splits a copy of it into words; no further effect.
void process_environment_variable(const char* name);

// The build's language: 1 and 2 English, 3 French, 4 German, 5 Spanish, 6 Italian, 7 Japanese.
extern int32_t product_language;
// The game core's text of that number (0-4) in the build's language; "" for a number or a
// language outside the table.
const char* get_locale_string(int32_t text);

} // namespace skarn
