// tests/library/graphics/loadgfx_test.cpp
#include "library/graphics/loadgfx.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/debug/debug.h"
#include "library/os/file.h"
#include "platform/files.h"
#include "tests/support/display_setup.h"
#include "tests/support/file_tree.h"
#include "tools/datagen/samples.h"

using namespace skarn;
using namespace std::string_literals;

// Fixtures of the test in a user folder; the generated data folder behind it.
struct pictures : testing::Test {
    file_tree user;
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "fast");   // the child works in this same tree
        platform::set_user_folder(user.root.c_str());
        register_read_only_path(SKARN_TEST_DATA);
    }
};

static std::string be16(uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
// The low half needs no mask, because the casts to char in be16 drop the higher bits: 0x01020304
// comes out as the bytes 1, 2, 3, 4.
static std::string be32(uint32_t v) { return be16(v >> 16) + be16(v); }
static std::string chunk(const std::string& id, const std::string& data)
{
    // The length counts the data alone, not the zero byte that pads an odd chunk: "odd" has length
    // 3 and takes 4 + 4 + 3 + 1 = 12 bytes.
    return id + be32(static_cast<uint32_t>(data.size())) + data + (data.size() & 1 ? std::string(1, '\0') : "");
}
static std::string bmhd(uint32_t w, uint32_t h, bool compressed)
{
    // The header data is 2 + 2 + 6 + 1 + 9 = 20 bytes, with the compression byte at offset 10 and
    // zeros in the fields these tests do not vary.
    return chunk("BMHD", be16(w) + be16(h) + std::string(6, '\0') + std::string(1, compressed ? 1 : 0)
                             + std::string(9, '\0'));
}
// The FORM length includes the four bytes of "PBM ", hence the 4 added to the chunks.
static std::string form(const std::string& chunks) { return "FORM" + be32(static_cast<uint32_t>(4 + chunks.size())) + "PBM " + chunks; }
static std::string pbm(uint32_t w, uint32_t h, bool compressed, const std::string& body)
{
    // The odd-sized ANNO chunk between header and body makes the reader step over a chunk it does
    // not use, together with its pad byte; missing the pad would put it one byte off for BODY.
    return form(bmhd(w, h, compressed) + chunk("ANNO", "odd") + chunk("BODY", body));
}

TEST_F(pictures, a_picture_seven_wide_reads_eight_bytes_a_row_and_writes_seven)
{
    user.write("seven.lbm", pbm(7, 2, false, "\1\2\3\4\5\6\7\xEE" "\x11\x12\x13\x14\x15\x16\x17\xEE"));
    // Rows in the file are padded to an even length, so 7 pixels take 8 bytes and each 0xEE must
    // be dropped. The two spare bytes at the end would show a write past the 14 pixels.
    std::vector<uint8_t> buffer(16, 0xAA);
    // The capitals against the lower-case name of the written file require a lookup that ignores
    // case.
    load_graphics("SEVEN.LBM", buffer.data(), 7, 2, 0, nullptr);
    std::vector<uint8_t> expected = {1, 2, 3, 4, 5, 6, 7, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0xAA, 0xAA};
    EXPECT_EQ(buffer, expected);
}

TEST_F(pictures, byte_run_controls_repeat_and_copy)
{
    // 0xFE 0x11 repeats 0x11 three times; 0x01 copies the next two bytes; the pad byte is not written.
    user.write("run.lbm", pbm(5, 1, true, "\xFE\x11\x01\x22\x33"));
    // A control byte n is signed: 0xFE is -2 and repeats 1 - n = 3 times, while 0x01 copies n + 1
    // = 2 bytes.
    uint8_t* buffer = nullptr;
    int32_t w = 0, h = 0;
    ASSERT_EQ(load_and_allocate_graphics("run.lbm", &buffer, &w, &h, 0, nullptr), 1);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 5), (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x22, 0x33}));
    // The loader allocates the buffer and hands it over, to be released with std::free.
    std::free(buffer);
}

