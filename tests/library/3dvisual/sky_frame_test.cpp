// tests/library/3dvisual/sky_frame_test.cpp
// Whole frames over the fixture island drawn headless: the sky dome's colours at its grid
// points, the reduced fill, the stars and the moon of a night, and the cloud layer of an
// overcast day, checked against what the trunks and projections in doubles predict.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/clouds.h"
#include "library/3dvisual/fog.h"
#include "library/3dvisual/sky.h"
#include "library/direct3d/d3dpoly.h"
#include "library/ltrunks/ltrunks.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/matrix.h"
#include "platform/device3d.h"
#include "tests/support/device_log.h"
#include "tests/support/engine_frame.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/terrain.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

constexpr int32_t foot = 256;
constexpr double post = 1 << 20;
constexpr int32_t width = 640, height = 480;
constexpr uint32_t clear_colour = 0xFFFF00FFu;
constexpr double q31 = 2147483648.0;

constexpr binary_angle degrees(double d)
{
    return static_cast<binary_angle>(static_cast<int64_t>(d * 11930464.711111111));
}

struct rgb {
    int32_t r, g, b;
};

rgb fields_of(uint16_t p)
{
    return {p >> 11, (p >> 5) & 63, p & 31};
}

// An 8-bit colour truncated to the target's 5-6-5 fields.
rgb truncated(int32_t r, int32_t g, int32_t b)
{
    return {r >> 3, g >> 2, b >> 3};
}

rgb truncated(uint32_t argb)
{
    return truncated(argb >> 16 & 255, argb >> 8 & 255, argb & 255);
}

