// tests/library/fx/lights_test.cpp
#include "library/fx/lights.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1_render.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/texload.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/material.h"
#include "library/direct3d/texture.h"
#include "library/fx/lensflare.h"
#include "library/os/file.h"
#include "platform/device3d.h"
#include "tests/support/device_log.h"
#include "tests/library/fx/fx_scene.h"
#include "tests/support/file_tree.h"
#include "tools/datagen/lights.h"

using namespace skarn;

namespace {

using test_support::calls_of;

using fx_test::height;
using fx_test::width;

// Packs a colour in the order the light table stores it: alpha in the top byte, then red, green
// and blue. With a = 4, r = 255, g = 0, b = 3 the result is 0x04FF0003. Each channel is widened to
// unsigned before its shift, so an alpha of 128 or more sets bit 31 without touching a sign.
// Nothing is masked, so a channel outside 0 to 255 would spill into its neighbours.
uint32_t argb(const datagen::light_rgba& c)
{
    return static_cast<uint32_t>(c.a) << 24 | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 |
           static_cast<uint32_t>(c.b);
}

// The generated light files read at the start-up; a lamp 20,000 units ahead in the view's scaled
// eye space, projected to the middle of the viewport.
struct light_points : fx_test::fx_scene {
    // Starts zeroed and gets its place in SetUp. Tests that need a clipped or distant lamp change
    // a copy.
    vertex_record lamp{};

    void SetUp() override
    {
        fx_scene::SetUp();
        // Sets the distance at which a point has faded out; the expected alphas below are worked
        // out from it.
        light_range = 0x400000;
        // Scaled eye space holds 0.003 of a unit per unit, so fy is 60 here; the fade multiplies
        // by 333.333 to get the 20,000 back.
        lamp.fy = 20000.0f * 0.003f;
        lamp.sx = width / 2.0f;
        lamp.sy = height / 2.0f;
        lamp.sz = 0.5f;
    }

    // The material that collects the halo squares' triangles, looked up afresh at each call. It
    // can be null, so the test that counts triangles asserts it first.
    static Material* lens() { return get_game_texture_slot(flare_index)->material; }

    // The colours and half-sizes a class shows at the clock time, in a frame of its own.
    static const light_class& shown(int32_t index, int32_t clock, vertex_record* v)
    {
        visual_clock_time = clock;
        // A class works out its colours once per frame, so without a new frame number draw_light
        // would keep showing those of the previous call. The reference returned is to the live
        // table entry: a later draw of the same class changes what the caller reads through it.
        frame_counter++;
        draw_light(index, v);
        return m_light[index];
    }
};

} // namespace

TEST_F(light_points, steady_classes_come_from_lpoint_and_show_set_zero)
{
    for (const datagen::steady_light& s : datagen::steady_lights) {
        const light_class& l = m_light[s.index];
        EXPECT_EQ(l.on, 1);
        EXPECT_EQ(l.glow_colour[0], argb(s.glow)) << s.index;
        EXPECT_EQ(l.core_colour[0], argb(s.core)) << s.index;
        // Widths in the file are factors: set 0 stores 256 units per unit of width, and the
        // half-sizes checked further down are therefore 128 per unit.
        EXPECT_FLOAT_EQ(l.glow_size[0], 256.0f * s.glow_width);
        EXPECT_FLOAT_EQ(l.core_size[0], 256.0f * s.core_width);
    }
    const datagen::steady_light& steady = datagen::steady_lights[0];
    // The clock value is arbitrary, since a class that does not flash shows set 0 at any time.
    const light_class& l = shown(steady.index, 12345, &lamp);
    EXPECT_EQ(l.flashing, 0);
    EXPECT_EQ(l.glow_square[0].colour, argb(steady.glow));
    EXPECT_EQ(l.core_square[3].colour, argb(steady.core));
    EXPECT_FLOAT_EQ(l.glow_half_size, 128.0f * steady.glow_width);
    EXPECT_FLOAT_EQ(l.core_half_size, 128.0f * steady.core_width);

    // Classes the files do not name keep the defaults of the start-up.
    EXPECT_EQ(m_light[0].core_colour[1], 0xff0000ffu);
    EXPECT_FLOAT_EQ(m_light[199].hold_0, 400.0f);
    EXPECT_EQ(m_light[200].on, 0);
}

