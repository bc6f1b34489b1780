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
        std::fprintf(stderr, "skarn-launcher: cannot open the display: %s\n", SDL_GetError());
        return 1;
    }
    int status = do_modal(installer_root(root));
    SDL_Quit();
    return status;
}

} // namespace launcher
