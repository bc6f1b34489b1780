// tests/library/ui/box_test.cpp
#include "library/ui/box.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/direct3d/colour.h"
#include "library/graphics/font.h"
#include "library/system/event.h"
#include "library/system/mouse.h"
#include "library/system/timer.h"
#include "library/ui/objman.h"
#include "library/ui/uoaccess.h"
#include "tests/library/ui/ui_log.h"
#include "tests/library/ui/ui_paint.h"
#include "tests/library/ui/ui_pointer.h"

using namespace skarn;
using ui_test::logged;
using ui_test::notify_log;

// A screen holding a box at (100, 100)-(300, 250) with its close and resize boxes, and a
// second box behind it.
struct box_fixture {
    // The body runs after the members below have been initialised, and those depend on their
    // order: each object needs its parent to exist already.
    box_fixture()
    {
        static bool shapes_made;    // the shapes live for good
        if (!shapes_made)
            install_mouse();
        shapes_made = true;
    }
    ui_object* root = ui_test::make_800x600_root();
    ui_object* screen = create_object(ui_type_area, root, "Screen", {tag_position, 0, 0, 799, 599, tag_clear, 1, 0});
    ui_object* other = create_object(ui_type_box, screen, "Other", {tag_position, 400, 100, 600, 300, 0});
    ui_object* box = create_object(ui_type_box, screen, "Box",
                                   {tag_position, 100, 100, 300, 250, tag_close_box, tag_resize_box,
                                    tag_notify, ui_test::log_event, 0});
    // Tells the two children apart by the first letter of their names, so the tests do not depend
    // on the order in which the box links them.
    ui_object* close = box->first_child->name[0] == 'C' ? box->first_child : box->first_child->next_sibling;
    ui_object* resize = close == box->first_child ? box->first_child->next_sibling : box->first_child;
};

using ui_test::send;

// change_object first makes the object under the point the current one, so that the button event
// goes to it. A z of 1 is the left button, 2 the right one and 0 a release.
static void press_at(int32_t x, int32_t y, int32_t z = 1)
{
    change_object(x, y);
    send(ui_event_mouse_button, z, x, y);
}

// The box moves by the pointer's distance from where it was pressed. From (150, 200) to (170, 230)
// is 20 and 30, so its corner goes from (100, 100) to (120, 130).
TEST(box, a_drag_confines_the_pointer_to_the_parent_and_moves_the_box_live)
{
    box_fixture f;
    ui_continuous_move = 1;
    press_at(150, 200);
    EXPECT_EQ(captured_object, f.box);
    EXPECT_EQ(moving_box, 1);
    EXPECT_NE(f.box->flags & ui_moving, 0u);
    EXPECT_EQ(get_mouse_pointer(), mp_move);
    // The limits are the rectangle of the screen object, the box's parent, not of the box.
    EXPECT_EQ(db_16bit.mouse_x_min, 0);
    EXPECT_EQ(db_16bit.mouse_x_max, 799);
    EXPECT_EQ(db_16bit.mouse_y_max, 599);
    send(ui_event_mouse_move, 0, 170, 230);
    EXPECT_EQ(f.box->x1, 120);
    EXPECT_EQ(f.box->y1, 130);
    EXPECT_EQ(f.resize->x2, 320);       // the children go with it
    // The release counts as one last move: 30 and 40 from the press puts the corner at (130, 140).
    send(ui_event_mouse_button, 0, 180, 240);
    EXPECT_EQ(f.box->x1, 130);
    EXPECT_EQ(f.box->y1, 140);
    EXPECT_EQ(moving_box, 0);
    EXPECT_EQ(captured_object, nullptr);
    EXPECT_EQ(f.box->flags & ui_moving, 0u);
    EXPECT_EQ(get_mouse_pointer(), mp_arrow);
    EXPECT_EQ(rubber_box, 0);
}

// Only the outline takes the pointer's offset during the drag. It is the whole box moved by 20 and
// 30, so its right edge is at 320 and its bottom at 280, and the box itself takes that place on
// release.
TEST(box, without_continuous_move_a_rubber_box_follows_and_the_box_jumps_on_release)
{
    box_fixture f;
    ui_continuous_move = 0;
    press_at(150, 200);
    send(ui_event_mouse_move, 0, 170, 230);
    EXPECT_EQ(f.box->x1, 100);
    EXPECT_EQ(rubber_box, 1);
    EXPECT_EQ(rubber_box_x1, 120);
    EXPECT_EQ(rubber_box_y1, 130);
    EXPECT_EQ(rubber_box_x2, 320);
    EXPECT_EQ(rubber_box_y2, 280);
    send(ui_event_mouse_button, 0, 170, 230);
    EXPECT_EQ(rubber_box, 0);
    EXPECT_EQ(f.box->x1, 120);
    EXPECT_EQ(f.box->y1, 130);
}

