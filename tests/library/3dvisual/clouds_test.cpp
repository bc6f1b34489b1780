// tests/library/3dvisual/clouds_test.cpp
// The corner rays, the grid of the dome and its colours and texture places, worked out here in
// doubles; the cloud pictures loaded from the generated tree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/clouds.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"
#include "library/ltrunks/ltrunks.h"
#include "library/maths/matrix.h"
#include "library/os/file.h"
#include "platform/device3d.h"
#include "tests/support/display_setup.h"
#include "tools/datagen/sky.h"

using namespace skarn;

namespace {

constexpr binary_angle degrees(double d)
{
    return static_cast<binary_angle>(static_cast<int64_t>(d * 11930464.711111111));
}

constexpr int32_t cloud_base = 3840000, cloud_top = 5120000;

// An eye at the height given, the layer of the default configuration, trunks of known colours.
struct cloud_grid : testing::Test {
    viewpoint eye{};

    void SetUp() override
    {
        initialise_maths_library();
        create_lighting_trunks();
        SetTrunkColour(trunk_cloud_horizon_col, 0.2f, 0.4f, 0.6f);
        SetTrunkColour(trunk_cloud_bot_col, 0.8f, 0.6f, 0.7f);
        SetTrunkColour(trunk_cloud_top_horizon_col, 0.1f, 0.1f, 0.1f);
        SetTrunkColour(trunk_cloud_top_col, 0.9f, 0.9f, 0.9f);
        for (light_trunk* t : {trunk_cloud_horizon_col, trunk_cloud_bot_col, trunk_cloud_top_horizon_col,
                               trunk_cloud_top_col})
            ProcessTrunk(t);
        set_3d_viewport(0, 0, 640, 480);
        visual_configuration_record config = default_visual_config;
        config.cloud_base = cloud_base;
        config.cloud_top = cloud_top;
        set_sky_parameters(&config);
        set_sky_colours(10, 20, 30, 110, 220, 130);
    }

