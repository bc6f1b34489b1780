// tests/platform/soft3d/device3d_test.cpp
#include "platform/device3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "platform/png.h"
#include "platform/soft3d/raster3d.h"

using namespace platform;

namespace {

// The states the engine sets at start-up, in its order.
const uint32_t engine_states[][2] = {
    {render_state_shade_mode, shade_gouraud}, {render_state_z_enable, 1},
    {render_state_z_write_enable, 0}, {render_state_z_func, compare_greater_equal},
    {render_state_cull_mode, cull_counter_clockwise}, {render_state_dither_enable, 1},
    {render_state_texture_perspective, 1}, {render_state_texture_map_blend, texture_blend_modulate_alpha},
    {render_state_specular_enable, 0}, {render_state_fog_enable, 1},
    {render_state_alpha_blend_enable, 1}, {render_state_source_blend, blend_source_alpha},
    {render_state_dest_blend, blend_inverse_source_alpha}, {render_state_colour_key_enable, 0},
    {render_state_fill_mode, fill_solid}, {render_state_subpixel, 1}, {render_state_last_pixel, 1},
    {render_state_alpha_test_enable, 1}, {render_state_alpha_func, compare_greater},
    {render_state_alpha_ref, 0},
};

// Full alpha and full colour, so a pixel drawn plainly becomes 0xFFFF in the 565 target, the value
// many tests look for.
constexpr uint32_t white = 0xFFFFFFFF;
constexpr uint32_t clear_fog = 0xFF000000;     // specular black, fog factor 255

// The defaults make a vertex that simply draws: depth 0.5 passes the engine's greater-or-equal
// test over an empty depth of 0, and rhw 1 leaves texture coordinates unchanged. The arguments are
// not in the order of the struct, where rhw stands before the colours.
tl_vertex vtx(float x, float y, uint32_t diffuse = white, float z = 0.5f, float u = 0, float v = 0,
              float rhw = 1.0f, uint32_t specular = clear_fog)
{
    return {x, y, z, rhw, diffuse, specular, u, v};
}

// Cuts the low bits off without rounding, so nearby inputs give the same pixel: 128, 128, 128
// becomes fields of 16, 32 and 16, which is 0x8410.
uint16_t rgb565(uint32_t r, uint32_t g, uint32_t b)
{
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

// A 32 x 32 target whose rows carry a few pixels of slack, so that a write past a row's end
// shows, and a device in the engine's start-up state.
struct device3d : testing::Test {
    // Each row has 40 - 32 = 8 pixels of slack, which the device is told of only through the
    // pitch.
    static constexpr int w = 32, h = 32, pitch_pixels = 40;
    // The buffers belong to the fixture and the device draws into them, so they have to outlive
    // it; TearDown releases the device before the members are destroyed.
    std::vector<uint16_t> colour = std::vector<uint16_t>(pitch_pixels * h, 0);
    std::vector<float> depth = std::vector<float>(pitch_pixels * h, 0.0f);

    void SetUp() override
    {
        // Pitches are in bytes: 80 for a row of 16-bit colour and 160 for a row of float depth.
        colour_target c = {colour.data(), pitch_pixels * 2, w, h};
        depth_target d = {depth.data(), pitch_pixels * 4, w, h};
        ASSERT_EQ(create_device(hal_device_guid, c, &d), device_ok);
        for (auto& s : engine_states) ASSERT_EQ(set_render_state(s[0], s[1]), device_ok);
        ASSERT_EQ(set_texture_stage_state(0, stage_state_mag_filter, filter_linear), device_ok);
        ASSERT_EQ(set_texture_stage_state(0, stage_state_min_filter, filter_linear), device_ok);
        // Stage 1 is turned off so that the texture of stage 0 alone decides the colour.
        ASSERT_EQ(set_texture_stage_state(1, stage_state_colour_op, colour_op_disable), device_ok);
        // Plain opaque drawing unless a test asks for more.
        set_render_state(render_state_alpha_blend_enable, 0);
        set_render_state(render_state_fog_enable, 0);
        // With culling off a test may list its vertices in either direction.
        set_render_state(render_state_cull_mode, cull_none);
        // Set-up calls are logged too, so the log is emptied to let a test find its own calls.
        clear_device_log();
    }
    void TearDown() override
    {
        // The device is released before its buffers are looked at, so that nothing draws during
        // the check.
        release_device();
        for (int y = 0; y < h; ++y)
            for (int x = w; x < pitch_pixels; ++x) {
                // The slack started as 0 and the fills between cases write 0 there as well, so
                // another value can only come from drawing. The assertion leaves at the first
                // stray pixel, which keeps the output short.
                ASSERT_EQ(colour[y * pitch_pixels + x], 0) << "colour written past the row at " << x << "," << y;
                ASSERT_EQ(depth[y * pitch_pixels + x], 0.0f) << "depth written past the row at " << x << "," << y;
            }
    }
    // The coordinates are not checked: x from 32 to 39 reaches the slack, and y has to stay below
    // 32.
    uint16_t& px(int x, int y) { return colour[y * pitch_pixels + x]; }
    float& zb(int x, int y) { return depth[y * pitch_pixels + x]; }

    // Each call makes a scene of its own, and since draws are queued, ending it is what lets a
    // test read the pixels straight afterwards. A failed assertion in here leaves only this
    // helper; the test itself goes on.
    void draw(uint32_t type, std::vector<tl_vertex> v, uint32_t flags = draw_do_not_clip)
    {
        ASSERT_EQ(begin_scene(), device_ok);
        ASSERT_EQ(draw_primitive(type, tl_vertex_format, v.data(), static_cast<int32_t>(v.size()), flags), device_ok);
        ASSERT_EQ(end_scene(), device_ok);
    }
    // A triangle covering the pixel (x, y) and its neighbours, clockwise on screen.
    void cover(int x, int y, uint32_t diffuse, float z = 0.5f, uint32_t specular = clear_fog)
    {
        // For (10, 10) the corners are (8, 8), (13, 8) and (8, 13). Pixels are sampled at whole
        // coordinates and the long edge runs along x + y = 21, so the pixel, at 20, lies just
        // inside.
        draw(primitive_triangle_list, {vtx(x - 2.0f, y - 2.0f, diffuse, z, 0, 0, 1, specular),
                                       vtx(x + 3.0f, y - 2.0f, diffuse, z, 0, 0, 1, specular),
                                       vtx(x - 2.0f, y + 3.0f, diffuse, z, 0, 0, 1, specular)});
    }
    // Texels are given in the bits of the format itself, row by row without gaps. The checks here
    // use EXPECT because a function that returns a value cannot use ASSERT.
    texture_id make_texture(texture_format f, int tw, int th, const std::vector<uint32_t>& texels)
    {
        texture_id t = 0;
        EXPECT_EQ(create_texture(tw, th, texture_pixel_format(f), &t), device_ok);
        texture_lock lock;
        EXPECT_EQ(lock_texture(t, &lock), device_ok);
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x) {
                // Rows are found through the pitch in bytes, as a texture may have longer rows
                // than its width needs.
                uint8_t* row = static_cast<uint8_t*>(lock.memory) + y * lock.pitch;
                // Only a8r8g8b8 has four bytes a texel; the other formats take the low 16 bits of
                // each value.
                if (f == texture_format::a8r8g8b8) reinterpret_cast<uint32_t*>(row)[x] = texels[y * tw + x];
                else reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(texels[y * tw + x]);
            }
        EXPECT_EQ(unlock_texture(t), device_ok);
        return t;
    }
    // Counts the visible 32 x 32 pixels and leaves the slack out, so a full target gives 1024.
    int count_pixels(uint16_t value)
    {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += px(x, y) == value;
        return n;
    }
};

// ---- Offer ----------------------------------------------------------------------------------------

TEST(device3d_enumeration, offers_one_hardware_device_the_engine_can_use)
{
    // The callback captures nothing and fills this record through its context pointer. It copies
    // the guid and the description, so nothing refers to the callback's arguments after the
    // enumeration.
    struct seen { int count; device_guid guid; device_description hw; } s{};
    ASSERT_EQ(enumerate_devices([](const device_guid* g, const char*, const char* name,
                                   const device_description* hw, const device_description*, void* c) {
        auto* s = static_cast<seen*>(c);
        ++s->count;
        s->guid = *g;
        s->hw = *hw;
        EXPECT_STRNE(name, "");
        return 1;
    }, &s), device_ok);
    ASSERT_EQ(s.count, 1);
    EXPECT_TRUE(s.guid == hal_device_guid);
    const device_description& d = s.hw;
    EXPECT_TRUE(d.flags & description_triangle_caps);
    EXPECT_TRUE(d.flags & description_colour_model);
    EXPECT_EQ(d.colour_model, colour_model_rgb);
    EXPECT_TRUE(d.triangle_caps.misc_caps & misc_caps_cull_none);
    EXPECT_NE(d.triangle_caps.texture_caps, 0u);
    EXPECT_TRUE(d.triangle_caps.shade_caps & shade_caps_alpha_flat_blend);
    EXPECT_TRUE(d.triangle_caps.shade_caps & shade_caps_fog_gouraud);
    EXPECT_TRUE(d.triangle_caps.raster_caps & raster_caps_fog_vertex);
    EXPECT_TRUE(d.triangle_caps.raster_caps & raster_caps_fog_table);
    EXPECT_TRUE(d.triangle_caps.texture_blend_caps & texture_blend_caps_modulate);
    EXPECT_EQ(d.z_buffer_bit_depth, bit_depth_16);

    std::vector<pixel_format> z;
    ASSERT_EQ(enumerate_z_buffer_formats(hal_device_guid, [](const pixel_format* f, void* c) {
        static_cast<std::vector<pixel_format>*>(c)->push_back(*f);
        return 1;
    }, &z), device_ok);
    // One format of 16 bits is offered although the depth target handed to the device holds
    // floats: what the engine is told need not be how depth is stored.
    ASSERT_EQ(z.size(), 1u);
    EXPECT_EQ(z[0].bit_count, 16u);
}

TEST_F(device3d, texture_formats_are_the_four_with_no_plain_555)
{
    std::vector<pixel_format> f;
    ASSERT_EQ(enumerate_texture_formats([](const pixel_format* p, void* c) {
        static_cast<std::vector<pixel_format>*>(c)->push_back(*p);
        return 1;
    }, &f), device_ok);
    // Must stop the test on a mismatch, because the loop below indexes four entries.
    ASSERT_EQ(f.size(), 4u);
    // The order matters as well as the set: 565, 1555, 4444 and then 8888, with the masks of red,
    // green, blue and alpha.
    struct { uint32_t bits, r, g, b, a; } expected[] = {
        {16, 0xF800, 0x07E0, 0x001F, 0}, {16, 0x7C00, 0x03E0, 0x001F, 0x8000},
        {16, 0x0F00, 0x00F0, 0x000F, 0xF000}, {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f[i].bit_count, expected[i].bits) << i;
        EXPECT_EQ(f[i].red_mask, expected[i].r) << i;
        EXPECT_EQ(f[i].green_mask, expected[i].g) << i;
        EXPECT_EQ(f[i].alpha_mask, expected[i].a) << i;
        EXPECT_EQ((f[i].flags & pixel_format_alpha_pixels) != 0, expected[i].a != 0) << i;
    }
    texture_id t;
    // This has the colour masks of the second offered format but neither its alpha mask nor its
    // flag, so a match on colour alone would accept it by mistake.
    pixel_format plain555 = {pixel_format_rgb, 16, 0x7C00, 0x03E0, 0x001F, 0};
    EXPECT_EQ(create_texture(8, 8, plain555, &t), device_error_unsupported);
}

TEST_F(device3d, render_states_outside_the_offer_are_refused_and_keep_the_old_value)
{
    // The first five are known states with a value the device does not offer; 200 is no known
    // state at all.
    struct { uint32_t state, value; } refused[] = {
        {render_state_texture_address, 2}, {render_state_z_func, 9}, {render_state_z_bias, 17},
        {render_state_source_blend, 3}, {render_state_colour_key_enable, 1}, {200, 0},
    };
    for (auto c : refused) {
        // Both start at 0, so the comparison also holds for the unknown state if reading it writes
        // nothing.
        uint32_t before = 0, after = 0;
        get_render_state(c.state, &before);
        EXPECT_EQ(set_render_state(c.state, c.value), device_error_unsupported) << c.state;
        get_render_state(c.state, &after);
        EXPECT_EQ(before, after) << c.state;
    }
}

// ---- Scenes, log and failures ----------------------------------------------------------------

TEST_F(device3d, scenes_do_not_nest_and_nothing_draws_outside_one)
{
    tl_vertex v[3] = {vtx(0, 0), vtx(32, 0), vtx(0, 32)};
    // Outside a scene a draw is an invalid call, a different answer from the one for bad
    // arguments.
    EXPECT_EQ(draw_primitive(primitive_triangle_list, tl_vertex_format, v, 3, draw_do_not_clip),
              device_error_invalid_call);
    EXPECT_EQ(end_scene(), device_error_invalid_call);
    EXPECT_EQ(begin_scene(), device_ok);
    // The refused second begin must not disturb the open scene, since the single end that follows
    // still succeeds.
    EXPECT_EQ(begin_scene(), device_error_invalid_call);
    EXPECT_EQ(end_scene(), device_ok);
    EXPECT_EQ(count_pixels(0), w * h);
}

TEST_F(device3d, the_log_records_calls_in_order_with_their_arguments)
{
    texture_id t = make_texture(texture_format::r5g6b5, 4, 4, std::vector<uint32_t>(16, 0xFFFF));
    // Emptied after the texture is made, so that the five entries are those of the calls below
    // alone.
    clear_device_log();
    begin_scene();
    set_render_state(render_state_z_bias, 4);
    set_texture(0, t);
    tl_vertex v[4] = {vtx(1, 1), vtx(9, 1), vtx(9, 9), vtx(1, 9)};
    draw_primitive(primitive_triangle_fan, tl_vertex_format, v, 4, draw_do_not_clip);
    end_scene();
    ASSERT_EQ(device_log_count(), 5);
    const device_log_entry* log = device_log();
    EXPECT_EQ(log[0].call, device_call::begin_scene);
    EXPECT_EQ(log[1].call, device_call::set_render_state);
    EXPECT_EQ(log[1].state, render_state_z_bias);
    EXPECT_EQ(log[1].value, 4u);
    EXPECT_EQ(log[2].call, device_call::set_texture);
    EXPECT_EQ(log[2].texture, t);
    EXPECT_EQ(log[3].call, device_call::draw_primitive);
    EXPECT_EQ(log[3].primitive, primitive_triangle_fan);
    EXPECT_EQ(log[3].vertex_count, 4);
    EXPECT_EQ(log[3].flags, draw_do_not_clip);
    // The draw's entry also names the texture bound at that moment, so a reader of the log need
    // not look back for the set_texture call.
    EXPECT_EQ(log[3].texture, t);
    EXPECT_EQ(log[4].call, device_call::end_scene);
    clear_device_log();
    EXPECT_EQ(device_log_count(), 0);
}

TEST_F(device3d, an_injected_failure_hits_the_next_matching_call_only)
{
    fail_next_device_call(device_call::begin_scene, -77);
    EXPECT_EQ(begin_scene(), -77);
    // A begin made to fail opens no scene, which is why the next begin is accepted instead of
    // being refused as nested.
    EXPECT_FALSE(in_scene());
    EXPECT_EQ(begin_scene(), device_ok);
    fail_next_device_call(device_call::end_scene);
    // No code was given for this failure, so the generic one comes back. The scene stays open, and
    // the second end closes it.
    EXPECT_EQ(end_scene(), device_error_generic);
    EXPECT_EQ(end_scene(), device_ok);

    // Aimed at one render state: others go through, the aimed one fails and stays unchanged.
    fail_next_device_call(device_call::set_render_state, device_error_generic, render_state_specular_enable);
    EXPECT_EQ(set_render_state(render_state_z_write_enable, 1), device_ok);
    EXPECT_EQ(set_render_state(render_state_specular_enable, 1), device_error_generic);
    // Starts at a value no one has set, so that a read which wrote nothing would show.
    uint32_t value = 9;
    get_render_state(render_state_specular_enable, &value);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(set_render_state(render_state_specular_enable, 1), device_ok);

    fail_next_device_call(device_call::set_viewport);
    EXPECT_EQ(set_viewport({0, 0, 16, 16}), device_error_generic);
    fail_next_device_call(device_call::create_device);
    colour_target c = {colour.data(), pitch_pixels * 2, w, h};
    EXPECT_EQ(create_device(hal_device_guid, c, nullptr), device_error_generic);
    // A failed creation leaves the device that was there before in place.
    EXPECT_TRUE(device_exists());
    // The failed call is logged like any other, as the newest entry, with the result it returned.
    EXPECT_EQ(device_log()[device_log_count() - 1].result, device_error_generic);
}

TEST(device3d_enumeration, a_substituted_list_is_reported_and_creatable)
{
    enumerated_device list[2] = {};
    list[0].guid = mmx_device_guid;
    list[0].name = "mmx";
    list[1].guid = rgb_device_guid;
    list[1].name = "rgb";
    list[1].software.triangle_caps.misc_caps = misc_caps_cull_none;
    // The list replaces the whole offer for the process, so until it is taken back the usual
    // hardware device does not exist.
    set_enumerated_devices(list, 2);
    std::vector<std::string> names;
    enumerate_devices([](const device_guid*, const char*, const char* name, const device_description*,
                         const device_description* sw, void* c) {
        auto* n = static_cast<std::vector<std::string>*>(c);
        n->push_back(name);
        if (n->size() == 2) { EXPECT_EQ(sw->triangle_caps.misc_caps, misc_caps_cull_none); }
        // Returning 1 asks for the next device; the test needs both names.
        return 1;
    }, &names);
    EXPECT_EQ(names, (std::vector<std::string>{"mmx", "rgb"}));
    std::vector<uint16_t> pixels(16 * 16);
    colour_target c = {pixels.data(), 32, 16, 16};
    // The hardware guid is refused because the substituted list does not hold it, although it is
    // the guid the other tests use.
    EXPECT_EQ(create_device(hal_device_guid, c, nullptr), device_error_invalid_params);
    EXPECT_EQ(create_device(rgb_device_guid, c, nullptr), device_ok);
    // Brings the usual offer back, without which later tests could not create their hardware
    // device.
    set_enumerated_devices(nullptr, 0);
    release_device();
}

// ---- Coverage --------------------------------------------------------------------------------------

TEST_F(device3d, a_quad_of_two_triangles_is_filled_once_by_the_top_left_rule)
{
    // Half white over black marks each pixel once; a second coat would show.
    set_render_state(render_state_alpha_blend_enable, 1);
    // Alpha 0x80 over black gives 128 in each channel, or 0x8410. A second coat would be clearly
    // lighter, and a gap would stay 0.
    uint32_t half = 0x80FFFFFF;
    // The fan splits the square along the diagonal from (4, 4) to (20, 20). The pixels on that
    // shared edge must go to just one of the two triangles.
    draw(primitive_triangle_fan, {vtx(4, 4, half), vtx(20, 4, half), vtx(20, 20, half), vtx(4, 20, half)});
    uint16_t once = rgb565(128, 128, 128);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixels on the left and top edges at 4 belong to the square and those on the right
            // and bottom edges at 20 do not, which makes 16 x 16 pixels.
            bool inside = x >= 4 && x < 20 && y >= 4 && y < 20;
            ASSERT_EQ(px(x, y), inside ? once : 0) << x << "," << y;
        }
}

