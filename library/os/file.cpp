// library/os/file.cpp
#include "library/os/file.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/debug/debug.h"
#include "library/system/thread.h"
#include "platform/files.h"

namespace skarn {

// Opens, reads, writes, lists and removes files whose names are resolved inside a user folder,
// with a read-only folder as second choice for reading. An opened handle goes through one shared
// transfer routine that keeps its position, and must end in a close call. Background loads take
// another path: the caller's record joins a linked queue, and one thread reads the head record
// block by block, yielding between blocks. The read-only path has to be registered before files
// there can be found.
static const char source[] = "\\library\\os\\file";

// Heap text owned here, null until a path has been accepted; a stored path ends in a separator, so
// a name can be appended directly.
char* read_only_path;
// Head of a doubly linked queue of records, and the one record being loaded.
background_file* first_background_file;
// 1 while the queue has a head and 0 otherwise; change the head through set_queue_head so that the
// two agree.
int32_t background_file_waiting;
// 0 until the first background load creates the thread, which then serves all later ones.
uint32_t back_file_thread_id;
// Called after every fragment that fread_fragments reads, so the program can do other work during
// a long read; null when there is nothing to call.
void (*fragment_hook)();

static const size_t fragment_size = 8192;
// Bytes read for one turn of the loader thread. A larger block finishes sooner but holds up the
// other threads for longer.
static const int32_t background_block = 256;
static const uint32_t loader_priority = 10000;
static const uint32_t loader_hurried_priority = 10;

// The copy comes from malloc, so its owner must release it with std::free and not with delete.
static char* copy_text(const char* text)
{
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    std::memcpy(copy, text, n);
    return copy;
}

// Names come from missions, logs, typed pilot names and the network: a long one is refused
// here, before anything is built from it.
static bool name_fits(const char* name, const char* caller_file, int caller_line)
{
    if (!name)
        return false;
    // The limit leaves out the terminator, so a name of exactly max_file_name characters passes. A
    // null name is refused without a log line, a long one with it.
    if (std::strlen(name) <= static_cast<size_t>(max_file_name))
        return true;
    if (caller_file)
        debug_log_fatal_long("File name too long %s (%s:%d)", source, __LINE__, name, caller_file,
                             caller_line);
    else
        debug_log_fatal_long("File name too long %s", source, __LINE__, name);
    return false;
}

// The read-only path serves as a folder only when it is one of this machine.
static const char* read_only_root()
{
    return read_only_path && read_only_path[0] == '/' ? read_only_path : nullptr;
}

static std::FILE* open_regular(const std::string& path, const char* mode)
{
    // fopen can succeed on a folder in read mode on POSIX systems, so the kind of the entry is
    // checked first.
    if (!platform::is_regular_file(path.c_str()))
        return nullptr;
    return std::fopen(path.c_str(), mode);
}

// The name in the user folder, then under the read-only path. on_read_only tells which
// served; path is where the file is.
static std::FILE* open_for_reading(const char* name, const char* mode, std::string& path,
                                   bool& on_read_only)
{
    on_read_only = false;
    // The user folder wins when both hold the name. A file there that fails to open also falls
    // through to the read-only folder.
    if (platform::resolve_path(platform::user_folder(), name, false, path))
        if (std::FILE* f = open_regular(path, mode))
            return f;
    const char* root = read_only_root();
    if (!root || !platform::resolve_path(root, name, false, path))
        return nullptr;
    // The caller's mode is dropped here: whatever was asked for, this folder is opened for reading
    // only.
    std::FILE* f = open_regular(path, "rb");
    on_read_only = f != nullptr;
    return f;
}

// Missing parent folders are created as a side effect, even when the open or save that follows
// fails.
static bool locate_for_writing(const char* name, std::string& path)
{
    return platform::resolve_path(platform::user_folder(), name, true, path) &&
           platform::create_parent_folders(path);
}

static std::FILE* open_for_writing(const char* name, const char* mode, std::string& path)
{
    if (!locate_for_writing(name, path) || platform::is_folder(path.c_str()))
        return nullptr;
    return std::fopen(path.c_str(), mode);
}

// Only the user folder is touched, so after a removal a read-only file of the same name is what
// later reads find.
static void remove_in_user_folder(const char* name)
{
    std::string path;
    if (platform::resolve_path(platform::user_folder(), name, false, path) &&
        platform::is_regular_file(path.c_str()))
        std::remove(path.c_str());
}

// Returns bytes, not items as fread does: ten items of 4 bytes read in full give 40.
size_t fread_fragments(void* buffer, size_t size, size_t count, std::FILE* stream)
{
    // The division keeps size * count from wrapping to a small total.
    if (!buffer || !stream || size == 0 || count == 0 || size > SIZE_MAX / count)
        return 0;
    size_t total = size * count;
    char* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < total) {
        // A request for 20000 bytes becomes pieces of 8192, 8192 and 3616, with the hook run three
        // times.
        size_t piece = std::min(total - done, fragment_size);
        size_t got = std::fread(out + done, 1, piece, stream);
        done += got;
        if (fragment_hook)
            fragment_hook();
        // A short piece means the end of the file or an error; the bytes already read still count
        // in the result.
        if (got < piece)
            break;
    }
    return done;
}

