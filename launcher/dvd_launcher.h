// launcher/dvd_launcher.h
// The launcher program: its command line, the folder its installers are found in, and the run
// of its one dialog. It shares nothing with the simulator; it only starts other programs.
#pragma once
#include <string>

namespace launcher {

// The program's version resources.
constexpr const char* version_text = "DVD Launcher Application 1, 0, 0, 0";

// The folder the installers are found in: the given one, else SKARN_LAUNCHER_ROOT, else the
// folder that holds the launcher program (not the current directory, which from a terminal
// is anywhere).
std::string installer_root(const char* given);

// The whole program; returns its exit status: 0 when an installer was started or the dialog
// was closed, 1 when it was closed after a failed start or could not be shown, 2 on a bad
// command line.
int run_launcher(int argc, char** argv);

} // namespace launcher
