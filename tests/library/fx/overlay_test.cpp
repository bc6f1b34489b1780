// tests/library/fx/overlay_test.cpp
// The screen overlays' strengths, colours and device states: the goggles' brightness over
// frames, the g-force and glare alphas, the weather's turn, and the states each overlay leaves.
#include "library/fx/overlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/nightvis.h"
#include "library/direct3d/d3dpoly.h"
#include "library/direct3d/d3dscene.h"
#include "library/fx/runway.h"
#include "library/maths/random.h"
#include "platform/device3d.h"
#include "tests/library/fx/overlay_view.h"
#include "tests/support/device_log.h"

using namespace skarn;
using overlay_test::overlay_view;

namespace {

// Light levels are 32-bit integers in which 2 to the power 31 stands for 1.0. That value itself
// does not fit in an int32_t, so a level of 1.0 has to be capped at 2147483647 before the cast.
constexpr double q31 = 2147483648.0;

// The draws an overlay made, and the diffuse colour of the last.
struct drawn {
    int32_t draws;
    uint32_t colour;
};

// Runs one overlay against an emptied device log. The first corner's colour is preset to a marker,
// so an overlay that draws nothing returns 0x12345678 and not the colour of an earlier one. The
// log is left as it is, so a caller can go on to check that no device call of any kind was made.
template <typename Overlay>
drawn draw_logged(Overlay overlay)
{
    platform::clear_device_log();
    glob_vertex[0].diffuse = 0x12345678u;
    overlay();
    return {static_cast<int32_t>(test_support::calls_of(platform::device_call::draw_primitive).size()),
            glob_vertex[0].diffuse};
}

} // namespace

TEST(night_vision, follows_a_brighter_scene_at_once_and_a_darker_one_by_0_08_a_frame)
{
    initialise_night_vision_fx();
    // Darkness of 0.6 and more lets no daylight into the goggles.
    for (double darkness : {0.6, 0.8, 1.0}) {
        primary_light_level = static_cast<int32_t>(std::min(darkness * q31, 2147483647.0));
        // Starting below the request of 0.9 shows the rise is taken in a single update.
        night_vision_fx_level = 0.2f;
        add_to_night_vision_fx_brightness(0.9f);
        update_night_vision();
        EXPECT_NEAR(night_vision_fx_level, 0.9f, 1e-6) << darkness;
        float expected = 0.9f;
        // Fourteen frames reach past the end of the fall: after eleven steps 0.02 is left, the
        // twelfth is held at 0, and the last two check that the level stays there.
        for (int frame = 0; frame < 14; frame++) {
            update_night_vision();
            expected = std::max(0.0f, expected - 0.08f);
            EXPECT_NEAR(night_vision_fx_level, expected, 1e-5) << "frame " << frame << " at " << darkness;
        }
        EXPECT_EQ(night_vision_fx_level, 0.0f);
        // Each update uses up the request. If it did not, the 0.9 would hold the level up and
        // nothing would fade.
        EXPECT_EQ(night_vision_fx_requested_level, 0.0f);
    }
}

TEST(night_vision, takes_daylight_and_positive_contributions_only)
{
    initialise_night_vision_fx();
    primary_light_level = static_cast<int32_t>(0.8 * q31);
    // NaN is in the list because it fails every ordered comparison: a test for "greater than zero"
    // turns it away, whereas a test for "not below zero" could let it poison the sum.
    for (float ignored : {0.0f, -0.5f, -1e30f, std::nanf("")})
        add_to_night_vision_fx_brightness(ignored);
    EXPECT_EQ(night_vision_fx_requested_level, 0.0f);
    // Contributions within a frame add up, 0.25 twice making 0.5.
    add_to_night_vision_fx_brightness(0.25f);
    add_to_night_vision_fx_brightness(0.25f);
    EXPECT_FLOAT_EQ(night_vision_fx_requested_level, 0.5f);
    // In full daylight the scene alone requests 0.6.
    initialise_night_vision_fx();
    // A level of 0 is the brightest daylight, as the scale measures darkness.
    primary_light_level = 0;
    update_night_vision();
    EXPECT_NEAR(night_vision_fx_level, 0.6f, 1e-6);
}