// The stream is not closed here, so a caller that has one open must close it first. The texts come
// from malloc and the handle from new, hence the two ways of releasing them.
static void free_handle(file_handle* handle)
{
    std::free(handle->name);
    std::free(handle->path);
    delete handle;
}

// Access 1 reads, 2 writes, and other values do both. Modes 0 and 3 empty the file, 1 starts at
// its end and 2 at its beginning; a mode outside 0 to 3 opens nothing. Failure gives null, and a
// returned handle belongs to the caller until close_file.
file_handle* open_file_verbose(const char* name, int32_t access, int32_t mode,
                               const char* caller_file, int caller_line)
{
    if (!name_fits(name, caller_file, caller_line))
        return nullptr;
    file_handle* handle = new file_handle{copy_text(name), access, 0, nullptr, 0, 0, nullptr};
    std::string path;
    bool on_read_only = false;

    // Modes 0 and 3 start from an empty file; 3 is text, which reads as binary here.
    if (mode == 0 || mode == 3) {
        // The empty file must exist before the opens below, because rb+ does not create one. It
        // also hides a read-only file of the same name from an open for reading.
        remove_in_user_folder(name);
        if (std::FILE* f = open_for_writing(name, "wb+", path))
            std::fclose(f);
    }
    if (mode >= 0 && mode <= 3) {
        // Only access 1 may fall back to the read-only folder. Writing in modes 1 and 2 needs a
        // file already present in the user folder, and keeps its contents.
        if (access == 1)
            handle->stream = open_for_reading(name, "rb", path, on_read_only);
        else if (access == 2 && (mode == 0 || mode == 3))
            handle->stream = open_for_writing(name, "wb", path);
        else if (locate_for_writing(name, path))
            handle->stream = open_regular(path, "rb+");
    }
    if (!handle->stream) {
        debug_log_fatal_long("Cannot Open file %s (%s:%d)", source, 368, name, caller_file,
                             caller_line);
        free_handle(handle);
        return nullptr;
    }
    // The name gains the read-only path for later messages, while handle->path keeps the resolved
    // place that a robust handle reopens.
    if (on_read_only) {
        std::free(handle->name);
        handle->name = copy_text((std::string(read_only_path) + name).c_str());
        handle->flags |= file_on_read_only_medium;
    }
    handle->path = copy_text(path.c_str());
    std::fseek(handle->stream, 0, mode == 1 ? SEEK_END : SEEK_SET);
    // The position is kept in the handle as well as in the stream, because a robust handle has no
    // stream between transfers.
    handle->position = static_cast<int32_t>(std::ftell(handle->stream));
    return handle;
}

void close_file(file_handle* handle)
{
    if (!handle)
        return;
    // A robust handle normally has no stream at this point.
    if (handle->stream)
        std::fclose(handle->stream);
    free_handle(handle);
}

// What a read and a write share; the differences are in the table below.
struct transfer_kind {
    // The one access value that this operation rejects; every other value lets it through.
    int32_t forbidden_access;
    // 1 for a read and 2 for a write, compared with the handle's last_operation.
    int32_t operation;
    const char* reopen_text;
    int reopen_line;
    const char* wrong_access_text;
    int wrong_access_line;
    const char* short_text;
    int short_line;
};

