// tests/library/3dvisual/shadows_frame_test.cpp
// A mobile box hovering over the fixture island's flat land casts its shadow in a whole frame,
// drawn headless and checked against the flattened box worked out here in doubles and against
// the device's blend of the ground pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/fog.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/shadows.h"
#include "library/3dvisual/terrain.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/matrix.h"
#include "tests/support/engine_frame.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/features.h"
#include "tools/datagen/shapes.h"
#include "tools/datagen/terrain.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

constexpr int32_t foot = 256;
constexpr int32_t sector = 1 << 22;
constexpr int32_t width = 640, height = 480;
constexpr uint32_t clear_colour = 0xFFFF00FFu;
constexpr double degree = 11930464.711111111;

struct vec {
    double x, y, z;
};

// Where the box hovers: the flat land of sector 31, 33 (clear of the features and ground
// objects), and the middle of the runway.
constexpr int32_t flat_land_x = 31 * sector + sector / 2, flat_land_y = 33 * sector + sector / 2;
constexpr int32_t runway_x = datagen::island_runway.sx * sector + static_cast<int32_t>(7.75 * (1 << 18));
constexpr int32_t runway_y = datagen::island_runway.sy * sector + 8 * (1 << 18);

// The light travels east, 30 degrees down; the box's bottom is 20 feet above the ground, the eye
// 250 feet south of it.
struct shadow_frame : testing::Test {
    visual_initialisation_record record{};
    viewpoint eye{};
    viewpoint world{};
    object_3d_instance box{};

    void SetUp() override
    {
        test_support::load_war_zone(&record, datagen::fixture_war_zone);
        load_warzone_light_tables(0);
        set_3d_viewport(0, 0, width, height);
        place_box(flat_land_x, flat_land_y);
    }
    void TearDown() override
    {
        remove_mobile_object(&box);
        destruct_3d_object(&box);
    }

    void place_box(int32_t x, int32_t y)
    {
        if (box.world) {
            remove_mobile_object(&box);
            destruct_3d_object(&box);
            box = {};
        }
        world.x = x;
        world.y = y;
        world.z = (20 + datagen::box_half_side * 16 / foot) * foot;
        mat_identity_3x3(world.matrix);
        construct_3d_object(datagen::box_shape, &box, &world, nullptr);
        place_mobile_object(&box);
        eye.x = world.x;
        eye.y = world.y - 250 * foot;
        eye.z = 120 * foot;
        get_transformation_matrix(0, static_cast<binary_angle>(static_cast<int64_t>(-22 * degree)), 0, eye.matrix);
    }

    std::vector<uint16_t> draw(bool shadows)
    {
        visual_configuration_record config = default_visual_config;
        config.light_heading = static_cast<binary_angle>(static_cast<int64_t>(90 * degree));
        config.light_pitch = static_cast<binary_angle>(static_cast<int64_t>(-30 * degree));
        if (!shadows)
            config.flags &= static_cast<uint16_t>(~visual_shadows);
        set_3d_visual_configuration(&config);
        return test_support::draw_engine_frame(&eye, clear_colour, width, height);
    }

    void check_shadow(const char* name);

    bool project(vec w, double* sx, double* sy) const
    {
        double d[3] = {w.x - eye.x, w.y - eye.y, w.z - eye.z}, e[3];
        for (int i = 0; i < 3; i++)
            e[i] = (eye.matrix[3 * i] * d[0] + eye.matrix[3 * i + 1] * d[1] + eye.matrix[3 * i + 2] * d[2]) /
                   2147483647.0;
        if (e[1] <= 1)
            return false;
        double s = view_fov_scaler, a = double(width) / height, hw = width / 2.0, hh = height / 2.0;
        *sx = hw + hw * e[0] * s / e[1];
        *sy = hh - hh * e[2] * s * a / e[1];
        return true;
    }
};

// A point `t` world units above the plane moved along the light onto it.
vec flattened(vec p, double t)
{
    return {p.x + 8 * t * shadow_cast_x_factor / 2147483648.0, p.y + 8 * t * shadow_cast_y_factor / 2147483648.0, 0};
}

