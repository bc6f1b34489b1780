// tests/library/graphics/screen_test.cpp
#include "library/graphics/screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/direct3d/colour.h"
#include "library/graphics/block.h"
#include "library/graphics/convtab.h"
#include "platform/display.h"
#include "tests/support/display_setup.h"
#include "tests/support/png_writer.h"

using namespace skarn;

// Covers the life of a screen: records come from a fixed pool, one is made active, cleared inside
// an extent and sent to the display. set_active_screen turns a record into shared globals, such as
// the line starts, centres and extent limits, so it has to run before the drawing calls here.
// Checks that expect the process to end run in the child process of EXPECT_EXIT, so the pool in
// the parent stays as it was.
TEST(create_screen, display_sized_only_at_the_display_mode)
{
    test_support::set_up_display();
    // Each near miss is one line or one column short, so a match in a single dimension is not
    // enough for the flag.
    struct { int32_t w, h; bool display_sized; } cases[] = {{640, 480, true}, {640, 479, false}, {639, 480, false}};
    for (auto c : cases) {
        screen_record* s = create_screen(c.w, c.h);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ((s->flags & screen_display_sized) != 0, c.display_sized) << c.w << " x " << c.h;
        EXPECT_TRUE(s->flags & screen_owns_buffer);
        destroy_screen(s);
    }
    // After the mode change 1024 x 768 earns the flag, which shows that the comparison follows the
    // current mode and not a fixed 640 x 480.
    SelectDeviceAndMode(0, 1024, 768, 16);
    screen_record* big = create_screen(1024, 768);
    EXPECT_TRUE(big->flags & screen_display_sized);
}

TEST(set_active_screen, sets_line_starts_increment_centres_and_the_whole_extent)
{
    // A line is 100 visible pixels plus 28 of modulo, so lines start 128 pixels apart.
    std::vector<uint16_t> memory(128 * 50);
    screen_record* s = assign_screen(100, 50, 28, memory.data());
    EXPECT_EQ(s->flags, 0);
    // A small extent is left behind on purpose: the 0..99 and 0..49 limits checked below can then
    // only come from set_active_screen.
    set_screen_extent(5, 5, 10, 10);
    set_active_screen(s);
    // This increment is in bytes (128 pixels of 2 bytes), while the 256 in the next check is two
    // lines counted in pixels.
    EXPECT_EQ(screen_y_inc, 256);
    EXPECT_EQ(screen_line_start[2], screen_line_start[0] + 256);
    EXPECT_EQ(screen_line_start[49], memory.data() + 49 * 128);
    EXPECT_EQ(screen_x_centre, 50);
    EXPECT_EQ(screen_y_centre, 25);
    EXPECT_EQ(screen_x_min, 0);
    EXPECT_EQ(screen_y_min, 0);
    EXPECT_EQ(screen_x_max, 99);
    EXPECT_EQ(screen_y_max, 49);

    set_screen_extent(10, 10, 19, 14);
    clear_screen(0x00FF);
    clear_screen_extent(7);        // palette fill: pixel value 0
    EXPECT_EQ(screen_line_start[9][10], 0x00FF);
    EXPECT_EQ(screen_line_start[10][10], 0);
    EXPECT_EQ(screen_line_start[14][19], 0);
    EXPECT_EQ(screen_line_start[14][20], 0x00FF);
    EXPECT_EQ(memory[49 * 128 + 100], 0) << "the modulo pixels are not cleared";

    set_screen_video_position(3, 4);
    EXPECT_EQ(s->video_x, 3);
    EXPECT_EQ(screen_video_y_position, 4);

    destroy_screen(s);
    EXPECT_EQ(get_active_screen(), nullptr);
    EXPECT_EQ(memory[0], 0x00FF) << "assigned memory is the caller's";
}

