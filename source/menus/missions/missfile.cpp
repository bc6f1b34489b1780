// source/menus/missions/missfile.cpp
#include "source/menus/missions/missfile.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/debug/debug.h"
#include "library/os/file.h"
#include "platform/process.h"
#include "source/menus/missions/missions.h"
#include "source/startup.h"

namespace skarn {

// Loads a mission file whole, cuts it into lines for a reader's callback, turns tag names into ids
// and builds mission file names. A reader first calls load_mission_file, which starts a new fault
// state for the file, then hands the text to fragment_into_lines with a callback that keeps
// current_tag up to date. Faults pass through three reporting functions: for a shipped file they
// are fatal, for another file the first one is kept in mission_file, which also stops the line
// splitting. The caller tests fault_line afterwards to accept or refuse the file.
static const char source[] = "\\source\\menus\\missions\\missfile";

// Names must be in upper case here, because get_tag upper-cases the name it looks up before
// comparing. The null name of the last entry is what ends that search, so it has to stay last.
const tag_string tag_strings[number_of_tags + 1] = {
    {0, "UNKNOWN"}, {1, "EOF"}, {2, "TITLE"}, {3, "DESCRIPTION"}, {4, "BRIEFING"}, {5, "PARA"},
    {6, "HIT X"}, {7, "HIT Y"}, {8, "HIT Z"}, {9, "MISS X"}, {10, "MISS Y"}, {11, "MISS Z"},
    {12, "HIT EXTRA"}, {13, "HIT KEEP"}, {14, "OUTSTANDING"}, {15, "SUCCESS"}, {16, "FAILURE"},
    {17, "GAME FLOW"}, {18, "WAR ZONE"}, {19, "CAMPAIGN LEVEL"}, {20, "MISSION TYPE"},
    {21, "USER SQUADRON"}, {22, "RANDOM SEED"}, {23, "FIXED MISSION"}, {24, "TASK"},
    {25, "USER TASK"}, {26, "SIDE"}, {27, "TASK TYPE"}, {28, "BATTLE CELL"}, {29, "DRONE"},
    {30, "DRONE ID"}, {31, "DRONE TYPE"}, {32, "FORMATION TYPE"}, {33, "CARRIER FORMATION DATA"},
    {34, "CARRIER DRONE DATA"}, {35, "DRONE START"}, {36, "KILL FAILURE"}, {37, "KILL SUCCESS"},
    {38, "KILL OUTSTANDING"}, {39, "WAYPOINT"}, {40, "START WAYPOINT"}, {41, "ALLIED CAP"},
    {42, "ENEMY CAP"}, {43, "ALLIED AWACS"}, {44, "ENEMY AWACS"}, {45, "ALLIED GROUND"},
    {46, "ENEMY GROUND"}, {47, "OBJECTS TO DESTROY"}, {48, "TIME LIMIT"}, {49, "GLOBAL TIME OUT"},
    {50, "ALLIED SKILL"}, {51, "ENEMY SKILL"}, {52, "WIND DIRECTION"}, {53, "WIND SPEED"},
    {54, "WEATHER CONDITION"}, {55, "NO COLLISIONS"}, {56, "INFINITE WEAPONS"},
    {57, "INFINITE FUEL"}, {58, "FIXED MIN WEIGHT"}, {59, "NO FIRE"}, {60, "LASER TIMEOUT"},
    {61, "TIME"}, {62, "TIME WITH SECONDS"}, {63, "START AIRBORNE"},
    {64, "START AIRBORNE POSITION"}, {65, "START AIRBORNE SPEED"},
    {66, "START AIRBORNE AUTOPILOT"}, {67, "START AIRBORNE WAYPOINT"},
    {68, "START AIRBORNE AUTOTRACK"}, {69, "START AIRBORNE AUTOTARGET"}, {70, "WEAPON"},
    {71, "GUN"}, {72, "END AIRBORNE"}, {73, "END AIRBORNE AREA"}, {74, "OBJECTS FOR X"},
    {75, "OBJECTS FOR Y"}, {76, "OBJECTS FOR Z"}, {77, "EXTRA TARGETS"},
    {78, "OBJECTS NEVER DESTROYED"}, {79, "OBJECTS ALSO DESTROYED"}, {80, "GAMEPLAY"},
    {81, "GAMEPLAY SIDES"}, {82, "GAMEPLAY AAA"}, {83, "GAMEPLAY SAM"}, {84, "GAMEPLAY TANKS"},
    {85, "GAMEPLAY APC"}, {86, "GAMEPLAY RECON"}, {87, "GAMEPLAY LASER"}, {88, "GAMEPLAY KEEP"},
    {89, "GAMEPLAY EXTRA"}, {90, "FAILURE COUNT"}, {91, "SUCCESS COUNT"},
    {92, "OUTSTANDING COUNT"}, {93, "DESTROY"}, {94, "TASK LIST DISPLAY DRONES"},
    {95, "DISPLAY ROUTE"}, {96, "LASER DESIGNATED"}, {97, "DRONE CARGO"}, {98, "DRONE ONBOARD"},
    {99, "DRONE NOTIFY"}, {100, "DRONE EXPLODE"}, {101, "DRONE UNARMED"},
    {102, "HUMANS LOADED COUNT"}, {103, "HUMANS DEPLOYED COUNT"}, {104, "RANDOM TASK"},
    {105, "CONDITIONAL TASK"}, {106, "INTELLIGENCE"}, {107, "COMMAND USER SQUADRON"},
    {108, "RESERVE FORCES"}, {109, "STORE STOCKPILES"}, {110, "CONDITIONAL WIND"},
    {111, "CLOAKING"}, {112, "DIFFICULTY"}, {113, "MISSION NUMBER"}, {114, "MISSION PLAYED"},
    {115, "TOTAL MISSION TIME"}, {116, "TOTAL FLYING TIME"}, {117, "CONDITIONAL GROUP"},
    {118, "CONDITIONAL STATUS"}, {119, "KEY TASK"}, {120, "TASK ID"}, {121, "DESIGN MISSION"},
    {122, "RANDOM STATUS"}, {123, "AIRFIELD STATUS"}, {124, "AIRFIELD NUMBER"},
    {125, "DIVERSION AIRFIELD NUMBER"}, {126, "DESTROYED STATUS"},
    {127, "GAMEPLAY AAA DESTROYED"}, {128, "GAMEPLAY SAM DESTROYED"},
    {129, "GAMEPLAY TANKS DESTROYED"}, {130, "GAMEPLAY APC DESTROYED"},
    {131, "GAMEPLAY ENEMY AAA RESERVE"}, {132, "GAMEPLAY ENEMY SAM RESERVE"},
    {133, "GAMEPLAY ENEMY TANKS RESERVE"}, {134, "GAMEPLAY ENEMY APC RESERVE"},
    {135, "GAMEPLAY ALLIED AAA RESERVE"}, {136, "GAMEPLAY ALLIED SAM RESERVE"},
    {137, "GAMEPLAY ALLIED TANKS RESERVE"}, {138, "GAMEPLAY ALLIED APC RESERVE"},
    {139, "GAMEPLAY MAJOR INSTALLATIONS"}, {140, "GAMEPLAY TARGET RECORD"},
    {141, "GAMEPLAY TARGET TOTAL RECORDS"}, {142, "GAMEPLAY TARGET DRONE LIST"},
    {143, "GAMEPLAY TARGET RECORD WRECKS"}, {144, "DRONE LANDING CO_ORDS"},
    {145, "DRONE TARGET RECORD"}, {146, "DRONE TARGET DRONE LIST"},
    {147, "COMMAND DRONE ID NUMBER"}, {148, "DRONE TASK TYPE"}, {149, "USER SKARN TARGET WEAPONS"},
    {150, "SUPPLY CONVOY"}, {151, "WRECKAGE DATA"}, {152, "STATICS DESTROYED"},
    {153, "MISSION TEMPLATE"}, {154, "RANDOM DRONE"}, {155, "RANDOM DRONE STATUS"},
    {156, "ATTACK USER SQUADRON"}, {157, "DEBRIEF KEY SECTOR"}, {158, "DEBRIEF KEY TASK"},
    {159, "DEBRIEF KEY INSTALLATION"}, {160, "DEBRIEF MAX MISSIONS"}, {161, "DEBRIEF MAX TIME"},
    {162, "DEBRIEF MAX FLYING TIME"}, {163, "DEBRIEF INTELL MIN VALUES"}, {164, "DEBRIEF LOGIC"},
    {165, "COMMAND TESTING"}, {166, "TASK PRIORITY"}, {-1, nullptr},
};

int32_t current_tag;
mission_file_state mission_file;

const char mission_data_folder[] = "missdata\\";
const char mission_log_folder[] = "log\\";
const char mission_cache_name[] = "missions.blk";

// ---- Tags ---------------------------------------------------------------------------------------

void clean_up(char* text)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold for accented letters. When the loop ends n is the length, which the
    // trimming below starts from.
    size_t n = 0;
    for (; text[n]; n++)
        text[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[n])));
    // Blanks in front of the name stay, so ": Title" does not match "TITLE". A name of blanks
    // alone shrinks to an empty string, which is in no table entry.
    while (n > 0 && text[n - 1] == ' ')
        text[--n] = 0;
}

