// tests/source/avionics/mfd/video_test.cpp
#include "source/avionics/mfd/video.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/2dvisual/draw2d.h"
#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/features.h"
#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/graphics/ddraw.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "tests/support/display_setup.h"
#include "tests/support/raster_screen.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;
using test_support::raster_screen;

namespace {

// Splits a packed screen pixel with Get16BitColour and keeps the green part, so that two ramp
// entries can be compared by brightness and not by their packed bits.
int32_t green_of(uint16_t pixel)
{
    int32_t r, g, b;
    Get16BitColour(pixel, &r, &g, &b);
    return g;
}

// Puts the sensor display globals into a known state: white-hot polarity, default level and gain,
// no requests, cockpit visible, view mode 0. A test then points pilots_panoramic_cockpit at a
// raster_screen of its own, fills the back buffer, queues a display with request and copies it by
// slot number.
struct sensor_video : testing::Test {
    void SetUp() override
    {
        test_support::set_up_display();
        create_conv_table();
        // The polarity is set before the level and gain call that rebuilds the ramp, so each test
        // starts from white-hot colours.
        mfd_3d_whitehot = 1;
        set_mfd_3d_default_level_and_gain();
        reset_mfd_3d_displays();
        cockpit_visible = 1;
        view_mode = 0;
    }
    void TearDown() override
    {
        // These are globals that outlive the test. The panorama belongs to a raster_screen local
        // to the test body, which is already destroyed here, so the pointer must not reach the
        // next test.
        m_ddraw->current_mode.is_555 = 0;
        pilots_panoramic_cockpit = nullptr;
        object_texture_surface = nullptr;
        view_mode = 0;
        reset_mfd_3d_displays();
    }
    // The back buffer filled with pixel(x, y).
    template <typename F>
    void fill_back_buffer(F pixel)
    {
        // FakeOldScreen has to return 1 before fake_screen is used, and EndFakeOldScreen closes
        // the bracket. A failed ASSERT leaves this helper alone, not the test that called it.
        ASSERT_EQ(FakeOldScreen(), 1);
        // Rows start width + modulo pixels apart; the modulo pixels after each row are not
        // written.
        for (int32_t y = 0; y < fake_screen.height; y++)
            for (int32_t x = 0; x < fake_screen.width; x++)
                fake_screen.pixels[y * (fake_screen.width + fake_screen.modulo) + x] = pixel(x, y);
        EndFakeOldScreen();
    }
    // Gives neighbouring pixels different greens, so a shifted or swapped copy shows up. For
    // example (1, 0) gives 977 + 7 = 984, whose green field is 30, while (0, 1) gives 138 and
    // green 4. The cast keeps the low 16 bits.
    static uint16_t pattern(int32_t x, int32_t y) { return static_cast<uint16_t>(x * 977 + y * 131 + (x ^ y) * 7); }
    // Returns the slot just filled, so that a caller can still set its texture_slot before the
    // copy. This relies on the request being accepted: the cockpit must be visible and a slot
    // free, or the index would name an older slot, or -1 on an empty list.
    mfd_3d_display& request(int32_t x, int32_t y, int32_t w, int32_t h, int32_t resolution)
    {
        add_mfd_3d_display({x, y, w, h}, viewpoint{}, 20.0f, resolution, nullptr, 0, 2);
        return mfd_3d_displays[num_active_mfd_3d_displays - 1];
    }
};

} // namespace