// The first number rejects write-only handles, the second marks the transfer as a read.
static const transfer_kind reading = {
    2, 1, "Read file cannot open %s (%s:%d)", 515, "Read file on Write Only file %s (%s:%d)", 557,
    "Read failed on file %s (%s:%d)", 550};
// The mirror of the row above: read-only handles are rejected.
static const transfer_kind writing = {
    1, 2, "Write file cannot open %s (%s:%d)", __LINE__, "Write file on Read Only File %s (%s:%d)", 476,
    "Write failed on file %s (%s:%d)", 469};

// Returns the bytes moved, which may be fewer than asked for, and 0 when nothing could be tried.
// Reads and writes share these steps so that position, access check and robust reopening stay the
// same for both.
static int32_t transfer(file_handle* handle, void* buffer, int32_t count, const transfer_kind& kind,
                        const char* caller_file, int caller_line)
{
    if (!handle || !buffer || count < 0)
        return 0;
    // 1. A robust handle opens its stream for this access alone, never truncating.
    bool robust = handle->flags & file_robust;
    if (robust) {
        // The resolved path is used, so the folders are not searched again and the handle stays on
        // the file it first found.
        handle->stream = std::fopen(handle->path, handle->access == 1 ? "rb" : "rb+");
        if (!handle->stream) {
            debug_log_fatal_long(kind.reopen_text, source, kind.reopen_line, handle->name,
                                 caller_file, caller_line);
            return 0;
        }
        // The stream is new, so no earlier operation counts and step 3 will seek.
        handle->last_operation = 0;
        std::fseek(handle->stream, handle->position, SEEK_SET);
    }
    if (!handle->stream)
        return 0;
    // 2. The handle must allow the access.
    if (handle->access == kind.forbidden_access) {
        debug_log_fatal_long(kind.wrong_access_text, source, kind.wrong_access_line, handle->name,
                             caller_file, caller_line);
        // This early return must close what step 1 opened, so that a robust handle is left without
        // a stream as usual.
        if (robust) {
            std::fclose(handle->stream);
            handle->stream = nullptr;
        }
        return 0;
    }
    // 3. Switching between reading and writing needs a seek in between.
    if (handle->last_operation != kind.operation) {
        // C requires a reposition between reading and writing on one stream. After reading 100
        // bytes from the start, a write therefore begins at byte 100.
        std::fseek(handle->stream, handle->position, SEEK_SET);
        handle->position = static_cast<int32_t>(std::ftell(handle->stream));
        handle->last_operation = kind.operation;
    }
    // 4. The transfer itself.
    size_t n = static_cast<size_t>(count);
    // Reads go in fragments and run the hook; a write is a single call without it.
    size_t done = kind.operation == 1
                      ? fread_fragments(buffer, 1, n, handle->stream)
                      : std::fwrite(buffer, 1, n, handle->stream);
    handle->position += static_cast<int32_t>(done);
    // Short transfers are logged only for handles marked complete. Others learn of them from the
    // returned count alone.
    if (done < n && (handle->flags & file_complete))
        debug_log_fatal_long(kind.short_text, source, kind.short_line, handle->name, caller_file,
                             caller_line);
    // 5. A robust handle closes again.
    if (robust) {
        std::fclose(handle->stream);
        handle->stream = nullptr;
    }
    return static_cast<int32_t>(done);
}

int32_t read_file_verbose(file_handle* handle, void* buffer, int32_t count,
                          const char* caller_file, int caller_line)
{
    return transfer(handle, buffer, count, reading, caller_file, caller_line);
}

int32_t write_file_verbose(file_handle* handle, const void* data, int32_t count,
                           const char* caller_file, int caller_line)
{
    return transfer(handle, const_cast<void*>(data), count, writing, caller_file, caller_line);
}

// The terminator is not written, so the file holds the characters alone and an empty text writes
// nothing.
int32_t write_string_file_verbose(file_handle* handle, const char* text,
                                  const char* caller_file, int caller_line)
{
    if (!text)
        return 0;
    size_t n = std::strlen(text);
    // A longer text would not fit the int32 count of the transfer.
    if (n > INT32_MAX)
        return 0;
    return write_file_verbose(handle, text, static_cast<int32_t>(n), caller_file, caller_line);
}

