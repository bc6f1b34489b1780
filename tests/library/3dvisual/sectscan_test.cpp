// tests/library/3dvisual/sectscan_test.cpp
#include "library/3dvisual/sectscan.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "library/2dvisual/viewport.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/maths/matrix.h"

using namespace skarn;

namespace {

// World units: 256 to the foot, so a sector of 1 << 22 units is 16,384 feet across.
constexpr int32_t foot = 256;
constexpr int32_t sector = 1 << 22;

// The factor is 2^32 / 360. Going through int64_t matters because a double outside the target's
// range has no defined conversion, and both 270 and -30 must work; narrowing the integer then
// wraps, so -30 means the same as 330.
constexpr binary_angle degrees(double d)
{
    return static_cast<binary_angle>(static_cast<int64_t>(d * 11930464.711111111));
}

// Inclusive bounds in sectors, relative to the sector the eye is in.
struct rect {
    int32_t x_min, x_max, y_min, y_max;
};

struct sector_scan : testing::Test {
    void SetUp() override
    {
        initialise_maths_library();
        initialise_3d_core();
        // Restored for each test, since the visual range test writes to this global.
        visual_configuration = default_visual_config;
        set_3d_viewport(0, 0, 640, 480);
    }

    // The eye of a frame at (x, y, feet) looking along heading and pitch, then the scan.
    int32_t scan(int32_t x, int32_t y, int32_t feet, double heading, double pitch)
    {
        viewpoint e{};
        e.x = x;
        e.y = y;
        e.z = feet * foot;
        get_transformation_matrix(degrees(heading), degrees(pitch), 0, e.matrix);
        // The scan takes no arguments and works from the eye set here, so this call has to come
        // first.
        initialise_3d_viewpoint(&e);
        return get_culled_sector_scan();
    }
    rect scanned() const { return {sector_scan_x_min, sector_scan_x_max, sector_scan_y_min, sector_scan_y_max}; }
};

} // namespace

TEST_F(sector_scan, sees_nothing_from_off_the_map_looking_away_from_it)
{
    EXPECT_EQ(scan(-0x3000000, 0x8000000, 10000, 270, -30), 0);
    EXPECT_EQ(num_visible_sectors, 0);
    // An empty scan leaves the bounds inverted, minimum above maximum, so a loop from one to the
    // other runs zero times.
    EXPECT_EQ(sector_scan_x_min, 0x7FFFFFFF);
    EXPECT_EQ(sector_scan_x_max, static_cast<int32_t>(0x80000000u));
    // Turned towards the map, it sees the map's western sectors only.
    EXPECT_GT(scan(-0x1000000, 0x8000000, 10000, 90, -10), 0);
    // The eye is four sectors west of the map, so column 0 is at offset 4.
    EXPECT_EQ(vp_x_sector + sector_scan_x_min, 0);
}

TEST_F(sector_scan, keeps_three_sectors_across_a_low_eye_that_sees_no_ground)
{
    // Looking steeply up from 100 feet: neither square is in view.
    struct { int32_t x, y; double heading; rect expected; } cases[] = {
        {20 * sector + 5, 20 * sector + 5, 0, {-1, 1, 0, 0}},
        {20 * sector + 5, 20 * sector + 5, 90, {0, 0, -1, 1}},
        {20 * sector + 5, 20 * sector + 5, 180, {-1, 1, 0, 0}},
        {20 * sector + 5, 20 * sector + 5, 265, {0, 0, -1, 1}},
        {20 * sector + 5, 20 * sector + 5, 44, {-1, 1, 0, 0}},
        {5, 10 * sector, 0, {0, 1, 0, 0}},                  // at the map's west edge
        {5, 63 * sector + 9, 90, {0, 0, -1, 0}},            // in its north-west corner
    };
    // The three sectors lie across the axis nearest the heading: 44 is closer to north and spreads
    // in x, 265 is closer to west and spreads in y. The map then cuts them, so from row 63, the
    // last, -1..1 becomes -1..0 and the count is 2.
    for (auto c : cases) {
        int32_t n = scan(c.x, c.y, 100, c.heading, 80);
        rect r = scanned();
        EXPECT_EQ(n, (c.expected.x_max - c.expected.x_min + 1) * (c.expected.y_max - c.expected.y_min + 1));
        EXPECT_TRUE(r.x_min == c.expected.x_min && r.x_max == c.expected.x_max && r.y_min == c.expected.y_min &&
                    r.y_max == c.expected.y_max)
            << c.heading << ": " << r.x_min << ".." << r.x_max << ", " << r.y_min << ".." << r.y_max;
    }
    // Above 16,384 feet the rule does not apply.
    EXPECT_EQ(scan(20 * sector, 20 * sector, 17000, 0, 80), 0);
}

TEST_F(sector_scan, adds_the_eye_row_when_the_low_view_starts_one_sector_ahead)
{
    // From 1,000 feet near the north edge of its sector the nearest ground in view lies in the next.
    scan(20 * sector + 100, 20 * sector + 0x3F0000, 1000, 0, 0);
    EXPECT_EQ(sector_scan_y_min, 0);
    EXPECT_GT(sector_scan_y_max, 5);
    scan(20 * sector + 100, 20 * sector + 0x3F0000, 20000, 0, 0);
    EXPECT_GT(sector_scan_y_min, 0) << "a high eye keeps the rectangle the view gives";
}