TEST_F(sensor_video, the_ramp_runs_from_level_to_gain_and_reverses_in_black_hot)
{
    // Six bits of green give 64 ramp entries. Entry i is 0.1 + 0.8 x i/64 of full green: entry 0
    // is 25.5, cut to 25, and entry 63 is 0.8875 x 255 = 226.3, cut to 226.
    EXPECT_EQ(greenify, 0x07E0);
    EXPECT_EQ(mfd_3d_colour_table[0], GetRGBColour(0, 25, 0));
    EXPECT_EQ(mfd_3d_colour_table[63], GetRGBColour(0, 226, 0));
    set_mfd_3d_black_hot();
    EXPECT_EQ(mfd_3d_colour_table[0], GetRGBColour(0, 229, 0));   // trunc(0.9 x 255)
    EXPECT_EQ(mfd_3d_colour_table[63], GetRGBColour(0, 28, 0));   // trunc((0.9 - 0.8 x 63/64) x 255)
    // The comparison allows equal neighbours, because one entry moves about 3.2 of 255 while one
    // step of 6-bit green is about 4.
    for (int32_t i = 1; i < 64; i++)
        EXPECT_LE(green_of(mfd_3d_colour_table[i]), green_of(mfd_3d_colour_table[i - 1])) << i;
    set_mfd_3d_white_hot();
    EXPECT_EQ(mfd_3d_colour_table[0], GetRGBColour(0, 25, 0));

    // Level and gain past their ends read back held.
    adjust_mfd_3d_level(20);
    adjust_mfd_3d_gain(-30);
    EXPECT_EQ(get_mfd_3d_level(), 9);
    EXPECT_EQ(get_mfd_3d_gain(), 0);
    // At level 9 the ramp starts at 0.9, and 0.9 x 255 = 229.5 is cut to 229.
    EXPECT_EQ(mfd_3d_colour_table[0], GetRGBColour(0, 229, 0));
    adjust_mfd_3d_level(-1);
    EXPECT_EQ(get_mfd_3d_level(), 8) << "one step back from the end, not from the value past it";
    // The direct setter holds its values to 0..9 just as the adjusters do: -4 becomes 0 and 12
    // becomes 9.
    set_mfd_3d_level_and_gain(-4, 12);
    EXPECT_EQ(get_mfd_3d_level(), 0);
    EXPECT_EQ(get_mfd_3d_gain(), 9);

    // A 5-5-5 screen: 32 entries of the 0.03125 step, the rest left as it was.
    set_mfd_3d_default_level_and_gain();
    m_ddraw->current_mode.is_555 = 1;
    // A marker past the 32 entries of a 5-bit ramp; a rebuild that still wrote 64 entries would
    // overwrite it.
    mfd_3d_colour_table[40] = 0x1234;
    set_mfd_3d_default_level_and_gain();
    EXPECT_EQ(greenify, 0x03E0);
    EXPECT_EQ(mfd_3d_colour_table[31], GetRGBColour(0, 223, 0));  // trunc((0.1 + 0.8 x 31/32) x 255)
    EXPECT_EQ(mfd_3d_colour_table[40], 0x1234);
}

TEST_F(sensor_video, the_copy_maps_each_pixel_through_the_ramp_full_size_and_in_blocks)
{
    // 0xFFFF marks untouched pixels. Ramp colours have no red or blue, so a written pixel can't be
    // mistaken for one.
    raster_screen panorama(400, 300, 0xFFFF);
    pilots_panoramic_cockpit = panorama.screen;
    fill_back_buffer(pattern);
    auto entry = [](int32_t x, int32_t y) { return mfd_3d_colour_table[(pattern(x, y) & 0x07E0) >> 5]; };

    // At resolution 1 the top left of the back buffer is copied pixel for pixel. The display
    // covers columns 50 to 119 and rows 40 to 99, so column 120 and row 100 are the first ones
    // outside it.
    request(50, 40, 70, 60, 1);
    copy_mfd_3d_display_to_cockpit(0);
    for (int32_t y = 0; y < 60; y++)
        for (int32_t x = 0; x < 70; x++)
            ASSERT_EQ(panorama.at(50 + x, 40 + y), entry(x, y)) << x << "," << y;
    EXPECT_EQ(panorama.at(49, 40), 0xFFFF);
    EXPECT_EQ(panorama.at(120, 40), 0xFFFF);
    EXPECT_EQ(panorama.at(50, 100), 0xFFFF);

    // At resolution 0 each back buffer pixel fills a 2 x 2 block, so 70 x 70 is read from 35 x 35.
    // Panorama pixel (203, 101) is offset (3, 1) and shows source pixel (1, 0), ramp entry 30.
    request(200, 100, 70, 70, 0);
    copy_mfd_3d_display_to_cockpit(1);
    for (int32_t y = 0; y < 70; y++)
        for (int32_t x = 0; x < 70; x++)
            ASSERT_EQ(panorama.at(200 + x, 100 + y), entry(x / 2, y / 2)) << x << "," << y;
    EXPECT_EQ(panorama.at(270, 100), 0xFFFF);
}

