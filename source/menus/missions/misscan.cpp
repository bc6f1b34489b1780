// source/menus/missions/misscan.cpp
#include "source/menus/missions/misscan.h"

#include <cstring>

namespace skarn {

// Turns the value lines of mission files into numbers, a letter and text. scan_world_values picks
// the syntax for a tag and passes the line to scan_mission_line or scan_mission_integers, which
// both end in scan_mission_values; a line counts as whole when the conversions made equal those
// the pattern asks for. Results go into the caller's scanned_values, whose text points into the
// scanned line, so the line must outlive it.
const char scan_one[] = "%d";
const char scan_time[] = "%d:%d";
const char scan_time_with_seconds[] = "%d:%d:%d";
const char scan_sector_side[] = "%d,%d %d";
const char scan_number_letter[] = "%d,%c";
const char scan_number_text[] = "%d,%[^\n]";

static const char rest_of_line[] = "%[^\n]";

static bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal integer with an optional sign; false without digits or outside 32 bits.
static bool read_number(const char*& at, int32_t& value)
{
    const char* p = at;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    if (*p < '0' || *p > '9')
        return false;
    // Checking after each digit keeps the magnitude at 0x80000000 or less, so the next step cannot
    // overflow 64 bits however long the run of digits is.
    uint64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
        if (magnitude > 0x80000000u)
            return false;
    }
    // The magnitude 2147483648 passes the loop because it is valid with a minus sign; without one
    // it is rejected here.
    if (!negative && magnitude > 0x7FFFFFFFu)
        return false;
    // Negating as unsigned lets -2147483648 through without a signed overflow.
    value = negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(magnitude))
                     : static_cast<int32_t>(magnitude);
    // The caller's position moves on success alone, so a failed number consumes nothing.
    at = p;
    return true;
}

int32_t scan_mission_values(const char* line, const char* pattern, scanned_values& values)
{
    values.count = 0;
    values.number_count = 0;
    values.letter = 0;
    values.text = nullptr;
    const char* at = line;
    for (const char* p = pattern; *p;) {
        if (is_blank(*p)) {
            while (is_blank(*at))
                at++;
            p++;
            continue;
        }
        if (*p != '%') {
            // A mismatch ends the scan but keeps what was read: "12:30" against "%d,%d" leaves a
            // count of 1 and numbers[0] at 12.
            if (*at != *p)
                break;
            at++;
            p++;
            continue;
        }
        if (p[1] == 'd') {
            while (is_blank(*at))
                at++;
            int32_t v = 0;
            // The limit is tested before the number is read, so a number beyond the array's end
            // stops the scan instead of being stored.
            if (values.number_count >= max_scanned_numbers || !read_number(at, v))
                break;
            values.numbers[values.number_count++] = v;
            values.count++;
            p += 2;
        } else if (p[1] == 'c') {
            if (!*at)
                break;
            // Blanks are not skipped here: "3, A" under "%d,%c" gives the space as the letter.
            values.letter = *at++;
            values.count++;
            p += 2;
        } else if (std::strncmp(p, rest_of_line, sizeof rest_of_line - 1) == 0) {
            if (!*at || *at == '\n')
                break;
            values.text = at;
            at += std::strcspn(at, "\n");
            values.count++;
            p += sizeof rest_of_line - 1;
        } else {
            break;
        }
    }
    return values.count;
}

int32_t count_pattern_conversions(const char* pattern)
{
    int32_t n = 0;
    // "%[^\n]" counts once, since it holds a single percent sign; "%d,%[^\n]" therefore gives 2.
    for (const char* p = pattern; *p; p++)
        if (*p == '%' && p[1] && p[1] != '%')
            n++;
    return n;
}

int scan_mission_line(const char* line, const char* pattern, scanned_values& values)
{
    return scan_mission_values(line, pattern, values) == count_pattern_conversions(pattern) ? 1 : 0;
}

