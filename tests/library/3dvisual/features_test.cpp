// tests/library/3dvisual/features_test.cpp
#include "library/3dvisual/features.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "library/3dvisual/sectscan.h"
#include "library/os/file.h"
#include "tests/support/file_tree.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/features.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

// One step is 2^18 world units and 16 steps make a sector of 2^22, which is the split world()
// relies on.
constexpr int32_t step = 1 << 18;

// A world point at steps (sx, sy) inside a sector rectangle's sector.
int32_t world(int32_t sector, double steps)
{
    // The whole sectors are added as integers and just the steps go through double, so fractions
    // such as 8.49 can be asked for. For example world(30, 2) is 30 x 4194304 + 2 x 262144 =
    // 126353408.
    return sector * (1 << 22) + static_cast<int32_t>(steps * step);
}

// Binary mode keeps the record bytes as they are on disk. A file that can't be opened gives an
// empty string, not an error, so a wrong name shows up later as a file of 0 bytes.
std::string read_generated(const char* name)
{
    std::ifstream in(std::string(SKARN_TEST_DATA) + "/" + datagen::fixture_war_zone + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Overwrites four bytes in place, low byte first, and does not grow the string, so at + 3 must lie
// inside it. The shift is done unsigned so that negative values work too: 5000 becomes 88 13 00 00
// and -1 becomes four FF bytes.
void put_le32(std::string& s, size_t at, int32_t v)
{
    for (int k = 0; k < 4; k++)
        s[at + k] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * k));
}

// The fixture island loaded as the game loads it.
struct features : testing::Test {
    // Must live as long as the test: load_copy changes the directory in this same record after
    // SetUp has handed over its address.
    visual_initialisation_record record{};

    void SetUp() override { test_support::load_war_zone(&record, datagen::fixture_war_zone); }

    // The generated feature files, changed by the test, loaded again from a tree of their own.
    struct zone_copy {
        // Read afresh for each zone_copy, so one case's damage does not reach the next. The order
        // has to match the names array in load_copy, which pairs the two by index.
        std::string files[4] = {read_generated("FEATURES.BIN"), read_generated("FEATURE1.LYR"),
                                read_generated("SUPER.BIN"), read_generated("SUPER1.LYR")};
        std::string& features() { return files[0]; }
        std::string& layer() { return files[1]; }
        std::string& super() { return files[2]; }
        std::string& super_layer() { return files[3]; }
    };
    // The tests call this inside EXPECT_EXIT, so the registered path, the changed record and the
    // reloaded features stay in the child process. The tree has to outlive the call, since the
    // files are read from it.
    void load_copy(const file_tree& tree, const zone_copy& z)
    {
        const char* names[4] = {"FEATURES.BIN", "FEATURE1.LYR", "SUPER.BIN", "SUPER1.LYR"};
        for (int i = 0; i < 4; i++)
            tree.write(std::string("zone/") + names[i], z.files[i]);
        register_read_only_path(tree.root.c_str());
        // initialise_features takes no argument, so the new directory reaches it through the
        // record given to load_war_zone. It has to be set before the call.
        std::strcpy(record.war_zone_directory, "zone\\");
        initialise_features();
    }
};

