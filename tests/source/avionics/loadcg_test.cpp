// tests/source/avionics/loadcg_test.cpp
// The cockpit's resolutions, its day and night blend, the pictures it loads and the texts it
// prints.
#include "source/avionics/loadcg.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/2dvisual/viewport.h"
#include "library/debug/debug.h"
#include "library/direct3d/colour.h"
#include "library/graphics/block.h"
#include "library/graphics/convtab.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "library/os/file.h"
#include "platform/files.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/mfd/mfd.h"
#include "source/startup.h"
#include "tests/support/display_setup.h"
#include "tests/support/file_tree.h"
#include "tests/support/png_writer.h"
#include "tests/support/raster_screen.h"
#include "tools/datagen/bmp_writer.h"
#include "tools/datagen/cockpit.h"

using namespace skarn;

namespace {

// Leaves the cockpit as the program starts it: no pictures, row 0.
struct cockpit_rows : testing::Test {
    // Runs after each test, passed or failed. The pictures go first because set_cockpit_mode keeps
    // the mode in use while they are built, so row 0 could not be set before their release.
    void TearDown() override
    {
        deinitialise_cockpit_graphics();
        set_cockpit_mode(0);
    }
};

} // namespace

// Walks the five modes in order and compares all the globals that set_cockpit_mode fills with one
// row of expected values, then tries modes outside 0 to 4.
TEST_F(cockpit_rows, fill_every_size_multiplier_buffer_and_folder_of_their_row)
{
    // Each row follows from the first and its multiplier m. The panorama is 1280 x 780 times m,
    // and the buffer is 671070 times m squared with the fraction dropped: for 1.25 that is 671070
    // * 1.5625 = 1048546.875, so 1048546.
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
    // Checked before any mode is set here: the buffer size of row 0 must already stand.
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
        // Halves are whole-number divisions, so the odd panorama height 975 of the 800 x 600 row
        // gives 487.
        EXPECT_EQ(half_cockpit_bitmap_w, r.bw / 2) << mode;
        EXPECT_EQ(half_cockpit_bitmap_h, r.bh / 2) << mode;
        EXPECT_EQ(double_cockpit_bitmap_w, r.bw * 2) << mode;
        EXPECT_EQ(double_cockpit_bitmap_h, r.bh * 2) << mode;
        EXPECT_EQ(cockpit_multiplier, r.m) << mode;
        // The panorama is held as 24-bit colour, three bytes a pixel: 1280 * 780 * 3 = 2995200 for
        // row 0.
        EXPECT_EQ(cockpit_bitmap_size, r.bw * r.bh * 3) << mode;
        EXPECT_EQ(cockpit_graphics_mem_buffer_size, r.buffer) << mode;
        EXPECT_STREQ(cockpit_path, r.folder) << mode;
        EXPECT_EQ(std::string(get_cockpit_filename("cockpit.bmp")), std::string(r.folder) + "\\cockpit.bmp");
    }
    // Any other mode is row 0.
    for (int32_t mode : {-1, 5, 1000}) {
        // The loop above ends on mode 4, so the first pass proves that -1 moves the cockpit back
        // to row 0 and doesn't just leave the mode alone.
        set_cockpit_mode(mode);
        EXPECT_EQ(cockpit_mode, 0);
        EXPECT_EQ(cockpit_screen_w, 640);
        EXPECT_STREQ(cockpit_path, "cockpit\\640x480");
    }
}

TEST_F(cockpit_rows, give_an_empty_file_name_for_one_too_long_for_the_folder)
{
    set_cockpit_mode(4);
    // The whole path must fit 80 characters with its terminating zero. The folder and its
    // backslash take 17, so the longest name that fits has 80 - 1 - 17 = 62 characters.
    std::string longest(80 - 1 - std::strlen("cockpit\\1280x960\\"), 'a');
    EXPECT_EQ(std::string(get_cockpit_filename(longest.c_str())), "cockpit\\1280x960\\" + longest);
    // One character more gives an empty string, not a shortened path that could name another file.
    EXPECT_STREQ(get_cockpit_filename((longest + "a").c_str()), "");
    EXPECT_STREQ(get_cockpit_filename(std::string(2000, 'x').c_str()), "");
}

// ---- The blend ---------------------------------------------------------------------------------

TEST(cockpit_blend, gives_night_day_and_the_truncated_mean_exactly_per_byte)
{
    // Tries all 65536 pairs of a day and a night byte at both ends and the middle of the range, as
    // each level can go wrong in its own way by rounding.
    for (float level : {0.0f, 50.0f, 100.0f}) {
        MakeConvTable(level);
        for (int32_t d = 0; d < 256; d++)
            for (int32_t n = 0; n < 256; n++) {
                // The table is indexed by day * 256 + night. Halfway the sum is halved and
                // truncated, so day 255 with night 0 gives 127, not 128. At the ends the byte must
                // come through unchanged.
                int32_t want = level == 0.0f ? n : level == 100.0f ? d : (d + n) / 2;
                ASSERT_EQ(coltable[d * 256 + n], want) << "level " << level << " day " << d << " night " << n;
            }
    }
    // Levels outside 0-100 hold to its ends rather than wrap a byte.
    MakeConvTable(250.0f);
    // Level 250 acts as 100, so day 200 with night 10 gives the day byte.
    EXPECT_EQ(coltable[200 * 256 + 10], 200);
    MakeConvTable(-40.0f);
    EXPECT_EQ(coltable[200 * 256 + 10], 10);
    // NaN compares false with every number, so a plain range check could let it through to the
    // byte conversion. The expected result is the night end, the same as for a level below 0.
    MakeConvTable(NAN);
    EXPECT_EQ(coltable[200 * 256 + 10], 10);
}

