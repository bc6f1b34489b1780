// tests/library/graphics/block_test.cpp
#include "library/graphics/block.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/graphics/convtab.h"
#include "library/graphics/screen.h"
#include "tests/support/display_setup.h"

using namespace skarn;

// A 16 x 8 screen of 0xAAAA made active, with the 5-6-5 colour tables.
struct blocks : testing::Test {
    // Rows of 16 pixels follow each other without padding. The active screen writes straight into
    // this storage, so a test may refill it in place but must not make it reallocate.
    std::vector<uint16_t> memory = std::vector<uint16_t>(16 * 8, 0xAAAA);
    void SetUp() override
    {
        test_support::set_up_display();
        // The tables depend on the display's pixel layout, so the display has to be set up first.
        create_conv_table();
        set_active_screen(assign_screen(16, 8, 0, memory.data()));
    }
    uint16_t at(int32_t x, int32_t y) const { return memory[y * 16 + x]; }
    // A row is 16 pixels of two bytes, hence 32. Untouched bytes read 0xAA in either half of a
    // pixel.
    uint8_t byte_at(int32_t x_byte, int32_t y) const { return reinterpret_cast<const uint8_t*>(memory.data())[y * 32 + x_byte]; }
};

TEST_F(blocks, a_block_copy_takes_a_sub_rectangle_with_the_source_extra)
{
    uint16_t picture[4 * 3];
    for (int i = 0; i < 12; i++)
        picture[i] = static_cast<uint16_t>(i);
    // The arguments run y, rows, columns, x, source, extra. The source advances by 3 + 1 = 4
    // pixels a row, so the second row starts at picture[5].
    set_block(2, 2, 3, 5, picture + 1, 1);      // columns 1 to 3 of rows 0 and 1
    EXPECT_EQ(at(5, 2), 1);
    EXPECT_EQ(at(7, 2), 3);
    EXPECT_EQ(at(5, 3), 5);
    EXPECT_EQ(at(8, 2), 0xAAAA);
    EXPECT_EQ(at(5, 4), 0xAAAA);

    std::vector<uint8_t> back(2 * 8, 0);
    // Here the width and the extra are in bytes while x stays in pixels: 6 bytes are three pixels,
    // and with the extra of 2 each row takes 8 bytes of the buffer.
    get_block(2, 2, 6, 5, back.data(), 2);
    EXPECT_EQ(back[0], 1);
    EXPECT_EQ(back[4], 3);
    EXPECT_EQ(back[6], 0) << "the destination extra is skipped";
    EXPECT_EQ(back[8], 5);

    set_recol_block(0, 1, 2, 0, picture + 10, 0);
    EXPECT_EQ(at(0, 0), recoloured_block[10]);
    EXPECT_EQ(at(1, 0), recoloured_block[11]);
}

