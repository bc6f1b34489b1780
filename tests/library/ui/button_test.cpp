// tests/library/ui/button_test.cpp
// Buttons, push buttons and radio buttons under the pointer, their menus and their looks.
#include "library/ui/button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/direct3d/colour.h"
#include "library/ui/clip.h"
#include "library/ui/object.h"
#include "library/ui/objman.h"
#include "library/ui/uoaccess.h"
#include "tests/library/ui/ui_log.h"
#include "tests/library/ui/ui_paint.h"
#include "tests/library/ui/ui_pointer.h"
#include "tools/datagen/ui_pictures.h"

using namespace skarn;
using ui_test::click_at;
using ui_test::move_to;
using ui_test::notify_log;
using ui_test::paint;
using ui_test::pixel;
using ui_test::press;
using ui_test::release;
using ui_test::zs_of;

// The objects lie on a screen (a child of the root), as a menu screen's do: their pop-up
// menus open on it.
struct buttons : testing::Test {
    // A member, so that the tree handed to use_generated_data lasts as long as the test that uses
    // it.
    file_tree user;
    ui_object* root = nullptr;

    void SetUp() override
    {
        ui_test::use_generated_data(user);
        ui_object* top = ui_test::make_800x600_root();
        root = create_object(ui_type_area, top, "Screen", {tag_position, 0, 0, 799, 599, tag_clear, 1, 0});
        notify_log.clear();
        // Both are global and could still point to objects of an earlier test whose root has been
        // destroyed.
        captured_object = mouse_object = nullptr;
        // Parks the pointer in the far corner, away from the buttons, so that the first move onto
        // one really enters it.
        move_to(799, 599);
    }
    void TearDown() override { destroy_root_object(); }


    // Makes an object 42 by 18 at (x, y) that logs its events. The extra tags are applied after
    // creation, so a caller can override the position given here; the default list holds just the
    // closing 0.
    ui_object* make(int32_t type, const char* name, int32_t x, int32_t y, std::initializer_list<ui_value> more = {0})
    {
        ui_object* o = create_object(type, root, name,
                                     {tag_position, x, y, x + 42, y + 18, tag_notify, ui_test::log_event, 0});
        set_attr(o, more);
        return o;
    }
};

// Looks up the face colour the generated picture was drawn with and converts it to the screen's
// format, so that a single pixel tells which picture is shown. The colour is packed with red in
// bits 16 to 23, green below it and blue lowest. An unknown name gives 0.
static uint16_t face_of(const char* name)
{
    for (const datagen::ui_picture& p : datagen::ui_pictures)
        if (std::string(name) == p.name) {
            uint32_t c = datagen::ui_picture_face(p);
            return GetRGBColour(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF);
        }
    return 0;
}

// The press turns the button to its opposite state at once, but only a release over it makes this
// final and sends the activated event, whose z is the new state: 1 after the first click and 0
// after the second. A release elsewhere restores the old state and sends nothing.
TEST_F(buttons, a_button_toggles_on_a_release_over_itself_and_keeps_its_state_off_it)
{
    ui_object* b = make(ui_type_button, "B", 100, 100);
    click_at(110, 110);
    EXPECT_EQ(b->on, 1);
    click_at(111, 111);
    EXPECT_EQ(b->on, 0);
    EXPECT_EQ(zs_of("B", ui_event_activated), (std::vector<int32_t>{1, 0}));
    // The press reaches the user function twice: from the handler and from the dispatcher.
    EXPECT_EQ(zs_of("B", ui_event_mouse_button), (std::vector<int32_t>{1, 1, 0, 1, 1, 0}));

    notify_log.clear();
    move_to(110, 110);
    press();
    EXPECT_EQ(b->on, 1) << "on while held";
    // The button has captured the pointer, so it still receives the release that happens outside
    // it.
    move_to(400, 400);
    release();
    EXPECT_EQ(b->on, 0) << "back to the state before the press";
    EXPECT_EQ(captured_object, nullptr);
    EXPECT_TRUE(zs_of("B", ui_event_activated).empty());
}

TEST_F(buttons, a_push_button_activates_only_on_a_release_over_itself_and_is_off_after)
{
    ui_object* p = make(ui_type_push_button, "P", 100, 100);
    // Over the button the release gives one activated event with z 0; at x = 400 it gives none.
    // Either way the button ends up off.
    struct { int32_t release_x; std::vector<int32_t> activated; } cases[] = {{110, {0}}, {400, {}}};
    for (auto& c : cases) {
        notify_log.clear();
        move_to(110, 110);
        press();
        EXPECT_EQ(p->on, 1);
        EXPECT_TRUE(zs_of("P", ui_event_activated).empty()) << "nothing on the press";
        move_to(c.release_x, 110);
        release();
        EXPECT_EQ(p->on, 0);
        EXPECT_EQ(zs_of("P", ui_event_activated), c.activated) << c.release_x;
    }
}

