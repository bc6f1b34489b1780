// tests/library/3dvisual/features_frame_test.cpp
// The fixture island's runway drawn headless in a whole frame, against its projection worked
// out here in doubles.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/fog.h"
#include "library/direct3d/texture.h"
#include "library/ltrunks/ltrunks.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/matrix.h"
#include "platform/device3d.h"
#include "platform/png.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/features.h"
#include "tools/datagen/object_textures.h"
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

namespace {

// The texels of an object texture as the device holds them, widened to 8 bits a channel.
struct texture_texels {
    int32_t side = 0;
    std::vector<std::array<int32_t, 3>> rgb;

    explicit texture_texels(int32_t t)
    {
        Gtex* slot = get_object_texture_gtex(t);
        platform::texture_lock lock{};
        EXPECT_EQ(platform::lock_texture(slot->texture_in_use, &lock), platform::device_ok);
        EXPECT_EQ(lock.width, lock.height);
        EXPECT_TRUE(lock.format == platform::texture_format::r5g6b5 ||
                    lock.format == platform::texture_format::a1r5g5b5);
        side = lock.width;
        auto five = [](uint32_t v) { return static_cast<int32_t>(v << 3 | v >> 2); };
        for (int32_t y = 0; y < side; y++)
            for (int32_t x = 0; x < side; x++) {
                uint16_t p = static_cast<const uint16_t*>(lock.memory)[y * lock.pitch / 2 + x];
                if (lock.format == platform::texture_format::a1r5g5b5)
                    rgb.push_back({five(p >> 10 & 31), five(p >> 5 & 31), five(p & 31)});
                else
                    rgb.push_back({five(p >> 11), static_cast<int32_t>((p >> 5 & 63u) << 2 | (p >> 5 & 63u) >> 4),
                                   five(p & 31)});
            }
        platform::unlock_texture(slot->texture_in_use);
    }
    const std::array<int32_t, 3>& at(int32_t x, int32_t y) const
    {
        x = ((x % side) + side) % side;
        y = ((y % side) + side) % side;
        return rgb[static_cast<size_t>(y * side + x)];
    }
};

} // namespace

