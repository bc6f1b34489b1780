// tests/library/3dvisual/terrain_test.cpp
#include "library/3dvisual/terrain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/debug/debug.h"
#include "library/maths/random.h"
#include "library/os/file.h"
#include "tests/support/file_tree.h"
#include "tests/support/zone_files.h"
#include "tools/datagen/terrain.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

using test_support::zone_files;

namespace {

// The side of one grid cell in world units. 256 cells make 0x10000000, the first coordinate past
// the map's far edge.
constexpr int32_t cell = 1 << 20;

// Static because visual_initialisation keeps pointing here after load_zone returns, for as long as
// later code may follow the pointer.
visual_initialisation_record record;

// The path, the directory and the record's pointer must all be set before initialise_terrain,
// which takes its files from them. The zone name carries its own closing backslash.
void load_zone(const file_tree& tree, const char* zone = "zone\\")
{
    register_read_only_path(tree.root.c_str());
    std::strcpy(record.war_zone_directory, zone);
    visual_initialisation = &record;
    initialise_terrain();
}

// Each test gets a new tree and zone, but the loaded terrain lives in globals that outlast the
// test. A test must therefore load its own zone before it asks anything.
struct terrain : testing::Test {
    file_tree tree;
    zone_files zone;
};

} // namespace

// Posts are given in feet, while the queries answer in 1/256 foot, so 100 feet reads back as
// 25600.
TEST_F(terrain, answers_heights_at_posts_inside_cells_and_off_the_map)
{
    // Corners of every crease, the cell (10, 10) with P11 alone raised, the map's far corner.
    int32_t heights[4] = {700, 40, 2500, 13};
    // The crease alternates along the four posts, so a height asked for exactly at a post has to
    // come back unchanged whichever way its cell is split.
    for (int i = 0; i < 4; i++) {
        zone.feet(50 + i, 60, heights[i]);
        zone.crease(50 + i, 60, i % 2);
    }
    zone.feet(11, 11, 100);
    zone.crease(10, 10, true);
    // The same raised corner as in cell (10, 10), but split along the other diagonal, so that the
    // two cells differ only in their crease.
    zone.feet(21, 11, 100);
    zone.crease(20, 10, false);
    zone.feet(256, 256, 200);
    zone.crease(255, 255, true);
    zone.write(tree);
    load_zone(tree);

    for (int i = 0; i < 4; i++)
        EXPECT_EQ(get_terrain_elevation((50 + i) * cell, 60 * cell), heights[i] * 256) << "post " << 50 + i;
    // With the crease set the split runs from P00 to P11, so the centre is half of 25600, 12800.
    // With it clear the split joins P10 and P01, both 0, so the centre is 0; at three quarters on
    // both axes the height is (0.75 + 0.75 - 1) * 25600 = 12800. The far corner falls one unit
    // short of post (256, 256) on each axis, hence 51199 and not 51200.
    struct { int32_t x, y, expected; } cases[] = {
        {10 * cell + 0x80000, 10 * cell + 0x80000, 12800},  // crease set: the centre, halfway up the diagonal
        {10 * cell + 0xC0000, 10 * cell + 0x40000, 6399},   // the final shift rounds down
        {20 * cell + 0x80000, 10 * cell + 0x80000, 0},      // crease clear: the centre lies on the other diagonal
        {20 * cell + 0xC0000, 10 * cell + 0xC0000, 12800},
        {0x0FFFFFFF, 0x0FFFFFFF, 51199},                    // cell (255, 255) reaches posts of row and column 256
        {0x10000000, 0, 0},
        {-1, 5, 0},
        {5, static_cast<int32_t>(0x80000000u), 0},
    };
    for (auto c : cases)
        EXPECT_EQ(get_terrain_elevation(c.x, c.y), c.expected) << std::hex << c.x << ", " << c.y;

    // Interpolation five units into the cell would give almost 0. The approximate height is the
    // whole 25600 of the raised corner instead.
    EXPECT_EQ(get_approx_terrain_elevation(10 * cell + 5, 10 * cell + 5), 25600);
    EXPECT_EQ(get_approx_terrain_elevation(-1, 0), 0);
    // Posts run from 0 to 256 inclusive, one more than the cells on each axis, so 256 is still a
    // real post and 257 is the first outside.
    EXPECT_EQ(get_gridpost_elevation(256, 256), 51200);
    EXPECT_EQ(get_gridpost_crease(10, 10), 1);
    for (auto [gx, gy] : {std::pair{-1, 0}, {257, 3}, {3, 257}, {0, -9}}) {
        EXPECT_EQ(get_gridpost_elevation(gx, gy), 0);
        EXPECT_EQ(get_gridpost_crease(gx, gy), 0);
    }
    EXPECT_EQ(max_terrain_elevation, 2500 * 256);
}

