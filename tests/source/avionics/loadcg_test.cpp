// tests/source/avionics/loadcg_test.cpp
// The cockpit's resolutions, its day and night blend, the pictures it loads and the texts it
// prints.
#include "source/avionics/loadcg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "library/direct3d/colour.h"
#include "source/avionics/cockpit.h"

using namespace skarn;

namespace {

// Leaves the cockpit as the program starts it: no pictures, row 0.
struct cockpit_rows : testing::Test {
    void TearDown() override
    {
        deinitialise_cockpit_graphics();
        set_cockpit_mode(0);
    }
};

} // namespace

TEST_F(cockpit_rows, fill_every_size_multiplier_buffer_and_folder_of_their_row)
{
    struct row {
        int32_t sw, sh, bw, bh;
        float m;
        int32_t buffer;
        const char* folder;
    } rows[] = {
        {640, 480, 1280, 780, 1.0f, 671070, "cockpit\\640x480"},
        {800, 600, 1600, 975, 1.25f, 1048546, "cockpit\\800x600"},
        {1024, 768, 2048, 1248, 1.6f, 1717939, "cockpit\\1024x768"},
        {1152, 864, 2304, 1404, 1.8f, 2174266, "cockpit\\1152x864"},
        {1280, 960, 2560, 1560, 2.0f, 2684280, "cockpit\\1280x960"},
    };
    EXPECT_EQ(cockpit_graphics_mem_buffer_size, 671070);
    for (int32_t mode = 0; mode < 5; mode++) {
        const row& r = rows[mode];
        set_cockpit_mode(mode);
        EXPECT_EQ(cockpit_mode, mode);
        EXPECT_EQ(cockpit_screen_w, r.sw) << mode;
        EXPECT_EQ(cockpit_screen_h, r.sh) << mode;
        EXPECT_EQ(half_cockpit_screen_w, r.sw / 2) << mode;
        EXPECT_EQ(half_cockpit_screen_h, r.sh / 2) << mode;
        EXPECT_EQ(double_cockpit_screen_w, r.sw * 2) << mode;
        EXPECT_EQ(double_cockpit_screen_h, r.sh * 2) << mode;
        EXPECT_EQ(cockpit_bitmap_w, r.bw) << mode;
        EXPECT_EQ(cockpit_bitmap_h, r.bh) << mode;
        EXPECT_EQ(half_cockpit_bitmap_w, r.bw / 2) << mode;
        EXPECT_EQ(half_cockpit_bitmap_h, r.bh / 2) << mode;
        EXPECT_EQ(double_cockpit_bitmap_w, r.bw * 2) << mode;
        EXPECT_EQ(double_cockpit_bitmap_h, r.bh * 2) << mode;
        EXPECT_EQ(cockpit_multiplier, r.m) << mode;
        EXPECT_EQ(cockpit_bitmap_size, r.bw * r.bh * 3) << mode;
        EXPECT_EQ(cockpit_graphics_mem_buffer_size, r.buffer) << mode;
        EXPECT_STREQ(cockpit_path, r.folder) << mode;
        EXPECT_EQ(std::string(get_cockpit_filename("cockpit.bmp")), std::string(r.folder) + "\\cockpit.bmp");
    }
    // Any other mode is row 0.
    for (int32_t mode : {-1, 5, 1000}) {
        set_cockpit_mode(mode);
        EXPECT_EQ(cockpit_mode, 0);
        EXPECT_EQ(cockpit_screen_w, 640);
        EXPECT_STREQ(cockpit_path, "cockpit\\640x480");
    }
}

TEST_F(cockpit_rows, give_an_empty_file_name_for_one_too_long_for_the_folder)
{
    set_cockpit_mode(4);
    std::string longest(80 - 1 - std::strlen("cockpit\\1280x960\\"), 'a');
    EXPECT_EQ(std::string(get_cockpit_filename(longest.c_str())), "cockpit\\1280x960\\" + longest);
    EXPECT_STREQ(get_cockpit_filename((longest + "a").c_str()), "");
    EXPECT_STREQ(get_cockpit_filename(std::string(2000, 'x').c_str()), "");
}

