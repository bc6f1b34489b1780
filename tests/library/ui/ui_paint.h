// tests/library/ui/ui_paint.h
// An 800 x 600 menu screen drawn by update_screen without the screen threads.
#pragma once
#include <cstdint>

#include "library/graphics/convtab.h"
#include "library/graphics/screen.h"
#include "library/system/start2.h"
#include "library/ui/object.h"
#include "library/ui/repaint.h"
#include "tests/library/ui/ui_log.h"

namespace ui_test {

// An 800 x 600 display, an empty repaint queue and a root area over it.
inline skarn::ui_object* make_800x600_root()
{
    display_800x600();
    skarn::initialise_update_screen();
    return skarn::create_object(skarn::ui_type_area, nullptr, "Root",
                                {skarn::tag_position, 0, 0, 799, 599, skarn::tag_clear, 1, 0});
}

// Draws every queued area.
inline void paint()
{
    while (skarn::repaint_head)
        skarn::update_screen();
}

inline uint16_t& pixel(int32_t x, int32_t y)
{
    skarn::screen_record* s = skarn::menu_screen;
    return s->pixels[y * (s->width + s->modulo) + x];
}

} // namespace ui_test
