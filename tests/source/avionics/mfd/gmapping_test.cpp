// tests/source/avionics/mfd/gmapping_test.cpp
#include "source/avionics/mfd/gmapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/terrlos.h"
#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/maths/trig.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/displays.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/models/model.h"
#include "source/radar/agradar.h"
#include "source/radar/scanvol.h"
#include "source/visual.h"
#include "tests/support/raster_screen.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

// The ground mapping radar is checked stage by stage: its geometry follows cockpit_multiplier,
// beams paint strengths into vradar, and the copy turns radintensity into green pixels inside an
// area while fading it. A test that changes the multiplier must initialise the radar again before
// painting. Fudging switches to the geometry of the 140-pixel cockpit texture and is undone before
// the next size. A second fixture loads an island so that a single beam can be compared with the
// terrain under it.
struct geometry {
    int32_t size, half, length, minx, maxx, miny, maxy;
};

geometry current_geometry()
{
    return {gmapping_radar_size, gmapping_radar_half_size, gmapping_radar_length2d, gmapping_radar_minx,
            gmapping_radar_maxx, gmapping_radar_miny, gmapping_radar_maxy};
}

// Also checks the stored reciprocal, which has to follow each change of length: a length of 60
// needs 1/60.
void expect_geometry(const geometry& g, const char* what)
{
    const geometry c = current_geometry();
    EXPECT_EQ(c.size, g.size) << what;
    EXPECT_EQ(c.half, g.half) << what;
    EXPECT_EQ(c.length, g.length) << what;
    EXPECT_EQ(c.minx, g.minx) << what;
    EXPECT_EQ(c.maxx, g.maxx) << what;
    EXPECT_EQ(c.miny, g.miny) << what;
    EXPECT_EQ(c.maxy, g.maxy) << what;
    EXPECT_FLOAT_EQ(gmapping_radar_reclength2d, 1.0f / static_cast<float>(g.length)) << what;
}

struct gmapping : testing::Test {
    viewpoint player{};
    void SetUp() override
    {
        create_conv_table();
        initialise_maths_library();
        // The multiplier is set before initialise_gmapping_radar, which sizes the picture from it.
        cockpit_multiplier = 1.0f;
        cockpit_visible = 1;
        view_mode = 0;
        gmapping_radar_draw_terrain = 1;
        initialise_gmapping_radar();
        model_vp = &player;
        model_heading = 0;
    }
    void TearDown() override
    {
        // model_vp points at a member of this fixture, which is destroyed after the test.
        model_vp = nullptr;
        cockpit_multiplier = 1.0f;
        initialise_gmapping_radar();
    }
    // The current picture size is the row length, so the same row and column mean another byte
    // once the size changes. The reference lets a test light a pixel.
    static uint8_t& shown(int32_t row, int32_t column)
    {
        return radintensity[static_cast<size_t>(row) * gmapping_radar_size + column];
    }
};

} // namespace

// In the plain figures the side is 140 and the sector's radius 100 times the multiplier. Fudged,
// the side stays 140 and the radius is 140 less 40 times the multiplier: 2.0 leaves 60, and the
// window starts at 70 - 30 - 1 = 39 across and 140 - 60 - 1 = 79 down.
TEST_F(gmapping, the_picture_is_sized_by_the_multiplier_and_fudged_for_the_texture)
{
    struct {
        float multiplier;
        geometry plain, fudged;
    } cases[] = {
        {1.0f, {140, 70, 100, 19, 119, 39, 140}, {140, 70, 100, 19, 119, 39, 140}},
        {1.25f, {175, 87, 125, 24, 149, 49, 175}, {140, 70, 90, 24, 114, 49, 140}},
        {1.6f, {224, 112, 160, 30, 190, 62, 224}, {140, 70, 76, 31, 107, 63, 140}},
        {1.8f, {252, 126, 180, 34, 214, 70, 252}, {140, 70, 68, 35, 103, 71, 140}},
        {2.0f, {280, 140, 200, 38, 238, 78, 280}, {140, 70, 60, 39, 99, 79, 140}},
    };
    for (const auto& c : cases) {
        cockpit_multiplier = c.multiplier;
        initialise_gmapping_radar();
        expect_geometry(c.plain, "set up");
        // The whole picture is writable: both buffers hold side x side bytes.
        std::memset(vradar, 7, static_cast<size_t>(c.plain.size) * c.plain.size);
        std::memset(radintensity, 7, static_cast<size_t>(c.plain.size) * c.plain.size);
        fudge_gmapping_radar_for_virtual_cockpit();
        expect_geometry(c.fudged, "fudged");
        EXPECT_EQ(radintensity[0], 0) << "fudging clears the picture";
        EXPECT_EQ(vradar[140 * 140 - 1], 0);
        shown(139, 139) = 9;
        unfudge_gmapping_radar_for_virtual_cockpit();
        expect_geometry(c.plain, "unfudged");
        // The index is spelt out with the texture's row length of 140, because shown() follows the
        // plain size again: at 2.0 it would count rows of 280.
        EXPECT_EQ(radintensity[139 * 140 + 139], 0) << "and so does leaving it";
    }
}

