// tests/library/3dvisual/map2d_test.cpp
#include "library/3dvisual/map2d.h"

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/3dvisual/features.h"
#include "library/3dvisual/terrain.h"
#include "library/graphics/span.h"
#include "tests/library/3dvisual/map_fixture.h"
#include "tools/datagen/features.h"
#include "tools/datagen/terrain.h"

using namespace skarn;
using namespace map_test;

namespace {

// Sixteen of these make a sector (1 << 22) and four make the spacing of the grid posts (1 << 20).
// The generator's rectangles give their corners in this unit, counted from a sector's corner.
constexpr double step = 1 << 18;

// Every post of the sector at one height and shade, drawn on the map.
void set_sector_posts(int32_t sx, int32_t sy, int32_t feet, int32_t shade)
{
    // Four cells a side need five posts. The fifth row and column, such as post 44 for sector 10,
    // are also the first posts of the next sector, so that sector's edge changes too.
    for (int32_t i = 0; i <= 4; i++)
        for (int32_t j = 0; j <= 4; j++) {
            terrain_grid_post& p = grid_post(4 * sx + i, 4 * sy + j);
            p.elevation = static_cast<uint16_t>(feet);
            p.shade = static_cast<uint8_t>(shade);
            // Grass on both textures keeps the cells out of the sea case, in which the land colour
            // would show instead of the height and shade.
            p.texture[0] = p.texture[1] = datagen::terrain_texture_grass;
        }
}

uint16_t pattern(int32_t row, int32_t entry)
{
    // Adding 1 keeps entry 0 of row 0 apart from the black of the upper rows. The largest value
    // written is 39 * 256 + 255 + 1 = 10240, so no entry equals the 0xFFFF background either.
    return static_cast<uint16_t>(row * 256 + entry + 1);
}

TEST_F(map_world, posts_take_the_row_of_their_height_band_and_the_entry_of_their_shade)
{
    load();
    // Rows 0..39 with a value per entry; rows 40..69 stay black.
    for (int32_t row = 0; row < map_palette_ramps; row++)
        for (int32_t e = 0; e < 256; e++)
            map_palette_table[row * 256 + e] = pattern(row, e);
    // A row spans 250 feet: 1000 and 1249 both give row 4, 9999 gives row 39 and 10000 gives row
    // 40, the first black one. 17499 is the top of row 69, the last; 20000 and 65535 lie past the
    // table and must come out black as well.
    struct {
        int32_t feet, shade;
        uint16_t expected;
    } cases[] = {
        {0, 0, pattern(0, 0)},          {1000, 127, pattern(4, 127)}, {1249, 3, pattern(4, 3)},
        {9999, 255, pattern(39, 255)},  {10000, 127, 0},              {17499, 127, 0},
        {20000, 200, 0},                {65535, 255, 0},
    };
    // The sector wholly inside the window, and cut by the window's edges.
    const double spans[] = {1.5 * sector, 0.5 * sector};
    for (double span : spans)
        for (auto c : cases) {
            set_sector_posts(10, 10, c.feet, c.shade);
            view(64, 64, 10.5 * sector, 10.5 * sector, span, 0, 0xFFFF);
            // This has to follow view(), because the sector's origin and its visibility are worked
            // out from the window set there.
            at_sector(10, 10);
            EXPECT_EQ(map_sector_visibility, span > sector ? 2 : 1);
            draw_map_terrain();
            // The background is neither a pattern value nor black, so pixels painted black count
            // as changed too.
            auto changed = screen->changed(0xFFFF);
            ASSERT_FALSE(changed.empty()) << c.feet;
            for (auto [x, y] : changed)
                ASSERT_EQ(screen->at(x, y), c.expected) << c.feet << " feet at " << x << ", " << y;
            // The centre of the sector is covered.
            EXPECT_EQ(pixel(to_screen(10.5 * sector, 10.5 * sector)), c.expected) << c.feet;
        }
}

TEST_F(map_world, cells_of_the_sea_texture_show_the_land_colour)
{
    load();
    set_sector_posts(10, 10, 1000, 127);
    // Sector 10 starts at post 40, so this post is one along in x and two in y. The middle of its
    // cell is therefore at 1.5 and 2.5 posts, where the first pixel is read; the second is read
    // one cell further in x, which is still grass.
    grid_post(41, 42).texture[1] = datagen::terrain_texture_sea;    // the cell one post in
    // Drawn alone: the super features' ocean covers the sea around the island.
    view(64, 64, 10.5 * sector, 10.5 * sector, 1.5 * sector, 0, land);
    at_sector(10, 10);
    draw_map_terrain();
    screen_point cell = to_screen(10 * sector + 1.5 * (1 << 20), 10 * sector + 2.5 * (1 << 20));
    screen_point next = to_screen(10 * sector + 2.5 * (1 << 20), 10 * sector + 2.5 * (1 << 20));
    EXPECT_EQ(pixel(cell), land);
    // 1000 feet is row 4 and the shade, 127, is the entry.
    EXPECT_EQ(pixel(next), map_palette_table[4 * 256 + 127]);
}

TEST_F(map_world, ramps_come_from_the_war_zone_palette_and_stay_when_it_is_missing)
{
    load(false);
    EXPECT_EQ(map_palette, map_palette_table);
    for (uint16_t v : map_palette_table)
        ASSERT_EQ(v, 0) << "zeros before any palette";
    const uint8_t* l = datagen::map_land_colour;
    // The path is accepted although no palette can be loaded from it; that shows only in
    // init_map_palettes. This case has to come before the real palette, since afterwards the table
    // is no longer zero and a failed load keeps what is there.
    ASSERT_TRUE(set_warzone("island.WZ\\none.pal", l[0], l[1], l[2], 0, 0, 0));
    init_map_palettes();
    for (uint16_t v : map_palette_table)
        ASSERT_EQ(v, 0) << "a missing palette leaves the zeros";

    std::string name = datagen::map_palette_name(datagen::fixture_war_zone);
    ASSERT_TRUE(set_warzone(name.c_str(), l[0], l[1], l[2], 0, 0, 0));
    init_map_palettes();
    for (int32_t row = 0; row < map_palette_ramps; row++) {
        uint32_t c = datagen::map_band_colour(row);
        int32_t r, g, b;
        Get16BitColour(map_palette_table[row * 256], &r, &g, &b);
        // A 16-bit pixel holds fewer than eight bits a channel, so the colour read back may differ
        // from the generator's by a few levels.
        EXPECT_NEAR(r, int32_t(c >> 16), 9) << "row " << row;
        EXPECT_NEAR(g, int32_t(c >> 8 & 0xFF), 9) << "row " << row;
        EXPECT_NEAR(b, int32_t(c & 0xFF), 9) << "row " << row;
        int32_t r2, g2, b2;
        Get16BitColour(map_palette_table[row * 256 + 255], &r2, &g2, &b2);
        // Entry 0 is the band's full colour and entry 255 its darkest shade, here under a quarter
        // of the summed brightness.
        EXPECT_LT(r2 + g2 + b2, (r + g + b) / 4) << "the ramp darkens, row " << row;
    }
    for (int32_t i = map_palette_ramps * 256; i < map_palette_rows * 256; i++)
        ASSERT_EQ(map_palette_table[i], 0) << "rows 40 to 69 stay black";

    std::vector<uint16_t> before(map_palette_table, map_palette_table + map_palette_rows * 256);
    ASSERT_TRUE(set_warzone("island.WZ\\none.pal", l[0], l[1], l[2], 0, 0, 0));
    init_map_palettes();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), map_palette_table)) << "the previous ramps stay";
}

