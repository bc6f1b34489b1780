// tools/datagen/bmp_writer.cpp
#include "tools/datagen/bmp_writer.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>

#include "tools/datagen/bytes.h"

namespace datagen {

// The palette's colours sorted, each with its first index.
using palette_lookup = std::vector<std::pair<uint32_t, uint32_t>>;

// Turns a picture into the bytes of a bitmap file. write_bmp settles the masks and table sizes,
// has the pixel rows encoded by uncompressed_rows or run_length_rows, and only then writes the
// headers, because the file size and the picture size depend on the encoded length. Indexed depths
// find each pixel's colour by binary search in the sorted table made here from the layout's
// palette; 16- and 32-bit pixels are packed through the masks. The layout must be consistent with
// the picture, since a colour missing from the palette ends the program.
static palette_lookup lookup_of(const bmp_layout& layout)
{
    palette_lookup lookup;
    for (size_t i = 0; i < layout.palette.size(); i++)
        lookup.push_back({layout.palette[i], static_cast<uint32_t>(i)});
    // The sort must be stable: a colour listed twice keeps its lower index in front, and that is
    // the entry lower_bound finds.
    std::stable_sort(lookup.begin(), lookup.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return lookup;
}

static uint32_t palette_index(const palette_lookup& lookup, uint32_t colour)
{
    auto it = std::lower_bound(lookup.begin(), lookup.end(), colour,
                               [](const auto& entry, uint32_t c) { return entry.first < c; });
    if (it != lookup.end() && it->first == colour)
        return it->second;
    std::fprintf(stderr, "skarn-datagen: colour %06X is not in the palette\n", colour);
    std::abort();
}

// An 8-bit component cut to the width of its mask and put in place.
static uint32_t place(uint32_t component, uint32_t mask)
{
    // An absent channel adds nothing, and leaving here also avoids a shift by 32, which is what
    // countr_zero gives for 0.
    if (mask == 0)
        return 0;
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    // The mask's set bits must be adjacent, as only their count and lowest place are used. With
    // mask 0x03E0 a level of 0x80 keeps its top five bits, 16, and is shifted up 5 places to
    // 0x0200.
    uint32_t v = bits <= 8 ? component >> (8 - bits) : component << (bits - 8);
    return (v << shift) & mask;
}

static uint32_t pack(const bmp_layout& layout, uint32_t colour)
{
    // The alpha mask is put in whole, so each pixel is fully opaque when there is one.
    return place(colour >> 16 & 0xFF, layout.masks[0]) | place(colour >> 8 & 0xFF, layout.masks[1])
        | place(colour & 0xFF, layout.masks[2]) | layout.masks[3];
}

static std::vector<uint8_t> uncompressed_rows(const picture& p, const bmp_layout& layout)
{
    const palette_lookup lookup = lookup_of(layout);
    byte_writer w;
    for (int32_t row = 0; row < p.height; row++) {
        int32_t y = layout.top_down ? row : p.height - 1 - row;
        size_t start = w.size();
        uint32_t bits = 0, bit_count = 0;
        for (int32_t x = 0; x < p.width; x++) {
            uint32_t c = p.at(x, y);
            switch (layout.bit_count) {
            case 1: case 4:
                // The leftmost pixel ends up in the highest bits: a byte is complete after eight
                // pixels at 1 bit or two at 4 bits.
                bits = bits << layout.bit_count | palette_index(lookup, c);
                bit_count += layout.bit_count;
                if (bit_count == 8) {
                    w.u8(bits);
                    bits = bit_count = 0;
                }
                break;
            case 8: w.u8(palette_index(lookup, c)); break;
            case 16: w.u16le(pack(layout, c)); break;
            case 24: w.u8(c); w.u8(c >> 8); w.u8(c >> 16); break;
            default: w.u32le(pack(layout, c)); break;
            }
        }
        // A row that ends inside a byte is moved to the high end. Ten pixels at 1 bit leave two
        // bits, shifted up by 6.
        if (bit_count)
            w.u8(bits << (8 - bit_count));
        // Rows fill whole 4-byte units: five pixels at 24 bits take 15 bytes and get one zero.
        while ((w.size() - start) % 4)
            w.u8(0);
    }
    return w.data;
}

// Run-length rows from the bottom: runs of one index as (count, index), stretches of three or
// more differing indices as literal runs padded to whole words.
static std::vector<uint8_t> run_length_rows(const picture& p, const bmp_layout& layout)
{
    const palette_lookup lookup = lookup_of(layout);
    bool four = layout.bit_count == 4;
    byte_writer w;
    for (int32_t y = p.height - 1; y >= 0; y--) {
        std::vector<uint32_t> idx(p.width);
        for (int32_t x = 0; x < p.width; x++)
            idx[x] = palette_index(lookup, p.at(x, y));
        auto run_at = [&](int32_t i) {
            int32_t n = 1;
            while (i + n < p.width && idx[i + n] == idx[i] && n < 255)
                n++;
            return n;
        };
        int32_t i = 0;
        while (i < p.width) {
            int32_t run = run_at(i);
            if (run >= 2) {
                w.u8(run);
                w.u8(four ? idx[i] << 4 | idx[i] : idx[i]);
                i += run;
                continue;
            }
            int32_t j = i;
            // The stretch ends where a run of two or more begins, which is then coded as a run.
            // The limit of 254 keeps the count within its byte.
            while (j < p.width && run_at(j) < 2 && j - i < 254)
                j++;
            int32_t n = j - i;
            // After a zero byte the counts 0, 1 and 2 are the format's codes for end of line, end
            // of picture and a move, so one or two lone pixels have to go out as runs of length
            // one.
            if (n < 3) {
                for (int32_t k = i; k < j; k++) {
                    w.u8(1);
                    w.u8(four ? idx[k] << 4 : idx[k]);
                }
            } else {
                w.u8(0);
                w.u8(n);
                size_t bytes = four ? (n + 1) / 2 : n;
                for (size_t b = 0; b < bytes; b++) {
                    if (!four) {
                        w.u8(idx[i + b]);
                        continue;
                    }
                    uint32_t hi = idx[i + 2 * b];
                    // An odd 4-bit stretch has no partner for its last index, so the low half is
                    // zero: five indices make three bytes, and a fourth pads the word.
                    uint32_t lo = i + 2 * static_cast<int32_t>(b) + 1 < j ? idx[i + 2 * b + 1] : 0;
                    w.u8(hi << 4 | lo);
                }
                if (bytes & 1)
                    w.u8(0);
            }
            i = j;
        }
        w.u8(0);
        w.u8(0);    // end of line
    }
    w.u8(0);
    w.u8(1);        // end of picture
    return w.data;
}

std::vector<uint8_t> write_bmp(const picture& p, const bmp_layout& given)
{
    bmp_layout layout = given;
    if (!layout.bitfields && layout.bit_count == 16) {
        layout.masks[0] = 0x7C00, layout.masks[1] = 0x03E0, layout.masks[2] = 0x001F;
    } else if (!layout.bitfields && layout.bit_count == 32) {
        layout.masks[0] = 0xFF0000, layout.masks[1] = 0x00FF00, layout.masks[2] = 0x0000FF;
    }
    bool indexed = layout.bit_count <= 8;
    bool core = layout.header_size == 12;
    size_t entry = core ? 3 : 4;
    // The 40-byte header has no room for masks, so they follow it as three extra words; the longer
    // headers hold them inside.
    size_t masks_after = layout.bitfields && layout.header_size == 40 ? 12 : 0;
    // With a 40-byte header and 256 colours the pixels start at 14 + 40 + 1024 = 1078.
    size_t pixel_offset = 14 + layout.header_size + masks_after + (indexed ? layout.palette.size() * entry : 0);
    std::vector<uint8_t> pixels = layout.run_length ? run_length_rows(p, layout) : uncompressed_rows(p, layout);
    uint32_t compression = layout.run_length ? (layout.bit_count == 8 ? 1 : 2) : layout.bitfields ? 3 : 0;

    byte_writer w;
    w.text("BM");
    w.u32le(static_cast<uint32_t>(pixel_offset + pixels.size()));
    w.u16le(0);
    w.u16le(0);
    w.u32le(static_cast<uint32_t>(pixel_offset));
    w.u32le(layout.header_size);
    if (core) {
        w.u16le(p.width);
        w.u16le(p.height);
        w.u16le(1);
        w.u16le(layout.bit_count);
    } else {
        w.u32le(p.width);
        // A negative height tells readers that the first row stored is the top one.
        w.u32le(layout.top_down ? -p.height : p.height);
        w.u16le(1);
        w.u16le(layout.bit_count);
        w.u32le(compression);
        w.u32le(static_cast<uint32_t>(pixels.size()));
        w.u32le(2835);      // 72 dots an inch
        w.u32le(2835);
        w.u32le(indexed ? static_cast<uint32_t>(layout.palette.size()) : 0);
        w.u32le(0);
    }
    if (layout.header_size >= 108) {
        for (uint32_t m : layout.masks)
            w.u32le(m);
        w.u32le(0x73524742);    // 'sRGB' colour space
        for (int i = 0; i < 9 + 3; i++)
            w.u32le(0);         // end points and gamma, unused with sRGB
    }
    if (layout.header_size == 124) {
        w.u32le(4);             // picture rendering intent
        w.u32le(0);
        w.u32le(0);
        w.u32le(0);
    }
    if (masks_after)
        for (int i = 0; i < 3; i++)
            w.u32le(layout.masks[i]);
    if (indexed) {
        for (uint32_t c : layout.palette) {
            w.u8(c);
            w.u8(c >> 8);
            w.u8(c >> 16);
            if (!core)
                w.u8(0);
        }
    }
    w.bytes(pixels);
    return w.data;
}

} // namespace datagen
