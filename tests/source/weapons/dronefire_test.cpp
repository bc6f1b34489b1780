// tests/source/weapons/dronefire_test.cpp
#include "source/weapons/dronefire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/terrlos.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "source/controls.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/forces.h"
#include "source/weapons/rounds.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapdata.h"
#include "source/weapons/weapons.h"
#include "tests/support/mission_builder.h"

using namespace skarn;

namespace {

constexpr int32_t ft = 256;
// A full circle is 2 to the power 32, so one degree is 4,294,967,296 / 360, rounded. The 64-bit
// type lets sums beyond 180 degrees be written without overflow, because 180 degrees already
// passes the largest int32_t.
constexpr int64_t degree = 11930465;        // binary angle
constexpr int32_t site_x = 1 << 26, site_y = 1 << 26;
constexpr int32_t gun = 70, sam = 73, cannon = 68, shell = 58;
constexpr int32_t radar_gun_shape = 99, plain_gun_shape = 208;

// A site standing on the ground at (site_x, site_y).
struct site {
    // Owns both the entry and the handle made for it: the constructor designates the entry as a
    // target and the destructor releases the handle. The handle refers to this entry, so a site
    // must outlive the use of its shots, and a copy would release the same handle twice.
    ground_object_entry entry{};
    target_handle* handle = nullptr;

    explicit site(int32_t shape, int32_t x = site_x, int32_t y = site_y)
    {
        set_ground_object_field(&entry, ground_object_shape_field, static_cast<uint16_t>(shape));
        const int32_t at[3] = {x, y, 0};
        handle = designate_ground_target(&entry, at);
    }
    ~site() { release_target_sanely(handle); }
};

// Fixture for the shots of drones and ground sites. The whole weapon table is copied when the
// fixture is built, before SetUp edits it, and copied back in TearDown, so tests may change rows
// freely. Light, forces level and the terrain override are put back there too.
struct drone_fire : testing::Test {
    test_support::drone_shapes shapes;
    std::vector<weapon_record> saved{std::begin(weapons_data), std::end(weapons_data)};
    int32_t saved_light = visual_configuration.light_level;

    void SetUp() override
    {
        initialise_drone_headers();
        set_null_first_task();
        initialise_rounds();
        forces_type = 9;                 // 100 % bursts and intervals
        visual_configuration.light_level = 0;
        // Scatter and intervals are random; a fixed seed makes the sequence the same on every run.
        skarn::srand(5);
        // Both launchers bear all round, up and down, out to 4 nm.
        for (int32_t w : {gun, sam}) {
            // INT32_MIN has the bit pattern 0x80000000, which read without a sign is 180 degrees
            // to either side. The pitch limits below are a quarter circle, 90 degrees down and up.
            weapons_data[w].max_heading = INT32_MIN;
            weapons_data[w].min_pitch = -0x40000000;
            weapons_data[w].max_pitch = 0x40000000;
            weapons_data[w].min_range = 0;
            weapons_data[w].max_range = 4 * 1555456;
            weapons_data[w].flags &= static_cast<uint8_t>(~weapon_flag_fixed_forward);
        }
        // The tests treat these rows as an anti-aircraft gun and a guided missile. The asserts
        // stop them early if the table no longer says so.
        ASSERT_EQ(weapons_data[gun].category, weapon_category_aaa);
        ASSERT_EQ(weapons_data[gun].round_class, 1);
        ASSERT_EQ(weapons_data[sam].category, weapon_category_sam);
        ASSERT_EQ(weapons_data[sam].round_class, 2);
    }
    void TearDown() override
    {
        std::copy(saved.begin(), saved.end(), weapons_data);
        visual_configuration.light_level = saved_light;
        // Also clears the terrain override for a test that stopped before doing so itself.
        set_los_height_seam(nullptr);
        initialise_rounds();
        forces_type = 10;
    }

    // An aircraft of side 1 at (dx, dy) from the site and height z, standing still.
    static drone_record* aircraft(int32_t dx, int32_t dy, int32_t z)
    {
        drone_record* d = test_support::make_drone(test_support::make_task(1, 1), 0, site_x + dx, site_y + dy, z);
        d->drone_class = 2;
        // With no speed there is no lead to allow for, so the expected ranges and angles follow
        // from the position alone.
        set_drone_speed(d, 0);
        place_mobile_object(&d->object);
        return d;
    }
};

} // namespace