TEST_F(terrain, derives_shades_sea_flags_and_sector_maximums)
{
    zone.feet(1, 0, 100);       // post (0, 0) rises 100 feet to the east
    zone.feet(3, 5, 2000);      // post (3, 5) falls 2,000 feet to (4, 5)
    zone.feet(4, 0, 500);       // in sector 1: the far edge of sector 0 is not sector 0's
    zone.feet(0, 4, 900);
    zone.feet(7, 7, 300);       // inside sector 1, 1
    zone.crease(6, 6, true);    // P11 raised: both triangles touch it
    zone.crease(6, 7, true);    // P10 raised: only the second (P11 P10 P00) touches it
    zone.crease(7, 7, false);   // P00 raised: only the first (P10 P00 P01) touches it
    zone.write(tree);
    // Level posts draw their shades from the random sequence during loading, so the seed has to be
    // set before load_zone to make the shades repeatable.
    skarn::srand(77);
    load_zone(tree);

    // A rise to the east lands just above the 120 to 133 band of level ground, and the steep fall
    // lands at the bottom of the range.
    EXPECT_EQ(grid_post(0, 0).shade, 134);
    EXPECT_EQ(grid_post(3, 5).shade, 0);
    std::set<int> level;
    for (int32_t x = 20; x < 60; x++) {
        uint8_t s = grid_post(x, 30).shade;
        EXPECT_GE(s, 120);
        EXPECT_LE(s, 133);
        level.insert(s);
    }
    EXPECT_GT(level.size(), 5u) << "level ground takes random shades";
    EXPECT_EQ(grid_post(9, 9).unused_6[2], 255);

    // A sector is four cells square and is indexed as x sector * 64 + y sector. Sector 0 must stay
    // at 100 feet although the posts on its far edges, (4, 0) and (0, 4), are higher: those belong
    // to the next sectors.
    EXPECT_EQ(max_sector_terrain_elevation[0], 100 * 256);
    EXPECT_EQ(max_sector_terrain_elevation[1 * 64 + 0], 500 * 256);
    EXPECT_EQ(max_sector_terrain_elevation[0 * 64 + 1], 2000 * 256);
    EXPECT_EQ(max_sector_terrain_elevation[1 * 64 + 1], 300 * 256);
    EXPECT_EQ(get_max_sector_terrain_elevation(4 * cell + 1, 4 * cell + 1), 300 * 256);

    // A triangle counts as sea only when its three corners are at height 0. Post (7, 7) is the one
    // raised corner of all three cells, so the crease and the corner it occupies decide which
    // flags are lost.
    EXPECT_FALSE(grid_post(6, 6).flags & post_first_sea);
    EXPECT_FALSE(grid_post(6, 6).flags2 & post_second_sea);
    EXPECT_TRUE(grid_post(6, 7).flags & post_first_sea);
    EXPECT_FALSE(grid_post(6, 7).flags2 & post_second_sea);
    EXPECT_FALSE(grid_post(7, 7).flags & post_first_sea);
    EXPECT_TRUE(grid_post(7, 7).flags2 & post_second_sea);
    EXPECT_TRUE(grid_post(100, 100).flags & post_first_sea);
    EXPECT_TRUE(grid_post(100, 100).flags2 & post_second_sea);
}

TEST_F(terrain, places_micro_textures_and_fills_a_short_micro_raw_with_7)
{
    zone.micro_raw = std::string(100, '\x0A');      // low three bits 2
    zone.crease(0, 50, true);
    zone.write(tree);
    load_zone(tree);
    // The bytes follow y first, then x, so byte 99 is the last one in the file and belongs to post
    // (0, 99). Post (0, 100) is the first without a byte.
    EXPECT_EQ(grid_post(0, 99).flags & post_micro_texture, 2);
    EXPECT_EQ(grid_post(0, 100).flags & post_micro_texture, 7);
    EXPECT_EQ(grid_post(200, 3).flags & post_micro_texture, 7);
    EXPECT_EQ(grid_post(0, 50).flags, post_crease | 2 | post_first_sea) << "the other bits stay";
}