// The points at 8.49 and 8.6 steps straddle the runway's edge at 8.5. The far points test the
// super grid: 16 x 16 super sectors of 2^26 units, from -0x18000000 up to but not including
// 0x28000000. So 0x27FFFFFF is the last coordinate on it and -0x18000001 is one unit off it.
TEST_F(features, give_the_surface_type_of_the_first_face_holding_the_point)
{
    const datagen::sector_rectangle& runway = datagen::island_runway;
    const datagen::sector_rectangle& road = datagen::island_road;
    const datagen::sector_rectangle& lake = datagen::island_lake;
    const datagen::sector_rectangle& patched = datagen::island_patched_face;
    const datagen::sector_rectangle& super_lake = datagen::island_super_lake;
    struct {
        const char* what;
        int32_t x, y, type;
    } cases[] = {
        {"runway", world(runway.sx, 7.75), world(runway.sy, 8), surface_runway},
        {"runway's half-step edge", world(runway.sx, 8.49), world(runway.sy, 3), surface_runway},
        {"beside the runway", world(runway.sx, 8.6), world(runway.sy, 3), surface_unknown},
        {"road", world(road.sx, 9), world(road.sy, 7.5), surface_road},
        {"sector lake", world(lake.sx, 8), world(lake.sy, 8), surface_lake},
        {"mode-2 face patched away", world(patched.sx, 3.5), world(patched.sy, 12.5), surface_unknown},
        {"super feature's lake", world(super_lake.sx, 8), world(super_lake.sy, 8), surface_lake},
        {"flat land", world(30, 2), world(30, 2), surface_unknown},
        {"sea west of the island", 118 << 20, 125 << 20, surface_ocean},
        {"sea north-east of the island", 140 << 20, 140 << 20, surface_ocean},
        {"off the map, on the super grid", -0x1000000, 0x2000000, surface_ocean},
        {"last super sector", -0x1000000, 0x27FFFFFF, surface_ocean},
        {"off the super grid", -0x18000001, 0, surface_unknown},
    };
    for (auto c : cases)
        EXPECT_EQ(get_surface_type(c.x, c.y), c.type) << c.what;
    // The loop counters of the load.
    EXPECT_EQ(x_sector, 63);
    EXPECT_EQ(y_sector, 63);
    EXPECT_STREQ(surface_type_names[surface_runway], "Runway");
}

// The record is built by hand: a 12-byte head whose first two dwords are the offsets of the vertex
// list (12) and the face list (26), then a 16-bit vertex count, the vertices, a 16-bit face count
// and the faces. Changing the number of vertices moves the face list, so the 26 must follow.
TEST_F(features, patch_every_face_but_the_textured_polygons_into_skips)
{
    // A record of two faces over four vertices: a textured face of 2 vertices along the west edge
    // and a triangle of 3 east of it.
    std::vector<uint8_t> r = {12, 0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0, 4, 0};
    // The pairs are x and y in steps, stored with 128 added: (0,0), (4,4), (8,0) and (0,8).
    for (int v : {0, 0, 4, 4, 8, 0, 0, 8})
        r.push_back(static_cast<uint8_t>(128 + v));
    // Each insertion shifts the rest by one byte, so a stride of 3 puts a flags byte before each
    // x, y pair. The list then ends at 14 + 4 x 3 = 26, where the head says the faces begin.
    for (size_t i = 0; i < 4; i++)
        r.insert(r.begin() + 14 + 3 * i, 0);      // the flags bytes
    r.insert(r.end(), {2, 0});
    // A face is a 5-byte head (mode, surface, vertex count, 0, texture number) and 9 bytes a
    // vertex, of which the first is the vertex index.
    auto textured = [&](std::vector<int> indices) {
        r.insert(r.end(), {feature_mode_textured, surface_road, static_cast<uint8_t>(indices.size()), 0, 1});
        for (int i : indices)
            r.insert(r.end(), {static_cast<uint8_t>(i), 0, 0, 0, 0, 0, 0, 0, 0});
    };
    textured({0, 3});
    textured({0, 1, 2});
    // The point on the 2-vertex face's line is found while the face is there.
    EXPECT_EQ(get_feature_surface_type(r.data(), 0, 6 * step), surface_road);
    // The patch rewrites the record in place. The 2-vertex face is no polygon and becomes a skip,
    // while the triangle keeps its mode. The first face is 23 bytes long, so the second starts at
    // 28 + 23.
    patch_feature(r.data());
    EXPECT_EQ(r[28], feature_mode_skip);
    EXPECT_EQ(r[29], 19);       // 5 + 9 x 2 bytes, less the first four
    EXPECT_EQ(r[28 + 23], feature_mode_textured);
    EXPECT_EQ(get_feature_surface_type(r.data(), 0, 6 * step), surface_unknown);
    EXPECT_EQ(get_feature_surface_type(r.data(), 4 * step, 1 * step), surface_road);
    // A second patch meets the skip it made.
    EXPECT_EXIT(patch_feature(r.data()), testing::ExitedWithCode(255),
                "\\[B\\]Illegal render mode encountered in feature or super feature data\\.");
}