    // The dome's start for an eye, as the cloud layer makes it, with the grid.
    void build(int32_t x, int32_t z, binary_angle pitch, binary_angle roll = 0)
    {
        eye.x = x;
        eye.y = 0x08000000;
        eye.z = z;
        get_transformation_matrix(0, pitch, roll, eye.matrix);
        std::memcpy(a_factors, eye.matrix, sizeof a_factors);
        ChangeSkyHeight(0.3);
        TextureScale = 1.0 - eye.z / static_cast<double>(upperlayer);
        abovesky = eye.z > upperlayer ? 1 : 0;
        MakeViewPointRays(&eye);
        MakeInterRays();
    }
};

TEST_F(cloud_grid, corner_rays_and_their_outcodes_by_eye)
{
    struct {
        const char* what;
        int32_t z;
        double pitch;
        int32_t codes[4];
        int32_t global;
    } cases[] = {
        {"below the clouds looking level", 1000000, 0, {1, 0, 1, 0}, 1},
        {"below the clouds looking down", 1000000, -80, {0, 0, 0, 0}, 0},
        {"above the cloud top looking up", 6000000, 60, {0, 0, 0, 0}, 0},
        {"above the cloud top looking level", 6000000, 0, {0, 1, 0, 1}, 1},
    };
    for (auto& c : cases) {
        build(0x08000000, c.z, degrees(c.pitch));
        for (int n = 0; n < 4; n++)
            EXPECT_EQ(OutCode[n], c.codes[n]) << c.what << ", corner " << n;
        EXPECT_EQ(GlobalOutCode, c.global) << c.what;
    }

    // Level and unrolled: the corners as they stand, the lower ones lifted to just below the horizon.
    build(0x08000000, 1000000, 0);
    const double top_right[3] = {1.33333, 1.0, 1.0};
    for (int w = 0; w < 3; w++) {
        EXPECT_NEAR(ViewRays[0][w], top_right[w], 1e-12);
        EXPECT_NEAR(ViewRaysOut[0][w], top_right[w], 1e-6);
    }
    EXPECT_EQ(ViewRaysOut[1][2], -0.05);
    EXPECT_EQ(ViewRaysOut[3][2], -0.05);
    // Above the layer the upward corners are laid flat on the horizon.
    build(0x08000000, 6000000, degrees(60));
    for (int n = 0; n < 4; n++)
        EXPECT_EQ(ViewRaysOut[n][2], 0.0) << n;
}

TEST_F(cloud_grid, the_first_row_runs_between_the_top_corners_and_the_roll_turns_them)
{
    build(0x08000000, 1000000, 0);
    for (int c = 0; c < cloud_grid_columns; c++) {
        double t = c / 10.0;
        EXPECT_NEAR(Beams[0][c][0], 1.33333 - t * 2.66666, 1e-6) << c;
        EXPECT_NEAR(Beams[0][c][2], 1.0 / 0.3, 1e-6) << c;
        EXPECT_LT(clvert[0][c].sy, 0.0f) << "the first row lies above the screen, column " << c;
    }
    // The last row runs between the lifted lower corners, below the screen's middle.
    EXPECT_NEAR(Beams[12][5][2], -0.05 / 0.3, 1e-6);
    EXPECT_GT(clvert[12][5].sy, 240.0f);

    // Rolled 30 degrees right, the corners in eye axes turn by -30 degrees about the view axis
    // (the roll read back from the matrix through the angle tables).
    build(0x08000000, 1000000, 0, degrees(30));
    double a = -30.0 * M_PI / 180.0;
    EXPECT_NEAR(ViewRays[0][0], 1.33333 * std::cos(a) + std::sin(a), 1e-3);
    EXPECT_NEAR(ViewRays[0][2], std::cos(a) - 1.33333 * std::sin(a), 1e-3);
}

TEST_F(cloud_grid, colours_and_alpha_follow_the_elevation)
{
    // Looking straight up, the grid's middle point (0, 1, 0 in eye axes) points at the zenith.
    build(0x08000000, 1000000, degrees(90));
    const vertex_record& up = clvert[6][5];
    EXPECT_NEAR(Intersects[6][5][2], 1.0, 1e-5);
    uint32_t bottom = static_cast<uint32_t>(trunk_cloud_bot_col->int_r) << 16 |
                      static_cast<uint32_t>(trunk_cloud_bot_col->int_g) << 8 |
                      static_cast<uint32_t>(trunk_cloud_bot_col->int_b);
    // k = 1 up to the last bits of the fast square root.
    EXPECT_GE(up.colour >> 24, 254u);
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(static_cast<int>(up.colour >> shift & 255), static_cast<int>(bottom >> shift & 255), 1) << shift;
    EXPECT_NEAR(static_cast<int>(skycol[6][5] >> 16 & 255), 110, 1);
    EXPECT_EQ(skycol[6][5] >> 24, 0xFFu);

    // Looking up at 45 degrees the lower corners lie on the horizon, and with them the last
    // row: transparent, the horizon colour.
    build(0x08000000, 1000000, degrees(45));
    ASSERT_EQ(OutCode[1], 1);
    const light_trunk* hor = trunk_cloud_horizon_col;
    uint32_t horizon = static_cast<uint32_t>(hor->int_r) << 16 | static_cast<uint32_t>(hor->int_g) << 8 |
                       static_cast<uint32_t>(hor->int_b);
    EXPECT_EQ(clvert[12][5].colour, horizon);
    EXPECT_EQ(skycol[12][5], 0xFF0A141Eu);
    EXPECT_EQ(clvert[12][5].specular, 0xFF000000u);
    EXPECT_EQ(clvert[12][5].sz, 0.002f);
    // The middle column lies on the screen's middle.
    EXPECT_NEAR(clvert[12][5].sx, 320.0f, 1e-2);

    // Above the cloud top the tops are seen: the top colours, by the downward elevation.
    build(0x08000000, 6000000, degrees(-90));
    const light_trunk* top = trunk_cloud_top_col;
    EXPECT_GE(clvert[6][5].colour >> 24, 254u);
    EXPECT_NEAR(static_cast<int>(clvert[6][5].colour >> 16 & 255), top->int_r, 1);
}

TEST_F(cloud_grid, the_texture_moves_once_per_four_sectors)
{
    struct {
        const char* what;
        int32_t z;
        double pitch;
        double shift;
    } cases[] = {
        {"below the clouds", 1000000, 30, 1.0},
        {"above the clouds", 6000000, -30, -1.0},
    };
    for (auto& c : cases) {
        build(1000000, c.z, degrees(c.pitch));
        float u0 = clvert[3][4].fu, v0 = clvert[3][4].fv;
        build(1000000 + 16777215, c.z, degrees(c.pitch));
        EXPECT_NEAR(clvert[3][4].fu - u0, c.shift, 1e-5) << c.what;
        EXPECT_NEAR(clvert[3][4].fv - v0, 0.0, 1e-6) << c.what;
    }
}

TEST(OneOverSqrt, is_close_to_the_exact_inverse_square_root)
{
    for (float x : {1e-6f, 0.01f, 0.3f, 1.0f, 2.0f, 3.7777f, 100.0f, 12345.0f, 1e9f}) {
        double exact = 1.0 / std::sqrt(static_cast<double>(x));
        EXPECT_NEAR(OneOverSqrt(x) / exact, 1.0, 1e-5) << x;
    }
}

TEST(load_cloud_textures, without_a_definition_file_loads_nothing_and_the_layer_is_not_drawn)
{
    std::filesystem::path empty = std::filesystem::path(SKARN_TEST_OUTPUT) / "no_clouds";
    std::filesystem::create_directories(empty);
    register_read_only_path(empty.c_str());
    EXPECT_EQ(load_cloud_textures(), 0);
    EXPECT_EQ(cloud_texture_index, 0);
    EXPECT_EQ(cloud_textures_loaded, 0);

    set_metfx_cloud(3);
    EXPECT_EQ(cloud_texture, 3);
    EXPECT_EQ(cloud_thickness, 3);
    viewpoint eye{};
    get_transformation_matrix(0, 0, 0, eye.matrix);
    platform::clear_device_log();
    DisplayNewSky(&eye);
    EXPECT_EQ(platform::device_log_count(), 0);
}

TEST(load_cloud_textures, the_five_pictures_take_consecutive_cloud_slots)
{
    test_support::load_game_textures();     // calls the loader before the game's table
    EXPECT_EQ(cloud_textures_loaded, 1);
    const TextureStash* stash = DDGetTexTextures();
    ASSERT_NE(stash, nullptr);
    for (int32_t n = 0; n < datagen::cloud_picture_count; n++) {
        const Gtex& slot = stash->slots[cloud_texture_index + n];
        EXPECT_EQ(slot.type, texture_cloud) << n;
        EXPECT_EQ(slot.wrap, 1) << n;
        EXPECT_EQ(slot.size, datagen::cloud_picture_size) << n;
    }
    // The thresholds of the last line stay in force.
    EXPECT_EQ(alpha_texture_threshold1, datagen::cloud_threshold1(4));
    EXPECT_EQ(alpha_texture_threshold2, datagen::cloud_threshold2(4));
    set_metfx_cloud(2);
    EXPECT_EQ(cloud_texture, cloud_texture_index + 2);
}

} // namespace
