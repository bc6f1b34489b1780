// source/gameloop.h
#pragma once
#include <cstdint>

#include "library/system/event.h"
#include "library/system/timer.h"   // game_clock_time

namespace skarn {

// ---- Timing ----------------------------------------------------------------------------------
// game_clock_time counts 1/200 s from the loop's start (0 through the zero-time frames).
extern double frame_time;           // the frame's length in seconds
extern int32_t frame_ticks;         // the same in clock units
extern int32_t delta_time;          // frame_time x 0x7FFFFFFF, truncated: one second is 0x7FFFFFFF
extern double frame_rate;           // 1 / frame_time; 5.0 in zero-time frames
extern double average_frame_rate;   // num_frames x 200 / game_clock_time; 0 while the clock is 0
extern int32_t num_frames;          // frames of both kinds since the loop's start
extern int32_t frame;               // drawn frames of this flight
extern int32_t accelerated_time;    // 1, 2, 4 or 8, the player's choice
extern int32_t acceleration;        // simulation steps this frame, copied from accelerated_time
extern int32_t quick_frame;         // the step within the frame, 0 .. acceleration - 1
extern int32_t advance_frames;      // zero-time frames beyond the first three

// ---- Loop control and display ------------------------------------------------------------------
extern int32_t game_loop_active;        // the loop runs while set
extern int32_t game_loop_really_active; // 1 while game_loop is inside its loop
extern int32_t game_paused;             // paused frames; only with pause_cheat
extern int32_t pause_cheat;             // build switch, 0: the pause freezes in its key handler
extern int32_t prompt_for_game_quit;    // the quit question is due
extern int32_t quit_confirm_key, quit_deny_key;
extern int32_t draw_frame;              // 0 skips the next flip
extern int32_t fps_counter;             // show the measured frame rate
extern int32_t res_change, res_x, res_y, res_bp;    // a display-mode change due after the flip
extern int32_t game_mode;               // 0 in this game
extern int32_t connection_mode;         // non-zero in a networked game; 0 in this game
extern int32_t product_number;          // the game data's product; 0 in this game
extern int32_t following_mate;
// 1 while the flight model does not fly the aircraft: the waypoint keys do nothing.
extern int32_t control_mode;

// Per-flight counters, reset at the loop's start.
extern int32_t number_of_humans_boarded;
extern int32_t number_of_humans_deployed;
extern int32_t recon_reached_count;
extern int32_t do_not_exceed_map_sector_scan;

// ---- The loop ----------------------------------------------------------------------------------
void game_loop();                   // runs the flight until game_loop_active is 0
void preamble();                    // the timing of a normal frame
void unamble();                     // the timing of a zero-time frame
void update_time();                 // the clock's advance by one step
void process_game_mode();           // one simulation step of the drones
void process_events();              // the frame's key events
void do_control_input();
void check_for_quit_game();         // the quit question, when prompt_for_game_quit is set
void display_paused_graphics();
void play_pilot_start_sound();
int32_t check_for_user_abort();     // 1 while Ctrl+Esc, Ctrl+Q or Alt+X is held

// ---- Keys --------------------------------------------------------------------------------------
constexpr int32_t key_escape = 0x01, key_tab = 0x0F, key_q = 0x10, key_y = 0x15, key_o = 0x18, key_p = 0x19,
                  key_j = 0x24, key_backslash = 0x2B, key_x = 0x2D, key_n = 0x31, key_space = 0x39;
void initialise_keys();             // every key of the flight, into the flight's key layer
void register_game_loop_keys();
void register_pause_keys();
int32_t quit_game_loop(int32_t key_code);
int32_t change_accelerated_time(int32_t key_code);
int32_t game_pause(int32_t key_code);
void multi_player_quit_game();

// ---- Test hook ---------------------------------------------------------------------------------
// Called at each frame's top, after each frame's flip, and in the blocking waits (pause, quit
// question) whenever the event queue is empty, before the 1 ms sleep.
enum game_loop_hook_point : int32_t { hook_frame_start, hook_frame_end, hook_wait };
using game_loop_hook_function = void (*)(game_loop_hook_point point);
extern game_loop_hook_function game_loop_hook;

} // namespace skarn
