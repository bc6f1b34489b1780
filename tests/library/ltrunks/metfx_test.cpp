// tests/library/ltrunks/metfx_test.cpp
#include "library/ltrunks/metfx.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/fog.h"
#include "library/debug/debug.h"
#include "library/ltrunks/ltrunks.h"
#include "library/os/file.h"
#include "tests/support/file_tree.h"
#include "tools/datagen/colour_tables.h"

using namespace skarn;

namespace {

// Checks how the lighting turns time of day into trunk colours. War zone tables are loaded once
// per test, then each update picks two neighbouring rows from the darkness level, blends them and
// writes the result to the global trunks, with night vision, manual adjustment and reduced mode
// changing the outcome. The remaining tests cover the blend arithmetic and the reading of palette
// files, including the fatal errors for bad ones. The order of this array must match the table
// numbers passed to generated(), such as 7 for sky and 8 for horizon.
const colour_table* tables_in_load_order[datagen::colour_table_count] = {
    &obj_dir_pal, &obj_amb_pal, &obj_dir_pal_above_clouds, &obj_amb_pal_above_clouds, &ter_dir_pal,
    &ter_amb_pal, &feature_dir_pal, &sky_pal, &hor_pal, &cloud_top_pal, &cloud_bot_pal, &cloud_horizon_pal,
    &cloud_top_horizon_pal,
};

struct rgb {
    int32_t r, g, b;
    bool operator==(const rgb&) const = default;
};

rgb generated(int32_t table, int32_t row)
{
    // The colour is packed with red in bits 16 to 23, green in 8 to 15 and blue in the low byte.
    uint32_t c = datagen::colour_table_colour(table, row);
    return {static_cast<int32_t>(c >> 16 & 0xFF), static_cast<int32_t>(c >> 8 & 0xFF),
            static_cast<int32_t>(c & 0xFF)};
}

// Rows a and b blended by f / 65536 as the lighting blends them.
rgb blend(rgb a, rgb b, int32_t f)
{
    // The shift rounds down, also for falling values: from 100 to 99 by 32768 gives -32768 >> 16 =
    // -1, so the result is 99.
    return {a.r + (((b.r - a.r) * f) >> 16), a.g + (((b.g - a.g) * f) >> 16), a.b + (((b.b - a.b) * f) >> 16)};
}

rgb raw_255(const light_trunk* t)
{
    // Undoes the division by 255. Adding a half makes the cast round to the nearest whole number,
    // so a small float error cannot lower a channel by one.
    return {static_cast<int32_t>(t->raw_r * 255.0f + 0.5f), static_cast<int32_t>(t->raw_g * 255.0f + 0.5f),
            static_cast<int32_t>(t->raw_b * 255.0f + 0.5f)};
}

// The darkness of a time of day t (23.0 full day).
int32_t darkness_of(double t)
{
    // 23.0 gives 0 and 11.5 gives 0x40000000. t must stay above 0, because 0 itself would give
    // 2147483648, one more than an int32_t can hold.
    return static_cast<int32_t>((1.0 - t / 23.0) * 2147483648.0);
}

// A JASC text of n rows, each "r g b".
std::string jasc(int32_t rows, const char* row = "1 2 3")
{
    // The third line says 256 whatever the number of rows, so a short file has a correct header
    // and can only be caught by its missing rows.
    std::string s = "JASC-PAL\r\n0100\r\n256\r\n";
    for (int32_t i = 0; i < rows; i++)
        s += std::string(row) + "\r\n";
    return s;
}

// The trunks made, the generated tables of the fixture war zone loaded, a normal daylight view.
struct lighting : testing::Test {
    visual_initialisation_record record{};

    void SetUp() override
    {
        create_lighting_trunks();
        // The path and the directory must both be in place before the tables are loaded.
        register_read_only_path(SKARN_TEST_DATA);
        std::strcpy(record.war_zone_directory, "island.WZ\\");
        visual_initialisation = &record;
        load_warzone_light_tables(0);
        // The configuration and the adjustment are global, so both are put back here to keep one
        // test's settings out of the next.
        visual_configuration = default_visual_config;
        manual_light_adjust = 0;
    }
    // The record is a member of the fixture, so the global pointer must let go of it before the
    // fixture is destroyed.
    void TearDown() override { visual_initialisation = nullptr; }