TEST_F(device3d, a_fan_of_slivers_neither_gaps_nor_double_blends)
{
    set_render_state(render_state_alpha_blend_enable, 1);
    uint32_t half = 0x80FFFFFF;
    // The hub lies off the pixel grid, so the spokes cross pixels at uneven places.
    std::vector<tl_vertex> fan = {vtx(15.3f, 16.7f, half)};
    const int spokes = 23;
    for (int i = 0; i <= spokes; ++i) {
        double a = -2 * M_PI * i / spokes;      // clockwise on screen
        // The factor (i * 7) % 5 runs through 0 to 4, so the rim jumps between radius 9 and 14.
        // Even at 14 the fan ends near x 29.3 and y 30.7, inside the target.
        double r = 9.0 + 5.0 * ((i * 7) % 5) / 4.0;
        // The last spoke has to meet the first to close the fan. The formula would give 10.25 for
        // i = 23 but gives 9 for i = 0.
        if (i == spokes) r = 9.0;
        fan.push_back(vtx(static_cast<float>(15.3 + r * std::cos(a)), static_cast<float>(16.7 + r * std::sin(a)), half));
    }
    draw(primitive_triangle_fan, fan);
    uint16_t once = rgb565(128, 128, 128);
    // The rim is ragged, so here a pixel may be either empty or coated once; a third value means
    // that two slivers both drew it.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_TRUE(px(x, y) == 0 || px(x, y) == once) << x << "," << y;
    // The centre and a ring well inside the rim are all covered.
    for (int i = 0; i < 64; ++i) {
        double a = 2 * M_PI * i / 64;
        // The closest edge between two rim points is 9 * cos(pi / 23), about 8.9, from the hub.
        // The largest radius tried is 7.5, and rounding to a pixel adds at most about 0.7, so
        // every pixel checked lies inside.
        for (double r = 0; r < 8.0; r += 0.5) {
            int x = static_cast<int>(std::lround(15.3 + r * std::cos(a)));
            int y = static_cast<int>(std::lround(16.7 + r * std::sin(a)));
            ASSERT_EQ(px(x, y), once) << x << "," << y;
        }
    }
}

