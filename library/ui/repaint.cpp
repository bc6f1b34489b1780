// library/ui/repaint.cpp
#include "library/ui/repaint.h"

namespace skarn {

int32_t video_screen_width = 640;
int32_t video_screen_height = 480;

// No UI objects exist yet, so there is nothing to redraw.
void repaint_area(int32_t, int32_t, int32_t, int32_t, int32_t) {}

} // namespace skarn
