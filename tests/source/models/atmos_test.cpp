// tests/source/models/atmos_test.cpp
#include "source/models/atmos.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace skarn;

// Geopotential heights in feet against the 1976 standard atmosphere.
TEST(compute_rho_and_mach_one, matches_the_standard_atmosphere)
{
    // From 36089.2 ft up the speed of sound stays at 968.1 ft/s because the temperature no longer
    // changes, while the density goes on falling.
    struct {
        double altitude, rho, a;
    } cases[] = {
        {0.0, 0.0023769, 1116.45},
        {10000.0, 0.0017553, 1077.4},
        {36089.2, 7.0611e-4, 968.1},
        {50000.0, 3.618e-4, 968.1},
        {65617.0, 1.7079e-4, 968.1},   // 20 km geopotential
    };
    for (auto c : cases) {
        double rho, a;
        compute_rho_and_mach_one(c.altitude, &rho, &a);
        // Dividing by the expected value makes 0.001 a relative bound. As an absolute one it would
        // accept nearly anything at 65,617 ft, where the density is only 1.7e-4.
        EXPECT_NEAR(rho / c.rho, 1.0, 0.001) << c.altitude;
        EXPECT_NEAR(a / c.a, 1.0, 0.001) << c.altitude;
        EXPECT_DOUBLE_EQ(get_rho_from_alt(c.altitude), rho);
    }
    // Temperature and pressure: sea level and the tropopause.
    double rho, a;
    compute_rho_and_mach_one(0.0, &rho, &a);
    // The speed of sound squared is 1.4 R T, and 2403.18 is 1.4 times the gas constant 1716.55, so
    // the division gives back the temperature in degrees Rankine.
    EXPECT_NEAR(a * a / 2403.175686684344, 518.67, 1e-9);
    // Pressure follows from the gas law p = rho R T, in pounds per square foot.
    EXPECT_NEAR(rho * 518.67 * 1716.554061917388, 2116.22, 1e-6);
    compute_rho_and_mach_one(36089.2, &rho, &a);
    EXPECT_NEAR(a * a / 2403.175686684344, 389.97, 0.01);
    EXPECT_NEAR(rho * 389.970138528 * 1716.554061917388, 472.68, 0.01);
}

TEST(compute_rho_and_mach_one, both_formulas_meet_at_the_tropopause)
{
    double rho_below, a_below, rho_at, a_at;
    compute_rho_and_mach_one(36089.2 - 1e-6, &rho_below, &a_below);
    compute_rho_and_mach_one(36089.2, &rho_at, &a_at);
    EXPECT_NEAR(rho_below / rho_at, 1.0, 1e-6);
    EXPECT_NEAR(a_below / a_at, 1.0, 1e-6);
}

TEST(look_up_rho_and_mach_one, tables_lie_within_a_thousandth_and_ends_read_end_pieces)
{
    initialise_air_properties();
    // A step of 137 ft does not divide 1,000, so the samples fall at shifting offsets within each
    // thousand feet.
    for (double h = 0.0; h < 70000.0; h += 137.0) {
        double rho, a, exact_rho, exact_a;
        look_up_rho_and_mach_one(h, &rho, &a);
        compute_rho_and_mach_one(h, &exact_rho, &exact_a);
        EXPECT_NEAR(rho / exact_rho, 1.0, 0.001) << h;
        EXPECT_NEAR(a / exact_a, 1.0, 0.001) << h;
    }
    double rho, a, sea_rho, sea_a, top_rho, top_a;
    compute_rho_and_mach_one(0.0, &sea_rho, &sea_a);
    // A height below the range has to read as sea level, with no extrapolation.
    look_up_rho_and_mach_one(-500.0, &rho, &a);
    EXPECT_DOUBLE_EQ(rho, sea_rho);
    EXPECT_DOUBLE_EQ(a, sea_a);
    // 90,000 ft has to give the same values as a hair under 70,000 ft, so the top is held as well.
    look_up_rho_and_mach_one(69999.99999, &top_rho, &top_a);
    look_up_rho_and_mach_one(90000.0, &rho, &a);
    EXPECT_DOUBLE_EQ(rho, top_rho);
    EXPECT_DOUBLE_EQ(a, top_a);
}