int scan_mission_integers(const char* line, int32_t n, bool with_text, scanned_values& values)
{
    if (n < 1 || n > max_scanned_numbers)
        return 0;
    // Each integer needs at most three characters, "%d" and a comma, and the text conversion and
    // the closing null fit in the rest. Two integers with text build "%d,%d,%[^\n]".
    char pattern[max_scanned_numbers * 3 + sizeof rest_of_line + 1];
    size_t at = 0;
    for (int32_t i = 0; i < n; i++) {
        if (i > 0)
            pattern[at++] = ',';
        pattern[at++] = '%';
        pattern[at++] = 'd';
    }
    if (with_text) {
        pattern[at++] = ',';
        std::memcpy(pattern + at, rest_of_line, sizeof rest_of_line - 1);
        at += sizeof rest_of_line - 1;
    }
    pattern[at] = 0;
    return scan_mission_line(line, pattern, values);
}

// What the lines of each .dta tag hold: a pattern, or n comma-separated integers (with a name
// after them for a major installation).
struct world_syntax {
    int32_t tag;
    const char* pattern;
    int32_t integers;
    bool with_text;
};

// An entry with a pattern is scanned by it and its integer count is not used; without one the
// count builds the pattern. Tag 139 thus takes 18 integers, a comma and a name.
static const world_syntax world_syntaxes[] = {
    {61, scan_time, 0, false},               {62, scan_time_with_seconds, 0, false},
    {33, nullptr, 2, false},                 {34, nullptr, 7, false},
    {35, nullptr, 7, false},                 {39, nullptr, 25, false},
    {70, nullptr, 3, false},                 {71, scan_one, 0, false},
    {81, scan_sector_side, 0, false},        {82, nullptr, 2, false},
    {83, nullptr, 2, false},                 {84, nullptr, 2, false},
    {85, nullptr, 2, false},                 {86, nullptr, 2, false},
    {87, nullptr, 2, false},                 {88, nullptr, 2, false},
    {89, nullptr, 2, false},                 {127, nullptr, 2, false},
    {128, nullptr, 2, false},                {129, nullptr, 2, false},
    {130, nullptr, 2, false},                {93, nullptr, 2, false},
    {144, nullptr, 2, false},                {105, nullptr, 3, false},
    {106, scan_number_text, 0, false},       {109, nullptr, 37, false},
    {149, nullptr, 37, false},               {111, nullptr, 4, false},
    {166, nullptr, 2, false},                {139, nullptr, 18, true},
    {140, nullptr, 26, false},               {143, nullptr, 26, false},
    {145, nullptr, 26, false},               {142, scan_number_letter, 0, false},
    {146, scan_number_letter, 0, false},     {141, nullptr, 5, false},
    {151, nullptr, 4, false},                {152, nullptr, 5, false},
    {157, nullptr, 16, false},               {158, nullptr, 2, false},
    {159, nullptr, 2, false},                {160, nullptr, 2, false},
    {161, nullptr, 2, false},                {162, nullptr, 2, false},
    {163, nullptr, 30, false},               {164, scan_number_text, 0, false},
};

// The tags of one integer a line.
static const int32_t single_integer_tags[] = {
    26,  27,  28,  30,  31,  32,  40,  52,  53,  54,  56,  60,  90,  91,  92,  97,  98,
    99,  100, 101, 102, 103, 104, 107, 108, 110, 112, 113, 114, 115, 116, 117, 118, 119,
    120, 121, 122, 123, 124, 125, 126, 131, 132, 133, 134, 135, 136, 137, 138, 147, 148,
    150, 154, 155, 156,
};

constexpr int32_t gameplay_tag = 80;

int scan_world_values(int32_t tag, const char* line, scanned_values& values)
{
    values.count = 0;
    values.number_count = 0;
    values.text = nullptr;
    // Comments are tested before the gameplay tag, so a comment under that tag gives -1 and not
    // the 0 of a malformed line.
    if (line[0] == '#')
        return -1;
    if (tag == gameplay_tag)
        return 0;
    for (int32_t t : single_integer_tags)
        if (t == tag)
            return scan_mission_line(line, scan_one, values);
    for (const world_syntax& s : world_syntaxes) {
        if (s.tag != tag)
            continue;
        if (s.pattern)
            return scan_mission_line(line, s.pattern, values);
        return scan_mission_integers(line, s.integers, s.with_text, values);
    }
    return -1;
}

} // namespace skarn
