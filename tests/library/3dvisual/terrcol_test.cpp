// tests/library/3dvisual/terrcol_test.cpp
#include "library/3dvisual/terrcol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/terrain.h"
#include "library/os/file.h"
#include "tests/support/file_tree.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

// It has static storage because point_at leaves visual_initialisation pointing at it after it
// returns.
visual_initialisation_record record;

// The zone must bring its own trailing backslash, as both callers pass it.
void point_at(const char* root, const char* zone)
{
    register_read_only_path(root);
    std::strcpy(record.war_zone_directory, zone);
    visual_initialisation = &record;
}

// The map is written as three-byte posts, so terrain_colourmap_size has to be a multiple of three:
// 257 x 257 x 3 = 198,147.
void fill(uint8_t* map, uint8_t r, uint8_t g, uint8_t b)
{
    for (int32_t i = 0; i < terrain_colourmap_size; i += 3) {
        map[i] = r;
        map[i + 1] = g;
        map[i + 2] = b;
    }
}

TEST(terrain_colourmaps, blend_each_channel_by_the_factor_in_steps_of_1_65536)
{
    // Fractions are dropped: 0 to 255 by 0.5 is 127.5 and gives 127, and going down, 20 to 10 by
    // 0.25 is 17.5 and gives 17.
    struct { uint8_t c1, c2; double factor; uint8_t result; } cases[] = {
        {0, 255, 0.5, 127}, {200, 100, 1.0, 100}, {200, 100, 0.0, 200}, {10, 20, 0.25, 12}, {20, 10, 0.25, 17},
    };
    for (auto c : cases) {
        // Red and blue run in opposite directions and green is 0 in both maps, so a channel mixed
        // up with its neighbour changes a checked value.
        fill(terrain_lighting_map1, c.c1, 0, c.c2);
        fill(terrain_lighting_map2, c.c2, 0, c.c1);
        do_a_terrain_blend_test(c.factor);
        EXPECT_EQ(grid_post(0, 0).rgb[0], c.result) << int(c.c1) << " to " << int(c.c2) << " by " << c.factor;
        EXPECT_EQ(grid_post(256, 256).rgb[0], c.result);
        EXPECT_EQ(grid_post(256, 256).rgb[1], 0);
        EXPECT_EQ(terrain_blend_done, 1);
    }
}

TEST(terrain_colourmaps, finish_a_step_wise_blend_in_the_661st_call_and_then_stand_still)
{
    fill(terrain_lighting_map1, 0, 0, 0);
    fill(terrain_lighting_map2, 255, 255, 255);
    // Blending 0 and 255 by a half gives 127, so a 9 marks a post not reached yet.
    fill(terrain_lighting_map_final, 9, 9, 9);
    setup_terrain_colourblend(0.5);
    // Each call blends 100 posts, so 660 calls leave 49 of the 66,049 for the last one.
    for (int32_t i = 0; i < 660; i++)
        do_next_terrain_blend();
    EXPECT_EQ(is_terrain_blend_done(), 0);
    // 66,000 posts blended, x fastest: post (x, y) is step y x 257 + x.
    EXPECT_EQ(terrain_blend_x, 66000 % 257);
    EXPECT_EQ(terrain_blend_y, 66000 / 257);
    // The map is stored with y fastest although the blend walks x fastest, hence x times 257 here.
    auto final_at = [](int32_t x, int32_t y) { return terrain_lighting_map_final[(x * 257 + y) * 3]; };
    EXPECT_EQ(final_at(207, 256), 127);
    EXPECT_EQ(final_at(208, 256), 9);
    do_next_terrain_blend();
    EXPECT_EQ(is_terrain_blend_done(), 1);
    EXPECT_EQ(final_at(256, 256), 127);
    EXPECT_EQ(terrain_blend_x, 0);
    // Nothing more until the next setup, and the posts only change on installation.
    fill(terrain_lighting_map2, 0, 0, 0);
    // Blending again would now mix 0 with 0 and turn the 127 into 0.
    do_next_terrain_blend();
    EXPECT_EQ(final_at(0, 0), 127);
    grid_post(3, 4).rgb[2] = 1;
    install_blended_terrain_colourmap();
    EXPECT_EQ(grid_post(3, 4).rgb[2], 127);
}

TEST(terrain_colourmaps, load_the_generated_pair_and_refuse_a_short_one)
{
    point_at(SKARN_TEST_DATA, (std::string(datagen::fixture_war_zone) + "\\").c_str());
    load_terrain_colourmaps(0);
    // The day map is lighter than the dusk map at sea level.
    EXPECT_GT(terrain_lighting_map1[0], terrain_lighting_map2[0]);
    EXPECT_GT(terrain_lighting_map1[1], terrain_lighting_map2[1]);

    file_tree tree;
    // The first file has the full size, so loading gets past it and stops at the second.
    tree.write("zone/GRDCOLD1.BIN", std::string(terrain_colourmap_size, '\x10'));
    tree.write("zone/GRDCOLS1.BIN", std::string(1000, '\x20'));
    point_at(tree.root.c_str(), "zone\\");
    // The exit happens in a child process. The dots in the pattern match any character, the
    // backslash included.
    EXPECT_EXIT(load_terrain_colourmaps(1), testing::ExitedWithCode(255),
                "Terrain colour map zone.GRDCOLS1.BIN is 1000 bytes, 198147 expected");
}

TEST(terrain_colourmaps, read_a_jasc_palette_into_words_and_keep_the_table_without_one)
{
    file_tree tree;
    std::string text = "JASC-PAL\r\n0100\r\n256\r\n";
    for (int i = 0; i < 256; i++)
        text += std::to_string(i) + " " + std::to_string(255 - i) + " 7\r\n";
    tree.write("pal.pal", text);
    register_read_only_path(tree.root.c_str());
    uint32_t table[256];
    for (uint32_t& w : table)
        w = 0x12345678u;
    load_JASC_palette_into_ARGB_table("missing.pal", table);
    EXPECT_EQ(table[5], 0x12345678u);
    load_JASC_palette_into_ARGB_table("pal.pal", table);
    // Red is the highest of the three bytes and the top byte stays 0: entry 200 is 200, 55, 7, or
    // C8, 37, 07.
    EXPECT_EQ(table[0], 0x0000FF07u);
    EXPECT_EQ(table[200], 0x00C83707u);
}

} // namespace
