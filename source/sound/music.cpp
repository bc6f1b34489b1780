// source/sound/music.cpp
#include "source/sound/music.h"

#include "source/calllog.h"

namespace skarn {

// Music control that makes no sound: the three requests only leave their names in the call log.
void initialise_music() {}

void save_and_stop_music() { note_call("save_and_stop_music"); }
void restore_music() { note_call("restore_music"); }
void start_music() { note_call("start_music"); }

} // namespace skarn
