// library/ui/repaint.cpp
#include "library/ui/repaint.h"

namespace skarn {

int32_t video_screen_width = 640;
int32_t video_screen_height = 480;

// Nothing draws the UI objects yet, so there is nothing to queue.
void repaint_area(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void repaint_object(ui_object*, int32_t) {}

} // namespace skarn
