// tests/library/3dvisual/3dcore_test.cpp
#include "library/3dvisual/3dcore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/maths/matrix.h"

using namespace skarn;

namespace {

constexpr binary_angle degrees(double d)
{
    // A full turn is 2 to the 32nd, so one degree is about 11930464.7. Going through int64_t lets
    // negative angles wrap: -45 becomes about 0xE0000000, whereas converting a negative double
    // straight to an unsigned type is undefined.
    return static_cast<binary_angle>(static_cast<int64_t>(d * 11930464.711111111));
}

// With the angles left out the matrix is the identity: x to the right, y forward and z up.
viewpoint eye_at(int32_t x, int32_t y, int32_t z, binary_angle h = 0, binary_angle p = 0, binary_angle r = 0)
{
    viewpoint e{};
    e.x = x;
    e.y = y;
    e.z = z;
    get_transformation_matrix(h, p, r, e.matrix);
    return e;
}

struct eye_set_up : testing::Test {
    void SetUp() override
    {
        initialise_maths_library();
        initialise_3d_core();
        // Tests change this global, so each one starts again from the default.
        visual_configuration = default_visual_config;
    }
};

} // namespace

TEST_F(eye_set_up, lifts_an_eye_below_the_terrain_one_foot_above_it)
{
    // Without terrain the ground is at sea level.
    struct { int32_t z, expected; } cases[] = {{-1000, 256}, {0, 256}, {1, 1}, {5000, 5000}};
    // A foot is 256 units. An eye exactly at ground level counts as below and is lifted, while one
    // unit above the ground is left where it is.
    for (auto c : cases) {
        viewpoint e = eye_at(0x800000, 0x800000, c.z);
        initialise_3d_viewpoint(&e);
        EXPECT_EQ(vp.z, c.expected) << c.z;
        EXPECT_EQ(vp_rel_alt, c.expected - vp_elevation) << c.z;
    }
}

TEST_F(eye_set_up, marks_a_new_sector_and_super_sector_only_when_they_change)
{
    viewpoint e = eye_at(0x1234567, 0x2345678, 1000);
    initialise_3d_viewpoint(&e);
    EXPECT_EQ(new_sector, 1);
    EXPECT_EQ(new_super_sector, 1);
    e.x += 16;      // inside the same sector
    initialise_3d_viewpoint(&e);
    EXPECT_EQ(new_sector, 0);
    EXPECT_EQ(new_super_sector, 0);
    // A sector is 0x400000 wide and a super sector 0x4000000, sixteen times that. One sector
    // further on, x is 0x1634577, still in the first super sector.
    e.x += 0x400000;
    initialise_3d_viewpoint(&e);
    EXPECT_EQ(new_sector, 1);
    EXPECT_EQ(new_super_sector, 0);
}

TEST_F(eye_set_up, splits_the_position_into_sectors_and_super_sectors)
{
    // Sectors are floored, not cut towards zero, so -1 lies in sector -1 at the last offset,
    // 0x3FFFFF. Super sectors are counted from 6 at the origin: -1 gives 5 and 0x10000000 gives 4
    // + 6 = 10. Sectors 0 to 63 are inside their map, whereas super sector 5 is inside its map
    // although x is negative.
    struct {
        int32_t x;
        int32_t sector, offset, inside, sector_ss, offset_ss, inside_ss;
    } cases[] = {
        {-1, -1, 0x3FFFFF, 0, 5, 0x3FFFFFF, 1},
        {0, 0, 0, 1, 6, 0, 1},
        {0x0FFFFFFF, 63, 0x3FFFFF, 1, 9, 0x3FFFFFF, 1},
        {0x10000000, 64, 0, 0, 10, 0, 1},
        {-0x18000001, -97, 0x3FFFFF, 0, -1, 0x3FFFFFF, 0},
    };
    for (auto c : cases) {
        // The other coordinate stays inside both maps, so the two inside flags depend on x alone.
        viewpoint e = eye_at(c.x, 0x100, 1000);
        initialise_3d_viewpoint(&e);
        EXPECT_EQ(vp_x_sector, c.sector) << c.x;
        EXPECT_EQ(vp_x_offset, c.offset) << c.x;
        EXPECT_EQ(vp_inside_sector_map_extent, c.inside) << c.x;
        EXPECT_EQ(vp_x_sector_ss, c.sector_ss) << c.x;
        EXPECT_EQ(vp_x_offset_ss, c.offset_ss) << c.x;
        EXPECT_EQ(vp_inside_super_sector_map_extent, c.inside_ss) << c.x;
    }
}

