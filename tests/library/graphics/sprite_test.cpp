// tests/library/graphics/sprite_test.cpp
#include "library/graphics/sprite.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/graphics/block.h"
#include "library/graphics/convtab.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "tests/support/display_setup.h"

using namespace skarn;

// Checks sprite drawing by running it on a 20 by 10 screen held in a plain vector. SetUp makes
// that vector the active screen and gives every sprite pixel its own value, so a test can draw and
// then tell from at() which sprite pixel landed where. The value 0xAAAA marks screen pixels that
// no draw has touched.
struct sprites : testing::Test {
    std::vector<uint16_t> memory = std::vector<uint16_t>(20 * 10, 0xAAAA);
    std::vector<uint16_t> pixels = std::vector<uint16_t>(6 * 5);
    // Six wide, five high, hot spot at (4, 4). SetUp points it into the pixels vector, which must
    // not be resized afterwards.
    sprite_record sprite{6, 5, 4, 4, nullptr};
    void SetUp() override
    {
        test_support::set_up_display();
        create_conv_table();
        set_active_screen(assign_screen(20, 10, 0, memory.data()));
        for (int i = 0; i < 30; i++)
            pixels[i] = static_cast<uint16_t>(0x100 + i);   // column = i % 6, row = i / 6
        sprite.pixels = pixels.data();
    }
    uint16_t at(int32_t x, int32_t y) const { return memory[y * 20 + x]; }
};

TEST_F(sprites, the_hot_spot_places_the_sprite_and_the_extent_clips_it)
{
    draw_sprite_16(&sprite, 2, 2);      // top-left at (-2, -2)
    EXPECT_EQ(at(0, 0), 0x100 + 2 * 6 + 2) << "sprite column 2, row 2 lands at (0, 0)";
    // Sprite columns 2 to 5 are visible, so x = 3 shows the last one and x = 4 keeps the marker.
    EXPECT_EQ(at(3, 0), 0x100 + 2 * 6 + 5);
    EXPECT_EQ(at(0, 2), 0x100 + 4 * 6 + 2);
    EXPECT_EQ(at(4, 0), 0xAAAA);
    EXPECT_EQ(at(0, 3), 0xAAAA);

    set_screen_extent(5, 3, 12, 6);
    draw_sprite_16(&sprite, 15, 9);     // top-left (11, 5): two columns and two rows show
    EXPECT_EQ(at(11, 5), 0x100);
    EXPECT_EQ(at(12, 6), 0x100 + 7);
    EXPECT_EQ(at(13, 5), 0xAAAA);
    EXPECT_EQ(at(11, 7), 0xAAAA);

    std::vector<uint16_t> before = memory;
    // Starts at column 13, one past the extent, while its rows 0 to 4 do meet the extent, so the
    // column test alone must reject it.
    draw_sprite_16(&sprite, 4 + 13, 4);     // wholly right of the extent
    draw_sprite_16(&sprite, 4, 4 - 5);      // wholly above
    draw_sprite_16(&sprite, -1, 4 + 7);     // wholly left
    EXPECT_EQ(memory, before);

    pixels[0] = transparent_pixel;
    reset_screen_extent();
    draw_sprite_16(&sprite, 14, 4);
    EXPECT_EQ(at(10, 0), 0xAAAA) << "the key is left out";
    EXPECT_EQ(at(11, 0), 0x101);
}

TEST_F(sprites, the_translucent_sprite_puts_a_quarter_of_itself_over_half_the_screen)
{
    uint16_t white = 0xFFFF, black = 0;
    uint16_t px[2] = {static_cast<uint16_t>((20 << 11) | (40 << 5) | 12), transparent_pixel};
    sprite_record s{2, 1, 0, 0, px};
    fill_rgb_block(black, 1, 0, 2, 0);
    fill_rgb_block(white, 1, 1, 2, 0);
    draw_sprite_trans(&s, 0, 0);
    draw_sprite_trans(&s, 0, 1);
    // A quarter of 20, 40, 12 is 5, 10, 3, and black adds nothing.
    EXPECT_EQ(at(0, 0), (5 << 11) | (10 << 5) | 3);
    // White's 31, 63, 31 halve to 15, 31, 15, each channel truncated on its own.
    EXPECT_EQ(at(0, 1), ((15 + 5) << 11) | ((31 + 10) << 5) | (15 + 3));
    EXPECT_EQ(at(1, 0), black);
    EXPECT_EQ(at(1, 1), white);
}

TEST_F(sprites, byte_sprites_write_pixel_zero_or_the_text_colour)
{
    // Zero is transparent; 1 and 2 draw alike, so the byte's value picks no colour.
    uint8_t bytes[] = {0, 1, 2, 0};
    sprite_record s{2, 2, 0, 0, bytes};
    draw_sprite(&s, 0, 0);
    EXPECT_EQ(at(0, 0), 0xAAAA);
    EXPECT_EQ(at(1, 0), 0);
    EXPECT_EQ(at(0, 1), 0);
    EXPECT_EQ(at(1, 1), 0xAAAA);
    set_text_colour(0x4321);
    draw_recoloured_sprite(&s, nullptr, 5, 0);
    EXPECT_EQ(at(6, 0), 0x4321);
    EXPECT_EQ(at(5, 1), 0x4321);
    EXPECT_EQ(at(5, 0), 0xAAAA);
}