TEST(cockpit_blend, sets_the_green_bias_by_the_level)
{
    std::vector<uint8_t> day(3, 0), night(3, 0);
    std::vector<uint16_t> out(1);
    // The bias falls from 50 at night to 0 by day, half a step for each step of level, truncated:
    // at level 75 it is 25 / 2 = 12.5, so 12.
    for (auto [level, bias] : {std::pair{100.0f, 0}, {50.0f, 25}, {0.0f, 50}, {75.0f, 12}}) {
        // A picture of one pixel is enough, because the bias and cperc are set by the set-up
        // itself, before any row is blended.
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
    // Four pixels and a guard. The fill value also marks pixels that are not blended yet, which
    // shows how far each scan has got.
    std::vector<uint16_t> out(5, 0xBEEF);
    SetupComposite(day.data(), night.data(), out.data(), 50.0f, 2, 2);
    // Set-up alone blends nothing. The work is spread over later calls, one row each, and
    // CompositeDone tells the caller when to stop.
    EXPECT_EQ(CompositeDone(), 0);
    NextCompositeScan();
    EXPECT_EQ(CompositeDone(), 0);
    // Day (200, 100, 50) and night (0, 100, 150) have the mean 100 in each channel. The second
    // pixel is pure blue in both pictures and stays so.
    EXPECT_EQ(out[0], GetRGBColour(100, 100, 100));
    EXPECT_EQ(out[1], GetRGBColour(0, 0, 255));
    // The first pixel of the second row must still hold the fill value: one call does one row and
    // no more.
    EXPECT_EQ(out[2], 0xBEEF);
    NextCompositeScan();
    EXPECT_EQ(CompositeDone(), 1);
    EXPECT_EQ(out[2], GetRGBColour(20, 30, 40));
    // (255 + 1) / 2 = 128 in each channel. The sum is over 255, so it has to be formed in more
    // than a byte.
    EXPECT_EQ(out[3], GetRGBColour(128, 128, 128));
    // Calls after the last row must be harmless, as the guard pixel below shows.
    NextCompositeScan();
    NextCompositeScan();
    EXPECT_EQ(out[4], 0xBEEF);
    EXPECT_EQ(CompositeDone(), 1);
    // FinishComposite does the rest at once; a new set-up starts over.
    SetupComposite(day.data(), night.data(), out.data(), 100.0f, 2, 2);
    EXPECT_EQ(CompositeDone(), 0);
    // One row goes by scan first, so FinishComposite has to carry on from the second row with the
    // level of the new set-up.
    NextCompositeScan();
    FinishComposite();
    EXPECT_EQ(CompositeDone(), 1);
    // At level 100 the last pixel is the day's white, where the blend before left (128, 128, 128),
    // so the row was really done again.
    EXPECT_EQ(out[3], GetRGBColour(255, 255, 255));
    EXPECT_EQ(out[4], 0xBEEF);
    // Nothing to blend is complete at once.
    SetupComposite(nullptr, nullptr, nullptr, 50.0f, 1280, 780);
    // Null pictures with a full panorama size count as complete, so a caller that loops until
    // CompositeDone ends at once and no row is read through the null pointers.
    EXPECT_EQ(CompositeDone(), 1);
    SetupComposite(day.data(), night.data(), out.data(), 50.0f, 2, 0);
    NextCompositeScan();
    EXPECT_EQ(CompositeDone(), 1);
    EXPECT_EQ(out[0], GetRGBColour(100, 100, 100));
}

// ---- Loading -----------------------------------------------------------------------------------

namespace {

// The generated fixture data under the player's folder, into which a test may put broken files:
// reads look in the player's folder first.
struct cockpit_pictures : testing::Test {
    // A new tree for each test. The broken files of one test therefore can't reach the next.
    file_tree user;
    // The player's folder starts empty, so each read falls through to the fixture data until a
    // test writes a file of the same name.
    void SetUp() override
    {
        platform::set_user_folder(user.root.c_str());
        register_read_only_path(SKARN_TEST_DATA);
    }
    // Release comes before the mode for the same reason as in cockpit_rows. The display positions
    // are loaded last, after row 0 is set, which is the order that load uses too.
    void TearDown() override
    {
        deinitialise_cockpit_graphics();
        set_cockpit_mode(0);
        load_avionics_display_positions();
    }
    // The order matters. The mode gives the folder and sizes, the display positions say where the
    // bezels are cut, and the pictures are built from both. With pictures already built the mode
    // would not change, so a test that loads a second mode must release the first set before it.
    void load(int32_t mode)
    {
        set_cockpit_mode(mode);
        load_avionics_display_positions();
        initialise_cockpit_graphics();
    }
};

// A 24-bit bitmap of one colour, with the top-left pixel its own.
void write_bmp(const file_tree& tree, const std::string& name, int32_t w, int32_t h, uint32_t colour,
               uint32_t top_left)
{
    datagen::picture p(w, h, colour);
    p.set(0, 0, top_left);
    std::vector<uint8_t> bytes = datagen::write_bmp(p, datagen::bmp_layout{});
    // Built from a pair of iterators, the string keeps the zero bytes of the bitmap, which a C
    // string would end at.
    tree.write(name, std::string(bytes.begin(), bytes.end()));
}

// Reads one pixel stored red, green, blue as 0xRRGGBB, so the see-through blue is 0x0000FF.
uint32_t rgb_at(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]; }

} // namespace

