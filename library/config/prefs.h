// library/config/prefs.h
#pragma once
#include <cstdint>

namespace skarn {

// Preferences are named values in one file of the user folder, read when asked for and
// written the moment they change. Names compare without regard to case. Each line holds one
// value, in a form a player can edit by hand:
//     Screen Width = 640                  a 4-byte integer
//     Display Driver = "Primary Display"  a text (stored with its terminating zero)
//     Joystick Map = hex:01,02,ff         raw bytes
// Lines that are none of these (comments, mistakes) are kept as they are and ignored.

enum preference_type : int32_t {
    preference_text = 1,
    preference_bytes = 3,
    preference_integer = 4,
};

extern int32_t reg_datatype;    // the type of the last value read
extern int32_t reg_datasize;    // the size of the last value read, in bytes

// Opens the preferences file of that name in the user folder and closes it at exit.
void set_preferences_filename(const char* name);
void do_save_preferences_file();

void set_preferences_int(const char* name, int32_t value);
void set_preferences_string(const char* name, const char* text);
// 1 when the value exists and fits (an integer reads at most 4 bytes, a text needs room for
// its terminating zero); 0 leaves the destination as it was, so the caller's default stands.
int get_preferences_int(const char* name, int32_t* value);
int get_preferences_string(const char* name, char* buffer, int32_t size);

void set_preferences_double(const char* name, double value);
int get_preferences_double(const char* name, double* value);
void save_preferences_file();
void delete_preference_tag();

} // namespace skarn