int32_t field_distance(rgb a, rgb b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The island seen from 2,000 feet south of it, looking north.
struct sky_frame : testing::Test {
    visual_initialisation_record record{};
    viewpoint eye{};
    visual_configuration_record config = default_visual_config;
    std::vector<uint16_t> frame;

    void SetUp() override
    {
        test_support::load_war_zone(&record, datagen::fixture_war_zone);
        load_warzone_light_tables(0);
        set_3d_viewport(0, 0, width, height);
        look(0);
        set_metfx_fog(0.3f, 1.0f);
    }

    void look(double pitch, int32_t feet = 2000)
    {
        eye.x = static_cast<int32_t>(128 * post);
        eye.y = static_cast<int32_t>((datagen::island_first_post - 8) * post);
        eye.z = feet * foot;
        get_transformation_matrix(0, degrees(pitch), 0, eye.matrix);
    }

    // The second frame's calls stay in the log.
    void draw(double light_heading, double light_pitch)
    {
        config.light_heading = degrees(light_heading);
        config.light_pitch = degrees(light_pitch);
        set_3d_visual_configuration(&config);
        frame = test_support::draw_engine_frame(&eye, clear_colour, width, height);
    }
    uint16_t at(int32_t x, int32_t y) const { return frame[y * width + x]; }

    void save(const std::string& name) { test_support::save_frame_png(frame, width, height, name); }

    bool project(const double w[3], double* sx, double* sy) const
    {
        return test_support::project_direction(eye.matrix, w, view_fov_scaler, width, height, sx, sy);
    }

    // Each star predicted in view lights its pixel, within one, in its colour truncated to 5-6-5
    // (those behind the disc's square aside); the count of stars lit, and of those predicted.
    int32_t check_stars(const uint32_t* colours, int32_t* predicted) const
    {
        int32_t darkness = primary_light_level;
        *predicted = 0;
        int32_t lit = 0;
        for (int32_t n = 0; n < num_stars; n++) {
            const uint8_t* s = star_map + 4 * n;
            if (darkness < night_level_threshold[s[0]])
                continue;
            double w[3] = {(s[1] - 32) * 4096.0, (s[2] - 32) * 4096.0, (s[3] - 32) * 4096.0};
            double sx, sy;
            if (!project(w, &sx, &sy) || sx < 0 || sx >= width || sy < 0 || sy >= height)
                continue;
            ++*predicted;
            if (std::hypot(sx - xc, sy - yc) < radius * 1.5)
                continue;
            rgb colour = truncated(colours[s[0]]);
            bool found = false;
            for (int32_t dy = -1; dy <= 1 && !found; dy++)
                for (int32_t dx = -1; dx <= 1 && !found; dx++) {
                    int32_t px = static_cast<int32_t>(std::lround(sx)) + dx, py = static_cast<int32_t>(std::lround(sy)) + dy;
                    found = px >= 0 && px < width && py >= 0 && py < height &&
                            field_distance(fields_of(at(px, py)), colour) == 0;
                }
            EXPECT_TRUE(found) << "star " << n << " of class " << int(s[0]) << " at " << sx << ", " << sy;
            lit += found;
        }
        return lit;
    }
};

TEST_F(sky_frame, a_clear_day_shows_the_dome_graded_by_the_elevation_of_its_grid_points)
{
    draw(0, -70);       // the sun high behind the eye
    save("sky_day");
    const light_trunk* h = trunk_hor_col;
    const light_trunk* s = trunk_sky_col;
    ASSERT_TRUE(h->int_r != s->int_r || h->int_g != s->int_g || h->int_b != s->int_b) << "a day sky is graded";

    // Level and unrolled: the corners as the eye sees them, the lower ones lifted to -0.05.
    const double r0[3] = {1.33333, 1, 1}, r1[3] = {1.33333, 1, -0.05}, r2[3] = {-1.33333, 1, 1};
    int32_t checked = 0;
    for (int32_t r = 0; r < cloud_grid_rows; r++)
        for (int32_t c = 0; c < cloud_grid_columns; c++) {
            double ray[3];
            for (int w = 0; w < 3; w++)
                ray[w] = r0[w] + r / 12.0 * (r1[w] - r0[w]) + c / 10.0 * (r2[w] - r0[w]);
            double squashed = ray[2] / 0.3;
            double e = std::clamp(squashed / std::sqrt(ray[0] * ray[0] + ray[1] * ray[1] + squashed * squashed), 0.0, 1.0);
            double k = e * e;
            double sx, sy;
            ASSERT_TRUE(project(ray, &sx, &sy));
            // Above the island's hills, which stand up to 18 pixels over the horizon.
            if (sx < 1 || sx > width - 2 || sy < 1 || sy > height / 2.0 - 24)
                continue;
            rgb expected = truncated(static_cast<int32_t>(h->int_r + (s->int_r - h->int_r) * k),
                                     static_cast<int32_t>(h->int_g + (s->int_g - h->int_g) * k),
                                     static_cast<int32_t>(h->int_b + (s->int_b - h->int_b) * k));
            rgb got = fields_of(at(static_cast<int32_t>(std::lround(sx)), static_cast<int32_t>(std::lround(sy))));
            EXPECT_LE(field_distance(got, expected), 2) << "grid point " << r << ", " << c << " at " << sx << ", " << sy;
            checked++;
        }
    EXPECT_GE(checked, 10);     // the grid reaches well past the view on every side
    // A clear day: no stars.
    for (const platform::device_log_entry* d : test_support::calls_of(platform::device_call::draw_primitive))
        EXPECT_NE(d->vertex_count, 1);
}

TEST_F(sky_frame, a_reduced_frame_fills_the_whole_view_in_the_horizon_colour)
{
    config.flags |= visual_reduced;
    look(80);       // nothing of the world in view
    draw(180, -70);
    rgb horizon = truncated(static_cast<uint32_t>(trunk_hor_col->int_r << 16 | trunk_hor_col->int_g << 8 |
                                                  trunk_hor_col->int_b));
    int32_t wrong = 0;
    for (int32_t y = 0; y < height; y++)
        for (int32_t x = 0; x < width; x++)
            wrong += field_distance(fields_of(at(x, y)), horizon) != 0;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(field_distance(fields_of(at(width - 1, height - 1)), horizon), 0) << "the last column and row";
}

TEST_F(sky_frame, a_night_shows_each_star_in_view_in_its_colour_and_the_moon_ahead)
{
    look(30);
    draw(180, -30);     // the light ahead, 30 degrees up: darkness one half
    save("sky_night");
    int32_t darkness = primary_light_level;
    ASSERT_GT(darkness, 0.45 * q31);

    // The moon's centre where the light's direction projects.
    double light[3] = {ls_uvec[0] / q31, ls_uvec[1] / q31, ls_uvec[2] / q31};
    double mx, my;
    ASSERT_TRUE(project(light, &mx, &my));
    EXPECT_NEAR(xc, mx, 1.0);
    EXPECT_NEAR(yc, my, 1.0);
    EXPECT_NE(at(xc, yc), at(xc, 5)) << "the moon's middle shows";

    int32_t predicted = 0;
    int32_t lit = check_stars(star_intensities, &predicted);
    EXPECT_GT(lit, 5);
    int32_t points = 0;
    for (const platform::device_log_entry* d : test_support::calls_of(platform::device_call::draw_primitive))
        points += d->vertex_count == 1 && d->primitive == platform::primitive_point_list;
    EXPECT_EQ(points, predicted);
}

TEST_F(sky_frame, dusk_and_night_vision_pictures)
{
    look(15);
    draw(180, -40);
    save("sky_dusk");
    config.flags |= visual_night_vision;
    draw(180, -30);
    save("sky_night_vision");
    int32_t predicted = 0;
    EXPECT_GT(check_stars(star_intensities_greenified, &predicted), 5) << "the stars turn green";
    rgb centre = fields_of(at(xc, yc));
    EXPECT_EQ(centre.r, 0);
    EXPECT_EQ(centre.b, 0);
    EXPECT_GT(centre.g, 0);
}

TEST_F(sky_frame, an_overcast_sky_with_clouds_shows_the_layer_fading_at_the_horizon)
{
    config.cloud_cover = 1;
    config.flags |= visual_clouds;
    set_metfx_cloud(2);
    look(20, 12000);    // high above the island's hills, below the layer
    draw(0, -70);
    save("sky_overcast");
    // The dome below the layer is of the horizon colour alone.
    uint32_t horizon = 0xFF000000u | static_cast<uint32_t>(trunk_hor_col->int_r << 16 | trunk_hor_col->int_g << 8 |
                                                           trunk_hor_col->int_b);
    EXPECT_EQ(skycol[0][5], horizon);
    EXPECT_EQ(skycol[12][5], horizon);

    // The horizon's row; the clouds thin to nothing towards it and show the texture above.
    double level[3] = {0, 1, 0};
    double hx, hy;
    ASSERT_TRUE(project(level, &hx, &hy));
    int32_t near_horizon = static_cast<int32_t>(hy) - 3, high = 20;
    rgb sky = truncated(horizon);
    int32_t near_off = 0;
    std::vector<uint16_t> values;
    for (int32_t x = 0; x < width; x++) {
        near_off = std::max(near_off, field_distance(fields_of(at(x, near_horizon)), sky));
        values.push_back(at(x, high));
    }
    EXPECT_LE(near_off, 1);
    std::sort(values.begin(), values.end());
    int32_t distinct = static_cast<int32_t>(std::unique(values.begin(), values.end()) - values.begin());
    EXPECT_GT(distinct, 4) << "the cloud texture shows high up";
    EXPECT_GT(field_distance(fields_of(at(width / 2, high)), sky), 1);
}

TEST_F(sky_frame, an_overcast_sky_without_clouds_fades_into_the_cloud_underside)
{
    config.cloud_cover = 1;
    look(20);
    draw(0, -70);
    const light_trunk* h = trunk_hor_col;
    const light_trunk* b = trunk_cloud_bot_col;
    EXPECT_EQ(sky_colour_diff_r, static_cast<float>(b->int_r - h->int_r));
    EXPECT_EQ(sky_colour_diff_b, static_cast<float>(b->int_b - h->int_b));
    for (const platform::device_log_entry* d : test_support::calls_of(platform::device_call::draw_primitive))
        EXPECT_NE(d->vertex_count, 1) << "no stars under the layer";
}

} // namespace
