// library/graphics/block.cpp
#include "library/graphics/block.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "library/graphics/convtab.h"
#include "library/graphics/screen.h"

namespace skarn {

// Runs the action on every row: (screen row, source row). Source rows are width units of
// per_pixel source elements plus extra elements apart.
template <typename Source, typename Action>
static void each_row(int32_t y, int32_t height, int32_t x, const Source* source, ptrdiff_t source_step, Action action)
{
    // Each row's address comes from the line table, so screen rows need not be evenly spaced.
    // Nothing is clipped here: y through y + height - 1 must be valid entries. A height of 0 or
    // less draws nothing.
    for (int32_t row = 0; row < height; row++) {
        action(screen_line_start[y + row] + x, source);
        source += source_step;
    }
}

// The source holds three bytes a pixel, in red, green, blue order.
static uint16_t rgb_pixel(const uint8_t* s) { return static_cast<uint16_t>(conv_red[s[0]] + conv_green[s[1]] + conv_blue[s[2]]); }

void set_block(int32_t y, int32_t height, int32_t width, int32_t x, const uint16_t* source, int32_t extra)
{
    // Width has to be 0 or more, since a negative one would become a huge byte count in the cast.
    size_t bytes = static_cast<size_t>(width) * 2;
    each_row(y, height, x, source, width + extra, [=](uint16_t* d, const uint16_t* s) { std::memcpy(d, s, bytes); });
}

void set_recol_block(int32_t y, int32_t height, int32_t width, int32_t x, const uint16_t* source, int32_t extra)
{
    // The whole 16-bit source pixel is the index, so the table must cover each value the source
    // can hold.
    each_row(y, height, x, source, width + extra, [=](uint16_t* d, const uint16_t* s) {
        for (int32_t i = 0; i < width; i++)
            d[i] = recoloured_block[s[i]];
    });
}

static void convert_24bit_row(uint16_t* d, const uint8_t* s, int32_t width)
{
    for (int32_t i = 0; i < width; i++)
        d[i] = rgb_pixel(s + 3 * i);
}

static void convert_masked_24bit_row(uint16_t* d, const uint8_t* s, int32_t width)
{
    for (int32_t i = 0; i < width; i++) {
        const uint8_t* p = s + 3 * i;
        // Pure blue (0, 0, 255) marks a transparent pixel. The test is made on the 24-bit source,
        // before precision is lost, so (0, 0, 254) is still drawn.
        if (p[0] != 0 || p[1] != 0 || p[2] != 255)
            d[i] = rgb_pixel(p);
    }
}

void set_24bit_to_16bit_block(int32_t y, int32_t height, int32_t width, int32_t x, const uint8_t* source,
                              int32_t extra)
{
    // The step is in bytes, with extra counting two-byte units: width 10 and extra 1 put rows 32
    // bytes apart.
    each_row(y, height, x, source, static_cast<ptrdiff_t>(width) * 3 + 2 * extra,
             [=](uint16_t* d, const uint8_t* s) { convert_24bit_row(d, s, width); });
}

// The masked routines take x first and y third, while the unmasked ones take y first and x fourth.
// All are plain int32_t, so a mix-up compiles silently.
void set_masked_24bit_to_16bit_block(int32_t x, int32_t height, int32_t y, int32_t width, const uint8_t* source,
                                     int32_t extra)
{
    each_row(y, height, x, source, static_cast<ptrdiff_t>(width) * 3 + 2 * extra,
             [=](uint16_t* d, const uint8_t* s) { convert_masked_24bit_row(d, s, width); });
}

// The part of a block inside the clip extent (and the screen): where it starts on the screen,
// its size, and how far into the source it starts. Empty when nothing of it is inside.
struct clipped_block {
    int32_t x, y, width, height;
    // In bytes, unlike the other fields, which are in pixels and rows.
    ptrdiff_t source_offset;
};

static bool clip_24bit_block(int32_t x, int32_t y, int32_t width, int32_t height, ptrdiff_t source_step,
                             clipped_block& c)
{
    if (!screen_buffer || width < 1 || height < 1)
        return false;
    // The edges are worked out in 64 bits so that x + width cannot overflow for a block placed far
    // off screen.
    const int64_t x0 = std::max<int64_t>({x, screen_x_min, 0});
    const int64_t y0 = std::max<int64_t>({y, screen_y_min, 0});
    // screen_x_max and screen_y_max are the last drawable positions, hence the + 1 to get an
    // exclusive end. With limits 0 to 639, x = -5 and width 20 leave x0 = 0 and x1 = 15.
    const int64_t x1 = std::min<int64_t>({int64_t{x} + width, int64_t{screen_x_max} + 1, screen_width});
    // max_screen_lines is a further bound on the rows looked up in screen_line_start.
    const int64_t y1 = std::min<int64_t>({int64_t{y} + height, int64_t{screen_y_max} + 1, screen_height,
                                          max_screen_lines});
    if (x0 >= x1 || y0 >= y1)
        return false;
    // The offset skips the rows cut off above and the three-byte pixels cut off at the left: with
    // x = -5, y = -2, a step of 60 and limits starting at 0, it is 2 * 60 + 5 * 3 = 135.
    c = {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
         static_cast<int32_t>(y1 - y0), static_cast<ptrdiff_t>(y0 - y) * source_step + (x0 - x) * 3};
    return true;
}

void set_clipped_24bit_to_16bit_block(int32_t y, int32_t height, int32_t width, int32_t x, const uint8_t* source,
                                      int32_t extra)
{
    // Built from the full width, not the clipped one, because the source rows keep their spacing
    // however much of them is shown.
    const ptrdiff_t step = static_cast<ptrdiff_t>(width) * 3 + 2 * static_cast<ptrdiff_t>(extra);
    clipped_block c;
    if (!clip_24bit_block(x, y, width, height, step, c))
        return;
    each_row(c.y, c.height, c.x, source + c.source_offset, step,
             [=](uint16_t* d, const uint8_t* s) { convert_24bit_row(d, s, c.width); });
}

void set_clipped_masked_24bit_to_16bit_block(int32_t x, int32_t height, int32_t y, int32_t width,
                                             const uint8_t* source, int32_t extra)
{
    const ptrdiff_t step = static_cast<ptrdiff_t>(width) * 3 + 2 * static_cast<ptrdiff_t>(extra);
    clipped_block c;
    if (!clip_24bit_block(x, y, width, height, step, c))
        return;
    each_row(c.y, c.height, c.x, source + c.source_offset, step,
             [=](uint16_t* d, const uint8_t* s) { convert_masked_24bit_row(d, s, c.width); });
}

// A masked row eight pixels at a time: a wholly transparent run is skipped, a wholly opaque one
// copied, and only a run holding both goes pixel by pixel. The canopy's sky and the panel are
// mostly such runs.
static void copy_masked_row(uint16_t* d, const uint16_t* s, int32_t width)
{
    // One in each 16-bit lane, so the product below repeats the transparent pixel four times. In
    // the lane test, subtracting one makes a zero lane borrow and set its top bit, while ~v drops
    // lanes whose top bit was already set. A borrow can disturb a higher lane only when a lower
    // one is zero, so the yes-or-no answer stays exact.
    constexpr uint64_t ones = 0x0001000100010001ull;
    constexpr uint64_t clear = ones * transparent_pixel;
    // Whether any of the four 16-bit lanes of v is 0.
    auto any_zero_lane = [](uint64_t v) { return ((v - ones) & ~v & (ones << 15)) != 0; };
    int32_t i = 0;
    for (; i + 8 <= width; i += 8) {
        uint64_t a, b;
        // Loading through memcpy avoids any alignment demand on the source and keeps within the
        // aliasing rules.
        std::memcpy(&a, s + i, 8);
        std::memcpy(&b, s + i + 4, 8);
        if (a == clear && b == clear)
            continue;
        // The exclusive or turns each transparent pixel into a zero lane, so no zero lane in
        // either half means eight opaque pixels.
        if (!any_zero_lane(a ^ clear) && !any_zero_lane(b ^ clear)) {
            std::memcpy(d + i, s + i, 16);
            continue;
        }
        for (int32_t j = i; j < i + 8; j++)
            if (s[j] != transparent_pixel)
                d[j] = s[j];
    }
    // The remainder after the runs of eight: a width of 19 leaves three pixels for this loop.
    for (; i < width; i++)
        if (s[i] != transparent_pixel)
            d[i] = s[i];
}

void set_masked_cockpit_block(int32_t x, int32_t height, int32_t y, int32_t width, const uint16_t* source,
                              int32_t extra)
{
    each_row(y, height, x, source, width + extra,
             [=](uint16_t* d, const uint16_t* s) { copy_masked_row(d, s, width); });
}

void set_recol_masked_cockpit_block(int32_t x, int32_t height, int32_t y, int32_t width, const uint16_t* source,
                                    int32_t extra)
{
    each_row(y, height, x, source, width + extra, [=](uint16_t* d, const uint16_t* s) {
        // Transparency is judged on the source pixel before recolouring, so an opaque pixel is
        // written even if the table maps it to the transparent value.
        for (int32_t i = 0; i < width; i++)
            if (s[i] != transparent_pixel)
                d[i] = recoloured_block[s[i]];
    });
}

void set_masked_block(int32_t x, int32_t height, int32_t y, int32_t width, const uint8_t* source, int32_t extra)
{
    // The mask has one byte per screen pixel, so width + extra is a byte step here. Non-zero mask
    // bytes blacken the pixel and zero ones leave it.
    each_row(y, height, x, source, width + extra, [=](uint16_t* d, const uint8_t* s) {
        for (int32_t i = 0; i < width; i++)
            if (s[i])
                d[i] = 0;
    });
}

void set_translucent_block(int32_t x, int32_t height, int32_t y, int32_t width, const uint8_t*, int32_t,
                           const uint8_t*)
{
    fill_rgb_block(0, height, y, width, x);
}

void fill_rgb_block(uint16_t colour, int32_t height, int32_t y, int32_t width, int32_t x)
{
    // The first row pixel by pixel, the others as block moves of it.
    uint16_t* first = screen_line_start[y] + x;
    // Row 0 is written without looking at height, so callers must pass a height of at least 1.
    std::fill(first, first + width, colour);
    size_t bytes = static_cast<size_t>(width) * 2;
    for (int32_t row = 1; row < height; row++)
        std::memcpy(screen_line_start[y + row] + x, first, bytes);
}

void fill_block(uint8_t, int32_t height, int32_t y, int32_t width, int32_t x)
{
    fill_rgb_block(0, height, y, width, x);
}

void fill_translucent_block(int32_t width, int32_t height, int32_t y, int32_t x)
{
    for (int32_t row = 0; row < height; row++) {
        uint16_t* p = screen_line_start[y + row] + x;
        for (int32_t i = 0; i < width; i++) {
            // The screen pixel itself is the input, so filling the same area twice applies the
            // effect twice. The table word packs three fields, each of which picks an entry from
            // its own table.
            uint32_t w = static_cast<uint32_t>(conv_table1[p[i]]);
            p[i] = static_cast<uint16_t>(tconv_red[(w >> 17) & 31] | tconv_green[(w >> 9) & 31] | tconv_blue[(w >> 1) & 63]);
        }
    }
}

void get_block(int32_t y, int32_t height, int32_t byte_count, int32_t x, uint8_t* destination,
               int32_t destination_extra)
{
    for (int32_t row = 0; row < height; row++) {
        // byte_count is in bytes but x is in pixels: a count of 20 saves ten pixels. The
        // destination then advances by byte_count plus its own extra bytes.
        std::memcpy(destination, screen_line_start[y + row] + x, static_cast<size_t>(byte_count));
        destination += static_cast<ptrdiff_t>(byte_count) + destination_extra;
    }
}

// ---- Byte routines -----------------------------------------------------------------------------

template <typename Action>
static void each_byte_row(int32_t x, int32_t height, int32_t y, int32_t width, const uint8_t* source, int32_t extra,
                          Action action)
{
    for (int32_t row = 0; row < height; row++) {
        // x is added before the cast, so it still counts 16-bit pixels while width counts bytes: x
        // = 10 starts at byte 20 of the line, and a width of 8 covers four pixels.
        action(reinterpret_cast<uint8_t*>(screen_line_start[y + row] + x), source);
        source += static_cast<ptrdiff_t>(width) + extra;
    }
}

void set_transparent_block(int32_t x, int32_t height, int32_t y, int32_t width, const uint8_t* source,
                           int32_t extra)
{
    // Works the opposite way to the masked copies: zero source bytes mark the screen with 0xFB,
    // and others leave it untouched.
    each_byte_row(x, height, y, width, source, extra, [=](uint8_t* d, const uint8_t* s) {
        for (int32_t i = 0; i < width; i++)
            if (s[i] == 0)
                d[i] = 0xFB;
    });
}

void set_lhs_masked_block(int32_t x, int32_t height, int32_t y, int32_t width, const uint8_t* source,
                          int32_t extra)
{
    each_byte_row(x, height, y, width, source, extra, [=](uint8_t* d, const uint8_t* s) {
        // Copies from the left and stops at the first zero: 5 6 0 7 writes only 5 and 6.
        for (int32_t i = 0; i < width && s[i]; i++)
            d[i] = s[i];
    });
}

void set_rhs_masked_block(int32_t x, int32_t height, int32_t y, int32_t width, const uint8_t* source,
                          int32_t extra)
{
    each_byte_row(x, height, y, width, source, extra, [=](uint8_t* d, const uint8_t* s) {
        // Copies from the right end inwards and stops at the first zero: 5 6 0 7 writes only the
        // 7.
        for (int32_t i = width - 1; i >= 0 && s[i]; i--)
            d[i] = s[i];
    });
}

void set_recoloured_block(int32_t x, int32_t height, int32_t y, int32_t width, const uint8_t* source,
                          int32_t extra, const uint8_t* table)
{
    each_byte_row(x, height, y, width, source, extra, [=](uint8_t* d, const uint8_t* s) {
        // No byte value is transparent here; a 0 in the source is looked up and written like the
        // rest.
        for (int32_t i = 0; i < width; i++)
            d[i] = table[s[i]];
    });
}

void set_translucent_recoloured_block(int32_t x, int32_t height, int32_t y, int32_t width, const uint8_t* source,
                                      int32_t extra, const uint8_t* translucency, const uint8_t* recolour)
{
    each_byte_row(x, height, y, width, source, extra, [=](uint8_t* d, const uint8_t* s) {
        // A zero source byte lets the screen show through, altered by the translucency table;
        // other bytes replace the screen with their recoloured value.
        for (int32_t i = 0; i < width; i++)
            d[i] = s[i] ? recolour[s[i]] : translucency[d[i]];
    });
}

masked_row* initialise_fast_masked_block_table(int32_t row_width, int32_t row_count, const uint8_t* mask,
                                               masked_row* table)
{
    // A null table means one is allocated here with array new, and the caller then has to release
    // it with delete[]. A table passed in must have room for row_count entries. Null comes back
    // only when the allocation fails.
    if (!table) {
        table = new (std::nothrow) masked_row[static_cast<size_t>(std::max(row_count, 1))];
        if (!table)
            return nullptr;
    }
    for (int32_t row = 0; row < row_count; row++) {
        const uint8_t* line = mask + static_cast<ptrdiff_t>(row) * row_width;
        // Finds the span between the outermost non-zero bytes; zeros inside it are kept. For 0 0 5
        // 0 7 0, left ends at 2 and right at 4, giving a length of 3.
        int32_t left = 0, right = row_width - 1;
        while (left < row_width && line[left] == 0)
            left++;
        while (right >= 0 && line[right] == 0)
            right--;
        // An all-zero row ends with left at row_width and right at -1, and is stored as a null,
        // empty span. Other entries point into the mask itself, so the mask must outlive the
        // table.
        table[row] = left > right ? masked_row{nullptr, 0, 0} : masked_row{line + left, left, right - left + 1};
    }
    return table;
}

} // namespace skarn
