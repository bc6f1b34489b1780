// tests/source/menus/walk_test.cpp
// The menus as a player walks them: SDL events through the window procedure and the event queue
// to the Object Manager, the screens painted by the screen threads and shot with Alt+S.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/graphics/convtab.h"
#include "library/system/dinput.h"
#include "library/system/keyboard.h"
#include "library/system/mouse.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "library/ui/objman.h"
#include "library/ui/picture.h"
#include "library/ui/repaint.h"
#include "library/ui/screen_stack.h"
#include "platform/files.h"
#include "platform/mouse.h"
#include "platform/png.h"
#include "platform/window.h"
#include "source/menus/combat.h"
#include "source/menus/frontend.h"
#include "source/menus/gamethrd.h"
#include "source/menus/qstart.h"
#include "source/menus/screens.h"
#include "source/menus/topten.h"
#include "source/menus/missions/misssel.h"
#include "source/startup.h"
#include "tests/source/menus/frontend_fixture.h"
#include "tests/support/sdl_road.h"
#include "tools/datagen/menu_screens.h"

using namespace skarn;
using menus_test::stack_names;

using sdl_road::key;
using sdl_road::move_to;
using sdl_road::settle;

static void click(int32_t x, int32_t y)
{
    move_to(x, y);
    sdl_road::button(SDL_BUTTON_LEFT, true);
    sdl_road::button(SDL_BUTTON_LEFT, false);
}

static void chord(SDL_Scancode modifier, uint16_t mod, SDL_Scancode scan_code)
{
    key(modifier, true, mod);
    key(scan_code, true, mod);
    key(scan_code, false, mod);
    key(modifier, false, 0);
}

// The menus as the start-up builds them, on the headless window, with every thread running.
struct menu_road : testing::Test {
    file_tree user;
    int32_t shots = 0;

    void SetUp() override
    {
        ASSERT_EQ(platform::create_main_window("menu road"), 1);
        platform::set_user_folder(user.root.c_str());
        register_read_only_path(SKARN_TEST_DATA);
        set_preferences_filename("prefs.cfg");
        install_debug_log();
        platform::set_mouse_notification([] {
            update_dinput_mouse();
            windows_mouse_move(dinput_getmousedeltax(), dinput_getmousedeltay());
        });
        initiate_dinput_mouse();
        test_support::set_up_display();
        create_conv_table();
        test_support::record_zone_loads();
        create_system_thread();
        set_mouse_area(0, 0, 639, 479);
        install_mouse();
        install_object_manager();
        install_ui_textures();
        setup_menus();
        set_display_screen_active();
        push_screen(main_screen);
        settle();
        // From where the mouse unit put the pointer to the main screen's empty corner.
        sdl_road::pointer_x = emulated_mouse_x;
        sdl_road::pointer_y = emulated_mouse_y;
        move_to(630, 20);
    }
    void TearDown() override { do_save_preferences_file(); }

    // Alt+S, then the shot as a PNG under the test output folder; the shot's bytes.
    std::string shot(const std::string& name)
    {
        chord(SDL_SCANCODE_LALT, KMOD_LALT, SDL_SCANCODE_S);
        char file[32];
        std::snprintf(file, sizeof file, "shot%04d.raw", shots++);
        std::string raw = user.read(file);
        EXPECT_EQ(raw.size(), 640u * 480u * 3u) << name;
        if (raw.size() != 640u * 480u * 3u)
            return raw;
        std::filesystem::create_directories(SKARN_TEST_OUTPUT);
        std::string png = std::string(SKARN_TEST_OUTPUT) + "/menus_" + name + ".png";
        EXPECT_EQ(platform::write_png_rgb(png.c_str(), reinterpret_cast<const uint8_t*>(raw.data()), 640 * 3, 640, 480),
                  1);
        return raw;
    }
};