TEST_F(pictures, a_width_limit_keeps_the_first_pixels_of_every_row)
{
    std::string rows;
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 10; x++)
            rows += static_cast<char>(y * 16 + x);
    // The same rows packed: one literal run per row.
    std::string packed;
    for (int y = 0; y < 3; y++)
        packed += '\x09' + rows.substr(y * 10, 10);
    for (bool compressed : {false, true}) {
        user.write("wide.lbm", pbm(10, 3, compressed, compressed ? packed : rows));
        std::vector<uint8_t> buffer(6 * 3, 0xAA);   // rows of 4 pixels and 2 of modulo
        uint8_t* p = buffer.data();
        int32_t w = 0, h = 0;
        ASSERT_EQ(load_lbm_graphics("wide.lbm", &p, 4, 3, 2, nullptr, &w, &h), 1);
        EXPECT_EQ(w, 10);
        EXPECT_EQ(h, 3);
        std::vector<uint8_t> expected = {0, 1, 2, 3, 0xAA, 0xAA, 16, 17, 18, 19, 0xAA, 0xAA, 32, 33, 34, 35, 0xAA, 0xAA};
        EXPECT_EQ(buffer, expected) << (compressed ? "packed" : "raw");
    }
}

TEST_F(pictures, a_limit_beyond_the_picture_and_a_short_body_write_only_what_there_is)
{
    // Two rows promised, one and a half delivered; the limits are larger than the picture.
    for (bool compressed : {false, true}) {
        // 0x03 copies four bytes and 0xFF, which is -1, repeats 5 twice: one full row and half the
        // next. The raw body likewise stops half way through the second row, after 5 and 6.
        user.write("short.lbm", pbm(4, 2, compressed, compressed ? std::string("\x03\1\2\3\4\xFF\5") : "\1\2\3\4\5\6"));
        std::vector<uint8_t> buffer(6 * 3, 0xAA);
        load_graphics("short.lbm", buffer.data(), 6, 3, 0, nullptr);
        std::vector<uint8_t> expected(18, 0xAA);
        for (int i = 0; i < 4; i++)
            expected[i] = static_cast<uint8_t>(i + 1);
        // The packed half row is written as far as it goes, at index 6 because rows are 6 apart
        // here, not 4. The raw half row is not written at all.
        if (compressed)
            expected[6] = expected[7] = 5;
        EXPECT_EQ(buffer, expected) << (compressed ? "packed" : "raw");
    }
}

TEST_F(pictures, generated_iff_pictures_give_the_reference_indices_and_palette)
{
    for (const char* name : {datagen::sample_iff_packed, datagen::sample_iff_raw}) {
        uint8_t palette[768] = {};
        uint8_t* buffer = nullptr;
        int32_t w = 0, h = 0;
        ASSERT_EQ(load_and_allocate_graphics(name, &buffer, &w, &h, 0, palette), 1) << name;
        ASSERT_EQ(w, datagen::sample_width);
        ASSERT_EQ(h, datagen::sample_height);
        int wrong = 0;
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++)
                wrong += buffer[y * w + x] != datagen::sample_index(x, y, 8);
        EXPECT_EQ(wrong, 0) << name;
        // Colours are 0xRRGGBB and the palette has three bytes for each, so colour 200 starts at
        // 200 * 3 = 600.
        uint32_t c = datagen::sample_palette_colour(200);
        EXPECT_EQ(palette[600], c >> 16);
        EXPECT_EQ(palette[601], (c >> 8) & 0xFF);
        EXPECT_EQ(palette[602], c & 0xFF);
        std::free(buffer);
    }
}

TEST_F(pictures, the_16bit_reader_writes_the_table_entry_of_each_index)
{
    // The s suffix keeps the zero bytes in the literal. The first row unpacks in two runs: 0x02
    // copies the indices 0, 1, 2 and 0x00 copies one pad byte; 0xFE then repeats 7 three times for
    // the second row.
    user.write("tab.lbm", pbm(3, 2, true, "\x02\0\1\2\0\0\xFE\7"s));
    uint16_t table[256];
    for (int i = 0; i < 256; i++)
        table[i] = static_cast<uint16_t>(0x1000 + i);
    std::vector<uint16_t> buffer(6, 0);
    load_8bit_to_16bit_graphics("tab.lbm", buffer.data(), 3, 2, 0, table);
    EXPECT_EQ(buffer, (std::vector<uint16_t>{0x1000, 0x1001, 0x1002, 0x1007, 0x1007, 0x1007}));
    uint16_t* fresh = nullptr;
    int32_t w, h;
    // Limits of 0 take the whole picture, and the modulo of 5 has no effect when the reader
    // allocates the buffer itself.
    ASSERT_EQ(load_16bit_lbm_graphics("tab.lbm", &fresh, 0, 0, 5, table, &w, &h), 1);
    EXPECT_EQ(std::vector<uint16_t>(fresh, fresh + 6), buffer) << "a fresh buffer is packed";
    std::free(fresh);
}

