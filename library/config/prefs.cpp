// library/config/prefs.cpp
#include "library/config/prefs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "library/debug/debug.h"
#include "platform/files.h"

namespace skarn {

// Keeps named values in a text file without a separate save step. A get or set first calls
// refresh, which parses the file again if its text has changed, and then searches the parsed
// lines. A set marks its line changed and rewrites the whole file, copying the untouched lines as
// they stood. Nothing is read or stored until set_preferences_filename has succeeded. Pointers
// into the line list last only until the next refresh or added line.
int32_t reg_datatype;
int32_t reg_datasize = 4;

// A preferences file larger than this is not ours to rewrite: it is read up to here and a
// set leaves it alone rather than cut it short.
static const size_t largest_preferences_file = 1 << 20;

// One line of the file, value or not, so that a rewrite can give back comments and mistakes in
// their old places.
struct preference_line {
    std::string raw;        // the line as the file holds it, without its newline
    bool parsed;            // a value line; otherwise kept and ignored
    bool changed;           // to be written again from the fields below
    std::string name;
    // Set by parse_line only when the whole line is accepted, so it has no meaning while parsed is
    // false.
    int32_t type;
    std::string data;       // the value's bytes; a text keeps its terminating zero
};

static bool preferences_open;
static std::string preferences_path;
static std::vector<preference_line> lines;
// Needed apart from last_contents because an empty or missing file is also a known state.
static bool contents_known;         // last_contents holds what the file last held
static std::string last_contents;
static bool file_too_long;
// Limits a run of failed writes to one message; a write that succeeds arms it again.
static bool failure_reported;

static bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

static int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A text in double quotes with the escapes \" \\ \n \r \t \xHH; p is on the opening quote.
static bool parse_quoted(const std::string& s, size_t& p, std::string& out)
{
    // On success p is left just past the closing quote, so the caller can check what follows. A
    // missing closing quote, an unknown escape or a bad \x pair fails the whole text.
    out.clear();
    for (p++; p < s.size(); p++) {
        char c = s[p];
        if (c == '"') {
            p++;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++p >= s.size())
            return false;
        switch (s[p]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            if (p + 2 >= s.size())
                return false;
            int hi = hex_digit(s[p + 1]), lo = hex_digit(s[p + 2]);
            if (hi < 0 || lo < 0)
                return false;
            out += static_cast<char>(hi * 16 + lo);
            // Leaves p on the second hex digit; the loop's own step then moves past it.
            p += 2;
            break;
        }
        default: return false;
        }
    }
    return false;
}

// Accepts decimal or 0x digits with an optional minus, and stores the word as four bytes, lowest
// first: -2 becomes 0xFFFFFFFE, stored as fe ff ff ff. Trailing blanks are allowed, anything else
// after the digits is refused.
static bool parse_integer(const std::string& s, size_t p, std::string& data)
{
    bool negative = p < s.size() && s[p] == '-';
    if (negative)
        p++;
    int base = 10;
    if (p + 1 < s.size() && s[p] == '0' && (s[p + 1] == 'x' || s[p + 1] == 'X')) {
        base = 16;
        p += 2;
    }
    uint64_t value = 0;
    size_t digits = 0;
    for (; p < s.size(); p++, digits++) {
        int d = hex_digit(s[p]);
        if (d < 0 || d >= base)
            break;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        // Tested after each digit, so the 64-bit value cannot wrap however long the number is.
        if (value > 0xFFFFFFFFu)
            return false;
    }
    while (p < s.size() && is_blank(s[p]))
        p++;
    // The limits are those of a 32-bit word: down to -2147483648 when negative, up to 4294967295
    // when not. The upper half shares its bits with negative numbers, so 4294967295 is written
    // back as -1 if its line is formatted again.
    if (digits == 0 || p != s.size() || (negative && value > 0x80000000u))
        return false;
    uint32_t word = negative ? static_cast<uint32_t>(0u - value) : static_cast<uint32_t>(value);
    data.clear();
    for (int i = 0; i < 4; i++)
        data += static_cast<char>((word >> (8 * i)) & 0xFF);
    return true;
}