TEST_F(eye_set_up, places_the_sector_origin_in_eye_space)
{
    // The eye stands 1000 east and 2000 north of its sector's corner and 5000 up, so without a
    // turn the corner is at minus those distances.
    viewpoint e = eye_at(0x400000 + 1000, 0x800000 + 2000, 5000);
    initialise_3d_viewpoint(&e);
    EXPECT_EQ(vp_xeo, -1000);
    EXPECT_EQ(vp_yeo, -2000);
    EXPECT_EQ(vp_zeo, -5000);
    // Turned to face east, the origin behind-left of the eye is to the left and behind.
    e = eye_at(0x400000 + 1000, 0x800000 + 2000, 5000, degrees(90));
    initialise_3d_viewpoint(&e);
    // Facing east, the right-hand side is south. The corner lies 2000 south of the eye, which
    // becomes +2000 along x, and 1000 west of it, which becomes -1000 along y.
    EXPECT_NEAR(vp_xeo, 2000, 1);
    EXPECT_NEAR(vp_yeo, -1000, 1);
}

TEST_F(eye_set_up, sets_cloud_mode_and_shadows_from_the_configuration)
{
    // The mode changes at exactly 15000 and 20000 feet, with the limit itself belonging to the
    // higher mode. Shadows need mode 0 and no cloud cover, so the last case loses them at low
    // height.
    struct { int32_t z, cloud_cover, mode, shadows; } cases[] = {
        {3839999, 0, 0, 1}, {3840000, 0, 1, 0}, {5119999, 0, 1, 0}, {5120000, 0, 2, 0}, {1000, 1, 0, 0},
    };
    for (auto c : cases) {
        visual_configuration.cloud_cover = c.cloud_cover;
        viewpoint e = eye_at(0x800000, 0x800000, c.z);
        initialise_3d_viewpoint(&e);
        EXPECT_EQ(cloud_mode, c.mode) << c.z;
        EXPECT_EQ(draw_shadows, c.shadows) << c.z;
    }
}

TEST_F(eye_set_up, builds_grid_tables_and_zero_elements_give_zero_tables)
{
    viewpoint e = eye_at(0x800000, 0x800000, 1000);     // the identity: six elements are 0
    initialise_3d_viewpoint(&e);
    // The tables are indexed from their middle, so negative k is valid. The steps are 1 << 26 for
    // the h tables, 1 << 18 for l, 1 << 12 for m and 1 << 6 for s.
    for (int k = -8; k <= 8; k++) {
        EXPECT_EQ(xgy_h[k], 0);
        EXPECT_EQ(ygx_h[k], 0);
        EXPECT_EQ(zgx_h[k], 0);
        EXPECT_EQ(zgy_h[k], 0);
        EXPECT_NEAR(xgx_h[k], k * double(1 << 26), 8.0 * std::abs(k) + 1);
    }
    for (int k = -128; k <= 128; k++) {
        EXPECT_EQ(xgy_l[k], 0);
        EXPECT_EQ(ygx_l[k], 0);
        EXPECT_EQ(zgy_l[k], 0);
        // The negative half mirrors the positive one exactly, whatever the rounding.
        EXPECT_EQ(ygy_l[k], -ygy_l[-k]);
        EXPECT_NEAR(ygy_l[k], k * double(1 << 18), 1.0);
    }
    for (int k = 0; k <= 32; k++) {
        EXPECT_EQ(xgz_l[k], 0);
        EXPECT_EQ(ygz_l[k], 0);
        EXPECT_NEAR(zgz_l[k], k * double(1 << 18), 1.0);
    }
    for (int k = -32; k <= 32; k++) {
        EXPECT_EQ(xgz_m[k], 0);
        EXPECT_EQ(zgx_s[k], 0);
        EXPECT_NEAR(xgx_m[k], k * 4096.0, 1.0);
        EXPECT_NEAR(zgz_s[k], k * 64.0, 1.0);
    }
    // Entry k is the high word of element x k x 2 x step: floor for positive products.
    EXPECT_EQ(xgx_l[1], 262143);
    // The element is just under one, so the product for k = 1 falls just short of 262144 and is
    // floored to 262143. Flooring the negative product itself would give -262144; the mirrored
    // entry gives -262143.
    EXPECT_EQ(xgx_l[-1], -262143);
}

