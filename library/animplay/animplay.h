// library/animplay/animplay.h
#pragma once
#include <cstdint>

namespace skarn {

// 1: movies fill the display; 0: they play at their own size.
extern int32_t fullScreen;

// Plays the movie file full screen and returns when it ends (Escape ends it early). The build
// has no movie decoder: the call is counted and the path kept, and it returns at once.
void DSPlayAnimation(const char* path);
int32_t animations_played();                // calls since the start
const char* last_animation_path();          // "" before the first

} // namespace skarn
