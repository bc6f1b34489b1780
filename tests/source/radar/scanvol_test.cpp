// tests/source/radar/scanvol_test.cpp
#include "source/radar/scanvol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/avionics/hud/hudproj.h"
#include "source/models/model.h"
#include "tests/library/3dvisual/shape_fixture.h"
#include "tools/datagen/ground_objects.h"
#include "tools/datagen/shapes.h"

using namespace skarn;

namespace {

// A whole turn is 2^32 units, so 90 degrees gives 0x40000000. The step through int64_t lets a
// negative angle wrap modulo a turn, where a direct cast of a negative double to an unsigned type
// would be undefined: -90 degrees becomes 0xC0000000.
constexpr binary_angle degrees(double d)
{
    return static_cast<binary_angle>(static_cast<int64_t>(d * 4294967296.0 / 360.0));
}

constexpr int32_t nm = world_units_per_nm;

// The coordinates are 64 bits wide so that the cross products and interpolations below can
// multiply them without overflowing.
struct point {
    int64_t x, y;
};

// The fixture points the global model_vp at its own viewpoint and puts the old pointer back
// afterwards, because vp dies with the fixture.
struct scan_volume : testing::Test {
    viewpoint vp{};
    viewpoint* saved_vp = nullptr;

    void SetUp() override
    {
        initialise_maths_library();
        saved_vp = model_vp;
        model_vp = &vp;
        // Heading and pitch start at zero, so a test sets just the one it depends on and inherits
        // nothing from the test before.
        cockpit_display_values = {};
    }
    void TearDown() override { model_vp = saved_vp; }