// Each byte needs two adjacent hex digits, while commas and blanks between bytes are optional:
// "01,02" and "0102" give the same two bytes, but "1,2" is refused. No digits at all gives an
// empty value, which is still valid.
static bool parse_bytes(const std::string& s, size_t p, std::string& data)
{
    data.clear();
    while (p < s.size()) {
        if (is_blank(s[p]) || s[p] == ',') {
            p++;
            continue;
        }
        if (p + 1 >= s.size())
            return false;
        int hi = hex_digit(s[p]), lo = hex_digit(s[p + 1]);
        if (hi < 0 || lo < 0)
            return false;
        data += static_cast<char>(hi * 16 + lo);
        p += 2;
    }
    return true;
}

// Fills the fields from raw. Each early return leaves parsed false, which keeps the line in the
// file but hides it from find_value, even if name or data was already filled in.
static void parse_line(preference_line& line)
{
    line.parsed = false;
    line.changed = false;
    std::string s = line.raw;
    // Only the copy loses the carriage return; raw keeps it, so an untouched line is written back
    // with the same line ending.
    if (!s.empty() && s.back() == '\r')
        s.pop_back();
    size_t p = 0;
    while (p < s.size() && is_blank(s[p]))
        p++;
    if (p == s.size() || s[p] == '#' || s[p] == ';')
        return;

    if (s[p] == '"') {
        if (!parse_quoted(s, p, line.name))
            return;
    } else {
        // An unquoted name runs to the first equals sign with its blanks trimmed, and backslashes
        // in it are plain characters. A name that itself holds an equals sign must therefore be
        // quoted.
        size_t equals = s.find('=', p);
        if (equals == std::string::npos)
            return;
        size_t end = equals;
        while (end > p && is_blank(s[end - 1]))
            end--;
        line.name = s.substr(p, end - p);
        p = equals;
    }
    while (p < s.size() && is_blank(s[p]))
        p++;
    if (line.name.empty() || p == s.size() || s[p] != '=')
        return;
    p++;
    while (p < s.size() && is_blank(s[p]))
        p++;
    if (p == s.size())
        return;

    if (s[p] == '"') {
        if (!parse_quoted(s, p, line.data))
            return;
        while (p < s.size() && is_blank(s[p]))
            p++;
        if (p != s.size())
            return;
        // The stored text includes its terminating zero, as set_preferences_string stores it, so
        // reg_datasize counts it too.
        line.data += '\0';
        line.type = preference_text;
    } else if (s.compare(p, 4, "hex:") == 0 || s.compare(p, 4, "HEX:") == 0) {
        if (!parse_bytes(s, p + 4, line.data))
            return;
        line.type = preference_bytes;
    } else {
        if (!parse_integer(s, p, line.data))
            return;
        line.type = preference_integer;
    }
    line.parsed = true;
}

// The reverse of parse_quoted. Control characters are escaped, since a raw newline would split the
// line in two; bytes from 0x80 up are written unchanged.
static void append_quoted(std::string& out, const std::string& text)
{
    static const char digits[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7F) {
            out += "\\x";
            out += digits[u >> 4];
            out += digits[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Names are written as they are unless that would read back differently.
static bool name_needs_quotes(const std::string& name)
{
    if (name.empty() || is_blank(name.front()) || is_blank(name.back()))
        return true;
    if (name[0] == '"' || name[0] == '#' || name[0] == ';')
        return true;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '=' || u < 0x20 || u == 0x7F)
            return true;
    }
    return false;
}

// Picks the form from the type and the data together: an integer that is not four bytes long, or a
// text without its final zero, is written as hex bytes so that nothing is lost.
static std::string format_line(const preference_line& line)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    if (name_needs_quotes(line.name))
        append_quoted(out, line.name);
    else
        out += line.name;
    out += " = ";
    const std::string& d = line.data;
    if (line.type == preference_integer && d.size() == 4) {
        uint32_t word = 0;
        for (int i = 0; i < 4; i++)
            word |= static_cast<uint32_t>(static_cast<unsigned char>(d[i])) << (8 * i);
        out += std::to_string(static_cast<int32_t>(word));
    } else if (line.type == preference_text && !d.empty() && d.back() == '\0') {
        append_quoted(out, d.substr(0, d.size() - 1));
    } else {
        out += "hex:";
        for (size_t i = 0; i < d.size(); i++) {
            if (i)
                out += ',';
            unsigned char u = static_cast<unsigned char>(d[i]);
            out += digits[u >> 4];
            out += digits[u & 15];
        }
    }
    return out;
}