// Looks the name up from the start of the table after folding it in place: ":Game Flow  " becomes
// "GAME FLOW" and gives 17. The caller's line is changed by this, so its original spelling is gone
// afterwards.
int32_t get_tag(char* line)
{
    char* name = line[0] == ':' ? line + 1 : line;
    clean_up(name);
    for (const tag_string* t = tag_strings; t->name; t++)
        if (std::strcmp(t->name, name) == 0)
            return t->id;
    return tag_unknown;
}

// ---- Lines --------------------------------------------------------------------------------------

void fragment_into_lines(char* buffer, int32_t size, mission_line_callback callback,
                         mission_record* mission)
{
    if (!buffer || size <= 0)
        return;
    // This write is why buffers need the extra byte. The callback gets pointers into the buffer,
    // so a line is valid just as long as the buffer, and the reader must copy what it keeps.
    buffer[size] = 0;
    mission_file.line = 0;
    int32_t start = 0;
    for (int32_t i = 0; i < size; i++) {
        if (buffer[i] == '\t')
            buffer[i] = ' ';
        if (buffer[i] != '\n')
            continue;
        buffer[i] = 0;
        // Counted before the test for empty lines, so the number in a fault report matches what an
        // editor shows.
        mission_file.line++;
        char* line = buffer + start;
        start = i + 1;
        // Cut before the empty test, so that a blank line of a CR LF file, a lone carriage return,
        // is skipped too.
        if (char* cr = std::strchr(line, '\r'))
            *cr = 0;
        if (!line[0])
            continue;
        callback(line, mission);
        // A tag_eof left over from the previous file would end the split after the first line that
        // is handled, which is why readers reset current_tag beforehand. Returning here also
        // passes over the warning below, so text after the EOF line is ignored silently.
        if (current_tag == tag_eof || mission_file.fault_line)
            return;
    }
    // start is one past the last line feed and equals size when the text ends with one. For
    // "ab\ncd" it is 3 of 5, so "cd" is reported and dropped.
    if (start < size) {
        debug_log_message_short("%s: its last line has no line feed and is not read",
                                mission_file.name);
        platform::trace("%s: its last line has no line feed and is not read", mission_file.name);
    }
}