TEST_F(light_points, the_flashing_class_runs_a_four_second_cycle)
{
    const datagen::flashing_light& f = datagen::flashing_lights[0];
    // Set 0 of this class comes from the steady list and set 1 from the flashing list, whose
    // widths are scaled by 0.768 instead of 256.
    const light_class& l = m_light[f.index];
    ASSERT_EQ(l.flashing, 1);
    EXPECT_EQ(l.glow_colour[1], argb(f.glow));
    EXPECT_FLOAT_EQ(l.glow_size[1], 0.768f * f.glow_width);
    // The clock runs at 200 ticks a second. Set 0 is held for 400 ticks, blends to set 1 over 100,
    // set 1 is held for 200 and blends back over 100, which makes 800. The phase names the set
    // being held or left, and t is the way covered towards the other: 450 gives (450 - 400) / 100
    // = 0.5. The last case is seven whole cycles later and must give the same answer.
    struct {
        int32_t clock;
        int32_t phase;
        float t;
    } cases[] = {
        {0, 0, 0.0f},    {399, 0, 0.0f},  {450, 0, 0.5f}, {499, 0, 0.99f}, {500, 1, 0.0f},
        {700, 1, 0.0f},  {750, 1, 0.5f},  {800, 0, 0.0f}, {800 * 7 + 450, 0, 0.5f},
    };
    for (auto c : cases) {
        visual_clock_time = c.clock;
        float t;
        int32_t phase;
        calculate_t_and_phase(&l, &t, &phase);
        EXPECT_EQ(phase, c.phase) << c.clock;
        EXPECT_FLOAT_EQ(t, c.t) << c.clock;
    }
    // 2.25 s in: halfway from set 0 to set 1, channel by channel, sizes too.
    const datagen::steady_light& steady = datagen::steady_lights[2];
    // The expected blend mixes entries of two separate lists, which makes sense only if both
    // describe the same class.
    ASSERT_EQ(steady.index, f.index);
    shown(f.index, 450, &lamp);
    // Blends in floating point and then drops the fraction, as the packed colour does: 10 and 13
    // give 11.5 and so 11.
    auto half = [](int32_t a, int32_t b) { return static_cast<uint32_t>(a + (b - a) * 0.5f); };
    uint32_t expected = half(steady.glow.a, f.glow.a) << 24 | half(steady.glow.r, f.glow.r) << 16 |
                        half(steady.glow.g, f.glow.g) << 8 | half(steady.glow.b, f.glow.b);
    EXPECT_EQ(l.glow_square[0].colour, expected);
    // The mean of the two full sizes, halved once more for the half-size, hence the division by 4.
    EXPECT_FLOAT_EQ(l.glow_half_size, (256.0f * steady.glow_width + 0.768f * f.glow_width) / 4.0f);
    // A second later set 1 is held.
    shown(f.index, 650, &lamp);
    EXPECT_EQ(l.glow_square[0].colour, argb(f.glow));
}

TEST_F(light_points, later_lamps_of_a_class_in_a_frame_show_the_first_lamps_colours)
{
    int32_t flashing = datagen::flashing_lights[0].index;
    const light_class& l = shown(flashing, 450, &lamp);
    uint32_t first = l.glow_square[0].colour;
    // The clock is moved by hand because shown() would also start a new frame. At 480 the blend
    // stands at 0.8 instead of 0.5, so a recalculation would show up as a different colour.
    visual_clock_time = 480;
    draw_light(flashing, &lamp);
    EXPECT_EQ(l.glow_square[0].colour, first);
    // last_frame is the mark that lets draw_light tell a class already worked out in this frame.
    EXPECT_EQ(l.last_frame, frame_counter);
    shown(flashing, 480, &lamp);
    EXPECT_NE(l.glow_square[0].colour, first);
}

