// tests/source/avionics/mpcd/mpcd_island_test.cpp
// The moving map over the fixture island's world, as a player sees it in the 2D cockpit.
#include <gtest/gtest.h>

#include "library/3dvisual/3dmain.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/ltrunks/ltrunks.h"
#include "library/maths/matrix.h"
#include "library/3dvisual/map2d.h"
#include "library/direct3d/colour.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/menus/maps/map.h"
#include "platform/files.h"
#include "tests/support/file_tree.h"
#include "tests/source/avionics/mpcd/mpcd_fixture.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/map_palette.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;
using namespace mpcd_test;

namespace {

struct mpcd_island : mpcd_display {
    static inline visual_initialisation_record record{};
    static void SetUpTestSuite()
    {
        create_conv_table();
        const uint8_t* l = datagen::map_land_colour;
        const uint8_t* s = datagen::map_sea_colour;
        set_warzone(datagen::map_palette_name(datagen::fixture_war_zone).c_str(), l[0], l[1], l[2], s[0], s[1], s[2]);
        test_support::load_war_zone(&record, datagen::fixture_war_zone);
    }
    void SetUp() override
    {
        mpcd_display::SetUp();
        // Over the island's west shore heading 37 degrees, at 300 kt.
        aircraft.x = 124 << 20;
        aircraft.y = 126 << 20;
        cockpit_display_values.heading = 37 * angle_per_degree;
        cockpit_display_values.ground_speed = 300;
        cockpit_display_values.true_airspeed = 320;
        mpcd_settings.map_on = 1;
        mpcd_settings.map_scale = 10;
        mpcd_settings.selected_heading = 60;
        mpcd_settings.selected_course = 20;
        mpcd_settings.csel_set = 1;
        tcn_beacon__create2(130 << 20, 131 << 20, "ISL");
        tacan_beacon_list__iterate_to_next_beacon();
        current_target.type = target_kind_fixed_point;
        current_target.track_position[0] = 133 << 20;
        current_target.track_position[1] = 122 << 20;
    }
    // The picture's pixels that are neither the blank green nor black: the terrain map.
    static size_t map_pixels(test_support::raster_screen& screen)
    {
        size_t n = 0;
        const uint16_t blank = GetRGBColour(0, 8, 0);
        for (int32_t y = display.y; y < display.y + display.height; y++)
            for (int32_t x = display.x; x < display.x + display.width; x++)
                n += screen.at(x, y) != blank && screen.at(x, y) != 0;
        return n;
    }
};

TEST_F(mpcd_island, the_map_in_norm_dctr_and_the_data_page)
{
    route r(3);
    r.points[0]->x = 126 << 20, r.points[0]->y = 128 << 20;
    r.points[1]->x = 131 << 20, r.points[1]->y = 131 << 20;
    r.points[2]->x = 134 << 20, r.points[2]->y = 126 << 20;
    player.current_waypoint = r.points[1];
    const uint16_t panel = GetRGBColour(60, 60, 64);
    struct { const char* name; int32_t orientation, data_page; } cases[] = {
        {"mpcd_norm_scale_10", mpcd_norm, 0}, {"mpcd_dctr_scale_10", mpcd_decentred, 0},
        {"mpcd_data_page", mpcd_norm, 1},
    };
    for (auto c : cases) {
        mpcd_settings.orientation = c.orientation;
        mpcd_settings.data_page = c.data_page;
        test_support::raster_screen screen(panorama_w, panorama_h, panel);
        draw_mpcd_display();
        EXPECT_GT(map_pixels(screen), 20000u) << c.name << ": the terrain under the symbols";
        EXPECT_EQ(screen.at(display.x - 1, display.y + 10), panel) << c.name;
        EXPECT_EQ(screen.at(display.x + display.width, display.y + 10), panel) << c.name;
        EXPECT_FALSE(screen.save_png(c.name).empty());
    }
    // Map off: the blank green under the symbols.
    mpcd_settings.map_on = 0;
    mpcd_settings.data_page = 0;
    test_support::raster_screen screen(panorama_w, panorama_h, panel);
    draw_mpcd_display();
    EXPECT_LT(map_pixels(screen), 6000u);
}

// The game's own path: the war zone chosen as a flight's launch chooses it, which sets the map's
// colours and palette before the world loads, so the land shows in colour, not black.
struct mpcd_chosen_zone : mpcd_display {
    static inline file_tree* user;
    static void SetUpTestSuite()
    {
        user = new file_tree;
        platform::set_user_folder(user->root.c_str());
        set_preferences_filename("prefs.cfg");
        install_debug_log();
        create_conv_table();
        initialise_maths_library();
        test_support::load_game_textures();
        create_lighting_trunks();
        set_map(2);
    }
    static void TearDownTestSuite()
    {
        delete user;
        user = nullptr;
    }
};

TEST_F(mpcd_chosen_zone, shows_the_island_in_the_zone_s_colours)
{
    EXPECT_STREQ(get_warzone(), "india.wz\\india.pal");
    EXPECT_EQ(map_palette_start_colour, 99);
    aircraft.x = 124 << 20;
    aircraft.y = 126 << 20;
    mpcd_settings.map_on = 1;
    mpcd_settings.map_scale = 10;
    const uint16_t panel = GetRGBColour(60, 60, 64);
    test_support::raster_screen screen(panorama_w, panorama_h, panel);
    draw_mpcd_display();
    // Land and sea both have their own colours: count the land-coloured pixels and any other
    // lit terrain (the height bands), none black.
    const uint16_t blank = GetRGBColour(0, 8, 0);
    size_t black = 0, lit = 0;
    for (int32_t y = display.y + 20; y < display.y + display.height - 20; y++)
        for (int32_t x = display.x + 20; x < display.x + display.width - 20; x++) {
            const uint16_t c = screen.at(x, y);
            black += c == 0;
            lit += c != 0 && c != blank;
        }
    EXPECT_GT(lit, 10000u) << "the island's bands and the sea under the symbols";
    EXPECT_LT(black, lit / 4) << "the land is not black";
    EXPECT_FALSE(screen.save_png("mpcd_chosen_zone").empty());
}

} // namespace
