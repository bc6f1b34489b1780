// library/os/file.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace skarn {

// File names are given as the data spells them ("3DDATA\SMOKE.RAW"): either separator, any
// letter case. Reads look in the user folder (platform::set_user_folder) first and then under
// the read-only path, where the game's data lives; writes go to the user folder. A name that
// is absolute or climbs out of its folder with ".." is a missing file. A game name holds at
// most max_file_name characters; a longer one is a fatal error naming it.
constexpr int max_file_name = 99;

enum : uint8_t {
    file_on_read_only_medium = 1,
    file_robust = 2,       // the stream is closed between accesses and reopened for each
    file_complete = 4,     // a short read or write is fatal
};

struct file_handle {
    char* name;              // as given, or read-only path + name when it was found there
    int32_t access;          // 1 read, 2 write, other values read and write
    int32_t last_operation;  // 0 after open or seek, 1 read, 2 write
    std::FILE* stream;
    int32_t position;
    uint8_t flags;
    char* path;              // where the file is on this machine, for reopening
};

struct directory_entry {
    char* name;
    uint8_t flags;           // bit 0 directory (never set: lists hold files only)
    directory_entry* next;
};

// A file queued for loading in the background; the record belongs to the caller, who
// clears it before its first use.
struct background_file {
    char* name;
    void* destination;
    std::FILE* stream;       // none until the loader opens it
    const char* caller_file;
    int32_t caller_line;
    int32_t owned;           // always 0
    int32_t size;
    int32_t loaded;
    background_file* previous;
    background_file* next;
};

extern char* read_only_path;                 // ends in a separator, or none
extern background_file* first_background_file;
extern int32_t background_file_waiting;      // nonzero while the queue is not empty
extern uint32_t back_file_thread_id;         // 0 until the loader thread exists

// Called after every piece of a long read so that the mouse pointer follows the mouse; the
// mouse unit installs update_mouse_pointer here.
extern void (*fragment_hook)();

file_handle* open_file_verbose(const char* name, int32_t access, int32_t mode,
                               const char* caller_file, int caller_line);
void close_file(file_handle* handle);
int32_t read_file_verbose(file_handle* handle, void* buffer, int32_t count,
                          const char* caller_file, int caller_line);
int32_t write_file_verbose(file_handle* handle, const void* data, int32_t count,
                           const char* caller_file, int caller_line);
int32_t write_string_file_verbose(file_handle* handle, const char* text,
                                  const char* caller_file, int caller_line);
void seek_file(file_handle* handle, int32_t position);
void seek_file_relative(file_handle* handle, int32_t delta);
int32_t get_file_position(file_handle* handle);
int32_t get_file_size(file_handle* handle);
int32_t get_file_name_size(const char* name);       // 0 when missing
void set_file_complete(file_handle* handle);
void set_file_robust(file_handle* handle);

// Whole files: 1 (or the block) when every byte arrived, 0 (or none) otherwise.
int load_file_verbose(const char* name, void* buffer, int32_t count,
                      const char* caller_file, int caller_line);
// The block comes from std::malloc; the caller frees it.
void* load_variable_length_file_verbose(const char* name, int32_t* size,
                                        const char* caller_file, int caller_line);
int save_file_verbose(const char* name, const void* data, int32_t count,
                      const char* caller_file, int caller_line);
// A new file, whole or not at all, that never replaces one: 0 with errno EEXIST when a file
// of the name exists (another copy of the game took it first).
int save_new_file_verbose(const char* name, const void* data, int32_t count,
                          const char* caller_file, int caller_line);
int file_exists(const char* name);
void delete_file(const char* name);
void dos_delete_file(const char* name);
void create_directory(const char* name);
// Renames a file of the user folder; 0, or an errno value. A name that exists already makes
// the rename fail (EEXIST) rather than be replaced.
int32_t rename_file(const char* old_name, const char* new_name);
// When the file as reads find it was last written, in nanoseconds since 1970, or 0 when it
// is missing.
int64_t get_file_name_time(const char* name);
// The latest such time of the files of the directory, in either folder, but for the file
// named except (any case); 0 when there is none.
int64_t get_directory_newest_time(const char* directory, const char* except);
void delete_directory(const char* name);

// The files of the directory (in the user folder and under the read-only path, each name
// once) that match the pattern, sorted by name without regard to case.
directory_entry* get_directory_list(const char* directory, const char* pattern);
void destroy_directory_list(directory_entry* first);
directory_entry* get_next_file(directory_entry* entry);
const char* get_file_name(directory_entry* entry);
int is_directory(directory_entry* entry);

void get_current_directory(char* buffer, int32_t length);
char* get_file_spec(char* output, const char* a, const char* b);

// An absolute folder of this machine ("/usr/share/skarn") is kept as it is; other forms must
// be a drive path, which no folder here answers to.
void register_read_only_path(const char* path);

file_handle* open_cd_file_verbose(const char* name, const char* caller_file, int caller_line);
void close_cd_file(file_handle* handle);
int32_t read_cd_file_verbose(file_handle* handle, void* buffer, int32_t count,
                             const char* caller_file, int caller_line);
void preread_cd_file_verbose(file_handle* handle, int32_t count, const char* caller_file,
                             int caller_line);

void load_file_in_background_verbose(const char* name, void* destination, int32_t size,
                                     background_file* record, const char* caller_file,
                                     int caller_line);
int get_background_file_load_status(background_file* record);
int32_t get_background_file_load_ratio(background_file* record);
void abort_background_file_load(background_file* record);
void wait_for_file_to_load(background_file* record);

// Reads size x count bytes in pieces of at most 8192, calling fragment_hook after each;
// stops at the first short piece. Returns the bytes read.
size_t fread_fragments(void* buffer, size_t size, size_t count, std::FILE* stream);

} // namespace skarn
