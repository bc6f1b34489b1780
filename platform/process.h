// platform/process.h
#pragma once

namespace platform {

// Ends the process at once with the code; nothing static is destroyed.
[[noreturn]] void exit_process(int code);

// Starts a program with the arguments (argv[0] first, null-terminated), no shell.
// Returns the process identifier, or 0 when it could not be started.
int spawn_program(const char* path, const char* const argv[]);

// Calls the routine on a thread of its own when the program ends (0 = it was started by
// spawn_program and has exited). The routine runs on an unspecified thread.
void watch_program(int pid, void (*ended)(int pid, int status));

// The folder holding the running program, with a trailing slash.
const char* program_folder();

// A line on stderr when SKARN_TRACE is set: what the program does, for people and tests.
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same line on stderr whether or not SKARN_TRACE is set: something the player should know
// of (a picture that cannot be read, a game without sound). It is the trace's line too.
void warn(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Called with every trace and warning line (without the "skarn: " prefix), printed or not, on
// the thread that wrote it; null stops it.
void set_trace_listener(void (*listener)(const char* line));

} // namespace platform