TEST_F(device3d, culling_drops_the_chosen_winding_and_degenerate_triangles)
{
    // (2,2) (28,2) (2,28) runs clockwise on a screen with y down.
    struct { uint32_t cull; bool clockwise; bool drawn; } cases[] = {
        {cull_none, true, true}, {cull_none, false, true},
        {cull_counter_clockwise, true, true}, {cull_counter_clockwise, false, false},
        {cull_clockwise, true, false}, {cull_clockwise, false, true},
    };
    for (auto c : cases) {
        std::fill(colour.begin(), colour.end(), 0);
        set_render_state(render_state_cull_mode, c.cull);
        // The other branch lists the same three points with the last two swapped, which turns the
        // winding and leaves the shape alone.
        if (c.clockwise) draw(primitive_triangle_list, {vtx(2, 2), vtx(28, 2), vtx(2, 28)});
        else draw(primitive_triangle_list, {vtx(2, 2), vtx(2, 28), vtx(28, 2)});
        EXPECT_EQ(px(5, 5) == 0xFFFF, c.drawn) << "cull " << c.cull << " clockwise " << c.clockwise;
    }
    std::fill(colour.begin(), colour.end(), 0);
    set_render_state(render_state_cull_mode, cull_none);
    // The three points lie on one line, so the triangle has no area and must leave the target
    // empty even with culling off.
    draw(primitive_triangle_list, {vtx(2, 2), vtx(10, 10), vtx(20, 20)});
    EXPECT_EQ(count_pixels(0), w * h);
}

// ---- Depth -----------------------------------------------------------------------------------------

TEST_F(device3d, each_depth_function_compares_the_biased_depth_with_the_stored_one)
{
    set_render_state(render_state_z_write_enable, 1);
    // Greater depth is nearer, and one step of bias is 1/65536. A vertex 3 steps below the stored
    // 0.5 with a bias of 4 ends 1 step above and passes; one 5 steps below ends 1 step short and
    // fails.
    struct { uint32_t func; float stored, z; uint32_t bias; bool passes; } cases[] = {
        {compare_greater_equal, 0.5f, 0.5f, 0, true},
        {compare_greater_equal, 0.5f, 0.49f, 0, false},
        {compare_greater_equal, 0.5f, 0.5f - 3.0f / 65536, 4, true},    // the bias lifts it past
        {compare_greater_equal, 0.5f, 0.5f - 5.0f / 65536, 4, false},
        {compare_greater, 0.5f, 0.5f, 0, false},
        {compare_greater, 0.5f, 0.5f, 1, true},
        {compare_less, 0.5f, 0.25f, 0, true},
        {compare_less, 0.5f, 0.5f, 0, false},
        {compare_less_equal, 0.5f, 0.5f, 0, true},
        {compare_less_equal, 0.5f, 0.75f, 0, false},
        {compare_equal, 0.5f, 0.5f, 0, true},
        {compare_equal, 0.5f, 0.25f, 0, false},
        {compare_not_equal, 0.5f, 0.25f, 0, true},
        {compare_always, 0.5f, 0.0f, 0, true},
        {compare_never, 0.5f, 0.9f, 0, false},
    };
    for (auto c : cases) {
        std::fill(colour.begin(), colour.end(), 0);
        // No rectangles means the whole viewport. Each case needs its own stored depth, because
        // the one before may have written.
        ASSERT_EQ(clear(0, nullptr, clear_z_buffer, 0, c.stored), device_ok);
        set_render_state(render_state_z_func, c.func);
        set_render_state(render_state_z_bias, c.bias);
        cover(10, 10, white, c.z);
        // The biased depth is also what gets stored, so later draws are compared with it and not
        // with the vertex's own z.
        float written = c.z + c.bias / 65536.0f;
        EXPECT_EQ(px(10, 10) == 0xFFFF, c.passes) << "func " << c.func << " z " << c.z << " bias " << c.bias;
        EXPECT_FLOAT_EQ(zb(10, 10), c.passes ? written : c.stored) << "func " << c.func;
    }
}

TEST_F(device3d, depth_is_written_only_with_z_write_and_clamped_only_without_the_flag)
{
    ASSERT_EQ(clear(0, nullptr, clear_z_buffer | clear_target, 0xFFFF0000, 0.0f), device_ok);
    EXPECT_EQ(px(3, 3), 0xF800);
    EXPECT_EQ(zb(3, 3), 0.0f);
    cover(10, 10, white, 0.75f);
    EXPECT_EQ(px(10, 10), 0xFFFF);
    EXPECT_EQ(zb(10, 10), 0.0f);            // the engine starts with z-write off
    set_render_state(render_state_z_write_enable, 1);
    // Flag 0 lets the device clip, and depth 1.5 is then held at 1.0.
    draw(primitive_triangle_list, {vtx(0, 0, white, 1.5f), vtx(30, 0, white, 1.5f), vtx(0, 30, white, 1.5f)}, 0);
    EXPECT_EQ(zb(5, 5), 1.0f);
    // With the flag the depth is stored as given. It passes because 1.5 is greater than the 1.0
    // left by the draw before.
    draw(primitive_triangle_list, {vtx(0, 0, white, 1.5f), vtx(30, 0, white, 1.5f), vtx(0, 30, white, 1.5f)});
    EXPECT_EQ(zb(5, 5), 1.5f);
}

TEST_F(device3d, depth_is_linear_in_screen_space)
{
    set_render_state(render_state_z_write_enable, 1);
    // Column 0 has depth 0 and the others more; passing always keeps the outcome free of what the
    // buffer held.
    set_render_state(render_state_z_func, compare_always);
    // Depth rises from 0 at x = 0 to 1 at x = 32, so column 8 must hold 8 / 32 = 0.25.
    draw(primitive_triangle_fan, {vtx(0, 0, white, 0.0f), vtx(32, 0, white, 1.0f),
                                  vtx(32, 32, white, 1.0f), vtx(0, 32, white, 0.0f)});
    for (int x = 0; x < w; ++x) EXPECT_NEAR(zb(x, 16), x / 32.0, 1e-6) << x;
}

// ---- The pixel pipeline ----------------------------------------------------------------------------