// Walks the blended, day and night headers side by side. The three sets must share sizes and
// offsets, because the blend works on the same byte position in each.
TEST_F(cockpit_pictures, load_every_image_in_its_numbering_and_start_the_blend_at_night)
{
    load(0);
    ASSERT_NE(graphics_bitmap, nullptr);
    // Sum of the sizes so far. Each image must start exactly where the one before it ends, in all
    // three buffers.
    size_t offset = 0;
    for (int32_t n = 0; n < cockpit_image_count; n++) {
        const cockpit_image& g = graphics_header[n];
        EXPECT_EQ(g.width, day_graphics_header[n].width) << n;
        EXPECT_EQ(g.height, night_graphics_header[n].height) << n;
        // Stops the test on a wrong address, since the pixels are read through it below.
        ASSERT_EQ(g.pixels, graphics_bitmap + offset) << n;
        EXPECT_EQ(day_graphics_header[n].pixels, day_graphics_bitmap + offset) << n;
        EXPECT_EQ(night_graphics_header[n].pixels, night_graphics_bitmap + offset) << n;
        offset += static_cast<size_t>(g.width) * g.height * 3;
        // Only images below first_bezel_image come from files, with a size and a colour code known
        // to the generator. The later ones are cut from the panoramas and are checked separately.
        if (n < first_bezel_image) {
            datagen::cockpit_image_size s = datagen::cockpit_image_size_at(0, n);
            EXPECT_EQ(g.width, s.width) << n;
            EXPECT_EQ(g.height, s.height) << n;
            EXPECT_EQ(rgb_at(day_graphics_header[n].pixels), datagen::cockpit_image_code(n, false)) << n;
            // The blended set is the night set until the first blend.
            EXPECT_EQ(rgb_at(g.pixels), datagen::cockpit_image_code(n, true)) << n;
        }
    }
    // After the loop the offset is the total size of one set, which must not exceed the buffer of
    // the mode.
    EXPECT_LE(offset, static_cast<size_t>(cockpit_graphics_mem_buffer_size));
    EXPECT_EQ(green_level_bias, 0);
    // The bezel pieces are cut from the panoramas: the left display's top-left corner.
    const cockpit_image& corner = day_graphics_header[338];
    EXPECT_EQ(corner.width, 13);
    // Byte offset of row 392, column 367 of the panorama: (392 * 1280 + 367) * 3 = 1506381.
    const size_t at = (static_cast<size_t>(392) * cockpit_bitmap_w + 367) * 3;
    // Compares the top row of the corner piece only, 13 pixels of three bytes. Further rows are
    // not adjacent in the panorama, which is 1280 pixels wide.
    EXPECT_EQ(std::memcmp(corner.pixels, day_cockpit + at, 13 * 3), 0);
    EXPECT_EQ(std::memcmp(night_graphics_header[338].pixels, night_cockpit + at, 13 * 3), 0);
    // Day and night differ in every channel on the panel; the canopy is see-through in both.
    const size_t panel = (static_cast<size_t>(700) * cockpit_bitmap_w + 101) * 3;
    for (int32_t c = 0; c < 3; c++)
        EXPECT_NE(day_cockpit[panel + c], night_cockpit[panel + c]) << c;
    EXPECT_EQ(rgb_at(day_cockpit + (static_cast<size_t>(200) * cockpit_bitmap_w + 640) * 3), 0x0000FFu);
    EXPECT_EQ(rgb_at(night_cockpit + (static_cast<size_t>(200) * cockpit_bitmap_w + 640) * 3), 0x0000FFu);
    // The fixture's panel: a cell colour every 32 pixels with the ruler between, as a picture.
    test_support::set_up_display();
    create_conv_table();
    UsePrimaryCols();
    SetupComposite(day_cockpit, night_cockpit, composite_cockpit, 100.0f, cockpit_bitmap_w, cockpit_bitmap_h);
    FinishComposite();
    // Column 101 is in cell 3 and row 700 in cell 21, which wraps to 6 after 15 colours. The
    // expected colour is therefore (16 * 3 + 8, 16 * 6 + 8, 96) = (56, 104, 96).
    EXPECT_EQ(composite_cockpit[700 * cockpit_bitmap_w + 101],
              GetRGBColour(16 * (101 / 32 % 15) + 8, 16 * (700 / 32 % 15) + 8, 96));
    test_support::raster_screen panorama(cockpit_bitmap_w, cockpit_bitmap_h);
    // The composite has 16-bit pixels, so the count of pixels is doubled to give bytes.
    std::memcpy(panorama.memory.data(), composite_cockpit, panorama.memory.size() * 2);
    panorama.save_png("cockpit_fixture_panorama_day");
}