TEST_F(terrain, loads_the_terrain_textures_of_tertext)
{
    zone.write(tree);
    load_zone(tree);
    ASSERT_EQ(terrain_texture_count, 2);
    EXPECT_EQ(terrain_detailed_textures[0].kind, 2);
    EXPECT_EQ(terrain_detailed_textures[0].size, 64);
    ASSERT_NE(terrain_detailed_textures[1].pixels, nullptr);
    // 64 * 64 texels of three bytes make 12288, so index 12287 is the last byte and shows that the
    // texture was read to its end.
    EXPECT_EQ(terrain_detailed_textures[0].pixels[12287], 0x40);
    EXPECT_EQ(terrain_detailed_textures[1].pixels[0], 0x20);
}

TEST_F(terrain, refuses_bad_files_with_a_fatal_error_naming_them)
{
    // Each case spoils one thing in an otherwise good zone, so the message can only come from that
    // fault. The expected grid size is 257 * 257 posts of 24 bytes, 1585176, and bytes 16 and 17
    // of a post are its two texture numbers. With two textures the valid numbers are 0 and 1, so 2
    // is the first one refused.
    struct bad_case {
        const char* what;
        void (*spoil)(zone_files&);
        const char* message;
    } cases[] = {
        {"unreadable count", [](zone_files& z) { z.tertext = "many land.raw"; },
         "Cannot read number of textures in terrain"},
        {"too many textures", [](zone_files& z) { z.tertext = "195 land.raw"; }, "Too many terrain textures: 195"},
        {"missing name", [](zone_files& z) { z.tertext = "3 land.raw sea.raw"; }, "Cannot read terrain texture name"},
        {"missing texture", [](zone_files& z) { z.tertext = "1 none.raw"; }, "Cannot load texture zone.t24.none.raw"},
        {"texture byte past the table", [](zone_files& z) { z.post(9, 4)[17] = 194; },
         "Terrain post 9, 4 uses texture 194 of 2"},
        {"texture byte past the count", [](zone_files& z) { z.post(255, 255)[16] = 2; },
         "Terrain post 255, 255 uses texture 2 of 2"},
        {"short grid", [](zone_files& z) { z.posts.resize(1000); },
         "Terrain file zone.NVGRDPST.BIN is 1000 bytes, 1585176 expected"},
        {"short texture", [](zone_files& z) { z.texture_bytes = 12000; },
         "Terrain texture zone.t24.land.raw is 12000 bytes, 12288 expected"},
    };
    for (const bad_case& c : cases) {
        file_tree t;
        zone_files z;
        c.spoil(z);
        z.write(t);
        // The load runs in a child process, so its exit and whatever it had loaded leave this
        // process untouched. The message is matched as a regular expression, in which a dot fits
        // any character.
        EXPECT_EXIT(load_zone(t), testing::ExitedWithCode(255), c.message) << c.what;
    }
    file_tree t;
    zone.write(t);
    std::filesystem::remove(t.path("zone/micro.lst"));
    EXPECT_EXIT(load_zone(t), testing::ExitedWithCode(255), "Cannot load microtexture LIST");
    // Writing the zone again puts micro.lst back, leaving micro.raw as the only file missing.
    zone.write(t);
    std::filesystem::remove(t.path("zone/micro.raw"));
    EXPECT_EXIT(load_zone(t), testing::ExitedWithCode(255), "Cannot open MICRO picture");
}

// While the program exits, fatal reports return: a refused zone must then leave the terrain in
// use whole, never a grid naming textures that were not loaded.
TEST_F(terrain, a_refused_zone_while_exiting_keeps_the_terrain_in_use)
{
    zone.feet(3, 3, 500);
    zone.write(tree);
    load_zone(tree);
    ASSERT_EQ(terrain_texture_count, 2);
    // The buffer's address is kept, not its contents, since a reload of the same texture would
    // look alike byte for byte.
    const uint8_t* land = terrain_detailed_textures[0].pixels;
    // The third zone names texture 1 while listing only one texture. That number is valid for the
    // terrain in use, so the check has to be made against the new count and not the old one.
    void (*spoils[])(zone_files&) = {
        [](zone_files& z) { z.post(9, 4)[17] = 2; },
        [](zone_files& z) { z.tertext = "3 land.raw sea.raw land.raw"; z.texture_bytes = 12000; },
        [](zone_files& z) { z.tertext = "1 land.raw"; z.post(0, 0)[16] = 1; },
        [](zone_files& z) { z.posts.resize(1000); },
    };
    for (auto spoil : spoils) {
        file_tree t;
        zone_files z;
        spoil(z);
        z.write(t);
        already_exiting = 1;
        load_zone(t);
        // Cleared before the checks, so that fatal errors end the process again for whatever runs
        // next.
        already_exiting = 0;
        EXPECT_EQ(terrain_texture_count, 2);
        EXPECT_EQ(terrain_detailed_textures[0].pixels, land);
        // Post (9, 4) would hold 2 here had the first spoiled grid been taken over, and post (3,
        // 3) would be 0 after any of them, as these zones raise no post.
        EXPECT_EQ(grid_post(9, 4).texture[1], 0);
        EXPECT_EQ(get_gridpost_elevation(3, 3), 500 * 256);
    }
}