TEST_F(blocks, the_key_pixels_leave_the_screen_as_it_was)
{
    std::vector<uint16_t> key(16, transparent_pixel);
    std::vector<uint16_t> before = memory;
    // The masked routines take x, rows, y, columns, unlike the plain copies with y, rows, columns,
    // x. Mixing the two orders still compiles.
    set_masked_cockpit_block(0, 4, 0, 4, key.data(), 0);
    set_recol_masked_cockpit_block(4, 4, 0, 4, key.data(), 0);
    EXPECT_EQ(memory, before);
    key[1] = 0xF800;
    set_masked_cockpit_block(0, 1, 0, 2, key.data(), 0);
    set_recol_masked_cockpit_block(0, 1, 1, 2, key.data(), 0);
    EXPECT_EQ(at(0, 0), 0xAAAA);
    EXPECT_EQ(at(1, 0), 0xF800);
    // The key is tested on the source pixel and only a pixel that passes is looked up in the
    // recolour table.
    EXPECT_EQ(at(1, 1), recoloured_block[0xF800]);

    // Whole rows: a mixed run of eight with pixels one bit away from the key (0x801F, 0x001E,
    // 0x011F, 0) that must be drawn, a transparent run, an opaque row and a short tail.
    auto screen_row = [&](int32_t y, int32_t n) {
        return std::vector<uint16_t>(memory.begin() + y * 16, memory.begin() + y * 16 + n);
    };
    std::vector<uint16_t> row(16, transparent_pixel);
    const uint16_t near_key[] = {0x801F, 0x001E, 0x011F, 0x0000};
    // The even pixels 0 to 6 get the near keys and the odd ones stay transparent; pixels 8 to 15
    // form the transparent run.
    for (int32_t i = 0; i < 4; i++)
        row[2 * i] = near_key[i];
    std::vector<uint16_t> expected = screen_row(5, 16);
    for (int32_t i = 0; i < 16; i++)
        if (row[i] != transparent_pixel)
            expected[i] = row[i];
    set_masked_cockpit_block(0, 1, 5, 16, row.data(), 0);
    EXPECT_EQ(screen_row(5, 16), expected);
    std::vector<uint16_t> opaque(16, 0x0F0F);
    set_masked_cockpit_block(0, 1, 6, 16, opaque.data(), 0);
    EXPECT_EQ(screen_row(6, 16), opaque);
    opaque[10] = transparent_pixel;
    // Eleven pixels are one run of eight and a tail of three, whose last pixel is the key, so the
    // tail must test each pixel too.
    set_masked_cockpit_block(0, 1, 7, 11, opaque.data(), 0);
    EXPECT_EQ(at(9, 7), 0x0F0F);
    EXPECT_EQ(at(10, 7), 0xAAAA);

    // 24-bit: only (0, 0, 255) is left out.
    uint8_t rgb[] = {0, 0, 255, 0, 0, 254, 1, 0, 255, 255, 255, 255, 0xEE, 0xEE /* extra of one unit */,
                     0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255};
    // An extra unit is two bytes even though the source has three bytes a pixel: a row takes 4 * 3
    // + 2 = 14 bytes.
    set_masked_24bit_to_16bit_block(0, 2, 3, 4, rgb, 1);
    EXPECT_EQ(at(0, 3), 0xAAAA);
    EXPECT_EQ(at(1, 3), conv_blue[254]);
    EXPECT_EQ(at(2, 3), conv_red[1] + conv_blue[255]);
    EXPECT_EQ(at(3, 3), 0xFFFF);
    EXPECT_EQ(at(0, 4), 0xAAAA) << "the second row starts after the extra";
    set_24bit_to_16bit_block(5, 1, 4, 0, rgb, 0);
    EXPECT_EQ(at(0, 5), 0x001F);
}

TEST_F(blocks, the_translucent_fill_halves_each_component)
{
    fill_rgb_block(0xFFFF, 2, 1, 3, 2);
    fill_translucent_block(3, 2, 1, 2);
    // Each field is halved by itself: 31, 63, 31 become 15, 31, 15. A bare shift of the whole
    // pixel would give 0x7FFF, with bits carried into the neighbouring field.
    EXPECT_EQ(at(2, 1), 0x7BEF);
    fill_translucent_block(3, 2, 1, 2);
    EXPECT_EQ(at(4, 2), 0x39E7);    // red 7, green 15, blue 7
    EXPECT_EQ(at(5, 1), 0xAAAA);
    EXPECT_EQ(at(2, 0), 0xAAAA);
}

TEST_F(blocks, palette_blocks_write_pixel_zero)
{
    uint8_t mask[] = {0, 5, 0, 9};
    // A non-zero mask byte writes pixel 0 whatever its value, and a zero byte leaves the screen
    // alone. The translucent form below also writes where the mask is zero.
    set_masked_block(0, 1, 0, 4, mask, 0);
    EXPECT_EQ(at(0, 0), 0xAAAA);
    EXPECT_EQ(at(1, 0), 0);
    EXPECT_EQ(at(3, 0), 0);
    uint8_t table[256] = {};
    set_translucent_block(0, 1, 1, 3, mask, 0, table);
    EXPECT_EQ(at(0, 1), 0);
    EXPECT_EQ(at(2, 1), 0);
    EXPECT_EQ(at(3, 1), 0xAAAA);
}

