// tests/source/weapons/release_test.cpp
// The computed release: the impact points of the free-fall store, the dispenser and type 29
// against double rebuilds of their kinematics, the times to release with the permission they
// leave, the loft and the gun's allowance.
#include "source/weapons/release.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstring>

#include "library/3dvisual/terrain.h"
#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/avionics/faults.h"
#include "source/drone/drone.h"
#include "source/models/model.h"
#include "source/weapons/fire.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapdata.h"
#include "tests/support/mission_builder.h"

using namespace skarn;

namespace {

auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };

constexpr int32_t ft = 256;
constexpr double g = 32.0;                      // ft/s2
constexpr int32_t store = 5;                    // a row of weapons_data the tests set up
constexpr int32_t durandal = 29;
constexpr int32_t centre = 1 << 27;             // the middle of the map

// Seconds to fall from h feet with vertical speed w ft/s (up positive), without drag.
double fall_seconds(double h, double w)
{
    return (w + std::sqrt(std::max(0.0, w * w + 2 * g * h))) / g;
}

struct release : testing::Test {
    viewpoint aircraft{};
    int32_t saved_class[weapon_types]{};
    int32_t saved_speed[weapon_types]{};

    void SetUp() override
    {
        for (int32_t i = 0; i < weapon_types; i++) {
            saved_class[i] = weapons_data[i].round_class;
            saved_speed[i] = weapons_data[i].speed;
        }
        initialise_maths_library();
        std::memset(terrain_grid, 0, sizeof terrain_grid);
        initialise_targets();
        current_target = {};
        model_vp = &aircraft;
        aircraft.matrix[0] = aircraft.matrix[4] = aircraft.matrix[8] = q31_one;
        std::memset(model.attitude_matrix, 0, sizeof model.attitude_matrix);
        model.attitude_matrix[0][0] = model.attitude_matrix[1][1] = model.attitude_matrix[2][2] = 1.0;
        cockpit_display_values = {};
        weapons_data[store].round_class = 5;
        current_weapon = store;
        fly(1000, {0, 256000, 0});
    }

    void TearDown() override
    {
        for (int32_t i = 0; i < weapon_types; i++) {
            weapons_data[i].round_class = saved_class[i];
            weapons_data[i].speed = saved_speed[i];
        }
        std::memset(terrain_grid, 0, sizeof terrain_grid);
        current_target = {};
        model_vp = nullptr;
        set_skarn_fault_bit(fault_hud, 0);
    }

    // The aircraft at a height in feet above the terrain at the map's centre, with a world
    // velocity in units per second (the flight model's body axes are the earth's here).
    void fly(double feet_above_terrain, vec3d v)
    {
        const int32_t ground = get_terrain_elevation(centre, centre);
        aircraft.x = centre;
        aircraft.y = centre;
        aircraft.z = ground + static_cast<int32_t>(feet_above_terrain * ft);
        model.state.u = v.y / 256.0;
        model.state.v = v.x / 256.0;
        model.state.w = -v.z / 256.0;
        cockpit_display_values.radar_altitude = aircraft.z - ground;
        cockpit_display_values.barometric_altitude = aircraft.z;
        cockpit_display_values.heading = iarctan360f(v.x, v.y);
    }

    // The ground range of a point ahead, in world units.
    double ahead(const vec3d& p) const
    {
        return std::hypot(double(p.x) - aircraft.x, double(p.y) - aircraft.y);
    }

    void ground_target(double x_ft, double y_ft)
    {
        const int32_t x = centre + static_cast<int32_t>(x_ft * ft), y = centre + static_cast<int32_t>(y_ft * ft);
        const int32_t at[3] = {x, y, get_terrain_elevation(x, y)};
        current_target = *designate_fixed_point_target(at);
    }

    void target_at(const vec3d& p)
    {
        const int32_t at[3] = {p.x, p.y, get_terrain_elevation(p.x, p.y)};
        current_target = *designate_fixed_point_target(at);
    }
};

// A square plateau of the given height in feet around the map's centre.
void raise_plateau(int32_t feet)
{
    const int32_t c = centre >> terrain_post_shift;
    for (int32_t x = c - 4; x <= c + 4; x++)
        for (int32_t y = c - 4; y <= c + 4; y++)
            grid_post(x, y).elevation = static_cast<uint16_t>(feet);
}

} // namespace

