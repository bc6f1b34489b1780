// tests/library/fx/overlay_picture_test.cpp
// Each overlay drawn headless over bands of known colour after a frame: the whole screen must
// equal the blend worked out here with the device's arithmetic, exactly for the untextured glare
// and, for the textured overlays, exactly where the texels the filter reaches agree and between
// their darkest and brightest results elsewhere. Each result is saved as a PNG.
#include "library/fx/overlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/nightvis.h"
#include "library/direct3d/d3dpoly.h"
#include "library/ltrunks/ltrunks.h"
#include "library/maths/random.h"
#include "platform/device3d.h"
#include "tests/library/fx/overlay_view.h"

using namespace skarn;
using namespace overlay_test;

namespace {

// The texture coordinates the overlay just drew with, from its first, second and fourth corners.
uv_map drawn_uv_map(int32_t width, int32_t height)
{
    const platform::tl_vertex* g = glob_vertex;
    return {g[0].tu,
            g[0].tv,
            (g[1].tu - g[0].tu) / width,
            (g[1].tv - g[0].tv) / width,
            (g[3].tu - g[0].tu) / height,
            (g[3].tv - g[0].tv) / height};
}

struct overlay_picture : overlay_view {
    // Draws the overlay over the bands and checks every pixel against its textured blend.
    template <typename Overlay>
    void check(const char* name, Overlay overlay, int32_t slot, bool wrap)
    {
        std::vector<uint16_t> background = paint_background();
        overlay();
        std::vector<uint16_t> frame = read_and_save(std::string(name) + ".png");
        texels tex = read_texels(slot);
        ASSERT_GT(tex.width, 0) << name;
        check_counts n = check_textured(frame, background, width, height, glob_vertex[0].diffuse, tex,
                                        drawn_uv_map(width, height), wrap);
        EXPECT_EQ(n.wrong, 0) << name;
        EXPECT_GT(n.exact, width * height / 10) << name << ": too few fields checked exactly";
    }
};

} // namespace

TEST_F(overlay_picture, the_glare_is_the_exact_blend_of_white_over_the_view)
{
    for (float strength : {1.0f, 0.4f}) {
        std::vector<uint16_t> background = paint_background();
        blind = strength;
        draw_blinded_effect();
        std::vector<uint16_t> frame = read_and_save(strength == 1.0f ? "glare_full.png" : "glare_0_4.png");
        int32_t alpha = strength == 1.0f ? 200 : 102;
        int32_t wrong = 0;
        for (size_t i = 0; i < frame.size(); i++) {
            uint16_t expected = packed(blend({255, 255, 255}, widened(background[i]), alpha));
            if (frame[i] != expected && wrong++ < 5)
                ADD_FAILURE() << "pixel " << i % width << ", " << i / width << ": " << std::hex << frame[i] << " not "
                              << expected;
        }
        EXPECT_EQ(wrong, 0) << strength;
    }
    // Without glare the wash changes nothing.
    std::vector<uint16_t> background = paint_background();
    blind = 0.0f;
    platform::reset_invisible_primitive_count();
    draw_blinded_effect();
    EXPECT_EQ(platform::invisible_primitive_count(), 1);
    EXPECT_EQ(read_frame(), background);
}

TEST_F(overlay_picture, night_vision_washes_the_view_green_through_its_texture)
{
    night_vision_fx_level = 0.6f;
    check("night_vision", draw_night_vision_fx, night_v_texture, true);
    EXPECT_EQ(glob_vertex[0].diffuse, 0x9900FF00u);
}

TEST_F(overlay_picture, red_out_tints_the_view_through_its_blotch)
{
    lib_red_out = 0.7f;
    check("red_out", red_out_weather, red_out_blotch_texture, false);
}

TEST_F(overlay_picture, black_out_darkens_the_view_to_black_at_half_strength)
{
    lib_black_out = 0.25f;
    check("black_out_0_25", black_out_weather, black_out_texture, true);
    lib_black_out = 0.5f;
    paint_background();
    black_out_weather();
    std::vector<uint16_t> frame = read_and_save("black_out_0_5.png");
    EXPECT_EQ(frame, std::vector<uint16_t>(frame.size(), 0));
}

TEST_F(overlay_picture, rain_and_snow_lie_over_the_view_lit_by_the_ambient_light)
{
    visual_configuration.flags |= visual_weather;
    // A grey overcast day's ambient light.
    SetTrunkColour(trunk_obj_amb, 0.8f, 0.8f, 0.85f);
    ProcessTrunk(trunk_obj_amb);
    ASSERT_EQ(trunk_obj_amb->int_r, 204);
    skarn::srand(77);
    check("rain", [] { draw_rain_fx(20); }, rain_texture_index, true);
    check("snow", [] { draw_snow_fx(3); }, snow_texture_index, true);
}
