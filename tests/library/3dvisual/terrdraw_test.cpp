// tests/library/3dvisual/terrdraw_test.cpp
#include "library/3dvisual/terrdraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/fog.h"
#include "library/3dvisual/objclip.h"
#include "library/3dvisual/sectscan.h"
#include "library/direct3d/d3dpoly.h"
#include "library/direct3d/d3dscene.h"
#include "library/ltrunks/ltrunks.h"
#include "library/maths/matrix.h"
#include "platform/device3d.h"
#include "tests/support/device_log.h"
#include "tests/support/display_setup.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/terrain.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

// Heights and distances count 256 units to the foot, which makes a post spacing of 1 << 20 units
// 4,096 feet.
constexpr int32_t foot = 256;
constexpr int32_t post = 1 << 20;

constexpr binary_angle degrees(double d)
{
    // A full turn is 2 to the 32nd, so a degree is that divided by 360. The product goes through
    // 64 bits because 270 degrees, about 3.22 billion, is beyond a signed 32-bit integer.
    return static_cast<binary_angle>(static_cast<int64_t>(d * 11930464.711111111));
}

// The fixture island loaded on the game's display, the trunks made, an eye's frame set up by
// hand up to the terrain vertices.
struct terrain_drawing : testing::Test {
    visual_initialisation_record record{};

    void SetUp() override
    {
        test_support::load_war_zone(&record, datagen::fixture_war_zone);
        set_3d_viewport(0, 0, 640, 480);
    }

    // The eye at (x, y) posts and `feet`, its light, the scan and the vertices.
    int32_t set_eye(double x, double y, int32_t feet, double heading, double pitch)
    {
        viewpoint e{};
        // Fractions of a post are allowed: y = 122.5 puts the eye midway between two grid lines.
        e.x = static_cast<int32_t>(x * post);
        e.y = static_cast<int32_t>(y * post);
        e.z = feet * foot;
        get_transformation_matrix(degrees(heading), degrees(pitch), 0, e.matrix);
        // Light and range are handed over here, so a test must change visual_configuration before
        // it calls set_eye.
        set_3d_visual_configuration(&visual_configuration);
        initialise_3d_viewpoint(&e);
        int32_t n = get_culled_sector_scan();
        get_terrain_coords();
        return n;
    }
    // Scans the terrain of every sector of the rectangle, as the frame's first pass does.
    void scan_all()
    {
        // Emptied once for the whole rectangle, since the entries of all its sectors collect in
        // the one buffer.
        initialise_object_buffer();
        for (int32_t dx = sector_scan_x_min; dx <= sector_scan_x_max; dx++)
            for (int32_t dy = sector_scan_y_min; dy <= sector_scan_y_max; dy++) {
                // scan_terrain takes no arguments and works on the sector selected here. Both
                // bounds of the rectangle are inclusive.
                set_scan_sector(dx, dy);
                scan_terrain();
            }
    }
    const vertex_record& vertex(int32_t x, int32_t y)
    {
        // The table holds one run of grid_post_coords_size vertices for each x, counted from the
        // grid reference. Only posts inside the rectangle last scanned by set_eye may be asked
        // for.
        return grid_post_coords[(x - x_grid_ref) * grid_post_coords_size + (y - y_grid_ref)];
    }
};

int32_t draws()
{
    return static_cast<int32_t>(test_support::calls_of(platform::device_call::draw_primitive).size());
}

} // namespace

TEST_F(terrain_drawing, draws_sea_cells_at_once_and_files_none_of_them)
{
    // Straight down over the middle of a sector of the open sea, which fills the view.
    ASSERT_GT(set_eye(62, 62, 30000, 0, -90), 0);
    // Sea is drawn during the scan itself, so the scene has to be open before scan_terrain.
    ASSERT_EQ(D3DBeginScene(), platform::device_ok);
    // Only the sector under the eye is scanned, which makes the expected number of draws exact.
    x_sector = vp_x_sector;
    y_sector = vp_y_sector;
    initialise_object_buffer();
    // Cleared after the setup so that draws() counts the scan's calls alone.
    platform::clear_device_log();
    micro_detail = 1;
    scan_terrain();
    D3DEndScene();
    EXPECT_EQ(num_buffered_objects, 0);
    EXPECT_EQ(draws(), 2 * 16) << "both triangles of each of the sector's 16 cells";
}

TEST_F(terrain_drawing, files_land_with_its_depths_and_clips_a_triangle_reaching_behind_the_eye)
{
    // Level with the slope of a hill ahead: the cells under the eye reach behind it.
    ASSERT_GT(set_eye(131, 122.5, 2600, 0, 0), 0);
    scan_all();
    ASSERT_GT(num_buffered_objects, 0);
    int32_t behind = 0;
    for (int32_t i = 0; i < num_buffered_objects; i++) {
        const object_buffer_entry& e = object_buffer[i];
        ASSERT_EQ(e.type, object_terrain);
        const terrain_object_data& t = e.data.terrain;
        bool first = t.flags & terrain_first_triangle;
        // Each triangle of a cell has its own sea bit, the first in flags and the second in
        // flags2. A filed triangle must not have its bit set.
        EXPECT_FALSE(first ? (t.post->flags & post_first_sea) : (t.post->flags2 & post_second_sea));
        // The crease flag and the triangle's number together select the three corner offsets
        // within the cell.
        const triangle_corners& c = cell_triangle(t.post->flags & post_crease, first ? 0 : 1);
        // Starting from the lowest integer lets a triangle wholly behind the eye, with negative
        // depths only, still report its deepest corner.
        int32_t any = 0, sum = 0, deepest = INT32_MIN;
        for (int k = 0; k < 3; k++) {
            const vertex_record& v = t.vertex[c.dx[k] * grid_post_coords_size + c.dy[k]];
            any |= v.outcode;
            sum += v.y;
            deepest = std::max(deepest, v.y);
        }
        // The outcode is the union of the corners' codes, so a single corner behind the eye marks
        // the triangle as behind.
        EXPECT_EQ(t.outcode, any);
        EXPECT_EQ(t.depth_sum, sum);
        EXPECT_EQ(e.range, deepest);
        behind += (t.outcode & object_outcode_behind) != 0;
    }
    // With no such triangle the comparison after the flush would hold for nothing.
    ASSERT_GT(behind, 0);

    ASSERT_EQ(D3DBeginScene(), platform::device_ok);
    clear_object_clip_passes();
    flush_object_buffer();
    D3DEndScene();
    // A lower bound: every triangle reaching behind must be clipped at least once, and further
    // passes do no harm.
    EXPECT_GE(object_clip_passes(object_outcode_behind), behind);
}