TEST(get_heading_pitch_roll, gives_back_the_angles_and_none_at_plus_or_minus_90_of_pitch)
{
    initialise_maths_library();
    struct { double h, p, r; binary_angle heading, pitch, roll; } cases[] = {
        {30, 20, 10, degrees(30), degrees(20), degrees(10)},
        {200, -45, -30, degrees(200), degrees(-45), degrees(-30)},
        {30, 90, 20, 0, 0x40000000u, 0},
        {120, -90, 45, 0, 0xC0000000u, 0},
    };
    for (auto c : cases) {
        int32_t m[9];
        get_transformation_matrix(degrees(c.h), degrees(c.p), degrees(c.r), m);
        binary_angle h, p, r;
        get_heading_pitch_roll(m, &h, &p, &r);
        // Within two table steps.
        EXPECT_LE(std::abs(static_cast<int32_t>(h - c.heading)), 1 << 20) << c.h;
        EXPECT_LE(std::abs(static_cast<int32_t>(p - c.pitch)), 1 << 20) << c.p;
        EXPECT_LE(std::abs(static_cast<int32_t>(r - c.roll)), 1 << 20) << c.r;
        EXPECT_EQ(get_heading(m), h);
        if (std::fabs(c.p) == 90) {
            EXPECT_LE(std::abs(static_cast<int32_t>(p - c.pitch)), 1);
            EXPECT_EQ(h, 0u);
            EXPECT_EQ(r, 0u);
        }
    }
}

TEST(get_light_source_unit_vector, points_at_the_light_and_casts_shadows_from_10_degrees_at_most)
{
    initialise_maths_library();
    visual_configuration = default_visual_config;

    // Straight down: the light is overhead and shadows fall straight under their casters.
    visual_configuration.light_heading = degrees(90);
    // This is -90 degrees. The configuration holds the way the light travels, while ls_uvec points
    // back towards it, hence the positive z.
    visual_configuration.light_pitch = 0xC0000000u;
    get_light_source_unit_vector();
    EXPECT_EQ(ls_uvec[0], 0);
    EXPECT_EQ(ls_uvec[1], 0);
    EXPECT_EQ(ls_uvec[2], q31_one);
    EXPECT_EQ(shadow_cast_x_factor, 0);
    EXPECT_EQ(shadow_cast_y_factor, 0);

    // Travelling east 10 degrees down: the light is west and above, shadows fall east.
    visual_configuration.light_pitch = degrees(-10);
    get_light_source_unit_vector();
    // Kept in locals because each call overwrites the globals, and the cases below are compared
    // with these two.
    int32_t x10 = shadow_cast_x_factor, y10 = shadow_cast_y_factor;
    // The factor is ground distance per unit of height, with 28 fraction bits. At 10 degrees it is
    // 1 / tan(10) = 5.67, which fits below the limit of 8 for such a word.
    EXPECT_NEAR(x10 / double(1 << 28), 1.0 / std::tan(10 * M_PI / 180), 0.02);    // table steps
    EXPECT_NEAR(y10, 0, 2);

    // A light on the horizon casts the shadows of a light 10 degrees above it.
    visual_configuration.light_pitch = 0;
    get_light_source_unit_vector();
    EXPECT_NEAR(ls_uvec[0], -q31_one, 1);
    EXPECT_EQ(ls_uvec[2], 0);
    EXPECT_EQ(shadow_cast_x_factor, x10);
    EXPECT_EQ(shadow_cast_y_factor, y10);

    // Nor does a light behind the opposite horizon divide by a vanishing sine.
    visual_configuration.light_pitch = 0x80000000u;
    get_light_source_unit_vector();
    EXPECT_NEAR(shadow_cast_x_factor, -x10, x10 / 100);
}

TEST(get_object_transformation_matrix, rotates_object_axes_into_the_eye)
{
    initialise_maths_library();
    initialise_3d_core();
    set_3d_viewport(0, 0, 640, 480);
    viewpoint e = eye_at(0x800000, 0x800000, 1000, degrees(90));   // facing east
    initialise_3d_viewpoint(&e);
    viewpoint object = eye_at(0x800000, 0x900000, 0, degrees(90));  // facing east too
    get_object_transformation_matrix(&object);
    // The object's matrix is stored transposed, so element 1 swaps with element 3.
    EXPECT_EQ(b_factors[1], object.matrix[3]);
    EXPECT_EQ(b_factors[3], object.matrix[1]);
    // Same heading: object axes are eye axes.
    EXPECT_NEAR(c_factors[0], q31_one, 4);
    EXPECT_NEAR(c_factors[4], q31_one, 4);
    EXPECT_NEAR(c_factors[1], 0, 4);
    EXPECT_NEAR(c1, 0.048 * view_fov_scaler, 1e-6);
    EXPECT_NEAR(c5, 0.048, 1e-6);
    // The ratio has to match the viewport set at the top of the test: 640 by 480 raises 0.048 to
    // 0.064 before the field of view is applied.
    EXPECT_NEAR(c9, 0.048 * view_fov_scaler * 640.0 / 480.0, 1e-6);
}
