// tests/source/avionics/tacan_test.cpp
#include "source/avionics/tacan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/graphics/convtab.h"
#include "source/drone/drone.h"
#include "source/drone/formation.h"
#include "tests/support/mission_builder.h"
#include "tools/datagen/ground_objects.h"

using namespace skarn;

namespace {

// A nautical mile in map units: 6076 feet at 256 units to the foot.
constexpr int32_t nm = 1555456;
// The low 22 bits are the offset inside a map sector and the bits above number the sector, so this
// is the corner of sector 20, 20.
constexpr int32_t ox = 20 << 22, oy = 20 << 22;

// The zone's ground objects as loaded, kept by the test.
struct tacan : testing::Test {
    // ground_object_data points into this vector, so the bytes have to live as long as the pointer
    // is in use; TearDown clears it before the vector goes.
    std::vector<uint8_t> objects;
    void TearDown() override
    {
        ground_object_data = nullptr;
        ground_object_data_size = 0;
    }
    struct station {
        int32_t x, y;
        uint16_t shape;
    };
    void stations(const std::vector<station>& list)
    {
        std::vector<datagen::ground_object> g;
        // Each coordinate splits into a sector and an offset kept in steps of 256 units. ox + 4 *
        // nm is 90107904: sector 21 and remainder 2027520, stored as 7920. Positions that are not
        // multiples of 256 would not come back exactly.
        for (const station& s : list)
            g.push_back({s.x >> 22, s.y >> 22, s.shape, static_cast<uint16_t>((s.x & 0x3FFFFF) >> 8),
                         static_cast<uint16_t>((s.y & 0x3FFFFF) >> 8), 0, 0, 0});
        objects = datagen::ground_object_file(g, 0);
        ground_object_data = objects.data();
        ground_object_data_size = static_cast<int32_t>(objects.size());
        // The list is global, so beacons of an earlier test are dropped before the search.
        tacan_beacon_list__clear();
        find_tacan_beacons_from_map_data_and_initialise_them();
    }
    // The codes stand end to end, three characters each with no separator: place 2 starts at
    // character 6.
    static std::string code(int32_t place) { return std::string(some_tacan_codes + 3 * place, 3); }
};

} // namespace

TEST_F(tacan, stations_closer_than_4_nm_to_a_beacon_are_left_out)
{
    stations({{ox, oy, 1100},                           // a field's three ILS transmitters
              {ox + 3000 * 256, oy, 1100},
              {ox, oy + 9000 * 256, 1100},
              {ox + 4 * nm, oy, 279},                   // exactly 4 nm east: added
              {ox + 4 * nm, oy + 4 * nm - 256, 283},    // just inside 4 nm of it
              {ox + 12 * nm, oy, 1},                     // not a station
              {ox + 20 * nm, oy, 287},
              {ox + 30 * nm, oy, 291}});
    // The second and third lie 3000 and 9000 feet from the first, within the 24304 feet of 4 nm,
    // and the fifth is 1 foot short of that from the fourth; with shape 1 ignored, four of the
    // eight remain.
    ASSERT_EQ(number_of_tcn_beacons, 4);
    const int32_t xs[] = {ox, ox + 4 * nm, ox + 20 * nm, ox + 30 * nm};
    for (int32_t i = 0; i < 4; i++) {
        EXPECT_EQ(tacan_beacon_list[i].x, xs[i]) << i;
        EXPECT_EQ(tacan_beacon_list[i].fixed, 1) << i;
    }
    // Each takes the identifier of the list's length when it was offered.
    EXPECT_EQ(std::string(tacan_beacon_list[0].identifier), code(0));
    // A station that is left out uses up no identifier: the fourth one in the file takes code 1,
    // not 3.
    EXPECT_EQ(std::string(tacan_beacon_list[1].identifier), code(1));
    EXPECT_EQ(std::string(tacan_beacon_list[2].identifier), code(2));
}

TEST_F(tacan, never_more_than_20_and_stepping_runs_from_none_through_each_to_none)
{
    std::vector<station> many;
    for (int32_t i = 0; i < 30; i++)
        many.push_back({(1 << 22) + i * 5 * nm, oy, 279});     // west to east, in the walk's order
    // The stations lie 5 nm apart, so none is lost to the 4 nm rule and the cap of 20 alone
    // decides; beacon i is then station i.
    stations(many);
    ASSERT_EQ(number_of_tcn_beacons, max_tacan_beacons);
    EXPECT_EQ(std::string(tacan_beacon_list[19].identifier), code(19));
    EXPECT_EQ(current_selected_tacan_beacon(), -1);
    for (int32_t i = 0; i < max_tacan_beacons; i++) {
        tacan_beacon_list__iterate_to_next_beacon();
        ASSERT_EQ(current_selected_tacan_beacon(), i);
        EXPECT_EQ(tacan_beacon_list__selected_beacon_xpos(), many[i].x);
        EXPECT_EQ(tacan_beacon_list__selected_beacon_ypos(), many[i].y);
        EXPECT_EQ(std::string(tacan_beacon_list__selected_identifier_code()), code(i));
    }
    tacan_beacon_list__iterate_to_next_beacon();
    EXPECT_EQ(current_selected_tacan_beacon(), -1) << "after the last, none";
    tacan_beacon_list__iterate_to_next_beacon();
    EXPECT_EQ(current_selected_tacan_beacon(), 0) << "then the first";
    tacan_beacon_list__clear();
    EXPECT_EQ(number_of_tcn_beacons, 0);
    EXPECT_EQ(current_selected_tacan_beacon(), -1);
    tacan_beacon_list__iterate_to_next_beacon();
    EXPECT_EQ(current_selected_tacan_beacon(), -1) << "an empty list selects nothing";
}

TEST_F(tacan, the_carrier_comes_first_as_kzv_and_its_beacon_follows_the_ship)
{
    test_support::drone_shapes shapes;
    create_conv_table();
    initialise_mobile_object_map();
    task_record* group = test_support::make_task(1, 2);
    drone_record* ship = test_support::make_drone(group, 0, ox, oy, 0);
    ship->formation_type = carrier_formation;
    // A station on the carrier's spot: carried beacons take no part in the 4 nm test.
    stations({{ox, oy, 279}});
    ASSERT_EQ(number_of_tcn_beacons, 2);
    EXPECT_EQ(std::string(tacan_beacon_list[0].identifier), "KZV");
    EXPECT_EQ(tacan_beacon_list[0].fixed, 0);
    EXPECT_EQ(std::string(tacan_beacon_list[1].identifier), code(1)) << "the first station takes identifier 1";
    tacan_beacon_list__iterate_to_next_beacon();
    // The ship moves after the list was built, so the checks below pass only if the beacon takes
    // its position from the ship at the time of asking.
    set_drone_position(ship, ox + 3 * nm, oy - nm, 0);
    EXPECT_EQ(tacan_beacon_list__selected_beacon_xpos(), ship->position.x);
    EXPECT_EQ(tacan_beacon_list__selected_beacon_ypos(), ship->position.y);
    EXPECT_EQ(std::string(tacan_beacon_list__selected_identifier_code()), "KZV");
}
