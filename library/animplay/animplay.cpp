// library/animplay/animplay.cpp
#include "library/animplay/animplay.h"

#include <cstdio>

namespace skarn {

// Stands in for a movie player: DSPlayAnimation only bumps a counter and keeps the path, cut to
// fit last_path.
int32_t fullScreen;

static int32_t played;
static char last_path[512];

void DSPlayAnimation(const char* path)
{
    played++;
    std::snprintf(last_path, sizeof last_path, "%s", path ? path : "");
}

int32_t animations_played() { return played; }
const char* last_animation_path() { return last_path; }

} // namespace skarn