// ---- Aiming limits ---------------------------------------------------------------------------------

TEST_F(drone_fire, bounds_add_the_spread_in_64_bits_and_are_limited)
{
    constexpr int32_t type = cannon;
    // The spread widens the limits on both sides: the turret's 60 degrees and spread of 3 give 63,
    // and its pitch of -10 to 20 gives -13 to 23. A fixed forward weapon adds 70 % of the spread,
    // so 3 + 7 = 10. A sum of 170 + 20 = 190 degrees is cut to just under 180, and a pitch of -100
    // to -90. Classes 3 and 4 add nothing.
    struct {
        const char* what;
        uint32_t max_heading;
        int32_t min_pitch, max_pitch, spread, round_class;
        bool fixed_forward;
        int64_t heading, low, high;
    } cases[] = {
        {"turret", 60 * degree, -10 * degree, 20 * degree, 3 * degree, 1, false, 63 * degree, -13 * degree, 23 * degree},
        {"fixed forward: 70 %", 3 * degree, -3 * degree, 3 * degree, 10 * degree, 1, true,
         3 * degree + 7 * degree, -3 * degree - 7 * degree, 3 * degree + 7 * degree},
        {"180 degrees plus spread stays 0x7FFFFFFF", 0x80000000u, 0, 0, 20 * degree, 2, false, 0x7FFFFFFF,
         -20 * degree, 20 * degree},
        {"170 degrees and 20 more", 170 * degree, -80 * degree, 80 * degree, 20 * degree, 2, false, 0x7FFFFFFF,
         -0x40000000, 0x40000000},
        {"ballistic: no spread", 30 * degree, -5 * degree, 60 * degree, 20 * degree, 3, false, 30 * degree,
         -5 * degree, 60 * degree},
        {"countermeasure: no spread", 30 * degree, 0, 0, 20 * degree, 4, true, 30 * degree, 0, 0},
    };
    for (const auto& c : cases) {
        weapon_record& w = weapons_data[type];
        // The cast keeps the bits, so 180 degrees is stored as a negative number. The bound has to
        // read it without a sign, or the sum would start from the wrong end.
        w.max_heading = static_cast<int32_t>(c.max_heading);
        w.min_pitch = c.min_pitch;
        w.max_pitch = c.max_pitch;
        w.spread = c.spread;
        w.round_class = c.round_class;
        w.flags = c.fixed_forward ? weapon_flag_fixed_forward : 0;
        // 0.7 x s is truncated: allow the unit it loses.
        EXPECT_NEAR(get_heading_bound(type), c.heading, 1) << c.what;
        EXPECT_NEAR(get_pitch_min_bound(type), c.low, 1) << c.what;
        EXPECT_NEAR(get_pitch_max_bound(type), c.high, 1) << c.what;
    }
}

// ---- Timing ----------------------------------------------------------------------------------------

TEST_F(drone_fire, the_randomiser_waits_the_burst_interval_after_each_whole_burst)
{
    weapon_record& w = weapons_data[gun];
    w.flags |= weapon_flag_bursts;
    w.burst_length = 20;
    w.fire_interval = 40;
    w.burst_interval = 1000;
    // Shots 0, 20, 40 and 60 end or precede a whole burst and wait 1,000 to 1,499; the others wait
    // 40 to 59. Zero shots count as a finished burst.
    for (int32_t shots = 0; shots <= 60; shots++) {
        const int32_t c = shots % 20 == 0 ? 1000 : 40;
        for (int32_t i = 0; i < 5; i++) {
            const int32_t t = fire_randomiser(gun, shots);
            EXPECT_GE(t, c) << shots;
            EXPECT_LT(t, c + c / 2) << shots;
        }
    }
    // c = 1: no random part. No weapon: 0.
    w.flags = 0;
    // Half of 1 is 0 in whole numbers, so the random part has nothing to draw from, and the code
    // must cope with that.
    w.fire_interval = 1;
    EXPECT_EQ(fire_randomiser(gun, 3), 1);
    w.fire_interval = 0;
    EXPECT_EQ(fire_randomiser(gun, 3), 0);
    EXPECT_EQ(fire_randomiser(0, 3), 0);
}