    void light_at(double t, uint16_t extra_flags = 0)
    {
        primary_light_level = darkness_of(t);
        // Built from the default flags on every call, so extra flags last for one update only.
        visual_configuration.flags = default_visual_config.flags | extra_flags;
        update_lighting();
    }
};

} // namespace

TEST_F(lighting, loads_the_thirteen_generated_tables_row_by_row)
{
    for (int32_t t = 0; t < datagen::colour_table_count; t++)
        for (int32_t row : {0, 1, 11, 12, 23, 24, 25, 255}) {
            const uint8_t* c = (*tables_in_load_order[t])[row];
            EXPECT_EQ((rgb{c[0], c[1], c[2]}), generated(t, row)) << datagen::colour_table_names[t] << " row " << row;
        }
}

TEST_F(lighting, takes_the_colours_of_the_time_of_day)
{
    struct { int32_t darkness; int32_t row; int32_t f; } cases[] = {
        {0, 23, 0},                     // full day: row 23 alone
        {0x40000000, 11, 32768},        // t = 11.5: the midway blend of rows 11 and 12
        {0x7FFFFFFF, 0, 0},             // just below full dark: row 0
    };
    for (auto c : cases) {
        primary_light_level = c.darkness;
        update_lighting();
        // With f at 0 the second row has no influence, so at full day row 24 is named here but
        // adds nothing.
        rgb dir = blend(generated(0, c.row), generated(0, c.row + 1), c.f);
        EXPECT_EQ(raw_255(trunk_obj_dir), dir) << c.darkness;
        // The integer value is cut off, not rounded, so the same float expression is repeated here
        // instead of comparing with dir.g.
        EXPECT_EQ(trunk_obj_dir->int_g, static_cast<int32_t>(255.0f * (dir.g / 255.0f))) << c.darkness;
        EXPECT_EQ(raw_255(trunk_sky_col), blend(generated(7, c.row), generated(7, c.row + 1), c.f));
        rgb horizon = blend(generated(8, c.row), generated(8, c.row + 1), c.f);
        // One table feeds all three trunks, so the fog always matches the horizon it fades into.
        for (const light_trunk* t : {trunk_hor_col, trunk_land_fog_col, trunk_sky_fog_col})
            EXPECT_EQ(raw_255(t), horizon) << c.darkness;
        EXPECT_EQ(raw_255(trunk_cloud_top_horizon_col), blend(generated(12, c.row), generated(12, c.row + 1), c.f));
    }
}

TEST_F(lighting, runs_without_a_step_through_the_first_row)
{
    // Before t = 1 the colours blend rows 0 and 1 as every other pair, so nothing jumps at t = 1.
    rgb row0 = generated(0, 0), row1 = generated(0, 1);
    light_at(0.5);
    EXPECT_EQ(raw_255(trunk_obj_dir), blend(row0, row1, 32768));
    light_at(0.9999);
    rgb before = raw_255(trunk_obj_dir);
    light_at(1.0001);
    rgb after = raw_255(trunk_obj_dir);
    // The two times lie 0.0002 apart on either side of the row change, so a channel may move by
    // one through truncation but not by more.
    EXPECT_LE(std::abs(after.r - before.r), 1);
    EXPECT_LE(std::abs(after.g - before.g), 1);
    EXPECT_LE(std::abs(after.b - before.b), 1);
}

