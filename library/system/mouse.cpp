// library/system/mouse.cpp
#include "library/system/mouse.h"

#include <atomic>

#include "library/graphics/ddraw.h"
#include "library/system/dinput.h"
#include "library/system/event.h"
#include "library/system/start2.h"
#include "library/system/timer.h"
#include "platform/window.h"

namespace skarn {

int32_t emulated_mouse_x, emulated_mouse_y, emulated_mouse_button;
int32_t windows_mouse_pos_x, windows_mouse_pos_y;
int32_t mouse_clipped, mouse_clipped_posx, mouse_clipped_posy;

static int32_t previous_buttons;
static mouse_notify mouse_notify_function;

static int32_t clamp(int32_t v, int32_t low, int32_t high)
{
    return v < low ? low : v > high ? high : v;
}

static void store_word(int16_t& word, int32_t value)
{
    std::atomic_ref<int16_t>(word).store(static_cast<int16_t>(value));
}

static int32_t load_word(int16_t& word)
{
    return std::atomic_ref<int16_t>(word).load();
}

void set_mouse_notify_function(mouse_notify notify) { mouse_notify_function = notify; }

void windows_mouse_move(int32_t dx, int32_t dy)
{
    int64_t x = static_cast<int64_t>(emulated_mouse_x) + dx;
    int64_t y = static_cast<int64_t>(emulated_mouse_y) + dy;
    int32_t x_min = load_word(db_16bit.mouse_x_min), x_max = load_word(db_16bit.mouse_x_max);
    int32_t y_min = load_word(db_16bit.mouse_y_min), y_max = load_word(db_16bit.mouse_y_max);
    emulated_mouse_x = static_cast<int32_t>(x < x_min ? x_min : x > x_max ? x_max : x);
    emulated_mouse_y = static_cast<int32_t>(y < y_min ? y_min : y > y_max ? y_max : y);

    int32_t buttons = dinput_getmousebutton1() | dinput_getmousebutton2() << 1;
    emulated_mouse_button = buttons;
    windows_mouse_pos_x = emulated_mouse_x;
    windows_mouse_pos_y = emulated_mouse_y;
    store_word(db_16bit.mouse_x, emulated_mouse_x);
    store_word(db_16bit.mouse_y, emulated_mouse_y);

    event_record e{2, buttons, emulated_mouse_x, emulated_mouse_y,
                   std::atomic_ref<int32_t>(db_16bit.tick_count).load()};
    if (buttons != previous_buttons) {
        e.type = 3;
        store_word(db_16bit.mouse_moved, 0);
    } else {
        store_word(db_16bit.mouse_moved, 1);
    }
    intr_post_event(&e);
    previous_buttons = buttons;

    if (mouse_notify_function)
        mouse_notify_function(dx, dy, buttons);
}

void set_mouse_position(int32_t x, int32_t y)
{
    emulated_mouse_x = clamp(x, 0, DDGet_Width() - 1);
    emulated_mouse_y = clamp(y, 0, DDGet_Height() - 1);
}

void set_mouse_area(int32_t x_min, int32_t y_min, int32_t x_max, int32_t y_max)
{
    store_word(db_16bit.mouse_x_min, x_min);
    store_word(db_16bit.mouse_y_min, y_min);
    store_word(db_16bit.mouse_x_max, x_max);
    store_word(db_16bit.mouse_y_max, y_max);
    if (x_min == video_screen_x_min && x_max == video_screen_x_max &&
        y_min == video_screen_y_min && y_max == video_screen_y_max) {
        mouse_clipped = 0;
    } else {
        mouse_clipped = 1;
        mouse_clipped_posx = emulated_mouse_x;
        mouse_clipped_posy = emulated_mouse_y;
    }
}

void reset_mouse_area()
{
    set_mouse_area(0, 0, DDGet_Width(), DDGet_Height());
}

void windows_mouse_off()
{
    platform::post_message(platform::WM_USER, 0, 0);
}

} // namespace skarn
