// tests/source/avionics/mfd/laser_test.cpp
#include "source/avionics/mfd/laser.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/3dvisual/terrain.h"
#include "library/maths/trig.h"
#include "source/avionics/faults.h"
#include "source/avionics/mfd/flir.h"
#include "source/avionics/switches.h"
#include "source/models/model.h"
#include "source/weapons/vekweap.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

// Checks the laser designator's switch and readiness queries, then the search for the point where
// a line of sight meets the ground. The first fixture starts each test with no sensors, no faults
// and a newly built FLIR page, which must exist before a test sets its power or mode. The second
// loads a terrain once and compares the search with a slower, independent one in doubles.
struct laser_designator : testing::Test {
    void SetUp() override
    {
        vek_sensors = {};
        std::fill(std::begin(skarn_faults.bits), std::end(skarn_faults.bits), uint8_t{0});
        global_mfd_flir_display = Mfd_flir_display__constructor();
        initialise_ldt();
    }
    void TearDown() override
    {
        Mfd_flir_display__destruct(global_mfd_flir_display);
        vek_sensors = {};
        std::fill(std::begin(skarn_faults.bits), std::end(skarn_faults.bits), uint8_t{0});
    }
};

} // namespace

TEST_F(laser_designator, the_switch_toggles_the_status_and_the_picture)
{
    EXPECT_EQ(flir_ldt_switch, 0);
    // The picture number is the inverse of the status: 1 while off and 0 while on.
    EXPECT_EQ(flir_ldt_switch_image, 1);
    cockpit_switches_to_redraw = 0;
    set_next_flir_ldt_switch_state();
    EXPECT_EQ(flir_ldt_switch, 1);
    EXPECT_EQ(flir_ldt_status, 1);
    EXPECT_EQ(flir_ldt_switch_image, 0);
    // The redraw mask was zeroed first, so this proves that bit 40 is the only one set. The 64-bit
    // operand is needed because the shift is wider than an int.
    EXPECT_EQ(cockpit_switches_to_redraw, uint64_t{1} << 40);
    set_next_flir_ldt_switch_state();
    EXPECT_EQ(flir_ldt_status, 0);
    EXPECT_EQ(flir_ldt_switch_image, 1);
    flir_ldt_switch = 5;
    set_next_flir_ldt_switch_state();
    EXPECT_EQ(flir_ldt_switch, 5) << "other positions are left alone";
    EXPECT_EQ(flir_ldt_switch_image, 1);
    initialise_ldt();
    EXPECT_EQ(flir_ldt_switch, 0);
}

TEST_F(laser_designator, needs_its_pod_and_the_operating_flir_but_not_the_switch)
{
    set_next_flir_ldt_switch_state();
    // From here each condition is broken and then restored on its own, so every 0 has a single
    // cause.
    global_flir()->power = 3;
    EXPECT_EQ(is_ldt_on(), 0) << "switched on without a pod";
    EXPECT_EQ(are_we_receiving_laser_ok(), 0);
    EXPECT_EQ(is_laser_on_and_ok(), 0);

    // A type 3 sensor on station 1 is the pod that the queries look for.
    vek_sensors.station[1].type = 3;
    EXPECT_EQ(is_ldt_on(), 1);
    EXPECT_EQ(are_we_receiving_laser_ok(), 1);
    set_next_flir_ldt_switch_state();
    EXPECT_EQ(is_ldt_on(), 0);
    EXPECT_EQ(are_we_receiving_laser_ok(), 0);
    EXPECT_EQ(is_laser_on_and_ok(), 1) << "weapons see the laser with the switch off";

    global_flir()->mode = flir_mode_reset;
    EXPECT_EQ(is_laser_on_and_ok(), 0);
    global_flir()->mode = flir_mode_tracking;
    EXPECT_EQ(is_laser_on_and_ok(), 1);
    global_flir()->power = 2;
    EXPECT_EQ(is_laser_on_and_ok(), 0);
    global_flir()->power = 3;
    set_skarn_fault_bit(fault_laser_designator, 1);
    EXPECT_EQ(is_laser_on_and_ok(), 0);
    set_skarn_fault_bit(fault_laser_designator, 0);
    Mfd_flir_display__destruct(global_mfd_flir_display);
    EXPECT_EQ(is_laser_on_and_ok(), 0) << "no page";
    // Built again because TearDown destroys the page.
    global_mfd_flir_display = Mfd_flir_display__constructor();
}

TEST(ground_intercept, the_minimum_distance_is_the_wingmans_shape_tables)
{
    // This is 40 ft at 256 units to the foot. The test needs no terrain, so it runs without a
    // fixture.
    EXPECT_EQ(land_intercept_minimum_distance(), 10240);
}