TEST(true_air_speed_table, lies_near_the_root_of_the_density_ratio_except_entry_26)
{
    double rho0 = get_rho_from_alt(0.0);
    for (int i = 0; i <= 70; i++) {
        double root = std::sqrt(get_rho_from_alt(i * 1000.0) / rho0);
        // Entry 26 is 0.0046 below the computed root, more than the 0.002 allowed to the rest, so
        // its exact value is pinned separately.
        if (i == 26) {
            EXPECT_EQ(true_air_speed_table[i], 0.653);
            EXPECT_NEAR(root, 0.6576, 0.0001);
            continue;
        }
        EXPECT_NEAR(true_air_speed_table[i], root, 0.002) << i;
    }
}

TEST(get_air_speed_with_altitude, interpolates_by_whole_feet_and_reads_0_241_outside)
{
    struct {
        int32_t altitude;
        // 69,999 ft takes 999 parts of entry 70 (0.241) and one part of entry 69 (0.246).
        double ratio;
    } cases[] = {{0, 1.0}, {500, (1.0 + 0.985) / 2}, {1000, 0.985}, {69999, 0.001 * (999 * 0.241 + 0.246)},
                 {70000, 0.241}, {-1, 0.241}, {100000, 0.241}};
    for (auto c : cases)
        EXPECT_NEAR(get_air_speed_with_altitude(c.altitude), c.ratio, 1e-12) << c.altitude;
    // 1000 times the ratio 0.9925 is 992.5, and the fraction is dropped.
    EXPECT_EQ(convert_true_speed_to_air_speed(1000, 500), 992);
    EXPECT_EQ(convert_air_speed_to_true_speed(241, 80000), 1000);
    // Dividing by 0.241 gives about 8.9e9, too large for 32 bits, so the result stops at the
    // largest int32_t.
    EXPECT_EQ(convert_air_speed_to_true_speed(2147483647, 80000), 2147483647);
}

TEST(coefficient_tables, lift_and_zero_lift_drag_follow_their_breakpoints)
{
    initialise_aero_coefficients();
    const double deg = 0.01745329251994444;
    struct {
        double alpha, c_lift;
    } lift[] = {{0.0, 0.0}, {21 * deg, 1.363}, {36.6 * deg, 1.7}, {-25 * deg, -1.567}, {10 * deg, 1.363 * 10 / 21}};
    for (auto c : lift)
        EXPECT_NEAR(get_c_lift_coeffcient(c.alpha), c.c_lift, 1e-9) << c.alpha;
    // 90 degrees is clamped just below the last breakpoint and reads the last piece.
    double top = get_c_lift_coeffcient(90 * deg);
    // The last piece falls from 0.3 to 0 over 45 degrees. The clamp stops 0.001 rad short of 90
    // degrees, which leaves about 0.00038.
    EXPECT_NEAR(top, 0.3 * (1.570796326795 - 1.569796326795) / (45 * deg), 1e-6);
    EXPECT_GT(top, 0.0);

    // Mach 5 and 20 share one value: the curve is flat past its end.
    struct {
        double mach, c_d0;
    } drag[] = {{0.0, 0.02}, {0.8, 0.02}, {0.92, 0.025}, {1.05, 0.044}, {1.0, 0.043}, {5.0, 0.045}, {20.0, 0.045}};
    for (auto c : drag)
        EXPECT_NEAR(get_c_db_coeffcient(c.mach), c.c_d0, 1e-12) << c.mach;
}

TEST(wind_vien, names_the_eight_sectors_clockwise_from_north)
{
    EXPECT_STREQ(wind_vien[0], "North");
    EXPECT_STREQ(wind_vien[3], "South-East");
    EXPECT_STREQ(wind_vien[7], "North-West");
}
