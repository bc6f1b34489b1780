// tests/platform/bmp_test.cpp
#include "platform/bmp.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tools/datagen/samples.h"

using platform::bmp_picture;
using platform::decode_bmp;

// Checks the bitmap decoder against several references: the formulas shared with the sample
// generator, SDL's own reader, and pixel lists written out by hand. Sample files are loaded whole
// into byte vectors and then decoded as they are, cut short, patched at fixed offsets or damaged
// at random. The decoder returns null on success and a reason text on refusal, and the tests for
// short and corrupt files also require that a refusal leaves no pixels behind. Pixels are compared
// as 0x00RRGGBB, row by row from the top, with the picture's width as the stride.
static std::vector<uint8_t> read_data_file(const std::string& relative)
{
    // A file that can't be opened gives an empty vector, not an error, so the caller has to check
    // for that.
    std::ifstream in(std::string(SKARN_TEST_DATA) + "/" + relative, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A component as the file stores it under the mask, widened back to eight bits by repeating it.
static uint32_t through_mask(uint32_t c, uint32_t mask)
{
    // An absent channel reads as 0. Without this exit the loop below would step by zero bits and
    // never end.
    if (mask == 0)
        return 0;
    int bits = std::popcount(mask);
    // Nothing is lost in a field of eight bits or more, and a wider one would make the shift below
    // negative.
    if (bits >= 8)
        return c;
    uint32_t v = c >> (8 - bits), out = 0;
    // Lays copies of the field side by side from the top bit down, the last one cut off on the
    // right. With five bits, 183 is stored as 22; 22 << 3 is 176 and 22 >> 2 is 5, giving 181.
    for (int shift = 8 - bits; shift > -bits; shift -= bits)
        out |= shift >= 0 ? v << shift : v >> -shift;
    return out & 0xFF;
}

// Works out the colour from the generator's formulas alone, so an error in reading the file can't
// hide in the expected value.
static uint32_t expected_colour(const datagen::sample_bmp& s, int32_t x, int32_t y)
{
    // Up to eight bits the file holds palette indices, so the colour comes exactly from the
    // palette, with no rounding.
    if (s.bit_count <= 8)
        return datagen::sample_palette_colour(datagen::sample_index(x, y, s.bit_count));
    uint32_t c = datagen::sample_colour(x, y);
    if (s.bit_count == 24)
        return c;
    // The remaining depths lose precision according to their masks, which are ordered red, green,
    // blue.
    return through_mask(c >> 16 & 0xFF, s.masks[0]) << 16 | through_mask(c >> 8 & 0xFF, s.masks[1]) << 8
        | through_mask(c & 0xFF, s.masks[2]);
}

// SDL's own reader, as a second opinion: the picture as 0x00RRGGBB, or empty when it refuses.
static std::vector<uint32_t> sdl_decode(const std::vector<uint8_t>& file, int32_t& w, int32_t& h)
{
    // SDL reads straight from the vector without copying it, so the bytes must stay alive until
    // loading is done.
    SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    // The 1 makes SDL close the stream itself, also when loading fails.
    SDL_Surface* s = SDL_LoadBMP_RW(rw, 1);
    std::vector<uint32_t> out;
    if (!s)
        return out;
    // This format takes four bytes a pixel with the top one unused, which is why the loop divides
    // the pitch by 4 and masks with 0xFFFFFF.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(s);
    if (!c)
        return out;
    // The size is written only on success; after a refusal the caller's values are untouched.
    w = c->w;
    h = c->h;
    for (int y = 0; y < c->h; y++)
        for (int x = 0; x < c->w; x++)
            out.push_back(static_cast<const uint32_t*>(c->pixels)[y * (c->pitch / 4) + x] & 0xFFFFFF);
    SDL_FreeSurface(c);
    return out;
}

TEST(decode_bmp, every_sample_layout_gives_the_reference_colours_and_agrees_with_sdl)
{
    for (const datagen::sample_bmp& s : datagen::sample_bmps) {
        std::vector<uint8_t> file = read_data_file(datagen::sample_path(s.name));
        ASSERT_FALSE(file.empty()) << s.name;
        bmp_picture p;
        const char* error = decode_bmp(file.data(), file.size(), p);
        // The message is streamed only when the assertion fails, so the null of a successful
        // decode is never printed.
        ASSERT_EQ(error, nullptr) << s.name << ": " << error;
        ASSERT_EQ(p.width, datagen::sample_width) << s.name;
        ASSERT_EQ(p.height, datagen::sample_height) << s.name;
        // Mismatches are counted, so a broken layout gives one failure line for the sample and not
        // one for each pixel.
        int wrong = 0;
        for (int32_t y = 0; y < p.height; y++)
            for (int32_t x = 0; x < p.width; x++)
                wrong += p.pixels[y * p.width + x] != expected_colour(s, x, y);
        EXPECT_EQ(wrong, 0) << s.name << " pixels differ from the reference";

        int32_t w = 0, h = 0;
        std::vector<uint32_t> theirs = sdl_decode(file, w, h);
        if (theirs.empty()) {
            ADD_FAILURE() << s.name << ": SDL refused it: " << SDL_GetError();
            // Goes on to the next sample, so one refusal by SDL doesn't hide the results of the
            // others.
            continue;
        }
        EXPECT_EQ(w, p.width);
        EXPECT_EQ(h, p.height);
        // SDL widens narrow fields by scaling, not by repeating bits: allow one level.
        int far = 0;
        // Stops at the shorter picture, since the sizes are compared only afterwards. A five-bit 3
        // shows why one level is allowed: repeating bits gives 24, scaling gives about 24.7.
        for (size_t i = 0; i < theirs.size() && i < p.pixels.size(); i++)
            for (int shift = 0; shift < 24; shift += 8)
                far += std::abs(static_cast<int>(theirs[i] >> shift & 0xFF) - static_cast<int>(p.pixels[i] >> shift & 0xFF)) > 1;
        EXPECT_EQ(theirs.size(), p.pixels.size()) << s.name;
        EXPECT_EQ(far, 0) << s.name << " differs from SDL's reading";
    }
}

TEST(decode_bmp, a_file_cut_short_anywhere_is_refused)
{
    for (const datagen::sample_bmp& s : datagen::sample_bmps) {
        std::vector<uint8_t> file = read_data_file(datagen::sample_path(s.name));
        // A run-length picture is whole once its last row has ended; only its end mark may go.
        size_t whole = s.run_length ? file.size() - 2 : file.size();
        for (size_t n = 0; n < whole; n++) {
            std::vector<uint8_t> cut(file.begin(), file.begin() + n);     // exactly n bytes, for the sanitizer
            bmp_picture p;
            EXPECT_NE(decode_bmp(cut.data(), cut.size(), p), nullptr) << s.name << " cut to " << n;
            EXPECT_TRUE(p.pixels.empty());
        }
    }
}

// Overwrites four bytes in little-endian order. The vector is not grown, so at + 4 must not exceed
// its size.
static void put32(std::vector<uint8_t>& f, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        f[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
static void put16(std::vector<uint8_t>& f, size_t at, uint32_t v)
{
    f[at] = static_cast<uint8_t>(v);
    f[at + 1] = static_cast<uint8_t>(v >> 8);
}

TEST(decode_bmp, refuses_corrupt_headers_with_a_reason)
{
    // Each row breaks one thing in a sample that otherwise decodes, so a refusal can be put down
    // to that change. For example, mask 0x0F0F has a gap between its set bits, and 0x1F0000 lies
    // wholly above bit 15.
    struct {
        const char* sample;
        const char* what;
        void (*corrupt)(std::vector<uint8_t>&);
    } cases[] = {
        {"samples/bmp8.bmp", "not BM", [](std::vector<uint8_t>& f) { f[1] = 'A'; }},
        {"samples/bmp8.bmp", "header size 64", [](std::vector<uint8_t>& f) { put32(f, 14, 64); }},
        {"samples/bmp8.bmp", "header longer than the file", [](std::vector<uint8_t>& f) { put32(f, 14, 124); f.resize(100); }},
        {"samples/bmp8.bmp", "width 0", [](std::vector<uint8_t>& f) { put32(f, 18, 0); }},
        {"samples/bmp8.bmp", "negative width", [](std::vector<uint8_t>& f) { put32(f, 18, static_cast<uint32_t>(-13)); }},
        {"samples/bmp8.bmp", "height 0", [](std::vector<uint8_t>& f) { put32(f, 22, 0); }},
        {"samples/bmp8.bmp", "most negative height", [](std::vector<uint8_t>& f) { put32(f, 22, 0x80000000u); }},
        {"samples/bmp24.bmp", "width beyond the limit", [](std::vector<uint8_t>& f) { put32(f, 18, 1u << 20); }},
        {"samples/bmp24.bmp", "huge height", [](std::vector<uint8_t>& f) { put32(f, 22, 0x7FFFFFFF); }},
        {"samples/bmp8.bmp", "2 bits", [](std::vector<uint8_t>& f) { put16(f, 28, 2); }},
        {"samples/bmp8.bmp", "planes 3", [](std::vector<uint8_t>& f) { put16(f, 26, 3); }},
        {"samples/bmp24.bmp", "RLE8 of 24 bits", [](std::vector<uint8_t>& f) { put32(f, 30, 1); }},
        {"samples/bmp24.bmp", "bit fields of 24 bits", [](std::vector<uint8_t>& f) { put32(f, 30, 3); }},
        {"samples/bmp8.bmp", "compression 9", [](std::vector<uint8_t>& f) { put32(f, 30, 9); }},
        {"samples/bmp16bf.bmp", "split mask", [](std::vector<uint8_t>& f) { put32(f, 54, 0x0F0F); }},
        {"samples/bmp16bf.bmp", "mask past 16 bits", [](std::vector<uint8_t>& f) { put32(f, 54, 0x1F0000); }},
        {"samples/bmp8.bmp", "pixel offset past the end", [](std::vector<uint8_t>& f) { put32(f, 10, 0xFFFFFF00u); }},
        {"samples/bmp8.bmp", "pixel offset near the end", [](std::vector<uint8_t>& f) { put32(f, 10, static_cast<uint32_t>(f.size() - 3)); }},
        {"samples/bmp8rle.bmp", "run-length top-down", [](std::vector<uint8_t>& f) { put32(f, 22, static_cast<uint32_t>(-7)); }},
        {"samples/bmp1core.bmp", "core header of 16 bits", [](std::vector<uint8_t>& f) { put16(f, 24, 16); }},
    };
    for (auto c : cases) {
        std::vector<uint8_t> f = read_data_file(c.sample);
        // Stops on a missing sample, which reads as empty and would be patched outside its bounds.
        ASSERT_GT(f.size(), 30u);
        c.corrupt(f);
        bmp_picture p;
        const char* error = decode_bmp(f.data(), f.size(), p);
        EXPECT_NE(error, nullptr) << c.what;
        EXPECT_TRUE(p.pixels.empty()) << c.what;
    }
    bmp_picture p;
    // A null pointer must be turned down even when the size claims 100 bytes.
    EXPECT_STREQ(decode_bmp(nullptr, 100, p), "not a bitmap file");
}

TEST(decode_bmp, random_damage_never_reads_outside_the_file)
{
    // The fixed seed gives the same damage on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    for (const datagen::sample_bmp& s : datagen::sample_bmps) {
        std::vector<uint8_t> file = read_data_file(datagen::sample_path(s.name));
        for (int round = 0; round < 150; round++) {
            // Starts again from the intact file, so damage doesn't pile up over the rounds.
            std::vector<uint8_t> f = file;
            int changes = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < changes; i++)
                f[random() % f.size()] = static_cast<uint8_t>(random());
            // Also drops 0 to 7 bytes from the end, combining damage with a short file.
            f.resize(f.size() - random() % 8);
            bmp_picture p;
            // Either answer is acceptable, as damage to a pixel or a colour leaves a valid file.
            // Only a success is checked further: its pixel count must match its size.
            if (!decode_bmp(f.data(), f.size(), p)) {
                EXPECT_EQ(p.pixels.size(), static_cast<size_t>(p.width) * p.height) << s.name;
            }
        }
    }
}

// A 4 x 3 run-length picture with an early end of line, a move, a literal run and a run that
// overshoots the right edge.
static std::vector<uint8_t> run_length_file(bool four, const std::vector<uint8_t>& codes)
{
    // File header, info header and 16 palette entries make 118 bytes, zeroed so that fields not
    // set below stay 0.
    std::vector<uint8_t> f(14 + 40 + 16 * 4, 0);
    f[0] = 'B', f[1] = 'M';
    // Must be taken before the codes are appended: at this point the size is exactly where they
    // will begin.
    put32(f, 10, static_cast<uint32_t>(f.size()));
    put32(f, 14, 40);
    put32(f, 18, 4);
    put32(f, 22, 3);
    put16(f, 26, 1);
    put16(f, 28, four ? 4 : 8);
    put32(f, 30, four ? 2 : 1);
    put32(f, 46, 16);
    for (int i = 0; i < 16; i++) {
        f[54 + i * 4] = static_cast<uint8_t>(i * 16);       // blue
        f[54 + i * 4 + 1] = static_cast<uint8_t>(i);        // green
        f[54 + i * 4 + 2] = static_cast<uint8_t>(255 - i);  // red
    }
    f.insert(f.end(), codes.begin(), codes.end());
    put32(f, 2, static_cast<uint32_t>(f.size()));
    return f;
}

// The palette colour written by run_length_file, as the decoder returns it: entry 5 is red 250,
// green 5, blue 80, or 0xFA0550.
static uint32_t entry(uint32_t i) { return (255 - i) << 16 | i << 8 | (i * 16); }

TEST(decode_bmp, run_length_escapes_place_pixels_like_sdl)
{
    // Codes fill the picture from the bottom row up, while the indices are listed from the top.
    // Pixels that no code reaches are expected as index 0. In the second case the 0 after the 9
    // pads the odd literal to an even number of bytes.
    struct {
        bool four;
        std::vector<uint8_t> codes;
        std::vector<uint32_t> indices;   // rows from the top
        bool ask_sdl;                    // SDL has its own answer for runs past the edge
    } cases[] = {
        // Bottom row: 2 x 5, then end of line; middle: move 2 right, then literal 7 8; top: a run
        // of 4.
        {false, {2, 5, 0, 0, 0, 2, 2, 0, 1, 7, 1, 8, 0, 0, 4, 3, 0, 1},
         {3, 3, 3, 3, 0, 0, 7, 8, 5, 5, 0, 0}, true},
        // A run of 9 of which 4 land, a literal of 5 of which 4 land.
        {false, {9, 6, 0, 0, 0, 5, 1, 2, 3, 4, 9, 0, 0, 1},
         {0, 0, 0, 0, 1, 2, 3, 4, 6, 6, 6, 6}, false},
        // 4-bit: a run alternating 1 and 2, an odd literal of three, a move up past a row.
        {true, {4, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 2, 0, 1, 0, 1},
         {0, 0, 0, 0, 3, 4, 5, 0, 1, 2, 1, 2}, true},
    };
    for (auto& c : cases) {
        std::vector<uint8_t> f = run_length_file(c.four, c.codes);
        bmp_picture p;
        ASSERT_EQ(decode_bmp(f.data(), f.size(), p), nullptr);
        std::vector<uint32_t> expected;
        for (uint32_t i : c.indices)
            expected.push_back(entry(i));
        EXPECT_EQ(p.pixels, expected) << (c.four ? "RLE4" : "RLE8");
        int32_t w, h;
        if (c.ask_sdl) {
            EXPECT_EQ(sdl_decode(f, w, h), expected) << (c.four ? "RLE4" : "RLE8");
        }
    }
}

TEST(decode_bmp, keeps_only_the_top_left_part_asked_for_and_refuses_run_length_data_too_short)
{
    for (const char* name : {"samples/bmp24.bmp", "samples/bmp8rle.bmp", "samples/bmp4rle.bmp"}) {
        std::vector<uint8_t> f = read_data_file(name);
        bmp_picture whole, part;
        ASSERT_EQ(decode_bmp(f.data(), f.size(), whole), nullptr) << name;
        // The last two arguments cap width and height. The part is packed to its own width, so the
        // comparison uses a stride of 5 on one side and the full width on the other.
        ASSERT_EQ(decode_bmp(f.data(), f.size(), part, 5, 3), nullptr) << name;
        ASSERT_EQ(part.width, 5) << name;
        ASSERT_EQ(part.height, 3) << name;
        for (int32_t y = 0; y < 3; y++)
            for (int32_t x = 0; x < 5; x++)
                EXPECT_EQ(part.pixels[static_cast<size_t>(y * 5 + x)], whole.pixels[static_cast<size_t>(y * whole.width + x)])
                    << name << " at " << x << ", " << y;
    }
    // Eight bytes of runs can write 8 x 128 pixels at the most.
    std::vector<uint8_t> fits = run_length_file(false, {255, 1, 255, 1, 255, 1, 0, 1});
    // 1024 x 1 is exactly the limit. The runs write only 765 pixels, yet the file is accepted: the
    // test is on what the data could hold, not on what it fills.
    put32(fits, 18, 1024);
    put32(fits, 22, 1);
    bmp_picture p;
    EXPECT_EQ(decode_bmp(fits.data(), fits.size(), p), nullptr);
    // Two rows need 2048 pixels, twice the limit.
    put32(fits, 22, 2);
    EXPECT_STREQ(decode_bmp(fits.data(), fits.size(), p), "run-length data too short for the picture's size");
    // The same picture object held 1024 pixels from the success before, so this shows that a
    // refusal clears old contents.
    EXPECT_TRUE(p.pixels.empty());
}
