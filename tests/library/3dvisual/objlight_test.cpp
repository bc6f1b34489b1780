// tests/library/3dvisual/objlight_test.cpp
#include "library/3dvisual/objlight.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/ltrunks/ltrunks.h"
#include "library/maths/matrix.h"

using namespace skarn;

namespace {

// Checks the diffuse and specular values that the normal list scans produce, against the lighting
// formula recomputed here in doubles. The fixture sets the light, half vector, rotation, object
// instance and light trunks in engine globals, because the scans receive only a normal list and
// output arrays. Each test changes some of those globals, builds a short list, scans it and
// compares one result per normal, in list order. The last test skips the scans and asks for the
// alternate colours directly.
constexpr int32_t one = 0x7FFFFFFF;

// A normal list of the library's form.
std::vector<uint8_t> normal_list(const std::vector<std::array<int8_t, 3>>& normals)
{
    // The count goes in the first of four header bytes, so a list built here can hold at most 255
    // normals. Three signed bytes per normal follow, with 127 as the longest positive component.
    std::vector<uint8_t> out = {static_cast<uint8_t>(normals.size()), 0, 0, 0};
    for (const auto& n : normals)
        for (int8_t c : n)
            out.push_back(static_cast<uint8_t>(c));
    return out;
}

// The light straight overhead, the object unturned, ambient A and directional D.
struct object_lighting : testing::Test {
    object_3d_instance instance{};

    void SetUp() override
    {
        create_lighting_trunks();
        // Blue is chosen to overflow: 0.1 + 0.992 x 0.95 is about 1.04, so a normal facing the
        // light must clamp to 255, while red reaches 177 and green 228.
        SetTrunkColour(trunk_obj_amb, 0.2f, 0.3f, 0.1f);
        SetTrunkColour(trunk_obj_dir, 0.5f, 0.6f, 0.95f);
        ls_uvec[0] = 0;
        ls_uvec[1] = 0;
        ls_uvec[2] = one;
        half[0] = 0;
        half[1] = 0;
        half[2] = one;
        mat_identity_3x3(b_factors);
        instance.shape = 1;
        // The scans reach the instance through this pointer, so a test can alter its shape or
        // flags in place between scans.
        current_3d_instance = &instance;
        primary_light_level = 0;
        // The whole configuration is restored for each test, so the night vision flag one of them
        // sets does not carry over.
        visual_configuration = default_visual_config;
    }
};

// The 0x00RRGGBB of 255 x (A + share x V x D) per channel, clamped, V the normal's value of 127.
uint32_t expected(double share)
{
    // A component of 127 scaled by 2^24 falls just short of full scale in Q31, so V is about 0.992
    // rather than 1.
    const double v = (127.0 * (1 << 24)) * one / 2147483648.0 / 2147483648.0;
    const float a[3] = {trunk_obj_amb->r, trunk_obj_amb->g, trunk_obj_amb->b};
    const float d[3] = {trunk_obj_dir->r, trunk_obj_dir->g, trunk_obj_dir->b};
    uint32_t rgb = 0;
    for (int i = 0; i < 3; i++) {
        double value = 255.0 * (a[i] + share * v * d[i]);
        // Clamping comes before the cast, which truncates: 228.3 gives 228. The exact comparisons
        // in the tests depend on this rounding.
        rgb = rgb << 8 | static_cast<uint32_t>(value < 0 ? 0 : value > 255 ? 255 : value);
    }
    return rgb;
}

} // namespace

TEST_F(object_lighting, wraps_a_quarter_of_the_light_round_to_faces_turned_away)
{
    std::vector<uint8_t> list = normal_list({{0, 0, 127}, {0, 0, -127}, {127, 0, 0}});
    uint32_t intensity[3];
    float specular[3];
    // The variants without specular take no third argument; captureless lambdas drop it so that
    // all four fit one function pointer type.
    struct { const char* form; void (*scan)(const uint8_t*, uint32_t*, float*); } forms[] = {
        {"true", scan_true_3d_object_normal_list},
        {"true, no specular", [](const uint8_t* l, uint32_t* i, float*) { scan_true_3d_object_normal_list_no_specular(l, i); }},
        {"grid", scan_grid_3d_object_normal_list},
        {"grid, no specular", [](const uint8_t* l, uint32_t* i, float*) { scan_grid_3d_object_normal_list_no_specular(l, i); }},
    };
    for (auto f : forms) {
        f.scan(list.data(), intensity, specular);
        EXPECT_EQ(intensity[0], expected(1.0)) << f.form << ": at the light, blue clamped";
        EXPECT_EQ(intensity[0] & 0xFF, 255u) << f.form;
        // V is -0.992 here, yet the face gains light: a quarter of the magnitude is added to the
        // ambient, not subtracted.
        EXPECT_EQ(intensity[1], expected(0.25)) << f.form << ": away from it";
        EXPECT_EQ(intensity[2], expected(0.0)) << f.form << ": edge on, ambient alone";
    }
}

TEST_F(object_lighting, takes_the_light_into_the_axes_of_a_true_object_only)
{
    // The object's up axis points south and its forward axis up: its forward normal faces the light.
    const int32_t matrix[9] = {one, 0, 0, 0, 0, one, 0, -one, 0};
    // The matrix has the object's axes as rows, and b_factors takes it transposed.
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            b_factors[3 * c + r] = matrix[3 * r + c];
    std::vector<uint8_t> list = normal_list({{0, 127, 0}, {0, 0, 127}});
    uint32_t intensity[2];
    scan_true_3d_object_normal_list_no_specular(list.data(), intensity);
    EXPECT_EQ(intensity[0], expected(1.0));
    EXPECT_EQ(intensity[1], expected(0.0));
    // The same list gives the opposite results as a grid object, since its normals are compared
    // with the world's light without the rotation.
    scan_grid_3d_object_normal_list_no_specular(list.data(), intensity);
    EXPECT_EQ(intensity[0], expected(0.0));
    EXPECT_EQ(intensity[1], expected(1.0));
}