TEST_F(cockpit_pictures, blend_the_image_set_keeping_blue_day_pixels_only)
{
    load(0);
    // Works on the first two pixels of image 5. The first is blue by day and grey by night, the
    // second the other way round, so the two show that the see-through rule looks at the day
    // picture alone.
    uint8_t* d = day_graphics_header[5].pixels;
    uint8_t* n = night_graphics_header[5].pixels;
    uint8_t* out = graphics_header[5].pixels;
    const uint8_t blue[3] = {0, 0, 255}, grey[3] = {100, 120, 140};
    std::memcpy(d, blue, 3);
    std::memcpy(n, grey, 3);
    std::memcpy(d + 3, grey, 3);
    std::memcpy(n + 3, blue, 3);
    for (float level : {0.0f, 50.0f, 100.0f}) {
        MakeConvTable(level);
        // Takes no level of its own: it blends with the table MakeConvTable has just filled, so
        // the table must be made first.
        CreateLightsComposite();
        EXPECT_EQ(rgb_at(out), 0x0000FFu) << level;
        // Blue in the night picture is blended like any other colour. Halfway, grey (100, 120,
        // 140) and blue (0, 0, 255) give (50, 60, 197), the last from 395 / 2 truncated.
        const uint32_t want = level == 0.0f ? 0x0000FF : level == 100.0f ? 0x64788C : (50 << 16 | 60 << 8 | 197);
        EXPECT_EQ(rgb_at(out + 3), want) << level;
    }
}

// Tries the smallest and the largest mode, where a place or a size that was not scaled with the
// panorama would show at once.
TEST_F(cockpit_pictures, place_switches_lights_and_dials_inside_the_panorama_with_their_first_image_s_size)
{
    for (int32_t mode : {0, 4}) {
        load(mode);
        // Built anew after each load, because the COCKPIT_ values and the header sizes change with
        // the mode. The _H values are compared with widths and the _V values with heights. The
        // last row sets the size of image 233 against image 230, so those two have to be equally
        // large.
        struct item { int32_t x, y, w, h, image; } items[] = {
            {COCKPIT_MFDleft_X, COCKPIT_MFDleft_Y, COCKPIT_MFDleft_H, COCKPIT_MFDleft_V, 0},
            {COCKPIT_HOOK_BAR_X, COCKPIT_HOOK_BAR_Y, COCKPIT_HOOK_BAR_H, COCKPIT_HOOK_BAR_V, 194},
            {COCKPIT_RO_X, COCKPIT_RO_Y, COCKPIT_RO_H, COCKPIT_RO_V, 304},
            {COCKPIT_LDT_X, COCKPIT_LDT_Y, COCKPIT_LDT_H, COCKPIT_LDT_V, 216},
            {COCKPIT_LOCK_X, COCKPIT_LOCK_Y, graphics_header[218].width, graphics_header[218].height, 218},
            {COCKPIT_HOOK2_X, COCKPIT_HOOK2_Y, graphics_header[318].width, graphics_header[318].height, 318},
            {COCKPIT_AOA_Red_X, COCKPIT_AOA_Red_Y, graphics_header[233].width, graphics_header[233].height, 230},
        };
        for (const item& i : items) {
            EXPECT_EQ(i.w, graphics_header[i.image].width) << mode << " image " << i.image;
            EXPECT_EQ(i.h, graphics_header[i.image].height) << mode << " image " << i.image;
            EXPECT_GE(i.x, 0);
            // The far edge counts as well as the corner: an item that starts inside but runs over
            // the right or lower side would be drawn outside the panorama.
            EXPECT_LE(i.x + i.w, cockpit_bitmap_w) << mode << " image " << i.image;
            EXPECT_LE(i.y + i.h, cockpit_bitmap_h) << mode << " image " << i.image;
        }
        // The dials are square, 50 pixels at 640 x 480 and twice that at 1280 x 960.
        const int32_t side = mode == 0 ? 50 : 100;
        for (int32_t d : {324, 325, 337})
            EXPECT_EQ(graphics_header[d].width, side);
        EXPECT_EQ(COCKPIT_ALTIMETER_DIAL_WIDTH, side);
        EXPECT_EQ(COCKPIT_CLIMBER_DIAL_HEIGHT, side);
        // Without this release the second pass would stay in mode 0.
        deinitialise_cockpit_graphics();
    }
    // At 1280 x 960 the bezels too are twice their 640 x 480 size.
    load(4);
    EXPECT_EQ(COCKPIT_MPCD_BEZEL_WIDTH, 8);
    EXPECT_EQ(COCKPIT_MPCD_BEZEL_HEIGHT, 8);
    EXPECT_EQ(COCKPIT_MPCD_TOP_LEFT_BEZEL_X, 1104);
    EXPECT_EQ(COCKPIT_MPCD_TOP_LEFT_BEZEL_Y, 1164);
    EXPECT_EQ(COCKPIT_MPCD_BOTTOM_RIGHT_BEZEL_X, 1448);
    EXPECT_EQ(COCKPIT_MPCD_BOTTOM_RIGHT_BEZEL_Y, 1508);
    EXPECT_EQ(COCKPIT_MFD_BEZEL_WIDTH, 26);
    // Twice the column 367 at which the left display's corner is cut in mode 0. The row below is
    // twice 392 in the same way.
    EXPECT_EQ(COCKPIT_LEFT_MFD_TOP_LEFT_BEZEL_X, 734);
    EXPECT_EQ(COCKPIT_LEFT_MFD_TOP_LEFT_BEZEL_Y, 784);
    // The pieces cut from the panorama must have the size the bezel values promise: 8 pixels for
    // the small bezel and 2 * 13 = 26 for the larger.
    EXPECT_EQ(graphics_header[346].width, 8);
    EXPECT_EQ(graphics_header[338].height, 26);
    EXPECT_EQ(COCKPIT_ART_HORIZON_BEZEL_WIDTH, 140);
    EXPECT_EQ(graphics_header[350].height, 144);
    EXPECT_EQ(COCKPIT_RWR_POS_X, 1684);
    EXPECT_EQ(COCKPIT_COMPASS_WIDTH, 80);
}

