// tests/library/graphics/convtab_test.cpp
#include "library/graphics/convtab.h"

#include <gtest/gtest.h>

#include "platform/display.h"
#include "tests/support/display_setup.h"

using namespace skarn;

// Checks the colour conversion tables for both 16-bit pixel layouts, then the recolour and
// intensity tables. The layout is chosen by offering a single display mode with the wanted masks;
// the display must be set up before the tables are built from it.
static void select_layout(bool is_565)
{
    const platform::display_mode_desc modes[] = {
        {640, 480, 16, is_565 ? 0xF800u : 0x7C00u, is_565 ? 0x07E0u : 0x03E0u, 0x001F},
    };
    platform::set_display_mode_list(modes, 1);
    test_support::set_up_display();
    create_conv_table();
}

static void expect_component_tables(uint16_t red, uint16_t green, uint16_t white_fields, int32_t white_components)
{
    EXPECT_EQ(conv_red[255], red);
    EXPECT_EQ(conv_green[255], green);
    EXPECT_EQ(conv_blue[255], 0x001F);
    // Eight-bit components lose their low three bits, so 7 gives 0. The tconv tables below are
    // indexed by the reduced level instead.
    EXPECT_EQ(conv_red[7], 0);
    EXPECT_EQ(tconv_red[31], red);
    EXPECT_EQ(tconv_green[1], 0x20);
    EXPECT_EQ(conv_table1[white_fields], white_components);
    // One byte is kept for each component: 0x0021 has green 1 and blue 1 in either layout.
    EXPECT_EQ(conv_table1[0x0021], 0x000101);
}

TEST(create_conv_table, component_tables_of_565)
{
    select_layout(true);
    expect_component_tables(0xF800, 0x07E0, 0xFFFF, 0x1F3F1F);
}

TEST(create_conv_table, component_tables_of_555)
{
    select_layout(false);
    expect_component_tables(0x7C00, 0x03E0, 0x7FFF, 0x1F1F1F);
}

TEST(make_recolour_table, white_becomes_green_of_its_brightness)
{
    select_layout(true);
    EXPECT_EQ(recoloured_block[0xFFFF], tconv_green[54]);
    EXPECT_EQ(recoloured_block[0x0000], tconv_green[1]);
    // Extreme settings are held to the ends of the green range, 0 and 63.
    make_recolour_table(-5.0f);
    EXPECT_EQ(recoloured_block[0x0000], tconv_green[0]);
    make_recolour_table(20.0f);
    EXPECT_EQ(recoloured_block[0xFFFF], tconv_green[63]);
}

TEST(colour_intensity, rows_solid_colours_and_spreads)
{
    initialise_colour_intensity();
    EXPECT_EQ(colour_intensity[7][200], 7);
    initialise_solid_colours();
    EXPECT_EQ(solid_colours[0xAB], static_cast<int32_t>(0xABABABABu));
    // The start is cut to its low byte and the step is in 256ths: entry 255 adds 255 * 128 / 256,
    // truncated to 127.
    spread_colour_intensity(3, 0x110, 128);     // start 0x10, half a level per entry
    EXPECT_EQ(colour_intensity[3][0], 0x10);
    EXPECT_EQ(colour_intensity[3][1], 0x10);
    EXPECT_EQ(colour_intensity[3][2], 0x11);
    EXPECT_EQ(colour_intensity[3][255], 0x10 + 127);
    my_spread_colour_intensity(4, 0, 256 * 3);  // wraps past 255
    EXPECT_EQ(colour_intensity[4][100], (300) & 0xFF);
}