TEST_F(pictures, nothing_to_load_returns_0)
{
    // A header without a BODY counts as a file with no picture in it, so the reader returns 0
    // where a damaged file would be fatal.
    user.write("nobody.lbm", form(bmhd(4, 4, false)));
    uint8_t* buffer = nullptr;
    int32_t w = 0, h = 0;
    EXPECT_EQ(load_lbm_graphics("nobody.lbm", &buffer, 0, 0, 0, nullptr, &w, &h), 0);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(w, 4) << "the size is reported all the same";
    EXPECT_EQ(load_lbm_graphics("nobody.lbm", nullptr, 0, 0, 0, nullptr, &w, &h), 0);
    EXPECT_EQ(load_lbm_graphics(nullptr, &buffer, 0, 0, 0, nullptr, &w, &h), 0);
}

TEST_F(pictures, missing_malformed_and_cut_iff_files_are_fatal)
{
    // Cutting this at 20 leaves the 12 bytes of the FORM header and the id and length of BMHD,
    // with none of its data; dropping one byte leaves BODY with 7 of its 8. The last three cases
    // give a BODY length beyond the file, a BMHD of 4 bytes instead of 20, and a BODY with no
    // header before it.
    std::string good = pbm(4, 2, false, "\1\2\3\4\5\6\7\x08");
    struct { const char* name; std::string contents; const char* message; } cases[] = {
        {"form.lbm", "FROM" + good.substr(4), "Not a FORM File"},
        {"tiny.lbm", "FO", "Not a FORM File"},
        {"pbm.lbm", "FORM" + be32(4) + "ILBM", "Not a PBM File"},
        {"short.lbm", "FORM\0\0", "Not a PBM File"},
        {"cut1.lbm", good.substr(0, 20), "Corrupt IFF File cut1.lbm"},
        {"cut2.lbm", good.substr(0, good.size() - 1), "Corrupt IFF File cut2.lbm"},
        {"chunk.lbm", form(bmhd(4, 2, false) + "BODY" + be32(100) + "\1\2"), "Corrupt IFF File chunk.lbm"},
        {"header.lbm", form(chunk("BMHD", "\0\4\0\2"s) + chunk("BODY", "12345678")), "Corrupt IFF File header.lbm"},
        {"order.lbm", form(chunk("BODY", "12345678")), "Corrupt IFF File order.lbm"},
    };
    for (auto& c : cases) {
        user.write(c.name, c.contents);
        std::vector<uint8_t> buffer(64);
        EXPECT_EXIT(load_graphics(c.name, buffer.data(), 4, 2, 0, nullptr), testing::ExitedWithCode(255), c.message)
            << c.name;
    }
    std::vector<uint16_t> buffer(64);
    uint16_t table[256] = {};
    EXPECT_EXIT(load_8bit_to_16bit_graphics("none.lbm", buffer.data(), 4, 2, 0, table), testing::ExitedWithCode(255),
                "File doesn't exist, none.lbm.*loadgfx.*1189");
    EXPECT_EXIT(load_8bit_to_16bit_graphics("cut1.lbm", buffer.data(), 4, 2, 0, table), testing::ExitedWithCode(255),
                "Corrupt IFF File");
}

TEST_F(pictures, an_iff_picture_claiming_more_than_4096_pixels_a_side_is_fatal)
{
    // 0x81 is -127 and repeats 128 times, so two bytes of body stand behind headers claiming
    // thousands of pixels. 4097 is one over the limit, and 4096 in edge.lbm must still load.
    user.write("wide.lbm", pbm(4097, 1, true, "\x81\x01"));
    user.write("tall.lbm", pbm(2, 65535, true, "\x81\x01"));
    user.write("edge.lbm", pbm(4096, 1, true, "\x81\x07"));
    uint8_t* buffer = nullptr;
    EXPECT_EXIT(load_and_allocate_graphics("wide.lbm", &buffer, nullptr, nullptr, 0, nullptr),
                testing::ExitedWithCode(255), "Corrupt IFF File wide.lbm");
    uint16_t table[256] = {};
    uint16_t* buffer16 = nullptr;
    EXPECT_EXIT(load_16bit_lbm_graphics("tall.lbm", &buffer16, 0, 0, 0, table, nullptr, nullptr),
                testing::ExitedWithCode(255), "Corrupt IFF File tall.lbm");
    int32_t w = 0, h = 0;
    ASSERT_EQ(load_and_allocate_graphics("edge.lbm", &buffer, &w, &h, 0, nullptr), 1);
    EXPECT_EQ(w, 4096);
    EXPECT_EQ(buffer[0], 7);
    EXPECT_EQ(buffer[127], 7);
    std::free(buffer);
}

