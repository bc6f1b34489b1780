// tests/library/ui/display_screen_test.cpp
// menu_screen on its way to the display, the rubber box and lines, and screen shots.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/graphics/ddraw.h"
#include "library/graphics/screen.h"
#include "library/os/file.h"
#include "library/system/mouse.h"
#include "library/system/timer.h"
#include "library/ui/repaint.h"
#include "platform/display.h"
#include "platform/files.h"
#include "tests/support/display_setup.h"
#include "tests/support/file_tree.h"

using namespace skarn;

// Paints menu_screen with known pixels, asks for a region to be shown, carries the copy out at
// once and reads the display surfaces back to see which pixels arrived. Rubber shapes and the
// mouse pointer are judged the same way, by comparing surfaces with an earlier copy or with
// menu_screen. The shot tests point the user folder at a temporary tree before shooting and then
// read the files there. Display mode, windowed flag and pitch are shared by all tests, so a test
// that changes the flag or the pitch puts it back.
static constexpr uint16_t marker = 0x1234;

// The mode is selected before the update screen is made, and an earlier update screen is destroyed
// first, so this can run several times within one test.
static void set_up(int32_t width, int32_t height)
{
    test_support::set_up_display();
    SelectDeviceAndMode(0, width, height, 16);
    create_conv_table();
    destroy_update_screen();
    initialise_update_screen();
}

// Every row of menu_screen gets its own colour: (y * 3) | 0x8000, and column 700 onwards 0x7FFF.
static void paint_menu_rows()
{
    // With y below 600, y * 3 stays under 0x8000, so the rows differ from one another and none
    // equals the marker or 0x7FFF.
    for (int32_t y = 0; y < menu_screen_height; y++)
        for (int32_t x = 0; x < menu_screen_width; x++)
            menu_screen->pixels[y * menu_screen_width + x] = x >= 700 ? 0x7FFF : static_cast<uint16_t>((y * 3) | 0x8000);
}

// The first call records the region and the second performs the copy, so the surfaces can be read
// as soon as this returns.
static void show(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    redisplay_screen(x1, y1, x2, y2);
    do_display_screen();
}

static void fill_surface(platform::surface_id surface, uint16_t value)
{
    void* memory = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(platform::lock_surface(surface, &memory, &pitch), platform::display_ok);
    platform::surface_memory m = platform::display_surface_memory(surface);
    // The pitch counts bytes and can exceed the width * 2, so a row is found by byte address
    // before the cast to pixels. Bytes past the visible width are left alone.
    for (int32_t y = 0; y < m.height; y++)
        for (int32_t x = 0; x < m.width; x++)
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(memory) + y * pitch)[x] = value;
    platform::unlock_surface(surface);
}

// The result is a copy, so it stays as it was while later drawing changes the surface.
static std::vector<uint16_t> surface(platform::surface_id which)
{
    std::vector<uint16_t> pixels;
    int32_t w, h;
    platform::copy_surface(which, pixels, w, h);
    return pixels;
}

TEST(do_display_screen, copies_only_the_rows_of_the_last_and_the_pending_band)
{
    for (int32_t windowed = 0; windowed < 2; windowed++) {
        set_up(800, 600);
        DDSetWindowed(windowed);
        EXPECT_EQ(video_double_buffer, windowed ? 0 : 1);
        paint_menu_rows();
        show(0, 0, 799, 599);
        show(10, 100, 20, 110);         // the last band is now rows 100 to 110
        // Marking the back buffer now, after the earlier copies, makes each row that the next pass
        // leaves out stand out.
        fill_surface(platform::surface_id::back, marker);
        show(10, 300, 20, 305);
        // Flipped, the marked buffer is shown; blitted, it stays behind and is copied.
        std::vector<uint16_t> p = surface(windowed ? platform::surface_id::back : platform::surface_id::front);
        for (int32_t y = 0; y < 600; y++) {
            // The last band (100 to 110) and the pending one (300 to 305) are joined into one run,
            // so rows 111 to 299 between them are copied too.
            bool copied = y >= 100 && y <= 305;
            uint16_t want = copied ? static_cast<uint16_t>((y * 3) | 0x8000) : marker;
            // Column 5 lies outside the requested columns 10 to 20, yet it is copied, because the
            // x range does not limit the copy.
            ASSERT_EQ(p[static_cast<size_t>(y) * 800 + 5], want) << "row " << y << (windowed ? " blitted" : " flipped");
        }
        EXPECT_EQ(p[200 * 800 + 750], 0x7FFF);      // whole rows
        if (windowed) {
            // A blit brings the whole back buffer to the front, marked rows included, so the two
            // surfaces match.
            EXPECT_EQ(surface(platform::surface_id::front), p);
        }
        EXPECT_EQ(redisplay_screen_semaphore, 0);
        EXPECT_EQ(get_active_screen(), menu_screen);
    }
    DDSetWindowed(0);
}

