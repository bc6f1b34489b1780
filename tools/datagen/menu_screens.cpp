// tools/datagen/menu_screens.cpp
#include "tools/datagen/menu_screens.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "library/graphics/font.h"
#include "tools/datagen/bmp_writer.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/iff_writer.h"
#include "tools/datagen/art.h"
#include "tools/datagen/menu_art.h"
#include "tools/datagen/picture.h"

namespace datagen {

// Glyph rows of five columns, bit 4 the leftmost, for the codes the built-in font leaves empty.
struct small_glyph {
    int32_t code;
    uint8_t rows[9];
};
static constexpr small_glyph extra_glyphs[] = {
    {1, {0x00, 0x00, 0x00, 0x01, 0x02, 0x14, 0x08, 0x00, 0x00}},   // small tick
    {2, {0x00, 0x00, 0x01, 0x01, 0x02, 0x12, 0x14, 0x08, 0x00}},   // tick
    {3, {0x00, 0x01, 0x03, 0x03, 0x06, 0x16, 0x1C, 0x08, 0x00}},   // heavy tick
    {4, {0x04, 0x0E, 0x15, 0x04, 0x04, 0x04, 0x04, 0x00, 0x00}},   // up
    {5, {0x04, 0x04, 0x04, 0x04, 0x15, 0x0E, 0x04, 0x00, 0x00}},   // down
    {6, {0x00, 0x04, 0x08, 0x1F, 0x08, 0x04, 0x00, 0x00, 0x00}},   // left
    {7, {0x00, 0x04, 0x02, 0x1F, 0x02, 0x04, 0x00, 0x00, 0x00}},   // right
    {8, {0x04, 0x0E, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},   // up, solid
    {9, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F, 0x0E, 0x04}},   // down, solid
    {10, {0x02, 0x06, 0x0E, 0x1E, 0x0E, 0x06, 0x02, 0x00, 0x00}},  // left, solid
    {11, {0x08, 0x0C, 0x0E, 0x0F, 0x0E, 0x0C, 0x08, 0x00, 0x00}},  // right, solid
    {12, {0x04, 0x0E, 0x15, 0x04, 0x15, 0x0E, 0x04, 0x00, 0x00}},  // up and down
    {13, {0x00, 0x04, 0x0A, 0x1F, 0x0A, 0x04, 0x00, 0x00, 0x00}},  // left and right
    {14, {0x1E, 0x18, 0x14, 0x12, 0x01, 0x00, 0x00, 0x00, 0x00}},  // up left
    {15, {0x0F, 0x03, 0x05, 0x09, 0x10, 0x00, 0x00, 0x00, 0x00}},  // up right
    {16, {0x00, 0x00, 0x01, 0x12, 0x14, 0x18, 0x1E, 0x00, 0x00}},  // down left
    {17, {0x00, 0x00, 0x10, 0x09, 0x05, 0x03, 0x0F, 0x00, 0x00}},  // down right
    {18, {0x04, 0x0E, 0x1F, 0x04, 0x1F, 0x0E, 0x04, 0x00, 0x00}},  // up and down, solid
};

// The nine rows of a glyph with bit 4 as the leftmost of five columns; false when it has none.
static bool glyph_rows(int32_t code, uint8_t rows[9])
{
    // The extra glyphs are looked up first and so win over the font for their codes.
    for (const small_glyph& g : extra_glyphs) {
        if (g.code == code) {
            std::memcpy(rows, g.rows, 9);
            return true;
        }
    }
    // Returning before rows is written means callers must not use it after false.
    if (code < 32 || code >= skarn::characters_5x9)
        return false;
    // The font keeps its five columns in the top bits of a byte; the shift brings bit 7 down to
    // bit 4, so 0xF8 becomes 0x1F.
    for (int32_t r = 0; r < 9; r++)
        rows[r] = static_cast<uint8_t>(skarn::character_cells_5x9[static_cast<size_t>(code) * 9 + r] >> 3);
    return true;
}

// Drops points outside the picture, so text and buttons may run over an edge.
static void set_inside(picture& p, int32_t x, int32_t y, uint32_t colour)
{
    if (x >= 0 && y >= 0 && x < p.width && y < p.height)
        p.set(x, y, colour);
}

// Text in the built-in 5 x 9 letters, each cell scale pixels square, advancing 6 cells.
void draw_text(picture& p, const char* text, int32_t x, int32_t y, int32_t scale, uint32_t colour)
{
    // The step is part of the loop header, so a code without a glyph still takes up its 6 cells
    // and leaves a blank.
    for (const char* c = text; *c; c++, x += 6 * scale) {
        uint8_t rows[9];
        // The cast makes codes above 127 positive, as glyph_rows expects.
        if (!glyph_rows(static_cast<uint8_t>(*c), rows))
            continue;
        for (int32_t r = 0; r < 9; r++)
            for (int32_t col = 0; col < 5; col++)
                if (rows[r] & (0x10 >> col))
                    for (int32_t dy = 0; dy < scale; dy++)
                        for (int32_t dx = 0; dx < scale; dx++)
                            set_inside(p, x + col * scale + dx, y + r * scale + dy, colour);
    }
}

int32_t text_width(const char* text, int32_t scale)
{
    // The last letter's empty sixth column isn't counted: LOADING at scale 3 is 7 * 18 - 3 = 123
    // pixels. An empty text gives -scale.
    return static_cast<int32_t>(std::strlen(text)) * 6 * scale - scale;
}

// The distinct colours of the picture, as an 8-bit picture's palette and indexes.
static bmp_layout palette_layout(const picture& p, bool run_length)
{
    bmp_layout layout;
    layout.bit_count = 8;
    layout.run_length = run_length;
    // Colours are listed in the order they first appear. The search goes through the whole list
    // for each pixel, which suits pictures of few colours; there must be at most 256 for 8-bit
    // indexes.
    for (uint32_t c : p.pixels)
        if (std::find(layout.palette.begin(), layout.palette.end(), c) == layout.palette.end())
            layout.palette.push_back(c);
    return layout;
}

static bool save_lbm(const std::string& folder, const std::string& name, const picture& p)
{
    bmp_layout layout = palette_layout(p, false);
    std::vector<uint8_t> indices;
    indices.reserve(p.pixels.size());
    // An index is the colour's place in the palette. Each is found, as the palette was built from
    // these same pixels.
    for (uint32_t c : p.pixels)
        indices.push_back(static_cast<uint8_t>(
            std::find(layout.palette.begin(), layout.palette.end(), c) - layout.palette.begin()));
    // Fills the palette up to 256 entries with black; the indexes above are not affected, since
    // the new entries come after the used ones.
    layout.palette.resize(256, 0);
    return save_file(folder, name, write_pbm(p.width, p.height, indices, layout.palette, true));
}

static bool is_lbm(const std::string& name)
{
    // The length test asks for at least one letter before the ending. Endings are compared with
    // case.
    return name.size() > 4 && (name.ends_with(".lbm") || name.ends_with(".bbm"));
}

// The presentable pictures are cut to the 256 colours of their palette first; none of their
// colours reads as the see-through blue.
static bool save_picture(const std::string& folder, const std::string& name, const picture& p)
{
    if (presentable_art()) {
        quantised_picture q = quantise(p, {menu_picture_key});
        // The file's ending picks the format, so the caller just passes the name; LBM palettes are
        // filled up to 256 entries first.
        if (is_lbm(name)) {
            q.palette.resize(256, 0);
            return save_file(folder, name, write_pbm(p.width, p.height, q.indices, q.palette, true));
        }
        bmp_layout layout;
        layout.bit_count = 8;
        layout.run_length = true;
        layout.palette = q.palette;
        return save_file(folder, name, write_bmp(q.pixels, layout));
    }
    // The plain pictures skip quantising and keep their exact colours.
    if (is_lbm(name))
        return save_lbm(folder, name, p);
    return save_file(folder, name, write_bmp(p, palette_layout(p, true)));
}

// Declared early because paint_button calls it and it is defined further down.
static picture button_picture(const menu_button_picture& b);

// Returns a pointer into the fixed table, or null when no button has this name.
static const menu_button_picture* button_named(const char* name)
{
    for (const menu_button_picture& b : menu_button_pictures)
        if (std::strcmp(b.name, name) == 0)
            return &b;
    return nullptr;
}

// Draws the plain form of a button into a screen. An unknown name is passed over, and parts
// outside the picture are cut off on all sides.
static void paint_button(picture& p, const char* name, int32_t x, int32_t y)
{
    const menu_button_picture* b = button_named(name);
    if (!b)
        return;
    picture button = button_picture(*b);
    for (int32_t row = 0; row < button.height; row++)
        for (int32_t column = 0; column < button.width; column++)
            set_inside(p, x + column, y + row, button.at(column, row));
}

static bool write_screen(const std::string& folder, const menu_screen_picture& s)
{
    // The presentable form is painted whole by menu_screen_art; the rest of this method builds the
    // plain one, a single colour with its file name in the corner.
    if (presentable_art())
        return save_picture(folder, std::string("menuscrn/") + s.name, menu_screen_art(s));
    picture p(menu_picture_width, menu_picture_height, s.colour);
    draw_text(p, s.name, 8, 8, 2, menu_caption_colour);
    for (const menu_caption& c : s.captions) {
        if (!c.text)
            continue;
        draw_text(p, c.text, c.x, c.y + caption_dy, 2, menu_caption_colour);
        // Captions in the caption_x column are menu lines with a lamp, which goes at the left edge
        // of the same row.
        if (c.x == caption_x)
            paint_button(p, "Butt_IN.bmp", 0, c.y);
    }
    for (int32_t i = 0; i < max_painted_buttons; i++)
        if (s.buttons[i].picture)
            paint_button(p, s.buttons[i].picture, s.buttons[i].x, s.buttons[i].y);
    return save_picture(folder, std::string("menuscrn/") + s.name, p);
}

static uint32_t lighter(uint32_t c)
{
    uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    // Moves each channel halfway to 255: 0x40 becomes (64 + 255) / 2 = 159, or 0x9F. No channel
    // can run into its neighbour.
    return ((r + 255) / 2) << 16 | ((g + 255) / 2) << 8 | (b + 255) / 2;
}

// A bevelled field; the arrows get their arrow, the others their name where it fits.
static picture button_picture(const menu_button_picture& b)
{
    picture p(b.width, b.height, b.colour);
    uint32_t edge = lighter(b.colour);
    for (int32_t x = 0; x < b.width; x++) {
        p.set(x, 0, edge);
        p.set(x, b.height - 1, 0);
    }
    // Drawn after the rows, so the columns own the corners: upper right is black and lower left is
    // light.
    for (int32_t y = 0; y < b.height; y++) {
        p.set(0, y, edge);
        p.set(b.width - 1, y, 0);
    }
    std::string name = b.name;
    std::string label = name.substr(0, name.find('.'));
    // Black ink as soon as one channel is 128 or more, white on darker colours.
    uint32_t ink = (b.colour & 0x808080) ? 0x000000 : 0xFFFFFF;
    if (name.starts_with("SbutU") || name.starts_with("SbutD")) {
        // The prefix test guarantees that name[4] exists. Codes 8 and 9 are the solid up and down
        // arrows of extra_glyphs.
        const char arrow[2] = {static_cast<char>(name[4] == 'U' ? 8 : 9), 0};
        draw_text(p, arrow, (b.width - 9) / 2, 2, 2, ink);
    } else if (text_width(label.c_str(), 1) <= b.width - 4) {
        // The label is drawn when it leaves at least 4 pixels of the width free; otherwise the
        // field stays blank.
        draw_text(p, label.c_str(), (b.width - text_width(label.c_str(), 1)) / 2, (b.height - 9) / 2, 1, ink);
    }
    return p;
}

static bool write_button(const std::string& folder, const menu_button_picture& b)
{
    return save_picture(folder, std::string("menuscrn/") + b.name,
                        presentable_art() ? menu_button_art(b) : button_picture(b));
}

// Each glyph's five columns doubled into columns 1 to 10 of its square, rows as they are.
static bool write_font_picture(const std::string& folder)
{
    // 32 glyphs to a row at a pitch of 17 take 544 pixels of the width, and eight rows take 136 of
    // the height.
    constexpr int32_t w = 640, h = 480, pitch = 17;
    std::vector<uint8_t> indices(static_cast<size_t>(w) * h, 0);
    // Doesn't check its place. Glyphs and shadows stay within 12 columns and 10 rows of their
    // square, so they remain inside the picture.
    auto at = [&](int32_t x, int32_t y) -> uint8_t& { return indices[static_cast<size_t>(y) * w + x]; };
    for (int32_t code = 0; code < 256; code++) {
        uint8_t rows[9];
        if (!glyph_rows(code, rows))
            continue;
        // Code 65 is in column 1 of row 2, so its square starts at 17, 34.
        int32_t left = pitch * (code % 32), top = pitch * (code / 32);
        for (int32_t r = 0; r < 9; r++)
            for (int32_t col = 0; col < 5; col++)
                if (rows[r] & (0x10 >> col))
                    for (int32_t x = left + 1 + 2 * col; x <= left + 2 + 2 * col; x++) {
                        // Rows are drawn downwards and ink is set without a test, so it replaces a
                        // shadow left by the row above.
                        at(x, top + r) = font_ink_value;
                        if (at(x + 1, top + r + 1) != font_ink_value)
                            at(x + 1, top + r + 1) = font_shadow_value;
                    }
    }
    // Unused entries stay black, index 0 among them, which is the background.
    std::vector<uint32_t> palette(256, 0);
    palette[font_shadow_value] = 0x404040;
    palette[font_ink_value] = 0xFFFFFF;
    return save_file(folder, menu_font_file, write_pbm(w, h, indices, palette, true));
}

// The loading picture: its name, a caption and an empty frame around where the dots go.
static bool write_loading_pictures(const std::string& folder)
{
    if (presentable_art()) {
        bool ok = save_picture(folder, "menuscrn/loading.bmp", loading_picture_art());
        for (int32_t i = 0; i < 6; i++) {
            char name[32];
            std::snprintf(name, sizeof name, "menuscrn/dot%02d.bmp", static_cast<int>(i));
            // The dot is saved before ok is looked at, so a failure doesn't keep the other files
            // from being written.
            ok = save_picture(folder, name, loading_dot_art(i)) && ok;
        }
        return ok;
    }
    picture p(loading_picture_width, loading_picture_height, loading_picture_colour);
    const char* caption = "LOADING";
    draw_text(p, caption, (loading_picture_width - text_width(caption, 3)) / 2, 200, 3, menu_caption_colour);
    // The frame leaves one empty pixel all round a dot placed at 380, 49: its left line is at 378
    // and its top line at 47.
    for (int32_t x = 378; x < 380 + loading_dot_width + 2; x++) {
        p.set(x, 47, menu_caption_colour);
        p.set(x, 49 + loading_dot_height + 1, menu_caption_colour);
    }
    for (int32_t y = 47; y < 49 + loading_dot_height + 2; y++) {
        p.set(378, y, menu_caption_colour);
        p.set(380 + loading_dot_width + 1, y, menu_caption_colour);
    }
    bool ok = save_picture(folder, "menuscrn/loading.bmp", p);
    for (int32_t i = 0; i < 6; i++) {
        picture dot(loading_dot_width, loading_dot_height, loading_dot_colours[i]);
        char name[32];
        std::snprintf(name, sizeof name, "menuscrn/dot%02d.bmp", static_cast<int>(i));
        ok = save_picture(folder, name, dot) && ok;
    }
    return ok;
}

// The start-up's picture with its caption, and the globe's 20 pictures.
static bool write_start_up_pictures(const std::string& folder)
{
    if (presentable_art()) {
        bool ok = save_picture(folder, "menuscrn/ql.bmp", start_up_picture_art());
        for (int32_t frame = 0; frame < 20; frame++) {
            char name[40];
            std::snprintf(name, sizeof name, "menuscrn/globe/%02d.bmp", static_cast<int>(frame));
            // Goes straight to write_bmp, past save_picture, so the globe's colours are not cut to
            // a palette there.
            ok = save_file(folder, name, write_bmp(globe_picture_art(frame), bmp_layout{})) && ok;
        }
        return ok;
    }
    picture p(start_up_picture_width, start_up_picture_height, start_up_picture_colour);
    const char* caption = "SKARN";
    draw_text(p, caption, (start_up_picture_width - text_width(caption, 6)) / 2, 260, 6, menu_caption_colour);
    const char* loading = "LOADING";
    draw_text(p, loading, (start_up_picture_width - text_width(loading, 2)) / 2, 340, 2, menu_caption_colour);
    bool ok = save_picture(folder, "menuscrn/ql.bmp", p);
    constexpr int32_t cx = globe_picture_width / 2, cy = globe_picture_height / 2, radius = 22;
    for (int32_t frame = 0; frame < 20; frame++) {
        picture g(globe_picture_width, globe_picture_height, globe_transparent);
        for (int32_t y = 0; y < g.height; y++)
            for (int32_t x = 0; x < g.width; x++) {
                int32_t dx = x - cx, dy = y - cy;
                // Points outside the circle keep the see-through colour, with a hard edge.
                if (dx * dx + dy * dy > radius * radius)
                    continue;
                // Frame 0 is all sea, as the presentable globe's first frame is a plain ball.
                if (frame == 0) {
                    g.set(x, y, globe_sea_colour);
                    continue;
                }
                // Land: two bands of longitude that move one nineteenth of the way round per frame.
                int32_t longitude = ((dx + radius) * 2 + frame * 5) % 38;
                // The bands are 9 and 6 units wide out of 38; the first stops short of the top and
                // the second short of the bottom, so they can be told apart.
                if ((longitude < 9 && dy > -12) || (longitude >= 20 && longitude < 26 && dy < 8))
                    g.set(x, y, globe_land_colour);
            }
        char number[4];
        std::snprintf(number, sizeof number, "%02d", static_cast<int>(frame));
        // The frame number stands in the lower left for frame 0 and in the lower right for the
        // others.
        int32_t nx = frame == 0 ? 1 : globe_picture_width - 12, ny = globe_picture_height - 10;
        // A black box one pixel larger than the digits at the left and top keeps them readable
        // over sea and land; its right side is cut at the picture's edge.
        for (int32_t y = ny - 1; y < globe_picture_height; y++)
            for (int32_t x = nx - 1; x < nx + 12 && x < globe_picture_width; x++)
                g.set(x, y, 0x000000);
        draw_text(g, number, nx, ny, 1, menu_caption_colour);
        char name[40];
        std::snprintf(name, sizeof name, "menuscrn/globe/%02d.bmp", static_cast<int>(frame));
        ok = save_file(folder, name, write_bmp(g, bmp_layout{})) && ok;
    }
    return ok;
}

// Writes all the menu pictures and the font picture. Each call stands before its && ok, so all are
// tried, and the result is true when none failed.
bool write_menu_screens(const std::string& folder)
{
    bool ok = write_loading_pictures(folder);
    ok = write_start_up_pictures(folder) && ok;
    for (const menu_screen_picture& s : menu_screen_pictures)
        ok = write_screen(folder, s) && ok;
    for (const menu_button_picture& b : menu_button_pictures)
        ok = write_button(folder, b) && ok;
    return write_font_picture(folder) && ok;
}

} // namespace datagen