// The shot's colour at (x, y) as 0xRRGGBB.
static uint32_t rgb_at(const std::string& raw, int32_t x, int32_t y)
{
    size_t i = (static_cast<size_t>(y) * 640 + x) * 3;
    return static_cast<uint32_t>(static_cast<uint8_t>(raw[i])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(raw[i + 1])) << 8 | static_cast<uint8_t>(raw[i + 2]);
}

// The colour after the display's 5-6-5 pixels.
static uint32_t shown_as(uint32_t c)
{
    uint32_t r = (c >> 16) >> 3, g = ((c >> 8) & 0xFF) >> 2, b = (c & 0xFF) >> 3;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

TEST_F(menu_road, the_walk_through_the_screens_keeps_the_stack_and_each_screen_is_shot)
{
    std::string first = shot("00_main");
    EXPECT_EQ(rgb_at(first, 400, 420), shown_as(datagen::main_screen_colour));
    EXPECT_EQ(rgb_at(first, 24, 124), shown_as(datagen::menu_button_in_colour));

    using names = std::vector<std::string>;
    struct {
        const char* step;
        int32_t x, y;
        names stack;
    } walk[] = {
        {"01_quickstart", 25, 125, {"Main Screen", "Quick Start Screen"}},
        {"02_setup", 200, 375, {"Main Screen", "Quick Start Screen", "quickstart setup Screen"}},
        {"03_back", 560, 458, {"Main Screen", "Quick Start Screen"}},
        {"04_main", 610, 458, {"Main Screen"}},
        {"05_combat", 25, 225, {"Main Screen", "Combat Screen"}},
        {"06_single_missions", 300, 125, {"Main Screen", "Combat Screen", "Game Screen"}},
        {"07_korea", 25, 225, {"Main Screen", "Combat Screen", "Game Screen", "Single mission type screen"}},
        {"08_main", 610, 458, {"Main Screen"}},
        {"09_quit", 610, 458, {"Main Screen", "Exit Screen"}},
        {"10_back", 610, 458, {"Main Screen"}},
        {"11_training", 120, 175, {"Main Screen", "Training type screen"}},
        {"12_air_to_air", 25, 175, {"Main Screen", "Training type screen", "Training air to air screen"}},
        {"13_back", 560, 458, {"Main Screen", "Training type screen"}},
    };
    for (auto& w : walk) {
        click(w.x, w.y);
        EXPECT_EQ(stack_names(), w.stack) << w.step;
        shot(w.step);
    }
}

// The menus alone have read no mission library: the war zone has no quick-start mission, so no
// flight starts and the screen stays.
TEST_F(menu_road, a_quick_start_war_zone_without_its_mission_logs_and_the_screen_stays)
{
    static int32_t flights;
    flights = 0;
    quick_start_flight_entry = [] { flights++; };
    click(25, 125);
    click(25, 75);
    ASSERT_EQ(stack_names(), (std::vector<std::string>{"Main Screen", "Quick Start Screen", "quickstart air screen"}));
    click(25, 175);
    quick_start_flight_entry = game_thread;
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"Main Screen", "Quick Start Screen", "quickstart air screen"}));
    EXPECT_EQ(flights, 0);
    EXPECT_NE(std::string(debug_line).find("No quick-start mission of type 1 in war zone 1: no flight"),
              std::string::npos)
        << debug_line;
    shot("quick_start_air");
}