// ---- The file being read ------------------------------------------------------------------------

void begin_mission_file(const char* name, int32_t shipped)
{
    // Names longer than 99 characters are cut here. mission_file_fault searches its text for this
    // stored name.
    std::snprintf(mission_file.name, sizeof mission_file.name, "%s", name ? name : "");
    mission_file.shipped = shipped;
    mission_file.line = 0;
    // Clearing this opens the state for a new fault; until then keep_fault ignores further ones.
    mission_file.fault_line = 0;
    mission_file.fault[0] = 0;
}

static void keep_fault(const char* text)
{
    // The first fault wins, since later ones may merely follow from it.
    if (mission_file.fault_line)
        return;
    mission_file.fault_line = mission_file.line > 0 ? mission_file.line : 1;
    std::snprintf(mission_file.fault, sizeof mission_file.fault, "%s", text);
}

void tag_not_defined(int32_t tag)
{
    if (mission_file.shipped)
        debug_log_fatal_long("Tag Not Defined %d", source, 240, tag);
    char text[40];
    std::snprintf(text, sizeof text, "Tag Not Defined %d", tag);
    keep_fault(text);
}

void bad_mission_line(const char* line)
{
    if (mission_file.shipped)
        debug_log_fatal_long("Bad line %d of %s: %s", source, __LINE__, mission_file.line,
                             mission_file.name, line);
    char text[200];
    // At most 120 characters of the line are quoted, which keeps the message within this buffer
    // and within mission_file.fault, both 200 bytes.
    std::snprintf(text, sizeof text, "bad value line \"%.120s\"", line);
    keep_fault(text);
}

void mission_file_fault(const char* text)
{
    // A text that already names the file, such as the one load_mission_file formats from its path,
    // is logged as it is; other texts get the name put in front.
    if (mission_file.shipped && std::strstr(text, mission_file.name))
        debug_log_fatal_long("%s", source, __LINE__, text);
    if (mission_file.shipped)
        debug_log_fatal_long("%s: %s", source, __LINE__, mission_file.name, text);
    keep_fault(text);
}

// Reads mission_file as the refused file left it, so it must run before the next
// begin_mission_file clears the fault.
void report_refused_mission_file()
{
    debug_log_message_short("Mission file %s refused: line %d: %s", mission_file.name,
                            mission_file.fault_line, mission_file.fault);
    platform::trace("mission file %s refused: line %d: %s", mission_file.name,
                    mission_file.fault_line, mission_file.fault);
}