// A copied pixel adds in its right-hand and upper neighbours, so one lit pixel also brightens the
// screen to its left and below.
TEST_F(gmapping, the_copy_sums_four_pixels_by_the_display_format_and_fades_the_picture)
{
    test_support::raster_screen screen(140, 140);
    const mfd_viewport area{20, 20, 100, 100};
    // One lit pixel of the shown window: row 60, column 60 lands at (20 + 41, 20 + 21).
    clear_gmapping_radar_buffer();
    // The window starts at column 19 and row 39, so this pixel is 41 across and 21 down in it.
    shown(60, 60) = 200;
    display_radar_image(area);
    // The shifts expected below hold for a 5-6-5 primary format, so another format stops the test
    // here.
    ASSERT_EQ(GetRGBColour(0, 255, 0), 0x07E0);
    EXPECT_EQ(screen.at(61, 41), 200 >> 4 << 5) << "5-6-5: s >> 4";
    // Its neighbours sum it too: the pixel above it, to its left and below.
    EXPECT_EQ(screen.at(61, 42), 195 >> 4 << 5) << "the row below sums the faded pixel above";
    EXPECT_EQ(screen.at(60, 41), 200 >> 4 << 5);
    EXPECT_EQ(screen.at(62, 41), GetRGBColour(0, 8, 0)) << "nothing to its right";
    // Each copy takes 5 off the pixel after using it: 200, 195, 190, 185 over the calls in this
    // test.
    EXPECT_EQ(shown(60, 60), 195);
    display_radar_image(area);
    EXPECT_EQ(shown(60, 60), 190);

    // 5-5-5 display: s >> 5; the texture: s >> 5 with bit 15.
    UseTextureCols();
    // Full green in the texture's format tells its layout. The colour check below applies to 5-5-5
    // alone, but the copy runs either way, so the fade to 185 holds in both cases.
    const bool texture_is_555 = GetRGBColour(0, 255, 0) != 0x07E0;
    display_radar_image(area);
    UsePrimaryCols();
    if (texture_is_555) {
        EXPECT_EQ(screen.at(61, 41), 190 >> 5 << 5);
    }
    EXPECT_EQ(shown(60, 60), 185);
    display_radar_image_in_texture(area);
    // 185 >> 5 is 5, which with the top bit set makes 0x80A0. A dark pixel still has level 1,
    // giving 0x8020.
    EXPECT_EQ(screen.at(61, 41), 0x8000 | 185 >> 5 << 5);
    EXPECT_EQ(screen.at(30, 30), 0x8000 | 1 << 5) << "the texture's dark green";
}