TEST_F(sensor_video, a_display_over_the_panoramas_edges_writes_only_inside_it)
{
    raster_screen panorama(100, 80, 0xFFFF);
    pilots_panoramic_cockpit = panorama.screen;
    // A full green field selects entry 63 everywhere, so this test looks at which pixels are
    // covered and not at which source pixel they came from.
    fill_back_buffer([](int32_t, int32_t) { return uint16_t{0x07E0}; });
    const uint16_t full = mfd_3d_colour_table[63];
    // The cases cross the top left, bottom right, left and bottom, and top right edges. The
    // half-resolution ones use the odd offsets -31 and -35, so the clip falls in the middle of a 2
    // x 2 block.
    for (auto [x, y, resolution] : {std::tuple{-30, -20, 1}, {60, 50, 1}, {-31, 45, 0}, {70, -35, 0}}) {
        // Emptying the list puts each new request in slot 0, the slot copied below.
        reset_mfd_3d_displays();
        std::fill(panorama.memory.begin(), panorama.memory.end(), 0xFFFF);
        request(x, y, 70, 70, resolution);
        copy_mfd_3d_display_to_cockpit(0);
        for (int32_t py = 0; py < 80; py++)
            for (int32_t px = 0; px < 100; px++) {
                const bool inside = px >= x && px < x + 70 && py >= y && py < y + 70;
                ASSERT_EQ(panorama.at(px, py), inside ? full : 0xFFFF) << x << "," << y << " at " << px << "," << py;
            }
    }
    // Bigger than the back buffer: the copy reads only what the buffer holds.
    raster_screen wide(800, 600, 0xFFFF);
    pilots_panoramic_cockpit = wide.screen;
    reset_mfd_3d_displays();
    request(0, 0, 700, 560, 1);
    copy_mfd_3d_display_to_cockpit(0);
    // The back buffer is 640 x 480, so (639, 479) is the last pixel written; the remaining 60
    // columns and 80 rows of the request keep their fill.
    EXPECT_EQ(wide.at(639, 479), full);
    EXPECT_EQ(wide.at(640, 0), 0xFFFF);
    EXPECT_EQ(wide.at(0, 480), 0xFFFF);
}

namespace {
// Kept at namespace scope so that surface_of, a plain function with no captures, can reach it.
platform::texture_id left_ddi_texture;
// Number 240 is what the copy looks up for texture slot 0. Any other number gets 0, which stands
// for no surface.
platform::texture_id surface_of(int32_t number) { return number == 240 ? left_ddi_texture : 0; }
} // namespace

TEST_F(sensor_video, the_virtual_cockpit_writes_the_texture_in_its_own_colours_and_a_failed_lock_changes_nothing)
{
    fill_back_buffer(pattern);
    // The texture is smaller than the 70 x 70 display, so the copy has to stop at 64 x 48. Its
    // first texel is the display's own corner; the position 300, 200 plays no part.
    ASSERT_EQ(platform::create_texture(64, 48, platform::texture_pixel_format(platform::texture_format::a1r5g5b5),
                                       &left_ddi_texture),
              platform::device_ok);
    object_texture_surface = surface_of;
    view_mode = 21;
    request(300, 200, 70, 70, 1).texture_slot = 0;
    copy_mfd_3d_display_to_cockpit(0);
    platform::texture_lock lock{};
    ASSERT_EQ(platform::lock_texture(left_ddi_texture, &lock), platform::device_ok) << "the texture was unlocked";
    // The pitch is in bytes, hence the division by 2 to step through 16-bit texels. The ramp index
    // still comes from the 6-bit green of the back buffer; just the colour written is the
    // texture's.
    const uint16_t* texels = static_cast<const uint16_t*>(lock.memory);
    for (int32_t y = 0; y < 48; y++)
        for (int32_t x = 0; x < 64; x++)
            ASSERT_EQ(texels[y * lock.pitch / 2 + x], mfd_3d_texture_colour_table[(pattern(x, y) & 0x07E0) >> 5]);
    platform::unlock_texture(left_ddi_texture);
    // GetRGBColour packs for the format in use, so the texture's format is selected for the
    // comparison and the primary one put back afterwards.
    const uint16_t* old_green = green_table;
    UseTextureCols();
    EXPECT_EQ(mfd_3d_texture_colour_table[63], GetRGBColour(0, 226, 0)) << "the texture format's own green";
    green_table = old_green;
    UsePrimaryCols();

    // The right DDI's texture has no surface; with the back buffer lost nothing is locked at all.
    raster_screen panorama(200, 200, 0xFFFF);
    pilots_panoramic_cockpit = panorama.screen;
    // Still in view mode 21: without a surface the copy must not fall back to the panorama. The
    // later check that nothing changed covers this copy and the one made with the surfaces lost.
    request(0, 0, 70, 70, 1).texture_slot = 1;
    copy_mfd_3d_display_to_cockpit(1);
    // View mode 0 makes the panorama the target again, so it is the lost back buffer alone that
    // stops this copy.
    view_mode = 0;
    platform::lose_display_surfaces();
    copy_mfd_3d_display_to_cockpit(1);
    EXPECT_EQ(panorama.changed(0xFFFF).size(), 0u);
    EXPECT_EQ(FakeOldScreen(), 0) << "and no bracket was left open";
    platform::restore_display_surfaces();
    platform::release_texture(left_ddi_texture);
}