TEST_F(drone_fire, acquisition_waits_the_level_base_time_or_level_9_with_flag_1)
{
    for (int32_t level : {0, 5, 11}) {
        forces_type = level;
        for (int32_t flag : {0, 1}) {
            // Flag 1 overrides the current level with the base time of level 9, so the level loop
            // must make no difference to it.
            const int32_t base = flag == 1 ? forces_info[9].base_acquire_time : forces_info[level].base_acquire_time;
            for (int32_t i = 0; i < 20; i++) {
                const int32_t t = aquire_randomiser(flag);
                EXPECT_GE(t, base) << level << " " << flag;
                EXPECT_LT(t, base + 1000) << level << " " << flag;
            }
        }
    }
}

// ---- Shots at aircraft -----------------------------------------------------------------------------

TEST_F(drone_fire, sams_and_guns_keep_off_low_targets)
{
    // The cases sit on either side of each limit. A missile needs more than 50 ft, so exactly 50
    // is refused, while a gun in the light may fire at exactly 50.
    struct {
        int32_t type, height, light;
        int32_t result;
    } cases[] = {
        {sam, 50 * ft, 0, shot_not_fired},           // never at exactly 50 ft
        {sam, 50 * ft + 1, 0, shot_fired},
        {gun, 31 * ft, 0, shot_fired},               // in the dark down to 30 ft
        {gun, 29 * ft, 0, shot_not_fired},
        {gun, 49 * ft, 0x40000000, shot_not_fired},  // with any light, 50 ft
        {gun, 50 * ft, 0x40000000, shot_fired},
    };
    site shooter(plain_gun_shape);
    for (const auto& c : cases) {
        // Empties the round table before each case, so the count afterwards is the work of one
        // shot.
        initialise_rounds();
        visual_configuration.light_level = c.light;
        drone_record* target = aircraft(3000 * ft, 0, c.height);
        const drone_shot shot = shoot_at_aircraft(shooter.handle, &target->own_handle, c.type, nullptr);
        EXPECT_EQ(shot.result, c.result) << c.type << " at " << c.height / double(ft) << " ft";
        EXPECT_EQ(shot.round != nullptr, c.result == shot_fired);
        EXPECT_EQ(number_active_rounds, c.result == shot_fired ? 1 : 0);
        if (shot.round) {
            EXPECT_EQ(shot.round->type, c.type);
            EXPECT_EQ(shot.round->launcher, shooter.handle);
        }
    }
}

TEST_F(drone_fire, range_bounds_and_refusals)
{
    site shooter(plain_gun_shape);
    weapon_record& w = weapons_data[gun];
    w.min_range = 1000 * ft;
    w.max_range = 10000 * ft;
    // The cases run in order and build on each other, because the loop tightens the weapon row on
    // the way. In the second case the slant range is about 2,062 ft, over the minimum of 1,000, so
    // it is the ground distance of 500 ft that makes the target too near.
    struct {
        const char* what;
        int32_t dx, dy, z;
        int32_t result;
    } cases[] = {
        {"in range", 5000 * ft, 0, 2000 * ft, shot_fired},
        {"too near", 500 * ft, 0, 2000 * ft, shot_not_fired},
        {"too far", 11000 * ft, 0, 2000 * ft, shot_not_fired},
        {"below the pitch bound", 5000 * ft, 0, 2000 * ft, shot_not_fired},
        {"behind the heading bound", -5000 * ft, 0, 2000 * ft, shot_not_fired},
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        const auto& c = cases[i];
        if (i == 3) {
            w.min_pitch = 30 * degree;      // 2,000 ft at 5,000 ft is 22 degrees up
        }
        if (i == 4) {
            // Opens the pitch again, so that the heading limit is what refuses this shot: the
            // target lies due west, 90 degrees off the site's heading, against a limit of 45.
            w.min_pitch = -0x40000000;
            w.max_heading = 45 * degree;    // the site faces north (heading 0)
            w.spread = 0;
        }
        initialise_rounds();
        drone_record* target = aircraft(c.dx, c.dy, c.z);
        EXPECT_EQ(shoot_at_aircraft(shooter.handle, &target->own_handle, gun, nullptr).result, c.result) << c.what;
    }

    // A ridge between them: refused, nothing launched.
    w.max_heading = INT32_MIN;
    initialise_rounds();
    drone_record* hidden = aircraft(8000 * ft, 0, 500 * ft);
    // The ridge stands 3,000 ft high from 2,000 to 6,000 ft east of the site. The line to a target
    // 500 ft up at 8,000 ft passes far below its top.
    set_los_height_seam([](int32_t x, int32_t) { return x > site_x + 2000 * ft && x < site_x + 6000 * ft ? 3000 * ft : 0; });
    const int32_t saved_max = max_terrain_elevation;
    max_terrain_elevation = 3000 * ft;
    const drone_shot blocked = shoot_at_aircraft(shooter.handle, &hidden->own_handle, gun, nullptr);
    max_terrain_elevation = saved_max;
    set_los_height_seam(nullptr);
    // A blocked line of sight reports shot_refused, unlike the range and angle failures above,
    // which report shot_not_fired.
    EXPECT_EQ(blocked.result, shot_refused);
    EXPECT_EQ(blocked.round, nullptr);
    EXPECT_EQ(number_active_rounds, 0);

    // A low target 100 ft inside the world's east edge: the gun's scatter puts about half its aim
    // points off the world, and those shots are refused with nothing launched.
    site edge(plain_gun_shape, 0x0FFFFFFF - 3000 * ft, site_y);
    drone_record* low = aircraft(0, 0, 0);
    // aircraft() places the drone relative to the usual site, so it is moved afterwards, then
    // taken out of the map and placed again to match its new position. It ends up 2,900 ft from
    // the gun, inside the range limits set above.
    set_drone_position(low, 0x0FFFFFFF - 100 * ft, site_y, 0);
    remove_mobile_object(&low->object);
    place_mobile_object(&low->object);
    int32_t refused = 0, fired = 0;
    for (int32_t i = 0; i < 40; i++) {
        initialise_rounds();
        const drone_shot shot = shoot_unguided_weapon_at_ground_mobile_object(edge.handle, &low->own_handle, gun, nullptr);
        ASSERT_NE(shot.result, shot_not_fired);
        refused += shot.result == shot_refused;
        fired += shot.result == shot_fired;
        EXPECT_EQ(number_active_rounds, shot.result == shot_fired ? 1 : 0);
    }
    // About half of the 40 shots should fall on each side; more than five of each is a loose limit
    // that still proves both outcomes.
    EXPECT_GT(refused, 5);
    EXPECT_GT(fired, 5);
}