TEST_F(sector_scan, bounds_the_rectangle_by_the_visual_range_and_by_14)
{
    struct { int32_t range, limit; } cases[] = {{2, 2}, {14, 14}, {20, 14}, {0, 0}};
    for (auto c : cases) {
        visual_configuration.visual_range = c.range;
        // From sector 32, 14 sectors either way stay within 18..46, so the range sets the bounds
        // and not the map's edge. Heading 30 is mostly north, which is why y_max is the bound
        // expected to reach the limit.
        int32_t n = scan(32 * sector, 32 * sector, 60000, 30, -10);
        rect r = scanned();
        EXPECT_GE(r.x_min, -c.limit);
        EXPECT_LE(r.x_max, c.limit);
        EXPECT_GE(r.y_min, -c.limit);
        EXPECT_LE(r.y_max, c.limit);
        EXPECT_EQ(r.y_max, c.limit) << "the view reaches the range ahead, range " << c.range;
        EXPECT_EQ(n, (r.x_max - r.x_min + 1) * (r.y_max - r.y_min + 1));
    }
}

TEST_F(sector_scan, cuts_the_rectangle_at_the_west_edge_of_the_map)
{
    // The eye is in column 0 facing west, so whatever lies ahead is off the map and one column
    // remains; the count is then the number of rows.
    int32_t n = scan(0x100000, 10 * sector + 0x200000, 10000, 270, -30);
    ASSERT_GT(n, 0);
    EXPECT_EQ(sector_scan_x_min, 0);
    EXPECT_EQ(sector_scan_x_max, 0);
    EXPECT_EQ(n, sector_scan_y_max - sector_scan_y_min + 1);
}

TEST_F(sector_scan, sees_the_box_of_a_sector_ahead_but_not_one_behind)
{
    ASSERT_GT(scan(32 * sector + 0x200000, 32 * sector + 0x200000, 5000, 0, -20), 0);
    // Offsets are from the eye's sector, and the choice is kept as state that
    // get_sector_visibility() reads, so it must be set before each query.
    set_scan_sector(0, 2);
    EXPECT_NE(get_sector_visibility(), 0);
    EXPECT_EQ(sector_visibility, get_sector_visibility());
    set_scan_sector(0, -3);
    EXPECT_EQ(get_sector_visibility(), 0);
    // Nine sectors west and one north is about 84 degrees left of the heading.
    set_scan_sector(-9, 1);
    EXPECT_EQ(get_sector_visibility(), 0) << "far off to the side";
}

TEST_F(sector_scan, scans_super_sectors_around_the_eye)
{
    scan(0x8000000, 0x8000000, 5000, 0, -20);
    int32_t n = get_culled_super_sector_scan();
    ASSERT_GT(n, 0);
    EXPECT_EQ(n, (super_sector_scan_x_max - super_sector_scan_x_min + 1) *
                     (super_sector_scan_y_max - super_sector_scan_y_min + 1));
    // These bounds compare directly with the eye's own super-sector and with 15, so they are grid
    // indices, not offsets from the eye. Looking north, no row behind the eye is included.
    EXPECT_GE(super_sector_scan_y_min, vp_y_sector_ss);
    EXPECT_LE(super_sector_scan_x_max, 15);
}

TEST_F(sector_scan, splits_offsets_into_huge_and_large_grid_steps)
{
    // The remainder may be negative, which keeps it within half a step: 300 is 256 + 44, but 129
    // is 256 - 127. At exactly 128 both 0 and 1 are accepted for h, as l may be 128 or -128.
    for (int32_t o : {0, 1, 127, 128, 129, 300, 1000, -1, -128, -129, -300, -1000}) {
        int32_t h, l;
        split_grid_offset(o, &h, &l);
        EXPECT_EQ(256 * h + l, o);
        EXPECT_GE(l, -128);
        EXPECT_LE(l, 128);
    }
}

TEST(map_sector_scan, bounds_the_sectors_under_the_2d_viewport)
{
    // Dividing the window by the sector size of 0x400000 gives columns 4 to 6 and rows 8 to 10,
    // both ends included, hence 3 * 3 = 9. All nine fall in a single super-sector.
    set_2d_viewport_and_window(0, 0, 800, 600, 0x1000000, 0x2000000, 0x1800000, 0x2800000);
    EXPECT_EQ(get_culled_map_sector_scan(), 9);
    EXPECT_EQ(map_sector_scan_x_min, 4);
    EXPECT_EQ(map_sector_scan_x_max, 6);
    EXPECT_EQ(map_sector_scan_y_min, 8);
    EXPECT_EQ(map_sector_scan_y_max, 10);
    EXPECT_EQ(get_culled_map_super_sector_scan(), 1);
    EXPECT_EQ(map_super_sector_scan_x_min, 6);

    // Columns -12 to -8 are wholly west of the map, so the sector count drops to 0.
    set_2d_viewport_and_window(0, 0, 800, 600, -0x3000000, 0x2000000, -0x2000000, 0x2800000);
    EXPECT_EQ(get_culled_map_sector_scan(), 0);
    EXPECT_EQ(num_visible_map_sectors, 0);
    EXPECT_EQ(get_culled_map_super_sector_scan(), 1) << "the super-sector grid reaches beyond the map";

    set_2d_viewport_and_window(0, 0, 800, 600, -0x800000, -0x800000, 0x800000, 0x800000);
    EXPECT_EQ(get_culled_map_sector_scan(), 9) << "sectors -2..2 cut to 0..2";
    EXPECT_EQ(map_sector_scan_x_min, 0);
    EXPECT_EQ(map_sector_scan_x_max, 2);
}
