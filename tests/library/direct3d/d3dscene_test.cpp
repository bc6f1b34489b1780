// tests/library/direct3d/d3dscene_test.cpp
#include "library/direct3d/d3dscene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/direct3d/d3dinit.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"
#include "library/direct3d/d3dpoly.h"
#include "platform/device3d.h"
#include "tests/support/d3d_quad.h"
#include "tests/support/display_setup.h"
#include "tests/support/png_writer.h"

using namespace skarn;

// Counts the logged calls of one kind since the log was last cleared. Left at its default, the
// state argument matches every entry; otherwise only calls for that render state count.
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
    // The first end only lowers scenecount from 2 to 1, so the device's scene stays open until the
    // second.
    EXPECT_TRUE(platform::in_scene());
    EXPECT_EQ(D3DEndScene(), 0);
    EXPECT_FALSE(platform::in_scene());
    EXPECT_EQ(scenecount, 0);
    EXPECT_EQ(count_calls(platform::device_call::begin_scene), 1);
    EXPECT_EQ(count_calls(platform::device_call::end_scene), 1);

    // A failed begin still raises scenecount to 1, so the caller owes a matching D3DEndScene even
    // after an error; without it the count would never return to 0.
    platform::fail_next_device_call(platform::device_call::begin_scene);
    EXPECT_NE(D3DBeginScene(), 0) << "the device's failure is handed on";
    EXPECT_EQ(scenecount, 1);
    D3DEndScene();
    EXPECT_EQ(scenecount, 0);
}

TEST(render_state_cache, a_switch_reaches_the_device_only_on_a_change_and_again_after_a_start_up)
{
    // Both frame pairs drive the same fill mode state, so the cache is checked per render state
    // and not per function.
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
        // The counts run on within a case: the repeated on adds nothing, and the first off brings
        // the total to 2.
        EXPECT_EQ(count_calls(platform::device_call::set_render_state, c.state), 1) << c.state;
        c.off();
        c.off();
        EXPECT_EQ(count_calls(platform::device_call::set_render_state, c.state), 2) << c.state;
        // Makes the cache forget what it knew. The state was already off, yet the next off must be
        // sent again, since a device that has just started up may hold something else.
        InitD3DIntegration();
        platform::clear_device_log();
        c.off();
        EXPECT_EQ(count_calls(platform::device_call::set_render_state, c.state), 1) << "after a start-up " << c.state;
    }
    platform::clear_device_log();
    D3DSetZBias(5);
    D3DSetZBias(5);
    D3DSetZBias(0);
    // Of the values 5, 5 and 0 the repeat is dropped, which leaves two calls and 0 on the device.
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
    // The three components are packed as red, green, blue under a full alpha byte.
    EXPECT_EQ(value, 0xFF123456u);
}

TEST(D3DFillRGBBlock, fills_the_rectangle_untextured_inside_the_scene)
{
    test_support::set_up_display();
    platform::texture_id t = 0;
    ASSERT_EQ(platform::create_texture(8, 8, platform::texture_pixel_format(platform::texture_format::r5g6b5), &t),
              platform::device_ok);
    // Binds a real texture and records it in lasttexture, so that the fill has something to clear
    // and the 0 checked below is not just a leftover.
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
        // An rhw of 1 at each corner means no perspective, and the full top byte of specular keeps
        // fog off the fill.
        EXPECT_EQ(glob_vertex[i].rhw, 1.0f);
        EXPECT_EQ(glob_vertex[i].specular, 0xFF000000u);
    }
    EXPECT_EQ(count_calls(platform::device_call::draw_primitive), 1);
    // The right and bottom edges are exclusive: a fill to 30, 25 ends at pixel 29, 24. Pure red
    // 0xFFFF0000 reads back as 0xF800 in 5-6-5.
    struct {
        int32_t x, y;
        uint16_t pixel;
    } probes[] = {{10, 20, 0xF800}, {29, 24, 0xF800}, {30, 24, 0}, {29, 25, 0}, {9, 20, 0}, {10, 19, 0}};
    for (auto& p : probes)
        EXPECT_EQ(platform::read_target_pixel(p.x, p.y), p.pixel) << p.x << ", " << p.y;
}

