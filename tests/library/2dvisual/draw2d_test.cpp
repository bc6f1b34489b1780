// tests/library/2dvisual/draw2d_test.cpp
#include "library/2dvisual/draw2d.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/2dvisual/line2d.h"
#include "library/2dvisual/poly2d.h"
#include "library/2dvisual/viewport.h"
#include "library/graphics/circle.h"
#include "library/graphics/ddraw.h"
#include "library/graphics/span.h"
#include "library/maths/trig.h"
#include "tests/support/display_setup.h"
#include "library/graphics/font.h"
#include "library/graphics/sprite.h"
#include "tests/support/raster_screen.h"

using namespace skarn;
using test_support::raster_screen;
using test_support::vertex_at;

namespace {

// Checks with EXPECT, because ASSERT returns without a value and so cannot be used in a function
// that returns one.
platform::texture_id make_texture(int32_t width, int32_t height, platform::texture_format format)
{
    platform::texture_id id = 0;
    EXPECT_EQ(platform::create_texture(width, height, platform::texture_pixel_format(format), &id), platform::device_ok);
    return id;
}

platform::texture_id texture_seven;
// A lookup with a single entry for the library's object_texture_surface hook: number 7 has a
// surface, and any other number gives 0, which the callers must take as no surface.
platform::texture_id surface_of_texture(int32_t number) { return number == 7 ? texture_seven : 0; }

} // namespace

TEST(FakeOldScreen, poses_the_locked_back_buffer_with_its_modulo)
{
    // A row takes 1536 bytes while its 640 pixels of 16 bits need 1280. The 256 bytes left over
    // are the 128 pixels expected as modulo below, whereas screen_y_inc stays in bytes.
    platform::set_display_pitch(1536);
    test_support::set_up_display();
    // Becomes the active screen on construction, so it is the one that each closed bracket has to
    // bring back.
    raster_screen own(16, 16);
    ASSERT_EQ(FakeOldScreen(), 1);
    EXPECT_EQ(get_active_screen(), &fake_screen);
    EXPECT_EQ(fake_screen.width, 640);
    EXPECT_EQ(fake_screen.height, 480);
    EXPECT_EQ(fake_screen.modulo, 128);
    EXPECT_EQ(screen_y_inc, 1536);
    EXPECT_EQ(st_screen, own.screen);
    // Written through the line table into the locked memory. The copy below has no padding between
    // rows, hence index 640 * 2 + 5.
    screen_line_start[2][5] = 0xABCD;
    EXPECT_EQ(EndFakeOldScreen(), 1);
    EXPECT_EQ(get_active_screen(), own.screen);
    std::vector<uint16_t> back;
    int32_t w, h;
    ASSERT_TRUE(platform::copy_surface(platform::surface_id::back, back, w, h));
    EXPECT_EQ(back[640 * 2 + 5], 0xABCD);

    EXPECT_EQ(EndFakeOldScreen(), 0) << "no lock to release";
    EXPECT_EQ(get_active_screen(), own.screen) << "and the active screen stays";
    // The two brackets are told apart: the wrong end returns 0 and leaves fake_screen active, and
    // the matching one restores the prior screen.
    ASSERT_EQ(FakeOldScreenFrontBuffer(), 1);
    EXPECT_EQ(EndFakeOldScreen(), 0) << "the back-buffer end does not close the front bracket";
    EXPECT_EQ(get_active_screen(), &fake_screen);
    EXPECT_EQ(EndFakeOldScreenFrontBuffer(), 1);
    EXPECT_EQ(get_active_screen(), own.screen);

    // With its surfaces lost the display cannot be locked, and a failed begin must leave the
    // active screen as it was.
    platform::lose_display_surfaces();
    EXPECT_EQ(FakeOldScreen(), 0);
    EXPECT_EQ(get_active_screen(), own.screen);
}

