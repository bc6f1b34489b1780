// source/menus/missions/missfile.h
#pragma once
#include <cstdint>

namespace skarn {

struct mission_record;

// ---- Tags ---------------------------------------------------------------------------------------
// A mission's three files (.txt texts, .mis header, .dta world) share one line format: a line
// ":Name" sets the tag in force and the value lines after it belong to that tag. Names match
// without regard to case; writers spell them in mixed case (":Game Flow").

struct tag_string {
    int32_t id;
    const char* name;
};
constexpr int32_t number_of_tags = 167;
// Ids 0 to 166 in order, ended by {-1, none}.
extern const tag_string tag_strings[number_of_tags + 1];

enum mission_tag : int32_t {
    tag_unknown = 0,
    tag_eof = 1,
    tag_title = 2,
    tag_description = 3,
    tag_briefing = 4,
    tag_para = 5,
    tag_hit_x = 6,
    tag_hit_y = 7,
    tag_hit_z = 8,
    tag_miss_x = 9,
    tag_miss_y = 10,
    tag_miss_z = 11,
    tag_hit_extra = 12,
    tag_hit_keep = 13,
    tag_outstanding = 14,
    tag_success = 15,
    tag_failure = 16,
    tag_game_flow = 17,
    tag_war_zone = 18,
    tag_campaign_level = 19,
    tag_mission_type = 20,
    tag_user_squadron = 21,
    tag_random_seed = 22,
    tag_fixed_mission = 23,
    tag_mission_template = 153,
};

// The tag in force in the reader running; each reader sets it to 0 before a file.
extern int32_t current_tag;

// Upper-cases a tag name in place and cuts its trailing blanks.
void clean_up(char* text);
// Takes a tag line with its colon (changed in place); the tag id, or 0 for an unknown name.
int32_t get_tag(char* line);

// ---- Lines --------------------------------------------------------------------------------------

using mission_line_callback = void (*)(char* line, mission_record* mission);

// Splits the buffer (size bytes, changed in place; one byte more must be there for the
// terminator) into lines and calls back for each in file order: a line feed ends a line, a
// tab reads as a blank, a carriage return ends the line's text, empty lines are skipped, and a
// last line that no line feed ends is ignored. Stops after an EOF tag line (the callback sets
// current_tag) and after a fault of a user file.
void fragment_into_lines(char* buffer, int32_t size, mission_line_callback callback,
                         mission_record* mission);

// ---- The file being read ------------------------------------------------------------------------
// A fault in a file the program ships (found under the read-only data folder) is fatal. A
// user's file (logs, the pilot's missions, planner saves, a file received over the network)
// never ends the program: its first fault is kept here, the rest of the file is not read and
// the caller refuses the file whole.

struct mission_file_state {
    char name[100];
    int32_t shipped;        // 1: found under the read-only data folder
    int32_t line;           // of the line being handled, from 1
    int32_t fault_line;     // 0 while the file is sound
    char fault[200];
};
extern mission_file_state mission_file;

void begin_mission_file(const char* name, int32_t shipped);
// A value line under a tag its reader does not take: fatal "Tag Not Defined %d".
void tag_not_defined(int32_t tag);
// A value line that does not hold what its tag asks for: fatal "Bad line %d of %s: %s".
void bad_mission_line(const char* line);
// Any other fault of the file, with the fatal text of a shipped file.
void mission_file_fault(const char* text);
// Logs and traces the kept fault, naming the file and the line; the file is refused.
void report_refused_mission_file();

// Reads the whole file (after file_exists) into a new block with a terminator after its
// size bytes; shipped tells where it was found. None (the fault kept or fatal, by where the
// file lies) when it cannot be read whole.
char* load_mission_file(const char* name, int32_t* size, const char* fault_text);

// ---- Names and folders --------------------------------------------------------------------------
// A mission's base name (a new 10-byte heap string the caller frees): the war-zone word, the
// kind's letter and the number. Kinds are game flows, with the campaign and command state
// kinds 11 to 14; kinds 2 and 3 take their letter from mission_sub_type.
char* create_mission_name(int32_t war_zone, int32_t kind, int32_t number);
// The language folder of product_language, then the base name (a new 20-byte heap string);
// only for the .txt files of missdata\.
char* create_mission_name_with_language_path(int32_t war_zone, int32_t kind, int32_t number);
// "usa\", "french\", "german\", "spanish\", "italian\" for languages 2 to 6, else "".
const char* mission_language_folder();

extern const char mission_data_folder[];       // "missdata\"
extern const char mission_log_folder[];        // "log\"
extern const char mission_cache_name[];        // "missions.blk"
// "log\log%02d\" of a pilot's save-file number.
void get_log_mission_folder(char* buffer, int32_t size, int32_t save_file_number);

// missions.blk: records {int32 number, int32 .txt length, the .txt text, int32 .mis length,
// the .mis text}, little-endian, ended by an int32 -1.
constexpr int32_t mission_block_end = -1;

} // namespace skarn