void seek_file(file_handle* handle, int32_t position)
{
    if (!handle)
        return;
    // A robust handle only records the position; the seek happens when its next transfer opens the
    // stream.
    if (!(handle->flags & file_robust) && handle->stream)
        std::fseek(handle->stream, position, SEEK_SET);
    // Clearing this makes the next transfer seek to the recorded position, whichever direction it
    // goes.
    handle->last_operation = 0;
    handle->position = position;
}

void seek_file_relative(file_handle* handle, int32_t delta)
{
    // The sum is formed in 64 bits, so adding a large delta cannot overflow before the conversion.
    if (handle)
        seek_file(handle, static_cast<int32_t>(static_cast<int64_t>(handle->position) + delta));
}

int32_t get_file_position(file_handle* handle)
{
    return handle ? handle->position : 0;
}

// An unavailable size gives 0, and a file over 2 GB is reported as INT32_MAX.
static int32_t size_of_path(const char* path)
{
    int64_t size = platform::file_size(path);
    if (size < 0)
        return 0;
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

int32_t get_file_size(file_handle* handle)
{
    if (!handle)
        return 0;
    // A robust handle between transfers has no stream to measure, so the size comes from its path.
    if (!handle->stream)
        return size_of_path(handle->path);
    std::fseek(handle->stream, 0, SEEK_END);
    int32_t size = static_cast<int32_t>(std::ftell(handle->stream));
    // Measuring moved the stream to its end; without this step the next read would start there.
    std::fseek(handle->stream, handle->position, SEEK_SET);
    return size;
}

// The file can be opened for reading, in either folder.
static bool readable(const char* name, std::string& path)
{
    if (!name_fits(name, nullptr, 0))
        return false;
    bool on_read_only;
    std::FILE* f = open_for_reading(name, "rb", path, on_read_only);
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// 0 stands both for an empty file and for one that cannot be read; file_exists tells them apart.
int32_t get_file_name_size(const char* name)
{
    std::string path;
    return readable(name, path) ? size_of_path(path.c_str()) : 0;
}

void set_file_complete(file_handle* handle)
{
    if (handle)
        handle->flags |= file_complete;
}

void set_file_robust(file_handle* handle)
{
    if (!handle)
        return;
    // From here each transfer opens and closes the file itself. Closing the stream now also
    // flushes what was written, and the kept position lets the next transfer carry on from the
    // same byte.
    handle->flags |= file_robust;
    if (handle->stream) {
        std::fclose(handle->stream);
        handle->stream = nullptr;
    }
}

// Returns 1 only when all count bytes arrived. A longer file is no failure, as the rest is
// ignored. With a count of 0 or less the buffer stays untouched, and the result says only whether
// the file opened.
int load_file_verbose(const char* name, void* buffer, int32_t count, const char* caller_file,
                      int caller_line)
{
    if (!name_fits(name, caller_file, caller_line))
        return 0;
    std::string path;
    bool on_read_only;
    std::FILE* f = open_for_reading(name, "rb", path, on_read_only);
    if (!f) {
        debug_log_fatal_long("Cannot open : Load File %s", source, 712, name);
        return 0;
    }
    size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    size_t got = n ? fread_fragments(buffer, 1, n, f) : 0;
    std::fclose(f);
    return got == n ? 1 : 0;
}

void* load_variable_length_file_verbose(const char* name, int32_t* size, const char* caller_file,
                                        int caller_line)
{
    // Set first, so that every failing return leaves a size of 0.
    if (size)
        *size = 0;
    if (!name_fits(name, caller_file, caller_line))
        return nullptr;
    std::string path;
    bool on_read_only;
    std::FILE* f = open_for_reading(name, "rb", path, on_read_only);
    if (!f) {
        debug_log_fatal_long("Cannot open : Load Variable Length File %s", source, 827, name);
        return nullptr;
    }
    std::fseek(f, 0, SEEK_END);
    long length = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    void* block = nullptr;
    if (length >= 0 && length <= INT32_MAX) {
        size_t n = static_cast<size_t>(length);
        // An empty file still gets a block of one byte, so null means failure alone. The caller
        // releases the block with std::free.
        block = std::malloc(n ? n : 1);
        // A partly read block is dropped, so the caller gets the whole file or nothing.
        if (block && n && fread_fragments(block, 1, n, f) != n) {
            std::free(block);
            block = nullptr;
        }
    }
    std::fclose(f);
    if (block && size)
        *size = static_cast<int32_t>(length);
    return block;
}

// The path a save of the name writes; false when the name or the data cannot be saved.
static bool save_path(const char* name, const void* data, int32_t count, const char* caller_file, int caller_line,
                      std::string& path)
{
    // A negative count must be stopped before the cast to size_t would turn it into a huge one.
    // Null data is accepted only with a count of 0, which saves an empty file.
    if (!name_fits(name, caller_file, caller_line) || count < 0 || (count && !data))
        return false;
    return locate_for_writing(name, path) && !platform::is_folder(path.c_str());
}

int save_file_verbose(const char* name, const void* data, int32_t count, const char* caller_file,
                      int caller_line)
{
    // A whole file is replaced at once, so a crash or a full disk never leaves half of it.
    std::string path;
    if (!save_path(name, data, count, caller_file, caller_line, path))
        return 0;
    return platform::write_file_atomically(path.c_str(), data, static_cast<size_t>(count)) ? 1 : 0;
}

int save_new_file_verbose(const char* name, const void* data, int32_t count, const char* caller_file,
                          int caller_line)
{
    std::string path;
    if (!save_path(name, data, count, caller_file, caller_line, path))
        return 0;
    return platform::write_new_file_atomically(path.c_str(), data, static_cast<size_t>(count)) ? 1 : 0;
}

// The file is really opened and closed again, so one that is present but cannot be read counts as
// absent.
int file_exists(const char* name)
{
    std::string path;
    return readable(name, path) ? 1 : 0;
}

void delete_file(const char* name)
{
    if (name_fits(name, nullptr, 0))
        remove_in_user_folder(name);
}

void dos_delete_file(const char* name)
{
    delete_file(name);
}

void create_directory(const char* name)
{
    std::string path;
    if (name_fits(name, nullptr, 0) && locate_for_writing(name, path))
        platform::create_folder(path.c_str());
}

// Returns 0 or an errno value. Both names belong to the user folder, so a file found only under
// the read-only path gives ENOENT.
int32_t rename_file(const char* old_name, const char* new_name)
{
    if (!name_fits(old_name, nullptr, 0) || !name_fits(new_name, nullptr, 0))
        return ENAMETOOLONG;
    std::string from, to;
    if (!platform::resolve_path(platform::user_folder(), old_name, false, from) ||
        !platform::is_regular_file(from.c_str()))
        return ENOENT;
    if (!platform::resolve_path(platform::user_folder(), new_name, true, to))
        return ENOENT;
    // On POSIX systems rename replaces an existing file without a word, so a taken name is refused
    // beforehand.
    if (platform::is_regular_file(to.c_str()) || platform::is_folder(to.c_str()))
        return EEXIST;
    // EIO stands in when errno is 0, so a failed rename is never returned as success.
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return errno ? errno : EIO;
    return 0;
}

// Nanoseconds since 1970, or 0 when the time cannot be read.
static int64_t time_of_path(const std::string& path)
{
    std::error_code ec;
    auto t = std::filesystem::last_write_time(path, ec);
    if (ec)
        return 0;
    // The epoch of file_clock differs between implementations, so the time is moved to the system
    // clock first.
    auto since_1970 = std::chrono::file_clock::to_sys(t).time_since_epoch();
    return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since_1970).count());
}

