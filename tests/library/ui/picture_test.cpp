// tests/library/ui/picture_test.cpp
// Picture objects, the simple types beside them, the UI sprites and the background texture.
#include "library/ui/picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/graphics/screen.h"
#include "library/graphics/sprite.h"
#include "library/os/file.h"
#include "library/ui/clip.h"
#include "library/ui/object.h"
#include "library/ui/objman.h"
#include "library/ui/repaint.h"
#include "library/ui/uoaccess.h"
#include "platform/files.h"
#include "tests/library/ui/ui_log.h"
#include "tests/library/ui/ui_pointer.h"
#include "tests/support/display_setup.h"
#include "tests/support/file_tree.h"
#include "tools/datagen/samples.h"
#include "tools/datagen/ui_pictures.h"

using namespace skarn;
using ui_test::notify_log;

// Objects, sprites and texture blocks are painted onto an 800 x 600 16-bit screen, and the tests
// read single pixels back. The fixture builds a root over the whole display and empties the
// repaint queue, so each test starts with nothing waiting. A test then creates or changes objects,
// calls draw_all to work the queue off, and looks at the result with at. Expected colours come
// from the data generator's own tables and pass through pixel_of into the screen's format. Where
// black is a possible result, tests first fill the screen with another value to tell fresh
// painting from old.
static uint16_t pixel_of(uint32_t rgb)
{
    return GetRGBColour(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
}

// An unknown name yields the first entry, so a name has to be spelled exactly as in the table for
// its colour to mean anything. The reference points into the generator's table and needs no
// release.
static const datagen::ui_picture& ui_picture_named(const std::string& name)
{
    for (const datagen::ui_picture& p : datagen::ui_pictures)
        if (name == p.name)
            return p;
    return datagen::ui_pictures[0];
}

// The generated data, an 800 x 600 display and an empty repaint queue.
struct ui_pictures : testing::Test {
    file_tree user;
    ui_object* root = nullptr;

    // The folders are registered before anything loads a file. The last call drains what creating
    // the root has queued, so a later repaint_count reflects the test's own work.
    void SetUp() override
    {
        platform::set_user_folder(user.root.c_str());
        register_read_only_path(SKARN_TEST_DATA);
        test_support::set_up_display();
        ui_test::display_800x600();
        root = create_object(ui_type_area, nullptr, "Root", {tag_position, 0, 0, 799, 599, 0});
        initialise_update_screen();
        draw_all();
    }
    // Sprites, textures and the window offset are global and outlive the fixture, so they are
    // reset here even for tests that never used them. The root goes while the repaint queue still
    // exists.
    void TearDown() override
    {
        destroy_root_object();
        destroy_update_screen();
        release_ui_textures();
        UnRegisterUISprites();
        SetPayloadWindowOffset(0);
    }
    // A positive result from update_screen means there may be more to paint, so it is called until
    // it reports none.
    static void draw_all()
    {
        while (update_screen() > 0) {}
    }
    // Rows are 800 pixels apart, so 10, 1 is element 810. The coordinates must lie on the display,
    // since the index is not checked.
    static uint16_t at(int32_t x, int32_t y) { return menu_screen->pixels[y * 800 + x]; }
};

TEST_F(ui_pictures, a_bitmap_fills_the_top_left_of_the_picture_and_is_cut_to_it)
{
    const datagen::ui_picture& b = ui_picture_named("uidata\\button11.bmp");    // 43 x 19
    // Both corners count for the screen's width: 100 to 159 gives 60. The 43 x 19 bitmap covers x
    // 100 to 142 and y 100 to 118, so 150, 109 and 121, 125 are inside the object but past the
    // bitmap.
    ui_object* big = create_object(ui_type_picture, root, "Big",
                                   {tag_position, 100, 100, 159, 129, tag_picture_file, b.name, 0});
    ui_object* small = create_object(ui_type_picture, root, "Small",
                                     {tag_position, 300, 100, 319, 109, tag_picture_file, b.name, 0});
    draw_all();
    ASSERT_NE(big->own_screen, nullptr);
    EXPECT_EQ(big->own_screen->width, 60);
    EXPECT_EQ(at(100 + 21, 100 + 9), pixel_of(datagen::ui_picture_face(b)));
    EXPECT_EQ(at(100 + 50, 100 + 9), 0) << "right of the picture stays black";
    EXPECT_EQ(at(100 + 21, 100 + 25), 0) << "below the picture stays black";
    EXPECT_EQ(at(300 + 10, 100 + 5), pixel_of(datagen::ui_picture_face(b)));
    // The object's own screen takes the object's width, 20, not the 43 of the bitmap.
    EXPECT_EQ(small->own_screen->width, 20);
}

TEST_F(ui_pictures, an_iff_picture_shows_the_colours_of_its_palette)
{
    ui_object* p = create_object(ui_type_picture, root, "Lbm",
                                 {tag_position, 10, 10, 29, 19, tag_picture_file, datagen::sample_iff_packed, 0});
    draw_all();
    ASSERT_NE(p->own_screen, nullptr);
    // Each expected pixel goes from sample index to palette colour to screen format, so a wrong
    // unpacking and a wrong palette both show. The first mismatch ends the test.
    for (int32_t y = 0; y < datagen::sample_height; y++)
        for (int32_t x = 0; x < datagen::sample_width; x++)
            ASSERT_EQ(at(10 + x, 10 + y), pixel_of(datagen::sample_palette_colour(datagen::sample_index(x, y, 8))))
                << x << ", " << y;
    EXPECT_EQ(at(10 + datagen::sample_width, 10), 0) << "past the picture stays black";
    EXPECT_EQ(at(10, 10 + datagen::sample_height), 0);
}

TEST_F(ui_pictures, a_missing_file_draws_black_and_no_screen_draws_black_too)
{
    create_object(ui_type_picture, root, "Missing", {tag_position, 10, 10, 29, 19, tag_picture_file, "uidata\\none.bmp", 0});
    create_object(ui_type_graphic, root, "Graphic", {tag_position, 40, 10, 59, 19, 0});
    set_active_screen(menu_screen);
    // Wipes out any black already on the screen, so the zeros read below come from the repaint
    // that follows.
    fill_clipped_rgb_block(0, 0, 799, 599, 0x1234);
    repaint_area(0, 0, 99, 99, 0);
    draw_all();
    EXPECT_EQ(at(15, 15), 0);
    EXPECT_EQ(at(45, 15), 0);
}

TEST_F(ui_pictures, a_hidden_picture_loses_its_bitmap_when_another_object_goes_and_reloads_when_shown)
{
    ui_object* p = create_object(ui_type_picture, root, "P",
                                 {tag_position, 10, 10, 52, 28, tag_picture_file, "uidata\\button31.bmp", 0});
    ui_object* other = create_object(ui_type_block, root, "Other", {tag_position, 200, 200, 210, 210, 0});
    draw_all();
    ASSERT_NE(p->own_screen, nullptr);
    set_object_displayable(p, 0);
    EXPECT_NE(p->own_screen, nullptr) << "hiding alone keeps it";
    // Destroying any other object is what triggers the release of hidden pictures' bitmaps. The
    // file name has to survive that, because the reload works from it.
    destroy_object(other);
    EXPECT_EQ(p->own_screen, nullptr);
    ASSERT_NE(p->picture_file_name, nullptr) << "the file name stays";
    set_object_displayable(p, 1);
    draw_all();
    ASSERT_NE(p->own_screen, nullptr);
    EXPECT_EQ(at(30, 19), pixel_of(datagen::ui_picture_face(ui_picture_named("uidata\\button31.bmp"))));
}

TEST_F(ui_pictures, a_new_file_on_a_displayed_picture_repaints_it_with_that_file)
{
    ui_object* p = create_object(ui_type_picture, root, "P",
                                 {tag_position, 10, 10, 52, 28, tag_picture_file, "uidata\\button11.bmp", 0});
    draw_all();
    EXPECT_EQ(at(30, 19), pixel_of(datagen::ui_picture_face(ui_picture_named("uidata\\button11.bmp"))));
    // No repaint_area call follows: changing the file of a displayed picture has to queue the
    // repaint by itself.
    set_attr(p, {tag_picture_file, "uidata\\button12.bmp", 0});
    EXPECT_GT(repaint_count, 0);
    draw_all();
    EXPECT_EQ(at(30, 19), pixel_of(datagen::ui_picture_face(ui_picture_named("uidata\\button12.bmp"))));
}

TEST_F(ui_pictures, the_transparent_path_draws_nothing_without_a_picture_height)
{
    // No operation sets the in-memory picture's height, so nothing is left below the start line.
    create_object(ui_type_picture, root, "Clear", {tag_position, 10, 10, 52, 28, tag_picture_file, "uidata\\button11.bmp",
                                                   tag_picture_text, 1, tag_picture_start_line, 2, 0});
    set_active_screen(menu_screen);
    fill_clipped_rgb_block(0, 0, 799, 599, 0x1234);
    // With this flag the root leaves the fill alone. Without it, the root's own painting would
    // hide whether the picture drew anything.
    root->flags |= ui_clear;
    repaint_area(0, 0, 99, 99, 0);
    draw_all();
    EXPECT_EQ(at(30, 19), 0x1234);
}

TEST_F(ui_pictures, tag_12_ties_a_scroll_bar_to_the_start_line)
{
    ui_object* bar = create_object(ui_type_vertical_scroll_bar, root, "Bar",
                                   {tag_position, 0, 0, 10, 100, tag_range, 0, 99, 0});
    ui_object* p = create_object(ui_type_picture, root, "P", {tag_position, 20, 0, 40, 20, tag_picture_start_line, 7, 0});
    set_attr(p, {tag_scroll, bar, 0});
    EXPECT_EQ(get_object_slider_position(bar), 7);
    EXPECT_EQ(get_object_slider_range(bar), 13);
}

// ---- The simple types ----

TEST_F(ui_pictures, an_area_is_activated_by_a_release_over_itself_only)
{
    ui_object* a = create_object(ui_type_area, root, "A", {tag_position, 10, 10, 50, 50, tag_notify, ui_test::log_event, 0});
    // The first case releases inside A and gets 13 before the release itself. In the second, the
    // release at x 300 still reaches A, but no 13 comes with it.
    struct { int32_t release_x; std::vector<ui_test::logged> expected; } cases[] = {
        {30, {{"A", 3, 1, 30, 30}, {"A", 3, 1, 30, 30}, {"A", 13, 0, 30, 30}, {"A", 3, 0, 30, 30}}},
        {300, {{"A", 3, 1, 30, 30}, {"A", 3, 1, 30, 30}, {"A", 3, 0, 300, 30}}},
    };
    for (auto& c : cases) {
        notify_log.clear();
        event_record press = {3, 1, 30, 30, 0}, release = {3, 0, c.release_x, 30, 0};
        notify(a, &press);
        EXPECT_EQ(captured_object, a);
        // The release goes to whatever object holds the capture, which is how A hears of one
        // outside its bounds. In both cases it also ends the capture.
        notify(captured_object, &release);
        EXPECT_EQ(captured_object, nullptr);
        EXPECT_EQ(notify_log, c.expected) << c.release_x;
    }
}

TEST_F(ui_pictures, a_block_is_a_line_under_the_top_and_one_down_the_left)
{
    create_object(ui_type_block, root, "Block", {tag_position, 10, 10, 30, 20, 0});
    set_active_screen(menu_screen);
    fill_clipped_rgb_block(0, 0, 799, 599, 0x1234);
    repaint_area(0, 0, 99, 99, 0);
    // Keeps the root from painting over the fill, so that pixels the block leaves alone stay
    // different from 0.
    root->flags |= ui_clear;
    draw_all();
    // The horizontal line lies at y 11, one below the top edge, and spans x 10 to 30. The vertical
    // one runs down x 10 and stops at 19, one short of the bottom edge.
    struct { int32_t x, y; bool black; } cases[] = {
        {10, 11, true}, {30, 11, true}, {20, 10, false}, {10, 19, true}, {10, 20, false}, {11, 15, false},
    };
    for (auto c : cases)
        EXPECT_EQ(at(c.x, c.y) == 0, c.black) << c.x << ", " << c.y;
}

// ---- UI sprites ----

static uint16_t sprite_pixels[4 * 3];
// The record only points at the pixel array, so the colour that the test writes there at run time
// is the one that gets drawn.
static const sprite_record small_sprite = {4, 3, 0, 0, sprite_pixels};

TEST_F(ui_pictures, ui_sprites_are_logged_up_to_24_and_drawn_at_the_offset)
{
    std::fill(std::begin(sprite_pixels), std::end(sprite_pixels), GetRGBColour(255, 0, 0));
    SetPayloadWindowOffset(16);
    // The window offset is added when the sprite is logged: 100 + 16 = 116 and 50 + 16 = 66. At 4
    // x 3 pixels it covers 116 to 119 and 66 to 68.
    EXPECT_EQ(LogUISprites(&small_sprite, 100, 50), 1);
    for (int32_t i = 1; i < max_ui_sprites; i++)
        EXPECT_EQ(LogUISprites(&small_sprite, 0, 0), 1);
    EXPECT_EQ(LogUISprites(&small_sprite, 0, 0), 0) << "the 25th";
    EXPECT_EQ(numLoggedSprites, max_ui_sprites);

    // Cleared by hand so that the next two calls show which of them sets it. Index 30 is past the
    // logged sprites and must leave it at 0.
    newSpriteRequiresDrawing = 0;
    UISpriteDrawMe(30, 1);
    EXPECT_EQ(newSpriteRequiresDrawing, 0) << "no such sprite";
    UISpriteDrawMe(0, 1);
    EXPECT_EQ(newSpriteRequiresDrawing, 1);
    // This area ends at 10, 10 and does not touch the sprite, which has to appear all the same.
    repaint_area(0, 0, 10, 10, 0);
    draw_all();
    EXPECT_EQ(at(116, 66), GetRGBColour(255, 0, 0));
    EXPECT_EQ(at(119, 68), GetRGBColour(255, 0, 0));
    EXPECT_EQ(at(115, 66), 0);
    EXPECT_EQ(at(116, 65), 0);

    UISpriteDrawMe(0, 0);                   // switching off repaints where it was
    draw_all();
    EXPECT_EQ(at(116, 66), 0);
    // Each coordinate is judged separately: x stays at 116, while y becomes 200 + 16 = 216.
    SetUISpritePosition(0, 900, 200);       // x past the display is not taken
    EXPECT_EQ(loggedSprites[0].x, 116);
    EXPECT_EQ(loggedSprites[0].y, 216);
    UnRegisterUISprites();
    EXPECT_EQ(numLoggedSprites, 0);
    EXPECT_EQ(loggedSprites[0].sprite, nullptr);
}

// ---- The background texture ----

TEST_F(ui_pictures, the_texture_tiles_a_box_and_its_absence_fills_grey)
{
    install_ui_textures();
    ASSERT_NE(ui_texture_data, nullptr);
    ASSERT_EQ(ui_texture_width, 64);
    ASSERT_EQ(ui_texture_height, 64);
    // A marker in each tile's corner counts the tiles of a 150 x 100 box.
    uint16_t marker = GetRGBColour(255, 0, 255);
    // Element 0 is the top-left pixel of the texture, so it appears once for every tile whose
    // corner is drawn.
    ui_texture_data[0] = marker;
    set_active_screen(menu_screen);
    fill_clipped_rgb_block(0, 0, 799, 599, 0);
    draw_ui_textured_block(100, 100, 249, 199);
    int32_t markers = 0;
    // The scan takes in a margin around the box. Tiles start at x 100, 164 and 228 and at y 100
    // and 164, which makes 6 corners.
    for (int32_t y = 90; y < 220; y++)
        for (int32_t x = 90; x < 270; x++)
            markers += at(x, y) == marker;
    EXPECT_EQ(markers, 6) << "3 x 2 tiles";
    EXPECT_EQ(at(250, 150), 0) << "nothing past the box";
    EXPECT_EQ(at(150, 200), 0);
    // Tiling is counted from the box's corner, not the screen's. The last pixel is 149, 99 into
    // the box, so 21, 35 into its tile, which is element 35 * 64 + 21 = 2261.
    EXPECT_EQ(at(249, 199), ui_texture_data[(99 - 64) * 64 + (149 - 128)]);

    draw_ui_textured_block(300, 100, 699, 399);
    EXPECT_TRUE(ui_test::save_menu_screen_png("ui_background"));

    // TearDown releases the textures again, so a second release with nothing loaded has to be
    // harmless.
    release_ui_textures();
    EXPECT_EQ(ui_texture_data, nullptr);
    draw_ui_textured_block(300, 300, 310, 310);
    EXPECT_EQ(at(305, 305), GetRGBColour(160, 160, 160));
}

TEST_F(ui_pictures, without_the_texture_file_boxes_fill_grey)
{
    // Takes the place of the data folder that SetUp registered, so the install finds no texture
    // file and leaves the pointer null.
    register_read_only_path(user.root.c_str());     // a data folder without uidata
    install_ui_textures();
    EXPECT_EQ(ui_texture_data, nullptr);
    set_active_screen(menu_screen);
    draw_ui_textured_block(10, 10, 20, 20);
    EXPECT_EQ(at(15, 15), GetRGBColour(160, 160, 160));
}
