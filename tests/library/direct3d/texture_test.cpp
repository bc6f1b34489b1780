// tests/library/direct3d/texture_test.cpp
#include "library/direct3d/texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/3dvisual/sky.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/texload.h"
#include "library/fx/lensflare.h"
#include "library/fx/overlay.h"
#include "library/fx/tracer.h"
#include "library/fx/water.h"
#include "library/graphics/ddraw.h"
#include "library/os/file.h"
#include "library/direct3d/d3dscene.h"
#include "tools/datagen/sky.h"
#include "tests/support/d3d_quad.h"
#include "tests/support/display_setup.h"
#include "tests/support/file_tree.h"
#include "tests/support/png_writer.h"
#include "tools/datagen/samples.h"
#include "tools/datagen/textures.h"

using namespace skarn;

// A reference into the global stash, so it shows whatever the slot holds at the moment. The index
// is not checked: a word of -1 must be ruled out first.
static Gtex& slot(int32_t index) { return DDGetTexTextures()->slots[index]; }

// The texel at (x, y) of a slot's texture, 16 bits unless the texture is 32-bit.
static uint32_t texel(int32_t index, int32_t x, int32_t y)
{
    platform::texture_id t = slot(index).texture;
    platform::texture_lock lock{};
    EXPECT_EQ(platform::lock_texture(t, &lock), platform::device_ok);
    // The pitch is in bytes, so the row is found on a byte pointer before the cast to texels.
    const uint8_t* row = static_cast<const uint8_t*>(lock.memory) + static_cast<size_t>(y) * lock.pitch;
    // A 16-bit texel is widened with a zero high half, so it compares directly with a masked raw
    // word.
    uint32_t v = lock.format == platform::texture_format::a8r8g8b8 ? reinterpret_cast<const uint32_t*>(row)[x]
                                                                   : reinterpret_cast<const uint16_t*>(row)[x];
    platform::unlock_texture(t);
    return v;
}

// The texel word of a raw file in the generated tree.
static uint32_t raw_word(const char* name, int32_t x, int32_t y)
{
    // Opened straight from disk with forward slashes, not through the game's own loading, so it is
    // an independent source for the expected texel.
    std::string path = std::string(SKARN_TEST_DATA) + "/3ddata/" + name;
    std::vector<uint8_t> bytes(4);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr) << path;
    if (!f)
        return 0;
    // The file starts with a 4-byte size word and then holds 4 bytes for each texel, row by row:
    // texel (1, 0) is at byte 8.
    std::fseek(f, 4 + 4 * (y * datagen::raw_texture_size + x), SEEK_SET);
    size_t got = std::fread(bytes.data(), 1, 4, f);
    std::fclose(f);
    EXPECT_EQ(got, 4u);
    // Least significant byte first. The top byte is made unsigned before the shift, which could
    // otherwise run into the sign bit of an int.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