TEST(do_display_screen, the_640_by_480_mode_gets_the_left_640_columns_and_nothing_past_them)
{
    // A row shows 640 * 2 = 1280 bytes, so this pitch leaves 320 spare bytes in each. It is set
    // before set_up selects the mode.
    platform::set_display_pitch(1600);      // room past column 639 to see any stray write
    set_up(640, 480);
    paint_menu_rows();
    // Each pass fills the back buffer and flips, so it takes two for both surfaces to hold the
    // picture.
    for (int32_t i = 0; i < 2; i++)
        show(0, 0, 799, 599);
    for (platform::surface_id which : {platform::surface_id::front, platform::surface_id::back}) {
        platform::surface_memory m = platform::display_surface_memory(which);
        ASSERT_EQ(m.width, 640);
        ASSERT_EQ(m.pitch, 1600);
        for (int32_t y = 0; y < 480; y++) {
            const uint8_t* row = static_cast<const uint8_t*>(m.memory) + static_cast<size_t>(y) * m.pitch;
            uint16_t first, last;
            std::memcpy(&first, row, 2);
            std::memcpy(&last, row + 639 * 2, 2);
            ASSERT_EQ(first, static_cast<uint16_t>((y * 3) | 0x8000)) << y;
            // Column 639 has the row's own colour. A picture squeezed to fit 640 columns would
            // show 0x7FFF here, from the columns at 700 and beyond.
            ASSERT_EQ(last, first) << y;
            for (int32_t b = 1280; b < 1600; b++)
                ASSERT_EQ(row[b], 0) << "row " << y << " byte " << b;
        }
    }
    platform::set_display_pitch(0);
}

TEST(do_display_screen, the_pointer_shows_on_the_front_buffer_and_leaves_no_copy_behind)
{
    register_read_only_path(SKARN_TEST_DATA);
    for (int32_t windowed = 0; windowed < 2; windowed++) {
        set_up(800, 600);
        DDSetWindowed(windowed);
        // The mouse is installed once and stays in place for the windowed pass.
        if (windowed == 0)
            install_mouse();
        paint_menu_rows();
        show(0, 0, 799, 599);
        show(0, 0, 799, 599);
        // The position is set by hand and flagged as moved, since no mouse event arrives in this
        // test.
        db_16bit.mouse_x = 400;
        db_16bit.mouse_y = 300;
        db_16bit.mouse_moved = 1;
        mouse_on();
        update_mouse_pointer();
        // These two passes copy rows well away from the pointer at y 300, so it has to survive on
        // the front without being left in the back buffer.
        show(0, 10, 799, 20);       // rows far from the pointer
        show(0, 30, 799, 40);
        std::vector<uint16_t> front = surface(platform::surface_id::front);
        std::vector<uint16_t> back = surface(platform::surface_id::back);
        int32_t differing_front = 0, differing_back = 0;
        for (int32_t y = 300; y < 340; y++) {
            for (int32_t x = 400; x < 440; x++) {
                uint16_t menu = menu_screen->pixels[y * 800 + x];
                // Each comparison adds 0 or 1, which counts the pixels in the 40 by 40 square at
                // the pointer that differ from the menu.
                differing_front += front[static_cast<size_t>(y) * 800 + x] != menu;
                differing_back += back[static_cast<size_t>(y) * 800 + x] != menu;
            }
        }
        EXPECT_GT(differing_front, 20) << (windowed ? "blitted" : "flipped");
        EXPECT_EQ(differing_back, 0) << (windowed ? "blitted" : "flipped");
        mouse_off();
    }
    DDSetWindowed(0);
}

// ---- Rubber ----

