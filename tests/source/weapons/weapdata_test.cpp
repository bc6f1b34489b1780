// tests/source/weapons/weapdata_test.cpp
// The weapon table built by like() from the template, the names, the pylon and sensor tables,
// the radar shapes and the player's weapon ranges.
#include "source/weapons/weapdata.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstring>

#include "source/weapons/weapons.h"

using namespace skarn;

namespace {

// Accepts a child that exits normally with a nonzero code; one killed by a signal does not count.
auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };

// Angles use the full 32 bits for a circle, so a degree is 2^32 / 360 rounded up. 170 degrees
// still fits a signed value, but 180 * degree would be 2147483700 and overflow.
constexpr int32_t degree = 11930465;

struct weapon_table : testing::Test {
    void SetUp() override { initialise_weapon_data(); }
    void TearDown() override
    {
        // The range test writes weapon types straight into the global hardpoints, so they are
        // reset here along with the table.
        for (hardpoint_stores& h : vek_weapons.hardpoint)
            h = hardpoint_stores{};
        initialise_weapon_data();
    }
};

} // namespace

TEST_F(weapon_table, rows_hold_the_listed_columns)
{
    // The field order has to match the columns of the rows below, which are filled by position.
    struct row {
        int32_t type, round_class, seeker, category, flags, burst, min_range, max_range, speed, launch_speed,
            fire_interval, rounds_per_store;
        float weight;
        int32_t damage, blast_radius;
        float flight_time;
    };
    const row rows[] = {
        {21, 1, 0, 8, 7, 20, 0, 1556480, 870400, 870400, 4, 578, 1, 3, 1280, 356},
        {23, 2, 3, 3, 4, 1, 168960, 13999104, 614400, 7680, 100, 1, 188, 20, 7680, 4560},
        {24, 2, 2, 3, 4, 1, 168960, 34220032, 860160, 7680, 100, 1, 335, 50, 23040, 7960},
        {58, 3, 0, 7, 0, 1, 25600, -41856, 768000, 896000, 4000, 1, 0, 20, 12800, 12000},
        {62, 2, 2, 1, 0, 1, 1280000, 6400000, 768000, 76800, 12000, 1, 0, 40, 10240, 2000},
    };
    // The weapon's name labels a failure, as the row number would say little.
    for (const row& r : rows) {
        const weapon_record& w = weapons_data[r.type];
        const char* name = weapon_names[r.type];
        EXPECT_EQ(w.round_class, r.round_class) << name;
        EXPECT_EQ(w.seeker, r.seeker) << name;
        EXPECT_EQ(w.category, r.category) << name;
        // Just the low three bits belong to the row; the higher ones are spare bits that like()
        // leaves as they are in the target.
        EXPECT_EQ(w.flags & 7, r.flags) << name;
        EXPECT_EQ(w.burst_length, r.burst) << name;
        EXPECT_EQ(w.min_range, r.min_range) << name;
        EXPECT_EQ(w.max_range, r.max_range) << name;
        EXPECT_EQ(w.speed, r.speed) << name;
        EXPECT_EQ(w.launch_speed, r.launch_speed) << name;
        EXPECT_EQ(w.fire_interval, r.fire_interval) << name;
        EXPECT_EQ(w.rounds_per_store, r.rounds_per_store) << name;
        EXPECT_EQ(w.weight, r.weight) << name;
        EXPECT_EQ(w.damage, r.damage) << name;
        EXPECT_EQ(w.blast_radius, r.blast_radius) << name;
        EXPECT_EQ(w.flight_time, r.flight_time) << name;
    }
    // The fixed values beyond the rows.
    EXPECT_EQ(weapons_data[21].min_pitch, -3 * degree);
    EXPECT_EQ(weapons_data[21].max_heading, 3 * degree);
    EXPECT_EQ(weapons_data[1].min_pitch, -60 * degree);
    EXPECT_EQ(weapons_data[1].max_pitch, 20 * degree);
    EXPECT_EQ(weapons_data[1].max_heading, 60 * degree);
    // In 1/256 ft, 89600 is 350 ft and 142080 is 555 ft.
    EXPECT_EQ(weapons_data[23].guidance_start_distance, 89600);
    EXPECT_EQ(weapons_data[81].guidance_start_distance, 142080);
    EXPECT_EQ(weapons_data[23].spread, 20 * degree);
    // These types share one set of motor and guidance values: 256000 is 1000 ft/s2 and 364800 is
    // 1425 ft.
    for (int32_t sam : {62, 72, 73, 74, 75, 76, 77, 78, 87, 89}) {
        EXPECT_EQ(weapons_data[sam].motor_acceleration, 256000) << sam;
        EXPECT_EQ(weapons_data[sam].guidance_start_distance, 364800) << sam;
        EXPECT_EQ(weapons_data[sam].spread, 30 * degree) << sam;
        EXPECT_EQ(weapons_data[sam].category, weapon_category_sam) << sam;
    }
    for (int32_t t : {27, 28, 42, 2, 3})
        EXPECT_EQ(weapons_data[t].spread, 90 * degree) << t;
    for (int32_t t : {44, 45, 86, 88}) {
        EXPECT_EQ(weapons_data[t].spread, 170 * degree) << t;
        EXPECT_EQ(weapons_data[t].max_turn, 106496.0f) << t;
    }
    // Our own: an AIM-9M past burn-out loses about 100 ft/s2 at top speed at sea level, the
    // CBU-15 makes runway craters, the shells scatter by 25 to 200 ft.
    const weapon_record& aim9 = weapons_data[23];
    // Speed 614400 is 2400 ft/s, and the division by 256 turns the result into ft/s2. Multiplying
    // drag by speed first keeps the sum in floating point; speed * speed alone would overflow 32
    // bits.
    EXPECT_NEAR(aim9.drag * aim9.speed * aim9.speed / 256.0, 100.0, 1.0);
    EXPECT_GT(weapons_data[29].crater_kind, 0);
    // For round class 3 the spread is a distance in 1/256 ft, not an angle as for the missiles
    // above. Type 0 is left out because it is the template.
    for (int32_t t = 1; t < weapon_types; t++)
        if (weapons_data[t].round_class == 3) {
            EXPECT_GE(weapons_data[t].spread, 25 * 256) << t;
            EXPECT_LE(weapons_data[t].spread, 200 * 256) << t;
        }
}