int64_t get_file_name_time(const char* name)
{
    std::string path;
    return readable(name, path) ? time_of_path(path) : 0;
}

static int64_t newest_in(const char* root, const char* directory, const char* except)
{
    std::string folder;
    // Without a read-only folder the root is null and contributes 0, which leaves the user
    // folder's time to win the maximum.
    if (!root || !platform::resolve_path(root, directory ? directory : "", false, folder))
        return 0;
    int64_t newest = 0;
    for (const std::string& name : platform::list_folder_files(folder.c_str())) {
        // The excepted name is left out, so changing that file does not make the folder look
        // newer.
        if (except && platform::compare_names(name.c_str(), except) == 0)
            continue;
        newest = std::max(newest, time_of_path(folder + "/" + name));
    }
    return newest;
}

int64_t get_directory_newest_time(const char* directory, const char* except)
{
    if (directory && !name_fits(directory, nullptr, 0))
        return 0;
    return std::max(newest_in(platform::user_folder(), directory, except),
                    newest_in(read_only_root(), directory, except));
}

void delete_directory(const char* name)
{
    std::string path;
    if (name_fits(name, nullptr, 0) &&
        platform::resolve_path(platform::user_folder(), name, false, path))
        platform::remove_folder(path.c_str());
}

static void add_matching_files(const char* root, const char* directory, const char* pattern,
                               std::vector<std::string>& names)
{
    std::string folder;
    if (!platform::resolve_path(root, directory ? directory : "", false, folder))
        return;
    for (const std::string& name : platform::list_folder_files(folder.c_str())) {
        if (!platform::wildcard_match(pattern, name.c_str()))
            continue;
        bool listed = false;
        // Compared by platform::compare_names, so a file present in both folders is listed once.
        // The user folder is added first, and its spelling is the one that stays.
        for (const std::string& other : names)
            listed = listed || platform::compare_names(other, name) == 0;
        if (!listed)
            names.push_back(name);
    }
}

