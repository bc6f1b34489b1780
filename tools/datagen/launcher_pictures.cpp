// tools/datagen/launcher_pictures.cpp
#include "tools/datagen/launcher_pictures.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "tools/datagen/bmp_writer.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/picture.h"

namespace datagen {

// The sixteen colours every display of the time could show; the flags and icons use no others.
static const std::vector<uint32_t> sixteen_colours = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};
// These six are all entries of sixteen_colours, the palette the 4-bit flags and icons are saved
// with; another colour for those pictures has to come from that table too.
constexpr uint32_t black = 0x000000, navy = 0x000080, red = 0xFF0000, yellow = 0xFFFF00;
constexpr uint32_t blue = 0x0000FF, white = 0xFFFFFF;

// Block letters of five by seven cells, only those the product name needs.
struct block_letter {
    char letter;
    // From top to bottom, '#' for a filled cell. Each string must have five characters, as
    // draw_block_letter reads them by index.
    const char* rows[7];
};
static const block_letter block_letters[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
};

// The right and lower edges are exclusive. Pixels outside the picture are skipped one by one, so a
// rectangle may hang over any edge.
static void fill_rect(picture& p, int32_t x0, int32_t y0, int32_t w, int32_t h, uint32_t c)
{
    for (int32_t y = y0; y < y0 + h; y++)
        for (int32_t x = x0; x < x0 + w; x++)
            if (x >= 0 && y >= 0 && x < p.width && y < p.height)
                p.set(x, y, c);
}

// One letter a cell of scale pixels wide; a space or an unknown letter leaves a gap.
static void draw_block_letter(picture& p, char letter, int32_t x, int32_t y, int32_t scale, uint32_t c)
{
    for (const block_letter& b : block_letters) {
        if (b.letter != letter)
            continue;
        // Each cell becomes a square of scale pixels, so at scale 9 a letter covers 45 x 63
        // pixels.
        for (int32_t row = 0; row < 7; row++)
            for (int32_t col = 0; col < 5; col++)
                if (b.rows[row][col] == '#')
                    fill_rect(p, x + col * scale, y + row * scale, scale, scale, c);
    }
}

// A line of letters centred across the picture, one cell apart.
static void draw_block_text(picture& p, const char* text, int32_t y, int32_t scale, uint32_t c, uint32_t shadow)
{
    int32_t n = static_cast<int32_t>(std::strlen(text));
    // A letter takes six cells with its gap, and the last gap is dropped. "SKARN" at scale 9 is (5
    // * 6 - 1) * 9 = 261 pixels wide and starts at (305 - 261) / 2 = 22.
    int32_t x = (p.width - (n * 6 - 1) * scale) / 2;
    for (int32_t i = 0; i < n; i++) {
        int32_t at = x + i * 6 * scale;
        // The shadow goes first so that the letter covers it, offset right and down by 5 pixels at
        // scale 9 and by 2 at scale 3. Passing the letter colour as the shadow turns it off.
        if (shadow != c)
            draw_block_letter(p, text[i], at + scale / 2 + 1, y + scale / 2 + 1, scale, shadow);
        draw_block_letter(p, text[i], at, y, scale, c);
    }
}

static picture english_flag()
{
    picture p(60, 45, navy);
    // The diagonal of 60 x 45 is 75; dividing by it turns the line equations below into distances
    // in pixels.
    double w = p.width, h = p.height, diagonal = std::sqrt(w * w + h * h);
    for (int32_t y = 0; y < p.height; y++) {
        for (int32_t x = 0; x < p.width; x++) {
            // Measured from the middle of the pixel, which keeps the pattern symmetrical.
            double cx = x + 0.5, cy = y + 0.5;
            // Distances from the two diagonals, then from the upright and the bar of the cross.
            double d1 = std::fabs(cx * h - cy * w) / diagonal;
            double d2 = std::fabs((w - cx) * h - cy * w) / diagonal;
            double saltire = std::fmin(d1, d2);
            double cross = std::fmin(std::fabs(cx - w / 2), std::fabs(cy - h / 2));
            uint32_t c = navy;
            // The later tests overwrite the earlier ones, so the order sets what lies on top: the
            // white saltire, its red core, the white edge of the cross, then its red bar. The
            // limits are half widths, so the red bar is 9 pixels wide.
            if (saltire < 4.5)
                c = white;
            if (saltire < 1.5)
                c = red;
            if (cross < 7.5)
                c = white;
            if (cross < 4.5)
                c = red;
            p.set(x, y, c);
        }
    }
    return p;
}

