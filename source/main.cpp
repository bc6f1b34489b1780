// source/main.cpp
// The process entry: reads the options, then the first thread becomes the window thread.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "library/os/file.h"
#include "library/system/start2.h"
#include "platform/files.h"
#include "platform/mouse.h"
#include "platform/script.h"
#include "platform/window.h"

#ifndef SKARN_DEFAULT_DATA
// Settles each setting from its built-in default, then the environment, then the command line, so
// the last source that names it wins. The settled values are checked in a fixed order: the script
// first, then the user folder, then the data folder. Only after that are the platform layer's
// choices made and skarn::WinMain called on this thread. A bad option or script returns 2, and a
// folder or start-up failure returns 1.
#define SKARN_DEFAULT_DATA "data"
#endif

static const char usage[] =
    "usage: skarn [options]\n"
    "  --data DIR      the game's data folder (SKARN_DATA; default: the generated one)\n"
    "  --user DIR      the folder for preferences, logs, saved missions and screen shots\n"
    "                  (SKARN_USER; default: $XDG_DATA_HOME/skarn or ~/.local/share/skarn)\n"
    "  --window        a normal window instead of the full screen (SKARN_WINDOW=1)\n"
    "  --headless      no window and no sound device (SKARN_HEADLESS=1)\n"
    "  --config PROG   the configuration program started from the menus (SKARN_CONFIG)\n"
    "  --absolute-mouse  follow the system pointer instead of capturing the mouse\n"
    "                  (SKARN_ABSOLUTE_MOUSE=1)\n"
    "  --script FILE   with --headless: play the input script FILE (SKARN_SCRIPT); a step a line:\n"
    "                  wait TEXT, click X Y, key NAME, down NAME, up NAME, frames N, png FILE\n"
    "                  (exit 2: a bad script; exit 3: a step not met within 60 s)\n"
    "  --help          this text\n";

// Unset, empty and exactly "0" mean off. Any other text means on, so SKARN_WINDOW=no also asks for
// a window.
static bool env_flag(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

// An empty variable counts as unset, so it cannot blank out a default.
static std::string env_text(const char* name, const std::string& otherwise)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : otherwise;
}

// With neither XDG_DATA_HOME nor HOME set the result is "./.local/share/skarn", relative to the
// working directory.
static std::string default_user_folder()
{
    std::string base = env_text("XDG_DATA_HOME", "");
    if (base.empty())
        base = env_text("HOME", ".") + "/.local/share";
    return base + "/skarn";
}

int main(int argc, char** argv)
{
    std::string data = env_text("SKARN_DATA", SKARN_DEFAULT_DATA);
    std::string user = env_text("SKARN_USER", default_user_folder());
    std::string config = env_text("SKARN_CONFIG", "");
    bool headless = env_flag("SKARN_HEADLESS");
    bool windowed = env_flag("SKARN_WINDOW");
    bool absolute_mouse = env_flag("SKARN_ABSOLUTE_MOUSE");
    std::string script = env_text("SKARN_SCRIPT", "");

    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // An option that needs a value but stands last matches no branch below and ends as an
        // unknown option.
        bool has_value = i + 1 < argc;
        if (a == "--help") {
            std::fputs(usage, stdout);
            return 0;
        } else if (a == "--headless") {
            headless = true;
        } else if (a == "--window") {
            windowed = true;
        } else if (a == "--absolute-mouse") {
            absolute_mouse = true;
        } else if (a == "--data" && has_value) {
            // The increment consumes the value so that the loop does not read it as an option. A
            // repeated option keeps its last value.
            data = argv[++i];
        } else if (a == "--user" && has_value) {
            user = argv[++i];
        } else if (a == "--config" && has_value) {
            config = argv[++i];
        } else if (a == "--script" && has_value) {
            script = argv[++i];
        } else {
            std::fprintf(stderr, "skarn: unknown option %s\n%s", a.c_str(), usage);
            return 2;
        }
    }
    // The script is checked whole before anything starts: a bad line runs nothing.
    if (!script.empty()) {
        // Tested after the loop, so the order of the two options is free and SKARN_HEADLESS
        // satisfies it too.
        if (!headless) {
            std::fprintf(stderr, "skarn: --script needs --headless\n");
            return 2;
        }
        std::string error;
        if (!platform::load_script(script.c_str(), error)) {
            std::fprintf(stderr, "skarn: %s\n", error.c_str());
            return 2;
        }
    }
    // The added slash makes the user folder itself count as a parent, so it is created along with
    // those above it.
    if (!platform::create_parent_folders(user + "/")) {
        std::fprintf(stderr, "skarn: cannot create the user folder %s: %s\n", user.c_str(),
                     std::strerror(errno));
        return 1;
    }

    std::string absolute;
    // The data folder is never created: one that cannot be resolved ends the program here. The
    // resolved path is the one registered as read-only below.
    if (!platform::real_path(data.c_str(), absolute)) {
        std::fprintf(stderr, "skarn: no data folder %s: %s\n", data.c_str(), std::strerror(errno));
        return 1;
    }
    platform::set_user_folder(user.c_str());
    // What a save killed half way left behind.
    platform::remove_abandoned_temporaries(user.c_str());
    skarn::register_read_only_path(absolute.c_str());

    // Backend, window mode and mouse mode have to be chosen before WinMain, which does not return
    // until the run is over.
    platform::select_backend(headless ? platform::backend_kind::headless : platform::backend_kind::sdl);
    platform::set_windowed(windowed);
    platform::set_mouse_relative(!absolute_mouse);
    if (!config.empty())
        skarn::set_configuration_program(config.c_str());

    // The steps were loaded above; they are started only now that the headless backend is
    // selected.
    if (!script.empty())
        platform::start_script();

    // The window layer has said in a line why there is no window.
    if (!skarn::WinMain(nullptr, nullptr, "", 1))
        return 1;
    return 0;
}
