// source/sound/music.h
#pragma once

namespace skarn {

// Streamed music and speech: none yet.
void initialise_music();

} // namespace skarn