// The buffers are sized for the mode they were built in, so a change of mode while they exist is
// refused and logged, and works again after their release.
TEST_F(cockpit_pictures, keep_the_first_mode_once_built_and_log_the_wait_once)
{
    load(0);
    const int32_t installed = debug_installed;
    debug_installed = 1;    // the log takes messages
    // The count is taken before the refused changes, so the messages of the load don't enter into
    // it.
    const int32_t lines = debug_line_count;
    set_cockpit_mode(4);
    EXPECT_NE(std::strstr(debug_line, "Game Resolution 4 takes effect at the next start"), nullptr) << debug_line;
    // This change is refused too, but silently. The next call asks for the mode already in use and
    // must add no line either.
    set_cockpit_mode(2);
    set_cockpit_mode(0);
    EXPECT_EQ(debug_line_count, lines + 1) << "said once";
    debug_installed = installed;
    EXPECT_EQ(cockpit_mode, 0);
    EXPECT_EQ(cockpit_screen_w, 640);
    EXPECT_EQ(cockpit_graphics_mem_buffer_size, 671070);
    // Once the pictures are gone, the same request for mode 2 that was refused above takes effect.
    deinitialise_cockpit_graphics();
    set_cockpit_mode(2);
    EXPECT_EQ(cockpit_mode, 2);
    EXPECT_EQ(cockpit_screen_w, 1024);
}

namespace {

// Reads the whole file in binary, so bitmaps and line ends come through unchanged. A file that
// can't be opened gives an empty string.
std::string file_tree_read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Accepts only a normal exit with a nonzero code. A crash by a signal doesn't count as a proper
// stop, nor does the zero a child returns when the load went through.
bool exits_with_failure(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

// The 324 names of the fixture's day list, the given one changed.
std::string day_list(int32_t changed = -1, const std::string& name = "")
{
    std::string list;
    for (int32_t n = 0; n < cockpit_listed_images; n++) {
        char word[16];
        std::snprintf(word, sizeof word, "c%03d.bmp", n);
        list += (n == changed ? name : std::string(word)) + "\n";
    }
    return list;
}

} // namespace

// A copy of the fixture's cockpit lists and 640 x 480 folder without the named file, as the
// game's data.
static void copy_cockpit_data_without(const file_tree& data, const std::string& missing)
{
    namespace fs = std::filesystem;
    const fs::path from = fs::path(SKARN_TEST_DATA) / "cockpit";
    for (const char* list : {"dbmaps.txt", "nbmaps.txt"})
        data.write(std::string("cockpit/") + list, file_tree_read(from / list));
    // The folder has to exist before the loop, since copy_file doesn't create it.
    data.folder("cockpit/640x480");
    for (const auto& e : fs::directory_iterator(from / "640x480"))
        fs::copy_file(e.path(), data.root + "cockpit/640x480/" + e.path().filename().string());
    // The file is copied with the rest and then removed, which lets one helper leave out a list or
    // a picture alike.
    fs::remove(data.root + missing);
}

// One way for loading to fail. The setup may write files or change globals, and the message is a
// regular expression looked for in what the child prints to standard error.
struct cockpit_failure {
    const char* what;
    std::function<void(file_tree&)> setup;
    const char* message;
};

// Each case loads the fixture with its broken files (in a tree of its own) and must stop with
// its message.
static void expect_each_failure(const std::vector<cockpit_failure>& failures)
{
    // Forked without a new start of the test program: the data are set up already.
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const cockpit_failure& f : failures) {
        file_tree tree;
        // The body runs in a forked child, so its changes to the folders, the mode and
        // moveable_displays end with it and the cases can't affect each other. The setup comes
        // after the display positions, which would overwrite its changes, and before the pictures
        // are built from them. If loading succeeds, the exit code 0 fails the case.
        EXPECT_EXIT(
            {
                platform::set_user_folder(tree.root.c_str());
                set_cockpit_mode(0);
                load_avionics_display_positions();
                f.setup(tree);
                initialise_cockpit_graphics();
                std::exit(0);
            },
            exits_with_failure, f.message)
            << f.what;
    }
    // The flag is global to the test program, so it is set back for the tests that follow.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
}

TEST_F(cockpit_pictures, stop_on_a_short_list_or_an_image_that_cannot_be_loaded_or_stored)
{
    // The long name has 67 characters where the folder leaves room for 63, and the message must
    // still print it in full. The large image needs 480 * 480 * 3 = 691200 bytes, more than the
    // 671070 of the whole set. Dots in the patterns match any character, so they fit either kind
    // of path separator.
    expect_each_failure({

        {"323 names",
         [](file_tree& t) {
             std::string list = day_list();
             t.write("cockpit/dbmaps.txt", list.substr(0, list.rfind("c323")));
         },
         "invalid string line 324 .*source.avionics.loadcg"},
        {"a missing image", [](file_tree& t) { t.write("cockpit/dbmaps.txt", day_list(7, "absent.bmp")); },
         "Cannot find bitmap image file: absent.bmp"},
        {"a name too long for the folder",
         [](file_tree& t) { t.write("cockpit/dbmaps.txt", day_list(3, std::string(63, 'q') + ".bmp")); },
         "Cannot find bitmap image file: qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq.bmp"},
        {"a 2,000-character name",
         [](file_tree& t) { t.write("cockpit/dbmaps.txt", day_list(0, std::string(2000, 'z'))); },
         "Cannot find bitmap image file: zzzzzzzzzz"},
        {"a broken dial", [](file_tree& t) { t.write("cockpit/640x480/airspeed.bmp", "BM broken"); },
         "Cannot find bitmap image file: airspeed.bmp"},
        {"a broken night dial", [](file_tree& t) { t.write("cockpit/640x480/naspeed.bmp", "BM"); },
         "Cannot find bitmap image file: naspeed.bmp"},
        {"an image too large for the set",
         [](file_tree& t) { write_bmp(t, "cockpit/640x480/c010.bmp", 480, 480, 0x808080, 0x808080); },
         "OH MY GOD"},
    });
}

