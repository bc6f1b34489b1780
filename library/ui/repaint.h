// library/ui/repaint.h
#pragma once
#include <cstdint>

namespace skarn {

extern int32_t video_screen_width;    // the display size in pixels
extern int32_t video_screen_height;

// Redraws the UI objects overlapping the rectangle (display pixels, inclusive).
void repaint_area(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t flag);

} // namespace skarn
