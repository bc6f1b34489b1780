// source/sound/music.h
#pragma once

namespace skarn {

// Streamed music and speech: none yet.
void initialise_music();

// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void save_and_stop_music();
void restore_music();
void start_music();         // the menu music

} // namespace skarn
