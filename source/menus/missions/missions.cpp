// source/menus/missions/missions.cpp
#include "source/menus/missions/missions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "library/debug/debug.h"
#include "library/os/file.h"
#include "platform/files.h"
#include "platform/process.h"
#include "source/gameplay/gameplay.h"
#include "source/menus/gameflow.h"
#include "source/menus/logs/pilotlog.h"
#include "source/menus/maps/map.h"
#include "source/menus/missions/command.h"
#include "source/menus/missions/misscan.h"
#include "source/menus/missions/missdata.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/menus/maps/targets.h"
#include "source/menus/missions/missfile.h"
#include "source/startup.h"

namespace skarn {

// Keeps the library of missions as a linked list of records and loads a chosen one into the world.
// initialise_missions fills the list from a cache file when that is up to date, and otherwise
// scans the folders for possible names, parses the .txt and .mis of those it finds and writes a
// new cache. Callers set the global filters and walk the matching records with get_first_mission
// and get_next_mission; the cache writers use the same filters. The .dta world is read later,
// through load_mission_data, after the old world has been cleared.
static const char source[] = "\\source\\menus\\missions\\missions";

// Head of a doubly linked list, newest record first until it is sorted. The head's prev is null,
// and destroy_mission relies on that to know when the head must move.
mission_record* first_mission;
// In the zone and game flow filters 0 means no restriction. They are shared by everyone who walks
// the list, so code that sets them changes what later walks find until reset_mission_filter runs.
int32_t mission_warzone_filter;
int32_t mission_gameflow_filter;
int32_t mission_training_filter;
int32_t single_mission_filter;
int32_t mission_gameflow_level_filter;
// Indexed by mission number; mark_training sets an entry to 1 once a training mission has loaded,
// and initialise_missions clears them all.
int32_t training_mission[max_training_missions];
// The bytes of the last cache that loaded whole, owned here. Records made from it hold their own
// copies, so it can be replaced or freed while they live.
char* mission_data_file;

int32_t mission_sub_type;
int32_t current_mission_number;
int32_t mission_failure_count;
int32_t mission_success_count;
int32_t mission_outstanding_count;
int32_t mission_humans_loaded_count;
int32_t mission_humans_deployed_count;
int32_t mission_number;
int32_t mission_played;
int32_t total_mission_time;
int32_t total_flying_time;
int32_t cloaking_mission;
int32_t cloaking_x;
int32_t cloaking_y;
int32_t cloaking_z;
int32_t landing_x;
int32_t landing_y;
int32_t mission_recon_target_count;
int32_t carrier_loading_flag;
int32_t fixed_or_random_single_missions_flag;
int32_t key_installations_flag;
int32_t key_tasks_flag;
int32_t key_bridges_flag;
int32_t command_loading_select = 3;
int32_t missions_read_from_cache;

// ---- Records and texts ----------------------------------------------------------------------------

mission_record* create_mission()
{
    // The zero fill is relied on elsewhere: null texts tell text_concatenate to start a new one,
    // and values missing from a .mis file read as 0.
    mission_record* record = static_cast<mission_record*>(std::calloc(1, sizeof(mission_record)));
    if (!record)
        debug_log_fatal_long("Out of memory for a mission", source, __LINE__);
    // New records go in front. load_mission_cache depends on this to find and undo the records it
    // has added.
    record->next = first_mission;
    if (first_mission)
        first_mission->prev = record;
    first_mission = record;
    return record;
}

// Unlinks the record and frees it with its texts. Global pointers to it are not cleared here, so a
// caller holding one must drop it, as destroy_state_mission does.
void destroy_mission(mission_record* record)
{
    if (!record)
        return;
    // Without a previous record this is either the head, which then moves on, or a record outside
    // the list, for which the head is left alone.
    if (record->prev)
        record->prev->next = record->next;
    else if (first_mission == record)
        first_mission = record->next;
    if (record->next)
        record->next->prev = record->prev;
    // A text field added to mission_record must be added here as well, or its block is lost with
    // the record. Fields that were not filled are null, which free accepts.
    char* texts[] = {record->title,       record->description, record->briefing,
                     record->raw_title,   record->raw_description, record->hit_x,
                     record->hit_y,       record->hit_z,       record->miss_x,
                     record->miss_y,      record->miss_z,      record->hit_extra,
                     record->hit_keep,    record->outstanding, record->success,
                     record->failure};
    for (char* t : texts)
        std::free(t);
    std::free(record->reserved_block);
    std::free(record);
}

// Makes a terminated copy of a byte range that need not be terminated itself. The caller owns the
// result.
static char* copy_bytes(const char* text, size_t length)
{
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (length)
        std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

// Takes over old_text: it is freed and the joined block returned, so the caller must store the
// result in place of the old pointer. A null old_text starts a new text without a separator.
char* text_concatenate(char* old_text, const char* new_text, int with_line_feed)
{
    if (!new_text)
        new_text = "";
    size_t added = std::strlen(new_text);
    if (!old_text)
        return copy_bytes(new_text, added);
    size_t had = std::strlen(old_text);
    const char* separator = "\n";
    // Without the line feed, lines flow into one paragraph with one blank between them: "Fly" and
    // "north" give "Fly north", and so do "Fly " and "north". After a line feed nothing is put in,
    // so a new paragraph does not start with a blank.
    if (!with_line_feed)
        separator = had > 0 && (old_text[had - 1] == ' ' || old_text[had - 1] == '\n') ? "" : " ";
    size_t between = std::strlen(separator);
    char* joined = static_cast<char*>(std::malloc(had + between + added + 1));
    std::memcpy(joined, old_text, had);
    std::memcpy(joined + had, separator, between);
    // The extra byte copies the terminator of the new text.
    std::memcpy(joined + had + between, new_text, added + 1);
    std::free(old_text);
    return joined;
}

void add_mission_title(mission_record* r, const char* line) { r->title = text_concatenate(r->title, line, 0); }

// PARA: a line feed of its own, with no blank in front of it.
void add_mission_description(mission_record* r, const char* line)
{
    // A null line stands for the paragraph break. "Fly", a break and "Land" become "Fly\nLand",
    // since text_concatenate adds no blank after the line feed; two breaks in a row leave an empty
    // line.
    if (!line) {
        size_t had = r->description ? std::strlen(r->description) : 0;
        char* joined = static_cast<char*>(std::malloc(had + 2));
        if (had)
            std::memcpy(joined, r->description, had);
        joined[had] = '\n';
        joined[had + 1] = 0;
        std::free(r->description);
        r->description = joined;
        return;
    }
    r->description = text_concatenate(r->description, line, 0);
}

// Unlike its neighbours the briefing keeps the file's line breaks, so it passes 1 here.
void add_mission_briefing(mission_record* r, const char* line) { r->briefing = text_concatenate(r->briefing, line, 1); }
void add_mission_outstanding(mission_record* r, const char* line) { r->outstanding = text_concatenate(r->outstanding, line, 0); }
void add_mission_success(mission_record* r, const char* line) { r->success = text_concatenate(r->success, line, 0); }
void add_mission_failure(mission_record* r, const char* line) { r->failure = text_concatenate(r->failure, line, 0); }
void add_mission_hit_extra_targets(mission_record* r, const char* line) { r->hit_extra = text_concatenate(r->hit_extra, line, 0); }
void add_mission_hit_keep_objects(mission_record* r, const char* line) { r->hit_keep = text_concatenate(r->hit_keep, line, 0); }
void add_mission_hit_x(mission_record* r, const char* line) { r->hit_x = text_concatenate(r->hit_x, line, 0); }
void add_mission_hit_y(mission_record* r, const char* line) { r->hit_y = text_concatenate(r->hit_y, line, 0); }
void add_mission_hit_z(mission_record* r, const char* line) { r->hit_z = text_concatenate(r->hit_z, line, 0); }
void add_mission_miss_x(mission_record* r, const char* line) { r->miss_x = text_concatenate(r->miss_x, line, 0); }
void add_mission_miss_y(mission_record* r, const char* line) { r->miss_y = text_concatenate(r->miss_y, line, 0); }
void add_mission_miss_z(mission_record* r, const char* line) { r->miss_z = text_concatenate(r->miss_z, line, 0); }

// The setters share one signature because process_brief_line picks one by tag and calls it through
// a pointer.
void set_mission_game_flow(mission_record* r, int32_t value) { r->game_flow = value; }
void set_mission_war_zone(mission_record* r, int32_t value) { r->war_zone = value; }
void set_mission_campaign_level(mission_record* r, int32_t value) { r->campaign_level = value; }
void set_single_mission_sub_type(mission_record* r, int32_t value) { r->sub_type = value; }
void set_user_squadron(mission_record* r, int32_t value) { r->user_squadron = value; }
void set_mission_template_number(mission_record* r, int32_t value) { r->template_number = value; }
void set_mission_random_seed(mission_record* r, int32_t value) { r->random_seed = value; }
void set_mission_fixed_flag(mission_record* r, int32_t value) { r->fixed_flag = value; }
int32_t get_mission_template_number(mission_record* r) { return r->template_number; }
int32_t get_mission_random_seed(mission_record* r) { return r->random_seed; }
int32_t get_mission_fixed_flag(mission_record* r) { return r->fixed_flag; }

int is_training_mission(int32_t value)
{
    return value == 4 ? 1 : 0;
}

// ---- Filters and walking --------------------------------------------------------------------------

void reset_mission_filter()
{
    // The campaign level filter is not among those reset; it keeps its value and is looked at just
    // for game flow 4.
    mission_warzone_filter = 0;
    mission_gameflow_filter = 0;
    mission_training_filter = 0;
    single_mission_filter = 0;
}

void filter_missions_on_warzone(int32_t zone) { mission_warzone_filter = zone; }
void filter_missions_on_quickstart_missions() { mission_gameflow_filter = 1; }

// Both values count: a record passes when its flow is 2 and its sub type equals the one given.
// Single missions work the same way with flow 3.
void filter_missions_on_training_missions(int32_t type)
{
    mission_gameflow_filter = 2;
    mission_training_filter = type;
}

void filter_missions_on_single_missions(int32_t type)
{
    mission_gameflow_filter = 3;
    single_mission_filter = type;
}

// Also depends on the level: is_mission_filtered compares it as well, so
// filter_missions_on_campaign_level has to be set to the level wanted.
void filter_missions_on_campaign_missions() { mission_gameflow_filter = 4; }
void filter_missions_on_multi_player_death_match() { mission_gameflow_filter = 5; }
void filter_missions_on_multi_player_capture_the_flag() { mission_gameflow_filter = 6; }
void filter_missions_on_morv_v_calder_missions() { mission_gameflow_filter = 8; }
void filter_missions_on_command_single_missions() { mission_gameflow_filter = 9; }
void filter_missions_on_command_missions() { mission_gameflow_filter = 10; }
void filter_missions_on_campaign_level(int32_t level) { mission_gameflow_level_filter = level; }
int32_t get_missions_warzone_filter() { return mission_warzone_filter; }
int32_t get_missions_game_flow_filter() { return mission_gameflow_filter; }
int32_t get_missions_campaign_level_filter() { return mission_gameflow_level_filter; }

// Answers 1 for a record that is to be left out and 0 for one that passes. The zone test comes
// first and applies with any game flow, including none.
int is_mission_filtered(mission_record* record)
{
    if (mission_warzone_filter && mission_warzone_filter != record->war_zone)
        return 1;
    switch (mission_gameflow_filter) {
    case 0:
        return 0;
    case 2:
        return record->game_flow == 2 && record->sub_type == mission_training_filter ? 0 : 1;
    case 3:
        return record->game_flow == 3 && record->sub_type == single_mission_filter ? 0 : 1;
    case 4:
        return record->game_flow == 4 && record->campaign_level == mission_gameflow_level_filter ? 0 : 1;
    case 1:
    case 5:
    case 6:
    case 8:
    case 9:
    case 10:
        return record->game_flow == mission_gameflow_filter ? 0 : 1;
    // A flow without a case, such as 7, hides the whole list.
    default:
        return 1;
    }
}

// Tests the given record itself before moving on, so callers pass the first candidate. Null means
// no more records.
static mission_record* first_passing(mission_record* record)
{
    while (record && is_mission_filtered(record))
        record = record->next;
    return record;
}

mission_record* get_first_mission()
{
    return first_passing(first_mission);
}

mission_record* get_next_mission(mission_record* record)
{
    // The filters are read anew on each step, so they must not change during a walk. The record
    // must still exist too: fetch the next one before destroying it.
    return record ? first_passing(record->next) : nullptr;
}

// Exchanges the record with the one behind it, so record->next must not be null. With A, B, C and
// the record A the list becomes B, A, C, and the head moves when A was first.
void swap_missions(mission_record* record)
{
    mission_record* after = record->next;
    mission_record* before = record->prev;
    // Both neighbours were saved above because this line overwrites the link to the following
    // record.
    record->next = after->next;
    if (after->next)
        after->next->prev = record;
    after->prev = before;
    if (before)
        before->next = after;
    else
        first_mission = after;
    after->next = record;
    record->prev = after;
}

void sort_missions_on_number()
{
    // A bubble sort over the whole list, whatever the filters say. For 3, 1, 2 the first pass
    // carries 3 to the end and the second finds nothing to swap and ends it.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        mission_record* record = first_mission;
        while (record && record->next) {
            // The comparison must stay strict: swapping equal numbers would set swapped on every
            // pass and the loop would not end. It also keeps equal numbers in their order.
            if (record->next->number < record->number) {
                swap_missions(record);      // the record moved on: compare it again
                swapped = true;
            } else {
                record = record->next;
            }
        }
    }
}

// ---- Reading the .txt and .mis texts ----------------------------------------------------------------

static void process_text_line(char* line, mission_record* record)
{
    // Two colons at the start mark a text line that begins with a colon; it goes to the appender
    // unchanged, both colons included.
    if (line[0] == ':' && line[1] != ':') {
        int32_t tag = get_tag(line);
        // PARA does not become the tag in force, so the lines after it still go to the
        // description. Under other tags it has no effect.
        if (tag == tag_para) {
            if (current_tag == tag_description)
                add_mission_description(record, nullptr);
            return;
        }
        current_tag = tag;
        return;
    }
    using appender = void (*)(mission_record*, const char*);
    // The position is the tag id, so the order must follow mission_tag. Slots are null for
    // unknown, EOF and PARA, the last because it is handled above.
    static const appender appenders[] = {
        nullptr, nullptr, add_mission_title, add_mission_description, add_mission_briefing,
        nullptr, add_mission_hit_x, add_mission_hit_y, add_mission_hit_z, add_mission_miss_x,
        add_mission_miss_y, add_mission_miss_z, add_mission_hit_extra_targets,
        add_mission_hit_keep_objects, add_mission_outstanding, add_mission_success,
        add_mission_failure,
    };
    constexpr int32_t appender_count = static_cast<int32_t>(sizeof appenders / sizeof appenders[0]);
    // An unknown tag name is no fault in itself; it becomes one at the first value line below it,
    // through the null slot 0. Tags from 17 on, which belong to the .mis file, end here as well.
    if (current_tag < 0 || current_tag >= appender_count || !appenders[current_tag]) {
        tag_not_defined(current_tag);
        return;
    }
    appenders[current_tag](record, line);
}

static void process_brief_line(char* line, mission_record* record)
{
    if (line[0] == ':' && line[1] != ':') {
        current_tag = get_tag(line);
        return;
    }
    // Chosen before the line is scanned, so a value under a foreign tag is reported as an
    // undefined tag and not as a bad line.
    void (*setter)(mission_record*, int32_t) = nullptr;
    switch (current_tag) {
    case tag_game_flow: setter = set_mission_game_flow; break;
    case tag_war_zone: setter = set_mission_war_zone; break;
    case tag_campaign_level: setter = set_mission_campaign_level; break;
    case tag_mission_type: setter = set_single_mission_sub_type; break;
    case tag_user_squadron: setter = set_user_squadron; break;
    case tag_mission_template: setter = set_mission_template_number; break;
    case tag_random_seed: setter = set_mission_random_seed; break;
    case tag_fixed_mission: setter = set_mission_fixed_flag; break;
    default:
        tag_not_defined(current_tag);
        return;
    }
    scanned_values values;
    if (!scan_mission_line(line, scan_one, values)) {
        bad_mission_line(line);
        return;
    }
    // Reached just when the line scanned correctly, so a bad line leaves the field as it was. A
    // repeated tag overwrites the earlier value.
    setter(record, values.numbers[0]);
}

// Searches by length instead of terminator and matches exactly, case included. from must point
// into the text.
static const char* find_in(const char* text, int32_t length, const char* word, const char* from)
{
    size_t n = std::strlen(word);
    const char* end = text + length;
    for (const char* p = from; p + n <= end; p++)
        if (std::memcmp(p, word, n) == 0)
            return p;
    return nullptr;
}

// A block runs from its tag to the other tag when that follows it, else to ":EOF" (after it),
// else to the end of the text.
static char* raw_block(const char* text, int32_t length, const char* tag, const char* other)
{
    // In ":Title\nA\n:Description\nB\n:EOF\n" the title block is ":Title\nA\n". For the
    // description the other tag lies in front of it, so the block runs to ":EOF" and is
    // ":Description\nB\n". Tag lines are part of the blocks, and mission_text_of joins them into
    // the same text again.
    const char* start = find_in(text, length, tag, text);
    if (!start)
        return nullptr;
    const char* stop = find_in(text, length, other, text);
    if (!stop || stop < start)
        stop = find_in(text, length, ":EOF", start);
    if (!stop)
        stop = text + length;
    return copy_bytes(start, static_cast<size_t>(stop - start));
}

void process_raw_title_and_descripton_text(mission_record* record, const char* text, int32_t length)
{
    // Frees the old blocks first, so a record can be given new text without losing them.
    std::free(record->raw_title);
    std::free(record->raw_description);
    record->raw_title = raw_block(text, length, ":Title", ":Description");
    record->raw_description = raw_block(text, length, ":Description", ":Title");
}

// Parses a text in place (one byte more than its length must be there); 1 when sound.
static int parse_mission_text(char* text, int32_t length, mission_line_callback process,
                              mission_record* record)
{
    // Clears just the tag. The fault state must already have been started with begin_mission_file,
    // or an older fault would make this text fail.
    current_tag = tag_unknown;
    fragment_into_lines(text, length, process, record);
    // Both writers end the text with ":EOF": a text without it was cut short.
    if (!mission_file.fault_line && current_tag != tag_eof)
        mission_file_fault("the text ends before its :EOF line");
    return mission_file.fault_line ? 0 : 1;
}

static int read_text(char* text, int32_t length, mission_record* record)
{
    // The raw blocks must be taken first: parsing writes terminators and upper-case tag names into
    // the same buffer.
    process_raw_title_and_descripton_text(record, text, length);
    return parse_mission_text(text, length, process_text_line, record);
}

static int load_one_file(const char* path, mission_record* record, const char* fault_text,
                         bool is_text)
{
    int32_t length = 0;
    char* text = load_mission_file(path, &length, fault_text);
    if (!text)
        return 0;
    // The mission's texts are copied into the record during parsing, so the buffer can go whether
    // or not the file was sound.
    int sound = is_text ? read_text(text, length, record)
                        : parse_mission_text(text, length, process_brief_line, record);
    std::free(text);
    return sound;
}

int load_mission_text(const char* path, mission_record* record)
{
    return load_one_file(path, record, "Couldn't find mission text file %s", true);
}

int load_mission_brief(const char* path, mission_record* record)
{
    return load_one_file(path, record, "Couldn't find mission briefing file %s", false);
}

static void mark_training(mission_record* record)
{
    // The number is checked because it is the index. The flow is known once the .mis has been
    // parsed, which is why callers mark the mission last.
    if (record->game_flow == 2 && record->number >= 0 && record->number < max_training_missions)
        training_mission[record->number] = 1;
}

mission_record* load_mission(int32_t number, const char* txt_path, const char* mis_path)
{
    mission_record* record = create_mission();
    record->number = number;
    // Stops at the first file that fails, so mission_file still describes that one when it is
    // reported.
    if (!load_mission_text(txt_path, record) || !load_mission_brief(mis_path, record)) {
        report_refused_mission_file();
        // Takes the half-filled record out of the list again, so that walks do not meet it.
        destroy_mission(record);
        return nullptr;
    }
    mark_training(record);
    return record;
}

// Builds a record from two texts lying in a cache. The caller must have called begin_mission_file,
// and on 0 finds the reason in mission_file.fault; this method logs nothing itself.
mission_record* load_block_mission(int32_t number, int32_t txt_length, const char* txt_text,
                                   int32_t mis_length, const char* mis_text)
{
    mission_record* record = create_mission();
    record->number = number;
    // The texts are copied because parsing changes them and writes a terminator one past the end,
    // where the cache already holds the next length or number.
    char* txt = copy_bytes(txt_text, static_cast<size_t>(txt_length));
    char* mis = copy_bytes(mis_text, static_cast<size_t>(mis_length));
    int sound = read_text(txt, txt_length, record) &&
                parse_mission_text(mis, mis_length, process_brief_line, record);
    std::free(txt);
    std::free(mis);
    if (!sound) {
        destroy_mission(record);
        return nullptr;
    }
    mark_training(record);
    return record;
}

// ---- The cache --------------------------------------------------------------------------------------

// The scratch text of a cache; it grows as the records need.
struct cache_text {
    // A std::string serves as a byte buffer here; it may hold zero bytes, so its size counts and
    // not a terminator.
    std::string bytes;