namespace {

struct ground_intercept_over_the_island : testing::Test {
    // Static because the terrain is loaded once for the suite, while a fixture object lasts for
    // one test only.
    static inline visual_initialisation_record record{};
    static void SetUpTestSuite() { test_support::load_war_zone(&record, datagen::fixture_war_zone); }
    viewpoint aircraft{};
    void SetUp() override { model_vp = &aircraft; }
    void TearDown() override { model_vp = nullptr; }

    // An eye at the aircraft looking along heading and pitch (degrees).
    void look(double x_posts, double y_posts, int32_t feet, double heading, double pitch)
    {
        // Posts are 1,048,576 units apart and heights are 256 units to the foot, so 2,000 ft
        // becomes 512,000.
        aircraft = {static_cast<int32_t>(x_posts * (1 << 20)), static_cast<int32_t>(y_posts * (1 << 20)), feet * 256, {}};
        // One degree is about 2^32 / 360 angle units. The product goes through 64 bits because
        // headings of about 180 degrees and more exceed a signed 32-bit integer: 270 gives
        // 3,221,225,550.
        get_transformation_matrix(static_cast<binary_angle>(static_cast<int64_t>(heading * 11930465.0)),
                                  static_cast<binary_angle>(static_cast<int64_t>(pitch * 11930465.0)), 0,
                                  aircraft.matrix);
    }
    // The first crossing of the line of sight with the terrain in doubles: fine steps, then halving.
    double crossing() const
    {
        // The second matrix row is the forward direction scaled by 2^31. Dividing gives a unit
        // vector, so d below is a distance in world units.
        const double f[3] = {aircraft.matrix[3] / 2147483648.0, aircraft.matrix[4] / 2147483648.0,
                             aircraft.matrix[5] / 2147483648.0};
        auto above = [&](double d) {
            const double x = aircraft.x + f[0] * d, y = aircraft.y + f[1] * d, z = aircraft.z + f[2] * d;
            return z >= get_terrain_elevation(static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)));
        };
        double d = 0;
        // Steps of one foot until the next sample is below ground. There is no range limit, so
        // this must be called only for a line of sight that meets the terrain.
        while (above(d + 256))
            d += 256;
        double lo = d, hi = d + 256;
        for (int i = 0; i < 40; i++)
            (above((lo + hi) / 2) ? lo : hi) = (lo + hi) / 2;
        return lo;
    }
};

} // namespace

TEST_F(ground_intercept_over_the_island, finds_the_hillside_ahead_and_the_maximum_range_above_the_horizon)
{
    // 6,076 ft at 256 units to the foot.
    constexpr int32_t nautical_mile = 1555456;
    // From the west at 2,000 ft, towards the slopes of the highest hill (post 131, 124).
    for (double pitch : {-4.0, -6.0, -10.0}) {
        // Heading 90 looks along +x. The hill's post is three posts away, or 3,145,728 units,
        // which is about 2 nautical miles.
        look(128.0, 124.0, 2000, 90.0, pitch);
        // The slope first met about a mile ahead.
        const double d = crossing();
        vec3d out{};
        get_land_intercept_point(sensor_search_range, &out, &aircraft, land_intercept_minimum_distance());
        // The differences are squared as doubles, since a mile squared is about 2.4 million
        // million and would overflow 32 bits.
        const double along = std::sqrt(std::pow(double(out.x) - aircraft.x, 2) + std::pow(double(out.y) - aircraft.y, 2) +
                                       std::pow(double(out.z) - aircraft.z, 2));
        // 100 units is under half a foot.
        EXPECT_NEAR(along, d, 100.0) << pitch;
        EXPECT_GT(d, 0.3 * nautical_mile) << pitch;
        EXPECT_LT(d, 2.5 * nautical_mile) << pitch;
        EXPECT_GE(out.z, get_terrain_elevation(out.x, out.y)) << "the point stays on the near side";
    }
    // Looking up: the farthest sample within the range.
    look(128.0, 124.0, 2000, 90.0, 5.0);
    vec3d out{};
    const int32_t range = 4 * nautical_mile;
    get_land_intercept_point(range, &out, &aircraft, land_intercept_minimum_distance());
    const int32_t reached = get_3d_range(out.x - aircraft.x, out.y - aircraft.y, out.z - aircraft.z);
    EXPECT_LE(reached, range);
    // With no ground to meet, the result must end within 200 units of the range, less than a foot,
    // and never beyond it.
    EXPECT_GT(reached, range - 200);
}
