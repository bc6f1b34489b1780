// tests/library/graphics/screenbmp_test.cpp
#include "library/graphics/screenbmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/direct3d/bitmap.h"
#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/graphics/loadgfx.h"
#include "library/os/file.h"
#include "platform/files.h"
#include "tests/support/display_setup.h"
#include "tools/datagen/bmp_head.h"
#include "tools/datagen/pointers.h"
#include "tests/support/file_tree.h"
#include "tests/support/peak_memory.h"

using namespace skarn;

// Loads bitmap files by each route into 16-bit pixels (a screen record, the active screen, plain
// memory and memory with a modulo) and checks both what is written and what must stay untouched.
// The fixture sets the user folder, the read-only test data, the display and the conversion table
// before each test body, in that order. Expected colours go through GetRGBColour, so they follow
// the pixel format of the mode in use. The last tests write their own files to the user folder and
// bound the peak memory a load may take.
struct screen_pictures : testing::Test {
    file_tree user;
    void SetUp() override
    {
        platform::set_user_folder(user.root.c_str());
        register_read_only_path(SKARN_TEST_DATA);
        test_support::set_up_display();
        create_conv_table();
    }
};

TEST_F(screen_pictures, the_pointer_bitmaps_load_at_their_sizes_on_white)
{
    uint16_t white = GetRGBColour(255, 255, 255);
    for (const datagen::pointer_bitmap& p : datagen::pointer_bitmaps) {
        screen_record* s = create_screen(p.width, p.height);
        // 0x1234 marks pixels the loader has not written; one survivor means the picture is
        // smaller than its listed size.
        std::fill(s->pixels, s->pixels + p.width * p.height, 0x1234);
        load_bitmap_into_screen(s, p.name);
        int32_t ink = 0, unset = 0;
        for (int32_t i = 0; i < p.width * p.height; i++) {
            ink += s->pixels[i] != white;
            unset += s->pixels[i] == 0x1234;
        }
        EXPECT_EQ(unset, 0) << p.name << " does not cover its screen";
        // More than an eighth of the pixels must differ from white, which proves a shape was
        // drawn, but not all of them, since white is the part left out.
        EXPECT_GT(ink, p.width * p.height / 8) << p.name;
        EXPECT_LT(ink, p.width * p.height) << p.name << " has no white to leave out";
        // The hot spot is on the shape or right beside it.
        int32_t near = 0;
        // Looks at the 3 x 3 pixels around the hot spot. The bounds test matters for one on an
        // edge: at 0, 0 only four of the nine exist.
        for (int32_t dy = -1; dy <= 1; dy++)
            for (int32_t dx = -1; dx <= 1; dx++) {
                int32_t x = p.hot_x + dx, y = p.hot_y + dy;
                if (x >= 0 && y >= 0 && x < p.width && y < p.height)
                    near += s->pixels[y * p.width + x] != white;
            }
        EXPECT_GT(near, 0) << p.name;
        destroy_screen(s);
    }
}

TEST_F(screen_pictures, a_smaller_picture_fills_the_top_left_and_a_modulo_is_skipped)
{
    // 13 x 7 picture into an area of 16 x 9 lines with 3 pixels of modulo.
    const int32_t w = 16, h = 9, modulo = 3;
    // Lines are 19 pixels apart, 171 pixels in all, and 0xAAAA shows wherever the loader wrote
    // nothing.
    std::vector<uint16_t> memory((w + modulo) * h, 0xAAAA);
    load_bitmap_into_non_contiguous_memory(memory.data(), w, h, modulo, "samples\\bmp24.bmp");
    EXPECT_EQ(memory[0], GetRGBColour(0, 0, 0));
    // The last column of the top line: 12 * 40 = 480, which wraps to a blue of 224.
    EXPECT_EQ(memory[12], GetRGBColour(255, 0, (12 * 40) & 0xFF));
    EXPECT_EQ(memory[13], 0xAAAA) << "right of the picture";
    // The picture's bottom right pixel: 480 + 540 = 1020 wraps to a blue of 252.
    EXPECT_EQ(memory[(w + modulo) * 6 + 12], GetRGBColour(255, 255, (12 * 40 + 6 * 90) & 0xFF));
    EXPECT_EQ(memory[(w + modulo) * 7], 0xAAAA) << "below the picture";
    // Index 18 is the last of the three modulo pixels that end the first line.
    EXPECT_EQ(memory[(w + modulo) * 1 - 1], 0xAAAA) << "modulo";

    // Here the area is smaller than the 13 x 7 picture, so the picture is cut to its top left 4 x
    // 2. Entry 4 is column 0 of the second line, with green 42 and blue 90.
    std::vector<uint16_t> packed(4 * 2, 0xAAAA);
    load_bitmap_into_memory(packed.data(), 4, 2, "samples\\bmp24.bmp");
    EXPECT_EQ(packed[4], GetRGBColour(0, 255 / 6, 90)) << "lines are 4 pixels apart";
}

TEST_F(screen_pictures, the_active_screen_loader_and_a_missing_file)
{
    // The stride is 13 + 7 = 20 pixels, and the buffer has one line more than the 7 of the screen.
    std::vector<uint16_t> memory(20 * 8, 0x5555);
    screen_record* s = assign_screen(13, 7, 7, memory.data());
    set_active_screen(s);
    load_bitmap_into_active_screen("samples\\bmp8rle.bmp");
    uint32_t c = 0;
    {
        // palette reference of index (x / 3 + 5 y) at x 4, y 2
        uint32_t i = 4 / 3 + 2 * 5;
        // Index 11 gives red 600, green 1151 and blue 2269, which wrap to 88, 127 and 221.
        c = ((i * 53 + 17) & 0xFF) << 16 | ((i * 101 + 40) & 0xFF) << 8 | ((i * 199 + 80) & 0xFF);
    }
    // Green needs its mask because c >> 8 still carries the red bits; red has nothing above it.
    EXPECT_EQ(memory[2 * 20 + 4], GetRGBColour(c >> 16, (c >> 8) & 0xFF, c & 0xFF));
    EXPECT_EQ(memory[2 * 20 + 13], 0x5555);

    // A snapshot taken after the good load: a missing file must leave the earlier picture whole,
    // through either loader.
    std::vector<uint16_t> before = memory;
    load_bitmap_into_active_screen("samples\\nothing.bmp");
    load_bitmap_into_screen(s, "samples\\nothing.bmp");
    EXPECT_EQ(memory, before);
}