// ---- JASC palettes -----------------------------------------------------------------------------

TEST_F(pictures, a_jasc_palette_fills_the_rgb_and_pixel_tables)
{
    uint8_t rgb[768] = {};
    load_JASC_palette_into_rgb_table(datagen::sample_jasc, rgb);
    for (uint32_t i : {0u, 1u, 128u, 255u}) {
        uint32_t c = datagen::sample_palette_colour(i);
        EXPECT_EQ(rgb[i * 3], c >> 16) << i;
        EXPECT_EQ(rgb[i * 3 + 1], (c >> 8) & 0xFF) << i;
        EXPECT_EQ(rgb[i * 3 + 2], c & 0xFF) << i;
    }
    // The display has to be set up first, since the pixel table holds colours in the format of the
    // selected mode.
    test_support::set_up_display();
    uint16_t table[256] = {};
    load_JASC_palette_into_table(datagen::sample_jasc, table);
    EXPECT_EQ(table[5], GetInitRGBColour(rgb[15], rgb[16], rgb[17]));
}

TEST_F(pictures, a_missing_short_or_wrong_jasc_palette_leaves_the_table_unchanged)
{
    std::string header = "JASC-PAL\n0100\n256\n";
    std::string lines;
    for (int i = 0; i < 255; i++)
        lines += "1 2 3\n";
    // The files short.pal and high.pal go wrong at the last colour, after 255 good ones. An
    // untouched first byte therefore proves that the whole palette is read and checked before
    // anything is written.
    struct { const char* name; std::string contents; } cases[] = {
        {"short.pal", header + lines},
        {"high.pal", header + lines + "1 2 256\n"},
        {"word.pal", header + "1 2 x\n" + lines},
        {"empty.pal", ""},
    };
    for (auto& c : cases) {
        user.write(c.name, c.contents);
        uint8_t rgb[768];
        std::memset(rgb, 0xAA, sizeof rgb);
        load_JASC_palette_into_rgb_table(c.name, rgb);
        EXPECT_EQ(rgb[0], 0xAA) << c.name;
        EXPECT_EQ(rgb[767], 0xAA) << c.name;
    }
    uint16_t table[256] = {7};
    load_JASC_palette_into_table("missing.pal", table);
    EXPECT_EQ(table[0], 7);
    // A last line without its line end is still a colour.
    user.write("tight.pal", header + lines + "9 8 7");
    uint8_t rgb[768] = {};
    load_JASC_palette_into_rgb_table("tight.pal", rgb);
    EXPECT_EQ(rgb[765], 9);
    EXPECT_EQ(rgb[767], 7);
}

// ---- Bitmap files ------------------------------------------------------------------------------

TEST_F(pictures, bitmaps_load_as_display_pixels_and_as_rgb_bytes)
{
    test_support::set_up_display();     // 5-6-5
    uint16_t* pixels = nullptr;
    int32_t w = 0, h = 0;
    ASSERT_EQ(load_and_allocate_16bit_graphics("samples\\bmp24.bmp", &pixels, &w, &h), 1);
    ASSERT_EQ(w, datagen::sample_width);
    ASSERT_EQ(h, datagen::sample_height);
    uint32_t c = datagen::sample_colour(12, 6);
    // Red keeps its top five bits, green six and blue five: 0xFF8040 would become 31 << 11 | 32 <<
    // 5 | 8 = 0xFC08.
    EXPECT_EQ(pixels[6 * w + 12], ((c >> 19) << 11) | (((c >> 10) & 63) << 5) | ((c & 0xFF) >> 3));

    std::vector<uint16_t> into(static_cast<size_t>(w) * h, 0);
    int32_t w2 = 0, h2 = 0;
    ASSERT_EQ(load_16bit_graphics("samples\\bmp8.bmp", into.data(), &w2, &h2), 1);
    EXPECT_EQ(w2, w);
    uint32_t p = datagen::sample_palette_colour(datagen::sample_index(3, 2, 8));
    EXPECT_EQ(into[2 * w + 3], GetInitRGBColour(p >> 16, (p >> 8) & 0xFF, p & 0xFF));
    std::free(pixels);

    uint8_t* rgb = nullptr;
    ASSERT_EQ(load_and_allocate_24bit_graphics("samples\\bmp24top.bmp", &rgb, nullptr, &h2), 1);
    EXPECT_EQ(h2, h);
    c = datagen::sample_colour(4, 5);
    // The bytes come out red first, although a bitmap file stores blue first.
    EXPECT_EQ(rgb[(5 * w + 4) * 3], c >> 16);
    EXPECT_EQ(rgb[(5 * w + 4) * 3 + 1], (c >> 8) & 0xFF);
    EXPECT_EQ(rgb[(5 * w + 4) * 3 + 2], c & 0xFF);

    std::vector<uint8_t> again(static_cast<size_t>(w) * h * 3);
    ASSERT_EQ(load_24bit_graphics("samples\\bmp24.bmp", again.data(), nullptr, nullptr), 1);
    EXPECT_EQ(std::memcmp(again.data(), rgb, again.size()), 0);
    std::free(rgb);
}