TEST_F(drone_fire, a_radar_gun_warns_the_drone_it_shoots_at)
{
    for (int32_t shape : {radar_gun_shape, plain_gun_shape}) {
        initialise_rounds();
        site shooter(shape);
        drone_record* target = aircraft(4000 * ft, 0, 2000 * ft);
        target->flag_byte = 0;
        // The weapon is the same for both sites, so the shape of the shooter alone decides whether
        // the warning bit is set.
        const drone_shot shot = shoot_at_aircraft(shooter.handle, &target->own_handle, gun, nullptr);
        ASSERT_EQ(shot.result, shot_fired) << shape;
        EXPECT_EQ((target->flag_byte & 2) != 0, shape == radar_gun_shape) << "the weave request, shape " << shape;
    }
}

TEST_F(drone_fire, the_lead_point_meets_the_target_at_the_rounds_speed)
{
    struct {
        vec3d s, t;
        int32_t heading_degrees, target_speed, round_speed;
    } cases[] = {
        {{site_x, site_y, 0}, {site_x + 800000, site_y, 500000}, 0, 100000, 800000},
        {{site_x, site_y, 0}, {site_x, site_y + 900000, 300000}, 90, 150000, 700000},
        {{site_x, site_y, 0}, {site_x + 600000, site_y + 600000, 800000}, 225, 120000, 900000},
    };
    for (const auto& c : cases) {
        const double a = c.heading_degrees * M_PI / 180;
        // The direction is a unit vector scaled so that 0x7FFFFFFF stands for 1. Heading 0 points
        // along +y and 90 degrees along +x, which is why x takes the sine.
        const vec3d v = {static_cast<int32_t>(std::sin(a) * 0x7FFFFFFF), static_cast<int32_t>(std::cos(a) * 0x7FFFFFFF), 0};
        vec3d out{};
        get_intercept_point(&c.s, c.round_speed, &c.t, &v, c.target_speed, 3, &out);
        const double dx = out.x - c.s.x, dy = out.y - c.s.y, dz = out.z - c.s.z;
        // Time the round needs to reach the computed point. The target is then moved on by that
        // time, and the two places must agree to within 1 % of the round's path.
        const double time = std::sqrt(dx * dx + dy * dy + dz * dz) / c.round_speed;
        // Where the target will be by the time the round gets there.
        const double ex = c.t.x + std::sin(a) * c.target_speed * time, ey = c.t.y + std::cos(a) * c.target_speed * time;
        const double residual = std::hypot(ex - out.x, ey - out.y, c.t.z - out.z);
        EXPECT_LT(residual, 0.01 * c.round_speed * time) << c.heading_degrees;
    }
}

