// library/graphics/font.h
#pragma once
#include <array>
#include <cstdint>

namespace skarn {

// Draws one glyph with its cell's top-left pixel at (x, y) of the active screen. Fonts whose
// glyphs carry their own colours are handed 0 for the colour.
using glyph_routine = void (*)(int32_t code, int32_t x, int32_t y, int32_t colour);

struct text_font {
    glyph_routine draw;
    int32_t width;              // cell width: the fixed advance minus 1
    int32_t height;             // cell height: the line advance minus 1
    int32_t flags;              // font_own_colours, font_proportional
    const uint8_t* width_table; // 256 widths (advance minus 1) of a proportional font
};
enum : int32_t {
    font_own_colours = 1 << 0,
    font_proportional = 1 << 1,
};

// The printer: a copy of the selected font, the pen in screen pixels and the colour (a 16-bit
// pixel for the 16-bit fonts, a palette index for the palette fonts).
extern text_font current_font;
extern int32_t text_x_position, text_y_position;
extern int32_t text_colour;

// The built-in fonts: 3 x 5 and 5 x 9 cells, each as a palette font (ink is pixel value 0) and
// as a 16-bit font (ink is the colour given). Codes past a glyph table draw nothing.
extern const text_font standard_3x5, standard_5x9, rgb_3x5, rgb_5x9;

constexpr int32_t characters_3x5 = 130;
constexpr int32_t characters_5x9 = 136;
// One byte per glyph row from the top; bit 7 is the leftmost column.
extern const std::array<uint8_t, characters_3x5 * 5> character_cells_3x5;
extern const std::array<uint8_t, characters_5x9 * 9> character_cells_5x9;

void set_text_font(const text_font* font);
void set_text_colour(int32_t colour);
int32_t print_text_character(int32_t code);     // draws at the pen and advances it; the advance
void print_text_string(const char* text);
void print_text_string_vertically(const char* text);
int32_t get_text_character_width(int32_t code); // the advance
int32_t get_text_character_height();            // the line advance
int32_t get_text_string_width(const char* text);

void print_3x5_character(int32_t code, int32_t x, int32_t y, int32_t colour);
void print_rgb_3x5_character(int32_t code, int32_t x, int32_t y, int32_t colour);
void print_5x9_character(int32_t code, int32_t x, int32_t y, int32_t colour);
void print_rgb_5x9_character(int32_t code, int32_t x, int32_t y, int32_t colour);

} // namespace skarn