TEST(set_warzone, refuses_a_path_longer_than_a_file_name_and_changes_nothing)
{
    std::string longest(max_file_name, 'a'), longer(max_file_name + 1, 'b');
    ASSERT_TRUE(set_warzone(longest.c_str(), 1, 2, 3, 10, 20, 30));
    EXPECT_EQ(std::string(get_warzone()), longest);
    // One character over the limit. The refusal must come before anything is stored: the path, the
    // land colour (first three numbers) and the water colour (last three) are all checked for
    // their earlier values.
    EXPECT_FALSE(set_warzone(longer.c_str(), 4, 5, 6, 40, 50, 60));
    EXPECT_EQ(std::string(get_warzone()), longest);
    EXPECT_EQ(map_red, 1);
    EXPECT_EQ(surface_cols[surface_lake][0], 10);
    EXPECT_FALSE(set_warzone(nullptr, 4, 5, 6, 40, 50, 60));
}

TEST_F(map_world, a_view_wholly_off_the_map_shows_only_the_land_colour)
{
    load();
    // Over the super features' ocean west of the map.
    view(96, 64, -2.0 * (1 << 26), 1.5 * (1 << 26), 1.0 * (1 << 26), 0, 0x1234);
    draw(250, 27);
    EXPECT_TRUE(screen->changed(land).empty()) << screen->changed(land).size() << " pixels not land";
}

