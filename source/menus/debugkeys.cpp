// source/menus/debugkeys.cpp
#include "source/menus/debugkeys.h"

#include <cstdio>

#include "library/3dvisual/3dobjbuf.h"
#include "library/debug/debug.h"
#include "library/direct3d/d3dscene.h"
#include "library/graphics/font.h"
#include "library/system/keyboard.h"
#include "library/ui/repaint.h"
#include "source/drone/drone.h"
#include "source/gameloop.h"

namespace skarn {

// Provides the development aids available in a flight: a text line of frame statistics, and keys
// for screen shots and drone views. The line is drawn only while display_frame_rate is non-zero.
// initialise_debug_information clears that switch, so it has to be set after that call to show
// anything.
int32_t display_frame_rate;
int32_t watch_task, watch_drone;

constexpr int32_t backspace_key = 14;
constexpr int32_t f12_key = 0x58;

void initialise_debug_information()
{
    display_frame_rate = 0;
    add_monitor("frame_rate ... ", 0, 0);
    add_monitor("delta_time ... ", 0, 0);
    add_monitor("polygons_per_frame ... ", 0, 0);
    // The monitor ignores what it is given; the watched drone's fields are not registered.
}

void display_debug_information()
{
    if (!display_frame_rate)
        return;
    char line[160];
    // snprintf stops at 159 characters and a terminator, so very long numbers cut the line short
    // instead of overrunning it.
    std::snprintf(line, sizeof line, "FRAMES=%6.3g : AVERAGE=%6.3g : POLYGONS=%d : OBJECTS=%d : BEHIND=%d", frame_rate,
                  average_frame_rate, polycount, num_buffered_objects, num_behind_objects);
    text_x_position = 0;
    text_y_position = 0;
    set_text_colour(1);
    set_text_font(&standard_5x9);
    print_text_string(line);
}

int32_t screen_shot(int32_t key_code) { return do_screen_shot(key_code); }

void register_debug_keys()
{
    // The modifier is or-ed into the key code, which keeps Ctrl+F12 apart from plain F12.
    register_key(KEY_ALT | backspace_key, screen_shot);
    register_key(f12_key, set_next_drone_view);
    register_key(KEY_CTRL | f12_key, set_last_drone_view);
}

void breakout() {}

} // namespace skarn