// The distance between pointer and corner at the press is kept during the resize. With the pointer
// at (350, 300) the corner is at (355, 305), which makes the box 255 wide and 205 high, as width
// is right edge minus left edge.
TEST(box, resizing_keeps_64_by_64_and_tells_the_box)
{
    for (int32_t continuous : {1, 0}) {
        box_fixture f;
        ui_continuous_move = continuous;
        press_at(295, 245);                 // inside the resize box, 5 from the corner
        EXPECT_EQ(captured_object, f.resize) << continuous;
        EXPECT_EQ(get_object_on(f.resize), 1);
        send(ui_event_mouse_move, 0, 350, 300);
        if (continuous) {
            EXPECT_EQ(get_object_width(f.box), 255);
            EXPECT_EQ(get_object_height(f.box), 205);
            EXPECT_EQ(f.resize->x2, f.box->x2);     // the corner goes with it
        } else {
            // Without continuous moving the box keeps its size until the release and only the
            // outline shows the new edge.
            EXPECT_EQ(get_object_width(f.box), 200);
            EXPECT_EQ(rubber_box_x2, 355);
        }
        // This would put the corner at (15, 15), above and to the left of the box's own origin at
        // (100, 100), so the limit of 64 must apply.
        send(ui_event_mouse_move, 0, 10, 10);       // far past the smallest size
        notify_log.clear();
        send(ui_event_mouse_button, 0, 10, 10);
        EXPECT_EQ(get_object_width(f.box), 64) << continuous;
        EXPECT_EQ(get_object_height(f.box), 64) << continuous;
        // The last entry is the notice of the new size, with width and height in the places where
        // other events carry x and y.
        EXPECT_EQ(notify_log.back(), (logged{"Box", 17, 0, 64, 64}));
        EXPECT_EQ(get_object_on(f.resize), 0);
        EXPECT_EQ(captured_object, nullptr);
        EXPECT_EQ(rubber_box, 0);
        // Each round builds its own root, so the old tree goes before the next fixture is made.
        destroy_root_object();
    }
}

TEST(box, the_close_box_hides_its_box_which_tag_20_shows_again)
{
    box_fixture f;
    press_at(105, 105);
    EXPECT_EQ(captured_object, f.close);
    EXPECT_EQ(get_mouse_pointer(), mp_close);
    send(ui_event_mouse_button, 0, 105, 105);
    EXPECT_EQ(get_object_displayable(f.box), 0);
    // The close box is not displayed because its parent is hidden, but it still exists: closing
    // hides the box and destroys nothing, which is why a tag can bring it all back.
    EXPECT_EQ(get_object_displayed(f.close), 0);
    EXPECT_TRUE(object_alive(f.close));
    set_attr(f.box, {tag_displayable, 1, 0});
    EXPECT_EQ(get_object_displayed(f.close), 1);

    // Released elsewhere it closes nothing.
    press_at(105, 105);
    send(ui_event_mouse_button, 0, 200, 200);
    // A shown object reads back as -1, although the tag was set with 1.
    EXPECT_EQ(get_object_displayable(f.box), -1);
    EXPECT_EQ(get_object_on(f.close), 0);
}

// Without the default menu a right press reaches the user function with its position. With the
// menu the press opens it instead, and the log holds a different, single entry.
TEST(box, the_right_button_reaches_the_user_function_unless_the_box_has_its_menu)
{
    box_fixture f;
    set_object_moveable(f.box, 0);
    notify_log.clear();
    press_at(200, 200, 2);
    EXPECT_EQ(notify_log, (std::vector<logged>{{"Box", 12, 0, 200, 200}, {"Box", 3, 2, 200, 200}}));
    send(ui_event_mouse_button, 0, 200, 200);

    // With the menu: "To Back" puts the box behind the other one.
    set_object_default_menu(f.box, 1);
    notify_log.clear();
    send(ui_event_mouse_button, 2, 200, 200);
    EXPECT_EQ(notify_log, (std::vector<logged>{{"Box", 0, 2, 200, 200}}));
    // The open menu captures the pointer, which is how the tests get hold of it.
    ui_object* menu = captured_object;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->type, ui_type_menu);
    ui_object* back = menu->first_child->next_sibling;
    EXPECT_STREQ(back->text, "To Back");
    // The middle of the entry, so that the release falls on it whatever the height of the font.
    int32_t y = (back->y1 + back->y2) / 2;
    send(ui_event_mouse_move, 0, back->x1 + 3, y);
    send(ui_event_mouse_button, 0, back->x1 + 3, y);
    // The first child is the one in front, so the box now comes after the other one.
    EXPECT_EQ(f.screen->first_child, f.other);
    EXPECT_EQ(f.other->next_sibling, f.box);
}