// ---- The free-fall store ----------------------------------------------------------------------

TEST_F(release, level_flight_at_1000_ft_falls_1575_ticks_and_lands_1814400_ahead)
{
    vec3d impact{};
    EXPECT_EQ(compute_bomb_trajectory_data(&impact), 0) << "on the terrain";
    // 900 ft/s x 1575 ticks; the unit vector of the track is a hair short of 1.
    EXPECT_NEAR(impact.y - aircraft.y, 1814400, 8);
    EXPECT_EQ(impact.x, aircraft.x);
    // Against the drag-free fall: sqrt(2h/g) is 7.906 s, the integer steps give 7.875.
    EXPECT_NEAR(1814400 / (0.9 * 256000), fall_seconds(1000, 0), 0.035);
}

TEST_F(release, the_fall_matches_the_kinematics_climbing_diving_and_retarded)
{
    struct {
        double feet, vy, vz;                    // ft and ft/s
        int32_t round_class;
    } cases[] = {
        {1000, 800, 0, 5}, {1000, 800, 100, 5}, {3000, 700, 300, 5}, {500, 900, 40, 5},
        {1000, 800, -100, 5}, {5000, 600, -400, 5}, {2000, 800, -10, 5},
        {1000, 1000, 0, 6}, {1500, 700, -150, 6}, {800, 700, 150, 6},
    };
    for (auto c : cases) {
        weapons_data[store].round_class = c.round_class;
        fly(c.feet, {0, static_cast<int32_t>(c.vy * ft), static_cast<int32_t>(c.vz * ft)});
        const double k = c.round_class == 6 ? 0.6 : 0.9;
        const double t = fall_seconds(c.feet, k * c.vz);
        vec3d impact{};
        compute_bomb_trajectory_data(&impact);
        // The integer steps lose a foot per second of the final speed in a dive, a sixteenth
        // of the top height's feet in a climb, and a tick.
        const double wk = k * c.vz, top = (wk * wk / 64 + c.feet) / 16;
        const double lost = (wk > 0 ? std::sqrt(top) - std::sqrt(top - 1) : 1 / g) + 0.01;
        const double expected = k * c.vy * t * ft;
        EXPECT_NEAR(ahead(impact), expected, k * c.vy * ft * lost + 2 * ft)
            << c.feet << " ft, " << c.vy << ", " << c.vz << " ft/s, class " << c.round_class;
    }
}

TEST_F(release, over_a_plateau_the_height_is_taken_above_the_terrain)
{
    raise_plateau(2000);
    fly(1000, {0, 256000, 0});
    ASSERT_EQ(aircraft.z, 3000 * ft);
    vec3d impact{};
    EXPECT_EQ(compute_bomb_trajectory_data(&impact), 2000 * ft);
    EXPECT_NEAR(impact.y - aircraft.y, 1814400, 8) << "the same numbers as over the sea";
}

TEST_F(release, a_store_falling_below_the_terrain_lands_under_the_aircraft)
{
    // Below the terrain's height the radicand is negative: it counts as 0.
    fly(-50, {0, 256000, 0});
    vec3d impact{};
    compute_bomb_trajectory_data(&impact);
    EXPECT_LE(std::abs(impact.y - aircraft.y), 1) << "no fall time";
    cockpit_display_values.radar_altitude = 0;
    EXPECT_EQ(compute_bomb_trajectory_data(&impact), aircraft.z) << "on the ground the point keeps the height";
}

// ---- The dispenser and type 29 -----------------------------------------------------------------

