// launcher/dvd_launcher.cpp
#include "launcher/dvd_launcher.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/dvd_launcher_dlg.h"

namespace launcher {

static void print_usage(std::FILE* to)
{
    std::fprintf(to, "usage: skarn-launcher [--root DIR] [--version]\n"
                     "  --root DIR  the folder holding English/, French/ and German/Setup.exe\n"
                     "              (default: SKARN_LAUNCHER_ROOT, else the launcher's own folder)\n");
}

// SDL's video drivers that draw into memory only.
static bool shows_a_window(const char* video_driver)
{
    if (!video_driver)
        return false;
    for (const char* invisible : {"offscreen", "dummy", "evdev"})
        if (std::strcmp(video_driver, invisible) == 0)
            return false;
    return true;
}

std::string installer_root(const char* given)
{
    if (given && given[0])
        return given;
    const char* from_environment = std::getenv("SKARN_LAUNCHER_ROOT");
    if (from_environment && from_environment[0])
        return from_environment;
    char* own = SDL_GetBasePath();
    if (!own)
        return ".";
    std::string folder = own;
    SDL_free(own);
    return folder;
}

int run_launcher(int argc, char** argv)
{
    const char* root = nullptr;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (std::strcmp(a, "--version") == 0) {
            std::printf("%s\n", version_text);
            return 0;
        }
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            print_usage(stdout);
            return 0;
        }
        if (std::strcmp(a, "--root") == 0 && i + 1 < argc && argv[i + 1][0]) {
            root = argv[++i];
            continue;
        }
        if (std::strcmp(a, "--root") == 0)
            std::fprintf(stderr, "skarn-launcher: --root needs a folder\n");
        else
            std::fprintf(stderr, "skarn-launcher: unknown argument %s\n", a);
        print_usage(stderr);
        return 2;
    }
    // A dialog needs no 3D driver behind its window surface: the X server's own pixels will do.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "skarn-launcher: no display found (%s)\n", SDL_GetError());
        return 1;
    }
    // Where no display answers, SDL falls back to a driver that draws into memory only: the
    // dialog would wait for ever for a click on a window nobody sees.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!shows_a_window(driver)) {
        std::fprintf(stderr, "skarn-launcher: no display found (SDL's %s video driver shows no window)\n",
                     driver ? driver : "unknown");
        SDL_Quit();
        return 1;
    }
    int status = do_modal(installer_root(root));
    SDL_Quit();
    return status;
}

} // namespace launcher