TEST(DDLoadGameTextures, fills_the_slot_words_from_the_generated_tree)
{
    register_read_only_path(SKARN_TEST_DATA);
    test_support::set_up_display();
    DDLoadGameTextures();
    // Each word holds the first slot of a run and the offset picks one within it, so explode_index
    // + 15 must be expl15.raw. Files loaded in another order would break these offsets.
    struct {
        const int32_t* word;
        int32_t offset;
        const char* name;
        uint8_t type;
    } cases[] = {
        {&smoke_index, 0, "3ddata\\smoke.raw", texture_16bit_alpha},
        {&smoke_index, 4, "3ddata\\smoke4.raw", texture_16bit_alpha},
        {&steam_index, 0, "3ddata\\steam.raw", texture_16bit_alpha},
        {&explode_index, 15, "3ddata\\expl15.raw", texture_16bit_alpha},
        {&sun_texture_index, 0, "3ddata\\sun.raw", texture_16bit_masked},
        {&moon_texture_index, 0, "3ddata\\moon.raw", texture_16bit_masked},
        {&tracer_index, 0, "3ddata\\tracer.raw", texture_16bit_alpha},
        {&flare_index, 6, "3ddata\\hex3.raw", texture_16bit_alpha},
        {&flare_index, 7, "3ddata\\atrail.raw", texture_16bit_alpha},
        {&splash_texture_index, 2, "3ddata\\spout.raw", texture_16bit_alpha},
        {&black_out_texture, 0, "3ddata\\blackout.bmp", texture_16bit_rgb},
        {&red_out_blotch_texture, 0, "3ddata\\redout.bmp", texture_16bit_rgb},
        {&night_v_texture, 0, "3ddata\\nightv.bmp", texture_16bit_rgb},
        {&rain_texture_index, 0, "3ddata\\rain.bmp", texture_16bit_rgb},
        {&snow_texture_index, 0, "3ddata\\snow.bmp", texture_16bit_rgb},
    };
    for (auto& c : cases) {
        // A failed load must stop the test here, because a negative word would index before the
        // slots.
        ASSERT_GE(*c.word, 0) << c.name;
        const Gtex& t = slot(*c.word + c.offset);
        // Names keep 17 characters: "3ddata\smoke4.raw" just fits, while "3ddata\blackout.bmp" has
        // 19 and becomes "3ddata\blackout.b".
        EXPECT_EQ(std::string(t.name), std::string(c.name).substr(0, 17)) << "cut to fit";
        EXPECT_EQ(t.type, c.type) << c.name;
        EXPECT_EQ(t.wrap, 1) << c.name;
        EXPECT_EQ(t.texture_in_use, t.texture) << c.name;
        EXPECT_NE(t.texture, 0u) << c.name;
    }
    EXPECT_EQ(slot(black_out_texture).size, datagen::overlay_size);
    EXPECT_EQ(slot(smoke_index).size, datagen::raw_texture_size);
    // The snow picture is the last one loaded, so the slot after it must still be free.
    EXPECT_EQ(slot(snow_texture_index + 1).type, texture_slot_free) << "44 files, 45 entries: spout.raw twice";

    int32_t mid = datagen::raw_texture_size / 2;
    EXPECT_EQ(texel(smoke_index, mid, mid), raw_word("smoke.raw", mid, mid) & 0xFFFF) << "the high half is ignored";
    // Shows that the check above means something: the raw word has bits in its high half that the
    // texture must not take up.
    EXPECT_NE(raw_word("smoke.raw", mid, mid) >> 16, 0u);
    EXPECT_EQ(texel(sun_texture_index, 0, 0), 0u) << "black corners are transparent";
    // In the masked format the top bit marks an opaque texel, so the middle of the sun must have
    // it.
    EXPECT_TRUE(texel(sun_texture_index, mid, mid) & 0x8000);
}

TEST(DDLoadGameTextures, a_second_start_up_keeps_the_textures)
{
    register_read_only_path(SKARN_TEST_DATA);
    test_support::set_up_display();
    DDLoadGameTextures();
    TextureStash* stash = DDGetTexTextures();
    // Read before the restart, so that the contents are compared as well as the name.
    uint32_t before = texel(tracer_index, 16, 16);
    RestoreSurfaces();
    // Selects another mode, 800 by 600, as a second start-up would. The stash must keep its
    // address and its texels through both calls.
    SelectDeviceAndMode(0, 800, 600, 16);
    EXPECT_EQ(DDGetTexTextures(), stash);
    EXPECT_STREQ(slot(tracer_index).name, "3ddata\\tracer.raw");
    EXPECT_EQ(texel(tracer_index, 16, 16), before);
}

static std::vector<uint8_t> rgb_block(int32_t size, uint8_t r, uint8_t g, uint8_t b)
{
    // Three bytes a pixel with no padding between rows: a block of size 2 is 12 bytes.
    std::vector<uint8_t> p;
    for (int32_t i = 0; i < size * size; i++) {
        p.push_back(r);
        p.push_back(g);
        p.push_back(b);
    }
    return p;
}

TEST(D3DNewShareTexture, the_thousandth_loads_and_the_next_is_fatal)
{
    test_support::set_up_display();
    std::vector<uint8_t> pixels = rgb_block(1, 1, 2, 3);
    // Starts at -2, which is neither a slot nor the -1 of a freed word, so the 999 checked below
    // must have been written by the call.
    std::vector<int32_t> words(texture_stash_size, -2);
    // Slots are handed out from the first free one, so in an empty stash the returned index equals
    // the loop counter.
    for (int32_t i = 0; i < texture_stash_size; i++)
        ASSERT_EQ(D3DNewShareTexture(texture_16bit_rgb, 1, pixels.data(), words[i]), i);
    EXPECT_EQ(words[999], 999);
    // A texture made from memory has no file name and is named after its slot.
    EXPECT_STREQ(slot(999).name, "UNMD: 999");
    int32_t word = 0;
    // All slots are taken by now, so one more must end the program.
    EXPECT_EXIT(D3DNewShareTexture(texture_16bit_rgb, 1, pixels.data(), word), testing::ExitedWithCode(255),
                " Run over maximum number textures ");
}