TEST_F(device3d, the_alpha_test_drops_alpha_zero_before_depth_is_written)
{
    set_render_state(render_state_z_write_enable, 1);
    // The engine's test asks for an alpha greater than 0, so 0 is dropped. A dropped pixel must
    // not leave its depth either, or it would hide later draws while being invisible itself.
    cover(10, 10, 0x00FFFFFF, 0.5f);
    EXPECT_EQ(px(10, 10), 0);
    EXPECT_EQ(zb(10, 10), 0.0f);
    // Alpha 1 is the smallest that passes, and since blending is off it still draws full white.
    cover(10, 10, 0x01FFFFFF, 0.5f);
    EXPECT_EQ(px(10, 10), 0xFFFF);
    EXPECT_EQ(zb(10, 10), 0.5f);
}

TEST_F(device3d, a_primitive_of_alpha_zero_vertices_under_the_alpha_test_is_logged_but_not_queued)
{
    set_render_state(render_state_z_write_enable, 1);
    // The count goes on across draws and tests, so it is brought to 0 first.
    reset_invisible_primitive_count();
    cover(10, 10, 0x00FFFFFF, 0.5f);
    EXPECT_EQ(invisible_primitive_count(), 1);
    // The helper ends its scene, so the newest entry is end_scene and the draw is the one before
    // it.
    EXPECT_EQ(device_log()[device_log_count() - 2].call, device_call::draw_primitive);
    EXPECT_EQ(device_log()[device_log_count() - 2].result, device_ok);
    EXPECT_EQ(px(10, 10), 0);
    EXPECT_EQ(zb(10, 10), 0.0f);
    // One vertex with alpha is drawn; so is everything once the test no longer drops alpha 0.
    draw(primitive_triangle_list, {vtx(8, 8, 0x00FFFFFF), vtx(13, 8, 0x00FFFFFF), vtx(8, 13, 0x01FFFFFF)});
    EXPECT_EQ(invisible_primitive_count(), 1);
    // Each of these alone ends the shortcut. With greater-or-equal, for example, alpha 0 passes
    // against a reference of 0, so skipping the primitive would lose pixels and depth.
    struct { uint32_t state, value; } keep_drawing[] = {
        {render_state_alpha_test_enable, 0}, {render_state_alpha_func, compare_greater_equal},
        {render_state_alpha_ref, 1}, {render_state_texture_map_blend, texture_blend_modulate},
    };
    for (auto k : keep_drawing) {
        uint32_t old = 0;
        get_render_state(k.state, &old);
        set_render_state(k.state, k.value);
        cover(10, 10, 0x00FFFFFF, 0.5f);
        EXPECT_EQ(invisible_primitive_count(), 1) << "state " << k.state;
        // The old value goes back, so that each case tests one change and not a sum of them.
        set_render_state(k.state, old);
    }
    // With the test off the alpha-0 triangle still writes its depth.
    EXPECT_EQ(zb(10, 10), 0.5f);
}

TEST_F(device3d, adds_up_the_time_spent_drawing_queued_work_until_reset)
{
    reset_device_drawing_seconds();
    EXPECT_EQ(device_drawing_seconds(), 0.0);
    // An empty scene and a flush with nothing queued draw nothing.
    ASSERT_EQ(begin_scene(), device_ok);
    ASSERT_EQ(end_scene(), device_ok);
    flush_device();
    // The exact 0 shows that an empty flush adds no time at all, not merely little.
    EXPECT_EQ(device_drawing_seconds(), 0.0);
    cover(10, 10, 0xFFFFFFFF);
    double once = device_drawing_seconds();
    EXPECT_GT(once, 0.0);
    cover(20, 20, 0xFFFFFFFF);
    // The second draw has to add to the total, not replace it.
    EXPECT_GT(device_drawing_seconds(), once);
    reset_device_drawing_seconds();
    EXPECT_EQ(device_drawing_seconds(), 0.0);
}

TEST_F(device3d, blending_mixes_with_the_widened_destination)
{
    set_render_state(render_state_alpha_blend_enable, 1);
    // The alpha test is off because it would drop the source with alpha 0 before blending.
    set_render_state(render_state_alpha_test_enable, 0);
    // The destination is widened to 8 bits first. For red at alpha 0x40 over white, green is 255 *
    // (255 - 64) / 255 = 191 and red stays 255; for red at 0x80 over blue 31, the blue counts as
    // 255 and 127 of it remains.
    struct { uint16_t dest; uint32_t source; uint16_t expected; } cases[] = {
        {0x0000, 0x80FFFFFF, rgb565(128, 128, 128)},
        {0xFFFF, 0x40FF0000, rgb565(255, 191, 191)},
        {0x1234, 0xFF00FF00, 0x07E0},           // opaque source replaces
        {0x1234, 0x00FF00FF, 0x1234},           // transparent source keeps the destination
        {0x001F, 0x80FF0000, rgb565(128, 0, 127)},
    };
    for (auto c : cases) {
        std::fill(colour.begin(), colour.end(), 0);
        px(10, 10) = c.dest;
        cover(10, 10, c.source);
        EXPECT_EQ(px(10, 10), c.expected) << std::hex << c.dest << " under " << c.source;
    }
}

TEST_F(device3d, vertex_fog_mixes_towards_the_fog_colour_by_the_specular_alpha)
{
    set_render_state(render_state_fog_enable, 1);
    set_render_state(render_state_fog_colour, 0xFF0000FF);
    // The factor says how much of the pixel's own colour is left: 255 all, 0 none. White at 128
    // over blue fog keeps 128 of red and green, while blue is 255 on both sides and does not
    // change.
    struct { uint32_t fog; uint16_t expected; } cases[] = {
        {255, 0xFFFF}, {128, rgb565(128, 128, 255)}, {0, 0x001F},
    };
    for (auto c : cases) {
        cover(10, 10, white, 0.5f, c.fog << 24);
        EXPECT_EQ(px(10, 10), c.expected) << "fog " << c.fog;
    }
    // With fog off the same alpha of 0 in the specular colour must have no effect.
    set_render_state(render_state_fog_enable, 0);
    cover(10, 10, white, 0.5f, 0);
    EXPECT_EQ(px(10, 10), 0xFFFF);
}

TEST_F(device3d, specular_adds_and_saturates_when_enabled)
{
    uint32_t diffuse = 0xFF646464, specular = 0xFFC81400;     // (100,100,100) + (200,20,0)
    cover(10, 10, diffuse, 0.5f, specular);
    // While the state is off the specular colour is ignored, although its alpha is still there for
    // fog.
    EXPECT_EQ(px(10, 10), rgb565(100, 100, 100));
    set_render_state(render_state_specular_enable, 1);
    cover(10, 10, diffuse, 0.5f, specular);
    // Red would be 100 + 200 = 300 and stops at 255 instead of wrapping round; green becomes 120
    // and blue stays at 100.
    EXPECT_EQ(px(10, 10), rgb565(255, 120, 100));
}

TEST_F(device3d, flat_shading_takes_the_first_vertex_colour_and_still_interpolates_fog)
{
    set_render_state(render_state_shade_mode, shade_flat);
    set_render_state(render_state_fog_enable, 1);
    set_render_state(render_state_fog_colour, 0xFF000000);
    // Only the first vertex is red, and both triangles of the fan start from it. The fog factor
    // falls from 255 in the top row to 0 at the bottom, with black fog, so fog shows as darkening.
    draw(primitive_triangle_fan, {vtx(0, 0, 0xFFFF0000, 0.5f, 0, 0, 1, 0xFF000000),
                                  vtx(32, 0, 0xFF00FF00, 0.5f, 0, 0, 1, 0xFF000000),
                                  vtx(32, 32, 0xFF0000FF, 0.5f, 0, 0, 1, 0x00000000),
                                  vtx(0, 32, 0xFF0000FF, 0.5f, 0, 0, 1, 0x00000000)});
    EXPECT_EQ(px(20, 0), 0xF800);          // pure red where the fog is clear
    // This pixel lies in the fan's second triangle, the first one checked lies in the other; the
    // fog factor here is about a quarter.
    uint16_t lower = px(20, 24);
    EXPECT_EQ(lower & 0x07FF, 0);          // still only red, darkened by fog
    EXPECT_LT(lower, 0xF800);
}

TEST_F(device3d, gouraud_interpolates_colours_across_the_triangle)
{
    draw(primitive_triangle_fan, {vtx(0, 0, 0xFF000000), vtx(32, 0, 0xFFFF0000),
                                  vtx(32, 32, 0xFFFF0000), vtx(0, 32, 0xFF000000)});
    // Red grows by 255 / 32 a column: column 16 has 127, which is 15 in five bits. One step either
    // way is allowed for rounding.
    for (int x = 0; x < w; ++x) EXPECT_NEAR(px(x, 16) >> 11, (x * 255 / 32) >> 3, 1) << x;
}

// ---- Texturing ---------------------------------------------------------------------------------------

