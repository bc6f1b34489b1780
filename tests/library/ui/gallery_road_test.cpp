// tests/library/ui/gallery_road_test.cpp
// The widget gallery worked by hand on the road a player's mouse and keyboard take: SDL
// events, window procedure, event queue, Object Manager, notify; the screen threads paint it,
// the timer ticks only when the test says, and Alt+S shots before, during a box drag, with a
// push button held, with the box menu open and after are saved as PNG pictures for a person
// to look at.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "library/config/prefs.h"
#include "library/graphics/convtab.h"
#include "library/graphics/ddraw.h"
#include "library/os/file.h"
#include "library/system/dinput.h"
#include "library/system/mouse.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "library/ui/objman.h"
#include "library/ui/picture.h"
#include "library/ui/repaint.h"
#include "library/ui/uoaccess.h"
#include "platform/files.h"
#include "platform/mouse.h"
#include "platform/png.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "tests/library/ui/ui_log.h"
#include "tests/support/display_setup.h"
#include "tests/support/file_tree.h"
#include "tests/support/sdl_road.h"
#include "tests/support/widget_gallery.h"

using namespace skarn;
using ui_test::logged;
using ui_test::notify_log;

using sdl_road::button;
using sdl_road::key;
using sdl_road::move_to;
using sdl_road::pointer_x;
using sdl_road::pointer_y;
using sdl_road::settle;

static void click_at(int32_t x, int32_t y)
{
    move_to(x, y);
    button(SDL_BUTTON_LEFT, true);
    button(SDL_BUTTON_LEFT, false);
}

static void ticks(int32_t n)
{
    for (int32_t i = 0; i < n; i++) {
        platform::advance_ticks(1);
        settle();
    }
}

// Alt+S, and the shot it wrote saved as a PNG of the test output folder.
static std::string shoot(const file_tree& tree, int32_t number, const char* png_name)
{
    key(SDL_SCANCODE_LALT, true, KMOD_LALT);
    key(SDL_SCANCODE_S, true, KMOD_LALT);
    key(SDL_SCANCODE_S, false, KMOD_LALT);
    key(SDL_SCANCODE_LALT, false, 0);
    char name[32];
    std::snprintf(name, sizeof name, "shot%04d.raw", number);
    std::string shot = tree.read(name);
    if (shot.size() != 800u * 600u * 3u)
        return {};
    std::filesystem::create_directories(SKARN_TEST_OUTPUT);
    std::string png = std::string(SKARN_TEST_OUTPUT) + "/" + png_name;
    platform::write_png_rgb(png.c_str(), reinterpret_cast<const uint8_t*>(shot.data()), 800 * 3, 800, 600);
    return shot;
}

static std::vector<logged> log_of(const std::string& name)
{
    std::vector<logged> out;
    for (const logged& l : notify_log)
        if (l.name == name && l.type >= ui_event_activated && l.type <= ui_event_value_committed)
            out.push_back(l);
    return out;
}

static int32_t middle_x(const ui_object* o) { return (o->x1 + o->x2) / 2; }
static int32_t middle_y(const ui_object* o) { return (o->y1 + o->y2) / 2; }