char* load_mission_file(const char* name, int32_t* size, const char* fault_text)
{
    *size = 0;
    file_handle* handle = open_file_verbose(name, 1, 2, source, __LINE__);
    if (!handle)
        return nullptr;
    // Comes before the reading, so that a read fault below is booked to this file and is fatal or
    // kept according to where the file was found.
    begin_mission_file(name, (handle->flags & file_on_read_only_medium) ? 1 : 0);
    int32_t length = get_file_size(handle);
    char* text = length >= 0 ? static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1))
                             : nullptr;
    // An empty file is not read at all: got and length are both 0, and the caller receives an
    // empty string rather than a fault.
    int32_t got = text && length > 0 ? read_file_verbose(handle, text, length, source, __LINE__) : 0;
    close_file(handle);
    // A short read counts as failure, so a reader does not see half a file. size is still 0 at
    // this point.
    if (!text || got != length) {
        std::free(text);
        char message[160];
        // fault_text is used as a format and must hold exactly one %s, for the file name.
        std::snprintf(message, sizeof message, fault_text, name);
        mission_file_fault(message);
        return nullptr;
    }
    text[length] = 0;
    *size = length;
    // The caller owns the block and frees it.
    return text;
}

// ---- Names and folders --------------------------------------------------------------------------

static const char* const war_zone_words[] = {"", "BAREN", "INDIA", "ALBAN", "USA"};

// Gives an empty string for kinds and sub types outside the tables, so the caller can walk the
// result without a null test. Kinds 2 and 3 have empty slots in the last table because they return
// earlier.
static const char* kind_letters(int32_t kind)
{
    static const char* const training[] = {"", "A", "G", "H", "S"};
    static const char* const single[] = {"", "A", "G", "S", "D", "B", "R"};
    static const char* const others[] = {"", "Q", "", "", "C", "M", "MC", "L", "V", "J",
                                         "K", "U", "Z", "V", "Y"};
    if (kind == 2)
        return mission_sub_type >= 1 && mission_sub_type <= 4 ? training[mission_sub_type] : "";
    if (kind == 3)
        return mission_sub_type >= 1 && mission_sub_type <= 6 ? single[mission_sub_type] : "";
    return kind >= 1 && kind <= 14 ? others[kind] : "";
}

char* create_mission_name(int32_t war_zone, int32_t kind, int32_t number)
{
    constexpr size_t length = 10;
    // The zero fill matters: it ends the zone word, and with zone 4 it leaves two zeros between
    // "USA" and a letter put at index 5.
    char* name = static_cast<char*>(std::calloc(length, 1));
    if (war_zone >= 1 && war_zone <= 4)
        std::memcpy(name, war_zone_words[war_zone], std::strlen(war_zone_words[war_zone]));
    // The letter goes after a five-letter zone word, or after "USA" for training; behind the
    // end of "USA" it is no part of the name.
    const char* letters = kind_letters(kind);
    size_t at = kind == 2 ? 3 : 5;
    for (size_t i = 0; letters[i] && at + i < length - 1; i++)
        name[at + i] = letters[i];
    // Measuring the string again decides where the number goes. Zone 2, kind 4, number 7 gives
    // "INDIAC07"; zone 4 with the same kind gives "USA07", because the length stops at 3 and the C
    // lies behind it.
    size_t end = std::strlen(name);
    // Kind 6 has one file for a zone and carries no number, as in "INDIAMC"; kind 5 is fixed at 01
    // whatever number is passed.
    if (kind == 6)
        return name;
    if (kind == 5)
        number = 1;
    std::snprintf(name + end, length - end, "%02d", number);
    return name;
}

const char* mission_language_folder()
{
    static const char* const folders[] = {"usa\\", "french\\", "german\\", "spanish\\", "italian\\"};
    return product_language >= 2 && product_language <= 6 ? folders[product_language - 2] : "";
}

char* create_mission_name_with_language_path(int32_t war_zone, int32_t kind, int32_t number)
{
    // The longest folder has 8 characters and a base name at most 9, so 18 bytes with the
    // terminator fit.
    constexpr size_t length = 20;
    char* name = static_cast<char*>(std::calloc(length, 1));
    char* base = create_mission_name(war_zone, kind, number);
    std::snprintf(name, length, "%s%s", mission_language_folder(), base);
    std::free(base);
    return name;
}

void get_log_mission_folder(char* buffer, int32_t size, int32_t save_file_number)
{
    // The number is padded to two digits: save file 3 gives "log\log03\".
    std::snprintf(buffer, static_cast<size_t>(size), "log\\log%02d\\", save_file_number);
}

} // namespace skarn
