// source/menus/missions/command.h
#pragma once
#include <cstdint>

namespace skarn {

struct task_record;

// The number of the campaign state's files in the pilot's log folder.
extern int32_t save_campaign_mission_number;

// ---- The command game's random numbers -----------------------------------------------------------
// Its own generator: x = x * 1103515245 + 12345, each draw (x >> 16) & 0x7FFF.

extern uint32_t command_random_number_seed;
void seed_command_random_number(uint32_t seed);
// Seeds from fast_clock.
void seed_command_random_number_from_clock();
int32_t command_random_number();

// ---- Random forces of quick-start and training missions ---------------------------------------------
// From the first task on: the command generator is seeded from the clock; each task whose random
// percentage is not 100 is destroyed when its percentage is below a draw % 100; in each kept task
// each drone whose random-drone percentage is not 100 is drawn the same way. A drone without a
// formation that fails is destroyed; for a formation, the drone and then each member (drawn with
// the leader's percentage) that fails gets its bit in the destroyed status (bit 0 the drone, bit
// n member n), and is removed when the flight starts.
void select_random_tasks_in_qs_or_training_mission(task_record* first_task);
// The same draw without seeding, for a caller that has seeded the generator.
void draw_random_tasks_and_drones(task_record* first_task);

// ---- What a mission gives the debriefing of a command game --------------------------------------------
// The win, draw or lose configuration; the debrief logic comes with the command game.

struct debrief_configuration_record {
    int32_t key_sectors[16];            // eight x, y pairs
    int32_t key_task[2];                // allied, enemy
    int32_t key_installation[2];
    int32_t max_missions[2];
    int32_t max_time[2];
    int32_t max_flying_time[2];
    int32_t intelligence_min_values[30];    // 15 a side
    char* logic_strings[4];             // side 1, side 2, intelligence side 1, side 2; heap copies
};
extern debrief_configuration_record debrief_configuration;
// Replaces logic string 1-4 with a heap copy of the text; other numbers are ignored.
void set_debrief_logic_string(int32_t number, const char* text);
// Frees the strings and zeroes the values.
void initialise_debrief_configuration();

// ---- Interceptor planning ---------------------------------------------------------------------------
// Stand-ins until the command game's interceptor planning is built: each notes its call.
void destroy_all_interceptor_sector_records();
void calculate_user_squadron_carrier_take_off_delays(task_record* first_task);

} // namespace skarn