TEST_F(lighting, night_vision_tints_every_trunk_green)
{
    light_at(11.5, visual_night_vision);
    EXPECT_FLOAT_EQ(trunk_obj_dir->raw_g, 1.0f);
    EXPECT_FLOAT_EQ(trunk_obj_dir->raw_r, 0.0f);
    EXPECT_FLOAT_EQ(trunk_obj_amb->raw_g, 0.6f);
    EXPECT_FLOAT_EQ(trunk_ter_dir->raw_g, 0.8f);
    EXPECT_FLOAT_EQ(trunk_ter_amb->raw_g, 0.4f);
    // The sky and the cloud bottom keep the green of their blended rows, while the object and
    // terrain trunks above get fixed levels.
    EXPECT_FLOAT_EQ(trunk_sky_col->raw_g, blend(generated(7, 11), generated(7, 12), 32768).g / 255.0f);
    EXPECT_FLOAT_EQ(trunk_cloud_bot_col->raw_g, blend(generated(10, 11), generated(10, 12), 32768).g / 255.0f);
    // Horizon, land fog and sky fog stay one colour.
    for (const light_trunk* t : {trunk_land_fog_col, trunk_sky_fog_col}) {
        EXPECT_FLOAT_EQ(t->raw_r, trunk_hor_col->raw_r);
        EXPECT_FLOAT_EQ(t->raw_g, trunk_hor_col->raw_g);
        EXPECT_FLOAT_EQ(t->raw_b, trunk_hor_col->raw_b);
        EXPECT_EQ(t->int_g, trunk_hor_col->int_g);
    }
    EXPECT_FLOAT_EQ(trunk_hor_col->raw_b, 0.0f);
}

TEST_F(lighting, manual_adjustment_brightens_objects_features_and_terrain_only)
{
    // The baseline, taken while the adjustment is still 0 from SetUp.
    light_at(23.0);
    light_trunk* lit[] = {trunk_obj_dir, trunk_obj_amb, trunk_obj_dir_above_clouds, trunk_obj_amb_above_clouds,
                          trunk_feature_dir, trunk_ter_dir, trunk_ter_amb};
    light_trunk* unlit[] = {trunk_sky_col, trunk_hor_col, trunk_land_fog_col, trunk_cloud_top_col,
                            trunk_cloud_bot_col, trunk_cloud_horizon_col, trunk_cloud_top_horizon_col};
    float lit_before[7], unlit_before[7];
    for (int i = 0; i < 7; i++) {
        lit_before[i] = lit[i]->raw_b;
        unlit_before[i] = unlit[i]->raw_b;
    }
    set_manual_light_adjustment(10);
    // The trunks are compared after a new update at the same time of day, so the adjustment is the
    // one thing that differs.
    light_at(23.0);
    for (int i = 0; i < 7; i++) {
        // Ten steps of 1/255 in the raw colour. The difference of two floats is inexact, hence the
        // tolerance; the unlit trunks must not move at all.
        EXPECT_NEAR(lit[i]->raw_b - lit_before[i], 10.0f / 255.0f, 1e-6f) << i;
        EXPECT_FLOAT_EQ(unlit[i]->raw_b, unlit_before[i]) << i;
    }
}

TEST_F(lighting, reduced_mode_sets_fixed_greys_and_shows_no_flash)
{
    // White lightning with a flash in progress, so a flash that got through would lift the dark
    // greys below.
    set_lightning_colours(255, 255, 255);
    lightning_flicker = 1;
    lightning_flash_on = 3;
    light_at(11.5, visual_reduced);
    struct { const light_trunk* t; float grey; } cases[] = {
        {trunk_obj_dir, 0.8f},  {trunk_obj_amb, 1.0f},   {trunk_obj_dir_above_clouds, 1.0f},
        {trunk_ter_dir, 0.0f},  {trunk_ter_amb, 0.3f},   {trunk_sky_col, 0.0f},
        {trunk_hor_col, 0.2f},  {trunk_land_fog_col, 0.2f}, {trunk_cloud_bot_col, 0.0f},
    };
    for (auto c : cases) {
        EXPECT_FLOAT_EQ(c.t->raw_r, c.grey);
        EXPECT_FLOAT_EQ(c.t->raw_b, c.grey);
    }
    // 0.3 * 255 is 76.5, which truncates to 76.
    EXPECT_EQ(trunk_ter_amb->int_g, 76);
    // The update leaves the flash count as it was, so reduced mode does not use the flash up
    // either.
    EXPECT_EQ(lightning_flash_on, 3);
}