// Merges both folders into one sorted list that the caller releases with destroy_directory_list.
// No matching file gives null, as does a directory name that is too long.
directory_entry* get_directory_list(const char* directory, const char* pattern)
{
    if (directory && !name_fits(directory, nullptr, 0))
        return nullptr;
    if (!pattern)
        pattern = "*";
    std::vector<std::string> names;
    add_matching_files(platform::user_folder(), directory, pattern, names);
    if (const char* root = read_only_root())
        add_matching_files(root, directory, pattern, names);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        int order = platform::compare_names(a, b);
        // Names that compare as equal but differ in their bytes fall back to byte order, so the
        // order does not depend on how the folders were read.
        return order != 0 ? order < 0 : a < b;
    });
    directory_entry* first = nullptr;
    // Built from the last name backwards, each entry pointing at the one made before it, so the
    // first name ends up at the head.
    for (size_t i = names.size(); i-- > 0;)
        first = new directory_entry{copy_text(names[i].c_str()), 0, first};
    return first;
}

void destroy_directory_list(directory_entry* first)
{
    while (first) {
        // The link has to be read before its entry is deleted.
        directory_entry* next = first->next;
        std::free(first->name);
        delete first;
        first = next;
    }
}

directory_entry* get_next_file(directory_entry* entry)
{
    return entry ? entry->next : nullptr;
}

const char* get_file_name(directory_entry* entry)
{
    return entry ? entry->name : nullptr;
}

int is_directory(directory_entry* entry)
{
    return entry && (entry->flags & 1) ? 1 : 0;
}

void get_current_directory(char* buffer, int32_t length)
{
    if (!buffer || length <= 0)
        return;
    if (!platform::current_folder(buffer, static_cast<size_t>(length)))
        debug_log_fatal_long("Cannot Get Current Directory", source, 1166);
    // The last byte is ended in every case, so the buffer stays bounded even after a failure.
    buffer[length - 1] = 0;
}

// output must have room for both texts and the terminator, and must not overlap either of them. No
// separator is put between them.
char* get_file_spec(char* output, const char* a, const char* b)
{
    std::strcpy(output, a);
    std::strcat(output, b);
    return output;
}

