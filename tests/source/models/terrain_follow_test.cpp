// tests/source/models/terrain_follow_test.cpp
#include "source/models/terrain_follow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/terrain.h"
#include "library/os/file.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "tests/support/file_tree.h"
#include "tests/support/zone_files.h"

using namespace skarn;

namespace {

// Checks the terrain-following look-ahead against a small world with one plateau, written to disk
// and loaded through the real terrain code. There is no flight start: place() fills in the parts
// of the global model record that a level flight north needs, do_terrain_following() runs once,
// and the results are read from terr_follow_data and model.autoflight. Since the model is cleared
// in SetUp, a field that place() leaves out stays zero.
constexpr int32_t post = 1 << 20;   // world units between posts
// A plateau at 1,000 ft over posts 100..160 east and 100..200 north; sea level elsewhere.
constexpr int32_t plateau_feet = 1000;

struct terrain_following : testing::Test {
    file_tree tree;
    visual_initialisation_record record{};

    void SetUp() override
    {
        test_support::zone_files zone;
        for (int32_t x = 100; x <= 160; x++)
            for (int32_t y = 100; y <= 200; y++)
                zone.feet(x, y, plateau_feet);
        zone.write(tree);
        // The zone must be written and its path registered, and the record below pointed to,
        // before initialise_terrain() loads it.
        register_read_only_path(tree.root.c_str());
        std::strcpy(record.war_zone_directory, "zone\\");
        visual_initialisation = &record;
        initialise_terrain();
        // Proves that both the plateau and the sea were loaded, so later results do not rest on
        // flat or missing ground.
        ASSERT_EQ(get_terrain_elevation(130 * post, 150 * post), plateau_feet * 256);
        ASSERT_EQ(get_terrain_elevation(20 * post, 20 * post), 0);
        model = {};
        frame_time = 0.05;
    }
    // Level flight heading north over a world point at a height above sea level and above the
    // ground, a speed (ft/s) and a set height.
    void place(int32_t x, int32_t y, double altitude, double radar, double speed, double set_height)
    {
        // The state keeps x as north and y as east, in feet, so the world axes swap places.
        model.state.position.x = y / 256.0;
        model.state.position.y = x / 256.0;
        model.state.pitch = 0.0;
        model.trig.cos_heading = 1.0;
        model.trig.sin_heading = 0.0;
        model.aero.altitude = altitude;
        model.aero.true_airspeed = speed;
        model_radar_altitude = radar;
        model.autoflight.ralt_set_height = set_height;
    }
    // Counts from 1 because point 0 lies at the aircraft itself, with no time ahead; 19 is
    // therefore the most it can return.
    int32_t warnings() const
    {
        int32_t n = 0;
        for (int32_t i = 1; i < terrain_follow_points; i++)
            n += terr_follow_data[i].warning;
        return n;
    }
};

} // namespace

TEST_F(terrain_following, over_the_sea_no_point_warns_and_each_call_asks_twenty_heights)
{
    place(20 * post, 20 * post, 500.0, 500.0, 600.0, 500.0);
    // The counter runs on between tests, so the difference is what counts.
    int64_t queries = terrain_following_queries;
    do_terrain_following();
    EXPECT_EQ(terrain_following_queries - queries, 20);
    EXPECT_EQ(model.autoflight.terrain_warning, 0);
    EXPECT_EQ(warnings(), 0);
    EXPECT_NEAR(model.autoflight.ride_angle, 0.0, 1e-12);
    // The points lie half a second of flight apart straight ahead.
    for (int32_t i = 0; i < terrain_follow_points; i++) {
        EXPECT_EQ(terr_follow_data[i].x, 20 * post);
        // Each half second at 600 ft/s is 300 ft, or 76,800 units; the last point lies 5,700 ft
        // ahead.
        EXPECT_EQ(terr_follow_data[i].y, 20 * post + static_cast<int32_t>(600.0 * 0.5 * i * 256.0));
        EXPECT_EQ(terr_follow_data[i].time_ahead, 0.5 * i);
    }
}

TEST_F(terrain_following, five_hundred_feet_above_the_plateau_every_point_warns_and_the_ride_angle_steers)
{
    place(130 * post, 150 * post, 1500.0, 500.0, 600.0, 500.0);
    do_terrain_following();
    EXPECT_EQ(warnings(), 19);
    EXPECT_EQ(model.autoflight.terrain_warning, 1);
    // Warnings alone do not steer: the aircraft already flies at its set height over level ground,
    // so the angle stays 0.
    EXPECT_NEAR(model.autoflight.ride_angle, 0.0, 1e-12);
    // Towards the plateau's edge from the sea at 500 ft: the far points rise and the ride angle
    // climbs to clear the first of them by the set height.
    place(130 * post, 100 * post - 3000 * 256, 500.0, 500.0, 600.0, 500.0);
    do_terrain_following();
    EXPECT_EQ(model.autoflight.terrain_warning, 1);
    EXPECT_GT(model.autoflight.ride_angle, 0.1);
    // Point 1 is 300 ft ahead, 2,700 ft short of the edge; point 19 is 5,700 ft ahead, 2,700 ft
    // beyond it.
    EXPECT_EQ(terr_follow_data[1].warning, 0);
    EXPECT_EQ(terr_follow_data[19].warning, 1);
}

TEST_F(terrain_following, at_zero_airspeed_the_ride_angle_is_1_5_below_the_set_height_and_minus_1_2_above)
{
    struct {
        double altitude, expected;
    } cases[] = {{300.0, 1.5}, {900.0, -1.2}};
    for (auto c : cases) {
        place(20 * post, 20 * post, c.altitude, c.altitude, 0.0, 500.0);
        do_terrain_following();
        // Without speed the points share one place, so there is no distance ahead and each angle
        // is a right angle up or down; the ride angle takes fixed values instead.
        for (int32_t i = 1; i < terrain_follow_points; i++)
            EXPECT_NEAR(std::fabs(terr_follow_data[i].avoidance_angle), 1.5707963267948966, 1e-12);
        EXPECT_EQ(model.autoflight.ride_angle, c.expected) << c.altitude;
    }
}

TEST_F(terrain_following, moving_a_point_truncates_toward_zero)
{
    struct {
        double cos_heading, sin_heading, speed;
        int32_t dx, dy;
    } cases[] = {
        {1.0, 0.0, 10.0, 0, 1280},
        {0.0, -1.0, 10.0, -1280, 0},
        {-0.003, 0.003, 1.0, 0, 0},          // +-0.384 of a unit: nothing either way
        {-0.009, -0.009, 1.0, -1, -1},       // -1.152: -1, not -2
        {0.70710678, 0.70710678, 3.0, 271, 271},
    };
    for (auto c : cases) {
        // Half a second at 10 ft/s is 5 ft, or 1,280 units. The move is cut to whole units before
        // it is added: 1000 with -1.152 gives 999, where cutting the sum would give 998.
        terrain_point p{1000, -1000, 0, 0.0, 0.5, 0.0, 0};
        get_position(&p, c.cos_heading, c.sin_heading, c.speed);
        EXPECT_EQ(p.x, 1000 + c.dx) << c.cos_heading << " " << c.sin_heading;
        EXPECT_EQ(p.y, -1000 + c.dy) << c.cos_heading << " " << c.sin_heading;
    }
}
