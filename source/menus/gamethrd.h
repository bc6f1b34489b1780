// source/menus/gamethrd.h
#pragma once
#include <cstdint>

namespace skarn {

struct screen_record;
struct waypoint_record;

// ---- The flight thread ---------------------------------------------------------------------------
// A flight is the logical thread "Game Thread": it runs under forbid from its start to its
// hand-over, so no other logical thread runs during the flight.
constexpr uint32_t game_thread_stack_size = 0x80000;

extern int32_t game_thread_active;      // 1 while a flight thread runs
extern int32_t runway_destroyed;        // 1 unless the route attacks a runway not yet destroyed
extern int32_t runway_damage;
// Where the route starts, from do_dataxchg: world position and binary angles.
extern int32_t start_x, start_y, start_z;
extern uint32_t start_heading, start_pitch, start_roll;
extern screen_record* work_screen;      // the cockpit-sized software screen of the flight

void do_takeoff();                      // starts the flight thread and returns at once
void game_thread();
void initialise_game();
void deinitialise_game();
void do_dataxchg();                     // the start position from the player's route
// 1 when a waypoint of the list is a target on a runway.
int32_t is_a_runway_destruction_mission(const waypoint_record* first_waypoint);
void register_help_keys();
int32_t do_help_in_game(int32_t key_code);

// ---- The die flag ------------------------------------------------------------------------------
// How the flight ends: 0 running, 1 quit, 2 collision, 3 ground crash, 4 killed by a weapon,
// 5-8 end without a crash, 9 recorded only, 10 and 11 crash view, 12 crash onto water. The
// first code accepted in a flight stays; codes above 12 are ignored.
extern int32_t die_flag;
extern int32_t collision_object;        // what the player hit or was killed by
void set_die_flag(int32_t code);
void initialise_die_flag();

// ---- The loading dots ----------------------------------------------------------------------------
// While a flight loads, the timer's hook draws a new dot every 30 ticks at (380, 49) of the front
// buffer, going through the six pictures in turn.
constexpr int32_t loading_dot_count = 6;
constexpr int32_t loading_dot_x = 380, loading_dot_y = 49;
constexpr int32_t loading_dot_width = 43, loading_dot_height = 8;
constexpr int32_t loading_dot_period = 30;
void load_loading_dots();               // the six pictures; a missing one stays null and is skipped
void start_loading_dots();              // installs the hook
void stop_loading_dots();               // removes the hook, waiting for a running one, and frees the dots
void cbtest();                          // the hook: one timer tick of the animation

} // namespace skarn