TEST_F(device3d, each_texture_format_is_decoded)
{
    set_render_state(render_state_alpha_blend_enable, 1);
    // A field of n bits is stretched to 0 to 255. Four-bit fields grow by 17, so 8, 12 and 4 in
    // 0xF8C4 become 136, 204 and 68; the single alpha bit becomes 0 or 255.
    struct { texture_format format; uint32_t texel; uint16_t expected; } cases[] = {
        {texture_format::r5g6b5, 0x1234, 0x1234},
        {texture_format::a1r5g5b5, 0xFC1F, rgb565(255, 0, 255)},
        {texture_format::a1r5g5b5, 0x7FFF, 0x0000},                  // alpha 0: dropped
        {texture_format::a4r4g4b4, 0xF8C4, rgb565(136, 204, 68)},
        {texture_format::a4r4g4b4, 0x8FFF, rgb565(137, 137, 137)},  // alpha 8/15 over black
        {texture_format::a8r8g8b8, 0xFF102030, rgb565(0x10, 0x20, 0x30)},
        {texture_format::a8r8g8b8, 0x80FFFFFF, rgb565(128, 128, 128)},
    };
    for (auto c : cases) {
        std::fill(colour.begin(), colour.end(), 0);
        // All four texels are alike, so neither filtering nor the coordinates can change the
        // colour and the decoding alone is tested.
        texture_id t = make_texture(c.format, 2, 2, std::vector<uint32_t>(4, c.texel));
        set_texture(0, t);
        cover(10, 10, white);
        EXPECT_EQ(px(10, 10), c.expected) << static_cast<int>(c.format) << " " << std::hex << c.texel;
        set_texture(0, 0);
        release_texture(t);
    }
}

TEST_F(device3d, bilinear_filtering_weighs_the_two_nearest_texel_centres)
{
    // Texel centres sit at u = 0.25 and 0.75 of a two-texel row.
    texture_id t = make_texture(texture_format::a8r8g8b8, 2, 1, {0xFF000000, 0xFFFF0000});
    set_texture(0, t);
    set_render_state(render_state_texture_address, texture_address_clamp);
    // The weight of the red texel is (u - 0.25) / 0.5. At u = 0.375 that is a quarter, giving 63,
    // and halfway between the centres it gives 127.
    struct { float u; uint32_t red; } cases[] = {{0.25f, 0}, {0.375f, 63}, {0.5f, 127}, {0.75f, 255}};
    for (auto c : cases) {
        // All three corners have the same u, so every pixel of the triangle takes the same sample.
        draw(primitive_triangle_list, {vtx(8, 8, white, 0.5f, c.u, 0), vtx(13, 8, white, 0.5f, c.u, 0),
                                       vtx(8, 13, white, 0.5f, c.u, 0)});
        EXPECT_EQ(px(9, 9) >> 11, c.red >> 3) << "u " << c.u;
    }
}

TEST_F(device3d, wrap_blends_across_the_seam_and_clamp_holds_the_edge_texel)
{
    texture_id t = make_texture(texture_format::a8r8g8b8, 2, 1, {0xFFFF0000, 0xFF0000FF});
    set_texture(0, t);
    // At u = 1 with wrapping the sample lies halfway between blue, centred at 0.75, and red,
    // centred at 1.25, so both come out at half; clamping stays on blue. With wrapping, 1.25 falls
    // on the red centre and -0.25 on the blue one.
    struct { uint32_t address; float u; uint16_t expected; } cases[] = {
        {texture_address_wrap, 1.0f, rgb565(127, 0, 127)},
        {texture_address_clamp, 1.0f, 0x001F},
        {texture_address_wrap, 1.25f, 0xF800},
        {texture_address_clamp, 1.25f, 0x001F},
        {texture_address_wrap, -0.25f, 0x001F},
        {texture_address_clamp, -0.25f, 0xF800},
    };
    for (auto c : cases) {
        set_render_state(render_state_texture_address, c.address);
        draw(primitive_triangle_list, {vtx(8, 8, white, 0.5f, c.u, 0.5f), vtx(13, 8, white, 0.5f, c.u, 0.5f),
                                       vtx(8, 13, white, 0.5f, c.u, 0.5f)});
        uint16_t p = px(9, 9);
        // One step of five bits is allowed, since half of 255 may round either way.
        EXPECT_NEAR(p >> 11, c.expected >> 11, 1) << c.address << " u " << c.u;
        EXPECT_NEAR(p & 31, c.expected & 31, 1) << c.address << " u " << c.u;
    }
}

TEST_F(device3d, u_is_perspective_correct_along_a_receding_quad)
{
    // 32 texels whose red field is their own index, sampled nearest: the pixel tells the texel.
    std::vector<uint32_t> ramp(32);
    // The red field of a 565 texel is its top five bits, which just hold the indices 0 to 31.
    for (int i = 0; i < 32; ++i) ramp[i] = static_cast<uint32_t>(i) << 11;
    texture_id t = make_texture(texture_format::r5g6b5, 32, 1, ramp);
    set_texture(0, t);
    // Nearest sampling returns one whole index; a blend of two neighbours could not be traced back
    // to a texel.
    set_texture_stage_state(0, stage_state_mag_filter, filter_nearest);
    set_texture_stage_state(0, stage_state_min_filter, filter_nearest);
    set_render_state(render_state_texture_address, texture_address_clamp);
    // The far edge (top) is four times as far as the near edge (bottom); u runs down the quad.
    float far = 0.25f, near = 1.0f;
    draw(primitive_triangle_fan, {vtx(0, 0, white, 0.2f, 0, 0, far), vtx(32, 0, white, 0.2f, 0, 0, far),
                                  vtx(32, 32, white, 0.8f, 0.999f, 0, near), vtx(0, 32, white, 0.8f, 0.999f, 0, near)});
    int differs_from_affine = 0;
    for (int y = 0; y < h; ++y) {
        double s = y / 32.0;
        // What runs evenly down the screen is rhw and u times rhw, not u. At y = 16, q is 0.625
        // and u is 0.4995 / 0.625 = 0.799, texel 25, where plain interpolation would give texel
        // 15.
        double q = far + (near - far) * s;
        double u = (0.999 * near * s) / q;
        int expected = static_cast<int>(std::floor(u * 32));
        // The tolerance is 0, and becomes 1 only where u * 32 lies within a thousandth of a whole
        // number, where rounding may choose either texel.
        EXPECT_NEAR(px(16, y) >> 11, expected, 0.0 + (std::fabs(u * 32 - std::round(u * 32)) < 1e-3)) << y;
        differs_from_affine += expected != static_cast<int>(std::floor(0.999 * s * 32));
    }
    // Without this the test could pass on a slope where both ways of interpolating agree.
    EXPECT_GT(differs_from_affine, 10);
}

TEST_F(device3d, the_cpu_may_redraw_a_texture_between_scenes)
{
    texture_id t = make_texture(texture_format::r5g6b5, 4, 4, std::vector<uint32_t>(16, 0xF800));
    set_texture(0, t);
    cover(10, 10, white);
    EXPECT_EQ(px(10, 10), 0xF800);
    texture_lock lock;
    ASSERT_EQ(lock_texture(t, &lock), device_ok);
    // A locked texture cannot be locked again. The refused call has to leave the record as it was,
    // because the writes below still go through its memory and pitch.
    EXPECT_EQ(lock_texture(t, &lock), device_error_invalid_call);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(lock.memory) + y * lock.pitch)[x] = 0x07E0;
    ASSERT_EQ(unlock_texture(t), device_ok);
    // The texture is still bound, so the new texels have to show without another set_texture.
    cover(10, 10, white);
    EXPECT_EQ(px(10, 10), 0x07E0);

    ASSERT_EQ(release_texture(t), device_ok);
    // A released id is refused wherever it is used, for binding here and for locking below.
    EXPECT_EQ(set_texture(0, t), device_error_invalid_params);
    texture_id again;
    ASSERT_EQ(create_texture(4, 4, texture_pixel_format(texture_format::r5g6b5), &again), device_ok);
    // The id is not handed out again for the next texture, so an old copy of it cannot reach a
    // texture of someone else.
    EXPECT_NE(again, t);
    EXPECT_EQ(lock_texture(t, &lock), device_error_invalid_params);
}

TEST_F(device3d, textures_of_any_size_outlive_the_device)
{
    texture_id t = make_texture(texture_format::r5g6b5, 3, 5, std::vector<uint32_t>(15, 0x001F));
    // The texture is made under the first device and used under the second; TearDown releases the
    // second.
    release_device();
    colour_target c = {colour.data(), pitch_pixels * 2, w, h};
    depth_target d = {depth.data(), pitch_pixels * 4, w, h};
    ASSERT_EQ(create_device(hal_device_guid, c, &d), device_ok);
    // The new device has not been given the engine's states, so the depth test is turned off for
    // the draw to depend on the texture alone.
    set_render_state(render_state_z_enable, 0);
    ASSERT_EQ(set_texture(0, t), device_ok);
    // Wrapped far past the texture: the modulo of a size that is no power of two.
    draw(primitive_triangle_list, {vtx(8, 8, white, 0.5f, -7.3f, 11.1f), vtx(13, 8, white, 0.5f, -7.3f, 11.1f),
                                   vtx(8, 13, white, 0.5f, -7.3f, 11.1f)});
    EXPECT_EQ(px(9, 9), 0x001F);
}

// ---- Lines and points ---------------------------------------------------------------------------------

TEST_F(device3d, lines_are_one_pixel_wide_and_keep_the_last_pixel)
{
    // A list takes its vertices in pairs. Both ends are drawn, so x from 2 to 10 is 9 pixels and
    // the diagonal 5.
    draw(primitive_line_list, {vtx(2, 2), vtx(10, 2), vtx(3, 5), vtx(7, 9)});
    for (int x = 0; x < w; ++x) EXPECT_EQ(px(x, 2) == 0xFFFF, x >= 2 && x <= 10) << x;
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(px(3 + i, 5 + i), 0xFFFF) << i;
    EXPECT_EQ(count_pixels(0xFFFF), 9 + 5);

    std::fill(colour.begin(), colour.end(), 0);
    set_render_state(render_state_last_pixel, 0);
    draw(primitive_line_strip, {vtx(2, 20), vtx(6, 20), vtx(6, 26)});
    // Each segment leaves out its end: x 2 to 5 in row 20 makes 4 pixels and y 20 to 25 makes 6.
    // The corner at (6, 20) is still drawn, as the start of the second segment.
    EXPECT_EQ(count_pixels(0xFFFF), 4 + 6);
    EXPECT_EQ(px(6, 26), 0);
}

