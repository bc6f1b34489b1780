// source/sound/music.cpp
#include "source/sound/music.h"

namespace skarn {

void initialise_music() {}

} // namespace skarn