    // Writes the low byte first whatever the machine's order: 5 becomes 05 00 00 00 and -1 four
    // bytes of FF. cache_reader::word is its counterpart.
    void word(int32_t v)
    {
        uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; i++)
            bytes.push_back(static_cast<char>(u >> (8 * i)));
    }
    void block(const std::string& text)
    {
        // The length goes in front and no terminator follows, so the reader has to go by the
        // length.
        word(static_cast<int32_t>(text.size()));
        bytes += text;
    }
};

// The .txt text the mission writer makes: the raw blocks, then ":EOF".
static std::string mission_text_of(const mission_record* record)
{
    // Uses the raw blocks because the parsed title and description have lost their line breaks.
    // When the description comes last, other tags that follow it in the file are inside its block
    // and are kept too.
    std::string text;
    if (record->raw_title)
        text += record->raw_title;
    if (record->raw_description)
        text += record->raw_description;
    return text + ":EOF\n";
}

// The .mis text the mission writer makes.
static std::string mission_brief_of(const mission_record* record)
{
    char text[400];
    // The count returned is used as the string's length, so the buffer must be large enough to
    // hold the whole text; five integers of up to 11 characters leave plenty of room in 400.
    int n = std::snprintf(text, sizeof text,
                          ":Game Flow\n%d\n:War Zone\n%d\n:Campaign Level\n%d\n:Mission Type\n%d\n"
                          ":User Squadron\n%d\n",
                          record->game_flow, record->war_zone, record->campaign_level,
                          record->sub_type, record->user_squadron);
    std::string brief(text, static_cast<size_t>(n));
    // A zero template number or random seed is left out. Reading the text back gives 0 anyway,
    // since new records are zero-filled.
    if (record->template_number) {
        std::snprintf(text, sizeof text, ":Mission Template\n%d\n", record->template_number);
        brief += text;
    }
    if (record->random_seed) {
        std::snprintf(text, sizeof text, ":Random Seed\n%d\n", record->random_seed);
        brief += text;
    }
    std::snprintf(text, sizeof text, ":Fixed Mission\n%d\n:EOF\n", record->fixed_flag);
    return brief + text;
}