TEST_F(features, set_only_the_water_colours)
{
    // Copied before the call, so that the land entries can be compared with what they held.
    uint8_t before[surface_types][3];
    std::memcpy(before, surface_cols, sizeof before);
    set_sea_river_lake_colours(10, 20, 30);
    for (int32_t t = 0; t < surface_types; t++)
        for (int c = 0; c < 3; c++) {
            // Relies on the water types being consecutive from surface_river to surface_ocean.
            // Each of them gets the same colour, and 10 x (c + 1) gives back the arguments 10, 20
            // and 30.
            bool water = t >= surface_river && t <= surface_ocean;
            EXPECT_EQ(surface_cols[t][c], water ? 10 * (c + 1) : before[t][c]) << t << " " << c;
        }
}

// Each case damages one thing in otherwise good files, so the message shows which check refused
// it. Layer numbers count records from 1, with 0 for no feature. A file starts with its record
// count, followed by one 32-bit offset a record, so record 1's offset is at byte 4.
TEST_F(features, refuse_bad_files_naming_them)
{
    struct bad_case {
        const char* what;
        void (*spoil)(zone_copy&);
        const char* message;
    } cases[] = {
        {"record named twice", [](zone_copy& z) { put_le32(z.layer(), 4 * (63 * 64 + 63), 2); },
         "\\[B\\]Illegal render mode encountered in feature or super feature data\\."},
        {"layer number past the records", [](zone_copy& z) { put_le32(z.layer(), 0, 4); },
         "FEATURE1.LYR names record 4 of 3"},
        {"super layer number negative", [](zone_copy& z) { put_le32(z.super_layer(), 8, -1); },
         "SUPER1.LYR names record -1 of 5"},
        {"short layer", [](zone_copy& z) { z.layer().resize(16000); }, "FEATURE1.LYR is 16000 bytes, 16384 expected"},
        {"short super layer", [](zone_copy& z) { z.super_layer().clear(); }, "SUPER1.LYR is 0 bytes, 1024 expected"},
        {"record outside the file", [](zone_copy& z) { put_le32(z.features(), 4, 5000); },
         "FEATURES.BIN: record outside the file in record 1"},
        {"record table outside the file", [](zone_copy& z) { put_le32(z.super(), 0, 1000); },
         "SUPER.BIN: record table outside the file"},
        {"vertex count above 256",
         [](zone_copy& z) {
             // Takes just the low byte of record 1's offset, so the record must start below 256.
             // The vertex count follows the 12-byte head, and the two bytes of 1 make it 257.
             size_t at = static_cast<uint8_t>(z.features()[4]) + 12;
             z.features()[at] = 1;
             z.features()[at + 1] = 1;
         },
         "FEATURES.BIN: vertex count above 256 in record 1"},
        {"face past the list", [](zone_copy& z) { z.super().resize(z.super().size() - 1); },
         "SUPER.BIN: face runs past its list in record 5"},
        {"texture of an empty slot",
         [](zone_copy& z) {
             // The runway's face: after the record head, the vertex list (2 + 4 vertices of 3 or 5
             // bytes) and the face count.
             size_t record = static_cast<uint8_t>(z.features()[4]);
             // The second dword of the head is the face list's offset from the record, not from
             // the file. Past the 2-byte face count, byte 4 of the first face is its texture
             // number.
             size_t faces = record + static_cast<uint8_t>(z.features()[record + 4]);
             z.features()[faces + 2 + 4] = 100;
         },
         "FEATURES.BIN: texture number of no object texture in record 1"},
        {"36 bytes, the faces in the record's head",
         [](zone_copy& z) {
             // One record at 8: vertices at 0 (none), faces at 4, which patch_feature would rewrite.
             std::string f(36, '\0');
             put_le32(f, 0, 1);
             put_le32(f, 4, 8);
             put_le32(f, 12, 4);
             z.features() = f;
             z.layer().assign(64 * 64 * 4, '\0');
             put_le32(z.layer(), 0, 1);
         },
         "FEATURES.BIN: block inside the record's head in record 1"},
        {"faces on another record's head",
         [](zone_copy& z) {
             // Record 2's face list laid on record 1's head.
             int32_t first = static_cast<uint8_t>(z.features()[4]) | static_cast<uint8_t>(z.features()[5]) << 8;
             // Both bytes of each offset are needed here, as record 2 may lie beyond byte 255.
             int32_t second = static_cast<uint8_t>(z.features()[8]) | static_cast<uint8_t>(z.features()[9]) << 8;
             // Face offsets are relative to their record, so first - second from record 2 lands on
             // record 1.
             put_le32(z.features(), static_cast<size_t>(second) + 4, first - second);
             // The zeroed head gives record 1 no vertices and no faces, and also reads as a face
             // count of 0 for record 2. Each block is then acceptable by itself and the overlap is
             // what remains to refuse.
             put_le32(z.features(), static_cast<size_t>(first), 0);
             put_le32(z.features(), static_cast<size_t>(first) + 4, 0);
             put_le32(z.features(), static_cast<size_t>(first) + 8, 0);
         },
         "FEATURES.BIN: blocks overlapping other blocks"},
    };
    for (const bad_case& c : cases) {
        file_tree tree;
        zone_copy z;
        c.spoil(z);
        EXPECT_EXIT(load_copy(tree, z), testing::ExitedWithCode(255), c.message) << c.what;
    }
}