TEST_F(blocks, byte_routines_step_one_byte_per_source_byte)
{
    uint8_t source[] = {0, 7, 0, 0, /* row 2 */ 3, 4, 0, 6, /* extra */ 0xEE, /* row 3 */ 1, 0, 2, 3};
    // Zero source bytes are written as 0xFB and others are skipped. Four source bytes cover screen
    // bytes 2 to 5, which is two pixels and not four.
    set_transparent_block(1, 1, 0, 4, source, 0);         // starts at pixel 1: byte 2
    EXPECT_EQ(byte_at(2, 0), 0xFB);
    EXPECT_EQ(byte_at(3, 0), 0xAA);
    EXPECT_EQ(byte_at(5, 0), 0xFB);
    EXPECT_EQ(byte_at(6, 0), 0xAA);

    // Each row is copied from the left up to its first zero, so the 6 after the gap is not
    // written. The extra byte 0xEE is stepped over before the second row.
    set_lhs_masked_block(0, 2, 1, 4, source + 4, 1);
    EXPECT_EQ(byte_at(0, 1), 3);
    EXPECT_EQ(byte_at(1, 1), 4);
    EXPECT_EQ(byte_at(2, 1), 0xAA);
    EXPECT_EQ(byte_at(3, 1), 0xAA) << "stops at the first zero";
    EXPECT_EQ(byte_at(0, 2), 1);
    EXPECT_EQ(byte_at(2, 2), 0xAA);

    // The mirror case works from the right: x 4 starts at byte 8, the 6 lands in byte 11, and the
    // zero at byte 10 ends the row before the 4 is reached.
    set_rhs_masked_block(4, 1, 3, 4, source + 4, 0);
    EXPECT_EQ(byte_at(11, 3), 6);
    EXPECT_EQ(byte_at(10, 3), 0xAA);
    EXPECT_EQ(byte_at(9, 3), 0xAA);

    uint8_t recolour[256], translucency[256];
    for (int i = 0; i < 256; i++) {
        recolour[i] = static_cast<uint8_t>(i + 100);
        translucency[i] = static_cast<uint8_t>(i / 2);
    }
    set_recoloured_block(0, 1, 4, 2, source, 0, recolour);
    EXPECT_EQ(byte_at(0, 4), 100);
    EXPECT_EQ(byte_at(1, 4), 107);
    // A zero source byte darkens what is on the screen, 0xAA / 2 = 0x55, while any other is
    // recoloured, 7 + 100 = 107.
    set_translucent_recoloured_block(0, 1, 5, 2, source, 0, translucency, recolour);
    EXPECT_EQ(byte_at(0, 5), 0x55);
    EXPECT_EQ(byte_at(1, 5), 107);
}

TEST(initialise_fast_masked_block_table, finds_the_ink_of_each_row)
{
    const uint8_t mask[] = {0, 0, 3, 0, 4, 0, /**/ 0, 0, 0, 0, 0, 0, /**/ 9, 0, 0, 0, 0, 1};
    // With a null table the function allocates one and the caller must release it with delete[]; a
    // table passed in is filled and returned. The entries point into the mask, which must outlive
    // them.
    masked_row* table = initialise_fast_masked_block_table(6, 3, mask, nullptr);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0].first, mask + 2);
    EXPECT_EQ(table[0].offset, 2);
    // The count runs from the first to the last non-zero byte, gaps included: columns 2 to 4 give
    // 3.
    EXPECT_EQ(table[0].count, 3);
    EXPECT_EQ(table[1].first, nullptr);
    EXPECT_EQ(table[1].count, 0);
    EXPECT_EQ(table[2].offset, 0);
    EXPECT_EQ(table[2].count, 6);
    masked_row mine[3];
    EXPECT_EQ(initialise_fast_masked_block_table(6, 3, mask, mine), mine);
    EXPECT_EQ(mine[0].count, 3);
    delete[] table;
}

