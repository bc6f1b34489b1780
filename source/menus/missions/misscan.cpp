// source/menus/missions/misscan.cpp
#include "source/menus/missions/misscan.h"

#include <cstring>

namespace skarn {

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
    uint64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
        if (magnitude > 0x80000000u)
            return false;
    }
    if (!negative && magnitude > 0x7FFFFFFFu)
        return false;
    value = negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(magnitude))
                     : static_cast<int32_t>(magnitude);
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
            if (values.number_count >= max_scanned_numbers || !read_number(at, v))
                break;
            values.numbers[values.number_count++] = v;
            values.count++;
            p += 2;
        } else if (p[1] == 'c') {
            if (!*at)
                break;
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

} // namespace skarn
