// tests/library/ui/objman_road_test.cpp
// The Object Manager thread under the scheduler, fed by SDL events on the road a real mouse
// and keyboard take: SDL event, window procedure, event queue, Object Manager, notify.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/system/dinput.h"
#include "library/system/keyboard.h"
#include "library/system/mouse.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "library/ui/objman.h"
#include "library/ui/uoaccess.h"
#include "platform/mouse.h"
#include "platform/window.h"
#include "tests/library/ui/ui_log.h"
#include "tests/support/sdl_road.h"

using namespace skarn;
using ui_test::logged;
using ui_test::make_area;
using ui_test::notify_log;

using sdl_road::key;
using sdl_road::move_to;
using sdl_road::settle;

static void left_button(bool down)
{
    sdl_road::button(SDL_BUTTON_LEFT, down);
}

// The press is logged before the destruction is asked for, so it comes ahead of D's event 21 in
// the log. The release has z 0 and would not trigger this.
static void destroy_soon_on_press(ui_object* o, event_record* e)
{
    ui_test::log_event(o, e);
    if (e->type == ui_event_mouse_button && e->z == 1)
        destroy_object_soon(o);
}

static int32_t taken_by_the_key_map(int32_t) { return 1; }

// Follows the sibling links from first_child, so the names come out front to back.
static std::vector<std::string> children(const ui_object* parent)
{
    std::vector<std::string> out;
    for (const ui_object* c = parent->first_child; c; c = c->next_sibling)
        out.push_back(c->name);
    return out;
}

TEST(object_manager_road, mouse_and_keys_reach_the_right_objects_in_order)
{
    // Nothing below can work without a window to receive the SDL events, so the test stops here if
    // there is none.
    ASSERT_EQ(platform::create_main_window("ui road"), 1);
    platform::set_mouse_notification([] {
        update_dinput_mouse();
        windows_mouse_move(dinput_getmousedeltax(), dinput_getmousedeltay());
    });
    // The mouse is started and given its area and position before any movement is sent, so that
    // the movements are counted from 0, 0.
    initiate_dinput_mouse();
    set_mouse_area(0, 0, 639, 479);
    set_mouse_position(0, 0);
    create_system_thread();

    ui_object* root = ui_test::make_root();
    ui_object* k = make_area(root, "K", 400, 300, 600, 450);
    set_object_background(k, 1);
    make_area(root, "A", 100, 100, 199, 199);
    ui_object* b = make_area(root, "B", 150, 150, 249, 249);
    static mouse_pointer* b_shape = create_mouse_pointer(8, 8, 0, 0);  // shapes live for good
    set_object_mouse(b, b_shape);
    ui_object* field = make_area(root, "Field", 0, 400, 100, 420);
    // D needs its own callback, which logs like the others but also asks for the object to be
    // destroyed.
    create_object(ui_type_area, root, "D", {tag_position, 50, 300, 99, 349, tag_notify, destroy_soon_on_press, 0});
    ui_object* f = make_area(root, "F", 300, 100, 399, 199);
    set_object_foreground(f, 1);
    // Newer objects lie in front of older ones. F stays ahead of them as foreground and K behind
    // them as background.
    ASSERT_EQ(children(root), (std::vector<std::string>{"F", "D", "Field", "B", "A", "K"}));
    // Keys go to this object wherever the pointer is, which is why Field gets them while the
    // pointer is over A.
    keyboard_object = field;
    register_key(0x3B, taken_by_the_key_map);   // F1
    // The tree is finished and the log emptied before the manager starts, so the log holds only
    // what the input below causes.
    notify_log.clear();

    install_object_manager();
    move_to(120, 120);                  // into A
    move_to(170, 170);                  // where B lies over A
    EXPECT_EQ(get_mouse_pointer(), b_shape);
    move_to(120, 120);
    left_button(true);                  // raises A over B
    left_button(false);
    move_to(170, 170);                  // now A is in front
    key(SDL_SCANCODE_A, true);
    key(SDL_SCANCODE_A, false);
    key(SDL_SCANCODE_F1, true);         // the key map takes the press, not the release
    key(SDL_SCANCODE_F1, false);
    move_to(70, 320);                   // into D, which goes on the press
    left_button(true);
    left_button(false);                 // over nothing any more: dropped
    move_to(320, 120);
    move_to(450, 350);

    // On a change of object, the one left gets type 11 before the one entered gets 12 and then the
    // move, type 2. A key release is the press code plus 0x80: 0x1E becomes 0x9E, and F1's 0x3B
    // becomes 0xBB. D gets no type 11, because it is gone before the pointer moves on to F.
    std::vector<logged> expected = {
        {"A", 12, 0, 120, 120}, {"A", 2, 0, 120, 120},
        {"A", 11, 0, 170, 170}, {"B", 12, 0, 170, 170}, {"B", 2, 0, 170, 170},
        {"B", 11, 0, 120, 120}, {"A", 12, 0, 120, 120}, {"A", 2, 0, 120, 120},
        {"A", 3, 1, 120, 120}, {"A", 3, 0, 120, 120},
        {"A", 2, 0, 170, 170},
        {"Field", 1, 0x1E, 'a', 0}, {"Field", 1, 0x9E, 0, 0},
        {"Field", 1, 0xBB, 0, 0},
        {"A", 11, 0, 70, 320}, {"D", 12, 0, 70, 320}, {"D", 2, 0, 70, 320},
        {"D", 3, 1, 70, 320}, {"D", 21, 0, 0, 0},
        {"F", 12, 0, 320, 120}, {"F", 2, 0, 320, 120},
        {"F", 11, 0, 450, 350}, {"K", 12, 0, 450, 350}, {"K", 2, 0, 450, 350},
    };
    EXPECT_EQ(notify_log, expected);
    // The click moved A ahead of the ordinary objects but not past F in the foreground. D is gone,
    // and K is still last.
    EXPECT_EQ(children(root), (std::vector<std::string>{"F", "A", "Field", "B", "K"}));
    EXPECT_EQ(db_16bit.events_queued, 0);
    EXPECT_STREQ(thread[current_thread].name, "System");
    bool manager_found = false;
    // The manager is found by name among threads in use. Its wake flag must be the address of the
    // queue's event count, which ties its waking to queued events.
    for (int32_t i = 0; i < number_of_threads; i++)
        if (thread[i].identifier && std::string(thread[i].name) == "Object Manager")
            manager_found = thread[i].base_priority == 50 && thread[i].wake_flag == &db_16bit.events_queued;
    EXPECT_TRUE(manager_found);

    update_keyboard_cursor(field);      // wakes the flash thread, which shows the cursor
    settle();
    EXPECT_EQ(cursor_flash, 1);
    EXPECT_EQ(cursor_on, 1);
}
