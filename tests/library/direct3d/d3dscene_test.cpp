// tests/library/direct3d/d3dscene_test.cpp
#include "library/direct3d/d3dscene.h"

#include <gtest/gtest.h>

#include "library/direct3d/d3dinit.h"
#include "library/direct3d/d3dpoly.h"
#include "platform/device3d.h"
#include "tests/support/display_setup.h"

using namespace skarn;

static int32_t count_calls(platform::device_call call, uint32_t state = platform::any_state)
{
    int32_t n = 0;
    for (int32_t i = 0; i < platform::device_log_count(); i++) {
        const platform::device_log_entry& e = platform::device_log()[i];
        if (e.call == call && (state == platform::any_state || e.state == state))
            n++;
    }
    return n;
}

TEST(D3DBeginScene, only_the_outer_pair_reaches_the_device)
{
    test_support::set_up_display();
    platform::clear_device_log();
    EXPECT_EQ(D3DBeginScene(), 0);
    EXPECT_EQ(D3DBeginScene(), 0);
    EXPECT_EQ(scenecount, 2);
    EXPECT_EQ(D3DEndScene(), 0);
    EXPECT_TRUE(platform::in_scene());
    EXPECT_EQ(D3DEndScene(), 0);
    EXPECT_FALSE(platform::in_scene());
    EXPECT_EQ(scenecount, 0);
    EXPECT_EQ(count_calls(platform::device_call::begin_scene), 1);
    EXPECT_EQ(count_calls(platform::device_call::end_scene), 1);

    platform::fail_next_device_call(platform::device_call::begin_scene);
    EXPECT_NE(D3DBeginScene(), 0) << "the device's failure is handed on";
    EXPECT_EQ(scenecount, 1);
    D3DEndScene();
    EXPECT_EQ(scenecount, 0);
}

TEST(render_state_cache, a_switch_reaches_the_device_only_on_a_change_and_again_after_a_start_up)
{
    struct {
        void (*on)();
        void (*off)();
        uint32_t state;
    } cases[] = {
        {D3DTextureWrapOn, D3DTextureWrapOff, platform::render_state_texture_address},
        {D3DZWriteEnable, D3DZWriteDisable, platform::render_state_z_write_enable},
        {WireFrameOn, WireFrameOff, platform::render_state_fill_mode},
        {VertexFrameOn, VertexFrameOff, platform::render_state_fill_mode},
    };
    test_support::set_up_display();
    for (auto& c : cases) {
        platform::clear_device_log();
        c.on();
        c.on();
        EXPECT_EQ(count_calls(platform::device_call::set_render_state, c.state), 1) << c.state;
        c.off();
        c.off();
        EXPECT_EQ(count_calls(platform::device_call::set_render_state, c.state), 2) << c.state;
        InitD3DIntegration();
        platform::clear_device_log();
        c.off();
        EXPECT_EQ(count_calls(platform::device_call::set_render_state, c.state), 1) << "after a start-up " << c.state;
    }
    platform::clear_device_log();
    D3DSetZBias(5);
    D3DSetZBias(5);
    D3DSetZBias(0);
    EXPECT_EQ(count_calls(platform::device_call::set_render_state, platform::render_state_z_bias), 2);
    uint32_t value = 0;
    platform::get_render_state(platform::render_state_z_bias, &value);
    EXPECT_EQ(value, 0u);
}

TEST(D3DSetFogColour, goes_to_the_device_every_time)
{
    test_support::set_up_display();
    platform::clear_device_log();
    D3DSetFogColour(0x12, 0x34, 0x56);
    D3DSetFogColour(0x12, 0x34, 0x56);
    EXPECT_EQ(count_calls(platform::device_call::set_render_state, platform::render_state_fog_colour), 2);
    uint32_t value = 0;
    platform::get_render_state(platform::render_state_fog_colour, &value);
    EXPECT_EQ(value, 0xFF123456u);
}

TEST(D3DFillRGBBlock, fills_the_rectangle_untextured_inside_the_scene)
{
    test_support::set_up_display();
    platform::texture_id t = 0;
    ASSERT_EQ(platform::create_texture(8, 8, platform::texture_pixel_format(platform::texture_format::r5g6b5), &t),
              platform::device_ok);
    platform::set_texture(0, t);
    lasttexture = t;
    platform::clear_device_log();
    D3DBeginScene();
    D3DFillRGBBlock(10, 20, 30, 25, 0xFFFF0000);
    D3DEndScene();
    EXPECT_EQ(lasttexture, 0u);
    EXPECT_EQ(current_state[platform::render_state_shade_mode], platform::shade_gouraud);
    EXPECT_EQ(current_state[platform::render_state_alpha_blend_enable], 0u);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(glob_vertex[i].rhw, 1.0f);
        EXPECT_EQ(glob_vertex[i].specular, 0xFF000000u);
    }
    EXPECT_EQ(count_calls(platform::device_call::draw_primitive), 1);
    struct {
        int32_t x, y;
        uint16_t pixel;
    } probes[] = {{10, 20, 0xF800}, {29, 24, 0xF800}, {30, 24, 0}, {29, 25, 0}, {9, 20, 0}, {10, 19, 0}};
    for (auto& p : probes)
        EXPECT_EQ(platform::read_target_pixel(p.x, p.y), p.pixel) << p.x << ", " << p.y;
}