TEST(box, a_box_is_grey_without_the_background_texture_and_sunken_while_off)
{
    box_fixture f;
    ui_test::paint();
    EXPECT_EQ(ui_test::pixel(200, 180), GetRGBColour(160, 160, 160));
    // Sunken: a dark top edge and a light bottom one (red in the top five bits).
    EXPECT_LT(ui_test::pixel(200, 100) >> 11, ui_test::pixel(200, 250) >> 11);
    // Turning the box on swaps the bevel: now the top edge is the lighter one.
    set_object_on(f.box, 1);
    ui_test::paint();
    EXPECT_GT(ui_test::pixel(200, 100) >> 11, ui_test::pixel(200, 250) >> 11);
}

TEST(box, a_translucent_box_darkens_itself_and_its_children_while_dragged)
{
    box_fixture f;
    ui_object* box = create_object(ui_type_box, f.screen, "Glass",
                                   {tag_position, 400, 300, 600, 450, tag_translucent_move, 0});
    // The position is relative to the parent, so the text starts at (410, 310) on the screen.
    ui_object* text = create_object(ui_type_text, box, "Words",
                                    {tag_position, 10, 10, 150, 30, tag_font, &rgb_5x9, tag_text, "WWWWWWWW", 0});
    // Only the box was given the tag; the child takes the flag over from its parent.
    ASSERT_NE(text->flags & ui_translucent_move, 0u);
    uint16_t white = GetRGBColour(255, 255, 255);
    // Counts the pure white pixels within the text's rectangle, which only the letters supply. Any
    // darkening brings the count to 0.
    auto whites = [&] {
        int32_t n = 0;
        for (int32_t y = text->y1; y <= text->y2; y++)
            for (int32_t x = text->x1; x <= text->x2; x++)
                n += ui_test::pixel(x, y) == white;
        return n;
    };
    ui_test::paint();
    EXPECT_GT(whites(), 0);
    ui_continuous_move = 1;
    // Inside the box but clear of the text, so the box itself is the object that is dragged.
    press_at(580, 430);
    ui_test::paint();
    EXPECT_EQ(whites(), 0) << "the text shows as a darkened block";
    EXPECT_EQ(ui_test::pixel(text->x1, text->y1), GetRGBColour(40, 40, 40)) << "with the sunken bevel";
    // Released where it was pressed, so the box has not moved and only the translucent look ends.
    send(ui_event_mouse_button, 0, 580, 430);
    ui_test::paint();
    EXPECT_GT(whites(), 0);
}

TEST(box, the_close_entries_of_the_box_and_close_box_menus_hide_the_box)
{
    box_fixture f;
    set_object_default_menu(f.box, 1);
    press_at(200, 200, 2);
    ASSERT_NE(captured_object, nullptr);
    int32_t entries = 0;
    for (ui_object* c = captured_object->first_child; c; c = c->next_sibling)
        entries++;
    EXPECT_EQ(entries, 4) << "To Top, To Back, a line and Close";
    // Entries are numbered from 0 and the line counts as one, so Close is number 3.
    ASSERT_TRUE(ui_test::choose_from_menu(3));
    EXPECT_EQ(get_object_displayable(f.box), 0);

    // The box has to be shown again first, because a hidden box leaves no close box to press.
    set_attr(f.box, {tag_displayable, 1, 0});
    set_object_default_menu(f.close, 1);
    press_at(105, 105, 2);
    ASSERT_TRUE(ui_test::choose_from_menu(1));
    EXPECT_EQ(get_object_displayable(f.box), 0);
    EXPECT_EQ(get_object_on(f.close), 0);

    // The resize box's menu does nothing.
    set_attr(f.box, {tag_displayable, 1, 0});
    set_object_default_menu(f.resize, 1);
    press_at(295, 245, 2);
    ASSERT_TRUE(ui_test::choose_from_menu(1));
    // Width and visibility are as before, and the capture is released, so the menu has closed
    // although its entry had no effect.
    EXPECT_EQ(get_object_width(f.box), 200);
    EXPECT_EQ(get_object_displayable(f.box), -1);
    EXPECT_EQ(captured_object, nullptr);
}
