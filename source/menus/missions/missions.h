// source/menus/missions/missions.h
#pragma once
#include <cstdint>

namespace skarn {

struct pilot_log;

// ---- The library ----------------------------------------------------------------------------------
// Every mission the program knows: the shipped missions of all war zones and game flows, and
// the records the campaign, the command game and the network game make for their own state.
// A record holds the mission's texts (its .txt) and header (its .mis); its world (.dta) is
// loaded only when the mission is flown or planned.

struct mission_record {
    mission_record* next;
    mission_record* prev;
    int32_t number;
    int32_t reserved_word;          // always 0
    void* reserved_block;           // none; freed with the record when set
    char* title;
    char* description;              // PARA as a line feed
    char* briefing;                 // lines joined with line feeds: the briefing script
    char* raw_title;                // the .txt's raw blocks, written back as they were read
    char* raw_description;
    char* hit_x;
    char* hit_y;
    char* hit_z;
    char* miss_x;
    char* miss_y;
    char* miss_z;
    char* hit_extra;
    char* hit_keep;
    char* outstanding;              // the debriefing's result texts
    char* success;
    char* failure;
    int32_t game_flow;
    int32_t war_zone;               // 1-4
    int32_t campaign_level;
    int32_t sub_type;               // training type 1-4 or single-mission type 1-6
    int32_t user_squadron;          // 1-4, 0 none chosen
    int32_t template_number;
    int32_t random_seed;
    int32_t fixed_flag;             // 1 shipped (missdata\), 0 the pilot's (log\)
};

extern mission_record* first_mission;       // create_mission pushes at the head

// The five filters (0 = any).
extern int32_t mission_warzone_filter;
extern int32_t mission_gameflow_filter;
extern int32_t mission_training_filter;
extern int32_t single_mission_filter;
extern int32_t mission_gameflow_level_filter;

constexpr int32_t max_training_missions = 300;
extern int32_t training_mission[max_training_missions];    // 1: a training mission of that number
extern char* mission_data_file;                            // the cache read at start-up

// ---- Mission state shared by the mission files, the debriefing and the campaign ----------------

extern int32_t mission_sub_type;            // also the sub type of the file names
extern int32_t current_mission_number;      // of the .dta loaded last (0 quick start, network)
extern int32_t mission_failure_count;
extern int32_t mission_success_count;
extern int32_t mission_outstanding_count;
extern int32_t mission_humans_loaded_count;
extern int32_t mission_humans_deployed_count;
extern int32_t mission_number;              // a campaign or command game's turn counter
extern int32_t mission_played;
extern int32_t total_mission_time;          // game-clock ticks
extern int32_t total_flying_time;
extern int32_t cloaking_mission;
extern int32_t cloaking_x;
extern int32_t cloaking_y;
extern int32_t cloaking_z;
extern int32_t landing_x;
extern int32_t landing_y;
extern int32_t mission_recon_target_count;
// 1: CARRIER DRONE DATA lines load the carrier deck slot by slot; 0: the carrier drone is only
// marked (formation type 164) and its deck is built at take-off.
extern int32_t carrier_loading_flag;
extern int32_t fixed_or_random_single_missions_flag;
extern int32_t key_installations_flag;
extern int32_t key_tasks_flag;
extern int32_t key_bridges_flag;
extern int32_t command_loading_select;      // the part of a state a .dta load reads; 3 when not

// ---- Records and texts ----------------------------------------------------------------------------

mission_record* create_mission();
void destroy_mission(mission_record* record);

// Joins the new text onto the old (which it frees) and returns the new block: a line feed
// between them when asked for, else a blank unless the old text ends in a blank or a line feed.
char* text_concatenate(char* old_text, const char* new_text, int with_line_feed);

void add_mission_title(mission_record* record, const char* line);
void add_mission_description(mission_record* record, const char* line);   // none: a line feed
void add_mission_briefing(mission_record* record, const char* line);
void add_mission_outstanding(mission_record* record, const char* line);
void add_mission_success(mission_record* record, const char* line);
void add_mission_failure(mission_record* record, const char* line);
void add_mission_hit_extra_targets(mission_record* record, const char* line);
void add_mission_hit_keep_objects(mission_record* record, const char* line);
void add_mission_hit_x(mission_record* record, const char* line);
void add_mission_hit_y(mission_record* record, const char* line);
void add_mission_hit_z(mission_record* record, const char* line);
void add_mission_miss_x(mission_record* record, const char* line);
void add_mission_miss_y(mission_record* record, const char* line);
void add_mission_miss_z(mission_record* record, const char* line);

void set_mission_game_flow(mission_record* record, int32_t value);
void set_mission_war_zone(mission_record* record, int32_t value);
void set_mission_campaign_level(mission_record* record, int32_t value);
void set_single_mission_sub_type(mission_record* record, int32_t value);
void set_user_squadron(mission_record* record, int32_t value);
void set_mission_template_number(mission_record* record, int32_t value);
void set_mission_random_seed(mission_record* record, int32_t value);
void set_mission_fixed_flag(mission_record* record, int32_t value);
int32_t get_mission_template_number(mission_record* record);
int32_t get_mission_random_seed(mission_record* record);
int32_t get_mission_fixed_flag(mission_record* record);
int is_training_mission(int32_t value);

// ---- Filters and walking --------------------------------------------------------------------------

void reset_mission_filter();        // all but the campaign-level filter
void filter_missions_on_warzone(int32_t zone);
void filter_missions_on_quickstart_missions();
void filter_missions_on_training_missions(int32_t type);
void filter_missions_on_single_missions(int32_t type);
void filter_missions_on_campaign_missions();
void filter_missions_on_multi_player_death_match();
void filter_missions_on_multi_player_capture_the_flag();
void filter_missions_on_morv_v_calder_missions();
void filter_missions_on_command_single_missions();
void filter_missions_on_command_missions();
void filter_missions_on_campaign_level(int32_t level);
int32_t get_missions_warzone_filter();
int32_t get_missions_game_flow_filter();
int32_t get_missions_campaign_level_filter();

int is_mission_filtered(mission_record* record);       // 1 when the record fails the filters
mission_record* get_first_mission();
mission_record* get_next_mission(mission_record* record);
void sort_missions_on_number();
void swap_missions(mission_record* record);            // with its successor, which must exist

// ---- Loading --------------------------------------------------------------------------------------

// Fills the library at start-up: from the cache, or by scanning the file names and then
// writing the cache. first_pass 0 reads the shipped library; a negative pass first reads the
// pilot's own missions of the log.
void initialise_missions(pilot_log* log, int32_t first_pass);
// Each makes a record from the two texts and returns it; none when a user's file is refused.
mission_record* load_mission(int32_t number, const char* txt_path, const char* mis_path);
int load_mission_text(const char* path, mission_record* record);    // 1 read, 0 refused
int load_mission_brief(const char* path, mission_record* record);
mission_record* load_block_mission(int32_t number, int32_t txt_length, const char* txt_text,
                                   int32_t mis_length, const char* mis_text);
void process_raw_title_and_descripton_text(mission_record* record, const char* text,
                                           int32_t length);
// The cache of the shipped library, and the one of the log's own single missions.
void chunk_mission_text();
void chunk_single_mission_text(pilot_log* log);
// Reads a cache into the library; 1 when it was read whole, else (damaged: logged) 0 and
// nothing of it stays in the library.
int load_mission_cache(const char* name);
// Creates log\ in the user folder when it is missing; 0, or the folder's error.
int32_t setup_log_and_mission_directories();

// How the library was filled at start-up, for the trace.
extern int32_t missions_read_from_cache;

// ---- Deleting and renaming ------------------------------------------------------------------------
// File names come from the current war zone, the record's game flow and the number; a record
// numbered 0 has no files.

void delete_mission(mission_record* record);
void delete_command_mission(mission_record* record);
void delete_command_single_mission(mission_record* task_mission, mission_record* user_mission);
// 0, or the first error; a target that exists makes the rename fail.
int32_t rename_command_mission(mission_record* record, int32_t old_number, int32_t new_number);
int32_t rename_command_single_mission(mission_record* task_mission, int32_t task_old,
                                      int32_t task_new, mission_record* user_mission,
                                      int32_t user_old, int32_t user_new);
void destroy_three_command_missions();
void deinitialise_missions();
void deinitialise_all_log_single_missions();

// ---- The world of a mission ------------------------------------------------------------------------

// Clears the world before a load without tidying links: target records and installations,
// waypoints, drones and tasks, and the interceptor records.
void quick_and_dirty_mission_clearance();
// The quick-start mission of the war zone and quickstart_game_type (1 air, 2 ground): its world
// loaded and its random forces drawn. 1, or 0 when there is none or its world is refused. The
// filters stay set on the zone's quick starts.
int load_quick_start_mission();
// The network game's world: a record of number 0 and the current game flow joins the library;
// 1, or 0 when its world is refused.
int load_multi_player_mission();

} // namespace skarn