TEST(SetSurfaceAsScreen, draws_into_the_texture_and_restores_the_prior_screen)
{
    test_support::set_up_display();
    platform::texture_id t = make_texture(32, 16, platform::texture_format::r5g6b5);
    raster_screen own(16, 16);
    // Opened first so that the screen to return to is fake_screen and not simply the test's own.
    ASSERT_EQ(FakeOldScreen(), 1);
    ASSERT_EQ(SetSurfaceAsScreen(t), 1);
    EXPECT_EQ(get_active_screen(), &tex_screen);
    EXPECT_EQ(tex_screen.width, 32);
    // The rows of 32 pixels follow each other without padding, which the index 8 * 32 + 16 below
    // relies on.
    EXPECT_EQ(tex_screen.modulo, 0);
    fill_rgb_circle(0x07E0, 16, 8, 3);
    EndTextureScreen();
    EXPECT_EQ(get_active_screen(), &fake_screen) << "the back buffer, active before the lock";
    EXPECT_EQ(EndFakeOldScreen(), 1);
    // By now the back buffer is released too, so a repeated end that restored its saved screen
    // again would bring back fake_screen.
    EndTextureScreen();
    EXPECT_EQ(get_active_screen(), own.screen) << "a second end changes nothing";

    platform::texture_lock lock{};
    // Getting the lock proves that EndTextureScreen gave it up. The pixel read is the circle's
    // centre, (16, 8).
    ASSERT_EQ(platform::lock_texture(t, &lock), platform::device_ok) << "the texture was unlocked";
    EXPECT_EQ(static_cast<uint16_t*>(lock.memory)[8 * 32 + 16], 0x07E0);
    platform::unlock_texture(t);

    platform::texture_id wide = make_texture(8, 8, platform::texture_format::a8r8g8b8);
    EXPECT_EQ(SetSurfaceAsScreen(wide), 0) << "only 16-bit pixels";
    EXPECT_EQ(get_active_screen(), own.screen);
    // A refused texture must not stay locked, which this lock would show by failing.
    ASSERT_EQ(platform::lock_texture(wide, &lock), platform::device_ok);
    platform::unlock_texture(wide);
}

TEST(SetTextureSurfaceAsScreen, handles_textures_without_a_surface)
{
    raster_screen own(16, 16);
    // The hook is still null here, so no number leads to a surface. Locking then gives a null
    // pointer, while unlocking reports success all the same.
    EXPECT_EQ(SetTextureSurfaceAsScreen(7), 0) << "no texture table yet";
    int32_t pitch = -1;
    EXPECT_EQ(LockTexture(7, &pitch), nullptr);
    EXPECT_EQ(UnlockTexture(7), 1);

    texture_seven = make_texture(16, 16, platform::texture_format::a1r5g5b5);
    object_texture_surface = surface_of_texture;
    EXPECT_EQ(SetTextureSurfaceAsScreen(3), 0);
    EXPECT_EQ(get_active_screen(), own.screen);
    ASSERT_NE(LockTexture(7, &pitch), nullptr);
    // In bytes: 16 pixels of 2 bytes each.
    EXPECT_EQ(pitch, 32);
    EXPECT_EQ(UnlockTexture(7), 1);
    ASSERT_EQ(SetTextureSurfaceAsScreen(7), 1);
    EndTextureScreen();
    EXPECT_EQ(get_active_screen(), own.screen);
    // The hook is global, so it is put back to null for the tests that run after this one.
    object_texture_surface = nullptr;
}

TEST(SetSurfaceAsScreen, a_surface_that_cannot_be_locked_is_fatal)
{
    // The statement runs in a child process, as it is expected to end the program. The texture is
    // already locked by the test itself, which makes the lock inside SetSurfaceAsScreen fail.
    EXPECT_EXIT(
        {
            platform::texture_id t = make_texture(8, 8, platform::texture_format::r5g6b5);
            platform::texture_lock lock{};
            platform::lock_texture(t, &lock);
            SetSurfaceAsScreen(t);
        },
        testing::ExitedWithCode(255), "Cannot Texture Surface");
}