TEST_F(terrain_drawing, lights_posts_by_their_normals_never_below_black)
{
    // The light travels west, so it comes from the east: slopes facing west turn away from it.
    visual_configuration.light_heading = degrees(270);
    visual_configuration.light_pitch = degrees(-10);
    SetTrunkColour(trunk_ter_amb, 0.05f, 0.2f, 0.4f);
    SetTrunkColour(trunk_ter_dir, 1.0f, 0.9f, 0.5f);
    ASSERT_GT(set_eye(131, 118, 5000, 0, -20), 0);
    // The ambient shares are scaled by 255 and the direct ones by 256, both truncated: 0.05 gives
    // 12 from 12.75, and 0.9 gives 230 from 230.4.
    const int32_t amb[3] = {12, 51, 102}, dir[3] = {256, 230, 128};
    int32_t dark_channels = 0;
    for (auto [x, y] : {std::pair{129, 124}, {133, 124}, {131, 124}, {125, 122}}) {
        const terrain_grid_post& p = grid_post(x, y);
        int64_t dot = 0;
        // The sum is kept in 64 bits, then rounded and shifted down. The sign survives the shifts,
        // so a slope turned away from the light has a negative intensity.
        for (int i = 0; i < 3; i++)
            dot += int64_t{p.normal[i]} * 16777216 * ls_uvec[i];
        int32_t intensity = static_cast<int32_t>((dot + (int64_t{1} << 30)) >> 31) >> 23;
        uint32_t colour = vertex(x, y).colour;
        EXPECT_EQ(colour >> 24, 0xFFu);
        for (int c = 0; c < 3; c++) {
            // With ambient 12, post colour 128, direct 256 and intensity 100 the light adds 50 and
            // gives 62. At intensity -100 the sum is -38, which must clamp to 0 instead of
            // wrapping to a bright byte.
            int32_t expected = std::clamp(amb[c] + ((p.rgb[c] * dir[c] * intensity) >> 16), 0, 255);
            int32_t got = (colour >> (16 - 8 * c)) & 0xFF;
            EXPECT_EQ(got, expected) << x << "," << y << " channel " << c;
            // The shift rounds down, so even a product of -1 takes one off the ambient. Where
            // ambient is 0 the result can only be 0.
            if (intensity < 0) {
                EXPECT_LT(got, amb[c] == 0 ? 1 : amb[c]);
            }
            dark_channels += got == 0;
        }
    }
    EXPECT_GT(dark_channels, 0) << "a slope facing away goes to black, not round to bright";
}

TEST_F(terrain_drawing, leaves_every_vertex_clear_when_the_fog_starts_beyond_the_view)
{
    // Both limits lie at the top of the 32-bit range, farther than any depth in this view.
    SetFogMinAndMax(0x7FFFFF00, 0x7FFFFFFF);
    ASSERT_GT(set_eye(128, 110, 2000, 0, -5), 0);
    int32_t seen = 0;
    // A sector is four cells wide, so its posts run from 0 to 4; the final + 4 takes in the last
    // sector and its closing edge.
    for (int32_t x = x_grid_ref; x <= x_grid_ref + 4 * (sector_scan_x_max - sector_scan_x_min) + 4; x++)
        for (int32_t y = y_grid_ref; y <= y_grid_ref + 4 * (sector_scan_y_max - sector_scan_y_min) + 4; y++) {
            const vertex_record& v = vertex(x, y);
            // Posts outside the view are passed over; only visible ones are held to the fog value.
            if (v.outcode)
                continue;
            seen++;
            // The top byte of specular carries the fog, and 255 means none.
            ASSERT_EQ(v.specular >> 24, 255u) << x << "," << y;
        }
    EXPECT_GT(seen, 1000);
}

TEST_F(terrain_drawing, scans_the_widest_rectangle_within_the_vertex_table)
{
    visual_configuration.visual_range = 20;
    ASSERT_GT(set_eye(128, 128, 60000, 45, -40), 0);
    // 29 sectors of four cells need 29 x 4 + 1 = 117 posts a side in the vertex table.
    EXPECT_LE(sector_scan_x_max - sector_scan_x_min + 1, 29);
    EXPECT_LE(sector_scan_y_max - sector_scan_y_min + 1, 29);
    ASSERT_EQ(D3DBeginScene(), platform::device_ok);
    // The scan runs inside the scene because any sea in the rectangle is drawn on the spot.
    scan_all();
    flush_object_buffer();
    D3DEndScene();
    // Read after the flush, so this relies on the flush leaving the count as it was.
    EXPECT_GT(num_buffered_objects, 0);
}