TEST(D3DUnshareTexture, frees_the_slot_for_the_next_adder_and_forgets_it)
{
    register_read_only_path(SKARN_TEST_DATA);
    test_support::set_up_display();
    std::vector<uint8_t> pixels = rgb_block(4, 10, 20, 30);
    int32_t a = -1, b = -1, c = -1;
    D3DNewShareTexture(texture_16bit_rgb, 4, pixels.data(), a);
    D3DNewShareTexture(texture_16bit_rgb, 4, pixels.data(), b);
    D3DNewShareTexture(texture_16bit_rgb, 4, pixels.data(), c);
    // Kept aside because the slot may no longer hold the handle once it is unshared.
    platform::texture_id freed = slot(b).texture;
    int32_t shared = DDGetTexTextures()->shared;
    D3DUnshareTexture(b);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(DDGetTexTextures()->shared, shared - 1);
    platform::texture_lock lock{};
    EXPECT_NE(platform::lock_texture(freed, &lock), platform::device_ok) << "its texture is released";
    // The word is -1 since the first call, so this one must leave the count alone.
    D3DUnshareTexture(b);
    EXPECT_EQ(DDGetTexTextures()->shared, shared - 1) << "a word of -1 frees nothing";
    // The first free slot is the 1 that b gave up, not the 3 after c. The slot of c stays where it
    // was, as its name shows below.
    EXPECT_EQ(AddAlphaTextureToStash(DDGetTexTextures(), "3ddata\\lens.raw", 1), 1);
    EXPECT_EQ(slot(1).wrap, 0) << "flag 1: not wrapped";
    EXPECT_STREQ(slot(2).name, "UNMD: 2");
}

TEST(D3DNewShareTexture, converts_24_bit_pixels_as_the_texture_tables_do)
{
    test_support::set_up_display();
    // Masked texels keep 5 bits a channel under a top bit that is set unless the pixel is black:
    // red 8 gives 1 << 10 with 0x8000, so 0x8400. RGB texels are 5-6-5: 255, 128, 8 become 31, 32,
    // 1. The last row, 7, 3, 7, lies below the first step of every channel and gives 0.
    struct {
        int32_t type;
        uint8_t r, g, b;
        uint32_t texel;
    } cases[] = {
        {texture_16bit_masked, 0, 0, 0, 0},
        {texture_16bit_masked, 8, 0, 0, 0x8400},
        {texture_16bit_masked, 255, 255, 255, 0xFFFF},
        {texture_16bit_rgb, 255, 128, 8, 0xF800 | 32 << 5 | 1},
        {texture_16bit_rgb, 7, 3, 7, 0},
    };
    for (auto& c : cases) {
        std::vector<uint8_t> pixels = rgb_block(2, c.r, c.g, c.b);
        int32_t word = -1;
        int32_t index = D3DNewShareTexture(c.type, 2, pixels.data(), word);
        // All four pixels are alike, so the last texel also shows that the second row was filled.
        EXPECT_EQ(texel(index, 1, 1), c.texel) << c.type << ": " << +c.r << ", " << +c.g << ", " << +c.b;
    }
    int32_t word = 5;
    // Bytes of three channels carry no alpha, so an alpha texture cannot be made this way and the
    // type is refused.
    EXPECT_EXIT(D3DNewShareTexture(texture_16bit_alpha, 2, rgb_block(2, 1, 1, 1).data(), word),
                testing::ExitedWithCode(255), "Unknown Texture Format");
    EXPECT_EXIT(FillInTextureFormat(9), testing::ExitedWithCode(255), "Unknown Skarn texture format");
}

// A raw file: the size word, then the texel words given (the rest of the file is cut off).
static std::string raw_file(int32_t size, int32_t texels)
{
    std::string s;
    // Writes the least significant byte first, the order in which raw_word above reads.
    auto word = [&](uint32_t v) {
        for (int i = 0; i < 4; i++)
            s.push_back(static_cast<char>(v >> (8 * i)));
    };
    // The size is written as given, whether or not the texels that follow match it. The bad files
    // below are made that way.
    word(static_cast<uint32_t>(size));
    for (int32_t i = 0; i < texels; i++)
        word(0xF00Fu + static_cast<uint32_t>(i));
    return s;
}