    // A sector is 2^22 world units wide, and the added 2^21 puts the player at its centre. The
    // sector number is multiplied rather than shifted because tests also pass negative sectors:
    // sector -20 gives -83886080 + 2097152 = -81788928.
    void put_player_in(int32_t sx, int32_t sy)
    {
        vp.x = sx * (1 << 22) + (1 << 21);
        vp.y = sy * (1 << 22) + (1 << 21);
        vp.z = 10000 * 256;
    }
};

// The footprint's corners, as the radar forms them, in absolute sectors.
std::vector<point> corners(int32_t sx, int32_t sy, binary_angle b, binary_angle half_width, int32_t range)
{
    // The range is cut down to whole sectors before anything is rotated, so 20 nm becomes 7
    // sectors and the fraction is lost.
    const int32_t r = static_cast<int32_t>(range / static_cast<double>(nm) * radar_sectors_per_nm);
    // The corners are listed in order round the outline, since brute_force_span and inside join
    // each one to the next and the last to the first. The first two are the ends of the base, two
    // sectors either side of the player.
    struct { int32_t x, y; binary_angle turn; } c[5] = {
        {-2, 0, b}, {2, 0, b}, {0, r, b + half_width}, {-2, r, b}, {-2, r, b - half_width},
    };
    std::vector<point> out;
    for (auto& k : c) {
        int32_t x = k.x;
        int32_t y = k.y;
        // The turn is negated so that angles grow clockwise from +y: at 90 degrees (0, R) lands on
        // (R, 0). The rotation is about the origin and the player's sector is added afterwards, so
        // any rounding is the same wherever the player stands.
        calculate_rotation_point(&x, &y, 0, 0, 0u - k.turn);
        out.push_back({x + sx, y + sy});
    }
    return out;
}

// The pentagon cut by the line of column x: the y of every boundary point on it, exactly, and
// from them the rows covered (towards zero, as the radar truncates), cut to the map.
bool brute_force_span(const std::vector<point>& c, int64_t x, int32_t* first, int32_t* last)
{
    bool any = false;
    int64_t lo = 0;
    int64_t hi = 0;
    // The first value sets both ends of the interval. Without that test the initial zeros would
    // count as a boundary point and stretch the span to row 0.
    auto take = [&](int64_t y) {
        lo = any ? std::min(lo, y) : y;
        hi = any ? std::max(hi, y) : y;
        any = true;
    };
    for (size_t i = 0; i < c.size(); i++) {
        point a = c[i];
        point e = c[(i + 1) % c.size()];
        // An edge running along a column has no x extent to divide by. If it lies on the column
        // asked for, both of its ends count; otherwise it adds nothing.
        if (a.x == e.x) {
            if (a.x == x) {
                take(a.y);
                take(e.y);
            }
            continue;
        }
        // With the ends sorted by x the divisor is positive, and an edge gives the same result
        // whichever way round the outline it is walked.
        if (a.x > e.x)
            std::swap(a, e);
        if (x < a.x || x > e.x)
            continue;
        // One division at the end keeps the value exact until it is truncated. For an edge from
        // (30, 32) to (34, 39) at x = 32 this is (32 * 4 + 7 * 2) / 4 = 142 / 4 = 35.
        take((a.y * (e.x - a.x) + (e.y - a.y) * (x - a.x)) / (e.x - a.x));
    }
    // The column misses the pentagon altogether, and the caller's first and last are left as they
    // were.
    if (!any)
        return false;
    *first = static_cast<int32_t>(std::max<int64_t>(lo, 0));
    *last = static_cast<int32_t>(std::min<int64_t>(hi, 63));
    // A span wholly off the map comes out reversed after the cut: rows 70 to 80 become 70 to 63,
    // which counts as not covered.
    return *first <= *last;
}

// Twice the signed area of (a, b, p): which side of a-b the point p lies on.
int64_t side_of(point a, point b, int64_t px, int64_t py)
{
    // The result is positive when p lies to the left of the direction a to b, and zero on the
    // line. For a = (0, 0), b = (4, 0) and p = (1, 2) it is 4 * 2 - 0 * 1 = 8.
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// Whether the whole point lies inside the pentagon or on its boundary, by crossings of a ray
// towards +x (the pentagon may be concave at its far middle corner, or flat).
bool inside(const std::vector<point>& c, int64_t px, int64_t py)
{
    bool in = false;
    for (size_t i = 0; i < c.size(); i++) {
        const point a = c[i];
        const point b = c[(i + 1) % c.size()];
        // Being on the edge's line is not enough, as the line runs on past the corners, so the
        // point must also lie within the edge's box. Boundary points are settled here because the
        // crossing count could go either way for them.
        if (side_of(a, b, px, py) == 0 && px >= std::min(a.x, b.x) && px <= std::max(a.x, b.x) &&
            py >= std::min(a.y, b.y) && py <= std::max(a.y, b.y))
            return true;
        // Comparing one end with > and the other the same way counts a corner at the ray's height
        // for just one side of it, and a horizontal edge never counts as a crossing.
        if ((a.y > py) != (b.y > py)) {
            // The edge's x at py, compared without division.
            const int64_t lhs = (px - a.x) * (b.y - a.y);
            const int64_t rhs = (py - a.y) * (b.x - a.x);
            // Both sides were multiplied by b.y - a.y, so the comparison turns round when that is
            // negative. For the edge (4, 0) to (4, 8) and the point (1, 2), -24 < 0 holds: the
            // edge lies to the right and the ray crosses it.
            if (b.y > a.y ? lhs < rhs : lhs > rhs)
                in = !in;
        }
    }
    return in;
}

} // namespace

TEST_F(scan_volume, footprint_matches_the_pentagon_column_by_column)
{
    // The middle of the map leaves room on all sides, while column 0 and the corner (63, 63) force
    // the footprint to be cut at the edges.
    const struct { int32_t sx, sy; binary_angle heading; } places[] = {
        {32, 32, 0}, {0, 30, degrees(30)}, {63, 63, degrees(200)},
    };
    const double widths[] = {2.5, 45, 70};
    const int32_t ranges[] = {5, 20, 80};
    int32_t checked_columns = 0;
    for (auto place : places) {
        put_player_in(place.sx, place.sy);
        cockpit_display_values.heading = place.heading;
        for (int32_t az = -180; az < 180; az += 15) {
            for (double w : widths) {
                for (int32_t range : ranges) {
                    // The conversion leaves its result in min_x, max_x, edge_min and edge_max,
                    // which the checks below read before the next cone overwrites them.
                    scan_convert_radar_cone(degrees(az), 0, degrees(w), range * nm);
                    // The azimuth is relative to the nose, so the heading is added here to give
                    // the reference pentagon the bearing the radar should arrive at.
                    const std::vector<point> c =
                        corners(place.sx, place.sy, place.heading + degrees(az), degrees(w), range * nm);
                    int64_t lo_x = c[0].x;
                    int64_t hi_x = c[0].x;
                    for (point p : c) {
                        lo_x = std::min(lo_x, p.x);
                        hi_x = std::max(hi_x, p.x);
                    }
                    ASSERT_EQ(min_x, std::max<int64_t>(lo_x, 0));
                    ASSERT_EQ(max_x, std::min<int64_t>(hi_x, 63));
                    for (int32_t x = min_x; x <= max_x; x++) {
                        int32_t first = 0;
                        int32_t last = -1;
                        const bool covered = brute_force_span(c, x, &first, &last);
                        // The edge arrays may hold rows beyond the map, so they are cut to 0..63
                        // before comparison. A column with nothing in it shows as a first row
                        // above the last.
                        const int32_t got_first = std::max(edge_min[x], 0);
                        const int32_t got_last = std::min(edge_max[x], 63);
                        ASSERT_EQ(got_first <= got_last, covered)
                            << "column " << x << " az " << az << " w " << w << " range " << range;
                        if (!covered)
                            continue;
                        ASSERT_EQ(got_first, first) << "column " << x << " az " << az << " w " << w;
                        ASSERT_EQ(got_last, last) << "column " << x << " az " << az << " w " << w;
                        // Every whole point of the pentagon in the column lies in the span.
                        for (int32_t y = 0; y < 64; y++) {
                            // This second check is independent of the first: inside works without
                            // division or truncation, so it would show a whole point lost to
                            // rounding in both spans.
                            if (inside(c, x, y)) {
                                EXPECT_TRUE(y >= got_first && y <= got_last) << x << "," << y << " az " << az;
                            }
                        }
                        checked_columns++;
                    }
                }
            }
        }
    }
    // Columns that are not covered are skipped, so this guards against a run that compares next to
    // nothing. The loops make 3 * 24 * 3 * 3 = 648 cones, and the limit asks for about eight
    // columns from each.
    EXPECT_GT(checked_columns, 5000);
}

TEST_F(scan_volume, range_in_whole_sectors_five_nautical_miles_one)
{
    // Due east with no half-width the far middle corner (0, R) turns exactly onto (R, 0).
    const struct { int32_t range_nm, sectors; } cases[] = {{5, 1}, {10, 3}, {20, 7}, {40, 14}, {80, 29}};
    // From column 20 the longest range ends at 20 + 29 = 49, short of column 63, so the cut to the
    // map cannot hide a wrong range.
    put_player_in(20, 32);
    cockpit_display_values.heading = degrees(90);
    for (auto c : cases) {
        scan_convert_radar_cone(0, 0, 0, c.range_nm * nm);
        EXPECT_EQ(max_x, 20 + c.sectors) << c.range_nm << " nm";
        // The corners (0, R) and (-2, R) turn to (R, 0) and (R, 2), so the far column's lowest row
        // is the player's own.
        EXPECT_EQ(edge_min[max_x], 32) << c.range_nm << " nm";
    }
}

TEST_F(scan_volume, beam_along_a_column_keeps_the_base_columns)
{
    // Due north at 20 nm, 2.5 degrees: the far corners stand over the base's middle columns and
    // the edges between them run along a column; every column from the base's left end to its
    // right end still covers the base row and what lies ahead of it.
    put_player_in(32, 32);
    scan_convert_radar_cone(0, 0, degrees(2.5), 20 * nm);
    EXPECT_EQ(min_x, 30);
    EXPECT_EQ(max_x, 34);
    for (int32_t x = min_x; x <= max_x; x++)
        EXPECT_EQ(edge_min[x], 32) << x;
    EXPECT_EQ(edge_max[34], 32);
    // The corner (-2, 7) is turned by the bearing alone, which is zero here, so it stays exactly
    // seven sectors ahead.
    EXPECT_EQ(*std::max_element(edge_max + 30, edge_max + 35), 32 + 7);
}

TEST_F(scan_volume, returns_the_non_empty_sector_lists_column_by_column_null_ended)
{
    initialise_mobile_object_map();
    object_3d_instance instances[4]{};
    // Three sectors under a beam due north of (32, 32) and one behind it.
    mobile_object_map[33 * 64 + 35] = &instances[0];
    mobile_object_map[32 * 64 + 33] = &instances[1];
    mobile_object_map[32 * 64 + 34] = &instances[2];
    mobile_object_map[32 * 64 + 20] = &instances[3];
    put_player_in(32, 32);
    object_3d_instance** list = nullptr;
    const int32_t n = get_radar_scan_objects(0, 0, 0, degrees(45), 20 * nm, &list);
    ASSERT_EQ(n, 3);
    // The order follows columns and then rows, not the order of insertion: column 32 gives rows 33
    // and 34 before column 33 gives row 35.
    EXPECT_EQ(list[0], &instances[1]);
    EXPECT_EQ(list[1], &instances[2]);
    EXPECT_EQ(list[2], &instances[0]);
    EXPECT_EQ(list[3], nullptr);
    // The map is global and still points at the local instances, so it is emptied before they go
    // out of scope.
    initialise_mobile_object_map();
}

TEST_F(scan_volume, wholly_off_the_map_covers_nothing)
{
    initialise_mobile_object_map();
    object_3d_instance instance{};
    // The object stands in sector (0, 0), where a footprint wrongly clamped onto the map instead
    // of rejected would find it.
    mobile_object_map[0] = &instance;
    const struct { int32_t sx, sy; } places[] = {{-20, -20}, {100, 30}, {30, -40}};
    for (auto p : places) {
        put_player_in(p.sx, p.sy);
        object_3d_instance** list = nullptr;
        EXPECT_EQ(get_radar_scan_objects(0, 0, 0, degrees(45), 5 * nm, &list), 0) << p.sx << "," << p.sy;
        EXPECT_EQ(list[0], nullptr);
        // This call takes no arguments and works on the footprint left by the scan before it, so
        // the two must run in this order.
        get_radar_scan_objects_gnd_static_objects();
        EXPECT_EQ(number_of_ground_targets, 0);
    }
    initialise_mobile_object_map();
}

TEST_F(scan_volume, world_pitch_is_held_within_seventy_degrees_of_the_aircraft)
{
    // With reference 0 the elevation is relative to the aircraft: pitch 10 and elevation 100 are
    // held to 10 + 70 = 80. With reference 1 it is already a world angle and just the difference
    // from the pitch is held: 85 against pitch 10 also gives 80, while -75 against -10 differs by
    // 65 and stays.
    struct { double pitch, elevation; int32_t reference; double expected; } cases[] = {
        {10, 20, 0, 30}, {10, 100, 0, 80}, {10, -100, 0, -60},
        {10, 30, 1, 30}, {10, 85, 1, 80}, {80, -10, 1, 10},
        {-10, -75, 1, -75}, {-10, -85, 1, -80}, {-85, 0, 0, -85},
    };
    for (auto c : cases) {
        cockpit_display_values.pitch = degrees(c.pitch);
        const binary_angle got = static_cast<binary_angle>(
            calculate_real_radar_pitch(static_cast<int32_t>(degrees(c.elevation)), c.reference));
        // The difference is taken in binary angles and then read as signed, so it stays small
        // across the wrap at zero. The tolerance of 70 units is under a hundred-thousandth of a
        // degree.
        EXPECT_NEAR(static_cast<int32_t>(got - degrees(c.expected)), 0, 70) << c.pitch << " " << c.elevation;
    }
}

namespace {

// The generated shapes loaded, with a target class on the box and none on its coarse shape.
struct ground_candidates : test_support::generated_shapes {
    viewpoint vp{};
    viewpoint* saved_vp = nullptr;
    uint8_t* dynamic_lists[64 * 64] = {};
    // This owns the bytes that dynamic_lists points into. A second load_dynamic refills it, so
    // just one dynamic list can be in use at a time.
    std::vector<uint8_t> dynamic_block;