// Three other objects start out on, and the click on R2 must turn off only R1, which is both a
// radio button and a child of the same parent.
TEST_F(buttons, a_radio_click_turns_only_sibling_radio_buttons_off)
{
    ui_object* r1 = make(ui_type_radio_button, "R1", 100, 100, {tag_on, 1, 0});
    ui_object* r2 = make(ui_type_radio_button, "R2", 100, 130);
    ui_object* b = make(ui_type_button, "B", 100, 160, {tag_on, 1, 0});
    ui_object* p = make(ui_type_push_button, "P", 100, 190);
    ui_object* box = create_object(ui_type_area, root, "Other parent", {tag_position, 300, 0, 500, 100, 0});
    ui_object* elsewhere = create_object(ui_type_radio_button, box, "R3", {tag_position, 0, 0, 40, 18, tag_on, 1, 0});
    (void)p;
    // Hits R2, which covers y from 130 to 148.
    click_at(110, 140);
    EXPECT_EQ(r1->on, 0);
    EXPECT_EQ(r2->on, 1);
    EXPECT_EQ(b->on, 1) << "a button is not a radio button";
    EXPECT_EQ(elsewhere->on, 1) << "another parent's radio button";
    EXPECT_EQ(zs_of("R2", ui_event_activated), (std::vector<int32_t>{1}));

    notify_log.clear();
    move_to(110, 110);                  // a press on R1 released elsewhere changes nothing
    press();
    move_to(700, 500);
    release();
    EXPECT_EQ(r1->on, 0);
    // R2 is still on, so siblings are switched off only when a release completes the click, not by
    // the press.
    EXPECT_EQ(r2->on, 1);
    EXPECT_TRUE(zs_of("R1", ui_event_activated).empty());
}

// Entering the button changes its second colour to a light green and leaving it restores white,
// with no press involved.
TEST_F(buttons, the_caption_lights_up_under_the_pointer)
{
    ui_object* b = make(ui_type_button, "B", 100, 100, {tag_text, "Go", 0});
    move_to(110, 110);
    EXPECT_EQ(b->second_colour, GetRGBColour(178, 241, 178));
    move_to(300, 300);
    EXPECT_EQ(b->second_colour, GetRGBColour(255, 255, 255));
}

TEST_F(buttons, a_family_picture_follows_the_state_while_held)
{
    // The second position tag replaces the one from make() and widens the button, so that (150,
    // 110) lies inside it.
    ui_object* p = make(ui_type_push_button, "P", 100, 100, {tag_position, 100, 100, 198, 118, tag_picture_file,
                                                              "uidata\\button51.bmp", 0});
    paint();
    EXPECT_EQ(pixel(150, 110), face_of("uidata\\button51.bmp"));
    move_to(150, 110);
    press();
    paint();
    // The state is kept in the file name itself: the object's name is switched to the family's
    // "on" picture and back again.
    EXPECT_STREQ(p->picture_file_name, "uidata\\button52.bmp");
    EXPECT_EQ(pixel(150, 110), face_of("uidata\\button52.bmp"));
    release();
    paint();
    EXPECT_STREQ(p->picture_file_name, "uidata\\button51.bmp");
    EXPECT_EQ(pixel(150, 110), face_of("uidata\\button51.bmp"));

    // A name of no family, and a family of another type, stay.
    struct { int32_t type; const char* name; } kept[] = {
        {ui_type_push_button, "uidata\\button21.bmp"},
        {ui_type_push_button, "uidata\\button41.bmp"},      // buttons and radio buttons only
        {ui_type_button, "uidata\\button81.bmp"},           // push buttons only
    };
    for (auto k : kept) {
        // Turned on, so that a picture which did follow the state would have changed its name by
        // the time of the check.
        ui_object* o = make(k.type, "Kept", 300, 300, {tag_picture_file, k.name, tag_on, 1, 0});
        paint();
        EXPECT_STREQ(o->picture_file_name, k.name);
        // The rows share one position, so each object goes before the next is made.
        destroy_object(o);
    }
}

TEST_F(buttons, a_menu_screen_push_button_draws_nothing_of_its_own_while_off)
{
    // The pointer bitmap is black where the arrow's outline is, at its top-left pixel.
    ui_object* p = make(ui_type_push_button, "P", 100, 100, {tag_position, 100, 100, 110, 117, tag_picture_file,
                                                              "menuscrn\\cursor.bmp", 0});
    // Blue is laid down first, so that a button that draws nothing can be told from one that draws
    // something black.
    fill_clipped_rgb_block(0, 0, 799, 599, GetRGBColour(0, 0, 255));
    paint();
    EXPECT_EQ(pixel(101, 105), GetRGBColour(0, 0, 255)) << "off: what lies under it shows";
    set_object_on(p, 1);
    paint();
    EXPECT_NE(pixel(101, 105), GetRGBColour(0, 0, 255)) << "on: the picture";
}