TEST_F(light_points, a_lamp_adds_two_halo_squares_and_a_point_unless_clipped_off_or_reduced)
{
    ASSERT_NE(lens(), nullptr);
    vertex_record clipped = lamp;
    clipped.outcode = 2;
    struct {
        const char* what;
        vertex_record* vertex;
        bool on, reduced;
        int32_t triangles, points;
    } cases[] = {
        {"in view", &lamp, true, false, 4, 1},
        {"clipped", &clipped, true, false, 4, 0},
        {"class off", &lamp, false, false, 0, 0},
        {"reduced frame", &lamp, true, true, 0, 0},
    };
    for (auto c : cases) {
        // Each case starts from a copy of the defaults, so the reduced flag of one cannot reach
        // the next.
        visual_configuration_record config = default_visual_config;
        if (c.reduced)
            config.flags |= visual_reduced;
        set_3d_visual_configuration(&config);
        if (c.on)
            turn_light_class_on(1);
        else
            turn_light_class_off(1);
        // Both buffers gather across draws; emptying them makes the counts those of this one lamp.
        ResetBuffer(lens());
        reset_light_buffer();
        shown(1, 0, c.vertex);
        EXPECT_EQ(lens()->count, c.triangles) << c.what;
        EXPECT_EQ(m_num_lights, c.points) << c.what;
    }
    // The point: at the vertex's screen place, the glow's colour, fading by the depth.
    reset_light_buffer();
    // The last case left the reduced flag set, and under it no point would be added.
    set_3d_visual_configuration(&default_visual_config);
    turn_light_class_on(1);
    shown(1, 0, &lamp);
    ASSERT_EQ(m_num_lights, 1);
    const platform::tl_vertex& p = light_point[0];
    EXPECT_EQ(p.sx, lamp.sx);
    EXPECT_EQ(p.sy, lamp.sy);
    EXPECT_EQ(p.sz, lamp.sz);
    EXPECT_EQ(p.rhw, 1.0f);
    EXPECT_EQ(p.specular, 0xff000000u);
    // With fy = 60 the depth is 20,000 of 4,194,304 units, so the alpha is (1 - 0.00477) * 255 =
    // 253.8, cut to 253. The glow's own alpha is replaced; its red, green and blue are kept.
    uint32_t alpha = static_cast<uint32_t>((1.0f - 333.333f * lamp.fy / light_range) * 255.0f);
    EXPECT_EQ(p.diffuse, alpha << 24 | (argb(datagen::steady_lights[0].glow) & 0xFFFFFF));
    // Beyond the light range the alpha stays at 0 instead of wrapping round.
    vertex_record far_lamp = lamp;
    // At twice the range the formula gives about -255, which has to be held at 0 before it is
    // packed. The point is still stored, in slot 0 of the emptied buffer.
    far_lamp.fy = 2.0f * light_range * 0.003f;
    reset_light_buffer();
    draw_light(1, &far_lamp);
    EXPECT_EQ(light_point[0].diffuse >> 24, 0u);
    // Points past the 2,000th are dropped.
    for (int32_t i = 0; i < max_light_points + 10; i++)
        add_light_point(1.0f, 2.0f, 0.5f, 0xFFFFFFFFu);
    EXPECT_EQ(m_num_lights, max_light_points);
}

TEST_F(light_points, night_vision_gives_green_lamps_of_the_set_being_left)
{
    visual_configuration_record config = default_visual_config;
    config.flags |= visual_night_vision;
    set_3d_visual_configuration(&config);
    int32_t flashing = datagen::flashing_lights[0].index;
    const light_class& l = shown(flashing, 450, &lamp);
    // The core becomes a fixed opaque green, while the glow keeps the alpha of its set and changes
    // only its red, green and blue. The half-sizes grow by 1.25 and 1.8.
    EXPECT_EQ(l.core_square[0].colour, 0xFF007800u);
    EXPECT_EQ(l.glow_square[0].colour, (l.glow_colour[0] & 0xFF000000u) | 0x00C800u);
    EXPECT_FLOAT_EQ(l.core_half_size, l.core_size[0] / 2.0f * 1.25f);
    EXPECT_FLOAT_EQ(l.glow_half_size, l.glow_size[0] / 2.0f * 1.8f);
    // At 450 the phase is 0 and at 750 it is 1. Both lie halfway through a blend, yet the values
    // expected are those of one set, unmixed.
    shown(flashing, 750, &lamp);      // blending back: from set 1
    EXPECT_EQ(l.glow_square[0].colour, (l.glow_colour[1] & 0xFF000000u) | 0x00C800u);
    EXPECT_FLOAT_EQ(l.glow_half_size, l.glow_size[1] / 2.0f * 1.8f);
}