TEST_F(release, a_dispenser_opens_at_400_ft_or_at_once_below)
{
    struct {
        double feet, vy, vz;
    } cases[] = {
        {1000, 800, 0}, {2500, 700, -100}, {1200, 600, 80}, {400, 800, 0}, {300, 700, -20}, {200, 800, 40},
    };
    for (auto c : cases) {
        fly(c.feet, {0, static_cast<int32_t>(c.vy * ft), static_cast<int32_t>(c.vz * ft)});
        const double hs = 0.9 * c.vy, w = 0.9 * c.vz;
        double d;
        if (c.feet > 400) {
            // Free fall to 400 ft, then 0.6 of the speed the dispenser had, half a second after.
            const double t1 = fall_seconds(c.feet - 400, w);
            const double vd = std::sqrt(w * w + 2 * g * (c.feet - 400));
            const double vz2 = -0.6 * (vd + 16), h2 = 400 - 0.5 * vd - 4;
            const double t2 = (std::sqrt(vz2 * vz2 + 2 * g * h2) + vz2) / g;
            d = hs * t1 + 0.6 * hs * t2 + 0.5 * hs;
        } else {
            const double w1 = w - 32;
            const double h2 = 0.45 * w1 - 4 + c.feet + w - 16, w2 = 0.6 * w1;
            d = 1.45 * hs + 0.6 * hs * fall_seconds(h2, w2);
        }
        vec3d impact{};
        EXPECT_EQ(compute_cbu_trajectory_data(&impact), 0);
        EXPECT_NEAR(ahead(impact), d * ft, hs * ft * 0.08 + 2 * ft) << c.feet << " ft, " << c.vz << " ft/s";
    }
}

TEST_F(release, a_dispenser_opening_too_low_counts_the_root_as_0)
{
    fly(0, {0, 800 * ft, 0});
    cockpit_display_values.radar_altitude = 0;
    // h2 = -34 ft under 19 ft/s down: the radicand 361 - 2176 is negative.
    const int32_t hsu = 720 * ft, w2 = -4915;
    const int64_t ticks = int64_t{w2} * 200 / 8192;
    const int64_t d = static_cast<int32_t>(hsu + 0.45 * hsu) + static_cast<int32_t>(0.6 * hsu) * ticks / 200;
    vec3d impact{};
    compute_cbu_trajectory_data(&impact);
    EXPECT_NEAR(ahead(impact), static_cast<double>(d), 2);
}

TEST_F(release, type_29_falls_in_four_stages)
{
    current_weapon = durandal;
    struct {
        double feet, vy, vz;
    } cases[] = {{200, 800, 0}, {500, 700, -30}, {300, 900, 20}, {1000, 600, 0}};
    for (auto c : cases) {
        fly(c.feet, {0, static_cast<int32_t>(c.vy * ft), static_cast<int32_t>(c.vz * ft)});
        // The same stages in doubles, in feet and seconds.
        const double a = -23.0 * 3.14159265358979 / 180;
        const double x1 = 0.5 * 0.9 * c.vy, z1 = 0.5 * 0.9 * c.vz - 4;
        const double x2 = 0.5 * 0.6 * c.vy, z2 = 0.5 * 0.6 * c.vz - 4;
        const double q = 0.3 * c.vy, b = 0.3 * c.vz, e = q * std::tan(a);
        const double j = (b - e) / g;
        const double k = j * b - j * j * 16, x3 = j * q;
        const double m = std::trunc(std::sin(a) * 1100), n1 = std::trunc(std::cos(a) * 1100);
        // The rocket starts from whole feet, as the integer step takes its height.
        const double b2 = b * b + std::trunc(c.feet + z1 + z2 + k) * m * 2;
        const double n = b2 < 0 ? -std::sqrt(-b2) : std::sqrt(b2);
        const double y = (n - b) / m;
        const double x4 = y * n1 * y * 0.5 + y * q;
        vec3d impact{};
        compute_durandal_trajectory_data(&impact);
        EXPECT_NEAR(ahead(impact), (x1 + x2 + x3 + x4) * ft, 3 * ft) << c.feet << " ft, " << c.vz << " ft/s";
    }
}

// ---- Times to release --------------------------------------------------------------------------

