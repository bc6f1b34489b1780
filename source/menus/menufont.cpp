// source/menus/menufont.cpp
#include "source/menus/menufont.h"

#include <cstdlib>
#include <cstring>

#include "library/graphics/loadgfx.h"
#include "library/graphics/sprite.h"

namespace skarn {

static uint8_t widths_11x15[256];
static uint8_t widths_11x18[256];

text_font menu_11x15;
text_font menu_11x18;
uint8_t menu_11x15_cells[256 * menu_font_cell * menu_font_cell];

constexpr int32_t cell_bytes = menu_font_cell * menu_font_cell;
constexpr int32_t empty_glyph_width = 4;    // the space, and a glyph inked only at its edge

// The recoloured sprite inks with the printer's colour; the glyph's own colour is lent to it.
static void draw_cell(int32_t character, int32_t x, int32_t y, int32_t colour)
{
    sprite_record glyph{menu_font_cell, menu_font_cell, 0, 0,
                        menu_11x15_cells + static_cast<size_t>(character & 0xFF) * cell_bytes};
    int32_t kept = text_colour;
    text_colour = colour;
    draw_recoloured_sprite(&glyph, nullptr, x, y);
    text_colour = kept;
}

void draw_menu_11x15(int32_t character, int32_t x, int32_t y, int32_t colour)
{
    draw_cell(character, x, y, colour);
}

void draw_menu_11x18(int32_t character, int32_t x, int32_t y, int32_t colour)
{
    draw_cell(character, x, y + 1, colour);
}

void create_menu_fonts()
{
    // 1. The records; the widths start at the cell width.
    menu_11x15 = {draw_menu_11x15, 11, 15, font_proportional, widths_11x15};
    menu_11x18 = {draw_menu_11x18, 11, 19, font_proportional, widths_11x18};
    std::memset(widths_11x15, 11, sizeof widths_11x15);

    // 2. The picture, into a buffer of its own size.
    std::memset(menu_11x15_cells, 0, sizeof menu_11x15_cells);
    constexpr size_t picture_bytes = static_cast<size_t>(menu_font_picture_width) * menu_font_picture_height;
    uint8_t* picture = static_cast<uint8_t*>(std::calloc(picture_bytes, 1));
    load_graphics(menu_font_picture, picture, menu_font_picture_width, menu_font_picture_height, 0, nullptr);

    // 3. Values 0 and 1 are background and shadow; ink is stored one lower.
    for (int32_t c = 0; c < 256; c++) {
        int32_t left = menu_font_pitch * (c % 32), top = menu_font_pitch * (c / 32);
        uint8_t* cell = menu_11x15_cells + static_cast<size_t>(c) * cell_bytes;
        int32_t last_column = 0;
        for (int32_t row = 0; row < menu_font_cell; row++) {
            for (int32_t column = 0; column < menu_font_cell; column++) {
                uint8_t v = picture[static_cast<size_t>(top + row) * menu_font_picture_width + left + column];
                if (v <= 1)
                    continue;
                cell[row * menu_font_cell + column] = static_cast<uint8_t>(v - 1);
                if (column > last_column)
                    last_column = column;
            }
        }
        uint8_t width = static_cast<uint8_t>(last_column == 0 ? empty_glyph_width : last_column);
        widths_11x15[c] = width;
        widths_11x18[c] = width;
    }

    // 4. Numbers line up in columns.
    uint8_t digit_width = 0;
    for (int32_t c = '0'; c <= '9'; c++)
        if (widths_11x15[c] > digit_width)
            digit_width = widths_11x15[c];
    for (int32_t c = '0'; c <= '9'; c++) {
        widths_11x15[c] = digit_width;
        widths_11x18[c] = digit_width;
    }

    // 5.
    std::free(picture);
}

} // namespace skarn
