// platform/process.cpp
#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

void exit_process(int code)
{
    // _exit does not flush the stdio buffers, so what is still in them would be lost without this.
    std::fflush(nullptr);
    _exit(code);
}

int spawn_program(const char* path, const char* const argv[])
{
    pid_t pid = 0;
    // posix_spawn returns the error number itself, zero meaning success. The child inherits this
    // process's environment.
    if (posix_spawn(&pid, path, nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return 0;
    return static_cast<int>(pid);
}

void watch_program(int pid, void (*ended)(int pid, int status))
{
    std::thread([pid, ended] {
        int status = 0;
        // A signal can interrupt the wait, which is then taken up again. status is in waitpid's
        // encoding, not the bare exit code: on Linux, exit code 3 arrives as 768.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        ended(pid, status);
    }).detach();
}

const char* program_folder()
{
    static char folder[PATH_MAX + 2];
    if (folder[0])
        return folder;
    ssize_t n = readlink("/proc/self/exe", folder, PATH_MAX);
    if (n <= 0) {
        std::strcpy(folder, "./");
        return folder;
    }
    // readlink writes no terminator; the array is longer than PATH_MAX, so there is room for it.
    folder[n] = 0;
    char* slash = std::strrchr(folder, '/');
    // Cuts after the last slash: /opt/a/run becomes /opt/a/.
    if (slash)
        slash[1] = 0;
    return folder;
}

static std::atomic<void (*)(const char*)> trace_listener;

void set_trace_listener(void (*listener)(const char* line)) { trace_listener = listener; }

static void write_line(bool print, const char* format, va_list args)
{
    // Loaded once, so that the pointer tested is the one called even if another thread changes the
    // listener meanwhile.
    void (*listener)(const char*) = trace_listener.load();
    if (!print && !listener)
        return;
    char line[512];
    // Longer text is cut to 511 characters, for stderr and listener alike.
    std::vsnprintf(line, sizeof line, format, args);
    if (print)
        std::fprintf(stderr, "skarn: %s\n", line);
    if (listener)
        listener(line);
}

void trace(const char* format, ...)
{
    // Read at the first trace call only; later changes to the variable have no effect.
    static const bool on = std::getenv("SKARN_TRACE") && *std::getenv("SKARN_TRACE") != '0';
    va_list args;
    va_start(args, format);
    write_line(on, format, args);
    va_end(args);
}

void warn(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    write_line(true, format, args);
    va_end(args);
}

} // namespace platform