// A load either refuses the file with a fatal error or leaves blocks that every query can read.
TEST_F(features, load_or_refuse_cut_and_flipped_files_without_reading_past_them)
{
    // A child killed by a signal fails WIFEXITED, so a crash while loading or querying is told
    // apart from a refusal (255) and from a completed run (0).
    auto loaded_or_fatal = [](int status) {
        return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 255);
    };
    // A fixed seed makes each run flip the same bits, so a failing k can be repeated.
    uint32_t seed = 7;
    for (int k = 0; k < 24; k++) {
        zone_copy z;
        std::string& f = (k % 2) ? z.super() : z.features();
        if (k < 8) {
            // Cuts the file to k eighths of its length: k = 0 leaves FEATURES.BIN empty and k = 7
            // leaves seven eighths of SUPER.BIN.
            f.resize(f.size() * k / 8);
        } else {
            seed = seed * 1103515245u + 12345u;
            // Different bits of the seed choose the byte and the bit within it, so one bit changes
            // for each k from 8 to 23.
            f[(seed >> 8) % f.size()] ^= static_cast<char>(1 << ((seed >> 4) & 7));
        }
        file_tree tree;
        // The child asks for 128 x 128 points a sector apart, from 32 sectors before the map's
        // origin to 31 past its far side. It ends with exit(0) because a child that merely runs
        // off the end of the statement fails the death test.
        EXPECT_EXIT(
            {
                load_copy(tree, z);
                for (int32_t x = -(1 << 27); x < 3 << 27; x += 1 << 22)
                    for (int32_t y = -(1 << 27); y < 3 << 27; y += 1 << 22)
                        get_surface_type(x + 12345, y + 54321);
                std::exit(0);
            },
            loaded_or_fatal, "") << k;
    }
}

TEST_F(features, stop_the_surface_test_at_a_coarse_face)
{
    // A super feature of one mode-17 face over the whole super sector.
    std::vector<uint8_t> r = {12, 0, 0, 0, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, feature_mode_coarse, 3, 0, 0};
    // The number in parentheses is the mode that was met. The record has no vertices, as the query
    // gives up on the mode before it needs any.
    EXPECT_EXIT(get_super_feature_surface_type(r.data(), 5, 5), testing::ExitedWithCode(255),
                "Illegal render mode encountered in feature or super feature data\\. \\(17\\) 0");
}

} // namespace