// Reads the file again when it differs from what it held when last read or written, so
// that another program's edit is seen at once.
static void refresh()
{
    std::string contents;
    bool too_long = false;
    // A file that cannot be read counts as empty, so the gets find nothing and the callers'
    // defaults stand.
    if (!platform::read_small_file(preferences_path.c_str(), contents, largest_preferences_file,
                                   too_long))
        contents.clear();
    if (contents_known && contents == last_contents && too_long == file_too_long)
        return;
    contents_known = true;
    // Holds the text before any cut at the size limit, because the next comparison is made against
    // the text as read.
    last_contents = contents;
    file_too_long = too_long;
    // A file cut at the limit ends in the middle of a line: that part of a line is not a value.
    if (too_long)
        contents.erase(contents.rfind('\n') + 1);
    // Splits at newlines without adding an empty line after a final one: "a\nb\n" gives two lines.
    // Rewriting, which ends each line with a newline, therefore does not make the file grow.
    lines.clear();
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos)
            end = contents.size();
        preference_line line;
        line.raw = contents.substr(start, end - start);
        parse_line(line);
        lines.push_back(std::move(line));
        start = end + 1;
    }
}

// The first match wins when a name occurs twice. Gets and sets both come through here, so they
// agree on which line counts.
static preference_line* find_value(const char* name)
{
    for (preference_line& line : lines)
        if (line.parsed && platform::compare_names(line.name, name) == 0)
            return &line;
    return nullptr;
}

static void report_failure(const char* why)
{
    if (failure_reported)
        return;
    failure_reported = true;
    std::fprintf(stderr, "Preferences: %s cannot be written (%s); changes last until the game "
                         "ends\n", preferences_path.c_str(), why);
}

// Changes the value in memory first and then tries the file, so the new value can be read back
// even when the write fails.
static void set_value(const char* name, int32_t type, const std::string& data)
{
    if (!preferences_open || !name)
        return;
    // Must come before the search: it picks up edits made by others, which the rewrite would
    // otherwise overwrite, and it may rebuild the list that find_value points into.
    refresh();
    preference_line* line = find_value(name);
    if (!line) {
        // A new name goes at the end of the file; its empty raw text is not used, because changed
        // makes format_line supply the line.
        lines.push_back(preference_line{"", true, true, name, type, data});
        line = &lines.back();
    }
    line->type = type;
    line->data = data;
    line->changed = true;
    // The list holds only the start of such a file, so writing it back would lose the rest.
    if (file_too_long) {
        report_failure("the file is too large");
        return;
    }

    std::string contents;
    for (preference_line& l : lines) {
        contents += l.changed ? format_line(l) : l.raw;
        contents += '\n';
    }
    int error = 0;
    if (!platform::create_parent_folders(preferences_path) ||
        !platform::write_file_atomically(preferences_path.c_str(), contents.data(),
                                         contents.size()))
        error = errno;
    if (error) {
        report_failure(std::strerror(error));
        return;
    }
    failure_reported = false;
    // Records the program's own write, so that the next refresh does not take it for somebody
    // else's edit. After a failed write this is not reached: last_contents still matches the old
    // file, and the changed lines stay in memory.
    last_contents = contents;
    for (preference_line& l : lines)
        if (l.changed) {
            // Brings raw into step with the file just written, so that later rewrites copy it like
            // any untouched line.
            l.raw = format_line(l);
            l.changed = false;
        }
}