TEST(load_bitmap_into_memory, white_stays_white_in_a_555_mode)
{
    // There is no fixture in this test, so it registers the data path itself.
    register_read_only_path(SKARN_TEST_DATA);
    // Five bits for each colour make white 0x7FFF, where a 565 mode would give 0xFFFF. The list
    // goes in before set_up_display so that the display is set up from it.
    const platform::display_mode_desc modes[] = {{640, 480, 16, 0x7C00, 0x03E0, 0x001F}};
    platform::set_display_mode_list(modes, 1);
    test_support::set_up_display();
    std::vector<uint16_t> cursor(11 * 18);
    load_bitmap_into_memory(cursor.data(), 11, 18, "menuscrn\\cursor.bmp");
    // The cursor is 11 pixels wide, so entry 10 is the top right corner.
    EXPECT_EQ(cursor[10], 0x7FFF);
    EXPECT_EQ(cursor[0], 0x0000);
}


// 1,082 bytes of run-length picture claiming 4096 x 4096 would be 64 MiB decoded: every path
// that reads a picture refuses it, having held no more than a little memory, and says so.
TEST_F(screen_pictures, a_run_length_picture_claiming_more_than_its_data_is_refused_cheaply_everywhere)
{
    if (!test_support::peak_memory_available())
        GTEST_SKIP() << "allocation hooks come with the sanitizers";
    // The explicit length of 4 is needed because the literal starts with a zero byte and would
    // otherwise end up empty. The head takes 14 + 40 + 256 * 4 = 1078 bytes.
    std::string huge = datagen::bitmap_head(4096, 4096, 8, 1, 256) + std::string("\0\1\0\0", 4);
    ASSERT_EQ(huge.size(), 1082u);
    user.write("huge.bmp", huge);
    // 4 MiB is a sixteenth of the claimed picture, so decoding it whole at even one byte a pixel
    // would break the limit.
    constexpr long long few_mb = 4 << 20;

    // One capture spans all four loads, and the message is searched for in their combined output.
    testing::internal::CaptureStderr();
    pbitmap* b = nullptr;
    EXPECT_LT(test_support::peak_memory_of([&] { b = LoadPBitmap("huge.bmp"); }), few_mb) << "texture path";
    EXPECT_EQ(b, nullptr);
    screen_record* pointer = create_screen(11, 18);
    EXPECT_LT(test_support::peak_memory_of([&] { load_bitmap_into_screen(pointer, "huge.bmp"); }), few_mb)
        << "pointer path";
    destroy_screen(pointer);
    std::vector<uint16_t> menu(640 * 480);
    screen_record* s = assign_screen(640, 480, 0, menu.data());
    set_active_screen(s);
    EXPECT_LT(test_support::peak_memory_of([&] { load_bitmap_into_active_screen("huge.bmp"); }), few_mb)
        << "menu path";
    uint8_t* rgb = nullptr;
    EXPECT_LT(test_support::peak_memory_of([&] { load_and_allocate_24bit_graphics("huge.bmp", &rgb, nullptr, nullptr); }),
              few_mb) << "24-bit path";
    EXPECT_EQ(rgb, nullptr);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("picture huge.bmp cannot be read: run-length data too short for the picture's size"),
              std::string::npos) << said;
}

// A whole 4096 x 4096 picture (1 bit a pixel, 2 MiB of file) loaded for an 11 x 18 pointer is
// decoded only as far as the pointer keeps it.
TEST_F(screen_pictures, a_large_picture_for_a_small_area_decodes_only_that_area)
{
    if (!test_support::peak_memory_available())
        GTEST_SKIP() << "allocation hooks come with the sanitizers";
    // At 1 bit a pixel a row takes 512 bytes, already a multiple of four, so rows need no padding.
    // Set bits pick the white palette entry.
    std::string file = datagen::bitmap_head(4096, 4096, 1, 0, 2) + std::string(4096 * 512, '\xFF');
    file[file.size() - 512] = 0;    // the top row, stored last: its first 8 pixels black
    user.write("large.bmp", file);
    screen_record* pointer = create_screen(11, 18);
    long long peak = test_support::peak_memory_of([&] { load_bitmap_into_screen(pointer, "large.bmp"); });
    // The allowance is the file itself plus 1 MiB; all 4096 x 4096 pixels at 16 bits would take 32
    // MiB.
    EXPECT_LT(peak, static_cast<long long>(file.size()) + (1 << 20));
    EXPECT_EQ(pointer->pixels[0], GetRGBColour(0, 0, 0));
    EXPECT_EQ(pointer->pixels[7], GetRGBColour(0, 0, 0));
    // Pixel 7 is the last bit of the zeroed byte and pixel 8 the first bit of the next, so a slip
    // of one pixel shows here.
    EXPECT_EQ(pointer->pixels[8], GetRGBColour(255, 255, 255));
    // Index 197 is the last pixel of the 11 x 18 area, so the load reached its far corner.
    EXPECT_EQ(pointer->pixels[11 * 17 + 10], GetRGBColour(255, 255, 255));
    destroy_screen(pointer);
}
