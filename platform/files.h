// platform/files.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The writable folder of the player's files (logs, saved missions, preferences). Empty means
// the current directory. The folder is kept with a trailing slash.
void set_user_folder(const char* path);
const char* user_folder();

// Turns a name as the data spells it ("3DDATA\SMOKE.RAW", "india.WZ\") into a path under the
// root folder: either separator, and each component matched without regard to case against
// the folder's real entries (an exact match wins, then the lowest name in byte order).
// Reading needs every component to exist; writing keeps the given spelling of the parts that
// do not exist yet. A name that is absolute or climbs above the root with ".." resolves to
// nothing. The root itself is used as it is (empty = the current directory).
bool resolve_path(const char* root, const char* name, bool for_writing, std::string& path);

// Creates each missing folder in front of the last component of the path (all of them when
// the path ends in '/'). On failure errno tells why.
bool create_parent_folders(const std::string& path);

bool is_regular_file(const char* path);
bool is_folder(const char* path);

// The size in bytes of what the path names; -1 when it cannot be examined.
int64_t file_size(const char* path);

// One folder; false (errno tells why) when it cannot be made or removed. An existing folder
// is not made again (EEXIST); only an empty one is removed.
bool create_folder(const char* path);
bool remove_folder(const char* path);

// The process's current folder; false when it cannot be read or does not fit in length bytes.
bool current_folder(char* buffer, size_t length);

// The absolute path with every link and "." or ".." resolved; false (errno tells why) when the
// path does not exist.
bool real_path(const char* path, std::string& resolved);

// The names of the regular files in the folder (nothing for a missing folder), unsorted.
std::vector<std::string> list_folder_files(const char* folder);

// Wildcards as the system's directory searches have them: '*' any run, '?' one character,
// letters without regard to case, and a trailing ".*" or "." also matching a name with no
// extension, so "*.*" matches every name.
bool wildcard_match(const char* pattern, const char* name);

// ASCII comparisons without regard to case, the way the system compares file and value names.
int compare_names(const char* a, const char* b);
int compare_names(const std::string& a, const std::string& b);

// Reads at most limit bytes of the file; false when it cannot be opened or is not a regular
// file (a FIFO of that name is not waited on). too_long is set when the file holds more.
bool read_small_file(const char* path, std::string& data, size_t limit, bool& too_long);

// Replaces the file in one step: the data goes to a file of the same folder that has no name
// yet (or, where the file system has no such files, a temporary named after this writer:
// path + ".tmp-<process>-" and six characters), is flushed to the disk, named as a temporary
// of this writer's own and renamed over the file, so that a crash or a full disk leaves the old
// file whole and two writers of one file each put a whole file in place. The file keeps its
// mode. On failure the temporary is removed and errno tells why. Every file the program
// replaces goes through here.
bool write_file_atomically(const char* path, const void* data, size_t size);
// The same for a new file that must not replace one: false with errno EEXIST when a file of
// that name exists (another writer took the name first).
bool write_new_file_atomically(const char* path, const void* data, size_t size);
// Removes, in the folder and the folders below it, the temporaries of writers that are no
// longer running (a save killed between naming its temporary and the rename). At start-up.
void remove_abandoned_temporaries(const char* folder);

// ---- Test hooks ----------------------------------------------------------------------------------

// Called, when set, after the temporary file is complete and before the rename. A crash
// there must leave the previous file as it was.
extern void (*before_replace_hook)(const char* temporary_path);

// True by default: write_file_atomically waits until the file and its folder are on the disk.
// Only the fuzzers turn it off, which save thousands of files a second and survive no crash.
extern bool durable_writes;

} // namespace platform