TEST_F(cockpit_pictures, stop_on_a_missing_list_panorama_of_another_size_or_bezel_outside_it)
{
    // The empty cockpit.bmp hides the fixture's own, since the player's folder is read first. The
    // sizes are wrong by little: the night panorama is one row short and the night image one
    // column narrow. The last display cases move a rectangle over an edge: x 1270 leaves 10 of the
    // 1280 columns, y is -1, and height 5000 exceeds the 780 rows.
    expect_each_failure({
        {"no day panorama", [](file_tree& t) { t.write("cockpit/640x480/cockpit.bmp", ""); },
         "Couldn't load day cockpit"},
        {"a panorama of another size",
         [](file_tree& t) { write_bmp(t, "cockpit/640x480/cockpit.bmp", 1500, 900, 0x808080, 0x808080); },
         "Couldn't load day cockpit"},
        {"a night panorama of another size",
         [](file_tree& t) { write_bmp(t, "cockpit/640x480/ncockpt.bmp", 1280, 779, 0x808080, 0x808080); },
         "Couldn't load night cockpit"},
        {"a night image of another size",
         [](file_tree& t) { write_bmp(t, "cockpit/640x480/n005.bmp", 20, 21, 0x808080, 0x808080); },
         "Day graphics don't match night graphics!, on enumeration 5, width1 = 21, height1 = 21, width2 = 20, "
         "height2 = 21"},
        {"a compass outside the panorama", [](file_tree&) { moveable_displays[7].x = 1270; },
         "Compass bezel creation error"},
        {"a threat display outside the panorama", [](file_tree&) { moveable_displays[6].y = -1; },
         "RWR overlay creation error"},
        {"a horizon outside the panorama", [](file_tree&) { moveable_displays[5].height = 5000; },
         "bezel creation error"},
        {"no day list",
         [](file_tree& t) {
             // An empty list in the player's folder would still be found, so a missing one needs a
             // data folder that lacks it. The copy takes that part.
             copy_cockpit_data_without(t, "cockpit/dbmaps.txt");
             register_read_only_path(t.root.c_str());
         },
         "Unable to locate cockpit.dbmaps.txt"},
        {"no night list",
         [](file_tree& t) {
             // The day list is present here, so the loader gets past it and stops at the night
             // list.
             copy_cockpit_data_without(t, "cockpit/nbmaps.txt");
             register_read_only_path(t.root.c_str());
         },
         "Unable to locate cockpit.nbmaps.txt"},
    });
}

TEST(cockpit_geometry, scales_the_640_column_and_takes_the_800_and_1024_columns_as_given)
{
    // Modes 3 and 4 are the 640 column times 1.8 and 2, rounded: 427 * 1.8 = 768.6 gives 769.
    // Modes 1 and 2 have values of their own: 427 * 1.25 would be 534, but 535 is expected, and
    // the dial of mode 2 is 78 where scaling would give 80.
    struct row { int32_t mode, mfd_left_x, mfd_left_y, lock_x, hook2_y, altimeter_digits_x, dial; } rows[] = {
        {0, 427, 356, 890, 643, 825, 50},   {1, 535, 447, 1117, 809, 1031, 63}, {2, 685, 573, 1430, 1036, 1320, 78},
        {3, 769, 641, 1602, 1157, 1485, 90}, {4, 854, 712, 1780, 1286, 1650, 100},
    };
    for (const row& r : rows) {
        // The positions are computed for the current mode, so it is set first. No pictures are
        // needed.
        set_cockpit_mode(r.mode);
        generate_switch_and_light_positions();
        EXPECT_EQ(COCKPIT_MFDleft_X, r.mfd_left_x) << r.mode;
        EXPECT_EQ(COCKPIT_MFDleft_Y, r.mfd_left_y) << r.mode;
        EXPECT_EQ(COCKPIT_LOCK_X, r.lock_x) << r.mode;
        EXPECT_EQ(COCKPIT_HOOK2_Y, r.hook2_y) << r.mode;
        EXPECT_EQ(COCKPIT_ALTIMETER_DIGITS_X, r.altimeter_digits_x) << r.mode;
        EXPECT_EQ(COCKPIT_AIRSPEED_DIAL_WIDTH, r.dial) << r.mode;
        EXPECT_EQ(COCKPIT_AIRSPEED_DIAL_HEIGHT, r.dial) << r.mode;
    }
    // Odd values of the 800 and 1024 columns stand as given, not as scaled.
    set_cockpit_mode(1);
    generate_switch_and_light_positions();
    EXPECT_EQ(COCKPIT_RW_X, 446);
    EXPECT_EQ(COCKPIT_UFCD_Vol1_X, 662);
    set_cockpit_mode(2);
    generate_switch_and_light_positions();
    EXPECT_EQ(COCKPIT_IFEI_HDG_Y, 1069);
    EXPECT_EQ(COCKPIT_MPCD_SYM_Y, 908);
    // Leaves mode 0 together with its positions, since this test has no fixture to do it.
    set_cockpit_mode(0);
    generate_switch_and_light_positions();
}