TEST(night_vision, bright_things_dazzle_only_the_pilots_own_eye_while_blinding_is_allowed)
{
    // The eye flag is needed and the no-blinding flag overrules it; the game bit makes no
    // difference.
    struct { uint16_t more_flags; bool dazzles; } cases[] = {
        {0, false},
        {visual_pilot_eye, true},
        {visual_pilot_eye | visual_game_bit, true},
        {visual_pilot_eye | visual_no_blinding, false},
        {visual_no_blinding, false},
    };
    for (auto c : cases) {
        initialise_night_vision_fx();
        // Resets the call count as well, which is then expected to be 1 in each case.
        clear_bright_thing_log();
        visual_configuration.more_flags = c.more_flags;
        add_bright_thing_to_night_vision_fx_brightness(0.7f);
        EXPECT_FLOAT_EQ(night_vision_fx_requested_level, c.dazzles ? 0.7f : 0.0f) << c.more_flags;
        // The call is counted even when the flags keep it from dazzling.
        EXPECT_EQ(bright_thing_calls, 1);
    }
}

TEST(night_vision, switching_the_goggles_sets_the_unshaded_colour_and_the_fractions)
{
    nightv_fx_on();
    EXPECT_EQ(nightvfx, 1);
    // Pure opaque green with the goggles on and white with them off.
    EXPECT_EQ(unshaded_colour, 0xFF00FF00u);
    nightv_fx_off();
    EXPECT_EQ(nightvfx, 0);
    EXPECT_EQ(unshaded_colour, 0xFFFFFFFFu);
    initialise_night_vision_fx();
    EXPECT_EQ(nightvfx_r_over255, 0.0f);
    EXPECT_EQ(nightvfx_g_over255, 1.0f);
    EXPECT_EQ(nightvfx_b_over255, 0.0f);
    // Initialising puts the factor back to 60; two steps up and one down then give 61.
    EXPECT_EQ(night_vision_greeniness_factor, 60);
    inc_night_vision_greeniness_factor();
    inc_night_vision_greeniness_factor();
    dec_night_vision_greeniness_factor();
    EXPECT_EQ(night_vision_greeniness_factor, 61);
    set_night_vision_greeniness_factor(0x7FFFFFFF);
    // At the largest int32_t one more step would overflow, so the factor has to stay where it is.
    inc_night_vision_greeniness_factor();
    EXPECT_EQ(night_vision_greeniness_factor, 0x7FFFFFFF);
}

TEST_F(overlay_view, overlay_strengths_give_their_colours)
{
    // The alpha is the level times 255 with the fraction dropped, but at most 240: 0.5 gives 127
    // (7F), while 1.0 and 2.0 both give F0.
    struct { float level; uint32_t colour; } wash[] = {
        {1.0f, 0xF000FF00u}, {2.0f, 0xF000FF00u}, {0.5f, 0x7F00FF00u}, {0.0f, 0x0000FF00u},
    };
    for (auto c : wash) {
        night_vision_fx_level = c.level;
        drawn d = draw_logged(draw_night_vision_fx);
        EXPECT_EQ(d.draws, 1);
        EXPECT_EQ(d.colour, c.colour) << c.level;
    }
    // Black-out works at twice its strength, full from 0.5 upwards. The grey is 255 less the
    // alpha: 0.1 gives an alpha of 0.2 * 255 = 51 (33) and a grey of 204 (CC).
    struct { float strength; uint32_t colour; } black[] = {
        {0.5f, 0xFF000000u}, {1.0f, 0xFF000000u}, {0.25f, 0x7F808080u}, {0.1f, 0x33CCCCCCu},
    };
    for (auto c : black) {
        lib_black_out = c.strength;
        drawn d = draw_logged(black_out_weather);
        EXPECT_EQ(d.colour, c.colour) << c.strength;
    }
    // Strengths above 1 are held to an alpha of 255.
    struct { float strength; uint32_t colour; } red[] = {{1.0f, 0xFFFF0000u}, {0.5f, 0x7FFF0000u}, {3.0f, 0xFFFF0000u}};
    for (auto c : red) {
        lib_red_out = c.strength;
        EXPECT_EQ(draw_logged(red_out_weather).colour, c.colour) << c.strength;
    }
    // The glare's alpha stops at 200 (C8), so even the strongest leaves some of the view visible.
    // Strength 0 still sets its colour, with an alpha of 0.
    struct { float strength; uint32_t colour; } glare[] = {{1.0f, 0xC8FFFFFFu}, {0.5f, 0x7FFFFFFFu}, {0.0f, 0x00FFFFFFu}};
    for (auto c : glare) {
        blind = c.strength;
        EXPECT_EQ(draw_logged(draw_blinded_effect).colour, c.colour) << c.strength;
    }
    // Strength 0 draws neither g-force overlay.
    lib_red_out = lib_black_out = 0.0f;
    EXPECT_EQ(draw_logged(red_out_weather).draws, 0);
    EXPECT_EQ(draw_logged(black_out_weather).draws, 0);
    // The log was cleared before the black-out call, so an empty log means that it set no render
    // state either.
    EXPECT_EQ(platform::device_log_count(), 0);
}

