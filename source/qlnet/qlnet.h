// source/qlnet/qlnet.h
#pragma once
#include <cstdint>

namespace skarn {

// The network game as the flight sees it.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
// The kind of network game: 0 none, 3 co-operative single mission, 4 co-operative mission
// joined, 5 deathmatch, 6 capture the flag, 10 command game.
extern int32_t qlnet_game;
extern int32_t i_am_server;             // 1 on the machine that created the session
extern int32_t qln_reason_for_quit;     // 2 ended by the server, 4 left silently
// The session's settings: word 0 is 0 when the host switched crashes off, word 1 infinite weapons.
extern int32_t qln_game_prefs[7];
extern int32_t debug_clock;
// The session's players: id (0 a free entry), the number of the drone each flies (-1 none) and
// the player's name (not NUL-terminated when it fills the field).
struct qln_player_entry {
    int32_t id;
    int32_t drone_number;
    char name[20];
};
constexpr int32_t qln_players = 24;
extern qln_player_entry qln_player_list[qln_players];
extern int32_t local_player_id;
struct drone_record;
// The drone of that number in the mission; none while no session runs.
drone_record* qln_get_drone_numbered(int32_t number);
// The session number of the drone a remote player flies, -1 for any other; -1 while no session
// runs.
int32_t qln_get_number_from_drone(const drone_record* drone);

// The damage multiplier of deathmatch games; 1 until the session's rules set it.
extern int32_t qln_deathmatch_damage_modifier;
int32_t qln_get_deathmatch_damage_modifier();
// This frame's lists of kills for the other players: a destroyed mobile object by its number in
// its task and the task's identifier, a destroyed ground object by its position, each with the
// destroyer's side code. Until packets are sent each notes its call with its values.
void qln_add_to_kills_list(int32_t drone_number, int32_t task_id, int32_t destroyer_side);
void qln_add_to_gobs_list(int32_t x, int32_t y, int32_t destroyer_side);
// The "killed by" packet naming the player whose drone killed this machine's player.
void qln_send_game_user_killed(int32_t killer_id);

int32_t qln_message_being_written();    // 1 while a chat line is typed
void add_qln_message(const char* text); // a chat line shown for 6 s
// Prints a text on the cockpit screen at pixel (x, y) in the current font.
// A test flag of the network game: the 2D cockpit draws nothing over the world. Never set here.
extern int32_t we_are_walking_in_the_air;
void qln_print_hud_text(const char* text, int32_t x, int32_t y, int32_t colour);
void qln_init_messages();
void qln_process_message();
void qln_check_network();
void qln_display_chat_stuff();
void qln_process_deathmatch_game();
void qln_register_qln_chat_keys();
void qln_send_game_quit();
// A round the player fired, for the other players.
struct weapon_round;
void qln_send_game_player_fired_weapon(weapon_round* round);
void qln_send_game_user_crashed();
void qln_start_game();
void qln_end_game();
void qln_set_deathmatch_atmospherics();
// Puts the player's aircraft back into a network game after its crash view.
void qln_restart_user_drone();
// The mission loader hands over the path of every world file it loads; the server of a
// network game keeps the file to send it to the others.
void qln_mission_load_mission_to_send(const char* path);

} // namespace skarn