TEST_F(object_lighting, raises_the_specular_term_to_the_sixteenth_power_between_0_and_1)
{
    half[0] = 0x5A82799A;   // 45 degrees between x and z
    half[1] = 0;
    half[2] = 0x5A82799A;
    // S: about 1.40 (clamped to 1), 0.70, 0 and negative.
    std::vector<uint8_t> list = normal_list({{127, 0, 127}, {0, 0, 127}, {0, 127, 0}, {-127, 0, -127}});
    uint32_t intensity[4];
    float specular[4];
    scan_true_3d_object_normal_list(list.data(), intensity, specular);
    // The clamp precedes the power; 1.40 raised to the sixteenth would be over 200.
    EXPECT_EQ(specular[0], 1.0f);
    // About 0.7016 to the sixteenth power, or 0.0034.
    EXPECT_NEAR(specular[1], std::pow(0.9921875 * 0.70710678, 16), 1e-6);
    EXPECT_EQ(specular[2], 0.0f);
    EXPECT_EQ(specular[3], 0.0f);
    // Grid objects take the diffuse value instead: 0.992 for both normals with an upward part.
    scan_grid_3d_object_normal_list(list.data(), intensity, specular);
    // The half vector plays no part here: the first normal gives 0.992 to the sixteenth, about
    // 0.88, where the true object gave 1.
    EXPECT_NEAR(specular[0], std::pow(0.9921875, 16), 1e-6);
    EXPECT_NEAR(specular[1], std::pow(0.9921875, 16), 1e-6);
    EXPECT_EQ(specular[2], 0.0f);
    EXPECT_EQ(specular[3], 0.0f);
}

TEST_F(object_lighting, lights_the_green_shapes_alternately_only_with_specular_and_without_night_vision)
{
    primary_light_level = 0x40000000;   // half way down: v = 0.35
    instance.shape = 2017;
    instance.flags = instance_alternate_ambient;
    std::vector<uint8_t> list = normal_list({{127, 0, 0}});     // edge on: ambient alone
    uint32_t intensity[1];
    float specular[1];
    scan_true_3d_object_normal_list_no_specular(list.data(), intensity);
    EXPECT_EQ(intensity[0], expected(0.0)) << "specular off: the ordinary trunks";
    scan_true_3d_object_normal_list(list.data(), intensity, specular);
    EXPECT_EQ(intensity[0], uint32_t{89 << 16 | 89 << 8 | 89}) << "0.35 of 255 in every channel";
    visual_configuration.flags |= visual_night_vision;
    scan_true_3d_object_normal_list(list.data(), intensity, specular);
    EXPECT_EQ(intensity[0], expected(0.0)) << "night vision: the ordinary ambient";

    // Bit 18 takes the alternate directional light, night vision or not.
    instance.flags = instance_alternate_directional;
    std::vector<uint8_t> up = normal_list({{0, 0, 127}});
    scan_true_3d_object_normal_list(up.data(), intensity, specular);
    // Ordinary ambient red plus alternate directional: 0.2 + 0.992 x 0.35 is 0.547, or 139 of 255.
    uint32_t r = static_cast<uint32_t>(255.0 * (0.2f + 0.9921875 * 0.35f));
    EXPECT_NEAR(static_cast<double>(intensity[0] >> 16), r, 1.0);
}

TEST_F(object_lighting, gives_the_alternate_colours_from_overhead_to_the_horizon)
{
    // Ambient r, g, b come first, then directional. The grey level is 0.7 x (1 - level / 2^31), so
    // 0x60000000 gives 0.175. One channel stays at 0.3 when the grey falls below that: red for
    // directional light, and for ambient red on shape 1 but green on 2018 and 2020.
    struct { int32_t level; int32_t shape; float r, g, b; float dr, dg, db; } cases[] = {
        {0, 1, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f},
        {0, 2016, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f},
        {0x40000000, 1, 0.35f, 0.35f, 0.35f, 0.35f, 0.35f, 0.35f},
        {0x7FFFFFFF, 1, 0.3f, 0.0f, 0.0f, 0.3f, 0.0f, 0.0f},
        {0x7FFFFFFF, 2020, 0.0f, 0.3f, 0.0f, 0.3f, 0.0f, 0.0f},
        {0x60000000, 2018, 0.175f, 0.3f, 0.175f, 0.3f, 0.175f, 0.175f},
    };
    for (auto c : cases) {
        primary_light_level = c.level;
        instance.shape = static_cast<uint16_t>(c.shape);
        float r, g, b;
        get_alternate_ambient_colours(&r, &g, &b);
        EXPECT_NEAR(r, c.r, 1e-6) << c.level << " " << c.shape;
        EXPECT_NEAR(g, c.g, 1e-6) << c.level << " " << c.shape;
        EXPECT_NEAR(b, c.b, 1e-6) << c.level << " " << c.shape;
        get_alternate_directional_colours(&r, &g, &b);
        EXPECT_NEAR(r, c.dr, 1e-6) << c.level;
        EXPECT_NEAR(g, c.dg, 1e-6) << c.level;
        EXPECT_NEAR(b, c.db, 1e-6) << c.level;
    }
}