void register_read_only_path(const char* path)
{
    // The old path goes first, so a refused path leaves none registered and open_cd_file_verbose
    // then fails.
    std::free(read_only_path);
    read_only_path = nullptr;
    if (!path)
        path = "";
    std::string stored;
    // A path from the root keeps its spelling and gains only a closing slash, because letter case
    // can matter there.
    if (path[0] == '/') {
        stored = path;
        if (stored.back() != '/')
            stored += '/';
    } else {
        // With two characters assured, the checks on path[1] and path[2] read at most the
        // terminator. A bare D: passes this one and is refused for its missing separator.
        if (std::strlen(path) < 2) {
            debug_log_fatal_long("CD Rom Path Too Short", source, 1505);
            return;
        }
        if (path[1] != ':') {
            debug_log_fatal_long("CD Rom Path has no drive specified", source, 1510);
            return;
        }
        if (path[2] != '\\' && path[2] != '/') {
            debug_log_fatal_long("CD Rom Path has no directory separator after drive component",
                                 source, 1515);
            return;
        }
        // d:/data is stored as D:\DATA\, with capitals, backslashes and a closing separator.
        for (const char* p = path; *p; p++) {
            char c = *p == '/' ? '\\' : *p;
            stored += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
        if (stored.back() != '\\')
            stored += '\\';
    }
    read_only_path = copy_text(stored.c_str());
}

// Looks only under the read-only path, unlike open_file_verbose, so a user file of the same name
// does not take its place. The returned handle is released in the same way as any other.
file_handle* open_cd_file_verbose(const char* name, const char* caller_file, int caller_line)
{
    if (!name_fits(name, caller_file, caller_line))
        return nullptr;
    if (!read_only_path) {
        debug_log_fatal_long("No ReadOnly Path for Open CD File\n", source, 1765);
        return nullptr;
    }
    std::string full = std::string(read_only_path) + name;
    std::string path;
    const char* root = read_only_root();
    std::FILE* f = root && platform::resolve_path(root, name, false, path)
                       ? open_regular(path, "rb") : nullptr;
    if (!f) {
        debug_log_fatal_long("Cannot Open file %s (%s:%d)", source, 1773, full.c_str(),
                             caller_file, caller_line);
        return nullptr;
    }
    // Marked complete from the start, so a short read from this handle is logged.
    return new file_handle{copy_text(full.c_str()), 1, 1, f, 0,
                           file_on_read_only_medium | file_complete, copy_text(path.c_str())};
}

void close_cd_file(file_handle* handle)
{
    close_file(handle);
}

static bool on_read_only_medium(file_handle* handle, int line)
{
    if (handle && (handle->flags & file_on_read_only_medium))
        return true;
    debug_log_fatal_long("Read CD File from file that is not on CD !!!", source, line);
    return false;
}

int32_t read_cd_file_verbose(file_handle* handle, void* buffer, int32_t count,
                             const char* caller_file, int caller_line)
{
    if (!on_read_only_medium(handle, 1829))
        return 0;
    // A copy is changed, so that ordinary reads keep their own line number in the shared row.
    transfer_kind kind = reading;
    kind.short_line = 1847;
    return transfer(handle, buffer, count, kind, caller_file, caller_line);
}

void preread_cd_file_verbose(file_handle* handle, int32_t, const char*, int)
{
    // Nothing is read ahead; the call only logs a handle that is not on the read-only medium.
    on_read_only_medium(handle, 1868);
}

// The loader sleeps on background_file_waiting, which the scheduler reads from its own thread.
static void set_queue_head(background_file* head)
{
    // The head is stored before the flag, so a loader woken by the flag finds a record.
    first_background_file = head;
    store_flag(background_file_waiting, head ? 1 : 0);
}

static bool queued(const background_file* record)
{
    for (background_file* b = first_background_file; b; b = b->next)
        if (b == record)
            return true;
    return false;
}

// The record must be in the queue. A record without a predecessor is taken for the head, so an
// unqueued one would replace the head with its own next link.
static void unlink_background_file(background_file* record)
{
    if (record->previous)
        record->previous->next = record->next;
    else
        set_queue_head(record->next);
    if (record->next)
        record->next->previous = record->previous;
    record->previous = record->next = nullptr;
}

static void close_background_stream(background_file* record)
{
    if (record->stream) {
        std::fclose(record->stream);
        record->stream = nullptr;
    }
}

// One block of the record; 1 once the whole file is in.
static int load_in_next_block(background_file* record)
{
    // The file is opened at its first block, not when it is queued, and again after it gave way to
    // another record. The seek to loaded continues where it stopped.
    if (!record->stream) {
        std::string path;
        bool on_read_only;
        record->stream = open_for_reading(record->name, "rb", path, on_read_only);
        if (!record->stream) {
            debug_log_fatal_long("Cannot open : Load File in Background %s %08x %d (%s:%d)",
                                 source, 1394, record->name,
                                 static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record->destination)),
                                 record->size, record->caller_file, record->caller_line);
            // Reported as finished so that the queue moves on. A request for more than 0 bytes
            // keeps a loaded count below its size, and so its status stays 0.
            return 1;
        }
        std::fseek(record->stream, record->loaded, SEEK_SET);
    }
    // A file of 600 bytes arrives as blocks of 256, 256 and 88.
    int32_t piece = std::min(background_block, record->size - record->loaded);
    size_t got = std::fread(static_cast<char*>(record->destination) + record->loaded, 1,
                            static_cast<size_t>(piece), record->stream);
    record->loaded += static_cast<int32_t>(got);
    if (got < static_cast<size_t>(piece)) {
        // A file shorter than asked for would never complete.
        debug_log_fatal_long("Load File in Background came up short %s %d of %d bytes (%s:%d)",
                             source, __LINE__, record->name, record->loaded, record->size,
                             record->caller_file, record->caller_line);
        close_background_stream(record);
        return 1;
    }
    if (record->loaded < record->size)
        return 0;
    close_background_stream(record);
    return 1;
}

