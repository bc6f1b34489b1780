// tools/datagen/samples.h
// Sample pictures in every bitmap layout the loaders read, one IFF picture and one JASC palette,
// all of one small reference picture whose colours the readers' tests know from here.
#pragma once
#include <cstdint>
#include <string>

namespace datagen {

// Odd sizes, so that rows need padding in every layout.
constexpr int32_t sample_width = 13;
constexpr int32_t sample_height = 7;

// The true-colour reference: red grows to the right, green downwards, blue in stripes.
constexpr uint32_t sample_colour(int32_t x, int32_t y)
{
    uint32_t r = static_cast<uint32_t>(x) * 255 / (sample_width - 1);
    uint32_t g = static_cast<uint32_t>(y) * 255 / (sample_height - 1);
    uint32_t b = (static_cast<uint32_t>(x) * 40 + static_cast<uint32_t>(y) * 90) & 0xFF;
    return r << 16 | g << 8 | b;
}

// The palette reference: index (x / 3 + y) mod the colour count, so that run-length pictures
// have both runs and literal stretches.
constexpr uint32_t sample_index(int32_t x, int32_t y, int32_t bit_count)
{
    uint32_t count = 1u << bit_count;
    return (static_cast<uint32_t>(x) / 3 + static_cast<uint32_t>(y) * (bit_count == 1 ? 1 : 5)) % count;
}
constexpr uint32_t sample_palette_colour(uint32_t i)
{
    return ((i * 53 + 17) & 0xFF) << 16 | ((i * 101 + 40) & 0xFF) << 8 | ((i * 199 + 80) & 0xFF);
}

struct sample_bmp {
    const char* name;       // the game's name of the file
    int32_t bit_count;
    int32_t header_size;
    bool run_length;
    bool top_down;
    bool bitfields;
    uint32_t masks[4];      // of 16- and 32-bit pixels: red, green, blue, alpha
};

inline constexpr sample_bmp sample_bmps[] = {
    {"samples\\bmp1.bmp", 1, 40, false, false, false, {}},
    {"samples\\bmp1core.bmp", 1, 12, false, false, false, {}},
    {"samples\\bmp4.bmp", 4, 40, false, false, false, {}},
    {"samples\\bmp4rle.bmp", 4, 40, true, false, false, {}},
    {"samples\\bmp8.bmp", 8, 40, false, false, false, {}},
    {"samples\\bmp8rle.bmp", 8, 40, true, false, false, {}},
    {"samples\\bmp8core.bmp", 8, 12, false, false, false, {}},
    {"samples\\bmp8top.bmp", 8, 40, false, true, false, {}},
    {"samples\\bmp16.bmp", 16, 40, false, false, false, {0x7C00, 0x03E0, 0x001F, 0}},
    {"samples\\bmp16bf.bmp", 16, 40, false, false, true, {0xF800, 0x07E0, 0x001F, 0}},
    {"samples\\bmp16v4.bmp", 16, 108, false, false, true, {0xF800, 0x07E0, 0x001F, 0}},
    {"samples\\bmp16top.bmp", 16, 124, false, true, true, {0x0F00, 0x00F0, 0x000F, 0xF000}},
    {"samples\\bmp24.bmp", 24, 40, false, false, false, {}},
    {"samples\\bmp24core.bmp", 24, 12, false, false, false, {}},
    {"samples\\bmp24top.bmp", 24, 40, false, true, false, {}},
    {"samples\\bmp24v5.bmp", 24, 124, false, false, false, {}},
    {"samples\\bmp32.bmp", 32, 40, false, false, false, {0xFF0000, 0x00FF00, 0x0000FF, 0}},
    {"samples\\bmp32bf.bmp", 32, 40, false, false, true, {0xFF000000, 0x00FF0000, 0x0000FF00, 0}},
    {"samples\\bmp32v5.bmp", 32, 124, false, false, true, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}},
};

inline constexpr const char* sample_iff_packed = "samples\\picture.lbm";    // ByteRun1 body
inline constexpr const char* sample_iff_raw = "samples\\rawpic.lbm";        // uncompressed body
inline constexpr const char* sample_jasc = "samples\\palette.pal";
// The IFF pictures are the 8-bit palette reference; the JASC palette holds sample_palette_colour.

// The folder path of a game name ("samples\\bmp1.bmp" is samples/bmp1.bmp).
inline std::string sample_path(const char* name)
{
    std::string s(name);
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

bool write_sample_pictures(const std::string& folder);

} // namespace datagen