TEST_F(pictures, a_missing_or_broken_bitmap_returns_0_and_writes_nothing)
{
    test_support::set_up_display();
    std::vector<uint8_t> sample;
    {
        int32_t size = 0;
        void* data = load_variable_length_file_verbose("samples\\bmp24.bmp", &size, "test", 1);
        ASSERT_NE(data, nullptr);
        sample.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        std::free(data);
    }
    user.write("cut.bmp", std::string(sample.begin(), sample.begin() + sample.size() / 2));
    for (const char* name : {"missing.bmp", "cut.bmp"}) {
        // The address 1 is a marker that is compared and not followed: after a failure the pointer
        // must be exactly as it was, not even set to null.
        uint16_t* pixels = reinterpret_cast<uint16_t*>(1);
        int32_t w = -1;
        EXPECT_EQ(load_and_allocate_16bit_graphics(name, &pixels, &w, nullptr), 0) << name;
        EXPECT_EQ(pixels, reinterpret_cast<uint16_t*>(1));
        EXPECT_EQ(w, -1);
        uint8_t rgb[4] = {9, 9, 9, 9};
        EXPECT_EQ(load_24bit_graphics(name, rgb, &w, nullptr), 0) << name;
        EXPECT_EQ(rgb[0], 9);
    }
}

static std::string data_file(const char* name)
{
    int32_t size = 0;
    void* data = load_variable_length_file_verbose(name, &size, "test", 1);
    // A file that does not load gives an empty string, which the caller's size check catches.
    std::string bytes(static_cast<const char*>(data), static_cast<size_t>(data ? size : 0));
    std::free(data);
    return bytes;
}