TEST(rubber, box_and_lines_drawn_twice_leave_the_front_buffer_as_it_was)
{
    set_up(800, 600);
    paint_menu_rows();
    show(0, 0, 799, 599);
    std::vector<uint16_t> before = surface(platform::surface_id::front);
    // The corners are sorted when stored: 300 and 100 give x1 = 100, and 200 and 50 give y2 = 200.
    display_rubber_box(300, 200, 100, 50);      // corners in any order
    EXPECT_EQ(rubber_box_x1, 100);
    EXPECT_EQ(rubber_box_y2, 200);
    std::vector<uint16_t> boxed = surface(platform::surface_id::front);
    EXPECT_NE(boxed, before);
    EXPECT_NE(boxed[50 * 800 + 100], before[50 * 800 + 100]);   // the corners are shown
    EXPECT_NE(boxed[200 * 800 + 300], before[200 * 800 + 300]);
    // Showing a box again moves it, so the first one must be taken off before the second is drawn;
    // otherwise the single removal below could not restore the picture.
    display_rubber_box(120, 60, 900, 700);      // moved, and partly off the display
    remove_rubber_box();
    EXPECT_EQ(surface(platform::surface_id::front), before);

    // The first argument is the line's own number, which remove_rubber_line uses later. The
    // numbers need not start at 0 or be contiguous.
    display_rubber_line(3, 0, 0, 799, 599);
    display_rubber_line(4, 10, 500, 700, 20);
    EXPECT_EQ(rubber_lines, 2);
    EXPECT_NE(surface(platform::surface_id::front), before);
    remove_rubber_line(3);
    // Both ends lie outside the display, and its row 300 falls within the band copied next.
    display_rubber_line(5, -100, 300, 1000, 300);
    show(0, 250, 799, 350);                     // the display copy keeps them on top
    std::vector<uint16_t> shown = surface(platform::surface_id::front);
    EXPECT_NE(shown[300 * 800 + 400], before[300 * 800 + 400]);
    remove_all_rubber_lines();
    EXPECT_EQ(rubber_lines, 0);
    EXPECT_EQ(surface(platform::surface_id::front), before);
}

// ---- Screen shots ----

static void write_empty(const file_tree& tree, int32_t first, int32_t count)
{
    for (int32_t n = first; n < first + count; n++) {
        char name[32];
        std::snprintf(name, sizeof name, "shot%04d.raw", static_cast<int>(n));
        // An empty file is enough to take a number, as the search goes by name and not by content.
        tree.write(name, "");
    }
}

TEST(screen_shot, writes_the_next_free_number_of_the_displayed_picture)
{
    // The sizes are width * height * 3, for example 800 * 600 * 3 = 1440000, so the file holds
    // pixels and no header.
    struct {
        int32_t width, height;
        size_t size;
    } modes[] = {{800, 600, 1440000}, {640, 480, 921600}};
    for (const auto& m : modes) {
        file_tree tree;
        platform::set_user_folder(tree.root.c_str());
        // Numbers 0 to 4 are taken, which makes 5 the first free one.
        write_empty(tree, 0, 5);
        set_up(m.width, m.height);
        fill_surface(platform::surface_id::front, GetRGBColour(96, 160, 200));
        EXPECT_EQ(do_screen_shot(0x101F), 1);
        ASSERT_TRUE(tree.exists("shot0005.raw"));
        std::string shot = tree.read("shot0005.raw");
        ASSERT_EQ(shot.size(), m.size);
        uint16_t p = GetRGBColour(96, 160, 200);
        // The top bits are repeated in the low ones to widen 5 or 6 bits to 8: a 5-bit 12 becomes
        // 96 | 3 = 99, and 31 becomes 255.
        uint8_t r = static_cast<uint8_t>((p >> 11) << 3 | (p >> 11) >> 2);
        uint8_t g = static_cast<uint8_t>(((p >> 5) & 63) << 2 | ((p >> 5) & 63) >> 4);
        uint8_t b = static_cast<uint8_t>((p & 31) << 3 | (p & 31) >> 2);
        // The first, a middle and the last pixel are checked; dividing by 3 and multiplying again
        // keeps the middle index on a pixel boundary.
        for (size_t i : {size_t{0}, shot.size() / 2 / 3 * 3, shot.size() - 3}) {
            EXPECT_EQ(static_cast<uint8_t>(shot[i]), r);
            EXPECT_EQ(static_cast<uint8_t>(shot[i + 1]), g);
            EXPECT_EQ(static_cast<uint8_t>(shot[i + 2]), b);
        }
        // White must come out as 255 in all three bytes; shifting without repeating the bits would
        // stop at 248.
        fill_surface(platform::surface_id::front, GetRGBColour(255, 255, 255));
        do_screen_shot(0x101F);
        EXPECT_EQ(tree.read("shot0006.raw").substr(0, 3), std::string(3, '\xFF'));
    }
}

