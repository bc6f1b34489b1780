// tests/library/direct3d/colour_test.cpp
#include "library/direct3d/colour.h"

#include <gtest/gtest.h>

#include "library/graphics/convtab.h"
#include "library/graphics/ddraw.h"
#include "platform/display.h"
#include "tests/support/display_setup.h"

using namespace skarn;

// Checks how colour components are packed for the current display mode, how GetRGBColour adds up
// its lookup tables, and how colours convert to hue, lightness and saturation and back. The
// results depend on global state: the mode chosen by SelectDeviceAndMode, the 16-bit texture
// format, and the tables that create_conv_table must fill before GetRGBColour is used.
TEST(GetInitRGBColour, white_at_each_depth)
{
    const platform::display_mode_desc modes[] = {
        {640, 480, 16, 0xF800, 0x07E0, 0x001F},
        {800, 600, 16, 0x7C00, 0x03E0, 0x001F},
        {1024, 768, 32, 0xFF0000, 0xFF00, 0xFF},
    };
    // The list must be in place before the display is set up, so that the three modes selected
    // below exist.
    platform::set_display_mode_list(modes, 3);
    test_support::set_up_display();
    struct { int32_t w, h, bits; uint32_t white; int32_t r, g, b; } cases[] = {
        {640, 480, 16, 0xFFFF, 31, 63, 31},
        {800, 600, 16, 0x7FFF, 31, 31, 31},
        {1024, 768, 32, 0xFFFFFF, 0, 0, 0},
    };
    for (auto c : cases) {
        SelectDeviceAndMode(0, c.w, c.h, c.bits);
        EXPECT_EQ(GetInitRGBColour(255, 255, 255), c.white) << c.w;
        // Starting from -1 shows that GetTrue16BitColour really writes the zeros expected at 32
        // bits.
        int32_t r = -1, g = -1, b = -1;
        GetTrue16BitColour(c.white, &r, &g, &b);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
    }
    int32_t r = 9;
    int32_t g = 9, b = 9;
    // The last pass of the loop left the 32-bit mode selected.
    Get16BitColour(0xFFFF, &r, &g, &b);
    EXPECT_EQ(r, 9) << "left untouched at 32 bits";
    SelectDeviceAndMode(0, 640, 480, 16);
    Get16BitColour(0xFFFF, &r, &g, &b);
    // Get16BitColour scales the fields back towards eight bits: 31 * 8 is 248 and 63 * 4 is 252.
    // GetTrue16BitColour gives the bare 31 and 63.
    EXPECT_EQ(r, 248);
    EXPECT_EQ(g, 252);
    // GetFColour takes components already cut to the field widths, not values up to 255.
    EXPECT_EQ(GetFColour(31, 63, 31), 0xFFFFu);
    EXPECT_EQ(GetInitRGBColourTex(255, 255, 255), 0xFFFF) << "the device's 16-bit texture format is 5-6-5";
    *DDGetPF16() = dd_pixel_format{};
    EXPECT_EQ(GetInitRGBColourTex(255, 255, 255), 0x7FFF) << "no 6-bit texture format found: 5-5-5";
}

TEST(GetRGBColour, sums_the_selected_tables)
{
    test_support::set_up_display();
    create_conv_table();
    EXPECT_EQ(GetRGBColour(255, 128, 8), 0xF800 | (32 << 5) | 1);
    EXPECT_EQ(GetRGBColour(300, -4, 255), 0xF81F) << "out-of-range components are held at the ends";
    // One entry of the texture table is changed so that the result shows which set of tables was
    // used.
    conv_red_tex[255] = 0x1234;
    UseTextureCols();
    EXPECT_EQ(GetRGBColour(255, 0, 0), 0x1234);
    // The choice of tables is global, so it is also put back for whatever runs next.
    UsePrimaryCols();
    EXPECT_EQ(GetRGBColour(255, 0, 0), 0xF800);
}

TEST(ConvertRGBToHLS, and_back)
{
    test_support::set_up_display();
    create_conv_table();
    // Grey has no hue, so both its hue and its saturation are expected as 0.
    struct { int32_t r, g, b; float h, l, s; } cases[] = {
        {255, 0, 0, 0.0f, 0.5f, 1.0f},
        {0, 0, 255, 240.0f, 0.5f, 1.0f},
        {0, 255, 0, 120.0f, 0.5f, 1.0f},
        {255, 0, 255, 300.0f, 0.5f, 1.0f},
        {128, 128, 128, 0.0f, 128 / 255.0f, 0.0f},
    };
    for (auto c : cases) {
        float h, l, s;
        EXPECT_EQ(ConvertRGBToHLS(c.r, c.g, c.b, &h, &l, &s), GetInitRGBColour(c.r, c.g, c.b));
        EXPECT_NEAR(h, c.h, 1e-4) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(l, c.l, 1e-4);
        EXPECT_NEAR(s, c.s, 1e-4);
    }
    // With no saturation only hue 0 is accepted: 120 gives 0, while hue 0 gives the grey below.
    EXPECT_EQ(GetHLSColour(120.0f, 0.5f, 0.0f), 0);
    // Half of 255 is 127.5, which is cut to 127 and not rounded up.
    EXPECT_EQ(GetHLSColour(0.0f, 0.5f, 0.0f), GetRGBColour(127, 127, 127));
    EXPECT_EQ(GetHLSColour(0.0f, 0.5f, 1.0f), GetRGBColour(255, 0, 0)) << "a full component is held at 255";
    EXPECT_EQ(GetHLSColour(0.0f, 1.0f, 1.0f), GetRGBColour(255, 255, 255));
}
