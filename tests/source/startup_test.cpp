// tests/source/startup_test.cpp
// The start-up's loading screen on the headless display and clock, its texts and the exit.
#include "source/startup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "library/debug/debug.h"
#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/os/file.h"
#include "library/system/keyboard.h"
#include "library/system/timer.h"
#include "platform/display.h"
#include "tests/support/display_setup.h"
#include "tests/support/file_tree.h"
#include "tests/support/png_writer.h"

using namespace skarn;

namespace {

// The globe picture, of those drawn over its backdrop, that the newest kept frame shows: the
// one whose own pixels all show there; -1 when none does.
int32_t globe_picture_shown()
{
    // A frame that can't be fetched gives -1, the same answer as a frame that shows no picture, so
    // a caller can't tell the two apart.
    std::vector<uint16_t> pixels;
    int32_t width = 0, height = 0;
    if (!platform::kept_frame(0, pixels, width, height))
        return -1;
    constexpr int32_t w = 51, h = 52;
    // The search runs from the last picture down to 0. Picture 0 is the backdrop, so it is the
    // answer only when no picture drawn over it fits.
    for (int32_t k = globe_frames - 1; k >= 0; k--) {
        bool all = true;
        for (int32_t y = 0; y < h && all; y++)
            for (int32_t x = 0; x < w && all; x++) {
                // Pixels lie row by row, three bytes each: x 2, y 1 starts at byte (51 + 2) * 3 =
                // 159.
                const uint8_t* p = globe[k] + (static_cast<size_t>(y) * w + x) * 3;
                // Pure blue marks a see-through pixel. The backdrop shows there, so comparing it
                // would reject the right picture.
                if (p[0] == 0 && p[1] == 0 && p[2] == 255)
                    continue;
                all = pixels[static_cast<size_t>(globe_y + y) * width + globe_x + x] == GetRGBColour(p[0], p[1], p[2]);
            }
        if (all)
            return k;
    }
    return -1;
}

// The callback is called by hand in place of the timer, so each pass of the loop is exactly one
// tick.
TEST(loading_screen, the_globe_turns_over_its_backdrop_one_frame_every_10_ticks_while_the_picture_fades_in)
{
    register_read_only_path(SKARN_TEST_DATA);
    test_support::set_up_display();
    create_conv_table();
    initialise_loading_screen();
    display_loading_screen();
    EXPECT_EQ(callback, loading_screen_callback);
    EXPECT_EQ(get_loading_fade_level(), 0.0f);
    // The first tick draws the backdrop alone, then frames 1 to 19 and 1 again, each over 00.
    std::vector<int32_t> shown;
    for (int32_t tick = 0; tick < 800; tick++) {
        loading_screen_callback();
        // Sampling follows the callback, so tick 0 already sees the first drawing. The 21 samples
        // end at tick 200; the remaining ticks only finish the fade.
        if (tick % globe_frame_ticks == 0 && shown.size() < 21)
            shown.push_back(globe_picture_shown());
        if (tick == 399) {
            // Ticks count from 0, so this is the 400th call of 800 and the fade stands at 400 /
            // 800.
            EXPECT_NEAR(get_loading_fade_level(), 0.5f, 1e-4f);
            test_support::save_kept_frame_png(0, "loading_screen_tick_400");
        }
    }
    std::vector<int32_t> expected = {0};
    for (int32_t k = 1; k < globe_frames; k++)
        expected.push_back(k);
    expected.push_back(1);
    EXPECT_EQ(shown, expected);
    EXPECT_NEAR(get_loading_fade_level(), 1.0f, 1e-4f);
    terminate_loading_screen();
    // The pictures are gone from here on, so globe_picture_shown can't be used after this point.
    EXPECT_EQ(callback, nullptr);
    for (int32_t k = 0; k < globe_frames; k++)
        EXPECT_EQ(globe[k], nullptr);
}

// The block runs in a child process, so the empty path doesn't reach later tests. If loading
// wrongly returned, exit(0) would fail the status check.
TEST(loading_screen, a_missing_globe_picture_is_fatal)
{
    file_tree empty;
    EXPECT_EXIT(
        {
            install_debug_log();
            register_read_only_path(empty.root.c_str());
            initialise_loading_screen();
            std::exit(0);
        },
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }, "Couldn't open loading screen");
}

TEST(exit_key, ctrl_q_calls_the_orderly_exit)
{
    bind_exit_key();
    key_map_entry* entry = get_keymap_for_this_key_call(KEY_CTRL | 0x10);
    ASSERT_NE(entry, nullptr);
    // The handler is compared, not called, since calling it would end the test program.
    EXPECT_EQ(entry->handler, morv_exit_key);
    unregister_key(KEY_CTRL | 0x10);
}

TEST(locale_strings, each_text_in_each_language_and_nothing_outside_the_table)
{
    struct {
        int32_t language, text;
        const char* expected;
    } cases[] = {
        {0, 1, "No language"},
        {1, 1, "END MISSION? Y/N"},
        {2, 2, "GAME PAUSED"},
        {3, 1, "FINIR MISSION? O/N"},
        {3, 2, "PAUSE"},
        {4, 1, "ENDE DES EINSATZES? J/N"},
        {4, 2, "PAUSE SPIEL"},
        {4, 3, "UNFALL AUF TRAGERDECK, EINSATZ ABGEBROCHEN"},
        {3, 3, "MISSION INTERROMPUE, ACCIDENT SUR PONT D'ENVOL"},
        {5, 3, "ACCIDENT ON CARRIER DECK, MISSION ABORTED"},
        {6, 2, "GAME PAUSED"},
        {7, 1, "END MISSION? Y/N"},
        {1, 5, ""},
        {1, -1, ""},
        {8, 1, ""},
        {-1, 1, ""},
    };
    // The language is a global that get_locale_string reads. The checks in the loop are EXPECT, so
    // a mismatch still reaches the line that restores it.
    int32_t kept = product_language;
    for (const auto& c : cases) {
        product_language = c.language;
        EXPECT_EQ(std::string(get_locale_string(c.text)), c.expected) << c.language << " " << c.text;
    }
    product_language = kept;
}

} // namespace
