// library/graphics/sprite.cpp
#include "library/graphics/sprite.h"

#include <cstddef>

#include "library/graphics/block.h"
#include "library/graphics/convtab.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"

namespace skarn {

// Places the sprite, clips it to the clip extent and runs the action on each visible row:
// (screen pixels, sprite pixels, count).
template <typename Pixel, typename Action>
static void each_visible_row(const sprite_record* sprite, int32_t x, int32_t y, Action action)
{
    // The hot spot is the sprite pixel that lands on (x, y), so the top left corner lies that far
    // up and left. x1 and y1 are the last column and row, inclusive like the clip extent.
    int32_t x0 = x - sprite->hot_x, y0 = y - sprite->hot_y;
    int32_t x1 = x0 + sprite->width - 1, y1 = y0 + sprite->height - 1;
    if (x0 > screen_x_max || y0 > screen_y_max || x1 < screen_x_min || y1 < screen_y_min)
        return;
    // Rows and columns cut off at the top and left are skipped in the source too. A sprite 10 wide
    // at x0 = -3, with the extent starting at 0, skips 3 columns, ends at column 6 and paints 6 -
    // 0 + 1 = 7 pixels.
    int32_t skip_rows = y0 < screen_y_min ? screen_y_min - y0 : 0;
    int32_t skip_columns = x0 < screen_x_min ? screen_x_min - x0 : 0;
    int32_t last_row = y1 > screen_y_max ? screen_y_max : y1;
    int32_t last_column = x1 > screen_x_max ? screen_x_max : x1;
    int32_t count = last_column - (x0 + skip_columns) + 1;
    // The skipped columns are added once here; stepping by the full width afterwards keeps src at
    // the same column of the next row.
    const Pixel* src = static_cast<const Pixel*>(sprite->pixels)
        + static_cast<ptrdiff_t>(skip_rows) * sprite->width + skip_columns;
    for (int32_t row = y0 + skip_rows; row <= last_row; row++) {
        action(screen_line_start[row] + x0 + skip_columns, src, count);
        src += sprite->width;
    }
}

void draw_sprite_16(const sprite_record* sprite, int32_t x, int32_t y)
{
    // A transparent pixel stores the screen's own value back, so the destination is written across
    // the whole visible row.
    each_visible_row<uint16_t>(sprite, x, y, [](uint16_t* d, const uint16_t* s, int32_t n) {
        for (int32_t i = 0; i < n; i++)
            d[i] = s[i] == transparent_pixel ? d[i] : s[i];
    });
}

void draw_sprite_trans(const sprite_record* sprite, int32_t x, int32_t y)
{
    each_visible_row<uint16_t>(sprite, x, y, [](uint16_t* d, const uint16_t* s, int32_t n) {
        for (int32_t i = 0; i < n; i++) {
            if (s[i] == transparent_pixel)
                continue;
            // Each field in a byte of its own: a quarter of the sprite plus half the screen.
            uint32_t ws = static_cast<uint32_t>(conv_table1[s[i]]);
            uint32_t wd = static_cast<uint32_t>(conv_table1[d[i]]);
            // The mask 0x3F3F3F removes the bits that the shift brought in from the neighbouring
            // byte, and 0x7F7F7F7F does the same after the halving. A sprite field of 80 over a
            // screen field of 60 gives 20, doubled to 40, plus 60 is 100, halved to 50, which is
            // 80 / 4 + 60 / 2.
            uint32_t w = (((((ws >> 2) & 0x3F3F3F) << 1) + wd) >> 1) & 0x7F7F7F7F;
            d[i] = static_cast<uint16_t>(tconv_blue[w & 0xFF] + tconv_green[(w >> 8) & 0xFF] + tconv_red[(w >> 16) & 0xFF]);
        }
    });
}

void draw_sprite(const sprite_record* sprite, int32_t x, int32_t y)
{
    each_visible_row<uint8_t>(sprite, x, y, [](uint16_t* d, const uint8_t* s, int32_t n) {
        for (int32_t i = 0; i < n; i++)
            if (s[i])
                d[i] = 0;
    });
}

void draw_recoloured_sprite(const sprite_record* sprite, const uint8_t*, int32_t x, int32_t y)
{
    uint16_t ink = static_cast<uint16_t>(text_colour);
    each_visible_row<uint8_t>(sprite, x, y, [ink](uint16_t* d, const uint8_t* s, int32_t n) {
        for (int32_t i = 0; i < n; i++)
            if (s[i])
                d[i] = ink;
    });
}

} // namespace skarn