TEST_F(overlay_view, update_gforce_fx_chooses_red_out_before_black_out)
{
    // With both strengths set, one draw in red shows that the black-out is left out for that call
    // and not laid on top.
    lib_red_out = 0.5f;
    lib_black_out = 0.5f;
    drawn d = draw_logged(update_gforce_fx);
    EXPECT_EQ(d.draws, 1);
    EXPECT_EQ(d.colour, 0x7FFF0000u);
    lib_red_out = 0.0f;
    // The black-out strength is still 0.5 from above, which is already full black.
    EXPECT_EQ(draw_logged(update_gforce_fx).colour, 0xFF000000u);
    lib_black_out = 0.0f;
    EXPECT_EQ(draw_logged(update_gforce_fx).draws, 0);
}

TEST_F(overlay_view, faulty_goggles_leave_out_the_frames_the_generator_picks)
{
    // At level 0 every draw is logged but none is rasterised.
    night_vision_fx_level = 0.0f;
    set_night_vision_fx_faulty(1);
    skarn::srand(1234);
    platform::clear_device_log();
    for (int frame = 0; frame < 1000; frame++)
        draw_night_vision_fx();
    int32_t drawn_frames = static_cast<int32_t>(test_support::calls_of(platform::device_call::draw_primitive).size());
    // Replaying the same seed gives the same numbers, so the count can be matched exactly. This
    // relies on the overlay taking one number per frame; one more or one fewer would shift the
    // sequence.
    skarn::srand(1234);
    int32_t expected = 0;
    for (int frame = 0; frame < 1000; frame++)
        expected += skarn::rand() % 10 <= 6;
    EXPECT_EQ(drawn_frames, expected);
    EXPECT_NEAR(drawn_frames, 700, 60);
    // Sound goggles draw every frame and draw no number from the generator.
    set_night_vision_fx_faulty(0);
    skarn::srand(99);
    int first = skarn::rand();
    skarn::srand(99);
    EXPECT_EQ(draw_logged(draw_night_vision_fx).draws, 1);
    // After reseeding, the next number must still be the first of the sequence, which shows the
    // draw took none.
    EXPECT_EQ(skarn::rand(), first);
}

TEST_F(overlay_view, the_glare_lives_one_frame_and_the_flare_adds_to_it)
{
    set_blinded(0.3f);
    set_blinded(0.2f);
    // Glare from several sources adds up within a frame.
    EXPECT_FLOAT_EQ(blind, 0.5f);
    update_blinded();
    EXPECT_FLOAT_EQ(blind, 0.4f);
    reset_blinded();
    // With nothing left to fade, the update must stop at 0 and not go below it.
    update_blinded();
    EXPECT_EQ(blind, 0.0f);
    // The frame starts from no glare.
    set_blinded(1.0f);
    draw_3d_visual(&eye);
    EXPECT_EQ(blind, 0.0f);
}

