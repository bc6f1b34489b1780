// tests/library/3dvisual/features_frame_test.cpp
// The fixture island's runway drawn headless in a whole frame, against its projection worked
// out here in doubles.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/fog.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/matrix.h"
#include "platform/device3d.h"
#include "platform/png.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/features.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

constexpr int32_t foot = 256;
constexpr double step = 1 << 18;
constexpr int32_t width = 640, height = 480;

struct point {
    double x, y, z;
};

// Over the runway's south end at 1,500 feet, looking north along it and down.
struct runway_frame : testing::Test {
    visual_initialisation_record record{};
    viewpoint eye{};

    void SetUp() override
    {
        test_support::load_war_zone(&record, datagen::fixture_war_zone);
        load_warzone_light_tables(0);
        set_3d_viewport(0, 0, width, height);
        const datagen::sector_rectangle& r = datagen::island_runway;
        eye.x = static_cast<int32_t>(r.sx * 16 * step + (r.x0 + r.x1) / 2 * step);
        eye.y = static_cast<int32_t>(r.sy * 16 * step - 2 * step);
        eye.z = 1500 * foot;
        get_transformation_matrix(0, static_cast<binary_angle>(static_cast<int64_t>(-14 * 11930464.711111111)), 0,
                                  eye.matrix);
        set_metfx_fog(0.6f, 1.0f);
    }

    std::vector<uint16_t> draw(uint16_t more_flags)
    {
        visual_configuration_record config = default_visual_config;
        game_visual_config.more_flags = more_flags;
        set_3d_visual_configuration(&config);
        std::vector<uint16_t> frame(width * height);
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ(platform::begin_scene(), platform::device_ok);
            platform::clear(0, nullptr, platform::clear_target, 0xFFFF00FFu, 0.0f);
            platform::end_scene();
            draw_3d_visual(&eye);
        }
        for (int32_t y = 0; y < height; y++)
            for (int32_t x = 0; x < width; x++)
                frame[y * width + x] = platform::read_target_pixel(x, y);
        return frame;
    }

    // Screen position of a world point at sea level, by the eye matrix in doubles.
    point project(double wx, double wy) const
    {
        double d[3] = {wx - eye.x, wy - eye.y, 0.0 - eye.z};
        double e[3];
        for (int i = 0; i < 3; i++)
            e[i] = (eye.matrix[3 * i] * d[0] + eye.matrix[3 * i + 1] * d[1] + eye.matrix[3 * i + 2] * d[2]) /
                   2147483647.0;
        double s = view_fov_scaler, a = double(width) / height, hw = width / 2.0, hh = height / 2.0;
        return {hw + hw * e[0] * s / e[1], hh - hh * e[2] * s * a / e[1], e[1]};
    }
};

void save(const std::vector<uint16_t>& frame, const std::string& name)
{
    std::filesystem::create_directories(SKARN_TEST_OUTPUT);
    std::string path = std::string(SKARN_TEST_OUTPUT) + "/" + name + ".png";
    EXPECT_TRUE(platform::write_png_565(path.c_str(), frame.data(), width * 2, width, height));
}

TEST_F(runway_frame, lays_the_runway_where_its_corners_project_and_fills_it)
{
    std::vector<uint16_t> with = draw(0);
    save(with, "features_runway");
    // The same frame with no sector features: the ground under the runway.
    std::vector<int32_t> layer(feature_layer_1, feature_layer_1 + 64 * 64);
    std::fill(feature_layer_1, feature_layer_1 + 64 * 64, 0);
    std::vector<uint16_t> ground = draw(0);
    std::copy(layer.begin(), layer.end(), feature_layer_1);

    const datagen::sector_rectangle& r = datagen::island_runway;
    double ox = r.sx * 16 * step, oy = r.sy * 16 * step;
    point corners[4] = {project(ox + r.x0 * step, oy + r.y0 * step), project(ox + r.x0 * step, oy + r.y1 * step),
                        project(ox + r.x1 * step, oy + r.y1 * step), project(ox + r.x1 * step, oy + r.y0 * step)};
    point centre = project(ox + (r.x0 + r.x1) / 2 * step, oy + (r.y0 + r.y1) / 2 * step);
    auto pixel = [](const std::vector<uint16_t>& f, double x, double y) {
        return f[static_cast<int32_t>(std::floor(y)) * width + static_cast<int32_t>(std::floor(x))];
    };
    for (int k = 0; k < 4; k++) {
        const point& c = corners[k];
        ASSERT_GT(c.z, 0.0) << k;
        ASSERT_TRUE(c.x > 2 && c.x < width - 2 && c.y > 2 && c.y < height - 2) << k << ": " << c.x << ", " << c.y;
        // Two pixels toward the centre the runway covers the ground; two pixels away it does not.
        double dx = centre.x - c.x, dy = centre.y - c.y, n = std::hypot(dx, dy);
        dx /= n;
        dy /= n;
        EXPECT_NE(pixel(with, c.x + 2 * dx, c.y + 2 * dy), pixel(ground, c.x + 2 * dx, c.y + 2 * dy)) << "corner " << k;
        EXPECT_EQ(pixel(with, c.x - 2 * dx, c.y - 2 * dy), pixel(ground, c.x - 2 * dx, c.y - 2 * dy)) << "corner " << k;
    }
    // Along each edge, a pixel and a half inside is the runway's and a pixel and a half outside the
    // ground's: the edges lie within a pixel of the projection.
    for (int k = 0; k < 4; k++) {
        const point& a = corners[k];
        const point& b = corners[(k + 1) % 4];
        for (double t = 0.25; t < 0.8; t += 0.25) {
            double mx = a.x + t * (b.x - a.x), my = a.y + t * (b.y - a.y);
            double nx = -(b.y - a.y), ny = b.x - a.x, n = std::hypot(nx, ny);
            nx /= n;
            ny /= n;
            // The normal toward the centre.
            if (nx * (centre.x - mx) + ny * (centre.y - my) < 0) {
                nx = -nx;
                ny = -ny;
            }
            EXPECT_NE(pixel(with, mx + 1.5 * nx, my + 1.5 * ny), pixel(ground, mx + 1.5 * nx, my + 1.5 * ny))
                << "edge " << k << " at " << t;
            EXPECT_EQ(pixel(with, mx - 1.5 * nx, my - 1.5 * ny), pixel(ground, mx - 1.5 * nx, my - 1.5 * ny))
                << "edge " << k << " at " << t;
        }
    }
    // Inside, every sampled pixel is the runway's, not the ground's.
    int32_t inside = 0, covered = 0;
    for (double t = 0.1; t < 0.9; t += 0.05)
        for (double u = 0.2; u < 0.8; u += 0.2) {
            point p = project(ox + (r.x0 + u * (r.x1 - r.x0)) * step, oy + (r.y0 + t * (r.y1 - r.y0)) * step);
            inside++;
            covered += pixel(with, p.x, p.y) != pixel(ground, p.x, p.y);
        }
    EXPECT_EQ(covered, inside);
    // Nothing changes outside the features' sectors.
    EXPECT_EQ(pixel(with, 5, height - 5), pixel(ground, 5, height - 5));

    // The borders preference outlines the faces first: only the edges can change.
    std::vector<uint16_t> borders = draw(1 << 2);
    save(borders, "features_runway_borders");
    EXPECT_EQ(pixel(borders, centre.x, centre.y), pixel(with, centre.x, centre.y));
}

} // namespace