static void put32(std::string& f, size_t at, uint32_t v)
{
    // Little-endian, as bitmap headers are: 4097 is written as 0x01, 0x10, 0, 0. The four bytes
    // from at must already exist, as the string does not grow.
    for (int i = 0; i < 4; i++)
        f[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

TEST_F(pictures, a_bitmap_claiming_more_than_4096_pixels_a_side_is_refused_with_a_reason)
{
    test_support::set_up_display();
    install_debug_log();
    // A few hundred bytes of run-length data may claim any size.
    std::string sample = data_file("samples\\bmp8rle.bmp");
    ASSERT_GT(sample.size(), 26u);
    // Offsets 18 and 22 are the width and height in a bitmap header; the height ends at byte 26,
    // which the size check above covers.
    struct { const char* name; size_t at; uint32_t value; } cases[] = {
        {"wide.bmp", 18, 4097}, {"tall.bmp", 22, 5000}, {"huge.bmp", 18, 16384},
    };
    for (auto c : cases) {
        std::string f = sample;
        put32(f, c.at, c.value);
        if (c.value == 16384)
            put32(f, 22, 16384);
        user.write(c.name, f);
        uint16_t* pixels = reinterpret_cast<uint16_t*>(1);
        // Four pixels could not hold the picture, so the refusal has to come before the first
        // write.
        uint16_t into[4] = {7, 7, 7, 7};
        uint8_t* rgb = reinterpret_cast<uint8_t*>(1);
        int32_t w = -1, h = -1;
        // Cleared for each case, or the reason left by the previous one could satisfy the search.
        debug_line[0] = 0;
        EXPECT_EQ(load_and_allocate_16bit_graphics(c.name, &pixels, &w, &h), 0) << c.name;
        EXPECT_NE(std::strstr(debug_line, "wider or taller than 4096"), nullptr) << debug_line;
        EXPECT_EQ(load_16bit_graphics(c.name, into, &w, &h), 0) << c.name;
        EXPECT_EQ(load_and_allocate_24bit_graphics(c.name, &rgb, &w, &h), 0) << c.name;
        EXPECT_EQ(load_24bit_graphics(c.name, reinterpret_cast<uint8_t*>(into), &w, &h), 0) << c.name;
        EXPECT_EQ(pixels, reinterpret_cast<uint16_t*>(1));
        EXPECT_EQ(rgb, reinterpret_cast<uint8_t*>(1));
        EXPECT_EQ(into[0], 7);
        EXPECT_EQ(w, -1);
        EXPECT_EQ(h, -1);
    }
}

// At file scope so that the hook, a lambda without captures, can reach it.
static int pieces_read;

TEST_F(pictures, every_bitmap_loader_reads_the_file_once)
{
    test_support::set_up_display();
    fragment_hook = [] { pieces_read++; };
    pieces_read = 0;
    uint8_t* rgb = nullptr;
    ASSERT_EQ(load_and_allocate_24bit_graphics("samples\\bmp24.bmp", &rgb, nullptr, nullptr), 1);
    std::free(rgb);
    // The first loader sets the yardstick; one that read the file twice, say for its size and then
    // for its pixels, would count double.
    int once = pieces_read;
    ASSERT_GT(once, 0);

    pieces_read = 0;
    uint16_t* pixels = nullptr;
    int32_t w = 0, h = 0;
    ASSERT_EQ(load_and_allocate_16bit_graphics("samples\\bmp24.bmp", &pixels, &w, &h), 1);
    EXPECT_EQ(pieces_read, once);
    pieces_read = 0;
    std::vector<uint16_t> into(static_cast<size_t>(w) * h);
    ASSERT_EQ(load_16bit_graphics("samples\\bmp24.bmp", into.data(), nullptr, nullptr), 1);
    EXPECT_EQ(pieces_read, once);
    EXPECT_EQ(std::memcmp(into.data(), pixels, into.size() * 2), 0);
    std::free(pixels);
    // Left in place, the hook would go on counting the reads of later tests.
    fragment_hook = nullptr;
}

TEST(copy_graphics, copies_a_rectangle_of_a_wider_picture)
{
    uint8_t rgb[4 * 3 * 3];
    for (int i = 0; i < 36; i++)
        rgb[i] = static_cast<uint8_t>(i);
    uint8_t out[2 * 2 * 3];
    EXPECT_EQ(copy_24bit_graphics(rgb, out, 1, 1, 2, 2, 4), 1);
    // The copy starts at pixel 1 * 4 + 1 = 5, which is byte 15, and the next row is 4 * 3 = 12
    // bytes further on, at 27.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 12), (std::vector<uint8_t>{15, 16, 17, 18, 19, 20, 27, 28, 29, 30, 31, 32}));

    uint16_t pixels[5 * 3];
    for (int i = 0; i < 15; i++)
        pixels[i] = static_cast<uint16_t>(i);
    uint16_t* copy = nullptr;
    ASSERT_EQ(copy_and_allocate_graphics(pixels, &copy, 2, 1, 3, 2, 5), 1);
    // The rows start at 1 * 5 + 2 = 7 and at 12. The last argument is the width of the source, not
    // of the copy.
    EXPECT_EQ(std::vector<uint16_t>(copy, copy + 6), (std::vector<uint16_t>{7, 8, 9, 12, 13, 14}));
    std::free(copy);
}

TEST_F(pictures, colour_intensity_rows_load_from_a_file_and_stop_at_the_table_end)
{
    // 512 bytes make two rows of 256. From row 255 just one fits; the second would run past the
    // table.
    user.write("shades.bin", std::string(512, '\x42'));
    initialise_colour_intensity();
    load_colour_intensity("shades.bin", 255, 2);
    EXPECT_EQ(colour_intensity[255][0], 0x42);
    EXPECT_EQ(colour_intensity[255][255], 0x42);
    // Initialising leaves a row holding its own number, so 254 here and 4 below mark rows the load
    // did not touch.
    EXPECT_EQ(colour_intensity[254][0], 254);
    load_colour_intensity("shades.bin", 3, 1);
    EXPECT_EQ(colour_intensity[3][9], 0x42);
    EXPECT_EQ(colour_intensity[4][9], 4);
}

TEST(palette_and_faders, are_empty)
{
    // These calls have no effect, so a null table is accepted, and a caller can pass on the null
    // that create_fader returns without checking it.
    initialise_palette();
    set_palette_colours(0, 256, nullptr);
    EXPECT_EQ(create_fader(0, 16), nullptr);
    set_fader_level(nullptr, 5);
    EXPECT_EQ(get_root_fader(), nullptr);
}
