// tools/datagen/samples.cpp
#include "tools/datagen/samples.h"

#include "tools/datagen/bmp_writer.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/iff_writer.h"
#include "tools/datagen/jasc_writer.h"

namespace datagen {

// Writes one small reference picture in many bitmap layouts, as two IFF pictures and as a palette
// file. Depths up to 8 bits draw their colours from a computed palette, deeper ones from a colour
// formula. The header's functions supply every pixel and palette value, so a reader's result can
// be checked against them.
static std::vector<uint32_t> sample_palette(int32_t bit_count)
{
    std::vector<uint32_t> palette(static_cast<size_t>(1) << bit_count);
    for (size_t i = 0; i < palette.size(); i++)
        palette[i] = sample_palette_colour(static_cast<uint32_t>(i));
    return palette;
}

static picture sample_picture(int32_t bit_count)
{
    picture p(sample_width, sample_height);
    // At 8 bits, pixel (4, 2) has index 4 / 3 + 2 * 5 = 11 and colour 0x587FDD; at 1 bit its index
    // is (1 + 2) % 2 = 1.
    for (int32_t y = 0; y < sample_height; y++)
        for (int32_t x = 0; x < sample_width; x++)
            p.set(x, y, bit_count <= 8 ? sample_palette_colour(sample_index(x, y, bit_count)) : sample_colour(x, y));
    return p;
}

bool write_sample_pictures(const std::string& folder)
{
    bool ok = true;
    for (const sample_bmp& s : sample_bmps) {
        bmp_layout layout;
        layout.bit_count = s.bit_count;
        layout.header_size = s.header_size;
        layout.run_length = s.run_length;
        layout.top_down = s.top_down;
        layout.bitfields = s.bitfields;
        for (int i = 0; i < 4; i++)
            layout.masks[i] = s.masks[i];
        // Only these depths get a palette, and it holds every colour their picture uses.
        if (s.bit_count <= 8)
            layout.palette = sample_palette(s.bit_count);
        ok = save_file(folder, sample_path(s.name), write_bmp(sample_picture(s.bit_count), layout)) && ok;
    }

    // One byte per pixel, row by row without padding: 13 * 7 = 91 bytes. The largest index is 34,
    // so the cast loses nothing.
    std::vector<uint8_t> indices;
    for (int32_t y = 0; y < sample_height; y++)
        for (int32_t x = 0; x < sample_width; x++)
            indices.push_back(static_cast<uint8_t>(sample_index(x, y, 8)));
    std::vector<uint32_t> palette = sample_palette(8);
    ok = save_file(folder, sample_path(sample_iff_packed), write_pbm(sample_width, sample_height, indices, palette, true)) && ok;
    ok = save_file(folder, sample_path(sample_iff_raw), write_pbm(sample_width, sample_height, indices, palette, false)) && ok;
    ok = save_file(folder, sample_path(sample_jasc), write_jasc_palette(palette)) && ok;
    return ok;
}

} // namespace datagen