TEST_F(light_points, the_flush_draws_the_points_in_one_unclipped_call_at_z_bias_two)
{
    ASSERT_EQ(D3DBeginScene(), platform::device_ok);
    platform::clear_device_log();
    flush_light_buffer();   // no points: states only
    EXPECT_TRUE(calls_of(platform::device_call::draw_primitive).empty());

    for (int32_t i = 0; i < 3; i++)
        add_light_point(10.0f + i, 20.0f, 0.5f, 0xFFFFFFFFu);
    // Cleared again so that the log holds the second flush alone.
    platform::clear_device_log();
    flush_light_buffer();
    D3DEndScene();
    // Only draws is initialised from the log here; biases starts empty and is filled by the loop.
    std::vector<const platform::device_log_entry*> biases, draws = calls_of(platform::device_call::draw_primitive);
    for (const platform::device_log_entry* e : calls_of(platform::device_call::set_render_state))
        if (e->state == platform::render_state_z_bias)
            biases.push_back(e);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->primitive, platform::primitive_point_list);
    EXPECT_EQ(draws[0]->vertex_count, 3);
    EXPECT_EQ(draws[0]->flags, platform::draw_do_not_clip);
    ASSERT_EQ(biases.size(), 2u);
    EXPECT_EQ(biases[0]->value, 2u);
    // These compare the addresses of log entries: a lower address was logged earlier. The bias
    // must be set before the draw and put back to 0 after it, or later draws would inherit it.
    EXPECT_LT(biases[0], draws[0]);
    EXPECT_EQ(biases[1]->value, 0u);
    EXPECT_GT(biases[1], draws[0]);
    EXPECT_EQ(current_state[platform::render_state_shade_mode], platform::shade_flat);
    EXPECT_EQ(current_state[platform::render_state_alpha_blend_enable], 1u);
    EXPECT_EQ(lasttexture, 0u);
}

TEST(light_files, a_missing_file_is_fatal_with_its_own_text)
{
    file_tree only_points;
    only_points.write("3ddata/lpoint.lst", "1 1,2,3,4 5,6,7,8 1 1\n");
    file_tree empty;
    struct {
        const file_tree* tree;
        const char* text;
    } cases[] = {{&empty, "Unable to open light point file"}, {&only_points, "Unable to open flashes file"}};
    // Each init_lights runs in a child process, so its exit with code 255 does not end the test
    // run. The empty tree must fail on the light points, which shows that lpoint.lst is opened
    // before flashes.lst.
    for (auto c : cases) {
        register_read_only_path(c.tree->root.c_str());
        EXPECT_EXIT(init_lights(), testing::ExitedWithCode(255), c.text);
    }
}

TEST(light_files, odd_lines_are_skipped_and_zero_time_flashes_show_set_zero)
{
    file_tree tree;
    std::string long_line = "4 10,20,30,40 50,60,70,80 2 1 " + std::string(1200, 'x') + "\n";
    // The first 27 characters are followed by 990 spaces, so the final width is character 1,018,
    // beyond the part of the line that is read.
    std::string cut_line = "5 10,20,30,40 50,60,70,80 2" + std::string(990, ' ') + "1\n";
    tree.write("3ddata/lpoint.lst", "# comment\n\n 6 1,1,1,1 1,1,1,1 1 1\n\t7 1,1,1,1 1,1,1,1 1 1\n" +
                                        long_line + cut_line + "300 1,2,3,4 5,6,7,8 1 1\n-1 1,2,3,4 5,6,7,8 1 1\n" +
                                        "8 1,2,3 5,6,7,8 1 1\n9 1,2,3,4 5,6,7,8 1\n10 999,-5,3,4 5,6,7,8 1 1\r\n");
    tree.write("3ddata/flashes.lst", "4 1,2,3,4 5,6,7,8 1 1 0 0 0 0 0\n");
    register_read_only_path(tree.root.c_str());
    // Clears what earlier tests loaded; otherwise a skipped line could seem to have been read.
    for (int32_t i = 0; i < light_class_count; i++)
        m_light[i] = {};
    init_lights();

    EXPECT_EQ(m_light[4].on, 1);                    // a long line's start is read
    // A file colour is written red, green, blue, alpha: 50,60,70,80 becomes 32, 3C, 46 with 50 in
    // front.
    EXPECT_EQ(m_light[4].core_colour[0], 0x50323C46u);
    EXPECT_EQ(m_light[5].on, 0);                    // its second width falls past 999 characters
    EXPECT_EQ(m_light[6].on + m_light[7].on, 0);    // a blank first character skips the line
    EXPECT_EQ(m_light[8].on + m_light[9].on, 0);    // short lines
    EXPECT_EQ(m_light[10].glow_colour[0], 0x04FF0003u);     // channels held to 0..255
    // 300 cut to eight bits would be 44, so that entry would show a wrapped index.
    EXPECT_EQ(m_light[44].on, 0);                   // "300" did not wrap into the table

    const light_class& l = m_light[4];
    ASSERT_EQ(l.flashing, 1);
    for (int32_t clock : {0, 1, 1000}) {
        visual_clock_time = clock;
        // Starting from -1 proves that both results are written even when the cycle has no length
        // to divide by.
        float t = -1.0f;
        int32_t phase = -1;
        calculate_t_and_phase(&l, &t, &phase);
        EXPECT_EQ(phase, 0);
        EXPECT_EQ(t, 0.0f);
    }
}