TEST(colour_composite, blends_in_steps_of_one_65536th)
{
    struct { int32_t c1, c2; double fraction; int32_t expected; } cases[] = {
        {0, 255, 0.5, 127}, {200, 100, 0.5, 150}, {100, 99, 0.5, 99}, {10, 20, 0.0, 10},
        {10, 20, 0.99999, 19},  // truncated to 65535 / 65536
    };
    for (auto c : cases) {
        calculate_colour_composite(c.c1, c.c1, c.c1, c.c2, c.c2, c.c2, c.fraction);
        EXPECT_EQ(comp_r, c.expected) << c.c1 << " to " << c.c2 << " by " << c.fraction;
        EXPECT_EQ(comp_b, c.expected);
    }
    EXPECT_DOUBLE_EQ(get_frac(11.5), 0.5);
    // The whole part is cut towards zero, so a negative input keeps a negative fraction.
    EXPECT_DOUBLE_EQ(get_frac(-1.25), -0.25);
}

TEST(jasc_colour_table, reads_the_low_byte_of_each_number_and_refuses_short_or_broken_files)
{
    file_tree tree;
    register_read_only_path(tree.root.c_str());
    // Only the low byte is kept: 300 - 256 = 44, and -1 becomes 255.
    std::string rows = "JASC-PAL\n0100\n256\n300 -1 7\n";
    // 255 more rows complete the table. Leading blanks, tabs and single spaces all have to work as
    // separators.
    for (int i = 1; i < 256; i++)
        rows += "  4\t5 6\n";
    tree.write("good.pal", rows);
    ASSERT_EQ(load_jasc_colour_table("good.pal"), 1);
    EXPECT_EQ(jasc_colour_table[0], 44);
    EXPECT_EQ(jasc_colour_table[1], 255);
    EXPECT_EQ(jasc_colour_table[2], 7);
    // The table is flat with three bytes per row, so the last row starts at 255 * 3 = 765.
    EXPECT_EQ(jasc_colour_table[765], 4);
    EXPECT_EQ(jasc_colour_table[767], 6);

    tree.write("short.pal", jasc(255));
    tree.write("broken.pal", jasc(256, "1 x 3"));
    tree.write("headless.pal", "JASC-PAL\n");
    // One row too few, a letter in place of a number, no rows at all and no such file: all four
    // end in the same fatal message.
    for (const char* name : {"short.pal", "broken.pal", "headless.pal", "none.pal"})
        EXPECT_EXIT(
            {
                install_debug_log();
                load_jasc_colour_table(name);
                exit_program(1);
            },
            testing::ExitedWithCode(10), std::string("Unable to load JASC colourtable ") + name)
            << name;
}

TEST(warzone_light_tables, name_the_missing_file_with_one_separator)
{
    file_tree tree;
    // Writes every table but one, so the message must name exactly the file left out.
    for (int32_t t = 0; t < datagen::colour_table_count; t++)
        if (std::string(datagen::colour_table_names[t]) != "COLCLDHR.PAL")
            tree.write(std::string("zone.WZ/colour.2/") + datagen::colour_table_names[t], jasc(256));
    // Here the second table in load order exists and the first does not, so loading has to stop at
    // the very first file.
    tree.write("first.WZ/colour.0/COLOBAMB.PAL", jasc(256));
    register_read_only_path(tree.root.c_str());
    static visual_initialisation_record record{};
    visual_initialisation = &record;
    // The directory already ends in a backslash, and the message must show just one before
    // "colour". The files were written with forward slashes, so the lookup has to accept either
    // kind.
    std::strcpy(record.war_zone_directory, "zone.WZ\\");
    EXPECT_EXIT(
        {
            install_debug_log();
            load_warzone_light_tables(2);
            exit_program(1);
        },
        testing::ExitedWithCode(10), "Couldn't open zone\\.WZ\\\\colour\\.2\\\\COLCLDHR\\.PAL, go and shout at Vorpa ;\\)");
    // The expected text below ends differently from the one above, because a missing first table
    // is reported with its own message. Four backslashes in the source stand for one in the
    // output, once for the string and once for the pattern.
    std::strcpy(record.war_zone_directory, "first.WZ\\");
    EXPECT_EXIT(
        {
            install_debug_log();
            load_warzone_light_tables(0);
            exit_program(1);
        },
        testing::ExitedWithCode(10), "Couldn't open first\\.WZ\\\\colour\\.0\\\\COLOBDIR\\.PAL, go and shout at Vorpa :\\)");
    visual_initialisation = nullptr;
}