TEST_F(weapon_table, jettisoned_stores_fall_with_the_shape_they_were)
{
    // Several shapes are those of the sensor pods: 1181, 1437 and 1471 also appear in the sensor
    // table. The weapon type decides the shape, while the damage of 5 and the blast radius of 25
    // ft are common to the cases.
    struct {
        int32_t type, shape;
    } cases[] = {{92, 1117}, {95, 9}, {100, 1697}, {104, 1181}, {122, 1437}, {126, 1471}};
    for (auto c : cases) {
        const weapon_record& w = weapons_data[c.type];
        EXPECT_EQ(w.round_class, 5) << c.type;
        EXPECT_EQ(w.category, weapon_category_bomb) << c.type;
        EXPECT_EQ(w.damage, 5) << c.type;
        EXPECT_EQ(w.blast_radius, 6400) << c.type;
        EXPECT_EQ(w.object, c.shape) << c.type;
    }
    // Type 0 is the template.
    const weapon_record& none = weapons_data[0];
    // A range of 1 and not 0 is what an empty hardpoint, holding type 0, contributes to the
    // player's weapon ranges.
    EXPECT_EQ(none.min_range, 1);
    EXPECT_EQ(none.max_range, 1);
    // The bit pattern 0x80000000 is -2^31, half a circle, and is written as a cast because the
    // positive number does not fit int32_t.
    EXPECT_EQ(none.max_heading, static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(none.min_pitch, -90 * degree);
    EXPECT_EQ(none.spread, degree);
    EXPECT_EQ(none.flight_time, 12000.0f);
    EXPECT_EQ(none.burst_length, 1);
}

TEST_F(weapon_table, like_keeps_the_targets_spare_flag_bits_and_extra_object)
{
    // The target starts with its spare bits 3-7 set and the low three clear, so a plain copy of
    // the flags would show.
    weapon_record target{};
    target.flags = 0xF8;
    target.extra_object = 1731;
    // A value unlike weapon 21's damage of 3 proves that ordinary fields are overwritten.
    target.damage = 99;
    like(weapons_data[21], target);
    EXPECT_EQ(target.flags, 0xF8 | 7);
    EXPECT_EQ(target.extra_object, 1731);
    EXPECT_EQ(target.damage, weapons_data[21].damage);
    EXPECT_EQ(target.max_range, weapons_data[21].max_range);
    weapon_record source = weapons_data[32];
    // The low three bits are clear in this source, so the target's 0xFF from the first copy must
    // drop to 0xF8: the low bits are replaced, not merged.
    source.flags = 0xFF & ~7;
    like(source, target);
    EXPECT_EQ(target.flags, 0xF8) << "the source's bits 3-7 stay behind";
}

TEST_F(weapon_table, names_mark_the_unnamed_types)
{
    // The names are indexed by weapon type, so a type without a name still needs an entry to keep
    // the later ones in place.
    struct {
        int32_t type;
        const char* name;
    } cases[] = {{0, "Unarmed"}, {20, "!!Erf!!"}, {43, "!!Erf!!"}, {89, "SA7-SAM"}, {125, "!!Erf!!"}};
    for (auto c : cases)
        EXPECT_STREQ(weapon_names[c.type], c.name) << c.type;
}

TEST_F(weapon_table, pylons_and_sensor_pods)
{
    // A row is the object and the number of stores. Type 0 has no object yet still holds one
    // store, so a weapon can hang directly on the hardpoint.
    const pylon_record pylons[] = {{0, 1}, {2091, 1}, {2093, 1}, {2095, 1}, {2097, 2}, {2099, 3}, {2100, 6}, {2103, 2}};
    for (int32_t i = 0; i < pylon_types; i++) {
        EXPECT_EQ(pylons_data[i].object, pylons[i].object) << i;
        EXPECT_EQ(pylons_data[i].stores, pylons[i].stores) << i;
    }
    // A row is the object and the weight. Types 5 and 6 share an object and differ in weight, so
    // the object does not identify the type.
    const sensor_record pods[] = {{0, 0},      {1181, 1761}, {1473, 341}, {1469, 400},
                                  {1471, 500}, {1437, 750},  {1437, 430}, {1439, 625}};
    for (int32_t i = 0; i < sensor_types; i++) {
        EXPECT_EQ(sensors_data[i].object, pods[i].object) << i;
        EXPECT_EQ(sensors_data[i].weight, pods[i].weight) << i;
    }
}

TEST(radar_emitters, range_and_floor_of_the_five_and_fatal_for_others)
{
    // The floors are in 1/256 ft: 128000 is 500 ft, 76800 is 300 ft and 12800 is 50 ft.
    struct {
        int32_t shape, range, floor;
    } cases[] = {{46, 10, 128000}, {111, 10, 128000}, {77, 5, 12800}, {328, 5, 76800}, {526, 5, 12800}};
    for (auto c : cases) {
        EXPECT_EQ(object_is_radar(c.shape), 1);
        EXPECT_EQ(get_object_radar_range(c.shape), c.range) << c.shape;
        EXPECT_EQ(get_object_radar_floor(c.shape), c.floor) << c.shape;
    }
    // object_is_radar answers 0 for any other shape tried here, while the two getters end the
    // program, so callers have to ask first.
    EXPECT_EQ(object_is_radar(47), 0);
    // The text is a regular expression, so the brackets of "47(47)" are escaped to be matched as
    // themselves.
    EXPECT_EXIT(get_object_radar_range(47), failed, "Object 47\\(47\\) not a radar");
    EXPECT_EXIT(get_object_radar_floor(47), failed, "Object 47\\(47\\) not a radar");
}

TEST_F(weapon_table, the_players_weapon_ranges_over_its_hardpoints)
{
    // The loop includes vek_hardpoints, which is therefore the last index and not the count. All
    // are filled because a single empty one would pull the minimum down to 1.
    for (int32_t h = 0; h <= vek_hardpoints; h++)
        vek_weapons.hardpoint[h].weapon_type = 23;
    EXPECT_EQ(get_user_drone_max_weapon_range(), weapons_data[23].max_range);
    EXPECT_EQ(get_user_drone_min_weapon_range(), weapons_data[23].min_range);
    // One hardpoint is enough to raise the maximum, from 13999104 to 34220032. Both types have the
    // minimum 168960, so the minimum would not tell them apart.
    vek_weapons.hardpoint[4].weapon_type = 24;
    EXPECT_EQ(get_user_drone_max_weapon_range(), weapons_data[24].max_range);
    // One empty hardpoint counts as type 0, whose ranges are 1.
    vek_weapons.hardpoint[7].weapon_type = 0;
    EXPECT_EQ(get_user_drone_min_weapon_range(), 1);
    EXPECT_EQ(get_user_drone_max_weapon_range(), weapons_data[24].max_range);
    // With nothing fitted the maximum also falls to the template's 1, and not to 0.
    for (hardpoint_stores& h : vek_weapons.hardpoint)
        h.weapon_type = 0;
    EXPECT_EQ(get_user_drone_max_weapon_range(), 1);
    EXPECT_EQ(get_user_drone_min_weapon_range(), 1);
}
