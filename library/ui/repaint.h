// library/ui/repaint.h
#pragma once
#include <cstdint>

namespace skarn {

struct ui_object;

extern int32_t video_screen_width;    // the display size in pixels
extern int32_t video_screen_height;

// Redraws the UI objects overlapping the rectangle (display pixels, inclusive); with priority
// the rectangle is drawn before the areas queued earlier.
void repaint_area(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t priority);
// The same for the object's visible area, when the object is displayed.
void repaint_object(ui_object* object, int32_t priority);

} // namespace skarn