// Each interior pixel is the runway texture where the pixel's centre lands on the ground (the
// picture laid along the runway, one copy across its width), modulated by the feature light:
// within the texels the filter mixes there, and the picture's two tones both show. The
// centre-line dashes run down the middle, with dark runway between them and the edges.
TEST_F(runway_frame, fills_the_runway_interior_with_its_texture_under_the_feature_light)
{
    set_metfx_fog(0.0f, 0.0f);      // no fog: the texel reaches the pixel as it is modulated
    std::vector<uint16_t> frame = draw(0);
    ASSERT_EQ(fog_convert, 0.0f);
    texture_texels texels(datagen::runway_texture);
    ASSERT_EQ(texels.side, datagen::object_texture_side);
    auto channel = [](int32_t c) { return std::clamp(c, 0, 255); };
    const int32_t light[3] = {channel(trunk_feature_dir->int_r), channel(trunk_feature_dir->int_g),
                              channel(trunk_feature_dir->int_b)};

    const datagen::sector_rectangle& r = datagen::island_runway;
    double ox = r.sx * 16 * step, oy = r.sy * 16 * step;
    double s = view_fov_scaler, a = double(width) / height, hw = width / 2.0, hh = height / 2.0;
    int32_t sampled = 0, wrong = 0, bright = 0, dark = 0;
    int32_t centre = 0, centre_lit = 0, between = 0, between_lit = 0;
    // Where a point of the screen lands on the ground, in steps from the sector's corner; false
    // above the horizon.
    auto ground = [&](double sx, double sy, double& gx, double& gy) {
        double e[3] = {(sx - hw) / (hw * s), 1.0, (hh - sy) / (hh * s * a)};
        double d[3];
        for (int i = 0; i < 3; i++)
            d[i] = (eye.matrix[i] * e[0] + eye.matrix[3 + i] * e[1] + eye.matrix[6 + i] * e[2]) / 2147483647.0;
        if (d[2] >= 0)
            return false;
        double t = -eye.z / d[2];
        gx = (eye.x + t * d[0] - ox) / step;
        gy = (eye.y + t * d[1] - oy) / step;
        return true;
    };
    // The texel coordinate of a ground point (texel centres at halves).
    double width_steps = r.x1 - r.x0;
    auto texel = [&](double gx, double gy, double& tx, double& ty) {
        tx = (gx - r.x0) / width_steps * texels.side - 0.5;
        ty = (gy - r.y0) / width_steps * texels.side - 0.5;
    };
    for (int32_t py = 0; py < height; py += 3)
        for (int32_t px = 0; px < width; px += 3) {
            // The pixel centre's ray from the eye, in world axes, down to sea level.
            double gx, gy;
            if (!ground(px + 0.5, py + 0.5, gx, gy))
                continue;
            // A pixel and a half clear of the edges, seen from 1,500 feet.
            double margin = 0.01;
            if (gx < r.x0 + margin || gx > r.x1 - margin || gy < r.y0 + margin || gy > r.y1 - margin)
                continue;
            double across = (gx - r.x0) / width_steps, tx, ty;
            texel(gx, gy, tx, ty);
            // The texels the filter may mix there: those under the pixel's neighbours a pixel
            // and a half away, for the pixel centre's place on the screen is known only to a
            // fraction of a pixel and the far end is foreshortened.
            double lo_x = tx, hi_x = tx, lo_y = ty, hi_y = ty;
            for (auto [dx, dy] : {std::pair{-1.5, 0.0}, {1.5, 0.0}, {0.0, -1.5}, {0.0, 1.5}}) {
                double nx, ny, ntx, nty;
                if (!ground(px + 0.5 + dx, py + 0.5 + dy, nx, ny))
                    continue;
                texel(nx, ny, ntx, nty);
                lo_x = std::min(lo_x, ntx), hi_x = std::max(hi_x, ntx);
                lo_y = std::min(lo_y, nty), hi_y = std::max(hi_y, nty);
            }
            int32_t x0 = static_cast<int32_t>(std::floor(lo_x)), x1 = static_cast<int32_t>(std::floor(hi_x)) + 1;
            int32_t y0 = static_cast<int32_t>(std::floor(lo_y)), y1 = static_cast<int32_t>(std::floor(hi_y)) + 1;
            uint16_t p = frame[static_cast<size_t>(py * width + px)];
            const int32_t got[3] = {p >> 11, p >> 5 & 63, p & 31};
            const int32_t bits[3] = {3, 2, 3};
            bool ok = true;
            for (int c = 0; c < 3; c++) {
                int32_t lo = 255, hi = 0;
                for (int32_t j = y0; j <= y1; j++)
                    for (int32_t i = x0; i <= x1; i++) {
                        int32_t v = (texels.at(i, j)[c] * light[c] + 255) >> 8;
                        lo = std::min(lo, v);
                        hi = std::max(hi, v);
                    }
                ok = ok && got[c] >= (lo >> bits[c]) - 1 && got[c] <= (hi >> bits[c]) + 1;
            }
            sampled++;
            wrong += !ok;
            bool lit = got[0] > 16;
            if (std::abs(across - 0.5) < 0.01) {
                centre++;
                centre_lit += lit;
            } else if (std::abs(across - 0.5) > 0.1 && std::abs(across - 0.5) < 0.35) {
                between++;
                between_lit += lit;
            }

            int32_t level = texels.at(static_cast<int32_t>(std::lround(tx)), static_cast<int32_t>(std::lround(ty)))[0];
            bright += level > 128;
            dark += level <= 128;
        }
    ASSERT_GT(sampled, 1000);
    EXPECT_EQ(wrong, 0) << "of " << sampled;
    EXPECT_GT(bright, 20);
    EXPECT_GT(dark, 20);
    // Dashes: about half of the middle is white; none of the runway between it and the edges.
    ASSERT_GT(centre, 20);
    EXPECT_GT(centre_lit, centre / 4) << "of " << centre;
    EXPECT_LT(centre_lit, centre * 3 / 4) << "of " << centre;
    ASSERT_GT(between, 200);
    EXPECT_EQ(between_lit, 0) << "of " << between;
}