TEST(set_2d_rgb_point, writes_only_inside_the_viewport)
{
    initialise_trig_tables();
    raster_screen s(32, 32, 0x1111);
    // The viewport covers pixels 4 to 14 both ways and y is turned over: window (0, 0) is pixel
    // (4, 14) and (20, 20) is (14, 4). The two misses would land at (3, 14) and (4, 3).
    set_2d_viewport_and_window(4, 4, 11, 11, 0, 0, 20, 20);     // two units a pixel
    set_screen_extent(0, 0, 31, 31);
    set_2d_rgb_point(0, 0, 0xFFFF);     // bottom-left corner of the viewport
    set_2d_rgb_point(-2, 0, 0xFFFF);    // one pixel left of it
    set_2d_rgb_point(0, 22, 0xFFFF);    // one pixel above
    // Palette ink comes out as pixel value 0, which can be told from the background because that
    // is 0x1111.
    set_2d_point(20, 20, 9);
    EXPECT_EQ(s.changed(0x1111), (test_support::point_list{{14, 4}, {4, 14}}));
    EXPECT_EQ(s.at(4, 14), 0xFFFF);
    EXPECT_EQ(s.at(14, 4), 0);
}

TEST(fill_2d_rgb_block, rotates_and_clips_the_rectangle)
{
    initialise_trig_tables();
    raster_screen s(64, 64);
    set_2d_viewport_and_window(0, 0, 64, 64, -64, -64, 62, 62);  // half a pixel a unit, centre (32, 31)
    // Units -10 to 10 map to x 27 to 37 and y 26 to 36, so 11 pixels each way.
    fill_2d_rgb_block(-10, -10, 21, 21, 0xF800);
    EXPECT_EQ(s.changed().size(), 11u * 11u) << "unrotated: a square of 21 units, 11 pixels";
    s.fill(0);
    // An eighth of the full 32-bit turn, 45 degrees. The half side of 5 pixels gives corners about
    // 7 pixels from the centre (32, 31), so (32, 25) is now covered and the old corner (27, 26) is
    // not.
    set_2d_rotation(0x20000000);
    fill_2d_rgb_block(-10, -10, 21, 21, 0xF800);
    EXPECT_EQ(s.at(32, 31), 0xF800);
    EXPECT_EQ(s.at(32, 25), 0xF800) << "a corner of the diamond points up";
    EXPECT_EQ(s.at(27, 26), 0) << "where the unrotated corner was";
    s.fill(0);
    fill_2d_rgb_block(40, -10, 100, 21, 0xF800);     // beyond the right edge: clipped
    for (auto [x, y] : s.changed())
        ASSERT_LE(x, 63);
    EXPECT_FALSE(s.changed().empty());
    // Clipping relinks vertices, but the next call needs the four shared ones still chained in
    // order.
    EXPECT_EQ(quad[0].next, &quad[1]) << "the shared list stays linked";
}

TEST(draw_2d_rgb_circle, scales_the_radius_by_the_x_scale)
{
    initialise_trig_tables();
    raster_screen s(64, 64);
    set_2d_viewport_and_window(0, 0, 64, 64, -64, -64, 62, 62);  // half a pixel a unit
    // A radius of 20 units at half a pixel a unit is 10 pixels around (32, 31).
    draw_2d_rgb_circle(0, 0, 20, 0xFFFF);
    EXPECT_EQ(s.at(32 + 10, 31), 0xFFFF);
    EXPECT_EQ(s.at(32, 31 - 10), 0xFFFF);
    EXPECT_EQ(s.changed().size(), 56u) << "an outline of radius 10";
}