TEST(widget_gallery_road, every_widget_answers_clicks_holds_and_drags_and_is_shot_before_and_after)
{
    ASSERT_EQ(platform::create_main_window("widget gallery"), 1);
    file_tree tree;
    platform::set_user_folder(tree.root.c_str());
    register_read_only_path(SKARN_TEST_DATA);
    set_preferences_filename("prefs.cfg");
    test_support::set_up_display();
    SelectDeviceAndMode(0, 800, 600, 16);
    create_conv_table();
    platform::set_mouse_notification([] {
        update_dinput_mouse();
        windows_mouse_move(dinput_getmousedeltax(), dinput_getmousedeltay());
    });
    initiate_dinput_mouse();
    install_mouse();
    set_mouse_area(0, 0, 799, 599);
    set_mouse_position(0, 0);
    platform::set_manual_ticks(true);
    ASSERT_EQ(initialise_windows_timer(), 1);
    create_system_thread();
    install_ui_textures();
    ASSERT_NE(ui_texture_data, nullptr);

    test_support::widget_gallery g = test_support::build_widget_gallery(ui_test::log_event);
    install_object_manager();
    settle();
    ASSERT_NE(menu_screen, nullptr);
    std::string before = shoot(tree, 0, "widget_gallery_before.png");
    ASSERT_FALSE(before.empty());
    notify_log.clear();

    // A button toggles on, then off.
    ui_object* first = g.buttons[0];
    click_at(middle_x(first), middle_y(first));
    EXPECT_EQ(get_object_on(first), 1);
    click_at(middle_x(first), middle_y(first));
    EXPECT_EQ(get_object_on(first), 0);
    std::vector<logged> toggles = log_of("Button");
    ASSERT_EQ(toggles.size(), 2u);
    EXPECT_EQ(toggles[0].z, 1);
    EXPECT_EQ(toggles[1].z, 0);
    click_at(middle_x(g.buttons[5]), middle_y(g.buttons[5]));     // left on for the shot

    // A radio click turns its siblings off, not the button among them.
    click_at(middle_x(g.radios[0]), middle_y(g.radios[0]));
    click_at(middle_x(g.radios[2]), middle_y(g.radios[2]));
    for (size_t k = 0; k < g.radios.size(); k++)
        EXPECT_EQ(get_object_on(g.radios[k]), k == 2 ? 1 : 0) << k;
    ui_object* own = g.radios.back()->parent->first_child;
    while (own && std::string(own->name) != "GroupButton")
        own = own->next_sibling;
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(get_object_on(own), 1);

    // The tens digit: a first press expands it, a press in its up zone steps at once and then
    // repeats on the clock up to the maximum; the value is committed once on release.
    click_at(middle_x(g.tens), middle_y(g.tens));
    EXPECT_EQ(get_object_on(g.tens), 1);
    notify_log.clear();
    move_to(middle_x(g.tens), g.tens->y1 + 3);
    button(SDL_BUTTON_LEFT, true);
    EXPECT_EQ(test_support::gallery_number, 57);
    ticks(101);                          // the first repeat after 100 ticks
    EXPECT_EQ(test_support::gallery_number, 67);
    ticks(21);                           // then 20 past each step
    EXPECT_EQ(test_support::gallery_number, 77);
    ticks(63);
    EXPECT_EQ(test_support::gallery_number, 99);  // 97 + 10 stops at the maximum
    button(SDL_BUTTON_LEFT, false);
    std::vector<logged> committed;
    for (const logged& l : log_of("Tens"))
        if (l.type == ui_event_value_committed)
            committed.push_back(l);
    ASSERT_EQ(committed.size(), 1u);
    EXPECT_EQ(committed[0].z, 99);

    // Paging a scroll bar below its thumb, then dragging the thumb: the mouse moves in range
    // units meanwhile and comes back over the thumb where it took hold.
    notify_log.clear();
    click_at(middle_x(g.vertical), g.vertical->y1 + 80);
    EXPECT_EQ(get_object_slider_position(g.vertical), 10);
    EXPECT_EQ(log_of("Vertical"), (std::vector<logged>{{"Vertical", 13, 1, 10, g.vertical->y1 + 80}}));
    move_to(middle_x(g.vertical), g.vertical->y1 + 16);     // on the thumb at 10
    button(SDL_BUTTON_LEFT, true);
    move_to(pointer_x, pointer_y + 30);
    button(SDL_BUTTON_LEFT, false);
    EXPECT_EQ(get_object_slider_position(g.vertical), 40);
    std::vector<int32_t> dragged;
    for (const logged& l : log_of("Vertical"))
        if (l.type == ui_event_slider_dragged)
            dragged.push_back(l.x);
    EXPECT_EQ(dragged, (std::vector<int32_t>{40, 40}));
    EXPECT_EQ(read_flag(emulated_mouse_x), middle_x(g.vertical));
    EXPECT_EQ(read_flag(emulated_mouse_y), g.vertical->y1 + 2 + 40 + 4);
    pointer_x = read_flag(emulated_mouse_x);
    pointer_y = read_flag(emulated_mouse_y);
    click_at(g.horizontal->x1 + 80, middle_y(g.horizontal));
    EXPECT_EQ(get_object_slider_position(g.horizontal), 10);

    // The window dragged by a bare spot, then made larger at its corner.
    ui_continuous_move = 1;
    move_to(430, 390);
    button(SDL_BUTTON_LEFT, true);
    move_to(380, 410);
    EXPECT_FALSE(shoot(tree, 1, "widget_gallery_drag.png").empty());   // darkened while it moves
    move_to(330, 420);
    button(SDL_BUTTON_LEFT, false);
    EXPECT_EQ(get_object_x(g.window), 320);
    EXPECT_EQ(get_object_y(g.window), 330);
    move_to(g.resize_box->x2 - 5, g.resize_box->y2 - 5);
    button(SDL_BUTTON_LEFT, true);
    move_to(pointer_x + 45, pointer_y + 35);
    button(SDL_BUTTON_LEFT, false);
    EXPECT_EQ(get_object_width(g.window), 245);
    EXPECT_EQ(get_object_height(g.window), 195);

    // A push button held shows its on picture in the shot taken meanwhile.
    ui_object* push = g.push_buttons[4];
    move_to(middle_x(push), middle_y(push));
    button(SDL_BUTTON_LEFT, true);
    EXPECT_EQ(get_object_on(push), 1);
    EXPECT_FALSE(shoot(tree, 2, "widget_gallery_held.png").empty());
    button(SDL_BUTTON_LEFT, false);
    EXPECT_EQ(get_object_on(push), 0);

    // A right press on the window opens its menu; "To Back" puts it behind the panel.
    move_to(330, 500);                  // a bare spot of the window
    button(SDL_BUTTON_RIGHT, true);
    ui_object* menu = captured_object;
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->type, ui_type_menu);
    ui_object* to_back = menu->first_child->next_sibling;
    ASSERT_STREQ(to_back->text, "To Back");
    move_to(to_back->x1 + 4, middle_y(to_back));
    EXPECT_EQ(get_object_on(to_back), 1);
    EXPECT_FALSE(shoot(tree, 3, "widget_gallery_menu.png").empty());
    button(SDL_BUTTON_RIGHT, false);
    EXPECT_EQ(captured_object, nullptr);
    ui_object* behind = nullptr;
    for (ui_object* c = g.screen->first_child; c; c = c->next_sibling) {
        if (c == g.panel)
            behind = g.panel;
        if (c == g.window) {
            EXPECT_EQ(behind, g.panel) << "the window lies behind the panel";
        }
    }
    move_to(700, 580);

    std::string after = shoot(tree, 4, "widget_gallery_after.png");
    ASSERT_FALSE(after.empty());
    EXPECT_NE(before, after);
    EXPECT_EQ(repaint_count, 0);
}