// Adds the records that pass the filters set at the moment of the call, each as number, .txt text
// and .mis text.
static void add_filtered_records(cache_text& cache)
{
    for (mission_record* r = get_first_mission(); r; r = get_next_mission(r)) {
        cache.word(r->number);
        cache.block(mission_text_of(r));
        cache.block(mission_brief_of(r));
    }
}

static void write_cache(const char* name, cache_text& cache)
{
    // The end word goes in here, so this must be called once, after the last record.
    cache.word(mission_block_end);
    // A failed write is only logged. The missions are already in memory, and without a current
    // cache the next start scans the folders again.
    if (!save_file_verbose(name, cache.bytes.data(), static_cast<int32_t>(cache.bytes.size()),
                           source, __LINE__)) {
        debug_log_message_short("Mission cache %s could not be written", name);
        platform::trace("mission cache %s could not be written", name);
    }
}

static void library_cache_name(char* buffer, size_t size)
{
    // Each language has a cache of its own because the texts differ; for language 3 the name is
    // "missdata\french\missions.blk".
    std::snprintf(buffer, size, "%s%s%s", mission_data_folder, mission_language_folder(),
                  mission_cache_name);
}

static void log_cache_name(char* buffer, size_t size, pilot_log* log)
{
    char folder[32];
    get_log_mission_folder(folder, sizeof folder, get_log_command_save_file_number(log));
    std::snprintf(buffer, size, "%s%s", folder, mission_cache_name);
}

