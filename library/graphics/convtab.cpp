// library/graphics/convtab.cpp
#include "library/graphics/convtab.h"

#include "library/direct3d/colour.h"
#include "library/graphics/ddraw.h"

namespace skarn {

// These tables depend on the pixel format, so they hold good until the display mode or texture
// format changes and the create functions run again.
uint16_t conv_red[256], conv_green[256], conv_blue[256];
uint16_t tconv_red[64], tconv_green[64], tconv_blue[64];
uint16_t conv_red_tex[256], conv_green_tex[256], conv_blue_tex[256];
uint16_t recoloured_block[65536];
int32_t conv_table1[65536];
int32_t solid_colours[256];
uint8_t colour_intensity[256][256];
uint8_t* colour_intensity_ptr = &colour_intensity[0][0];

static uint16_t low16(uint32_t v) { return static_cast<uint16_t>(v & 0xFFFF); }

static void fill_component_tables(uint16_t* red, uint16_t* green, uint16_t* blue, int32_t bits, bool is_565)
{
    for (uint32_t i = 0; i < 256; i++) {
        if (bits != 16) {
            red[i] = low16(i << 16);
            green[i] = low16(i << 8);
            blue[i] = low16(i);
        } else if (is_565) {
            // The three fields do not overlap, so adding entries composes a pixel: 255 gives
            // 0xF800, 0x07E0 and 0x001F, together 0xFFFF. In the 5-5-5 branch the same values give
            // 0x7C00, 0x03E0 and 0x001F.
            red[i] = low16((i >> 3) << 11);
            green[i] = low16((i >> 2) << 5);
            blue[i] = low16(i >> 3);
        } else {
            red[i] = low16((i >> 3) << 10);
            green[i] = low16((i >> 3) << 5);
            blue[i] = low16(i >> 3);
        }
    }
}

void create_conv_table()
{
    bool is_565 = DDIs16Bit() != 0;
    fill_component_tables(conv_red, conv_green, conv_blue, DDGet_Bpp(), is_565);
    for (uint32_t i = 0; i < 64; i++) {
        tconv_red[i] = low16(i << (is_565 ? 11 : 10));
        tconv_green[i] = low16(i << 5);
        tconv_blue[i] = low16(i);
    }
    // This reads tconv_green, so it has to follow the loop above.
    make_recolour_table(1.0f);
}

void create_tex_conv_table()
{
    // Without a texture device the format is null and the tables fall back to 5-5-5.
    const dd_pixel_format* f = DDGetPF16();
    bool is_565 = f && GetNumSetBits(f->green_mask) == 6;
    fill_component_tables(conv_red_tex, conv_green_tex, conv_blue_tex, 16, is_565);
}

void make_recolour_table(float offset)
{
    bool is_565 = DDIs16Bit() != 0;
    int green_levels = is_565 ? 64 : 32;
    int red_shift = is_565 ? 11 : 10;
    for (int r = 0; r < 32; r++) {
        for (int g = 0; g < green_levels; g++) {
            for (int b = 0; b < 32; b++) {
                // The weights apply to raw fields, not 8-bit components. In 5-6-5, white (31, 63,
                // 31) with offset 1 gives about 54.4, so level 54 and the pixel 0x06C0.
                float d = 0.299f * r + 0.596f * g + 0.212f * b + offset;
                if (d < 0.0f)
                    d = 0.0f;
                // Both clamps keep the index inside the 64 entries of tconv_green whatever the
                // offset.
                if (d > 63.0f)
                    d = 63.0f;
                recoloured_block[(r << red_shift) | (g << 5) | b] = tconv_green[static_cast<int>(d)];
            }
        }
    }
    int32_t bits = DDGet_Bpp();
    // The counter is wider than the pixel: a 16-bit one would wrap before reaching 65536 and loop
    // for ever.
    for (uint32_t p = 0; p < 65536; p++) {
        int32_t red, green, blue;
        split_16bit_colour(p, bits, is_565, &red, &green, &blue);
        conv_table1[p] = (red << 16) | (green << 8) | blue;
    }
}

void initialise_colour_intensity()
{
    for (int j = 0; j < 256; j++)
        for (int i = 0; i < 256; i++)
            colour_intensity[j][i] = static_cast<uint8_t>(j);
}

void initialise_solid_colours()
{
    for (uint32_t i = 0; i < 256; i++)
        solid_colours[i] = static_cast<int32_t>(i * 0x01010101u);
}

static void spread(uint8_t* row, int32_t start, int32_t step)
{
    // The shade sits above 16 fraction bits, so a step of 256 moves one shade per entry and 128
    // one every two. Unsigned arithmetic lets negative steps count down; past either end the shade
    // wraps instead of stopping at 0 or 255.
    uint32_t c = (static_cast<uint32_t>(start) & 0xFF) << 16;
    for (int i = 0; i < 256; i++) {
        row[i] = static_cast<uint8_t>(c >> 16);
        c += static_cast<uint32_t>(step) * 256u;
    }
}

void spread_colour_intensity(int32_t row, int32_t start, int32_t step)
{
    spread(colour_intensity[row & 0xFF], start, step);
}

void my_spread_colour_intensity(int32_t row, int32_t start, int32_t step)
{
    // This form follows colour_intensity_ptr, so it writes the same rows as
    // spread_colour_intensity while the pointer keeps its initial value.
    spread(colour_intensity_ptr + (row & 0xFF) * 256, start, step);
}

} // namespace skarn