TEST_F(terrain, scores_heights_for_the_map_and_walks_the_sea)
{
    zone.feet(40, 40, 7500);
    zone.feet(41, 40, 20000);
    zone.feet(42, 40, 1000);
    zone.feet(30, 80, 10);
    zone.write(tree);
    load_zone(tree);
    // The base is in feet and is subtracted from the post's height. The scores fit 99 points over
    // 15,000 feet, rounded down: 7500 * 99 / 15000 = 49.5 gives 49, and 1000 feet gives 6. Heights
    // below the base score 0 and those above the scale stay at 99.
    struct { int32_t base, gx, gy, score; } scores[] = {
        {0, 40, 40, 49}, {0, 41, 40, 99}, {0, 42, 40, 6}, {1000, 42, 40, 0}, {2000, 42, 40, 0}, {0, 9, 9, 0},
        {-15000, 9, 9, 99},
    };
    for (auto s : scores)
        EXPECT_EQ(generate_map_scores(s.base, s.gx, s.gy), s.score) << s.base << " " << s.gx;

    // Post (30, 80) raises cells (29..30, 79..80).
    struct { int32_t x0, y0, x1, y1, clear; } walks[] = {
        {10 * cell, 80 * cell, 50 * cell, 80 * cell, 0},    // east across the raised cells
        {50 * cell, 80 * cell, 10 * cell, 80 * cell, 0},    // and back west
        {30 * cell, 90 * cell, 30 * cell, 70 * cell, 0},    // south
        {10 * cell, 10 * cell, 60 * cell, 30 * cell, 1},
        {-5 * cell, 3 * cell, 5 * cell, 3 * cell, 1},       // off the map is sea
        {29 * cell + 5, 79 * cell, 29 * cell + 9, 79 * cell, 0},  // the first cell itself
    };
    for (auto w : walks)
        EXPECT_EQ(walk_terrain(w.x0, w.y0, w.x1, w.y1), w.clear) << w.x0 / cell << "," << w.y0 / cell << " to "
                                                                << w.x1 / cell << "," << w.y1 / cell;
    int32_t x, y;
    // Both axes advance by half of the distance, from (4, 2) to (2, 1), so the point stays on the
    // line.
    next_step(0, 0, 4, 2, 2, &x, &y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);
}

// Checks the generated island on which other tests rely, so a change in the generator shows here
// first.
TEST(terrain_fixture, is_an_island_of_flat_land_and_hills_in_the_sea)
{
    std::string zone = std::string(datagen::fixture_war_zone) + "\\";
    register_read_only_path(SKARN_TEST_DATA);
    std::strcpy(record.war_zone_directory, zone.c_str());
    visual_initialisation = &record;
    initialise_terrain();
    EXPECT_EQ(max_terrain_elevation, datagen::island_highest_feet * 256);
    EXPECT_EQ(terrain_texture_count, datagen::terrain_texture_files);
    for (const auto& h : datagen::island_hills)
        EXPECT_EQ(grid_post(h.x, h.y).elevation, h.feet);
    // The flat west part is land at sea level: drawn at once, like the sea.
    const terrain_grid_post& flat = grid_post(124, 128);
    EXPECT_EQ(flat.elevation, 0);
    EXPECT_EQ(flat.texture[0], datagen::terrain_texture_grass);
    // The flag follows height alone: this post is grass and still counts as sea.
    EXPECT_TRUE(flat.flags & post_first_sea);
    EXPECT_EQ(grid_post(10, 10).texture[1], datagen::terrain_texture_sea);
    // The island's edges fall to 0; hill posts lean away from their tops.
    for (int32_t i = datagen::island_first_post; i <= datagen::island_last_post; i++) {
        EXPECT_EQ(grid_post(datagen::island_last_post, i).elevation, 0);
        EXPECT_EQ(grid_post(i, datagen::island_last_post).elevation, 0);
    }
    // The two posts lie on the west and east slopes of one hill, so the x parts of their normals
    // have opposite signs. Level ground has its whole length, 127, in z.
    EXPECT_LT(grid_post(129, 124).normal[0], -20);
    EXPECT_GT(grid_post(133, 124).normal[0], 20);
    EXPECT_EQ(grid_post(10, 10).normal[2], 127);
}