// A ground pixel under the shadow colour as the device blends it: each channel widened to 8
// bits, times (256 - weight) / 256 with the weight a + (a >> 7) of alpha 0x64, truncated.
uint16_t shadowed(uint16_t ground)
{
    uint32_t a = shadow_colour >> 24, w = a + (a >> 7);
    uint32_t r = ground >> 11, g = ground >> 5 & 63, b = ground & 31;
    r = (r << 3 | r >> 2) * (256 - w) >> 8;
    g = (g << 2 | g >> 4) * (256 - w) >> 8;
    b = (b << 3 | b >> 2) * (256 - w) >> 8;
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// The frames without and with shadows, the second saved for a person to look at, and the
// shadow's pixels against the ground's and the flattened box's outline.
void shadow_frame::check_shadow(const char* name)
{
    std::vector<uint16_t> ground = draw(false);
    std::vector<uint16_t> with = draw(true);
    test_support::save_frame_png(with, width, height, name);
    ASSERT_EQ(get_terrain_elevation(world.x, world.y), 0);
    // Clear of fog, so the shadow colour reaches the blend as it is.
    ASSERT_TRUE(fog_convert == 0.0f || fog_min > 400 * foot);

    // Every pixel the shadow changes is the ground blended once, however many of the box's six
    // flattened faces cover it.
    int32_t x0 = width, y0 = height, x1 = -1, y1 = -1, changed = 0, wrong = 0;
    double cx = 0, cy = 0;
    for (int32_t y = 0; y < height; y++)
        for (int32_t x = 0; x < width; x++) {
            uint16_t g = ground[static_cast<size_t>(y * width + x)], w = with[static_cast<size_t>(y * width + x)];
            if (g == w)
                continue;
            changed++;
            wrong += w != shadowed(g);
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
            cx += x + 0.5;
            cy += y + 0.5;
        }
    ASSERT_GT(changed, 500);
    EXPECT_EQ(wrong, 0) << "of " << changed;

    // The shadow covers the flattened corners' outline: its screen extent within a pixel and a
    // half (the outline's sharp corners cover pixel centres only a little way in).
    double h = world.z - 0.0, half = datagen::box_half_side * 16.0;
    double px0 = 1e9, py0 = 1e9, px1 = -1e9, py1 = -1e9;
    for (int i = 0; i < 8; i++) {
        vec corner = {world.x + (i & 1 ? half : -half), world.y + (i & 2 ? half : -half), 0};
        double sx, sy;
        ASSERT_TRUE(project(flattened(corner, h + (i & 4 ? half : -half)), &sx, &sy));
        px0 = std::min(px0, sx);
        py0 = std::min(py0, sy);
        px1 = std::max(px1, sx);
        py1 = std::max(py1, sy);
    }
    EXPECT_NEAR(x0, px0, 1.5);
    EXPECT_NEAR(y0, py0, 1.5);
    EXPECT_NEAR(x1 + 1, px1, 1.5);
    EXPECT_NEAR(y1 + 1, py1, 1.5);

    // Its centre lies where the shadow factors move the box's own point: east by 8h x factor.
    double sx, sy;
    ASSERT_TRUE(project(flattened({double(world.x), double(world.y), 0}, h), &sx, &sy));
    EXPECT_NEAR(cx / changed, sx, 1.5);
    EXPECT_NEAR(cy / changed, sy, 1.5);
    EXPECT_GT(shadow_cast_x_factor, 0);
    EXPECT_EQ(shadow_cast_y_factor, 0);
}

} // namespace

// Over the terrain and over a feature alike: both are drawn without depth writes.
TEST_F(shadow_frame, lays_the_flattened_box_along_the_light_in_one_blend_of_the_ground)
{
    struct { const char* name; int32_t x, y; } places[] = {
        {"shadows_box", flat_land_x, flat_land_y}, {"shadows_box_on_runway", runway_x, runway_y},
    };
    for (auto place : places) {
        SCOPED_TRACE(place.name);
        place_box(place.x, place.y);
        check_shadow(place.name);
    }
}

TEST_F(shadow_frame, places_the_shadow_plane_on_the_terrain_never_above_256_below_the_object)
{
    draw(true);
    // The island's highest hill, and the flat land.
    int32_t hx = datagen::island_hills[0].x << 20, hy = datagen::island_hills[0].y << 20;
    int32_t hill = get_terrain_elevation(hx, hy);
    ASSERT_GT(hill, 2000 * foot);
    struct { const char* what; int32_t x, y, above; } cases[] = {
        {"20 feet over flat land", world.x, world.y, 20 * foot},
        {"100 units over flat land", world.x, world.y, 100},
        {"below the flat land", world.x, world.y, -500},
        {"100 units over the hill", hx, hy, 100},
        {"below the hill", hx, hy, -5000},
        {"high over the hill", hx, hy, 300 * foot},
    };
    for (auto c : cases) {
        viewpoint w{c.x, c.y, get_terrain_elevation(c.x, c.y) + c.above, {}};
        shadow_place p = get_shadow_place(&w);
        int32_t h = std::max(c.above, 0);
        EXPECT_EQ(p.height, h) << c.what;
        EXPECT_EQ(p.x, c.x + shadow_cast_offset(h, shadow_cast_x_factor)) << c.what;
        EXPECT_EQ(p.y, c.y + shadow_cast_offset(h, shadow_cast_y_factor)) << c.what;
        int32_t plane = std::max(0, std::min(get_terrain_elevation(p.x, p.y), w.z - 256));
        EXPECT_EQ(p.z, plane) << c.what;
        EXPECT_LE(p.z, std::max(0, w.z - 256)) << c.what;
    }
}
