// tools/fuzz/prefs_fuzz.cpp
// A preferences file of any content, read, changed and read again: the values it held read
// the same after the change, and the changed value reads back as it was set.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "library/config/prefs.h"
#include "tools/fuzz/data_folder.h"

namespace {

// Checks that setting one preference leaves the others alone and survives a save and reload. The
// input splits into a name, a text, a number, a choice of kind and the contents of prefs.cfg.
// candidate_names picks names out of those contents, read_value records what looking one up gives,
// and same compares the records from before the change with those from after the reload. Lookups
// leave type and size in the shared skarn::reg_datatype and reg_datasize, so these are copied
// before the next lookup.
struct value_read {
    int found;
    int32_t type;
    std::string bytes;
};

value_read read_value(const std::string& name)
{
    value_read v{};
    std::vector<char> buffer(4096, '\x5A');
    skarn::reg_datatype = 0;
    v.found = skarn::get_preferences_string(name.c_str(), buffer.data(), static_cast<int32_t>(buffer.size()));
    // A failed lookup keeps type 0 and no bytes, so two misses compare equal whatever the buffer
    // and the shared globals hold.
    if (v.found) {
        v.type = skarn::reg_datatype;
        v.bytes.assign(buffer.data(), static_cast<size_t>(skarn::reg_datasize));
    }
    return v;
}

bool same(const value_read& a, const value_read& b)
{
    return a.found == b.found && a.type == b.type && a.bytes == b.bytes;
}

// The names a line could give: what stands before its first '=' with blanks trimmed.
std::vector<std::string> candidate_names(const std::string& text)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start < text.size() && names.size() < 32) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        size_t equals = line.find('=');
        if (equals != std::string::npos) {
            size_t a = line.find_first_not_of(" \t\"");
            // For '  "Speed" = 5' the '=' is at 10, a is 3 and b is 7, giving Speed. With '=' at
            // 0, a and b are both 0 and b < equals rejects the line; the special case keeps equals
            // - 1 from wrapping round.
            size_t b = line.find_last_not_of(" \t\"", equals == 0 ? 0 : equals - 1);
            if (a != std::string::npos && b != std::string::npos && a <= b && b < equals) {
                std::string name = line.substr(a, b - a + 1);
                name.resize(std::strlen(name.c_str()));     // asked for as a C string
                if (!name.empty())
                    names.push_back(name);
            }
        }
        // After a last line without a newline this passes text.size(), which ends the loop.
        start = end + 1;
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    std::string set_name = in.ConsumeRandomLengthString(64);
    std::string set_text = in.ConsumeRandomLengthString(64);
    int32_t set_number = in.ConsumeIntegral<int32_t>();
    bool as_text = in.ConsumeBool();
    std::string contents = in.ConsumeBytesAsString(in.remaining_bytes());

    fuzz_data_folder();
    std::string folder = std::string(platform::user_folder());
    fuzz_write_file(folder + "prefs.cfg", reinterpret_cast<const uint8_t*>(contents.data()), contents.size());
    skarn::set_preferences_filename("prefs.cfg");

    std::vector<std::string> names = candidate_names(contents);
    std::vector<value_read> before;
    // Record i belongs to names[i], the pairing the comparison after the reload relies on; a
    // repeated name simply gets a record each time.
    for (const std::string& name : names)
        before.push_back(read_value(name));
    int32_t number = 0;
    for (const std::string& name : names)
        skarn::get_preferences_int(name.c_str(), &number);

    // Names and texts are C strings: they end at the first zero.
    set_name.resize(std::strlen(set_name.c_str()));
    set_text.resize(std::strlen(set_text.c_str()));
    if (!set_name.empty()) {
        if (as_text)
            skarn::set_preferences_string(set_name.c_str(), set_text.c_str());
        else
            skarn::set_preferences_int(set_name.c_str(), set_number);
    }

    // Read the file afresh, as the next run of the game would.
    skarn::do_save_preferences_file();
    skarn::set_preferences_filename("prefs.cfg");
    for (size_t i = 0; i < names.size(); i++) {
        // The name just set may rightly differ now. It is matched with compare_names because the
        // file's spelling may not be byte for byte that of set_name.
        if (!set_name.empty() && platform::compare_names(names[i], set_name) == 0)
            continue;
        value_read after = read_value(names[i]);
        if (!same(before[i], after)) {
            std::fprintf(stderr, "value \"%s\" changed: found %d type %d size %zu -> found %d type %d size %zu\n",
                         names[i].c_str(), before[i].found, before[i].type, before[i].bytes.size(),
                         after.found, after.type, after.bytes.size());
            std::abort();
        }
    }
    if (!set_name.empty() && contents.size() < (1u << 20)) {
        if (as_text) {
            // set_text has at most 64 characters, so 80 bytes hold it with its terminator.
            char buffer[80];
            if (!skarn::get_preferences_string(set_name.c_str(), buffer, sizeof buffer)
                || set_text != buffer || skarn::reg_datatype != skarn::preference_text)
                std::abort();
        } else {
            int32_t value = 0;
            if (!skarn::get_preferences_int(set_name.c_str(), &value) || value != set_number
                || skarn::reg_datatype != skarn::preference_integer)
                std::abort();
        }
    }
    skarn::do_save_preferences_file();
    return 0;
}
