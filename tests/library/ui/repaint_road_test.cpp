// tests/library/ui/repaint_road_test.cpp
// A test screen painted by the screen threads under the scheduler and shot with Alt+S on the
// road a real key takes: SDL event, window procedure, key map in the Object Manager.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "library/config/prefs.h"
#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/graphics/ddraw.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "library/ui/objman.h"
#include "library/ui/repaint.h"
#include "platform/files.h"
#include "platform/png.h"
#include "platform/window.h"
#include "source/test_screen.h"
#include "tests/support/display_setup.h"
#include "tests/support/file_tree.h"
#include "tests/support/sdl_road.h"

using namespace skarn;

using sdl_road::key;
using sdl_road::settle;

TEST(repaint_road, the_test_screen_is_painted_by_the_threads_and_shot_with_alt_s)
{
    ASSERT_EQ(platform::create_main_window("repaint road"), 1);
    file_tree tree;
    platform::set_user_folder(tree.root.c_str());
    set_preferences_filename("prefs.cfg");
    test_support::set_up_display();
    SelectDeviceAndMode(0, 800, 600, 16);
    create_conv_table();
    create_system_thread();

    build_test_screen();
    install_object_manager();
    settle();
    ASSERT_NE(menu_screen, nullptr);
    EXPECT_EQ(repaint_count, 0);
    EXPECT_EQ(redisplay_screen_semaphore, 0);
    display_rubber_box(100, 300, 500, 560);

    key(SDL_SCANCODE_LALT, true, KMOD_LALT);
    key(SDL_SCANCODE_S, true, KMOD_LALT);
    key(SDL_SCANCODE_S, false, KMOD_LALT);
    key(SDL_SCANCODE_LALT, false, 0);
    ASSERT_TRUE(tree.exists("shot0000.raw"));
    std::string shot = tree.read("shot0000.raw");
    ASSERT_EQ(shot.size(), 800u * 600u * 3u);
    std::filesystem::create_directories(SKARN_TEST_OUTPUT);
    std::string png = std::string(SKARN_TEST_OUTPUT) + "/repaint_road_shot.png";
    EXPECT_EQ(platform::write_png_rgb(png.c_str(), reinterpret_cast<const uint8_t*>(shot.data()), 800 * 3, 800, 600), 1);

    // The raised bevel's top-left corner and the box's fill, past which nothing spilled.
    auto rgb = [&](int32_t x, int32_t y) {
        size_t i = (static_cast<size_t>(y) * 800 + x) * 3;
        return std::string(shot, i, 3);
    };
    uint16_t top_left = GetRGBColour(200, 200, 200);
    uint8_t r = static_cast<uint8_t>((top_left >> 11) << 3 | (top_left >> 11) >> 2);
    EXPECT_EQ(static_cast<uint8_t>(rgb(40, 40)[0]), r);
    EXPECT_EQ(rgb(700, 400), rgb(790, 400));
    EXPECT_EQ(rgb(0, 599), rgb(10, 599));

    // Alt+M went to the key map the Update Screen thread bound.
    key(SDL_SCANCODE_LALT, true, KMOD_LALT);
    key(SDL_SCANCODE_M, true, KMOD_LALT);
    key(SDL_SCANCODE_M, false, KMOD_LALT);
    key(SDL_SCANCODE_LALT, false, 0);
    EXPECT_EQ(ui_continuous_move, 0);
}
