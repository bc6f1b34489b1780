// source/qlnet/qlnet.cpp
#include "source/qlnet/qlnet.h"

#include <cstdio>

#include "source/calllog.h"
#include "library/graphics/font.h"

namespace skarn {

// Holds the network game's shared variables and records the calls the rest of the program makes to
// it. Most functions only hand their name to note_call, some with a text or their values formatted
// as text; no packet is sent or read here. The exceptions are qln_print_hud_text, which really
// draws, and the few queries, which return fixed answers or the damage modifier.
int32_t qlnet_game;
int32_t i_am_server;
int32_t qln_reason_for_quit;
int32_t qln_game_prefs[7];
int32_t debug_clock;

int32_t qln_message_being_written() { return 0; }

void add_qln_message(const char* text) { note_call("add_qln_message", text); }

void qln_mission_load_mission_to_send(const char* path) { note_call("qln_mission_load_mission_to_send", path); }

void qln_print_hud_text(const char* text, int32_t x, int32_t y, int32_t colour)
{
    // print_text_string takes only the text, so position and colour go through shared text state
    // first and stay changed afterwards.
    text_x_position = x;
    text_y_position = y;
    set_text_colour(colour);
    print_text_string(text);
}

void qln_init_messages() { note_call("qln_init_messages"); }
void qln_process_message() { note_call("qln_process_message"); }
void qln_check_network() { note_call("qln_check_network"); }
void qln_display_chat_stuff() { note_call("qln_display_chat_stuff"); }
void qln_process_deathmatch_game() { note_call("qln_process_deathmatch_game"); }
void qln_register_qln_chat_keys() { note_call("qln_register_qln_chat_keys"); }
void qln_send_game_quit() { note_call("qln_send_game_quit"); }
void qln_send_game_player_fired_weapon(weapon_round*) { note_call("qln_send_game_player_fired_weapon"); }
void qln_send_game_user_crashed() { note_call("qln_send_game_user_crashed"); }
void qln_start_game() { note_call("qln_start_game"); }
void qln_end_game() { note_call("qln_end_game"); }
void qln_set_deathmatch_atmospherics() { note_call("qln_set_deathmatch_atmospherics"); }

qln_player_entry qln_player_list[qln_players];
int32_t local_player_id;
// Null for every number, so a caller must test the result before using it.
drone_record* qln_get_drone_numbered(int32_t) { return nullptr; }
int32_t qln_get_number_from_drone(const drone_record*) { return -1; }

// As a multiplier, 1 leaves damage unchanged.
int32_t qln_deathmatch_damage_modifier = 1;
int32_t qln_get_deathmatch_damage_modifier() { return qln_deathmatch_damage_modifier; }

static void note_values(const char* name, int32_t a, int32_t b, int32_t c)
{
    // Three values of at most 11 characters, two spaces and the terminator need 36 bytes, so
    // nothing is cut off.
    char values[48];
    std::snprintf(values, sizeof values, "%d %d %d", a, b, c);
    note_call(name, values);
}

void qln_add_to_kills_list(int32_t drone_number, int32_t task_id, int32_t destroyer_side)
{
    note_values("qln_add_to_kills_list", drone_number, task_id, destroyer_side);
}

void qln_add_to_gobs_list(int32_t x, int32_t y, int32_t destroyer_side)
{
    note_values("qln_add_to_gobs_list", x, y, destroyer_side);
}

void qln_send_game_user_killed(int32_t killer_id)
{
    // The longest value, -2147483648, needs 12 bytes with its terminator.
    char value[16];
    std::snprintf(value, sizeof value, "%d", killer_id);
    note_call("qln_send_game_user_killed", value);
}

} // namespace skarn