void chunk_mission_text()
{
    char name[64];
    library_cache_name(name, sizeof name);
    cache_text cache;
    // Clears what an earlier walk may have left. The last selection made below stays set on
    // return, and initialise_missions resets it afterwards.
    reset_mission_filter();
    // The selections do not overlap, because each fixes the zone and the flow, and for training
    // and single missions the sub type. A record is therefore written once at most.
    for (int32_t zone = 1; zone <= 4; zone++) {
        filter_missions_on_warzone(zone);
        filter_missions_on_quickstart_missions();
        add_filtered_records(cache);
        for (int32_t type = 1; type <= 4; type++) {
            filter_missions_on_training_missions(type);
            add_filtered_records(cache);
        }
        for (int32_t type = 1; type <= 6; type++) {
            filter_missions_on_single_missions(type);
            add_filtered_records(cache);
        }
        void (*whole_flows[])() = {filter_missions_on_campaign_missions,
                                   filter_missions_on_multi_player_death_match,
                                   filter_missions_on_multi_player_capture_the_flag,
                                   filter_missions_on_command_single_missions,
                                   filter_missions_on_command_missions};
        for (auto select : whole_flows) {
            select();
            add_filtered_records(cache);
        }
    }
    write_cache(name, cache);
}

// Writes the single missions in the list to the cache in the pilot's log folder. It does not ask
// where a record came from, so it has to run before the library's own single missions are added.
void chunk_single_mission_text(pilot_log* log)
{
    char name[64];
    log_cache_name(name, sizeof name, log);
    cache_text cache;
    reset_mission_filter();
    for (int32_t zone = 1; zone <= 3; zone++) {
        filter_missions_on_warzone(zone);
        for (int32_t type = 1; type <= 6; type++) {
            filter_missions_on_single_missions(type);
            add_filtered_records(cache);
        }
    }
    write_cache(name, cache);
}

