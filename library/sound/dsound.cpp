// library/sound/dsound.cpp
#include "library/sound/dsound.h"

#include "library/system/thread.h"
#include "platform/sound.h"

namespace skarn {

int32_t sound_installed;

int initialise_direct_sound()
{
    if (!platform::open_sound_device(22050, 1))
        return 0;
    store_flag(sound_installed, 1);
    return 1;
}

void deinitialise_direct_sound()
{
    platform::close_sound_device();
}

void pause_all_library_sound() {}
void restore_sounds() {}

} // namespace skarn