// Hiding gives the picture's memory back at once, and showing loads it again before the next
// paint, from the file name the object has kept.
TEST_F(buttons, a_hidden_picture_button_frees_its_screen_and_reloads_when_shown)
{
    ui_object* b = make(ui_type_button, "B", 100, 100, {tag_picture_file, "uidata\\button11.bmp", 0});
    paint();
    ASSERT_NE(b->own_screen, nullptr);
    set_object_displayable(b, 0);
    EXPECT_EQ(b->own_screen, nullptr);
    set_object_displayable(b, 1);
    ASSERT_NE(b->own_screen, nullptr);
    paint();
    EXPECT_EQ(pixel(120, 110), face_of("uidata\\button11.bmp"));
}

// Entry 0 switches off and entry 1 on, and each choice sends an activated event with that value,
// even when the state does not change, as in the second row. A push button reports 1 but stays
// off, since it holds no state.
TEST_F(buttons, the_right_button_menu_sets_the_state)
{
    struct { int32_t type; int32_t choice; int32_t on_after; std::vector<int32_t> activated; } cases[] = {
        {ui_type_button, 1, 1, {1}},
        {ui_type_button, 0, 0, {0}},
        {ui_type_push_button, 1, 0, {1}},
        {ui_type_radio_button, 1, 1, {1}},
    };
    for (auto& c : cases) {
        notify_log.clear();
        ui_object* o = make(c.type, "O", 200, 200, {tag_default_menu, 1, 0});
        move_to(210, 210);
        press(2);
        // Kept before the choice, because the capture ends when the menu closes and the test then
        // needs the pointer to ask whether the object is gone.
        ui_object* menu = captured_object;
        ASSERT_TRUE(ui_test::choose_from_menu(c.choice));
        EXPECT_EQ(o->on, c.on_after) << c.type << " " << c.choice;
        EXPECT_EQ(zs_of("O", ui_event_activated), c.activated) << c.type << " " << c.choice;
        EXPECT_FALSE(object_alive(menu)) << "the menu is gone";
        destroy_object(o);
    }
}

// Lays out one screen with each picture family off and on in two columns, and plain block buttons
// in a third. The screen is saved as a picture for the eye, and a few pixels are checked.
TEST_F(buttons, the_looks_of_every_family_and_the_block_buttons)
{
    static const char* const families[] = {
        "uidata\\button11.bmp", "uidata\\button31.bmp", "uidata\\button51.bmp", "uidata\\button61.bmp",
        "uidata\\button71.bmp", "uidata\\b_info1.bmp", "uidata\\b_small1.bmp", "uidata\\butto101.bmp",
    };
    int32_t y = 20;
    for (const char* f : families) {
        // The off picture goes at x = 20 and the on picture at x = 140, with rows 34 apart.
        for (int32_t on = 0; on < 2; on++) {
            create_object(ui_type_radio_button, root, "Family", {tag_position, 20 + on * 120, y, 20 + on * 120 + 98, y + 25,
                                                 tag_picture_file, f, tag_text, on ? "On" : "Off", tag_on, on, 0});
        }
        y += 34;
    }
    struct { int32_t type; int32_t on; uint32_t extra_tag; } blocks[] = {
        {ui_type_button, 0, 0}, {ui_type_button, 1, 0}, {ui_type_push_button, 0, 0}, {ui_type_push_button, 1, 0},
        {ui_type_push_button, 0, tag_up_down}, {ui_type_radio_button, 1, 0}, {ui_type_button, 0, tag_shadowed},
    };
    // Block buttons start at y = 20 and are 30 apart, so row n has its top at 20 + 30 x n. The
    // checks below rely on this: y = 22 is in row 0, y = 52 in row 1, and 140 is the top of row 4,
    // the one with the up and down glyph.
    y = 20;
    for (auto b : blocks) {
        ui_object* o = create_object(b.type, root, "Block", {tag_position, 300, y, 400, y + 18, tag_text, "Block",
                                                             tag_on, b.on, 0});
        if (b.extra_tag)
            set_attr(o, {static_cast<int32_t>(b.extra_tag), 1, 0});
        y += 30;
    }
    paint();
    EXPECT_TRUE(ui_test::save_menu_screen_png("buttons"));
    EXPECT_EQ(pixel(350, 22), GetRGBColour(100, 100, 100)) << "an off button is grey 100";
    EXPECT_EQ(pixel(350, 52), GetRGBColour(50, 50, 50)) << "an on button grey 50";
    // The glyph is placed from the right edge at x = 400: its tip is 9 pixels in and 3 down, and
    // three rows lower it has spread 3 pixels to the left.
    EXPECT_EQ(pixel(400 - 9, 140 + 3), 0) << "the up and down glyph's tip";
    EXPECT_EQ(pixel(400 - 12, 140 + 6), 0);
}