void set_preferences_filename(const char* name)
{
    // Removing the handler before adding it keeps a single entry in the exit list however often a
    // file name is set.
    unregister_exit(do_save_preferences_file);
    register_exit(do_save_preferences_file);
    // The old file is closed before the new path is resolved, so a refused name leaves preferences
    // closed: gets then return 0 and sets are ignored.
    do_save_preferences_file();
    if (!platform::resolve_path(platform::user_folder(), name, true, preferences_path)) {
        std::fprintf(stderr, "Preferences: \"%s\" is not a file name in the user folder\n",
                     name ? name : "");
        return;
    }
    preferences_open = true;
    refresh();
}

// Writes nothing, since set_value has already done so; it only forgets the file. Clearing
// contents_known makes the next refresh parse even when the new file has the same text.
void do_save_preferences_file()
{
    preferences_open = false;
    contents_known = false;
    last_contents.clear();
    lines.clear();
    file_too_long = false;
}

void set_preferences_int(const char* name, int32_t value)
{
    uint32_t word = static_cast<uint32_t>(value);
    std::string data;
    for (int i = 0; i < 4; i++)
        data += static_cast<char>((word >> (8 * i)) & 0xFF);
    set_value(name, preference_integer, data);
}

void set_preferences_string(const char* name, const char* text)
{
    std::string data = text ? text : "";
    data += '\0';
    set_value(name, preference_text, data);
}

// Shared start of both gets. The type and size are published as soon as the name is found, even if
// the caller then refuses the value for its size.
static const preference_line* read_value(const char* name)
{
    if (!preferences_open || !name)
        return nullptr;
    refresh();
    const preference_line* line = find_value(name);
    if (line) {
        reg_datatype = line->type;
        reg_datasize = static_cast<int32_t>(line->data.size());
    }
    return line;
}

int get_preferences_int(const char* name, int32_t* value)
{
    const preference_line* line = read_value(name);
    // Only the size matters, not the type: a one-letter text is two bytes with its zero and can be
    // read as an integer.
    if (!line || !value || line->data.size() > 4)
        return 0;
    // The stored bytes replace the low bytes of the word, as a 4-byte read of them would.
    uint32_t word = static_cast<uint32_t>(*value);
    // With stored bytes 01 02 and 0x11223344 in the caller's variable, the result is 0x11220201:
    // the upper two bytes stay the caller's.
    for (size_t i = 0; i < line->data.size(); i++) {
        word &= ~(0xFFu << (8 * i));
        word |= static_cast<uint32_t>(static_cast<unsigned char>(line->data[i])) << (8 * i);
    }
    *value = static_cast<int32_t>(word);
    return 1;
}

int get_preferences_string(const char* name, char* buffer, int32_t size)
{
    const preference_line* line = read_value(name);
    if (!line || !buffer || size <= 0)
        return 0;
    const std::string& d = line->data;
    bool terminated = line->type == preference_text && !d.empty() && d.back() == '\0';
    // Room for a zero is added unless the data already ends with the one stored for a text. An
    // integer thus needs a buffer of five bytes and arrives as raw bytes, not as digits.
    size_t needed = d.size() + (terminated ? 0 : 1);
    if (needed > static_cast<size_t>(size))
        return 0;
    std::memcpy(buffer, d.data(), d.size());
    if (!terminated)
        buffer[d.size()] = 0;
    return 1;
}

void set_preferences_double(const char*, double) {}

int get_preferences_double(const char*, double*)
{
    return 0;
}

void save_preferences_file() {}

void delete_preference_tag() {}

} // namespace skarn