// ---- Shots at the ground ---------------------------------------------------------------------------

TEST_F(drone_fire, a_gun_aims_at_160_ft_above_a_low_target_with_scatter)
{
    site shooter(plain_gun_shape);
    constexpr int32_t range = 6000 * ft;
    drone_record* target = aircraft(range, 0, 0);
    int32_t low = 0, high = 0;
    for (int32_t i = 0; i < 60; i++) {
        initialise_rounds();
        const drone_shot shot = shoot_unguided_weapon_at_ground_mobile_object(shooter.handle, &target->own_handle, gun, nullptr);
        ASSERT_EQ(shot.result, shot_fired);
        const weapon_round* r = shot.round;
        // The round leaves along its forward axis, row 1 of its orientation.
        const double vx = r->viewpoint.matrix[3], vy = r->viewpoint.matrix[4], vz = r->viewpoint.matrix[5];
        ASSERT_GT(vx, 0);
        // The aim point along the round's line, back at the target's distance east.
        const double across = vy / vx * range, up = r->viewpoint.z + vz / vx * range;
        EXPECT_GE(across, -64000 - 700) << i;
        EXPECT_LE(across, 63744 + 700) << i;
        // Counts shots more than 125 ft off to either side. Both counts must end above zero, so a
        // scatter that leans one way fails.
        low += across < -32000;
        high += across > 32000;
        // 160 ft within the scatter along the line of fire (at most 250 ft nearer or farther).
        EXPECT_NEAR(up, 160 * ft, (160 * ft - r->viewpoint.z) * 64000.0 / (range - 64000) + 1000) << i;
    }
    EXPECT_GT(low, 0);
    EXPECT_GT(high, 0);
}

TEST_F(drone_fire, unguided_shots_at_the_ground_reach_four_times_the_range_and_guided_never)
{
    site shooter(plain_gun_shape);
    weapon_record& w = weapons_data[cannon];
    w.max_heading = INT32_MIN;
    w.min_pitch = -0x40000000;
    w.max_pitch = 0x40000000;
    // Four times 1,000 ft puts the limit at 4,000 ft, between the first two cases. The missile's
    // 2,000 ft is well inside its own range from SetUp, so guidance is what rules it out.
    w.max_range = 1000 * ft;
    struct {
        int32_t type, distance;
        int32_t result;
    } cases[] = {
        {cannon, 3900 * ft, shot_fired},
        {cannon, 4100 * ft, shot_not_fired},
        {sam, 2000 * ft, shot_not_fired},          // guided
    };
    for (const auto& c : cases) {
        initialise_rounds();
        drone_record* target = aircraft(c.distance, 0, 0);
        const drone_shot shot =
            shoot_unguided_weapon_at_ground_mobile_object(shooter.handle, &target->own_handle, c.type, nullptr);
        EXPECT_EQ(shot.result, c.result) << c.type << " at " << c.distance / ft << " ft";
        EXPECT_EQ(number_active_rounds, c.result == shot_fired ? 1 : 0);
    }
}

TEST_F(drone_fire, a_ballistic_shot_comes_from_its_launcher_and_others_are_fatal)
{
    ASSERT_EQ(weapons_data[shell].round_class, 3);
    site gun_site(plain_gun_shape);
    const vec3d aim = {site_x + 20000 * ft, site_y, 0};
    weapon_round* round = fire_balistic_weapon(&aim, gun_site.handle, shell);
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->type, shell);
    EXPECT_EQ(round->launcher, gun_site.handle);
    EXPECT_EQ(round->viewpoint.x, site_x);
    EXPECT_EQ(number_active_rounds, 1);
    EXPECT_EQ(position_turret_gun(), 8);
    // The gun is of class 1, not ballistic, and passing it here ends the program with status 255.
    // The call runs in a child process, so the round fired above is not disturbed.
    EXPECT_EXIT(fire_balistic_weapon(&aim, gun_site.handle, gun), testing::ExitedWithCode(255),
                "trying to pretend it's a ballistic weapon");
}