TEST_F(release, the_time_is_the_targets_range_along_the_heading_less_the_impacts)
{
    vec3d impact{};
    compute_bomb_trajectory_data(&impact);
    const double r_impact = ahead(impact) / ft;
    struct {
        double degrees;
    } cases[] = {{0}, {60}, {-60}, {20}};
    for (auto c : cases) {
        const double range = 19531.25;
        const double r = c.degrees * 3.14159265358979 / 180;
        ground_target(range * std::sin(r), range * std::cos(r));
        bomb_release_allow = 0;
        int32_t ticks = 0;
        const float t = get_time_to_bomb_impact(&ticks);
        const double expected = (std::cos(r) * range - r_impact) / 900;
        EXPECT_NEAR(t, expected, 0.005) << c.degrees << " degrees off";
        EXPECT_EQ(ticks, static_cast<int32_t>(std::trunc(expected)) * 200);
        EXPECT_EQ(bomb_release_allow, 1);
        EXPECT_EQ(get_bomb_release_allow(), 1);
    }
    // Past the release point the time is negative and the permission stays.
    ground_target(0, 2000);
    int32_t ticks = 0;
    EXPECT_LT(get_time_to_bomb_impact(&ticks), 0.0f);
    EXPECT_EQ(get_bomb_release_allow(), 1);
    EXPECT_EQ(ticks, static_cast<int32_t>(std::trunc((2000 - r_impact) / 900)) * 200);
}

TEST_F(release, the_dispenser_time_uses_its_own_impact_point)
{
    vec3d impact{};
    compute_cbu_trajectory_data(&impact);
    ground_target(0, 30000);
    bomb_release_allow = 0;
    int32_t ticks = 0;
    EXPECT_NEAR(get_time_to_cbu_release(&ticks), (30000 - ahead(impact) / ft) / 900, 0.005);
    EXPECT_EQ(bomb_release_allow, 1);
    EXPECT_EQ(get_time_to_cbu_release(nullptr), get_time_to_cbu_release(&ticks)) << "ticks may be none";
}

TEST_F(release, standing_still_gives_an_hour)
{
    fly(1000, {0, 0, 0});
    ground_target(0, 10000);
    int32_t ticks = 0;
    EXPECT_EQ(get_time_to_bomb_impact(&ticks), 3600.0f);
    EXPECT_EQ(ticks, 720000);
    fly(1000, {0, 200, 0});
    EXPECT_EQ(get_time_to_cbu_release(&ticks), 3600.0f) << "under 1 ft/s";
}

TEST_F(release, type_29_takes_0_6_for_the_time_and_0_9_in_the_loft)
{
    current_weapon = durandal;
    weapons_data[durandal].round_class = 6;
    vec3d impact{};
    compute_bomb_trajectory_data(&impact);
    ground_target(0, 30000);
    EXPECT_NEAR(get_time_to_bomb_impact(nullptr), (30000 - ahead(impact) / ft) / 600, 0.005);
    // The loft: V = -R2 / S with the velocity at 0.9.
    const double dy = double(impact.y) - current_target.position[1];
    EXPECT_NEAR(get_time_to_loft_release(nullptr), -(dy * dy) / (dy * 0.9 * 256000), 1e-6);
}

TEST_F(release, without_a_ground_target_the_times_are_fatal)
{
    const char text[] = "Incorrect target type for bomb time to release \\(CCWR\\)";
    EXPECT_EXIT(get_time_to_bomb_impact(nullptr), failed, text);
    EXPECT_EXIT(get_time_to_loft_release(nullptr), failed, text);
    ground_target(0, 3000);
    current_target.classification = 2;
    EXPECT_EXIT(get_time_to_cbu_release(nullptr), failed, text) << "an air target";
}

// ---- The loft ------------------------------------------------------------------------------------

TEST_F(release, the_loft_release_comes_once_the_impact_point_reaches_the_target)
{
    vec3d impact{};
    compute_bomb_trajectory_data(&impact);
    const double s = 0.9 * 256000;
    struct {
        int32_t dx, dy;                         // target from the impact point
        double expected;
        int32_t allowed, ticks;
    } cases[] = {
        {0, 1, 1 / s, 0, 0},                    // one unit short, flying at it
        {0, -1000, -1000 / s, 1, 0},            // beyond it
        {1000000, -1, -100, 1, -20000},
        {1000000, 1, 3600, 0, 720000},
        {1000, 0, 3600, 0, -1},                 // undecided: S is 0
    };
    for (auto c : cases) {
        target_at({impact.x + c.dx, impact.y + c.dy, 0});
        bomb_release_allow = 1 - c.allowed;
        int32_t ticks = 7;
        EXPECT_NEAR(get_time_to_loft_release(&ticks), c.expected, 1e-9) << c.dx << " " << c.dy;
        EXPECT_EQ(ticks, c.ticks) << c.dx << " " << c.dy;
        EXPECT_EQ(bomb_release_allow, c.allowed) << c.dx << " " << c.dy;
    }
}