TEST_F(gmapping, the_copy_stays_inside_the_area_and_the_screen_at_every_multiplier)
{
    for (float m : {1.0f, 1.25f, 1.6f, 1.8f, 2.0f}) {
        cockpit_multiplier = m;
        initialise_gmapping_radar();
        // A whole sweep painted first, then every pixel lit.
        player = {0x60000000, 0x60000000, 5000 * 256, {}};
        ground_radar_data.range_nm = 40;
        // A strip runs between beam_azimuth and the last azimuth, so +60 and -60 make one call
        // paint the full 120 degrees.
        gmapping_last_scan_azimuth = static_cast<int32_t>(60 * angle_per_degree);
        ground_radar_data.beam_azimuth = -static_cast<int32_t>(60 * angle_per_degree);
        show_radar_scan();
        std::memset(radintensity, 255, static_cast<size_t>(gmapping_radar_size) * gmapping_radar_size);
        // The second area is empty, so a single changed pixel would fail it. The third starts 20
        // pixels left of the screen and runs past its bottom, so the copy has to clip.
        struct {
            int32_t width, height;
            mfd_viewport area;
        } screens[] = {
            {1024, 768, {300, 300, cockpit_scaled(100), cockpit_scaled(100)}},  // a panorama
            {40, 40, {5, 5, 0, 0}},                                            // a display resized small
            {40, 40, {-20, 30, 60, 60}},                                       // partly off the screen
        };
        for (const auto& s : screens) {
            // 0x1234 marks untouched pixels and 3 is the modulo: a row 40 wide takes 43 words, and
            // words 40 to 42 must keep the mark.
            test_support::raster_screen screen(s.width, s.height, 0x1234, 3);
            display_radar_image(s.area);
            for (const auto& [x, y] : screen.changed(0x1234)) {
                EXPECT_GE(x, s.area.x);
                EXPECT_LT(x, s.area.x + s.area.width);
                EXPECT_GE(y, s.area.y);
                EXPECT_LT(y, s.area.y + s.area.height);
            }
            for (int32_t y = 0; y < s.height; y++)
                for (int32_t k = 0; k < 3; k++)
                    ASSERT_EQ(screen.memory[static_cast<size_t>(y) * (s.width + 3) + s.width + k], 0x1234)
                        << "the row's modulo";
        }
        // And in the texture, fudged.
        fudge_gmapping_radar_for_virtual_cockpit();
        // The first sweep left the last azimuth at the beam's -60, which would make this strip
        // empty, so it is set again.
        gmapping_last_scan_azimuth = static_cast<int32_t>(60 * angle_per_degree);
        show_radar_scan();
        std::memset(radintensity, 255, 140 * 140);
        test_support::raster_screen texture(140, 140, 0x1234);
        // The inset leaves exactly the fudged radius: at 1.6 it is 32, and 140 - 64 = 76.
        const int32_t inset = cockpit_scaled(20);
        display_radar_image_in_texture({inset, inset, 140 - 2 * inset, 140 - 2 * inset});
        const auto changed = texture.changed(0x1234);
        EXPECT_FALSE(changed.empty());
        for (const auto& [x, y] : changed) {
            EXPECT_GE(x, inset);
            EXPECT_LT(x, 140 - inset);
            EXPECT_GE(y, inset);
            EXPECT_LT(y, 140 - inset);
        }
        // The window's top-left at the area's corner, its bottom centre at the sector's apex.
        EXPECT_NE(texture.at(inset, inset), 0x1234);
        EXPECT_NE(texture.at(139 - inset, 139 - inset), 0x1234);
        unfudge_gmapping_radar_for_virtual_cockpit();
    }
}

// Painting starts at the beam and stops one step short of the previous azimuth: n steps give beams
// 0 to n - 1, and beam n stays dark. The case with direction -1 checks the same rule on the other
// side.
TEST_F(gmapping, a_strip_of_n_steps_paints_n_beams_from_the_beam_towards_the_last_azimuth)
{
    // Off the map: flat, at sea level, no surface features: every step of a beam is lit.
    player = {0x60000000, 0x60000000, 5000 * 256, {}};
    ground_radar_data.range_nm = 10;
    struct {
        int32_t beams;
        int32_t direction;
    } cases[] = {{3, 1}, {1, 1}, {4, -1}};
    for (const auto& c : cases) {
        clear_gmapping_radar_buffer();
        ground_radar_data.beam_azimuth = 0;
        gmapping_last_scan_azimuth = c.direction * c.beams * gmapping_beam_step;
        show_radar_scan();
        // The scan stores the azimuth it started from, so the next strip reaches back just to
        // here.
        EXPECT_EQ(gmapping_last_scan_azimuth, 0);
        // Beam k ends 100 pixels out at 2k/3 degrees: row 40, column 70 + 100 sin(2k/3).
        for (int32_t k = 0; k <= c.beams; k++) {
            // Beams 2/3 degree apart end about 1.16 pixels apart at radius 100, so each has its
            // own column: k = 3 is 2 degrees, 70 + 3.49, column 73. To the left, k = 4 gives
            // 65.35, column 65.
            const double a = c.direction * k * 2.0 / 3.0 * 3.14159265358979 / 180;
            const int32_t column = static_cast<int32_t>(std::floor(70 + 100 * std::sin(a)));
            const int32_t row = static_cast<int32_t>(140 - 100 * std::cos(a));
            if (k < c.beams)
                EXPECT_GE(vradar[row * 140 + column], 70) << c.beams << " beams, beam " << k;
            else
                EXPECT_EQ(vradar[row * 140 + column], 0) << c.beams << " beams: no beam " << k;
        }
    }
    // Nothing painted while TER is off, or with the cockpit hidden; nothing copied either.
    test_support::raster_screen screen(140, 140, 0x1234);
    for (auto [terrain, visible] : {std::pair{0, 1}, std::pair{1, 0}}) {
        gmapping_radar_draw_terrain = terrain;
        cockpit_visible = visible;
        clear_gmapping_radar_buffer();
        // Thirty steps are waiting to be painted, so a dark pixel straight ahead means the scan
        // was held back, not that there was nothing to do.
        gmapping_last_scan_azimuth = 30 * gmapping_beam_step;
        scan_ground_mapping_radar({20, 20, 100, 100});
        EXPECT_EQ(vradar[40 * 140 + 70], 0);
        EXPECT_TRUE(screen.changed(0x1234).empty());
    }
}

