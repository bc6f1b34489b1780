// source/menus/menufont.h
#pragma once
#include <cstdint>

#include "library/graphics/font.h"

namespace skarn {

// The two menu fonts, made at start-up from one picture of 256 glyphs: menu_11x15 for most
// texts and menu_11x18, one line taller and drawn one row lower, for the top-ten rows. Both are
// proportional: their tables hold each glyph's last inked column, which the printer adds 1 to.
extern text_font menu_11x15;
extern text_font menu_11x18;

constexpr int32_t menu_font_cell = 16;                      // a glyph cell is 16 x 16 bytes
extern uint8_t menu_11x15_cells[256 * menu_font_cell * menu_font_cell];   // 0 transparent

// The glyph picture: 640 x 480 pixels of 8 bits; glyph c's square has its top-left corner at
// column 17 x (c mod 32), row 17 x (c div 32).
constexpr const char* menu_font_picture = "fonts\\11x15.lbm";
constexpr int32_t menu_font_picture_width = 640;
constexpr int32_t menu_font_picture_height = 480;
constexpr int32_t menu_font_pitch = 17;

void create_menu_fonts();
void draw_menu_11x15(int32_t character, int32_t x, int32_t y, int32_t colour);
void draw_menu_11x18(int32_t character, int32_t x, int32_t y, int32_t colour);

} // namespace skarn