TEST(AddAlphaTextureToStash, a_name_is_cut_to_17_characters_and_bad_files_are_fatal)
{
    file_tree tree;
    std::string long_name = "3ddata\\" + std::string(9, 'a') + ".raw";   // 20 characters
    ASSERT_EQ(long_name.size(), 20u);
    // The one complete file: size 2 and 4 texels. Texel (1, 1) is number 3, hence 0xF00F + 3 =
    // 0xF012 below.
    tree.write("3ddata/" + std::string(9, 'a') + ".raw", raw_file(2, 4));
    // One texel short of the four that size 2 needs.
    tree.write("3ddata/short.raw", raw_file(2, 3));
    tree.write("3ddata/zero.raw", raw_file(0, 0));
    // The size squared is 2 to the power 60, which wraps to 0 in 32 bits. A length check done in
    // 32 bits would let this file through.
    tree.write("3ddata/huge.raw", raw_file(0x40000000, 1));
    // Ends before the four bytes of the size word are complete.
    tree.write("3ddata/word.raw", "\x02\x00");
    tree.write("3ddata/cut.bmp", "BM\x36\x00\x00\x00");
    register_read_only_path(tree.root.c_str());
    test_support::set_up_display();
    TextureStash* stash = DDGetTexTextures();
    int32_t i = AddMaskedTextureToStash(stash, long_name.c_str(), 0);
    EXPECT_STREQ(slot(i).name, long_name.substr(0, 17).c_str());
    EXPECT_EQ(texel(i, 1, 1), 0xF012u);

    // The messages are regular expressions, so the dot after 3ddata stands for the backslash of
    // the path, while an escaped dot is a real one.
    struct {
        int32_t (*add)(TextureStash*, const char*, int32_t);
        const char* file;
        const char* message;
    } refused[] = {
        {AddAlphaTextureToStash, "3ddata\\short.raw", "Alpha texture file 3ddata.short.raw is cut short"},
        {AddAlphaTextureToStash, "3ddata\\zero.raw", "Alpha texture file 3ddata.zero.raw is cut short"},
        {AddAlphaTextureToStash, "3ddata\\huge.raw", "Alpha texture file 3ddata.huge.raw is cut short"},
        {AddMaskedTextureToStash, "3ddata\\word.raw", "Alpha texture file 3ddata.word.raw is cut short"},
        {AddAlphaTextureToStash, "3ddata\\none.raw", "Unable to open alpha texture file 3ddata.none.raw"},
        {AddTextureToStash, "3ddata\\cut.bmp", "Unable to load bitmap texture 3ddata.cut.bmp\\."},
        {AddTextureToStash, "3ddata\\none.bmp", "Unable to load bitmap texture 3ddata.none.bmp\\."},
    };
    // Each call exits in a child process, so the stash here is unchanged from one case to the
    // next.
    for (auto& r : refused)
        EXPECT_EXIT(r.add(stash, r.file, 0), testing::ExitedWithCode(255), r.message);
}

TEST(AddAlphaTextureToStash, needs_the_4444_format_for_masked_textures_too)
{
    register_read_only_path(SKARN_TEST_DATA);
    test_support::set_up_display();
    // Makes the device look as if it had offered no such format. The flag stays cleared for the
    // rest of the test.
    m_ddraw_objects[m_tex_device].texture_formats_found[2] = 0;
    EXPECT_EXIT(AddMaskedTextureToStash(DDGetTexTextures(), "3ddata\\sun.raw", 0), testing::ExitedWithCode(255),
                "Adding an alpha texture\\.  No Alpha texture format found!");
    // Returns -1 although the format is still missing, so the null stash is noticed before the
    // format is looked for.
    EXPECT_EQ(AddAlphaTextureToStash(nullptr, "3ddata\\sun.raw", 0), -1) << "no stash, no texture";
}

TEST(AddNewTextureToStash, cloud_pictures_become_32_bit_texels_with_alpha_from_red)
{
    register_read_only_path(SKARN_TEST_DATA);
    test_support::set_up_display();
    // The expected values below are full 32-bit texels, which a 16-bit cloud format could not
    // hold.
    ASSERT_EQ(cloud_format.bit_count, 32u);
    int32_t i = AddNewTextureToStash(DDGetTexTextures(), "samples\\bmp24.bmp", 0, 0, texture_cloud);
    const Gtex& t = slot(i);
    EXPECT_EQ(t.type, texture_cloud);
    for (auto [x, y] : {std::pair{0, 0}, {5, 3}, {12, 6}}) {
        uint32_t c = datagen::sample_colour(x, y);
        // Red is copied into the alpha byte and the colour stays below it: 0x804020 would become
        // 0x80804020.
        EXPECT_EQ(texel(i, x, y), (c >> 16) << 24 | c) << x << ", " << y;
    }
}