TEST_F(menu_road, alt_backspace_writes_a_shot_and_the_unopened_screens_show_their_pictures)
{
    chord(SDL_SCANCODE_LALT, KMOD_LALT, SDL_SCANCODE_BACKSPACE);
    EXPECT_TRUE(user.exists("shot0000.raw"));
    shots = 1;
    struct {
        ui_object* screen;
        const char* name;
    } unopened[] = {
        {top_ten_screen, "top_ten"}, {development_screen, "development"}, {tutorial_screen, "tutorial"},
        {situation_screen, "situation"}, {command_situation_screen, "command_situation"},
        {promo_screen, "promo"}, {medal_screens[0], "medal_1"}, {single_mission_select_screen, "single_select"},
        {mission_select_screen, "mission_select"}, {quickstart_setup_screen, "quickstart_setup"},
    };
    for (auto& u : unopened) {
        push_screen(u.screen);
        settle();
        std::string raw = shot(std::string("unopened_") + u.name);
        // The screen's field shows away from its captions and buttons.
        uint32_t field = 0;
        for (const auto& s : datagen::menu_screen_pictures)
            if (std::string("menuscrn\\") + s.name == u.screen->picture_file_name)
                field = s.colour;
        EXPECT_EQ(rgb_at(raw, 620, 10), shown_as(field)) << u.name;
    }
}

// The exit is the program's end: each runs in a child process.
TEST_F(menu_road, the_exit_screen_s_quit_ends_the_program_with_code_0)
{
    EXPECT_EXIT(
        {
            click(610, 458);
            click(560, 458);
            for (;;)
                settle();
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(menu_road, ctrl_q_ends_the_program_with_code_0)
{
    EXPECT_EXIT(
        {
            register_key(KEY_CTRL | 0x10, morv_exit_key);
            chord(SDL_SCANCODE_LCTRL, KMOD_LCTRL, SDL_SCANCODE_Q);
            for (;;)
                settle();
        },
        testing::ExitedWithCode(0), "");
}

// The orderly exit runs every exit handler once, the newest first, and ends with code 0.
static std::string exit_trail_path;
static void note_exit(char which)
{
    std::ofstream(exit_trail_path, std::ios::app) << which;
}

TEST_F(menu_road, morv_exit_runs_the_exit_handlers_newest_first_once_and_ends_with_code_0)
{
    // The child runs the test afresh in a folder of its own: the trail lies outside both.
    exit_trail_path = testing::TempDir() + "skarn-exit-trail";
    if (!testing::internal::InDeathTestChild())
        std::filesystem::remove(exit_trail_path);
    EXPECT_EXIT(
        {
            register_exit([] { note_exit('a'); });
            register_exit([] { note_exit('b'); });
            bind_exit_key();
            chord(SDL_SCANCODE_LCTRL, KMOD_LCTRL, SDL_SCANCODE_Q);
            for (;;)
                settle();
        },
        testing::ExitedWithCode(0), "");
    std::ifstream trail(exit_trail_path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(trail), std::istreambuf_iterator<char>()), "ba");
    std::filesystem::remove(exit_trail_path);
}

// A cut main screen picture and an empty training picture in the data the game reads: each is
// named with its reason, and the screens still show their other pictures (the buttons at rest
// are painted in the screen picture; a lit one is a picture of its own).
struct menu_road_with_broken_pictures : menu_road {
    menu_road_with_broken_pictures()
    {
        std::string main = file_tree_read(std::string(SKARN_TEST_DATA) + "/menuscrn/main.bmp");
        user.write("menuscrn/main.bmp", main.substr(0, 4000));
        user.write("menuscrn/training.bmp", "");
        testing::internal::CaptureStderr();
    }
    static std::string file_tree_read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(menu_road_with_broken_pictures, name_the_file_and_show_the_other_pictures)
{
    move_to(60, 120);
    std::string main = shot("broken_main");
    EXPECT_EQ(rgb_at(main, 24, 124), shown_as(datagen::menu_button_over_colour)) << "the lit Quickstart button";
    click(120, 175);
    ASSERT_EQ(stack_names(), (std::vector<std::string>{"Main Screen", "Training type screen"}));
    move_to(560, 458);
    std::string training = shot("broken_training");
    EXPECT_NE(rgb_at(training, 560, 458), 0u) << "the lit Back button";
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("skarn: picture menuscrn\\main.bmp cannot be read: "), std::string::npos) << said;
    EXPECT_NE(said.find("skarn: picture menuscrn\\training.bmp cannot be read: not a bitmap file\n"),
              std::string::npos) << said;
}
