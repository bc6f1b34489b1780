// platform/sound.cpp
#include "platform/sound.h"

#include <SDL.h>

#include <cstdio>

#include "platform/process.h"
#include "platform/window.h"

namespace platform {

static SDL_AudioDeviceID device;

int open_sound_device(int rate, int channels)
{
    if (device)
        return 1;
    if (backend() == backend_kind::headless)
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (!SDL_WasInit(SDL_INIT_AUDIO) && !start_sdl_subsystem(SDL_INIT_AUDIO)) {
        std::fprintf(stderr, "skarn: no sound system: %s\n", SDL_GetError());
        return 0;
    }
    trace("audio driver %s", SDL_GetCurrentAudioDriver());
    SDL_AudioSpec want{}, have{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(channels);
    want.samples = 1024;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (!device) {
        std::fprintf(stderr, "skarn: no sound device: %s\n", SDL_GetError());
        return 0;
    }
    return 1;
}

void close_sound_device()
{
    if (device)
        SDL_CloseAudioDevice(device);
    device = 0;
}

} // namespace platform