TEST(TextureFormatCallback, sorts_formats_by_their_masks_and_a_later_one_wins)
{
    test_support::set_up_display();
    // Setting up the display may already have found formats. Clearing the flags makes the results
    // below come from the calls in this test alone.
    for (int f = 0; f < 5; f++)
        m_ddraw_objects[m_tex_device].texture_formats_found[f] = 0;
    // The fields are the flags, the bit count, the red, green and blue masks and the alpha mask.
    platform::pixel_format palette = {platform::pixel_format_palette_indexed_8, 8, 0, 0, 0, 0};
    platform::pixel_format rgb555 = {platform::pixel_format_rgb, 16, 0x7C00, 0x03E0, 0x001F, 0};
    platform::pixel_format rgb565 = {platform::pixel_format_rgb, 16, 0xF800, 0x07E0, 0x001F, 0};
    // Has the alpha mask of a masked format but only the RGB flag, so it must be sorted by the
    // flag.
    platform::pixel_format no_alpha_flag = {platform::pixel_format_rgb, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};
    // A result of 1 tells a DirectDraw enumeration to go on to the next format.
    for (const platform::pixel_format* f : {&palette, &rgb555, &rgb565})
        EXPECT_EQ(TextureFormatCallback(f, nullptr), 1);
    EXPECT_EQ(DDFound8Pal(), 1);
    EXPECT_EQ(DDFound16RGB(), 1);
    // Green is the mask to check: 0x07E0 for 5-6-5 against 0x03E0 for 5-5-5 tells which of the two
    // was kept.
    EXPECT_EQ(DDGetPF16()->green_mask, 0x07E0u) << "the later format";
    TextureFormatCallback(&no_alpha_flag, nullptr);
    EXPECT_EQ(DDFound16RGBM(), 0) << "a 0x8000 mask without the alpha flag is no masked format";
    EXPECT_EQ(DDGetPF16()->green_mask, 0x03E0u) << "but an RGB one";
    EXPECT_EQ(DDFound16RGBA(), 0);
    EXPECT_EQ(DDFound32RGBA(), 0);
}

TEST(DDLoadGameTextures, contact_sheet_of_the_game_textures)
{
    register_read_only_path(SKARN_TEST_DATA);
    test_support::set_up_display();
    DDLoadGameTextures();
    // A mid-grey and dark checker behind, so that alpha shows.
    platform::clear(0, nullptr, platform::clear_target, 0xFF202020, 0.0f);
    ASSERT_EQ(D3DBeginScene(), 0);
    // Every second row of blocks starts 16 pixels further right, which makes the checker: x starts
    // at 0 for y = 0 and at 16 for y = 16.
    for (int32_t y = 0; y < 480; y += 16)
        for (int32_t x = (y / 16) % 2 * 16; x < 640; x += 32)
            D3DFillRGBBlock(x, y, x + 16, y + 16, 0xFF606060);
    // The quads must neither write depth nor be rejected by it, and blending is on so that the
    // checker shows through where alpha is low.
    D3DZWriteDisable();
    D3DTextureWrapOff();
    set_cached_state(platform::render_state_alpha_blend_enable, 1);
    set_cached_state(platform::render_state_z_func, platform::compare_always);
    int32_t i = 0;
    // Stops at the first free slot, so i ends as the number of textures loaded, provided the used
    // slots have no gap.
    for (; i < texture_stash_size && slot(i).type != texture_slot_free; i++) {
        // Nine to a row, 70 pixels apart: slot 10 lands at (78, 78), and the last column ends at 8
        // + 8 * 70 + 64 = 632, inside the 640 of the screen.
        float x = static_cast<float>(8 + (i % 9) * 70), y = static_cast<float>(8 + (i / 9) * 70);
        test_support::draw_textured_quad(x, y, x + 64, y + 64, slot(i).texture_in_use);
    }
    ASSERT_EQ(D3DEndScene(), 0);
    // The five cloud pictures come first.
    EXPECT_EQ(i, game_texture_count + datagen::cloud_picture_count) << "spout.raw is loaded twice";
    // Saved for a person to look at; the test itself only asks that the result is not empty.
    EXPECT_FALSE(test_support::save_surface_png(platform::surface_id::back, "game_textures").empty());
}
