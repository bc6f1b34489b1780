// tests/source/drone/dheader_test.cpp
#include "source/drone/dheader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "source/menus/gameflow.h"
#include "source/menus/maps/map.h"
#include "source/weapons/weapons.h"
#include "tests/support/zone_choice.h"

using namespace skarn;

namespace {

// Checks the table that gives each drone shape its class, types, weapons and loads, both in its
// default form and in the form used during game flow 8. expect_row reads a row through the getters
// and compares it with an expected_row, whose weapon numbers mostly come from looking names up
// with weapon. The table is global and several tests alter it, so each test that reads it calls
// initialise_drone_headers first. The later tests cover reads outside the table, arming by task,
// copying of rows and the switch between the two forms.
constexpr int32_t inf = unlimited_rounds;

// Returns the first number bearing the name. Names are not unique: 9 and 83 are both "R60 AAM", so
// rows that need one of these, or a number without a name of its own such as 60, give the number
// directly. An unknown name records a failure and yields -1, and the test goes on.
int32_t weapon(const char* name)
{
    for (int32_t n = 0; n < weapon_name_count; n++)
        if (std::string(weapon_names[n]) == name)
            return n;
    ADD_FAILURE() << name;
    return -1;
}

// One set of values that holds for every shape listed. types and loads run in parallel over the
// five weapon slots, and main is a slot index, not a weapon number.
struct expected_row {
    std::vector<int32_t> shapes;    // the named shape and its copies
    int32_t drone_class, aircraft_type, ship_type;
    int32_t types[5];
    int32_t loads[5];
    int32_t main;
};

void expect_row(const expected_row& e)
{
    for (int32_t s : e.shapes) {
        // Adds the shape to each failure message, since one row can cover eight shapes.
        SCOPED_TRACE("shape " + std::to_string(s));
        EXPECT_EQ(get_drone_header_class(s), e.drone_class);
        EXPECT_EQ(get_drone_header_aircraft_type(s), e.aircraft_type);
        EXPECT_EQ(get_drone_header_ship_type(s), e.ship_type);
        for (int32_t k = 0; k < 5; k++) {
            EXPECT_EQ(get_drone_header_weapon_type(s, k), e.types[k]) << k;
            EXPECT_EQ(get_drone_header_weapon_initial_load(s, k), e.loads[k]) << k;
        }
        // The main weapon type must be what the main slot holds. For shape 228 main is 1, so the
        // getter returns the bomb rather than the cannon; for shape 640 slot 2 is empty and it
        // returns 0.
        EXPECT_EQ(get_drone_header_main_weapon_type(s), e.types[e.main]);
        EXPECT_EQ(drone_headers[s].main_weapon, e.main);
        EXPECT_TRUE(object_type_is_drone(s));
    }
}

TEST(weapon_names, hold_the_named_types_and_mark_the_others)
{
    EXPECT_STREQ(weapon_names[0], "Unarmed");
    EXPECT_STREQ(weapon_names[68], "Cannon");
    EXPECT_STREQ(weapon_names[89], "SA7-SAM");
    EXPECT_STREQ(weapon_names[9], "R60 AAM");
    EXPECT_STREQ(weapon_names[83], "R60 AAM");
    for (int32_t n : {20, 43, 48, 52, 57, 60, 64, 90, 125})
        EXPECT_STREQ(weapon_names[n], "!!Erf!!") << n;
}

TEST(drone_headers_default, the_named_rows_and_their_copies)
{
    initialise_drone_headers();
    int32_t cannon = weapon("Cannon"), bomb = weapon("Bomb"), aim9 = weapon("AIM-9M");
    // Copies that differ from their source in a single field have a row of their own: 1519 and
    // 1592 carry the load of 225 but another aircraft type.
    const expected_row rows[] = {
        {{225, 577, 1524}, 2, 4, 6, {cannon, bomb, aim9, 0, 0}, {675, 4, 4, 0, 0}, 0},
        {{1519}, 2, 3, 6, {cannon, bomb, aim9, 0, 0}, {675, 4, 4, 0, 0}, 0},
        {{1592}, 2, 0, 6, {cannon, bomb, aim9, 0, 0}, {675, 4, 4, 0, 0}, 0},
        {{231, 453, 1318, 606}, 2, 4, 6, {cannon, bomb, aim9, weapon("Sparrow AAM"), 0}, {512, 4, 4, 4, 0}, 0},
        {{228, 957}, 2, 4, 6, {cannon, bomb, 83, 0, 0}, {700, 4, 4, 0, 0}, 1},
        {{234, 1884}, 2, 4, 6, {cannon, bomb, weapon("R73 AAM"), weapon("R27 AAM"), 0}, {250, 2, 4, 4, 0}, 1},
        {{1232}, 2, 4, 6, {weapon("GUN"), weapon("MK-83"), weapon("AGM-65F"), weapon("AMRAAM"), weapon("CBU-87B")},
         {512, 4, 6, 4, 2}, 0},
        {{3}, 2, 2, 6, {weapon("UPK23/250"), bomb, 0, 0, 0}, {inf, 4, 0, 0, 0}, 0},
        {{222, 1894}, 1, 5, 6, {weapon("TurretGun"), 60, 9, 0, 0}, {1470, 40, 4, 0, 0}, 0},
        {{64}, 1, 5, 6, {weapon("Chain Gun"), weapon("AGM-114B"), weapon("Stinger"), 0, 0}, {1200, 16, 4, 0, 0}, 0},
        {{90, 240, 93, 68, 244, 456, 1050, 1076}, 3, 6, 6, {0, weapon("Tank Gun"), 0, 0, 0}, {0, inf, 0, 0, 0}, 1},
        {{54}, 4, 6, 6, {0, weapon("AntiTank"), weapon("AAA"), 0, 0}, {0, 5, 500, 0, 0}, 1},
        {{208}, 4, 6, 6, {0, 0, weapon("AAA"), weapon("SA7-SAM"), 0}, {0, 0, inf, 5, 0}, 2},
        {{80}, 4, 6, 6, {0, 0, weapon("Patriot"), 0, 0}, {0, 0, inf, 0, 0}, 2},
        {{204, 205}, 5, 6, 6, {0, weapon("D30 Shell"), 0, 0, 0}, {0, inf, 0, 0, 0}, 0},
        {{130, 1250}, 7, 6, 1, {0, 0, weapon("ZSU23-AAA"), 0, 0}, {0, 0, inf, 0, 0}, 2},
        {{99, 100, 211, 450}, 4, 6, 6, {0, 0, weapon("ZSU23-AAA"), 0, 0}, {0, 0, inf, 0, 0}, 2},
        {{320}, 7, 6, 3, {weapon("AAA"), weapon("Harpoon SSM"), weapon("Standard SAM"), 0, 0}, {inf, 4, 36, 0, 0}, 0},
        {{489}, 7, 6, 3, {weapon("AAA"), weapon("Harpoon SSM"), weapon("Standard SAM"), 0, 0}, {inf, 4, 36, 0, 0}, 0},
        {{316, 372, 1474}, 7, 6, 5, {0, weapon("Styx SSM"), weapon("AAA"), weapon("Rapier"), 0}, {0, 4, inf, 4, 0}, 1},
        {{516, 565, 1014, 1016}, 7, 6, 4, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0},
        {{523, 556}, 8, 6, 6, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0},
        {{852, 966}, 9, 6, 6, {53, 53, 53, 53, 0}, {1000, 1000, 1000, 1000, 0}, 2},
        {{1307, 916, 919, 987}, 9, 6, 6, {54, 54, 54, 54, 0}, {500, 500, 500, 500, 0}, 2},
        {{640, 743, 984, 1013}, 9, 6, 6, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 2},
    };
    for (const expected_row& r : rows)
        expect_row(r);
    EXPECT_EQ(get_drone_header_dogfight_index(225), 0);
    EXPECT_EQ(get_drone_header_dogfight_index(1519), 9);
    EXPECT_EQ(get_drone_header_dogfight_index(64), 10);
    EXPECT_EQ(get_drone_vertical_offset(453), -1728);
    EXPECT_EQ(get_drone_vertical_offset(68), 0);
    int32_t x, y, z;
    get_drone_afterburner_pos(1543, &x, &y, &z);
    // Packs both coordinates into one comparison: 832 and -18160 give 831981840. The factor keeps
    // them apart as long as y stays well below a million in size, and the product still fits in 32
    // bits.
    EXPECT_EQ(x * 1000000 + y, 832 * 1000000 - 18160);
    EXPECT_TRUE(object_type_has_afterburner(1543));
    EXPECT_TRUE(object_type_has_wing_tip_trails(3));
    EXPECT_FALSE(object_type_has_afterburner(3));
    double a0, a1, a2;
    get_drone_swing_wing_angles(228, &a0, &a1, &a2);
    // The table is read in radians, so 46 degrees comes back as about 0.803.
    EXPECT_NEAR(a2, 46 * M_PI / 180, 1e-12);
    EXPECT_TRUE(object_type_has_swing_wings(957));
}

TEST(drone_headers_default, a_shape_without_a_row_and_numbers_outside_the_table_read_the_default)
{
    initialise_drone_headers();
    // 0 and 5 are valid numbers without a row, while -1 and 1 << 30 would index outside the table
    // if the getters did not check. Both kinds must read the same default, which is not all zero:
    // class 0, but types 6 and dogfight index 10.
    for (int32_t s : {0, 5, 2136, -1, 2137, 1 << 30}) {
        EXPECT_EQ(get_drone_header_class(s), 0) << s;
        EXPECT_EQ(get_drone_header_aircraft_type(s), 6) << s;
        EXPECT_EQ(get_drone_header_ship_type(s), 6) << s;
        EXPECT_EQ(get_drone_header_dogfight_index(s), 10) << s;
        EXPECT_EQ(object_type_is_drone(s), 0) << s;
        for (int32_t k = 0; k < 5; k++)
            EXPECT_EQ(get_drone_header_weapon_type(s, k), 0) << s;
    }
    // Slots run from 0 to 4; a slot just outside either end reads as unarmed even for a shape that
    // has weapons.
    EXPECT_EQ(get_drone_header_weapon_type(225, 5), 0);
    EXPECT_EQ(get_drone_header_weapon_type(225, -1), 0);
}

TEST(drone_headers_default, the_colour_scheme_is_for_flagged_enemy_shapes_outside_war_zone_2)
{
    initialise_drone_headers();
    test_support::record_zone_loads();
    // Each case that expects 0 breaks one condition of the first: side 1, zone 2, a shape without
    // the flag (225) or one without a row (5).
    struct {
        int32_t shape, side, zone, expected;
    } cases[] = {
        {34, 2, 1, 1}, {34, 1, 1, 0}, {34, 2, 2, 0}, {34, 2, 3, 1}, {225, 2, 1, 0}, {1196, 2, 4, 1}, {5, 2, 1, 0},
    };
    for (const auto& c : cases) {
        // The zone is not an argument of the getter, so it has to be set before each read.
        set_map(c.zone);
        EXPECT_EQ(get_drone_colour_scheme(c.shape, c.side), c.expected) << c.shape << " " << c.side << " " << c.zone;
    }
}

TEST(drone_headers_default, the_wingmen_are_armed_by_task_type)
{
    initialise_drone_headers();
    int32_t cannon = weapon("Cannon"), aim9 = weapon("AIM-9M"), amraam = weapon("AMRAAM");
    // The last three tasks, 8, 26 and -1, have no armament of their own and must read as zero in
    // all five slots, not fall back on the general row of the shape.
    struct {
        int32_t task;
        int32_t types[5];
        int32_t loads[5];
    } cases[] = {
        {0, {cannon, weapon("Bomb"), aim9, amraam, 0}, {578, 4, 4, 4, 0}},
        {1, {cannon, 0, aim9, amraam, 0}, {578, 0, 6, 4, 0}},
        {14, {cannon, weapon("CBU-97B"), aim9, amraam, 0}, {578, 8, 4, 2, 0}},
        {25, {cannon, weapon("AGM-88A"), aim9, amraam, 0}, {578, 2, 4, 2, 0}},
        {8, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {26, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {-1, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        for (int32_t k = 0; k < 5; k++) {
            EXPECT_EQ(get_drone_header_weapon_type_in_task(453, k, c.task), c.types[k]) << c.task << " " << k;
            EXPECT_EQ(get_drone_header_weapon_initial_load_in_task(453, k, c.task), c.loads[k]) << c.task << " " << k;
            // Only 453 is armed by task. 231 has the same general row, yet its task getters return
            // 0.
            EXPECT_EQ(get_drone_header_weapon_type_in_task(231, k, c.task), 0);
            EXPECT_EQ(get_drone_header_weapon_initial_load_in_task(225, k, c.task), 0);
        }
    EXPECT_EQ(get_drone_header_main_weapon_type_in_task(453, 3), get_drone_header_main_weapon_type(453));
    EXPECT_EQ(get_drone_header_main_weapon_type_in_task(231, 3), 0);
}

TEST(drone_headers_default, a_copy_does_not_follow_later_changes_of_its_source)
{
    initialise_drone_headers();
    // The source comes first: row 7 becomes a copy of row 225. The changes that follow go to 225
    // alone, so row 7 must keep class 2, offset -1792 and the empty fifth slot.
    like(225, 7);
    set_drone_weapon_type(225, 4, 42);
    set_drone_base_data(225, 3, 1, 2);
    set_drone_vertical_offset(225, -9);
    EXPECT_EQ(get_drone_header_class(7), 2);
    EXPECT_EQ(get_drone_header_weapon_type(7, 4), 0);
    EXPECT_EQ(get_drone_vertical_offset(7), -1792);
    EXPECT_EQ(get_drone_header_weapon_initial_load(7, 0), 675);
}

TEST(drone_headers_duel, entering_flow_8_takes_the_duel_rows_and_leaving_it_the_default_again)
{
    initialise_drone_headers();
    // Leaves flow 8 if an earlier test ended there; otherwise storing 8 below would be no change
    // and the rows would not be replaced.
    set_game_flow(3);
    std::vector<drone_header> before(drone_headers, drone_headers + drone_header_rows);
    int32_t cannon = weapon("Cannon");
    set_game_flow(8);
    expect_row({{3}, 2, 2, 6, {cannon, weapon("Bomb"), 0, 0, 0}, {inf, 4, 0, 0, 0}, 0});
    expect_row({{228}, 2, 4, 6, {cannon, weapon("Bomb"), 83, 0, 0}, {1200, 4, 4, 0, 0}, 0});
    expect_row({{1056}, 2, 4, 6, {cannon, 60, 83, 0, 0}, {200, 32, 2, 0, 0}, 0});
    expect_row({{507}, 1, 5, 6, {weapon("Chain Gun"), weapon("AGM-114B"), weapon("Stinger"), 0, 0}, {600, 16, 4, 0, 0}, 0});
    expect_row({{416, 419, 484}, 7, 6, 2, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0});
    // Rows that the duel form does not replace must stay the same byte for byte.
    EXPECT_EQ(std::memcmp(&drone_headers[852], &before[852], sizeof(drone_header)), 0);
    EXPECT_EQ(std::memcmp(&drone_headers[1045], &before[1045], sizeof(drone_header)), 0);
    EXPECT_EQ(get_drone_header_dogfight_index(228), 4);
    EXPECT_EQ(get_drone_vertical_offset(1056), -1312);
    // Storing flow 8 again rebuilds nothing.
    set_drone_weapon_initial_load(3, 1, 99);
    set_game_flow(8);
    EXPECT_EQ(get_drone_header_weapon_initial_load(3, 1), 99);
    set_game_flow(4);
    // The comparison covers the whole table, so it also shows that the marker in row 3 and all
    // duel rows are gone.
    for (int32_t s = 0; s < drone_header_rows; s++)
        ASSERT_EQ(std::memcmp(&drone_headers[s], &before[s], sizeof(drone_header)), 0) << s;
}

} // namespace