// A 5 x 4 picture whose pixel (i, j) has red 8i + 1, green 8j + 1; (1, 1) is pure blue.
static std::vector<uint8_t> numbered_24bit_picture()
{
    std::vector<uint8_t> p;
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 5; i++) {
            const bool blue = i == 1 && j == 1;
            // Steps of 8 keep neighbouring columns apart once the red is cut to five bits.
            p.push_back(blue ? 0 : static_cast<uint8_t>(8 * i + 1));
            p.push_back(blue ? 0 : static_cast<uint8_t>(8 * j + 1));
            p.push_back(blue ? 255 : 0);
        }
    return p;
}

TEST_F(blocks, clipped_24bit_blocks_write_only_what_lies_inside_the_screen)
{
    const std::vector<uint8_t> picture = numbered_24bit_picture();
    auto pixel = [&](int i, int j) { return static_cast<uint16_t>(conv_red[8 * i + 1] + conv_green[8 * j + 1]); };
    // In order: cut at the top left, cut at the bottom right, a single pixel left in the bottom
    // left corner, wholly inside, then wholly off the left, right and bottom.
    struct placed { int32_t x, y; } places[] = {{-2, -1}, {13, 6}, {-4, 7}, {5, 2}, {-5, 0}, {16, 0}, {0, 8}};
    for (bool masked : {false, true})
        for (placed p : places) {
            std::fill(memory.begin(), memory.end(), 0xAAAA);
            if (masked)
                set_clipped_masked_24bit_to_16bit_block(p.x, 4, p.y, 5, picture.data(), 0);
            else
                set_clipped_24bit_to_16bit_block(p.y, 4, 5, p.x, picture.data(), 0);
            for (int32_t y = 0; y < 8; y++)
                for (int32_t x = 0; x < 16; x++) {
                    // Mapping each screen pixel back into the picture checks the untouched
                    // surroundings as well as the block.
                    const int i = x - p.x, j = y - p.y;
                    const bool inside = i >= 0 && i < 5 && j >= 0 && j < 4;
                    uint16_t want = inside ? pixel(i, j) : 0xAAAA;
                    if (inside && i == 1 && j == 1)
                        want = masked ? 0xAAAA : static_cast<uint16_t>(conv_blue[255]);
                    ASSERT_EQ(at(x, y), want) << masked << " block at " << p.x << "," << p.y << " pixel " << x << "," << y;
                }
        }
}

TEST_F(blocks, clipped_24bit_blocks_keep_to_the_clip_extent_and_the_source_step)
{
    const std::vector<uint8_t> picture = numbered_24bit_picture();
    set_screen_extent(4, 2, 6, 3);
    // Columns 1 to 3 of the picture (a 3-pixel block with an extra of 3 units, 6 bytes, a row).
    set_clipped_24bit_to_16bit_block(1, 4, 3, 3, picture.data() + 3, 3);
    // The extent goes back to the whole screen first; otherwise pixel (0, 0) would be clipped
    // anyway and the empty blocks would prove nothing.
    reset_screen_extent();
    EXPECT_EQ(at(3, 2), 0xAAAA);
    EXPECT_EQ(at(4, 2), conv_red[8 * 2 + 1] + conv_green[8 * 1 + 1]);
    EXPECT_EQ(at(5, 3), conv_red[8 * 3 + 1] + conv_green[8 * 2 + 1]);
    EXPECT_EQ(at(6, 3), 0xAAAA) << "past the block";
    EXPECT_EQ(at(4, 4), 0xAAAA) << "below the extent";
    EXPECT_EQ(at(4, 1), 0xAAAA) << "above the extent";
    // Nothing for an empty block.
    set_clipped_24bit_to_16bit_block(0, 0, 5, 0, picture.data(), 0);
    set_clipped_masked_24bit_to_16bit_block(0, 4, 0, -3, picture.data(), 0);
    EXPECT_EQ(at(0, 0), 0xAAAA);
}