TEST_F(release, the_loft_pull_up_point_follows_the_pull_up_circle_and_clears_the_permission)
{
    // 2.5 g to 45 degrees, 2 s of climb, then the store's free flight at 45 degrees.
    const double v = 0.9 * 1000, radius = v * v / 80;
    const double c45 = std::cos(0.7853981633975);
    const double climb_rise = c45 * 2 * v, arc_rise = radius - radius * c45;
    const double d = 0.9 * v / std::sqrt(2.0);
    const double distance = c45 * 2 * v + d * fall_seconds(1000 + arc_rise + climb_rise, d) + c45 * radius;
    // A target 3 s of flight beyond the loft's impact point.
    const double target = distance + 3 * 1000;
    ground_target(0, target);
    bomb_release_allow = 1;
    int32_t ticks = 0;
    const double t = get_time_to_loft_pull_up(&ticks);
    EXPECT_NEAR(t, (target - distance) / 1000, 0.1);
    EXPECT_EQ(ticks, static_cast<int32_t>(std::trunc(t)) * 200);
    EXPECT_EQ(bomb_release_allow, 0);
    current_target = {};
    EXPECT_EQ(get_time_to_loft_pull_up(&ticks), 3600.0) << "no target: undecided";
    EXPECT_EQ(ticks, -1);
}

// ---- The gun ---------------------------------------------------------------------------------

TEST_F(release, the_gun_is_allowed_on_an_air_target_in_the_stream)
{
    test_support::drone_shapes shapes;
    EXPECT_EQ(get_gun_fire_allow(), 0) << "no target";
    ground_target(0, 3000);
    EXPECT_EQ(get_gun_fire_allow(), 0) << "a ground target";
    current_target.classification = 2;
    EXPECT_EQ(get_gun_fire_allow(), 0) << "a point in the air";
    set_skarn_fault_bit(fault_hud, 1);
    EXPECT_EQ(get_gun_fire_allow(), 1) << "the HUD failed";
    set_skarn_fault_bit(fault_hud, 0);

    weapons_data[store].speed = 3000 * ft;
    fly(5000, {0, 500 * ft, 0});
    // A fighter 2,000 ft ahead flying the same way, slower: its lead is small.
    drone_record* fighter = test_support::make_drone(test_support::make_task(2, 1), 0, centre,
                                                     centre + 2000 * ft, aircraft.z);
    fighter->drone_class = 1;
    fighter->speed = 400 * ft;
    fighter->position.matrix[0] = fighter->position.matrix[4] = fighter->position.matrix[8] = q31_one;
    current_target = *designate_mobile_target(&fighter->object);
    ASSERT_EQ(get_target_classification(&current_target), 2);
    const object_3d_header* header = object_3d_headers[fighter->object.shape];
    const int32_t size = std::max(header_word(header, header_radius), header_word(header, header_height));
    ASSERT_GT(size, 0);
    EXPECT_EQ(get_gun_fire_allow(), 1) << "on the nose";

    // The intercept point: the bullet and the target arrive together.
    const vec3d p{aircraft.x, aircraft.y, aircraft.z};
    const vec3d t{fighter->position.x, fighter->position.y, fighter->position.z};
    const vec3d heading{0, q31_one, 0};
    vec3d x{};
    const int32_t closing = 100 * ft;
    get_intercept_point(&p, 3000 * ft + closing, &t, &heading, 400 * ft, -1, &x);
    const double bullet = std::hypot(double(x.y) - p.y, double(x.z) - p.z) / (3000 * ft + closing);
    const double flown = (double(x.y) - t.y) / (400 * ft);
    EXPECT_NEAR(bullet, flown, 0.01);

    // Turned 5 degrees away the stream passes beyond three radii at 2,000 ft.
    const binary_angle five = 0x038E38E4;
    aircraft.matrix[0] = table_cosine(five), aircraft.matrix[1] = -table_sine(five);
    aircraft.matrix[3] = table_sine(five), aircraft.matrix[4] = table_cosine(five);
    ASSERT_GT(2000.0 * ft * std::sin(5 * 3.14159265 / 180), 3.0 * size);
    EXPECT_EQ(get_gun_fire_allow(), 0) << "off the nose";
}
