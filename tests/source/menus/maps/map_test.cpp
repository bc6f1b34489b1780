// tests/source/menus/maps/map_test.cpp
// Choosing a war zone: the zone's folder, the preference, its world loaded once, its met file.
#include "source/menus/maps/map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/3dvisual/3dobjs1.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/ltrunks/ltrunks.h"
#include "library/maths/matrix.h"
#include "library/system/start2.h"
#include "platform/files.h"
#include "source/avionics/ilsbeacn.h"
#include "source/calllog.h"
#include "source/visual.h"
#include "source/weather.h"
#include "tests/support/display_setup.h"
#include "tests/support/file_tree.h"

using namespace skarn;

namespace {

std::vector<std::string> loads;     // the war-zone folder of each world load

// Each test gets its own user folder and preferences file, and load_map_world is replaced by a
// hook that notes the folder and then does the real load. The tests can therefore count world
// loads and still look at what a load brings in.
struct war_zone_choice : testing::Test {
    file_tree user;
    void SetUp() override
    {
        platform::set_user_folder(user.root.c_str());
        set_preferences_filename("prefs.cfg");
        install_debug_log();
        initialise_maths_library();
        test_support::load_game_textures();
        create_lighting_trunks();
        // The list has namespace scope and outlives a test, so entries of an earlier test would
        // spoil the counts.
        loads.clear();
        load_map_world = [](visual_initialisation_record* record) {
            loads.push_back(record->war_zone_directory);
            // The mask covers both flags but the expected value holds one, so a load must ask for
            // the full world and must not ask for the palette.
            EXPECT_EQ(record->flags & (visual_init_palette | visual_init_full_world), visual_init_full_world);
            initialise_3d_visual(record);
        };
    }
};

TEST_F(war_zone_choice, loads_the_zone_s_world_once_and_the_same_zone_again_loads_nothing)
{
    // Zone 0 and a missing shape 1250 are the starting point; without this check, finding the
    // shape later would not prove that set_map brought it in.
    EXPECT_EQ(get_map(), 0);
    EXPECT_EQ(find_3d_object_header(1250), nullptr);
    set_map(3);
    EXPECT_EQ(get_map(), 3);
    EXPECT_STREQ(game_visual_init.war_zone_directory, "albania.wz\\");
    EXPECT_STREQ(game_visual_init.data_directory, "3ddata\\");
    EXPECT_EQ(loads, (std::vector<std::string>{"albania.wz\\"}));
    // The generated carrier shape came with the zone's shape library; a flight's start reloads
    // none of the world.
    EXPECT_NE(find_3d_object_header(1250), nullptr);
    // The full-world flag that the hook saw set during the load must be cleared again afterwards.
    EXPECT_EQ(game_visual_init.flags & visual_init_full_world, 0);
    EXPECT_EQ(load_map_data_required, 0);
    int32_t stored = 0;
    ASSERT_EQ(get_preferences_int("Set Map", &stored), 1);
    EXPECT_EQ(stored, 3);
    EXPECT_EQ(map_dawn_time, 6 * ticks_per_hour);

    set_map(3);
    EXPECT_EQ(loads.size(), 1u);

    // Another zone: its folder, its own met file, the runway beacons read.
    clear_call_log();
    set_map(2);
    // Comparing the whole list checks the order of the loads as well as their number: one for zone
    // 3, none for its repeat, one for zone 2.
    EXPECT_EQ(loads, (std::vector<std::string>{"albania.wz\\", "india.wz\\"}));
    EXPECT_EQ(map_dawn_time, 5 * ticks_per_hour);
    EXPECT_EQ(map_dusk_time, 20 * ticks_per_hour);
    EXPECT_EQ(map_lightning_colour[2], 200);
    EXPECT_EQ(get_number_of_airfields(), 2);
    EXPECT_STREQ(runway_ils_beacon_list[0].name, "ISLAND");
    EXPECT_EQ(runway_ils_beacon_list[0].beacons[1].type, ils_object_type) << "both ends of the runway";
}

TEST(war_zone_folders, each_zone_has_its_folder_with_a_whole_world)
{
    // The order is the zone number less one, so zone 2 is india.wz and zone 3 albania.wz, as in
    // the test above.
    const char* folders[] = {"barents.wz", "india.wz", "albania.wz", "lemoore.wz"};
    for (int32_t zone = 1; zone <= 4; zone++) {
        const char* f = folders[zone - 1];
        for (const char* name : {"SUPER.BIN", "FEATURES.BIN", "GNDOBJS.BIN", "metinfo.dta", "texdata.lst", "AIRFIELD.BIN"}) {
            std::string path;
            EXPECT_TRUE(platform::resolve_path(SKARN_TEST_DATA, (std::string(f) + "\\" + name).c_str(), false, path))
                << f << " " << name;
        }
        // The palette is named after the folder without its extension: barents.wz gives barents,
        // and the path becomes barents.wz\barents.pal.
        std::string base(f, std::strchr(f, '.'));
        std::string palette;
        EXPECT_TRUE(platform::resolve_path(SKARN_TEST_DATA, (std::string(f) + "\\" + base + ".pal").c_str(), false,
                                           palette))
            << f;
    }
}

} // namespace
