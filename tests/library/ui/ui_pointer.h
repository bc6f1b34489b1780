// tests/library/ui/ui_pointer.h
// The pointer as the Object Manager routes it, without its thread: moves, presses and releases
// go through dispatch_event, so enter and leave events and the capture work as in the game.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "library/graphics/screen.h"
#include "library/os/file.h"
#include "library/system/event.h"
#include "library/ui/objman.h"
#include "library/ui/repaint.h"
#include "platform/files.h"
#include "platform/png.h"
#include "tests/library/ui/ui_log.h"
#include "tests/support/display_setup.h"
#include "tests/support/file_tree.h"

namespace ui_test {

inline int32_t pointer_x, pointer_y;
inline int32_t pointer_time;

inline void send(int32_t type, int32_t z, int32_t x, int32_t y)
{
    skarn::event_record e = {type, z, x, y, pointer_time};
    skarn::dispatch_event(&e);
}

inline void move_to(int32_t x, int32_t y)
{
    pointer_x = x;
    pointer_y = y;
    send(skarn::ui_event_mouse_move, 0, x, y);
}

inline void press(int32_t z = 1) { send(skarn::ui_event_mouse_button, z, pointer_x, pointer_y); }
inline void release() { send(skarn::ui_event_mouse_button, 0, pointer_x, pointer_y); }

inline void click_at(int32_t x, int32_t y)
{
    move_to(x, y);
    press();
    release();
}

// With a pop-up menu holding the pointer: the release over the choice of that value. False
// when no menu is open or it has no such choice.
inline bool choose_from_menu(int32_t value)
{
    skarn::ui_object* menu = skarn::captured_object;
    if (!menu || menu->type != skarn::ui_type_menu)
        return false;
    for (skarn::ui_object* t = menu->first_child; t; t = t->next_sibling) {
        if (t->type == skarn::ui_type_menu_text && t->item == value) {
            move_to((t->x1 + t->x2) / 2, (t->y1 + t->y2) / 2);
            release();
            return true;
        }
    }
    return false;
}

// The z words of the logged events of one type for one object, in order.
inline std::vector<int32_t> zs_of(const std::string& name, int32_t type)
{
    std::vector<int32_t> out;
    for (const logged& l : notify_log)
        if (l.name == name && l.type == type)
            out.push_back(l.z);
    return out;
}

// The generated data folder as the game's read-only data and the display's pixel format.
inline void use_generated_data(const file_tree& user)
{
    platform::set_user_folder(user.root.c_str());
    skarn::register_read_only_path(SKARN_TEST_DATA);
    test_support::set_up_display();
}

// menu_screen as a PNG under the test output folder, for a person to look at.
inline bool save_menu_screen_png(const std::string& name)
{
    std::filesystem::create_directories(SKARN_TEST_OUTPUT);
    std::string path = std::string(SKARN_TEST_OUTPUT) + "/" + name + ".png";
    const skarn::screen_record* s = skarn::menu_screen;
    return platform::write_png_565(path.c_str(), s->pixels, (s->width + s->modulo) * 2, s->width, s->height) == 1;
}

} // namespace ui_test