// ---- Texts -------------------------------------------------------------------------------------

namespace {

// Smallest rectangle round the pixels of one colour, with right and bottom inclusive. The start
// values are inverted, so the first pixel found replaces all four sides. With no pixel found the
// count stays 0 and the sides mean nothing, so callers check the count first.
struct ink_box {
    int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
};

ink_box box_of(const std::vector<uint16_t>& pixels, int32_t w, uint16_t colour)
{
    ink_box box;
    for (size_t i = 0; i < pixels.size(); i++)
        if (pixels[i] == colour) {
            // The pixels are stored row after row without gaps, so the index splits into column
            // and row by the width.
            const int32_t x = static_cast<int32_t>(i) % w, y = static_cast<int32_t>(i) / w;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y),
                   box.count + 1};
        }
    return box;
}

} // namespace

TEST(cockpit_texts, ask_the_end_mission_question_in_yellow_centred_in_each_language)
{
    test_support::set_up_display();
    create_conv_table();
    UsePrimaryCols();
    // Becomes the active screen. The question is drawn on the back surface instead, so this small
    // screen only serves to show that the drawing code puts the earlier one back.
    test_support::raster_screen own(16, 16);
    set_cockpit_mode(0);
    // The language is global to the program and is restored at the end, so that later tests get
    // their own texts.
    const int32_t saved_language = product_language;
    struct { int32_t language; const char* text; } cases[] = {
        {1, "END MISSION? Y/N"}, {3, "FINIR MISSION? O/N"}, {4, "ENDE DES EINSATZES? J/N"}};
    const uint16_t yellow = GetRGBColour(255, 255, 0);
    for (auto c : cases) {
        SCOPED_TRACE(c.language);
        product_language = c.language;
        EXPECT_STREQ(get_locale_string(1), c.text);
        // Clears the question of the language before, whose yellow pixels would otherwise widen
        // the box.
        platform::fill_surface(platform::surface_id::back, nullptr, 0);
        display_quit_yn_graphics();
        EXPECT_EQ(active_screen, own.screen) << "the screen before it is active again";
        std::vector<uint16_t> pixels;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(platform::copy_surface(platform::surface_id::back, pixels, w, h));
        const ink_box box = box_of(pixels, w, yellow);
        ASSERT_GT(box.count, 0);
        // The font has to be chosen before the text is measured, as width and height depend on it.
        set_text_font(&rgb_5x9);
        const int32_t width = get_text_string_width(c.text);
        // The centre of the text is the middle of the 640 columns and a quarter of the 480 rows:
        // 320 and 120.
        const int32_t x = 320 - width / 2, y = 120 - get_text_character_height() / 2;
        EXPECT_GE(box.left, x);
        EXPECT_LE(box.right, x + width);
        // The ink may be a little off the centre of the measured width, because halves are
        // truncated and glyphs need not fill their cells. Three pixels allow for that.
        EXPECT_NEAR((box.left + box.right) / 2, 320, 3) << "centred";
        EXPECT_GE(box.top, y);
        EXPECT_LE(box.bottom, y + get_text_character_height());
        if (c.language == 1)
            test_support::save_surface_png(platform::surface_id::back, "end_mission_question");
    }
    product_language = saved_language;
}

TEST(cockpit_texts, place_the_information_text_centred_a_quarter_down_the_cockpit_screen)
{
    test_support::set_up_display();
    create_conv_table();
    UsePrimaryCols();
    // The text must follow the cockpit's size: its centre line is row 120 in mode 0 and row 240 in
    // mode 4.
    for (int32_t mode : {0, 4}) {
        set_cockpit_mode(mode);
        test_support::raster_screen screen(cockpit_screen_w, cockpit_screen_h);
        // Opens the viewport over the whole new screen. One left from a smaller screen would clip
        // the text or shift it.
        set_2d_viewport_and_window(0, 0, cockpit_screen_w, cockpit_screen_h, 0, 0, cockpit_screen_w, cockpit_screen_h);
        set_text_font(&rgb_5x9);
        const uint16_t blue = GetRGBColour(0, 170, 255);
        do_info_text("GAME PAUSED", blue);
        const ink_box box = box_of(screen.memory, cockpit_screen_w, blue);
        ASSERT_GT(box.count, 0) << mode;
        const int32_t width = get_text_string_width("GAME PAUSED");
        EXPECT_GE(box.left, cockpit_screen_w / 2 - width / 2) << mode;
        EXPECT_LE(box.right, cockpit_screen_w / 2 - width / 2 + width) << mode;
        EXPECT_GE(box.top, cockpit_screen_h / 4 - get_text_character_height() / 2) << mode;
        // The lower limit is looser than the upper: a full character height below the quarter
        // line, against half of one above it.
        EXPECT_LE(box.bottom, cockpit_screen_h / 4 + get_text_character_height()) << mode;
    }
    set_cockpit_mode(0);
}

// ---- The player's pictures ---------------------------------------------------------------------