// The device widens a 5-bit field by repeating its top bits; the target keeps the top bits of
// each 8-bit component.
static uint16_t shown_565(uint16_t texel_1555)
{
    // For example 25 becomes 200 | 6 = 206, and 31 becomes 255, so full intensity stays full.
    auto widen = [](uint32_t v) { return v << 3 | v >> 2; };
    uint32_t r = widen(texel_1555 >> 10 & 31), g = widen(texel_1555 >> 5 & 31), b = widen(texel_1555 & 31);
    // Red and blue come back as the same five bits, but green gains one: 7 widens to 57 and is
    // kept as 14.
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

TEST(headless_frame, a_fill_and_a_masked_checker_over_it)
{
    test_support::set_up_display();
    // The clear further down includes the depth buffer, so its memory must exist first.
    DDSetZBufferStatus(1);
    ASSERT_TRUE(platform::display_surface_memory(platform::surface_id::z).memory);

    // A 64 x 64 checker of 8-texel squares with a black (masked) hole of 16 x 16 in the middle.
    constexpr int32_t n = 64;
    const uint8_t light[3] = {200, 60, 40}, dark[3] = {40, 180, 220};
    std::vector<uint8_t> pixels;
    for (int32_t y = 0; y < n; y++)
        for (int32_t x = 0; x < n; x++) {
            // Texels 24 to 39 are exactly squares 3 and 4 in each direction, which is what in_hole
            // tests later.
            bool hole = x >= 24 && x < 40 && y >= 24 && y < 40;
            const uint8_t* c = (x / 8 + y / 8) % 2 ? dark : light;
            for (int k = 0; k < 3; k++)
                pixels.push_back(hole ? 0 : c[k]);
        }
    int32_t word = -1;
    int32_t index = D3DNewShareTexture(texture_16bit_masked, n, pixels.data(), word);
    ASSERT_GE(index, 0);
    platform::texture_id texture = DDGetTexTextures()->slots[index].texture_in_use;

    // The quad maps 4 pixels to a texel: the texture's square (x, y) covers 32 x 32 pixels.
    const int32_t qx = 192, qy = 112, scale = 4;
    const uint32_t fill = 0xFF3080F0;
    platform::clear(0, nullptr, platform::clear_target | platform::clear_z_buffer, 0xFF000000, 0.0f);
    ASSERT_EQ(D3DBeginScene(), 0);
    // The fill has to come before the quad: it reaches past the quad on each side, and the masked
    // hole must let it show through.
    D3DFillRGBBlock(150, 60, 490, 420, fill);
    test_support::draw_textured_quad(qx, qy, qx + n * scale, qy + n * scale, texture);
    ASSERT_EQ(D3DEndScene(), 0);
    std::string png = test_support::save_surface_png(platform::surface_id::back, "d3d_fill_and_checker");
    EXPECT_FALSE(png.empty());

    // The components shrink to 6, 32 and 30, which pack to 0x341E.
    const uint16_t fill_565 = static_cast<uint16_t>((0x30 >> 3) << 11 | (0x80 >> 2) << 5 | 0xF0 >> 3);
    struct {
        int32_t x, y;
        uint16_t pixel;
    } edges[] = {{150, 60, fill_565}, {489, 419, fill_565}, {490, 419, 0}, {489, 420, 0}, {149, 60, 0}, {150, 59, 0}};
    for (auto& e : edges)
        EXPECT_EQ(platform::read_target_pixel(e.x, e.y), e.pixel) << "fill edge " << e.x << ", " << e.y;

    // Bit 15 marks the texel as opaque in the masked 1-5-5-5 format; 200, 60 and 40 shrink to 25,
    // 7 and 5.
    uint16_t light_texel = static_cast<uint16_t>(0x8000 | (200 >> 3) << 10 | (60 >> 3) << 5 | 40 >> 3);
    uint16_t dark_texel = static_cast<uint16_t>(0x8000 | (40 >> 3) << 10 | (180 >> 3) << 5 | 220 >> 3);
    // Squares a texel or more inside: pixel centres 5 to 27 of each 32-pixel square.
    for (int32_t sy = 0; sy < 8; sy++)
        for (int32_t sx = 0; sx < 8; sx++) {
            bool in_hole = sx >= 3 && sx < 5 && sy >= 3 && sy < 5;
            // Square parity picks the colour just as (x / 8 + y / 8) % 2 did for the texels, so an
            // odd sum is dark.
            uint16_t expected = in_hole ? fill_565 : shown_565((sx + sy) % 2 ? dark_texel : light_texel);
            // Three probes along each square's diagonal keep away from its borders, where
            // neighbouring texels could take part.
            for (int32_t p : {5, 16, 26}) {
                int32_t x = qx + sx * 32 + p, y = qy + sy * 32 + p;
                ASSERT_EQ(platform::read_target_pixel(x, y), expected) << "square " << sx << ", " << sy << " at " << x
                                                                       << ", " << y;
            }
        }
}