TEST_F(overlay_view, weather_turns_by_its_step_and_wraps_at_360)
{
    visual_configuration.flags |= visual_weather;
    spin = 0;
    for (int frame = 1; frame <= 20; frame++) {
        drawn d = draw_logged([] { draw_rain_fx(20); });
        EXPECT_EQ(d.draws, 1);
        // Frame 18 brings the turn to exactly 360, which must read 0; frame 20 ends at 40.
        EXPECT_EQ(spin, (20 * frame) % 360) << frame;
    }
    // Rain and snow share one spin. From 355 a step of 3 gives 358, and the next gives 361, which
    // wraps to 1 and so keeps the remainder.
    spin = 355;
    draw_snow_fx(3);
    EXPECT_EQ(spin, 358);
    draw_snow_fx(3);
    EXPECT_EQ(spin, 1);
    // The sheet is lit by the ambient object light, with alpha 100.
    const light_trunk* a = trunk_obj_amb;
    uint32_t lit = 100u << 24 | static_cast<uint32_t>(a->int_r) << 16 | static_cast<uint32_t>(a->int_g) << 8 |
                   static_cast<uint32_t>(a->int_b);
    EXPECT_EQ(draw_logged([] { draw_rain_fx(3); }).colour, lit);
    EXPECT_FLOAT_EQ(glob_vertex[0].sz, 0.002f);
}

TEST_F(overlay_view, black_out_and_weather_turn_their_texture_window)
{
    // Reads the corners left in glob_vertex by the last overlay, so it has to be called before
    // another one draws.
    auto expect_corners = [](const double uv[4][2], const char* what) {
        for (int k = 0; k < 4; k++) {
            EXPECT_NEAR(glob_vertex[k].tu, uv[k][0], 1e-6) << what << " corner " << k;
            EXPECT_NEAR(glob_vertex[k].tv, uv[k][1], 1e-6) << what << " corner " << k;
        }
    };
    // Black-out 0.25: a turn of 90 degrees, a window of radius 0.125 about (1.5, 1.5).
    lib_black_out = 0.25f;
    black_out_weather();
    // Successive corners lie a quarter turn apart on the circle: the first is 0.125 to the left of
    // the centre in u, the next 0.125 up in v, and so on round.
    const double quarter[4][2] = {{1.375, 1.5}, {1.5, 1.625}, {1.625, 1.5}, {1.5, 1.375}};
    expect_corners(quarter, "black-out");
    // The weather: a random offset, then the turn; the radius is half the texture's scale.
    visual_configuration.flags |= visual_weather;
    // The step is added before the window is placed, so a spin of 10 with a step of 20 draws at 30
    // degrees.
    spin = 10;
    skarn::srand(31);
    draw_rain_fx(20);
    skarn::srand(31);
    // The order matters: the first number is the u offset and the second is v. Separate
    // declarators are initialised from left to right, so the two calls cannot change places.
    double u0 = skarn::rand() / 32767.0, v0 = skarn::rand() / 32767.0;
    double uv[4][2];
    for (int k = 0; k < 4; k++) {
        // For the first corner phi is 30 degrees, which puts it 0.25 from the offset in u and
        // 0.433 in v.
        double phi = (30 + 90 * k) * M_PI / 180;
        uv[k][0] = u0 + 0.5 * std::sin(phi);
        uv[k][1] = v0 + 0.5 * std::cos(phi);
    }
    expect_corners(uv, "rain");
}

TEST_F(overlay_view, weather_draws_nothing_above_the_clouds_or_without_its_flag)
{
    spin = 40;
    visual_configuration.flags |= visual_weather;
    cloud_mode = 2;
    // Seeded before both refused draws, so the check at the end covers rain and snow together.
    skarn::srand(5);
    EXPECT_EQ(draw_logged([] { draw_rain_fx(20); }).draws, 0);
    EXPECT_EQ(spin, 40);
    // Back to a mode that allows weather, so that the missing flag is the sole reason nothing is
    // drawn.
    cloud_mode = 1;
    // The complement is computed as an int, so it is cast back to the width of the flags.
    visual_configuration.flags &= static_cast<uint16_t>(~visual_weather);
    EXPECT_EQ(draw_logged([] { draw_snow_fx(20); }).draws, 0);
    EXPECT_EQ(spin, 40);
    EXPECT_EQ(platform::device_log_count(), 0);
    // Nothing drawn, no number taken from the generator.
    int first = skarn::rand();
    skarn::srand(5);
    EXPECT_EQ(skarn::rand(), first);
}