TEST_F(device3d, points_are_single_pixels_through_the_whole_pipeline)
{
    set_render_state(render_state_z_write_enable, 1);
    // The position is rounded to the nearest pixel, so (5.4, 7.6) becomes (5, 8). The other two
    // points lie outside and are dropped even though the flag says that nothing needs clipping.
    draw(primitive_point_list, {vtx(5.4f, 7.6f, 0xFF00FF00, 0.5f), vtx(40, 5), vtx(-1, 5)});
    EXPECT_EQ(px(5, 8), 0x07E0);
    EXPECT_EQ(zb(5, 8), 0.5f);
    EXPECT_EQ(count_pixels(0), w * h - 1);
    draw(primitive_point_list, {vtx(5, 8, white, 0.25f)});      // behind: the depth test holds
    EXPECT_EQ(px(5, 8), 0x07E0);
    draw(primitive_point_list, {vtx(5, 8, 0x00FFFFFF, 0.75f)}); // alpha 0: the alpha test holds
    EXPECT_EQ(px(5, 8), 0x07E0);
}

// ---- Clipping and bad input ------------------------------------------------------------------------

TEST_F(device3d, without_the_flag_the_device_cuts_to_the_viewport)
{
    // The viewport is given as a corner and a size: columns 8 to 23 and rows 4 to 23.
    ASSERT_EQ(set_viewport({8, 4, 16, 20}), device_ok);
    std::vector<tl_vertex> fan = {vtx(-50, -50), vtx(90, -50), vtx(90, 90), vtx(-50, 90)};
    draw(primitive_triangle_fan, fan, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(px(x, y) == 0xFFFF, x >= 8 && x < 24 && y >= 4 && y < 24) << x << "," << y;
    // The flag takes away the cut to the viewport but not the one to the target: all 1024 pixels
    // are filled, and TearDown still finds the slack untouched.
    draw(primitive_triangle_fan, fan, draw_do_not_clip);
    EXPECT_EQ(count_pixels(0xFFFF), w * h);
    // 20 + 16 is 36, past the width of 32, so the viewport is refused and not cut down.
    EXPECT_EQ(set_viewport({20, 0, 16, 16}), device_error_invalid_params);
}

TEST_F(device3d, clears_keep_to_the_viewport)
{
    ASSERT_EQ(set_viewport({4, 4, 8, 8}), device_ok);
    // The rectangle is in target coordinates, with its far edges left out. Columns and rows 0 to 7
    // meet the viewport's 4 to 11 in 4 to 7, which makes 16 pixels.
    clear_rect r = {0, 0, 8, 8};
    ASSERT_EQ(clear(1, &r, clear_target | clear_z_buffer, 0xFFFFFFFF, 0.5f), device_ok);
    EXPECT_EQ(count_pixels(0xFFFF), 16);
    EXPECT_EQ(px(4, 4), 0xFFFF);
    EXPECT_EQ(zb(7, 7), 0.5f);
    EXPECT_EQ(zb(8, 8), 0.0f);
}

TEST_F(device3d, huge_and_non_finite_coordinates_never_write_outside_the_target)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    set_render_state(render_state_z_write_enable, 1);
    set_render_state(render_state_z_func, compare_always);
    // The first three shapes are finite but far beyond what integer edge arithmetic can hold. The
    // last three have an infinity or a NaN in one vertex, either in its position or in its depth.
    std::vector<std::vector<tl_vertex>> shapes = {
        {vtx(-1e30f, 5), vtx(1e9f, 1e9f), vtx(16, -3e7f)},
        {vtx(-3e38f, -3e38f), vtx(3e38f, -3e38f), vtx(0, 3e38f)},
        {vtx(1e7f, 10), vtx(1e7f + 1, 12), vtx(-1e7f, 11)},
        {vtx(5, 5), vtx(inf, 5), vtx(5, 20)},
        {vtx(5, 5), vtx(nan, 5), vtx(5, 20)},
        {vtx(5, 5, white, nan), vtx(25, 5), vtx(5, 20)},
    };
    for (uint32_t type : {primitive_triangle_list, primitive_line_strip, primitive_point_list})
        for (auto& s : shapes) {
            // Both flags are tried because they take different ways: without the flag the device
            // clips first, with it the rasteriser meets the raw coordinates.
            draw(type, s, draw_do_not_clip);
            draw(type, s, 0);
        }
    // A texture coordinate out of all range samples somewhere, harmlessly.
    texture_id t = make_texture(texture_format::r5g6b5, 4, 4, std::vector<uint32_t>(16, 0xFFFF));
    set_texture(0, t);
    // Positions and depths are ordinary here; only u, v and rhw are out of range, so the texture
    // lookup itself has to keep within the texture.
    draw(primitive_triangle_list, {vtx(0, 0, white, 0.5f, 1e30f, nan, 1e-30f), vtx(30, 0, white, 0.5f, -inf, 0, 1),
                                   vtx(0, 30, white, 0.5f, 3, 1e20f, inf)}, draw_do_not_clip);
    // The non-finite ones drew nothing; the second one covers the whole target.
    EXPECT_EQ(count_pixels(0), 0);
}

TEST_F(device3d, bad_calls_are_refused)
{
    // The scene is open, so the refusals below can only be due to the arguments.
    begin_scene();
    tl_vertex v[3] = {vtx(0, 0), vtx(32, 0), vtx(0, 32)};
    EXPECT_EQ(draw_primitive(primitive_triangle_list, 0x144, v, 3, 0), device_error_invalid_params);
    EXPECT_EQ(draw_primitive(9, tl_vertex_format, v, 3, 0), device_error_invalid_params);
    EXPECT_EQ(draw_primitive(primitive_triangle_list, tl_vertex_format, nullptr, 3, 0), device_error_invalid_params);
    EXPECT_EQ(draw_primitive(primitive_triangle_list, tl_vertex_format, v, -1, 0), device_error_invalid_params);
    // A fan needs three vertices for its first triangle. Two are no error: the call succeeds and
    // draws nothing.
    EXPECT_EQ(draw_primitive(primitive_triangle_fan, tl_vertex_format, v, 2, 0), device_ok);
    end_scene();
    EXPECT_EQ(count_pixels(0), w * h);
    texture_id t;
    EXPECT_EQ(create_texture(0, 4, texture_pixel_format(texture_format::r5g6b5), &t), device_error_invalid_params);
    EXPECT_EQ(create_texture(4097, 4, texture_pixel_format(texture_format::r5g6b5), &t), device_error_invalid_params);
    // A row of 32 pixels needs 64 bytes, so a pitch of 10 would make rows overlap.
    colour_target narrow = {colour.data(), 10, w, h};
    EXPECT_EQ(create_device(hal_device_guid, narrow, nullptr), device_error_invalid_params);
}

// ---- Bands on several threads ---------------------------------------------------------------------

// A 96 x 80 target of its own with depth, and the device on it on this many threads, in the
// engine's states with no culling and depth written.
struct banded_target {
    // The rows have no slack here; pixels are compared as a whole with those of another run.
    static constexpr int bw = 96, bh = 80;
    std::vector<uint16_t> pixels = std::vector<uint16_t>(bw * bh, 0);
    std::vector<float> z = std::vector<float>(bw * bh, 0.0f);

    explicit banded_target(int threads)
    {
        colour_target c = {pixels.data(), bw * 2, bw, bh};
        depth_target d = {z.data(), bw * 4, bw, bh};
        // The count is set before the device is created, and it belongs to the process, which is
        // why the end of the scene sets it back to 1.
        set_device_threads(threads);
        EXPECT_EQ(create_device(hal_device_guid, c, &d), device_ok);
        for (auto& s : engine_states) set_render_state(s[0], s[1]);
        set_render_state(render_state_cull_mode, cull_none);
        set_render_state(render_state_z_write_enable, 1);
    }
    // Ends the scene and the device, releases the scene's texture and returns the pixels.
    std::vector<uint16_t> end_scene_with(texture_id texture)
    {
        // The scene ends first, so the queue is drawn while the texture and the buffers still
        // exist; the pixels are copied last.
        end_scene();
        release_device();
        release_texture(texture);
        set_device_threads(1);
        return pixels;
    }
};