// ---- The blend ---------------------------------------------------------------------------------

TEST(cockpit_blend, gives_night_day_and_the_truncated_mean_exactly_per_byte)
{
    for (float level : {0.0f, 50.0f, 100.0f}) {
        MakeConvTable(level);
        for (int32_t d = 0; d < 256; d++)
            for (int32_t n = 0; n < 256; n++) {
                int32_t want = level == 0.0f ? n : level == 100.0f ? d : (d + n) / 2;
                ASSERT_EQ(coltable[d * 256 + n], want) << "level " << level << " day " << d << " night " << n;
            }
    }
    // Levels outside 0-100 hold to its ends rather than wrap a byte.
    MakeConvTable(250.0f);
    EXPECT_EQ(coltable[200 * 256 + 10], 200);
    MakeConvTable(-40.0f);
    EXPECT_EQ(coltable[200 * 256 + 10], 10);
    MakeConvTable(NAN);
    EXPECT_EQ(coltable[200 * 256 + 10], 10);
}

TEST(cockpit_blend, sets_the_green_bias_by_the_level)
{
    std::vector<uint8_t> day(3, 0), night(3, 0);
    std::vector<uint16_t> out(1);
    for (auto [level, bias] : {std::pair{100.0f, 0}, {50.0f, 25}, {0.0f, 50}, {75.0f, 12}}) {
        SetupComposite(day.data(), night.data(), out.data(), level, 1, 1);
        EXPECT_EQ(green_level_bias, bias) << level;
        EXPECT_EQ(cperc, level);
    }
}

TEST(cockpit_blend, blends_a_row_a_scan_and_does_nothing_past_the_last)
{
    // Two rows of two pixels; one guard pixel after the picture.
    std::vector<uint8_t> day = {200, 100, 50, 0, 0, 255, 10, 20, 30, 255, 255, 255};
    std::vector<uint8_t> night = {0, 100, 150, 0, 0, 255, 30, 40, 50, 1, 1, 1};
    std::vector<uint16_t> out(5, 0xBEEF);
    SetupComposite(day.data(), night.data(), out.data(), 50.0f, 2, 2);
    EXPECT_EQ(CompositeDone(), 0);
    NextCompositeScan();
    EXPECT_EQ(CompositeDone(), 0);
    EXPECT_EQ(out[0], GetRGBColour(100, 100, 100));
    EXPECT_EQ(out[1], GetRGBColour(0, 0, 255));
    EXPECT_EQ(out[2], 0xBEEF);
    NextCompositeScan();
    EXPECT_EQ(CompositeDone(), 1);
    EXPECT_EQ(out[2], GetRGBColour(20, 30, 40));
    EXPECT_EQ(out[3], GetRGBColour(128, 128, 128));
    NextCompositeScan();
    NextCompositeScan();
    EXPECT_EQ(out[4], 0xBEEF);
    EXPECT_EQ(CompositeDone(), 1);
    // FinishComposite does the rest at once; a new set-up starts over.
    SetupComposite(day.data(), night.data(), out.data(), 100.0f, 2, 2);
    EXPECT_EQ(CompositeDone(), 0);
    NextCompositeScan();
    FinishComposite();
    EXPECT_EQ(CompositeDone(), 1);
    EXPECT_EQ(out[3], GetRGBColour(255, 255, 255));
    EXPECT_EQ(out[4], 0xBEEF);
    // Nothing to blend is complete at once.
    SetupComposite(nullptr, nullptr, nullptr, 50.0f, 1280, 780);
    EXPECT_EQ(CompositeDone(), 1);
    SetupComposite(day.data(), night.data(), out.data(), 50.0f, 2, 0);
    NextCompositeScan();
    EXPECT_EQ(CompositeDone(), 1);
    EXPECT_EQ(out[0], GetRGBColour(100, 100, 100));
}