static picture french_flag()
{
    picture p(60, 45, white);
    // The middle 20 columns keep the white background.
    fill_rect(p, 0, 0, 20, 45, blue);
    fill_rect(p, 40, 0, 20, 45, red);
    return p;
}

static picture german_flag()
{
    picture p(60, 45, black);
    // The top 15 rows keep the black background.
    fill_rect(p, 0, 15, 60, 15, red);
    fill_rect(p, 0, 30, 60, 15, yellow);
    return p;
}

// The product name over the sea at dusk, with a carrier on the horizon.
static picture title_picture()
{
    picture p(305, 180);
    constexpr int32_t horizon = 132;
    for (int32_t y = 0; y < p.height; y++) {
        uint32_t c;
        if (y < horizon) {
            // t runs from 0 at the top to 253 in the last sky row and blends each channel in whole
            // numbers, from 0x101850 towards 0x8078C0. No channel passes 0xFF, so none carries
            // into its neighbour.
            uint32_t t = static_cast<uint32_t>(y) * 255 / horizon;
            c = (0x10 + t * 0x70 / 255) << 16 | (0x18 + t * 0x60 / 255) << 8 | (0x50 + t * 0x70 / 255);
        } else {
            uint32_t t = static_cast<uint32_t>(y - horizon) * 255 / (p.height - horizon);
            // The sea darkens downwards from 0x183860. The amounts taken off stay below the
            // starting values, so the unsigned subtraction cannot wrap.
            c = (0x18 - t * 0x10 / 255) << 16 | (0x38 - t * 0x20 / 255) << 8 | (0x60 - t * 0x30 / 255);
            if ((y - horizon) % 7 == 3)
                c += 0x101010;      // swell
        }
        fill_rect(p, 0, y, p.width, 1, c);
    }
    constexpr uint32_t grey = 0x505860;
    fill_rect(p, 196, horizon - 5, 80, 3, grey);        // flight deck
    // The hull reaches two rows below the horizon, so it must be drawn after the sea.
    fill_rect(p, 202, horizon - 2, 68, 4, grey);        // hull
    fill_rect(p, 248, horizon - 13, 8, 8, grey);        // island
    fill_rect(p, 251, horizon - 19, 2, 6, grey);        // mast
    // The text comes after the carrier, so the letters stay whole where the second line meets the
    // mast.
    draw_block_text(p, "SKARN", 16, 9, 0xF0C030, 0x101010);
    draw_block_text(p, "SUPER TARSEL", 96, 3, 0xF0F0F0, 0x101010);
    return p;
}

static picture icon(int32_t size)
{
    picture p(size, size, white);
    fill_rect(p, 1, 1, size - 2, size - 2, navy);
    // Size 32 gives scale 4 and a letter of 20 x 28 at 6, 2; size 16 gives scale 2 and 10 x 14 at
    // 3, 1. A size below 8 would give scale 0 and no letter.
    int32_t scale = size / 8;
    draw_block_letter(p, 'S', (size - 5 * scale) / 2, (size - 7 * scale) / 2, scale, yellow);
    return p;
}

bool write_launcher_pictures(const std::string& folder)
{
    // Paired with launcher_pictures by position, so both must keep the same order. The assertion
    // below compares only the counts.
    const picture pictures[] = {english_flag(), french_flag(), german_flag(), title_picture(), icon(32), icon(16)};
    static_assert(std::size(pictures) == std::size(launcher_pictures));
    bool ok = true;
    for (size_t i = 0; i < std::size(pictures); i++) {
        bmp_layout layout;
        layout.bit_count = launcher_pictures[i].bit_count;
        // The 24-bit title needs no palette and leaves the layout's own untouched.
        if (layout.bit_count == 4)
            layout.palette = sixteen_colours;
        ok = save_file(folder, launcher_pictures[i].name, write_bmp(pictures[i], layout)) && ok;
    }
    return ok;
}

} // namespace datagen