TEST_F(map_world, grid_tables_follow_the_rotation)
{
    load();
    view(64, 64, 0, 0, 1 << 24, 30);
    initialise_map_grids();
    // The rotation's sine and cosine are integers in which 2^31 stands for 1.
    double c = cos_theta_2d / 2147483648.0, s = sin_theta_2d / 2147483648.0;
    // Each table holds a multiple of the grid step times the sine or cosine, and negative indices
    // are valid. The steps are 1 << 18 for l, 1 << 26 for h, 4096 for m and 64 for s, so entry 16
    // of an l table is one sector. The 2 allows for rounding.
    EXPECT_NEAR(map_xgx_l[16], c * sector, 2);
    EXPECT_NEAR(map_xgy_l[16], -s * sector, 2);
    EXPECT_NEAR(map_ygx_l[-16], -s * sector, 2);
    EXPECT_NEAR(map_ygy_h[-8], -c * 8.0 * (1 << 26), 2);
    EXPECT_NEAR(map_xgy_m[32], -s * 32 * 4096, 2);
    EXPECT_NEAR(map_ygx_s[-32], -s * 32 * 64, 2);
}

// ---- The terrain's direct path -----------------------------------------------------------------------

// Random heights (past the last band too), shades, creases and sea cells over the island's
// sectors, seen in random views from far beyond a sector a pixel to a few pixels a post, turned
// any way, partly off the map: the terrain drawn straight from the posts paints every pixel as
// the polygon path does.
TEST_F(map_world, the_direct_terrain_paints_every_pixel_as_the_polygon_path)
{
    load();
    // The fixed seed repeats the same terrain and views on each run, so a view number in a failure
    // message can be found again.
    std::mt19937 random(35);
    for (int32_t gx = 4 * 24; gx <= 4 * 41; gx++)
        for (int32_t gy = 4 * 24; gy <= 4 * 41; gy++) {
            terrain_grid_post& p = grid_post(gx, gy);
            // Seven posts in eight stay below 6,000 feet, within the coloured bands; the eighth
            // may take any 16-bit height, including those past the last palette row.
            p.elevation = static_cast<uint16_t>(random() % 8 ? random() % 6000 : random() % 65536);
            p.shade = static_cast<uint8_t>(random());
            p.flags = static_cast<uint8_t>(random() % 2 ? p.flags | post_crease : p.flags & ~post_crease);
            // One post in eight keeps the textures it was loaded with.
            if (random() % 8)
                p.texture[0] = p.texture[1] = datagen::terrain_texture_grass;
        }
    auto uniform = [&](double a, double b) { return a + (b - a) * (random() / 4294967296.0); };
    int64_t differing_views = 0;
    for (int round = 0; round < 60; round++) {
        int32_t w = 8 + static_cast<int32_t>(random() % 300), h = 8 + static_cast<int32_t>(random() % 250);
        // The logarithm is drawn evenly, so each doubling of the span between 0.05 and 24 sectors
        // is equally likely; an even draw of the span itself would give few close views.
        double span = std::exp(uniform(std::log(0.05), std::log(24.0))) * sector;
        view(w, h, uniform(25, 40) * sector, uniform(25, 40) * sector, span, uniform(0, 360));
        map_terrain_direct = true;
        draw(1000, map_draw_terrain);
        // A copy is needed because the second path draws on the same screen.
        std::vector<uint16_t> direct = screen->memory;
        // Back to the background view() gave, so that a pixel the polygon path misses cannot keep
        // the direct path's value.
        screen->fill(0);
        map_terrain_direct = false;
        draw(1000, map_draw_terrain);
        // Restored before the comparison: a failing ASSERT leaves the test at once, and the switch
        // is global, so later tests would otherwise run on the polygon path.
        map_terrain_direct = true;
        // Counts the views that show more than plain land. Two all-land frames would agree without
        // testing anything, so more than 45 of the 60 must count.
        differing_views += direct != std::vector<uint16_t>(direct.size(), land);
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++)
                ASSERT_EQ(direct[static_cast<size_t>(y) * w + x], screen->at(x, y))
                    << "view " << round << " (" << w << " x " << h << ", " << span / sector << " sectors) pixel " << x
                    << ", " << y;
    }
    EXPECT_GT(differing_views, 45) << "views showing terrain";
    // The random terrain as the direct path draws it, for a person to look at.
    view(320, 240, 32.5 * sector, 32.5 * sector, 6 * sector, 30);
    draw(1000, map_draw_terrain);
    screen->save_png("map_direct_random_terrain");
}

// ---- The whole map of the island ------------------------------------------------------------------