TEST(print_2d_characters, anchor_text_and_sprites_at_the_mapped_point)
{
    initialise_trig_tables();
    raster_screen a(64, 64, 0x1111), b(64, 64, 0x1111);   // palette ink is pixel value 0
    set_2d_viewport_and_window(0, 0, 64, 64, -64, -64, 62, 62);  // half a pixel a unit, centre (32, 31)
    set_screen_extent(0, 0, 63, 63);
    // Screen b gets the expected picture, drawn at positions worked out by hand: (10, 20) maps to
    // 32 + 5 = 37 and 31 - 10 = 21, and (-20, -10) to 22 and 36.
    set_active_screen(b.screen);
    print_3x5_character('A', 37, 21, 0);
    print_5x9_character('B', 22, 36, 0);
    set_active_screen(a.screen);
    print_2d_3x5_character('A', 10, 20, 0);
    print_2d_5x9_character('B', -20, -10, 0);
    // Two untouched screens would compare equal, so something must have been drawn first.
    EXPECT_FALSE(a.changed(0x1111).empty());
    EXPECT_EQ(a.changed(0x1111), b.changed(0x1111));
    set_2d_text_position(10, 20);
    EXPECT_EQ(text_x_position, 37);
    EXPECT_EQ(text_y_position, 21);

    static const uint8_t dot[4] = {1, 1, 1, 1};
    // With the hot spot at (1, 1), the 2 by 2 sprite starts one pixel up and left of the centre
    // (32, 31).
    sprite_record sprite{2, 2, 1, 1, dot};
    a.fill(0x1111);
    draw_2d_sprite(&sprite, 0, 0);          // the hot spot lands on the centre
    EXPECT_EQ(a.changed(0x1111), (test_support::point_list{{31, 30}, {32, 30}, {31, 31}, {32, 31}}));
}

