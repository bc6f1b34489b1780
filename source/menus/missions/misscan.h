// source/menus/missions/misscan.h
#pragma once
#include <cstdint>

namespace skarn {

// Reads the value lines of mission files by their scan patterns, with scanf's rules: a blank
// in the pattern takes any run of blanks (none too), "%d" skips blanks before an optional sign
// and its digits, "%c" takes the next character as it is, "%[^\n]" the rest of the line (one
// character at least), any other character must stand on the line; what follows the pattern's
// end is not looked at (the comma after a target record's 26th number). Unlike scanf a number
// outside 32 bits is no number: the scan ends there.

constexpr int32_t max_scanned_numbers = 48;

struct scanned_values {
    int32_t count;                          // conversions made
    int32_t numbers[max_scanned_numbers];   // the "%d"s in order
    int32_t number_count;
    char letter;                            // the "%c"
    const char* text;                       // the "%[^\n]", into the line; none when not read
};

// The patterns of the value lines.
extern const char scan_one[];               // "%d"
extern const char scan_time[];              // "%d:%d"
extern const char scan_time_with_seconds[]; // "%d:%d:%d"
extern const char scan_sector_side[];       // "%d,%d %d"
extern const char scan_number_letter[];     // "%d,%c"
extern const char scan_number_text[];       // "%d,%[^\n]"

// The conversions made (as scanf counts them); the values go into values.
int32_t scan_mission_values(const char* line, const char* pattern, scanned_values& values);
// The conversions the pattern asks for.
int32_t count_pattern_conversions(const char* pattern);
// 1 when the line holds all the pattern asks for, else 0.
int scan_mission_line(const char* line, const char* pattern, scanned_values& values);
// n comma-separated integers (n up to max_scanned_numbers); with_text: then a comma and the
// rest of the line as text (the 18 numbers and name of a major installation). 1 when whole.
int scan_mission_integers(const char* line, int32_t n, bool with_text, scanned_values& values);

// A value line of a .dta file under its tag, by the pattern the tag takes: 1 when the line holds
// all of it, 0 when it is malformed (also any value line under GAMEPLAY, which takes none), -1
// when the tag takes no values from its lines (a comment line, an unknown tag, a tag whose
// lines are ignored, or one whose tag line alone acts).
int scan_world_values(int32_t tag, const char* line, scanned_values& values);

} // namespace skarn