struct island_map : map_world {
    // Checks of the planner's map of the island, turned by the angle.
    void check_planner_map(double turn_degrees, const char* png)
    {
        // 6.5 sectors over 800 pixels is about 123 pixels a sector, or nearly 8 a step. The height
        // follows as 4.875 sectors.
        view(800, 600, 32.5 * sector, 32 * sector, 6.5 * sector, turn_degrees);
        draw(250, 27);
        screen->save_png(png);

        // The runway: its pixels lie on its mapped rectangle.
        const datagen::sector_rectangle& r = datagen::island_runway;
        auto corner = [&](double x, double y) { return to_screen(r.sx * sector + x * step, r.sy * sector + y * step); };
        std::vector<screen_point> runway = {corner(r.x0, r.y0), corner(r.x0, r.y1), corner(r.x1, r.y1),
                                            corner(r.x1, r.y0)};
        uint16_t grey = GetRGBColour(140, 140, 140);
        int32_t count = 0;
        // Every pixel of the runway's grey on the whole map is tested, so a runway drawn in the
        // wrong place fails even if part of it is right. The count below keeps the loop from
        // passing with no grey at all.
        for (auto [x, y] : screen->changed(0)) {
            if (screen->at(x, y) != grey)
                continue;
            count++;
            EXPECT_LE(distance_to_polygon(runway, x, y), 1.0) << "runway pixel " << x << ", " << y;
        }
        EXPECT_GT(count, 20);
        EXPECT_EQ(pixel(corner((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2)), grey);

        // The road's flat lake face was patched away at load: the map shows none of it.
        const datagen::sector_rectangle& f = datagen::island_patched_face;
        EXPECT_NE(pixel(to_screen(f.sx * sector + (f.x0 + f.x1) / 2 * step, f.sy * sector + (f.y0 + f.y1) / 2 * step)),
                  sea);

        // The ocean west of the island: the sea colour on every other pixel, land between.
        screen_point o = to_screen(29.7 * sector, 32 * sector);
        // Two neighbours in a row have x + y of opposite parity, so one falls on a sea pixel of
        // the mesh and the other on a gap, wherever the rounding puts the first.
        for (int32_t dx = 0; dx < 2; dx++) {
            screen_point p = {std::round(o.x) + dx, std::round(o.y)};
            bool even = static_cast<int32_t>(p.x + p.y) % 2 == 0;
            EXPECT_EQ(pixel(p), even ? sea : land) << p.x << ", " << p.y;
        }

        // A post between 1,000 and 1,249 feet: its pixel is of row 4.
        bool found = false;
        for (int32_t gx = datagen::island_flat_end_post; gx <= datagen::island_last_post && !found; gx++)
            for (int32_t gy = datagen::island_first_post; gy <= datagen::island_last_post && !found; gy++) {
                int32_t feet = grid_post(gx, gy).elevation;
                // Some 50 feet are kept clear of either end of the 1,000 to 1,249 band, as the
                // pixel's centre is not exactly the post and the ground slopes around it.
                if (feet < 1050 || feet > 1200)
                    continue;
                found = true;
                uint16_t p = pixel(to_screen(gx * double(1 << 20), gy * double(1 << 20)));
                const uint16_t* row = &map_palette_table[4 * 256];
                // The post's shade is not worked out here, so any of the row's 256 entries will
                // do.
                EXPECT_NE(std::find(row, row + 256, p), row + 256) << "post " << gx << ", " << gy << " pixel " << p;
            }
        EXPECT_TRUE(found) << "no post of 1,000 feet on the island";
    }
};

TEST_F(island_map, the_planner_map_shows_runway_ocean_and_height_bands_where_the_transform_puts_them)
{
    load();
    check_planner_map(0, "map_planner_island");
}

TEST_F(island_map, the_planner_map_turned_by_30_degrees_keeps_them_at_their_turned_places)
{
    load();
    // The same world points are checked; to_screen applies the turn, so the expected pixels move
    // with the map.
    check_planner_map(30, "map_planner_island_turned");
}

TEST_F(island_map, the_moving_map_draws_terrain_features_and_outlines_without_yielding)
{
    load();
    view(174, 174, 32 * sector, 32 * sector, 4.0 * sector, 45);
    draw(1000, 10);
    screen->save_png("map_moving_island");
    // The runway shows; terrain covers most of the display.
    const datagen::sector_rectangle& r = datagen::island_runway;
    EXPECT_EQ(pixel(to_screen(r.sx * sector + (r.x0 + r.x1) / 2 * step, r.sy * sector + (r.y0 + r.y1) / 2 * step)),
              GetRGBColour(140, 140, 140));
    auto changed = screen->changed(land);
    // Half the display is 15,138 pixels.
    EXPECT_GT(changed.size(), 174u * 174u / 2);
}

} // namespace