// The presentable data blended by day and by night, with every switch, light and dial drawn at
// its place, as the player sees the whole panorama.
TEST(cockpit_player_pictures, compose_a_panel_under_a_see_through_canopy_by_day_and_by_night)
{
    file_tree user;
    platform::set_user_folder(user.root.c_str());
    // The player's folder is an empty tree, so all the pictures come from the default data.
    register_read_only_path(SKARN_DEFAULT_DATA);
    test_support::set_up_display();
    create_conv_table();
    UsePrimaryCols();
    set_cockpit_mode(0);
    load_avionics_display_positions();
    initialise_cockpit_graphics();
    ASSERT_NE(composite_cockpit, nullptr);
    // Filled in after the load, because the positions belong to the mode just set. Where a control
    // has several images, one of them stands for its state.
    struct placed { int32_t x, y, image; } items[] = {
        {COCKPIT_MFDleft_X, COCKPIT_MFDleft_Y, 1}, {COCKPIT_MFDright_X, COCKPIT_MFDright_Y, 4},
        {COCKPIT_UFCD_Vol1_X, COCKPIT_UFCD_Vol1_Y, 12}, {COCKPIT_UFCD_Vol2_X, COCKPIT_UFCD_Vol2_Y, 25},
        {COCKPIT_UFCD_Bright_X, COCKPIT_UFCD_Bright_Y, 80}, {COCKPIT_UFCD_Hue_X, COCKPIT_UFCD_Hue_Y, 90},
        {COCKPIT_MastArm_X, COCKPIT_MastArm_Y, 117}, {COCKPIT_EmrgJett_X, COCKPIT_EmrgJett_Y, 118},
        {COCKPIT_LDG_GEAR_X, COCKPIT_LDG_GEAR_Y, 176}, {COCKPIT_HOOK_BAR_X, COCKPIT_HOOK_BAR_Y, 194},
        {COCKPIT_JETT_X, COCKPIT_JETT_Y, 186}, {COCKPIT_RADAR_X, COCKPIT_RADAR_Y, 212},
        {COCKPIT_FLAP_X, COCKPIT_FLAP_Y, 181}, {COCKPIT_LAUNCH_BAR_X, COCKPIT_LAUNCH_BAR_Y, 179},
        {COCKPIT_LOCK_X, COCKPIT_LOCK_Y, 219}, {COCKPIT_SHOOT_X, COCKPIT_SHOOT_Y, 220},
        {COCKPIT_AOA_Grn_X, COCKPIT_AOA_Grn_Y, 225}, {COCKPIT_AOA_Org_X, COCKPIT_AOA_Org_Y, 226},
        {COCKPIT_AOA_Red_X, COCKPIT_AOA_Red_Y, 230}, {COCKPIT_FIRE_L_X, COCKPIT_FIRE_L_Y, 235},
        {COCKPIT_MAST_CAUT_X, COCKPIT_MAST_CAUT_Y, 237}, {COCKPIT_GEAR_X, COCKPIT_GEAR_Y, 249},
        {COCKPIT_HOOK1_X, COCKPIT_HOOK1_Y, 238}, {COCKPIT_NOSE_X, COCKPIT_NOSE_Y, 307},
        {COCKPIT_LEFT_X, COCKPIT_LEFT_Y, 309}, {COCKPIT_RIGHT_X, COCKPIT_RIGHT_Y, 311},
        {COCKPIT_A_A_X, COCKPIT_A_A_Y, 289}, {COCKPIT_A_G_X, COCKPIT_A_G_Y, 290},
        {COCKPIT_AIRSPEED_DIAL_X, COCKPIT_AIRSPEED_DIAL_Y, 324}, {COCKPIT_ALTIMETER_DIAL_X, COCKPIT_ALTIMETER_DIAL_Y, 325},
        {COCKPIT_CLIMBER_DIAL_X, COCKPIT_CLIMBER_DIAL_Y, 337}, {COCKPIT_ALTIMETER_DIGITS_X, COCKPIT_ALTIMETER_DIGITS_Y, 326},
    };
    test_support::raster_screen panorama(cockpit_bitmap_w, cockpit_bitmap_h);
    for (auto [level, name] : {std::pair{100.0f, "cockpit_panorama_day"}, {0.0f, "cockpit_panorama_night"}}) {
        // Sets the level for both blends. CreateLightsComposite below takes none, so it must come
        // after this call or the lights would keep the level of the pass before.
        SetupComposite(day_cockpit, night_cockpit, composite_cockpit, level, cockpit_bitmap_w, cockpit_bitmap_h);
        FinishComposite();
        CreateLightsComposite();
        // Drawing goes to a copy, which starts afresh for day and for night, so composite_cockpit
        // keeps the bare panel.
        std::memcpy(panorama.memory.data(), composite_cockpit, panorama.memory.size() * 2);
        // The colours are tested before the items are drawn, so they belong to the panorama
        // itself.
        EXPECT_EQ(panorama.at(640, 200), GetRGBColour(0, 0, 255)) << "the canopy lets the world through";
        EXPECT_EQ(panorama.at(600, 200), GetRGBColour(0, 0, 255)) << "and so does the HUD glass";
        EXPECT_NE(panorama.at(640, 700), GetRGBColour(0, 0, 255)) << "the panel is opaque";
        for (const placed& p : items) {
            const cockpit_image& g = graphics_header[p.image];
            // The row comes first and the column fourth, with height before width between them.
            // Drawing goes to the active screen, which is the panorama made above.
            set_clipped_24bit_to_16bit_block(p.y, g.height, g.width, p.x, g.pixels, 0);
        }
        panorama.save_png(name);
    }
    // This test has no fixture to clean up after it. Pictures left built would hold later tests to
    // this mode.
    deinitialise_cockpit_graphics();
}