    void SetUp() override
    {
        // The shapes must be loaded first, because the lines below edit their headers.
        generated_shapes::SetUp();
        initialise_maths_library();
        initialise_3d_objects();
        set_header_word(object_3d_headers[datagen::box_shape], header_target_class, 3);
        set_header_word(object_3d_headers[datagen::box_coarse_shape], header_target_class, 0);
        record.dynamic_sector_lists = dynamic_lists;
        saved_vp = model_vp;
        model_vp = &vp;
        cockpit_display_values = {};
        vp = {32 * (1 << 22) + (1 << 21), 32 * (1 << 22) + (1 << 21), 2560000, {}};
    }
    void TearDown() override
    {
        model_vp = saved_vp;
        record.dynamic_sector_lists = nullptr;
        initialise_ground_objects();
    }

    void load_static(const std::vector<datagen::ground_object>& objects)
    {
        // The object file has to be in the user folder before initialise_ground_objects runs, as
        // that call reads it.
        write_user_file(std::string(datagen::fixture_war_zone) + "/GNDOBJS.BIN", datagen::ground_object_file(objects));
        initialise_ground_objects();
    }
    // One dynamic list in sector (sx, sy).
    void load_dynamic(int32_t sx, int32_t sy, const std::vector<datagen::ground_object>& objects)
    {
        std::vector<uint8_t> file = datagen::ground_object_file(objects, 0);
        // The generated file starts with a table, which a dynamic list does not have, so the copy
        // begins just after it.
        dynamic_block.assign(file.begin() + ground_object_table_size, file.end());
        dynamic_lists[sx * 64 + sy] = dynamic_block.data();
    }
};

std::vector<datagen::ground_object> row_of(int32_t sx, int32_t sy, int32_t count, uint16_t flags)
{
    // Each object gets its own x offset, 20 apart from 100, so a test can tell from an entry's x
    // which object it is.
    std::vector<datagen::ground_object> out;
    for (int32_t i = 0; i < count; i++)
        out.push_back({sx, sy, datagen::box_shape, static_cast<uint16_t>(100 + i * 20), 8000, 0, 0, flags});
    return out;
}

} // namespace

TEST_F(ground_candidates, takes_standing_sided_classed_objects_static_first)
{
    // The last value of each row is the flags: the mask 6 holds the side and bit 0 marks
    // destruction. Each rejected object fails on one point alone.
    std::vector<datagen::ground_object> objects = {
        {32, 34, datagen::box_shape, 1000, 2000, 0, 0, 2},                  // allied: taken
        {32, 34, datagen::box_shape, 1100, 2000, 0, 0, 0},                  // no side
        {32, 34, datagen::box_shape, 1200, 2000, 0, 0, 4 | 1},              // destroyed
        {32, 34, datagen::box_coarse_shape, 1300, 2000, 0, 0, 4},           // no target class
        {33, 35, datagen::box_shape, 1400, 2000, 0, 0, 6},                  // neutral: taken
        {32, 20, datagen::box_shape, 1500, 2000, 0, 0, 4},                  // behind the beam
    };
    load_static(objects);
    load_dynamic(32, 34, {{32, 34, datagen::box_shape, 3000, 4000, 0, 0, 4}});
    object_3d_instance** list = nullptr;
    get_radar_scan_objects(0, 0, 0, degrees(45), 20 * nm, &list);
    ASSERT_EQ(get_radar_scan_objects_gnd_static_objects(), 1);
    ASSERT_EQ(number_of_ground_targets, 3);
    // Static comes before dynamic within a sector, not over the whole list: the dynamic object of
    // (32, 34) precedes the static one of (33, 35).
    const struct { int32_t sx, sy, ox, oy; } expected[] = {{32, 34, 1000, 2000}, {32, 34, 3000, 4000}, {33, 35, 1400, 2000}};
    for (int32_t i = 0; i < 3; i++) {
        const radar_ground_target& t = ground_target_list[i];
        EXPECT_EQ(t.sector_x, expected[i].sx) << i;
        EXPECT_EQ(t.sector_y, expected[i].sy) << i;
        // Offsets within a sector count in steps of 256 world units, so x = (32 << 22) + 1000 *
        // 256 = 134473728 for the first target.
        EXPECT_EQ(t.x, (expected[i].sx << 22) + expected[i].ox * 256) << i;
        EXPECT_EQ(t.y, (expected[i].sy << 22) + expected[i].oy * 256) << i;
        EXPECT_EQ(t.z, get_terrain_elevation(t.x, t.y)) << i;
        ASSERT_NE(t.entry, nullptr);
        EXPECT_EQ(ground_object_field_value(t.entry, ground_object_x_field), expected[i].ox) << i;
    }
}

TEST_F(ground_candidates, stops_at_the_five_hundred_and_twelfth)
{
    // The two lists offer 600 acceptable objects in one sector, and their different sides, 4 and
    // 2, show which list an entry came from.
    load_static(row_of(32, 33, 300, 4));
    load_dynamic(32, 33, row_of(32, 33, 300, 2));
    object_3d_instance** list = nullptr;
    get_radar_scan_objects(0, 0, 0, degrees(45), 20 * nm, &list);
    get_radar_scan_objects_gnd_static_objects();
    ASSERT_EQ(number_of_ground_targets, 512);
    // All 300 static ones, then the first 212 of the dynamic list: the 513th is not offered.
    EXPECT_EQ(ground_object_flags(ground_target_list[299].entry) & 6, 4);
    EXPECT_EQ(ground_object_flags(ground_target_list[300].entry) & 6, 2);
    EXPECT_EQ(ground_object_field_value(ground_target_list[511].entry, ground_object_x_field), 100 + 211 * 20);
}
