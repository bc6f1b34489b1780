// platform/files.cpp
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

void (*before_replace_hook)(const char* temporary_path);
bool durable_writes = true;

static std::string user_folder_path;

void set_user_folder(const char* path)
{
    user_folder_path = path ? path : "";
    if (!user_folder_path.empty() && user_folder_path.back() != '/')
        user_folder_path += '/';
}

const char* user_folder()
{
    return user_folder_path.c_str();
}

static int lower(int c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

int compare_names(const char* a, const char* b)
{
    for (;; a++, b++) {
        int ca = lower(static_cast<unsigned char>(*a));
        int cb = lower(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

int compare_names(const std::string& a, const std::string& b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; i++) {
        int ca = lower(static_cast<unsigned char>(a[i]));
        int cb = lower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

static bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool is_regular_file(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool is_folder(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of the folder that spells the component without regard to case; an exact match
// first, then the lowest in byte order so that the choice is the same on every machine.
static bool find_component(const std::string& folder, const std::string& component,
                           std::string& found)
{
    std::string exact = folder.empty() ? component : folder + component;
    if (exists(exact)) {
        found = component;
        return true;
    }
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    bool any = false;
    while (dirent* entry = readdir(dir)) {
        if (compare_names(entry->d_name, component.c_str()) != 0)
            continue;
        if (!any || std::strcmp(entry->d_name, found.c_str()) < 0)
            found = entry->d_name;
        any = true;
    }
    closedir(dir);
    return any;
}

bool resolve_path(const char* root, const char* name, bool for_writing, std::string& path)
{
    if (!root || !name)
        return false;
    std::string game_name = name;
    for (char& c : game_name)
        if (c == '\\')
            c = '/';
    // Absolute names and drive names leave the root whatever follows.
    if (!game_name.empty() && game_name[0] == '/')
        return false;
    if (game_name.size() >= 2 && game_name[1] == ':')
        return false;

    std::vector<std::string> components;
    size_t start = 0;
    while (start <= game_name.size()) {
        size_t end = game_name.find('/', start);
        if (end == std::string::npos)
            end = game_name.size();
        std::string component = game_name.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".")
            continue;
        if (component == "..") {
            if (components.empty())
                return false;
            components.pop_back();
            continue;
        }
        components.push_back(component);
    }

    std::string folder = root;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    bool missing = false;
    for (size_t i = 0; i < components.size(); i++) {
        std::string found;
        if (missing || !find_component(folder, components[i], found)) {
            if (!for_writing)
                return false;
            missing = true;
            found = components[i];
        }
        folder += found;
        if (i + 1 < components.size())
            folder += '/';
    }
    path = folder.empty() ? "." : folder;
    return true;
}

bool create_parent_folders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        if (!create_folder(folder.c_str()) && errno != EEXIST)
            return false;
    }
    return true;
}

int64_t file_size(const char* path)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

bool create_folder(const char* path)
{
    return mkdir(path, 0755) == 0;
}

bool remove_folder(const char* path)
{
    return rmdir(path) == 0;
}

bool current_folder(char* buffer, size_t length)
{
    return getcwd(buffer, length) != nullptr;
}

bool real_path(const char* path, std::string& resolved)
{
    char* absolute = realpath(path, nullptr);
    if (!absolute)
        return false;
    resolved = absolute;
    std::free(absolute);
    return true;
}

std::vector<std::string> list_folder_files(const char* folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder && *folder ? folder : ".");
    if (!dir)
        return names;
    std::string prefix = folder && *folder ? folder : ".";
    if (prefix.back() != '/')
        prefix += '/';
    while (dirent* entry = readdir(dir)) {
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
            regular = is_regular_file((prefix + entry->d_name).c_str());
        if (regular)
            names.push_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

// What is left of a pattern when the name has run out: stars, optionally one dot and more
// stars ("a.*" and "a." both match "a").
static bool matches_nothing(const char* p)
{
    while (*p == '*')
        p++;
    if (*p == '.') {
        p++;
        while (*p == '*')
            p++;
    }
    return *p == 0;
}

bool wildcard_match(const char* pattern, const char* name)
{
    const char* p = pattern;
    const char* n = name;
    const char* star_p = nullptr;
    const char* star_n = nullptr;
    while (*n) {
        if (*p == '*') {
            star_p = ++p;
            star_n = n;
            continue;
        }
        if (*p && (*p == '?' || lower(static_cast<unsigned char>(*p)) ==
                                    lower(static_cast<unsigned char>(*n)))) {
            p++;
            n++;
            continue;
        }
        if (!star_p)
            return false;
        p = star_p;
        n = ++star_n;
    }
    return matches_nothing(p);
}

bool read_small_file(const char* path, std::string& data, size_t limit, bool& too_long)
{
    data.clear();
    too_long = false;
    // Only a regular file is read: opening a FIFO or a device could wait for ever. Opened
    // without waiting, it is checked before the first read.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    std::FILE* f = fdopen(fd, "rb");
    if (!f) {
        close(fd);
        return false;
    }
    char block[4096];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) {
        if (data.size() + got > limit) {
            data.append(block, limit - data.size());
            too_long = true;
            break;
        }
        data.append(block, got);
    }
    std::fclose(f);
    return true;
}

static bool write_all(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

static void sync_folder_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The mode of a new file: 0644 less the process's umask, which the kernel reports; umask()
// itself cannot be read without changing it for every thread.
static mode_t new_file_mode()
{
    static const mode_t mode = [] {
        mode_t mask = 022;
        if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
            char line[128];
            unsigned value;
            while (std::fgets(line, sizeof line, f))
                if (std::sscanf(line, "Umask: %o", &value) == 1)
                    mask = static_cast<mode_t>(value);
            std::fclose(f);
        }
        return static_cast<mode_t>(0644 & ~mask);
    }();
    return mode;
}

// Temporaries are named after their writer, path + ".tmp-<process>-" and six characters, so
// that a later start can tell those of writers no longer running.
static const char temporary_mark[] = ".tmp-";

static std::string folder_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// A name of this writer's own beside path, not yet taken when it was made.
static std::string temporary_name(const char* path, uint32_t attempt)
{
    static std::atomic<uint32_t> counter{0};
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    uint32_t v = (counter.fetch_add(1) * 2654435761u) ^ (attempt * 40503u) ^ static_cast<uint32_t>(getpid());
    std::string name = std::string(path) + temporary_mark + std::to_string(getpid()) + "-";
    for (int i = 0; i < 6; i++, v /= 62)
        name += digits[v % 62];
    return name;
}

// The whole data in a file of the folder that has no name yet (where the file system has
// unnamed temporaries), else in a temporary of this writer's own; fd is -1 on failure.
struct written_temporary {
    int fd = -1;
    std::string name;   // empty while the file has no name
};

static written_temporary write_temporary(const char* path, const void* data, size_t size, mode_t mode)
{
    written_temporary t;
    t.fd = open(folder_of(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (t.fd < 0) {
        t.name = std::string(path) + temporary_mark + std::to_string(getpid()) + "-XXXXXX";
        t.fd = mkostemp(t.name.data(), O_CLOEXEC);
        if (t.fd < 0)
            return t;
    }
    bool ok = fchmod(t.fd, mode) == 0 && write_all(t.fd, data, size) && (!durable_writes || fsync(t.fd) == 0);
    if (!ok) {
        int error = errno;
        close(t.fd);
        if (!t.name.empty())
            unlink(t.name.c_str());
        t.fd = -1;
        errno = error;
    }
    return t;
}

// Gives the unnamed file the name; false (EEXIST when the name is taken) when it cannot.
static bool link_unnamed(int fd, const std::string& name)
{
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, proc, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Ends a write: closes the file, removes a temporary name left and keeps errno of a failure.
static bool finish_write(written_temporary& t, bool ok, const char* path)
{
    int error = errno;
    if (close(t.fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok && !t.name.empty())
        unlink(t.name.c_str());
    if (!ok) {
        errno = error;
        return false;
    }
    if (durable_writes)
        sync_folder_of(path);
    return true;
}

bool write_file_atomically(const char* path, const void* data, size_t size)
{
    // A file that is replaced keeps its mode; a new one gets the usual mode of a new file.
    struct stat old;
    mode_t mode = stat(path, &old) == 0 && S_ISREG(old.st_mode) ? old.st_mode & 07777 : new_file_mode();
    written_temporary t = write_temporary(path, data, size, mode);
    if (t.fd < 0)
        return false;
    // Only a named file can be renamed over the old one: an unnamed one takes a name of this
    // writer's own for the moment between.
    bool ok = true;
    if (t.name.empty()) {
        ok = false;
        for (uint32_t attempt = 0; attempt < 100 && !ok; attempt++) {
            t.name = temporary_name(path, attempt);
            ok = link_unnamed(t.fd, t.name);
            if (!ok && errno != EEXIST)
                break;
        }
        if (!ok)
            t.name.clear();
    }
    if (ok && before_replace_hook)
        before_replace_hook(t.name.c_str());
    ok = ok && std::rename(t.name.c_str(), path) == 0;
    if (ok)
        t.name.clear();
    return finish_write(t, ok, path);
}

bool write_new_file_atomically(const char* path, const void* data, size_t size)
{
    written_temporary t = write_temporary(path, data, size, new_file_mode());
    if (t.fd < 0)
        return false;
    // A link never replaces what is there: of two writers of one name, the second is told.
    bool ok = t.name.empty() ? link_unnamed(t.fd, path) : link(t.name.c_str(), path) == 0;
    return finish_write(t, ok, path);
}

// "<process>-" and six characters after the mark: the process, when the name is a temporary's.
static int temporary_writer(const char* name)
{
    const char* mark = std::strstr(name, temporary_mark);
    if (!mark)
        return 0;
    const char* p = mark + sizeof temporary_mark - 1;
    int pid = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        if (pid > 10000000)
            return 0;
        pid = pid * 10 + (*p - '0');
    }
    if (*p != '-' || std::strlen(p + 1) != 6)
        return 0;
    return pid;
}

static void remove_abandoned_in(const std::string& folder, int depth)
{
    DIR* d = opendir(folder.c_str());
    if (!d)
        return;
    std::vector<std::string> subfolders;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        std::string path = folder + e->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            subfolders.push_back(path + "/");
            continue;
        }
        int pid = temporary_writer(e->d_name);
        if (S_ISREG(st.st_mode) && pid > 0 && pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH)
            unlink(path.c_str());
    }
    closedir(d);
    if (depth > 0)
        for (const std::string& sub : subfolders)
            remove_abandoned_in(sub, depth - 1);
}

void remove_abandoned_temporaries(const char* folder)
{
    if (!folder || !folder[0])
        return;
    std::string f = folder;
    if (f.back() != '/')
        f += '/';
    remove_abandoned_in(f, 4);
}

} // namespace platform