// A sheet of the filled shapes for a person to look at.
TEST(polygon_pictures, sheet_of_fills_circles_and_a_dial)
{
    initialise_trig_tables();
    raster_screen s(480, 240, 0x2104);
    // 32 rows of 256 entries. Red rises and blue falls along a row, green rises from row to row,
    // so both directions of the shaded polygon can be seen.
    std::vector<uint16_t> palette(256 * 32);
    for (int32_t row = 0; row < 32; row++)
        for (int32_t col = 0; col < 256; col++)
            palette[row * 256 + col] = static_cast<uint16_t>(((col >> 3) << 11) | ((row * 2) << 5) | (31 - (col >> 3)));
    map_palette = palette.data();
    // Chains the vertices in order and returns the first. The links point into the vector, so it
    // must not grow or go away before the polygon is filled.
    auto poly = [](std::vector<vertex_record>& v) {
        for (size_t i = 0; i + 1 < v.size(); i++)
            v[i].next = &v[i + 1];
        return v.data();
    };

    std::vector<vertex_record> flat = {vertex_at(20, 10), vertex_at(90, 30), vertex_at(70, 100), vertex_at(10, 80)};
    fill_rgb_polygon(poly(flat), 0xF800);
    std::vector<vertex_record> fine = {vertex_at(110, 10), vertex_at(180, 10), vertex_at(180, 100), vertex_at(110, 100)};
    fill_fine_meshed_polygon(poly(fine), 0xFFE0);
    std::vector<vertex_record> coarse = {vertex_at(200, 10), vertex_at(270, 55), vertex_at(200, 100)};
    fill_coarse_meshed_polygon(poly(coarse), 0x07FF);
    std::vector<vertex_record> shaded = {vertex_at(290, 10), vertex_at(370, 10), vertex_at(370, 100), vertex_at(290, 100)};
    // The colour runs from palette column 0 to 255 from left to right and z from row 0 to 31 from
    // top to bottom, both held 23 bits up.
    shaded[0].colour = 0;
    shaded[1].colour = 255u << 23;
    shaded[2].colour = 255u << 23;
    shaded[3].colour = 0;
    shaded[0].z = shaded[1].z = 0;
    shaded[2].z = shaded[3].z = 31 << 23;
    fill_gouraud_shaded_polygon(poly(shaded));

    // The textured and translucent fills act on the low byte of each pixel.
    std::vector<uint8_t> texels(64 * 64);
    // A chequerboard with squares of 8 texels: at u = 8, v = 0 the sum is 1, which gives 0x1F, and
    // at (8, 8) it is 2, which gives 0xE0.
    for (int32_t v = 0; v < 64; v++)
        for (int32_t u = 0; u < 64; u++)
            texels[v * 64 + u] = ((u / 8 + v / 8) & 1) ? 0x1F : 0xE0;
    software_texture texture{2, 0, texels.data()};
    std::vector<vertex_record> tex = {vertex_at(390, 10), vertex_at(470, 30), vertex_at(450, 100), vertex_at(400, 90)};
    const int32_t us[] = {0, 63, 63, 0}, vs[] = {0, 0, 63, 63};
    // Texture coordinates carry 16 fraction bits, so 63 << 16 is the last texel of a row or
    // column.
    for (int i = 0; i < 4; i++)
        tex[i].u = us[i] << 16, tex[i].v = vs[i] << 16;
    fill_textured_polygon(poly(tex), &texture);
    // The translucent fills look pixels up in this table, here the complement: 0x1F becomes 0xE0.
    uint8_t invert[256];
    for (int i = 0; i < 256; i++)
        invert[i] = static_cast<uint8_t>(~i);
    // Laid across the red polygon and the fine mesh, so that the effect on what lies beneath
    // shows.
    std::vector<vertex_record> glass = {vertex_at(40, 50), vertex_at(150, 50), vertex_at(150, 80), vertex_at(40, 80)};
    fill_translucent_polygon(poly(glass), invert);

    fill_rgb_circle(0x001F, 40, 160, 30);
    draw_rgb_circle(0xFFFF, 40, 160, 34);
    fill_fine_meshed_circle(0xF81F, 120, 160, 30);
    fill_coarse_meshed_circle(0x07E0, 200, 160, 30);
    fill_translucent_circle(invert, 150, 130, 20);

    // A dial through the window-coordinate wrappers: face, rim, ticks, figures and a rotated needle.
    set_2d_viewport_and_window(280, 115, 121, 121, -1000, -1000, 1000, 1000);
    fill_2d_rgb_circle(0, 0, 950, 0x18E3);
    draw_2d_rgb_circle(0, 0, 980, 0xFFFF);
    for (int32_t i = 0; i < 12; i++) {
        // A twelfth of a turn a step. The full turn is 2 to the 32nd, too big for 32 bits, hence
        // the 64-bit constant; the largest product, for i = 11, fits again.
        set_2d_rotation(static_cast<uint32_t>(i) * (0x100000000ull / 12));
        // The same upright stroke each time; the rotation alone carries it round the dial.
        draw_2d_rgb_line(0, 750, 0, 930, 0xFFFF);
    }
    // The figures, placed by the pen through the transform.
    set_2d_rotation(0);
    set_text_font(&rgb_5x9);
    set_text_colour(0xFFFF);
    struct { int32_t x, y; const char* text; } figures[] = {
        {-90, 690, "12"}, {600, 80, "3"}, {-40, -540, "6"}, {-680, 80, "9"},
    };
    for (auto f : figures) {
        set_2d_text_position(f.x, f.y);
        print_text_string(f.text);
    }
    // 21/256 of a turn, about 29.5 degrees. The block reaches from 100 units behind the pivot to
    // about 700 ahead of it.
    set_2d_rotation(0x15000000);
    fill_2d_rgb_block(-30, -100, 61, 800, 0xFD20);
    set_2d_rotation(0);
    fill_2d_rgb_circle(0, 0, 70, 0xFFFF);
    // The palette belongs to this test's vector, so the global pointer is cleared before the
    // vector goes.
    map_palette = nullptr;
    EXPECT_FALSE(s.save_png("polygon_sheet").empty());
}