TEST_F(sensor_video, requests_need_the_cockpit_and_a_free_slot)
{
    cockpit_visible = 0;
    add_mfd_3d_display({0, 0, 70, 70}, viewpoint{}, 10.0f, 0, nullptr, 0, 0);
    EXPECT_EQ(num_active_mfd_3d_displays, 0);
    cockpit_visible = 1;
    // Each request carries its number as x, so x = 4 in the last of the five slots shows that the
    // sixth, with x = 5, replaced nothing.
    for (int32_t i = 0; i < 6; i++)
        add_mfd_3d_display({i, 0, 70, 70}, viewpoint{}, 10.0f, 0, nullptr, 0, 0);
    EXPECT_EQ(num_active_mfd_3d_displays, 5);
    EXPECT_EQ(mfd_3d_displays[4].x, 4) << "the sixth request is ignored";
    initialise_mfd_3d_displays();
    EXPECT_EQ(num_active_mfd_3d_displays, 0);
    EXPECT_EQ(mfd_3d_displays[0].active, 0);
}

namespace {
// The war zone is loaded once for the suite, so its record is static; the base SetUp still runs
// before each test.
struct sensor_video_over_the_island : sensor_video {
    static inline visual_initialisation_record record{};
    static void SetUpTestSuite() { test_support::load_war_zone(&record, datagen::fixture_war_zone); }
};
} // namespace

TEST_F(sensor_video_over_the_island, two_requests_render_in_slot_order_and_leave_the_view_as_it_was)
{
    raster_screen panorama(640, 480, 0xFFFF);
    pilots_panoramic_cockpit = panorama.screen;
    set_3d_viewport(0, 0, 640, 480);
    set_view_fov(60.0);
    object_3d_instance hidden{};
    // Bits beyond instance_drawable are set so that the check after drawing covers the whole flags
    // word, not just the drawable bit.
    hidden.flags = instance_drawable | 5;
    viewpoint eye{static_cast<int32_t>(118.0 * (1 << 20)), static_cast<int32_t>(128.0 * (1 << 20)), 3000 * 256, {}};
    get_transformation_matrix(90 * angle_per_degree, static_cast<binary_angle>(-5 * static_cast<int32_t>(angle_per_degree)), 0,
                              eye.matrix);
    add_mfd_3d_display({10, 20, 140, 140}, eye, 20.0f, 1, &hidden, 0, 1);
    // Slot 1 asks for half resolution, so 100 x 90 is rendered as 50 x 45, and for the
    // out-of-range visual range 7.
    add_mfd_3d_display({300, 20, 100, 90}, eye, 5.0f, 0, nullptr, 1, 7);
    const int32_t frames = frame_counter;
    visual_configuration_record game = game_visual_config;
    // Shadows and the own object are switched on in the game's settings so that finding them off
    // in visual_configuration shows that the sensor view removed them.
    game_visual_config.flags |= visual_shadows | visual_own_object;
    draw_mfd_3d_displays();
    game_visual_config = game;
    // The counter rises by one for each display rendered, which also makes it the test for nothing
    // being rendered in view mode 3.
    EXPECT_EQ(frame_counter, frames + 2);
    EXPECT_EQ(viewport_width_3d, 50) << "the half-resolution slot rendered last";
    EXPECT_EQ(viewport_height_3d, 45);
    EXPECT_DOUBLE_EQ(get_view_fov(), 60.0);
    EXPECT_EQ(hidden.flags, instance_drawable | 5);
    EXPECT_EQ(visual_configuration.visual_range, 4) << "range 7 is no range: 4 sectors";
    EXPECT_EQ(visual_configuration.far_depth_limit, 4 << 22);
    EXPECT_EQ(visual_configuration.flags & (visual_shadows | visual_own_object), 0);
    EXPECT_NE(visual_configuration.flags & visual_reduced, 0);
    EXPECT_EQ(panorama.at(10, 20) == 0xFFFF, false) << "the picture is in the panorama";


    // Other views render nothing.
    view_mode = 3;
    draw_mfd_3d_displays();
    EXPECT_EQ(frame_counter, frames + 2);
}