namespace {

constexpr int32_t post = 1 << 20;

// The war zone is loaded once for the whole suite, so its record is static, while the base SetUp
// still runs for each test.
struct gmapping_over_the_island : gmapping {
    static inline visual_initialisation_record record{};
    static void SetUpTestSuite() { test_support::load_war_zone(&record, datagen::fixture_war_zone); }

    // One beam east along the row, from 5,000 ft over the sea west of the island; the values
    // along it with the world x of each step.
    std::vector<std::pair<int32_t, int32_t>> beam_east(int32_t y, int32_t from_post)
    {
        player = {from_post * post, y, 5000 * 256, {}};
        // Heading east turns the beam at azimuth 0 along +x: world y stays constant and x grows
        // with range.
        model_heading = static_cast<int32_t>(90 * angle_per_degree);
        clear_gmapping_radar_buffer();
        const double range = 20.0 * world_units_per_nm;
        update_scan_beam(0.0, range);
        std::vector<std::pair<int32_t, int32_t>> out;
        // Step i lies i pixels above the apex, at row 140 - i of column 70. It starts at 1 because
        // row 140 is past the picture. With 100 steps over 20 nm, one step is 0.2 nm.
        for (int32_t i = 1; i <= gmapping_radar_length2d; i++)
            out.emplace_back(static_cast<int32_t>(player.x + range * i / gmapping_radar_length2d),
                             vradar[(140 - i) * 140 + 70]);
        return out;
    }
};

} // namespace

// The strength tells surfaces apart: 1 for water, runway and shadow, 70 to 101 for flat land, 150
// to 213 for slopes falling away and 190 to 253 for facing ones. That leaves 255 for the single
// step past the crest.
TEST_F(gmapping_over_the_island, a_beam_lights_land_and_facing_slopes_and_leaves_water_and_shadow_dark)
{
    // Across the runway and the south flank of the highest hill.
    const int32_t y = (31 << 22) + 8 * (1 << 18);
    // 31 << 22 is 124 posts and 8 * (1 << 18) is two more, so the beam runs along post 126,
    // starting over the sea at post 116.
    const auto beam = beam_east(y, 116);
    int32_t crest = -1, facing = 0, falling = 0, runway = 0;
    for (size_t i = 0; i < beam.size(); i++) {
        const auto [x, value] = beam[i];
        const double at = x / static_cast<double>(post);
        // In posts, the island spans 120 to 136 on this row: flat land up to 128, then the hill.
        if (at < 120 || at >= 136) {
            EXPECT_EQ(value, 1) << "the sea at post " << at;
        } else if (at < 128) {
            if (get_surface_type(x, y) == 6) {
                EXPECT_EQ(value, 1) << "the runway at post " << at;
                runway++;
            } else {
                EXPECT_GE(value, 70) << "flat land at post " << at;
                EXPECT_LE(value, 101) << "flat land at post " << at;
                EXPECT_EQ(value, 70 + (x & 31));
            }
        } else if (value == 255) {
            EXPECT_EQ(crest, -1) << "one bright step past the crest";
            // Once the crest is set the slope comparison ends; of the later steps on the hill, the
            // next one must be dark and a second 255 fails.
            crest = static_cast<int32_t>(i);
            EXPECT_GE(beam[i - 1].second, 150) << "lit up to the crest";
            EXPECT_EQ(beam[i + 1].second, 1) << "then shadow below it";
        } else if (crest < 0) {
            // The slope comes from comparing a step with the one before it, and level ground
            // counts as facing. The low six bits of the elevation are added: an elevation of 100
            // adds 36, giving 226 when facing and 186 when falling.
            const int32_t e = get_terrain_elevation(x, y), before = get_terrain_elevation(beam[i - 1].first, y);
            EXPECT_EQ(value, (e < before ? 150 : 190) + (e & 63)) << "the hill at post " << at;
            (e < before ? falling : facing)++;
        }
    }
    // These minimum counts show that the beam really reached each kind of ground, since a branch
    // not entered would pass unnoticed.
    EXPECT_GE(runway, 1);
    EXPECT_GE(facing, 5) << "the west face";
    EXPECT_GE(falling, 1) << "over the top";
    EXPECT_GT(crest, 0);

    // The lake on the flat land reads as water.
    const int32_t lake_y = (33 << 22) + 8 * (1 << 18);
    int32_t lake = 0;
    for (const auto& [x, value] : beam_east(lake_y, 116)) {
        // Other surfaces on this row are skipped, so the count after the loop has to prove that
        // the beam crossed the lake.
        if (get_surface_type(x, lake_y) != 2)
            continue;
        EXPECT_EQ(value, 1) << "the lake at post " << x / static_cast<double>(post);
        lake++;
    }
    EXPECT_GE(lake, 3);
}