TEST(create_screen, the_pool_holds_600_screens)
{
    // Needs every slot free on entry, and leaves the pool full for the checks that follow.
    for (int i = 0; i < max_screens; i++)
        ASSERT_NE(create_screen(1, 1), nullptr);
    EXPECT_EXIT(create_screen(1, 1), testing::ExitedWithCode(255), "Not Enough Screens");
    screen_record outsider{};
    EXPECT_EXIT(destroy_screen(&outsider), testing::ExitedWithCode(255), "Too many Screens");
    // Slot 17 becomes the only free one, so the last create_screen has to return exactly that
    // record.
    destroy_screen(&screen_memory[17]);
    EXPECT_EXIT(destroy_screen(&screen_memory[17]), testing::ExitedWithCode(255), "Too many Screens");
    EXPECT_EQ(create_screen(2, 2), &screen_memory[17]);
}

TEST(set_active_screen, a_screen_taller_than_the_line_table_is_fatal)
{
    // The tallest height allowed. With a width of 1 and no modulo, lines are one pixel apart, so
    // the last one starts at max_screen_lines - 1.
    screen_record* tallest = create_screen(1, max_screen_lines);
    set_active_screen(tallest);
    EXPECT_EQ(screen_line_start[max_screen_lines - 1], tallest->pixels + max_screen_lines - 1);
    EXPECT_EXIT(set_active_screen(create_screen(1, max_screen_lines + 1)), testing::ExitedWithCode(255), "taller");
}

// The test card: a grey field with eight colour bars and a white frame.
static const int bar_colours[8][3] = {
    {255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0}, {255, 0, 255}, {255, 0, 0}, {0, 0, 255}, {0, 0, 0},
};

static uint16_t expected_pixel(int x, int y)
{
    // Keeps the top 5, 6 and 5 bits: grey 128 becomes 16 << 11 | 32 << 5 | 16, which is 0x8410.
    auto pack = [](int r, int g, int b) { return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3); };
    if (x < 8 || y < 8 || x >= 632 || y >= 472)
        return pack(255, 255, 255);
    if (y >= 40 && y < 360) {
        // Eight bars of 78 pixels fill the 624 between the frame's sides, so the index stays
        // within the table: x 631 gives 623 / 78 = 7.
        int bar = (x - 8) / 78;
        return pack(bar_colours[bar][0], bar_colours[bar][1], bar_colours[bar][2]);
    }
    return pack(128, 128, 128);
}

TEST(display_screen, a_test_card_reaches_the_front_buffer_pixel_for_pixel)
{
    test_support::set_up_display();
    create_conv_table();
    screen_record* card = create_screen(640, 480);
    set_active_screen(card);
    clear_screen(GetRGBColour(255, 255, 255));
    // The arguments after the colour are height, top, width and left, so this leaves an 8-pixel
    // white frame around the grey.
    fill_rgb_block(GetRGBColour(128, 128, 128), 464, 8, 624, 8);
    for (int i = 0; i < 8; i++)
        fill_rgb_block(GetRGBColour(bar_colours[i][0], bar_colours[i][1], bar_colours[i][2]), 320, 40, 78, 8 + i * 78);
    display_screen();
    EXPECT_EQ(display_screen_semaphore, 0);
    ASSERT_EQ(DDFlip(), 1);

    std::vector<uint16_t> frame;
    int32_t w, h;
    ASSERT_TRUE(platform::kept_frame(0, frame, w, h));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    // Mismatches are counted so that a bad frame reports one failure instead of up to 307,200.
    int32_t wrong = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            wrong += frame[y * 640 + x] != expected_pixel(x, y);
    EXPECT_EQ(wrong, 0);
    EXPECT_FALSE(test_support::save_kept_frame_png(0, "display_screen_test_card").empty());

    // The upload went to the back buffer, which is now the front: the new back is untouched.
    std::vector<uint16_t> back;
    platform::copy_surface(platform::surface_id::back, back, w, h);
    EXPECT_EQ(back[320 * 240], 0);
    // Adds a second kept frame with no DDFlip call here, so this function presents by itself.
    down_load_screen();
    EXPECT_EQ(platform::kept_frame_count(), 2);
}