// Draws a busy scene into its own 96 x 80 target and returns the pixels: 200 triangles across
// the target, or 2,000 of about 1 to 50 pixels each, many of them on the rows where bands meet.
std::vector<uint16_t> busy_scene(int threads, bool small = false)
{
    banded_target target(threads);
    set_texture_stage_state(0, stage_state_mag_filter, filter_linear);
    std::vector<uint32_t> texels(16 * 16);
    // The alpha is about a half, so a blended triangle depends on what lies below it and a wrong
    // order within a band would change the pixels.
    for (int i = 0; i < 256; ++i) texels[i] = 0x80000000u | static_cast<uint32_t>(i * 0x010305);
    texture_id t = 0;
    create_texture(16, 16, texture_pixel_format(texture_format::a8r8g8b8), &t);
    texture_lock lock;
    lock_texture(t, &lock);
    std::memcpy(lock.memory, texels.data(), texels.size() * 4);
    unlock_texture(t);
    set_render_state(render_state_fog_colour, 0xFF406080);
    clear(0, nullptr, clear_target | clear_z_buffer, 0xFF102030, 0.0f);
    begin_scene();
    // The fixed seed gives every call the same scene, without which runs on different thread
    // counts could not be compared.
    uint32_t seed = 12345;
    // Takes 16 bits from the middle of the state, as the lowest bits of such a generator repeat
    // after a few steps.
    auto next = [&] { seed = seed * 1103515245u + 12345u; return (seed >> 8) & 0xFFFF; };
    for (int i = 0; i < (small ? 2000 : 200); ++i) {
        tl_vertex v[3];
        for (auto& p : v)
            p = {static_cast<float>(next() % 1400) / 10.0f - 20, static_cast<float>(next() % 1200) / 10.0f - 20,
                 static_cast<float>(next() % 1000) / 1000.0f, 0.2f + static_cast<float>(next() % 100) / 50.0f,
                 0xFF000000u | next() << 8 | next(), static_cast<uint32_t>(next() % 256) << 24,
                 static_cast<float>(next() % 300) / 100.0f, static_cast<float>(next() % 300) / 100.0f};
        if (small) {
            // Within 5 pixels of the first corner, which lies near a multiple of 16 rows half the time.
            if (next() % 2)
                v[0].sy = static_cast<float>(next() % 6 * 16) + static_cast<float>(next() % 400) / 100.0f - 2.0f;
            // The other two corners stay within 5 pixels of the first, so the whole triangle fits
            // in a few rows around it.
            for (int k = 1; k < 3; ++k) {
                v[k].sx = v[0].sx + static_cast<float>(next() % 1000) / 100.0f - 5.0f;
                v[k].sy = v[0].sy + static_cast<float>(next() % 1000) / 100.0f - 5.0f;
            }
        }
        // Every third triangle has no texture and every second one is blended, so the states
        // change between almost all draws and each queued triangle has to keep its own.
        set_texture(0, i % 3 ? t : 0);
        set_render_state(render_state_alpha_blend_enable, i % 2);
        // Every fifth triangle is clipped by the device; many reach past the target, as x runs
        // from -20 to 119.9 over a width of 96.
        draw_primitive(primitive_triangle_list, tl_vertex_format, v, 3, i % 5 ? uint32_t{draw_do_not_clip} : 0u);
        if (i % 50 == 0) draw_primitive(primitive_line_strip, tl_vertex_format, v, 3, 0);
    }
    return target.end_scene_with(t);
}

TEST(device3d_threads, bands_on_several_threads_draw_exactly_what_one_thread_draws)
{
    // The picture from one thread is the reference. Equality is exact, since each pixel must be
    // worked out alike whichever band it falls in.
    std::vector<uint16_t> one = busy_scene(1);
    // Up to parts of the rows shorter than the least band, on more threads than bands.
    for (int threads : {2, 3, 5, 8, 13}) EXPECT_TRUE(busy_scene(threads) == one) << threads << " threads";
}

TEST(device3d_threads, many_small_triangles_on_several_threads_draw_exactly_what_one_thread_draws)
{
    std::vector<uint16_t> one = busy_scene(1, true);
    for (int threads : {2, 3, 5, 8, 13}) EXPECT_TRUE(busy_scene(threads, true) == one) << threads << " threads";
}

// A scene of some 30,000 items, enough for the bands to start drawing it while it is made on any
// count of threads: small textured triangles, a clear of part of the target halfway, and a
// texture locked halfway, drawn with while locked (the texels it samples are those it has when
// the queue is drawn) and drawn with again once unlocked with other texels.
std::vector<uint16_t> scene_drawn_while_made(int threads)
{
    banded_target target(threads);
    texture_id t = 0;
    create_texture(4, 4, texture_pixel_format(texture_format::a8r8g8b8), &t);
    // Returns with the texture still locked, which lets the scene go on drawing while it is; the
    // caller has to unlock it.
    auto fill_texture = [&](uint32_t base) {
        texture_lock lock;
        EXPECT_EQ(lock_texture(t, &lock), device_ok);
        // The largest step is 15 * 0x0F0D0B = 0xE1C3A5, so with either base the sum stays below
        // the alpha byte and the texels remain opaque.
        for (int i = 0; i < 16; ++i) static_cast<uint32_t*>(lock.memory)[i] = base + static_cast<uint32_t>(i * 0x0F0D0B);
        return lock;
    };
    fill_texture(0xFF000000u);
    unlock_texture(t);
    clear(0, nullptr, clear_target | clear_z_buffer, 0xFF102030, 0.0f);
    begin_scene();
    set_texture(0, t);
    uint32_t seed = 4321;
    auto next = [&] { seed = seed * 1103515245u + 12345u; return (seed >> 8) & 0xFFFF; };
    auto triangles = [&](int count) {
        for (int i = 0; i < count; ++i) {
            // Positions run from -2 to just past the far edges, so with a size of about 6 x 7 some
            // triangles cross each side of the target.
            float x = static_cast<float>(next() % 1000) / 10.0f - 2.0f, y = static_cast<float>(next() % 840) / 10.0f - 2.0f;
            float depth = static_cast<float>(next() % 1000) / 1000.0f;
            uint32_t colour = 0xFF000000u | next() << 8 | next();
            tl_vertex v[3] = {vtx(x, y, colour, depth, 0, 0), vtx(x + 6.0f, y + 1.0f, colour, depth, 1, 0),
                              vtx(x + 2.0f, y + 7.0f, colour, depth, 0, 1)};
            draw_primitive(primitive_triangle_list, tl_vertex_format, v, 3, draw_do_not_clip);
        }
    };
    triangles(8000);
    // Covers columns 10 to 59 and rows 20 to 49. It has to take effect between the triangles
    // before and after it in every band, and it also resets depth, so later triangles show there
    // again.
    clear_rect part = {10, 20, 60, 50};
    clear(1, &part, clear_target | clear_z_buffer, 0xFF804020, 0.0f);
    triangles(4000);
    // All texels change after 12,000 triangles have been sent. Whatever part of them is drawn by
    // now, they must have sampled the same texels on every count of threads.
    fill_texture(0xFF102030u);
    triangles(8000);
    unlock_texture(t);
    triangles(4000);
    return target.end_scene_with(t);
}

TEST(device3d_threads, a_scene_drawn_while_it_is_made_is_exactly_what_one_thread_draws)
{
    // On one thread no worker can start early, so this picture is the reference for the runs where
    // drawing overlaps with making the scene.
    std::vector<uint16_t> one = scene_drawn_while_made(1);
    for (int threads : {2, 3, 8, 13}) EXPECT_TRUE(scene_drawn_while_made(threads) == one) << threads << " threads";
}