TEST_F(overlay_view, every_overlay_leaves_no_z_bias_and_clamped_addressing)
{
    visual_configuration.flags |= visual_weather;
    night_vision_fx_level = 0.5f;
    lib_red_out = lib_black_out = 0.5f;
    blind = 0.5f;
    // A z_bias of 0 marks an overlay that must not touch the bias at all. The lambdas capture
    // nothing, which lets them convert to plain function pointers beside the named functions.
    struct { const char* name; void (*draw)(); uint32_t z_bias; } overlays[] = {
        {"night vision", draw_night_vision_fx, 5},
        {"red-out", red_out_weather, 8},
        {"black-out", black_out_weather, 8},
        {"glare", draw_blinded_effect, 0},
        {"rain", [] { draw_rain_fx(3); }, 0},
        {"snow", [] { draw_snow_fx(20); }, 0},
    };
    for (auto& o : overlays) {
        // A whole frame is drawn first so that each overlay starts from the states a frame leaves,
        // not from those of the previous overlay.
        draw_3d_visual(&eye);
        EXPECT_EQ(state(platform::render_state_texture_address), platform::texture_address_clamp) << o.name;
        platform::clear_device_log();
        o.draw();
        EXPECT_EQ(state(platform::render_state_z_bias), 0u) << o.name;
        EXPECT_EQ(state(platform::render_state_texture_address), platform::texture_address_clamp) << o.name;
        // An overlay opens a scene of its own and must close it again, on the device and in the
        // scene count alike.
        EXPECT_FALSE(platform::in_scene()) << o.name;
        EXPECT_EQ(scenecount, 0) << o.name;
        // Its z-bias, set inside its own scene and back to 0 before the scene ends.
        std::vector<uint32_t> biases;
        // The log is walked in order: began and ended record whether the scene's two ends have
        // been passed, and a bias set before the first or after the second is marked as outside.
        bool began = false, ended = false, bias_outside = false;
        for (int32_t i = 0; i < platform::device_log_count(); i++) {
            const platform::device_log_entry& e = platform::device_log()[i];
            began |= e.call == platform::device_call::begin_scene;
            if (e.call == platform::device_call::end_scene)
                ended = true;
            if (e.call == platform::device_call::set_render_state && e.state == platform::render_state_z_bias) {
                biases.push_back(e.value);
                bias_outside |= !began || ended;
            }
        }
        EXPECT_TRUE(began && ended) << o.name;
        EXPECT_FALSE(bias_outside) << o.name;
        // The whole list is compared, so an extra or repeated bias would fail too: night vision
        // must log 5 and then 0.
        if (o.z_bias)
            EXPECT_EQ(biases, (std::vector<uint32_t>{o.z_bias, 0})) << o.name;
        else
            EXPECT_TRUE(biases.empty()) << o.name;
    }
    // Red-out leaves the addressing as it found it: wrapped stays wrapped.
    D3DTextureWrapOn();
    red_out_weather();
    EXPECT_EQ(state(platform::render_state_texture_address), platform::texture_address_wrap);
}

TEST(fx_runway, knows_approximations_0_and_1_only)
{
    EXPECT_EQ(fx_runway(7, 8, 9, 0), 1);
    EXPECT_EQ(fx_runway(0, 0, 0, 1), 1);
    // The exit happens in a child process, and its error output must match the pattern, including
    // the place that reported it. The first three arguments play no part in the cases tried here.
    EXPECT_EXIT(fx_runway(0, 0, 0, 2), testing::ExitedWithCode(255), "Bad runway approximation .*runway:70");
    EXPECT_EXIT(fx_runway(0, 0, 0, -1), testing::ExitedWithCode(255), "Bad runway approximation");
}