TEST(screen_shot, a_full_set_is_fatal_and_a_folder_that_cannot_be_made_gets_none)
{
    // All 10000 four-digit names are taken, so no number is left. The fatal exit happens in a
    // child process, and code 1 would mean that take_screen_shot had returned.
    EXPECT_EXIT(
        {
            install_debug_log();
            file_tree tree;
            platform::set_user_folder(tree.root.c_str());
            write_empty(tree, 0, 10000);
            set_up(640, 480);
            take_screen_shot();
            exit_program(1);
        },
        testing::ExitedWithCode(10), "Too many Screen Shots \\(.library.ui.repaint:");

    file_tree tree;
    tree.write("plain", "a file, not a folder");
    // A plain file stands where the folder's parent should be, so the folder cannot be made. The
    // call then returns without a shot instead of ending the program.
    std::string under = tree.root + "plain/user/";
    platform::set_user_folder(under.c_str());
    set_up(640, 480);
    take_screen_shot();
    EXPECT_FALSE(tree.exists("plain/user/shot0000.raw"));
    EXPECT_EQ(tree.read("plain"), "a file, not a folder");
}

// Two copies of the game on one user folder, Alt+S in both at once, 16 times: every shot is kept.
// Each copy sets up its display after the fork: a fork copies no thread but the caller, so a lock
// another thread of the display held at that moment would stay taken in the copy for ever.
TEST(screen_shot, two_copies_shooting_at_once_keep_both_shots)
{
    file_tree tree;
    platform::set_user_folder(tree.root.c_str());
    for (int pair = 0; pair < 16; pair++) {
        // Over ready, each copy reports that its display is set up; start holds both back until
        // the parent lets them go.
        int start[2], ready[2];
        ASSERT_EQ(pipe(start), 0);
        ASSERT_EQ(pipe(ready), 0);
        pid_t copies[2];
        for (pid_t& copy : copies) {
            copy = fork();
            ASSERT_GE(copy, 0);
            if (copy == 0) {
                // A copy must close its own write end, or the read on start would never see the
                // pipe closed and would wait for ever.
                close(start[1]);
                close(ready[0]);
                set_up(640, 480);
                (void)!write(ready[1], "r", 1);
                char go;
                (void)!read(start[0], &go, 1);    // both start when the pipe is closed
                take_screen_shot();
                // _exit leaves without running the exit handlers inherited from the test program.
                _exit(0);
            }
        }
        // With the parent's write end closed, the read below returns 0 if a copy dies before it
        // reports, instead of hanging.
        close(ready[1]);
        char set[2];
        // One read may bring one byte or both, so the loop counts up to 2.
        for (size_t got = 0; got < 2;) {    // both copies set up, then both shoot
            ssize_t n = read(ready[0], set + got, 2 - got);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        close(ready[0]);
        close(start[0]);
        // This closes the last write end of start, which wakes both copies together.
        close(start[1]);
        // Waiting here means that a pair has finished before the next one starts.
        for (pid_t copy : copies)
            waitpid(copy, nullptr, 0);
    }
    std::vector<std::string> files = platform::list_folder_files(tree.root.c_str());
    // 16 pairs with 2 shots each make 32 files; fewer would mean that both copies had taken the
    // same number.
    EXPECT_EQ(files.size(), 32u);
    for (const std::string& f : files)
        EXPECT_EQ(tree.read(f).size(), 640u * 480u * 3u) << f;
}

TEST(continuous_move, alt_m_flips_it_and_writes_the_preference)
{
    file_tree tree;
    platform::set_user_folder(tree.root.c_str());
    set_preferences_filename("prefs.cfg");
    ASSERT_EQ(ui_continuous_move, 1);
    EXPECT_EQ(toggle_continuous_move(0x1032), 1);
    // The value starts at -1, which the preference never takes here, so a read that stores nothing
    // cannot pass for 0.
    int32_t stored = -1;
    ASSERT_EQ(get_preferences_int("UI Continuous Move", &stored), 1);
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(ui_continuous_move, 0);
    // The second toggle checks the way back and also leaves the shared setting at 1, as it was
    // found.
    toggle_continuous_move(0x1032);
    get_preferences_int("UI Continuous Move", &stored);
    EXPECT_EQ(stored, 1);
}