static void load_in_background_thread()
{
    set_priority(loader_priority);
    set_thread_non_graphics();
    // Sleeps until the first record is queued; after that the loop goes on for good and yields on
    // every pass.
    sleep_on(&background_file_waiting);
    for (;;) {
        // The head is read afresh on each pass, so a record moved to the front gets the very next
        // block.
        if (background_file* head = first_background_file)
            if (load_in_next_block(head))
                unlink_background_file(head);
        yield();
    }
}

// The record stays the caller's and must live, like the destination of at least size bytes, until
// it has left the queue. Its name must be null or text from an earlier load, since it is freed
// here. The name is copied, but caller_file is kept as a pointer.
void load_file_in_background_verbose(const char* name, void* destination, int32_t size,
                                     background_file* record, const char* caller_file,
                                     int caller_line)
{
    if (!record || !name_fits(name, caller_file, caller_line))
        return;
    // Linking a record a second time would overwrite its links and break the queue.
    if (queued(record)) {
        debug_log_fatal_long("Load File In Background that was alread loading", source, 1227);
        return;
    }
    std::free(record->name);
    record->name = copy_text(name);
    record->destination = destination;
    record->stream = nullptr;
    record->caller_file = caller_file;
    record->caller_line = caller_line;
    record->owned = 0;
    record->size = size > 0 ? size : 0;
    record->loaded = 0;
    record->next = nullptr;
    record->previous = nullptr;
    // New records go to the tail, so files load in the order they were asked for unless one is
    // waited for.
    if (first_background_file) {
        background_file* tail = first_background_file;
        while (tail->next)
            tail = tail->next;
        tail->next = record;
        record->previous = tail;
    } else {
        set_queue_head(record);
    }
    // Created after the record is in place, so the new thread has work as soon as it runs.
    if (back_file_thread_id == 0)
        back_file_thread_id = create_thread("BackFile", load_in_background_thread, 0);
}

int get_background_file_load_status(background_file* record)
{
    // A record of size 0 counts as loaded from the start, whether or not its file exists.
    return record && record->loaded == record->size ? 1 : 0;
}

// Progress from 0 to 255: 256 of 1000 bytes gives 65. The product needs 64 bits, as int32 would
// overflow beyond about 8 MB. A null or empty record counts as complete.
int32_t get_background_file_load_ratio(background_file* record)
{
    if (!record || record->size <= 0)
        return 255;
    return static_cast<int32_t>(static_cast<int64_t>(record->loaded) * 255 / record->size);
}

void abort_background_file_load(background_file* record)
{
    if (!record || !queued(record)) {
        debug_log_fatal_long("Abort Background File Load which is not loading", source, 1327);
        return;
    }
    // The loaded count and the bytes already delivered stay as they are; queueing the record again
    // starts from 0.
    unlink_background_file(record);
    close_background_stream(record);
}

void wait_for_file_to_load(background_file* record)
{
    if (!record || !queued(record))
        return;
    // The head gives way; it keeps its count and reopens where it stopped when its turn comes.
    if (first_background_file != record) {
        // Closing the head's stream keeps at most one background file open. The old head becomes
        // second in the queue, not last.
        close_background_stream(first_background_file);
        unlink_background_file(record);
        record->next = first_background_file;
        first_background_file->previous = record;
        set_queue_head(record);
    }
    set_thread_priority(back_file_thread_id, loader_hurried_priority);
    // The wait ends when the record leaves the queue, which a failed load does too, so success has
    // to be read from get_background_file_load_status.
    while (queued(record))
        yield();
    set_thread_priority(back_file_thread_id, loader_priority);
}

} // namespace skarn