// Draws points, lines and triangles of every kind and culling, many of them ending near the edge
// of a row, through the device and straight through the rasteriser: the bands the device sorts
// each one into must hold every row it draws.
TEST(device3d_threads, sorting_into_bands_leaves_out_no_row_a_primitive_draws)
{
    const int bw = 70, bh = 100;
    uint32_t seed = 777;
    auto next = [&] { seed = seed * 1103515245u + 12345u; return (seed >> 8) & 0xFFFF; };
    // Within a sixteenth of a pixel row, where a triangle's first or last row is decided (and
    // somewhere bands meet, whatever their height), and anywhere else.
    auto row = [&] {
        // Gives a whole row plus -0.06 to 0.06, so the vertex falls just above, on or just below
        // the line where a row begins to count.
        float near_row = static_cast<float>(next() % 100) + static_cast<float>(next() % 25) / 200.0f - 0.06f;
        return next() % 2 ? near_row : static_cast<float>(next() % 1200) / 10.0f - 10.0f;
    };
    // Every third vertex on the row of the one before, so that many triangles have a flat top or
    // bottom, a whole span on their first or last row.
    std::vector<tl_vertex> vertices(1800);
    for (size_t i = 0; i < vertices.size(); ++i) {
        float y = i % 3 == 2 ? vertices[i - 1].sy : row();
        // Colours are random, so a pixel left by the wrong primitive is very likely to differ too,
        // not only a missing one.
        vertices[i] = vtx(static_cast<float>(next() % 900) / 10.0f - 10.0f, y, 0xFF000000u | next() << 8 | next());
    }
    const uint32_t types[] = {primitive_point_list, primitive_line_list, primitive_line_strip,
                              primitive_triangle_list, primitive_triangle_strip, primitive_triangle_fan};
    const uint32_t fills[] = {fill_point, fill_wireframe, fill_solid};
    const uint32_t culls[] = {cull_none, cull_clockwise, cull_counter_clockwise};

    // The device draws into the first buffer in bands, the rasteriser into the second as one
    // whole, both from the same vertices.
    std::vector<uint16_t> banded(bw * bh, 0), direct(bw * bh, 0);
    colour_target c = {banded.data(), bw * 2, bw, bh};
    set_device_threads(3);
    ASSERT_EQ(create_device(hal_device_guid, c, nullptr), device_ok);
    set_render_state(render_state_cull_mode, cull_none);
    // The engine's states are not set in this test, so these fields have to match what a new
    // device starts with. Fields left at zero stay off, among them depth, which the device was not
    // given either.
    raster_state s{};
    s.colour = direct.data();
    s.colour_pitch = bw * 2;
    // The clip ends are exclusive and take in the whole target.
    s.clip_x2 = bw, s.clip_y2 = bh;
    s.gouraud = true;
    s.perspective = true;
    s.wrap = true;
    s.texture_blend = texture_blend_modulate;
    s.cull = cull_none;
    s.last_pixel = true;
    begin_scene();
    for (int k = 0; k < 180; ++k) {
        // The three divisors step through all 6 * 3 * 3 = 54 combinations before one repeats; 180
        // rounds of 10 vertices use up the 1800 made above.
        uint32_t type = types[k % 6], fill = fills[k / 6 % 3], cull = culls[k / 18 % 3];
        const tl_vertex* v = vertices.data() + k * 10;
        set_render_state(render_state_fill_mode, fill);
        set_render_state(render_state_cull_mode, cull);
        s.fill = static_cast<uint8_t>(fill);
        s.cull = static_cast<uint8_t>(cull);
        draw_primitive(type, tl_vertex_format, v, 10, draw_do_not_clip);
        // Splits the ten vertices by hand in the same order as the device does, as later
        // primitives cover earlier ones.
        switch (type) {
        case primitive_point_list:
            for (int i = 0; i < 10; ++i)
                raster_point(s, whole_target_band, v[i]);
            break;
        case primitive_line_list:
            for (int i = 0; i < 10; i += 2)
                raster_line(s, whole_target_band, v[i], v[i + 1], true);
            break;
        case primitive_line_strip:
            for (int i = 0; i + 1 < 10; ++i)
                raster_line(s, whole_target_band, v[i], v[i + 1], true);
            break;
        case primitive_triangle_list:
            // Ten vertices make three triangles, and the tenth is left over.
            for (int i = 0; i + 2 < 10; i += 3)
                raster_triangle(s, whole_target_band, v[i], v[i + 1], v[i + 2]);
            break;
        case primitive_triangle_strip:
            for (int i = 0; i + 2 < 10; ++i) {
                // Every second triangle of a strip winds the other way, so two corners are
                // swapped; without that, culling would drop the wrong half.
                if (i & 1)
                    raster_triangle(s, whole_target_band, v[i], v[i + 2], v[i + 1]);
                else
                    raster_triangle(s, whole_target_band, v[i], v[i + 1], v[i + 2]);
            }
            break;
        default:
            for (int i = 1; i + 1 < 10; ++i)
                raster_triangle(s, whole_target_band, v[0], v[i], v[i + 1]);
            break;
        }
    }
    // The queued draws have to be finished before the two buffers are compared.
    end_scene();
    release_device();
    set_device_threads(1);
    int differences = 0;
    // Differences are counted so that one message tells how far apart the pictures are, instead of
    // a failure for each pixel.
    for (size_t i = 0; i < banded.size(); ++i)
        differences += banded[i] != direct[i];
    EXPECT_EQ(differences, 0);
}

// ---- A picture ---------------------------------------------------------------------------------------

TEST(device3d_picture, a_fogged_blended_textured_scene_is_written_as_png)
{
    const int pw = 160, ph = 120;
    std::vector<uint16_t> pixels(pw * ph, 0);
    std::vector<float> z(pw * ph, 0.0f);
    colour_target c = {pixels.data(), pw * 2, pw, ph};
    depth_target d = {z.data(), pw * 4, pw, ph};
    ASSERT_EQ(create_device(hal_device_guid, c, &d), device_ok);
    // Unlike the fixture, this test keeps the engine's fog and blending on, since the picture is
    // meant to show them together.
    for (auto& s : engine_states) set_render_state(s[0], s[1]);
    set_texture_stage_state(0, stage_state_mag_filter, filter_linear);
    set_texture_stage_state(0, stage_state_min_filter, filter_linear);
    set_render_state(render_state_fog_colour, 0xFF8090A0);
    set_render_state(render_state_cull_mode, cull_none);

    // A checker of 8 x 8 texels and a round translucent puff.
    texture_id checker = 0, puff = 0;
    create_texture(8, 8, texture_pixel_format(texture_format::r5g6b5), &checker);
    create_texture(32, 32, texture_pixel_format(texture_format::a4r4g4b4), &puff);
    texture_lock lock;
    lock_texture(checker, &lock);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(lock.memory) + y * lock.pitch)[x] =
                (x + y) % 2 ? 0xFFFF : rgb565(60, 120, 40);
    unlock_texture(checker);
    lock_texture(puff, &lock);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Distance from the middle of the 32 x 32 texels, scaled so that 1 is the rim.
            double r = std::hypot(x - 15.5, y - 15.5) / 16.0;
            // Alpha falls from 14 at the four middle texels, where r is 0.044, to 0 at the rim and
            // in the corners.
            int a = r >= 1 ? 0 : static_cast<int>(15 * (1 - r));
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(lock.memory) + y * lock.pitch)[x] =
                static_cast<uint16_t>(a << 12 | 0x0FFF);
        }
    unlock_texture(puff);

    // The background has the colour of the fog, so the far edge of the ground fades into it.
    clear(0, nullptr, clear_target | clear_z_buffer, 0xFF8090A0, 0.0f);
    begin_scene();
    set_render_state(render_state_z_write_enable, 1);
    // A ground plane receding to the horizon, fogged with distance.
    set_texture(0, checker);
    // Depth and fog both follow from rhw. At the horizon 0.05 gives depth 0.048 and a fog factor
    // of 15, almost all fog; at the near edge 1 gives depth 0.5 and 306, held at 255, which is
    // clear.
    auto ground = [&](float x, float y, float rhw, float u, float v) {
        return tl_vertex{x, y, rhw / (rhw + 1), rhw, 0xFFFFFFFF,
                         static_cast<uint32_t>(std::min(255.0f, rhw * 255.0f * 1.2f)) << 24, u, v};
    };
    tl_vertex plane[4] = {ground(-100, 50, 0.05f, 0, 0), ground(260, 50, 0.05f, 8, 0),
                          ground(260, 120, 1.0f, 8, 8), ground(-100, 120, 1.0f, 0, 8)};
    // The ground reaches from x -100 to 260, far past the 160 columns, so flag 0 leaves the
    // cutting to the device.
    draw_primitive(primitive_triangle_fan, tl_vertex_format, plane, 4, 0);
    // Two overlapping pyramids in depth order, Gouraud shaded, untextured, one in front.
    set_texture(0, 0);
    tl_vertex far_one[3] = {{60, 20, 0.3f, 0.3f, 0xFFC03030, 0xC0000000, 0, 0},
                            {110, 95, 0.3f, 0.3f, 0xFF601010, 0xC0000000, 0, 0},
                            {20, 95, 0.3f, 0.3f, 0xFFFF6060, 0xC0000000, 0, 0}};
    tl_vertex near_one[3] = {{100, 35, 0.6f, 0.6f, 0xFF3040E0, 0xFF000000, 0, 0},
                             {150, 110, 0.6f, 0.6f, 0xFF101060, 0xFF000000, 0, 0},
                             {70, 110, 0.6f, 0.6f, 0xFF8090FF, 0xFF000000, 0, 0}};
    // The near one is drawn first on purpose: where the far one comes after it, only the depth
    // test, 0.3 against 0.6, keeps it behind.
    draw_primitive(primitive_triangle_list, tl_vertex_format, near_one, 3, draw_do_not_clip);
    draw_primitive(primitive_triangle_list, tl_vertex_format, far_one, 3, draw_do_not_clip);
    // Translucent puffs in front of everything, without depth writes.
    set_render_state(render_state_z_write_enable, 0);
    set_texture(0, puff);
    // The puffs stand at x 40, 75 and 110 with a half-width of 22, so neighbours overlap and blend
    // over each other. Their depth of 0.9 passes in front of all that was drawn.
    for (int i = 0; i < 3; ++i) {
        float x = 40.0f + i * 35, y = 40.0f + (i % 2) * 15, r = 22;
        tl_vertex q[4] = {{x - r, y - r, 0.9f, 0.9f, 0xB0FFFFFF, 0xFF000000, 0, 0},
                          {x + r, y - r, 0.9f, 0.9f, 0xB0FFFFFF, 0xFF000000, 1, 0},
                          {x + r, y + r, 0.9f, 0.9f, 0xB0FFE0C0, 0xFF000000, 1, 1},
                          {x - r, y + r, 0.9f, 0.9f, 0xB0FFE0C0, 0xFF000000, 0, 1}};
        draw_primitive(primitive_triangle_fan, tl_vertex_format, q, 4, draw_do_not_clip);
    }
    end_scene();
    // The buffers are read only after the device has let go of them.
    release_device();

    // The near pyramid hides the far one where they overlap.
    uint16_t overlap = pixels[100 * pw + 90];
    // Red and blue are both five bits wide, so they can be compared without widening.
    EXPECT_GT(overlap & 0x1F, overlap >> 11) << "the blue pyramid is in front";

    std::filesystem::create_directories(SKARN_TEST_OUTPUT);
    std::string path = std::string(SKARN_TEST_OUTPUT) + "/device3d_scene.png";
    ASSERT_EQ(write_png_565(path.c_str(), pixels.data(), pw * 2, pw, ph), 1);
    // Only guards against an empty or broken-off file; the picture itself is for looking at.
    EXPECT_GT(std::filesystem::file_size(path), 100u);
}

} // namespace
