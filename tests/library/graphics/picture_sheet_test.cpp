// tests/library/graphics/picture_sheet_test.cpp
// Draws every glyph of the four built-in fonts, sample lines of text, the pointer bitmaps and a
// few blocks and sprites onto one screen and saves it enlarged, for a person to judge.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/direct3d/colour.h"
#include "library/graphics/block.h"
#include "library/graphics/convtab.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "library/graphics/screenbmp.h"
#include "library/graphics/sprite.h"
#include "library/os/file.h"
#include "platform/png.h"
#include "tests/support/display_setup.h"
#include "tools/datagen/pointers.h"

using namespace skarn;

static void glyph_grid(const text_font& font, int32_t last_code, int32_t x, int32_t y)
{
    set_text_font(&font);
    for (int32_t code = 0; code <= last_code; code++) {
        text_x_position = x + (code % 32) * (font.width + 3);
        text_y_position = y + (code / 32) * (font.height + 3);
        print_text_character(code);
    }
}

static void text_line(const text_font& font, int32_t x, int32_t y, const char* text)
{
    set_text_font(&font);
    text_x_position = x;
    text_y_position = y;
    print_text_string(text);
}

// A pointer bitmap as a 16-bit sprite: its white becomes the sprite key.
struct pointer_sprite {
    std::vector<uint16_t> pixels;
    sprite_record sprite;
};
static pointer_sprite load_pointer(const char* name, int32_t w, int32_t h, int32_t hot_x, int32_t hot_y)
{
    pointer_sprite p;
    p.pixels.assign(static_cast<size_t>(w) * h, 0);
    load_bitmap_into_memory(p.pixels.data(), w, h, name);
    for (uint16_t& px : p.pixels)
        if (px == GetRGBColour(255, 255, 255))
            px = transparent_pixel;
    p.sprite = {w, h, hot_x, hot_y, p.pixels.data()};
    return p;
}

// Saves a rectangle of the screen, each pixel as a square of scale x scale.
static bool save_enlarged(const screen_record* s, int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t scale,
                          const std::string& name)
{
    std::vector<uint16_t> big(static_cast<size_t>(w) * scale * h * scale);
    for (int32_t y = 0; y < h * scale; y++)
        for (int32_t x = 0; x < w * scale; x++)
            big[static_cast<size_t>(y) * w * scale + x] = s->pixels[(y0 + y / scale) * s->width + x0 + x / scale];
    std::filesystem::create_directories(SKARN_TEST_OUTPUT);
    std::string path = std::string(SKARN_TEST_OUTPUT) + "/" + name + ".png";
    return platform::write_png_565(path.c_str(), big.data(), w * scale * 2, w * scale, h * scale) == 1;
}

TEST(picture_sheet, saves_the_fonts_pointers_blocks_and_sprites)
{
    register_read_only_path(SKARN_TEST_DATA);
    test_support::set_up_display();
    create_conv_table();
    const int32_t w = 420, h = 330;
    screen_record* s = create_screen(w, h);
    set_active_screen(s);
    clear_screen(GetRGBColour(24, 32, 48));

    // The 16-bit fonts in white and amber on dark; the palette fonts in their ink 0 on light.
    set_text_colour(GetRGBColour(255, 255, 255));
    glyph_grid(rgb_3x5, characters_3x5 - 1, 4, 4);
    set_text_colour(GetRGBColour(255, 200, 64));
    glyph_grid(rgb_5x9, characters_5x9 - 1, 4, 40);
    fill_rgb_block(GetRGBColour(230, 230, 220), 96, 104, w - 8, 4);
    glyph_grid(standard_3x5, characters_3x5 - 1, 8, 108);
    glyph_grid(standard_5x9, characters_5x9 - 1, 8, 144);

    set_text_colour(GetRGBColour(120, 255, 120));
    text_line(rgb_3x5, 4, 206, "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789");
    text_line(rgb_3x5, 4, 213, "the quick brown fox jumps over the lazy dog (a+b)*c=d!?");
    text_line(rgb_3x5, 4, 220, "ALT 12,500  HDG 275\x80  SPD 450 KTS  T\x81" "15  $%&@#/\\[]{}<>");
    text_line(rgb_5x9, 4, 230, "The quick brown fox jumps over the lazy dog.");
    text_line(rgb_5x9, 4, 241, "PACK 0123456789 MY BOX WITH FIVE DOZEN LIQUOR JUGS");
    text_line(rgb_5x9, 4, 252, "gypsy jiggle, quip? \x80\x81\x82\x83\x84\x85\x86\x87 ~`^_|;:'\"");

    // Pointers as 16-bit sprites, hot spots on a dotted line.
    int32_t px = 16;
    for (const datagen::pointer_bitmap& p : datagen::pointer_bitmaps) {
        pointer_sprite sprite = load_pointer(p.name, p.width, p.height, p.hot_x, p.hot_y);
        draw_sprite_16(&sprite.sprite, px, 282);
        fill_rgb_block(GetRGBColour(255, 0, 0), 1, 282, 1, px);
        px += 28;
    }

    // Blocks: a gradient copied whole, masked, darkened, recoloured and blended.
    std::vector<uint16_t> gradient(48 * 24);
    std::vector<uint8_t> rgb(48 * 24 * 3);
    for (int32_t y = 0; y < 24; y++)
        for (int32_t x = 0; x < 48; x++) {
            bool hole = (x - 24) * (x - 24) + (y - 12) * (y - 12) < 36;
            gradient[y * 48 + x] = hole ? transparent_pixel : GetRGBColour(x * 5, y * 10, 255 - x * 5);
            uint8_t* c = &rgb[(y * 48 + x) * 3];
            c[0] = static_cast<uint8_t>(255 - x * 5), c[1] = static_cast<uint8_t>(y * 10), c[2] = hole ? 255 : 64;
            if (hole)
                c[0] = c[1] = 0;
        }
    int32_t by = 300;
    set_block(by, 24, 48, 4, gradient.data(), 0);
    fill_rgb_block(GetRGBColour(255, 255, 255), 24, by, 48, 56);
    set_masked_cockpit_block(56, 24, by, 48, gradient.data(), 0);
    set_masked_24bit_to_16bit_block(108, 24, by, 48, rgb.data(), 0);
    set_block(by, 24, 48, 160, gradient.data(), 0);
    fill_translucent_block(24, 24, by, 160);
    set_recol_block(by, 24, 48, 212, gradient.data(), 0);
    fill_rgb_block(GetRGBColour(255, 255, 255), 24, by, 48, 264);
    sprite_record blend{48, 24, 0, 0, gradient.data()};
    draw_sprite_trans(&blend, 264, by);
    draw_sprite_16(&blend, w - 20, by);     // clipped at the right edge

    EXPECT_TRUE(save_enlarged(s, 0, 0, w, h, 3, "picture_sheet"));
    // The glyph grids alone, large enough to judge each pixel.
    EXPECT_TRUE(save_enlarged(s, 0, 10, 200, 34, 7, "glyphs_3x5"));
    EXPECT_TRUE(save_enlarged(s, 0, 38, 200, 52, 7, "glyphs_5x9"));
    EXPECT_TRUE(save_enlarged(s, 0, 262, 260, 36 + 8, 6, "pointers"));
    destroy_screen(s);
}