// The cache is a user's file: every length and number is checked against the bytes left
// before a record is made, and a record that does not read makes the whole cache damaged.
struct cache_reader {
    // Points into the loaded cache and does not own it. at stays between 0 and size, which the
    // subtractions below depend on.
    const uint8_t* bytes;
    int32_t size;
    int32_t at;

    bool word(int32_t& v)
    {
        // Compares the bytes left rather than at + 4, which could overflow. On failure nothing is
        // consumed.
        if (size - at < 4)
            return false;
        uint32_t u = 0;
        for (int i = 0; i < 4; i++)
            u |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
        at += 4;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool block(int32_t& length, const char*& text)
    {
        // The length must be neither negative nor more than what is left. The text handed out
        // points into the cache and has no terminator.
        if (!word(length) || length < 0 || length > size - at)
            return false;
        text = reinterpret_cast<const char*>(bytes + at);
        at += length;
        return true;
    }
};

// Removes records from the head until it reaches kept, which works because new ones are put in
// front. A null kept, from a list that was empty, clears the list.
static void destroy_missions_until(mission_record* kept)
{
    while (first_mission && first_mission != kept)
        destroy_mission(first_mission);
}

static void report_damaged_cache(const char* name, const char* fault, int32_t at)
{
    debug_log_message_short("Mission cache %s is damaged (%s at byte %d): the library is scanned",
                            name, fault, at);
    platform::trace("mission cache %s is damaged (%s at byte %d): the library is scanned", name,
                    fault, at);
}

int load_mission_cache(const char* name)
{
    int32_t size = 0;
    char* data = static_cast<char*>(load_variable_length_file_verbose(name, &size, source, __LINE__));
    if (!data) {
        report_damaged_cache(name, "it cannot be read", 0);
        return 0;
    }
    // Remembers the head before loading, so that a damaged cache can be undone without touching
    // missions that were there before.
    mission_record* kept = first_mission;
    cache_reader reader{reinterpret_cast<const uint8_t*>(data), size, 0};
    const char* fault = nullptr;
    int32_t number = 0;
    for (;;) {
        // Kept so that the report gives the start of the damaged record and not the point where
        // reading stopped.
        int32_t record_at = reader.at;
        if (!reader.word(number)) {
            fault = "no end";
            break;
        }
        // The end mark must be tested before the range check, which would refuse -1. A file that
        // runs out without it is taken as cut short.
        if (number == mission_block_end)
            break;
        int32_t txt_length = 0, mis_length = 0;
        const char* txt = nullptr;
        const char* mis = nullptr;
        if (number < 0 || number > 99) {
            fault = "a mission number out of range";
        } else if (!reader.block(txt_length, txt) || !reader.block(mis_length, mis)) {
            fault = "a length past the end";
        } else {
            // Passing 0 makes faults in a cache kept instead of fatal, even when it lies beside
            // the shipped files, because the folder can still be scanned. It also clears the fault
            // state for each record.
            begin_mission_file(name, 0);
            if (!load_block_mission(number, txt_length, txt, mis_length, mis))
                fault = mission_file.fault;
        }
        if (fault) {
            reader.at = record_at;
            break;
        }
    }
    if (fault) {
        report_damaged_cache(name, fault, reader.at);
        // All or nothing: the sound records in front of the damaged one go too, or the scan that
        // follows would add them a second time.
        destroy_missions_until(kept);
        std::free(data);
        return 0;
    }
    std::free(mission_data_file);
    mission_data_file = data;
    return 1;
}

// A cache older than a mission file of its folder was made before that file changed.
static bool cache_is_current(const char* name, const char* folder)
{
    // Answers whether the cache can stand in for a scan. A missing cache gives false without a log
    // entry.
    if (!file_exists(name))
        return false;
    int64_t newest = get_directory_newest_time(folder, mission_cache_name);
    // Compares addresses, not text, so the caller must pass the array mission_data_folder itself.
    // The .txt files lie in the language folder, and a change there has to outdate the cache as
    // well.
    if (folder == mission_data_folder && mission_language_folder()[0]) {
        std::string language = std::string(mission_data_folder) + mission_language_folder();
        int64_t texts = get_directory_newest_time(language.c_str(), mission_cache_name);
        newest = texts > newest ? texts : newest;
    }
    // Equal times count as current, so a cache written within the same clock step as the last
    // mission file is still used.
    if (get_file_name_time(name) >= newest)
        return true;
    debug_log_message_short("Mission cache %s is older than the missions: the library is scanned", name);
    platform::trace("mission cache %s is older than the missions: the library is scanned", name);
    return false;
}

// ---- The scan ---------------------------------------------------------------------------------------

struct flow_range {
    // The highest sub type and highest number to try for a flow; both are counted from 1.
    int32_t flow, sub_types, numbers;
};
// {2, 4, 20} tries training sub types 1 to 4 with numbers 1 to 20, which makes 80 names in each
// zone and 320 in all. A mission numbered past its row's limit is not found by the scan.
static const flow_range scanned_flows[] = {
    {1, 1, 2}, {2, 4, 20}, {3, 6, 40}, {4, 1, 99}, {5, 1, 1},
    {6, 1, 1}, {7, 1, 30}, {8, 1, 30}, {9, 1, 30}, {10, 1, 30},
};

static int32_t scan_missions(const char* folder, int32_t pass)
{
    int32_t found = 0;
    for (const flow_range& f : scanned_flows) {
        // A pass other than 0 searches a pilot's log folder, where just single missions are looked
        // for.
        if (pass != 0 && f.flow != 3)
            continue;
        for (int32_t zone = 1; zone <= 4; zone++) {
            for (int32_t sub_type = 1; sub_type <= f.sub_types; sub_type++) {
                // create_mission_name reads this global for the letter of kinds 2 and 3, so it
                // must be set before the names are made.
                mission_sub_type = sub_type;
                for (int32_t number = 1; number <= f.numbers; number++) {
                    char* base = create_mission_name(zone, f.flow, number);
                    // In the library just the .txt has a language folder:
                    // "missdata\french\INDIAC07.txt" goes with "missdata\INDIAC07.mis". In a log
                    // folder the three files lie together.
                    char* text_name = pass == 0 ? create_mission_name_with_language_path(zone, f.flow, number)
                                                : create_mission_name(zone, f.flow, number);
                    char txt[80], mis[80], dta[80];
                    std::snprintf(txt, sizeof txt, "%s%s.txt", folder, text_name);
                    std::snprintf(mis, sizeof mis, "%s%s.mis", folder, base);
                    std::snprintf(dta, sizeof dta, "%s%s.dta", folder, base);
                    std::free(base);
                    std::free(text_name);
                    // All three files must exist before any is read, though the .dta is not opened
                    // here. A refused mission is not counted and the scan goes on.
                    if (file_exists(txt) && file_exists(mis) && file_exists(dta) &&
                        load_mission(number, txt, mis))
                        found++;
                }
                // One dot for each zone and sub type as a sign of progress: 72 for the library, 24
                // for a log folder.
                std::fputs(".", stdout);
            }
        }
    }
    std::fputs("\n", stdout);
    std::fflush(stdout);
    return found;
}

static int32_t count_missions()
{
    int32_t n = 0;
    for (mission_record* r = first_mission; r; r = r->next)
        n++;
    return n;
}

// Adds to the list without emptying it first. With first_pass -1 the pilot's log folder is read
// and then the library, with 0 the library alone.
void initialise_missions(pilot_log* log, int32_t first_pass)
{
    std::memset(training_mission, 0, sizeof training_mission);
    missions_read_from_cache = 0;
    // The log folder has to come first, because its cache is written from the single missions
    // present in the list.
    for (int32_t pass = first_pass; pass <= 0; pass++) {
        char name[64];
        char log_folder[32];
        get_log_mission_folder(log_folder, sizeof log_folder, get_log_command_save_file_number(log));
        const char* folder = pass == 0 ? mission_data_folder : log_folder;
        if (pass == 0)
            library_cache_name(name, sizeof name);
        else
            log_cache_name(name, sizeof name, log);
        // A cache that is missing, outdated or damaged falls through to the scan;
        // load_mission_cache has by then removed whatever it added.
        if (cache_is_current(name, folder) && load_mission_cache(name)) {
            if (pass == 0)
                missions_read_from_cache = 1;
            continue;
        }
        // When no mission was found no cache is written either.
        if (scan_missions(folder, pass) == 0)
            continue;
        if (pass == 0)
            chunk_mission_text();
        else
            chunk_single_mission_text(log);
        // The cache writers leave their last selection in the filters, which would hide most of
        // the library from the next walk.
        reset_mission_filter();
    }
    // Removed before being registered, so that starting the library again does not register the
    // handlers twice.
    unregister_exit(deinitialise_missions);
    unregister_exit(remove_all_gameplay_destroyed);
    register_exit(deinitialise_missions);
    register_exit(remove_all_gameplay_destroyed);
    platform::trace("mission library: %d missions, %s", count_missions(),
                    missions_read_from_cache ? "from missions.blk" : "scanned");
}

// Makes sure the log folder exists under the user's folder; answers 0, or an error number when it
// cannot be had.
int32_t setup_log_and_mission_directories()
{
    std::string path;
    if (!platform::resolve_path(platform::user_folder(), mission_log_folder, true, path))
        return ENOENT;
    if (platform::is_folder(path.c_str()))
        return 0;
    if (platform::create_folder(path.c_str()))
        return 0;
    if (errno == EEXIST)
        return ENOTDIR;     // a file of that name stands in the way
    // EIO stands in when errno was not set, since a 0 here would read as success.
    return errno ? errno : EIO;
}

// ---- Deleting and renaming ----------------------------------------------------------------------

static void delete_three_files(const char* folder, mission_record* record)
{
    // Number 0 is used for records that were not loaded by number, such as the one
    // load_multi_player_mission makes, so no files are deleted for them.
    if (record->number == 0)
        return;
    // The zone is the current map and not the record's own. For flows 2 and 3 the letter comes
    // from mission_sub_type, which must therefore fit this record.
    char* base = create_mission_name(get_map(), record->game_flow, record->number);
    for (const char* extension : {".txt", ".mis", ".dta"}) {
        char name[80];
        std::snprintf(name, sizeof name, "%s%s%s", folder, base, extension);
        delete_file(name);
    }
    std::free(base);
}

static void current_log_folder(char* folder, size_t size)
{
    get_log_mission_folder(folder, static_cast<int32_t>(size),
                           get_log_command_save_file_number(current_log));
}

void delete_mission(mission_record* record)
{
    if (!record)
        return;
    // The files go first because their names are made from the record, which the next line frees.
    delete_three_files(mission_data_folder, record);
    destroy_mission(record);
}

// Works as delete_mission does, but in the folder of the current pilot's log.
void delete_command_mission(mission_record* record)
{
    if (!record)
        return;
    char folder[32];
    current_log_folder(folder, sizeof folder);
    delete_three_files(folder, record);
    destroy_mission(record);
}

void delete_command_single_mission(mission_record* task_mission, mission_record* user_mission)
{
    delete_command_mission(task_mission);
    delete_command_mission(user_mission);
}

// The paths are made under the log folder; the process's folder is never changed.
int32_t rename_command_mission(mission_record* record, int32_t old_number, int32_t new_number)
{
    char folder[32];
    current_log_folder(folder, sizeof folder);
    std::string path;
    // Checked up front, so a missing log folder gives ENOENT before any name is built.
    if (!platform::resolve_path(platform::user_folder(), folder, false, path) ||
        !platform::is_folder(path.c_str()))
        return ENOENT;
    char* old_base = create_mission_name(get_map(), record->game_flow, old_number);
    char* new_base = create_mission_name(get_map(), record->game_flow, new_number);
    int32_t error = 0;
    for (const char* extension : {".txt", ".mis", ".dta"}) {
        char from[80], to[80];
        std::snprintf(from, sizeof from, "%s%s%s", folder, old_base, extension);
        std::snprintf(to, sizeof to, "%s%s%s", folder, new_base, extension);
        // Stops at the first error, and files renamed before it keep their new names. The record's
        // own number is not changed here.
        error = rename_file(from, to);
        if (error)
            break;
    }
    std::free(old_base);
    std::free(new_base);
    return error;
}

int32_t rename_command_single_mission(mission_record* task_mission, int32_t task_old,
                                      int32_t task_new, mission_record* user_mission,
                                      int32_t user_old, int32_t user_new)
{
    // The user mission is renamed only after the task mission succeeded in full.
    int32_t error = rename_command_mission(task_mission, task_old, task_new);
    if (error)
        return error;
    return rename_command_mission(user_mission, user_old, user_new);
}

// Takes the pointer by reference to clear it along with the record. The last digit of the number
// decides: with units 5, missions 5, 15 and 25 are destroyed and 16 is left with its pointer
// intact.
static void destroy_state_mission(mission_record*& record, int32_t units)
{
    if (record && record->number % 10 == units) {
        destroy_mission(record);
        record = nullptr;
    }
}

void destroy_three_command_missions()
{
    destroy_state_mission(current_command_task_mission, 5);
    destroy_state_mission(current_command_user_mission, 6);
    destroy_state_mission(current_command_real_time_mission, 7);
}

void deinitialise_missions()
{
    // Ends because destroy_mission moves first_mission on each time it frees the head.
    while (first_mission)
        destroy_mission(first_mission);
    deinitialise_command_mission_pointers();
    std::free(mission_data_file);
    mission_data_file = nullptr;
}

void deinitialise_all_log_single_missions()
{
    for (int32_t zone = 1; zone <= 4; zone++) {
        // The global itself is the loop variable and is set back to 0 at the end, so its earlier
        // value is lost.
        for (mission_sub_type = 1; mission_sub_type <= 6; mission_sub_type++) {
            reset_mission_filter();
            filter_missions_on_warzone(zone);
            filter_missions_on_single_missions(mission_sub_type);
            mission_record* record = get_first_mission();
            while (record) {
                // Taken before the record is freed, since the link to the next one lies inside it.
                mission_record* next = get_next_mission(record);
                // Fixed missions stay; the rest of the single missions are destroyed in memory and
                // their files are not touched.
                if (record->fixed_flag == 0)
                    destroy_mission(record);
                record = next;
            }
        }
    }
    reset_mission_filter();
    mission_sub_type = 0;
}

// ---- The world of a mission ------------------------------------------------------------------------

void quick_and_dirty_mission_clearance()
{
    // The drones' own records hold their drone lists on the heap; the quick destruction of the
    // drones does not look at them.
    for (int32_t i = 0; i < last_drone_cntr; i++)
        if (drone_data[i].in_use)
            remove_drone_target_record_from_list(nullptr, &drone_data[i], 0, 0);
    // Must follow the loop above, which still needs the drone records that are cleared further
    // down.
    quick_and_dirty_destruction_of_target_records();
    quick_and_dirty_destruction_of_major_installations();
    quick_and_dirty_destruction_of_all_waypoints();
    quick_and_dirty_destruction_of_all_drones();
    quick_and_dirty_destruction_of_all_tasks();
    destroy_all_interceptor_sector_records();
}

int load_quick_start_mission()
{
    reset_mission_filter();
    filter_missions_on_warzone(get_map());
    filter_missions_on_quickstart_missions();
    mission_record* record = get_first_mission();
    // Looks for the mission numbered like quickstart_game_type, which must be 1 or 2; another type
    // matches nothing.
    while (record && !((record->number == 1 || record->number == 2) && record->number == quickstart_game_type))
        record = get_next_mission(record);
    // Returns before the clearing, so the world is left as it was when there is no such mission.
    if (!record)
        return 0;
    quick_and_dirty_mission_clearance();
    if (!load_mission_data(record))
        return 0;
    // Can run only now, because the tasks it chooses from come from the .dta just loaded.
    select_random_tasks_in_qs_or_training_mission(get_first_task());
    return 1;
}

int load_multi_player_mission()
{
    // A bare record with number 0 and the current game flow, made without .txt or .mis. It stays
    // in the list afterwards, even when its world data is refused, until it is destroyed with the
    // rest.
    mission_record* record = create_mission();
    record->number = 0;
    record->game_flow = get_game_flow();
    quick_and_dirty_mission_clearance();
    return load_mission_data(record);
}

} // namespace skarn
