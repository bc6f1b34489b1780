// tests/library/ui/menu_test.cpp
#include "library/ui/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/ui/objman.h"
#include "library/ui/uoaccess.h"
#include "library/ui/utext.h"
#include "tests/library/ui/ui_log.h"
#include "tests/library/ui/ui_paint.h"
#include "tests/library/ui/ui_pointer.h"

using namespace skarn;
using ui_test::logged;
using ui_test::notify_log;

// A screen with a box and, in the box, the object the menus belong to.
struct menu_screen_fixture {
    // Members are built in the order written, so each parent exists before the child that names
    // it. Positions count from the parent's corner: Owner at 10, 10 in a box at 100, 100 starts at
    // 110, 110 on the screen.
    ui_object* root = ui_test::make_800x600_root();
    ui_object* screen = create_object(ui_type_area, root, "Screen", {tag_position, 0, 0, 799, 599, tag_clear, 1, 0});
    ui_object* box = create_object(ui_type_area, screen, "Box", {tag_position, 100, 100, 500, 400, 0});
    ui_object* owner = create_object(ui_type_area, box, "Owner", {tag_position, 10, 10, 60, 30, 0});
};

// The log is emptied before the menu is made, so a test that compares it sees nothing left from an
// earlier menu. The numbers 1 and 2 in the list are the values a release reports; the line between
// them has no value.
static ui_object* open_menu(ui_object* owner, int32_t x, int32_t y)
{
    notify_log.clear();
    return create_menu(owner, x, y,
                       {tag_menu_text, 1, "On", tag_menu_line, tag_menu_text, 2, "Longer choice",
                        tag_notify, ui_test::log_event, 0});
}

using ui_test::send;

TEST(menu, choices_lie_in_order_inside_a_menu_four_wider_than_the_widest)
{
    menu_screen_fixture f;
    ui_object* menu = open_menu(f.owner, 400, 300);
    EXPECT_EQ(get_object_parent(menu), f.screen);
    EXPECT_EQ(get_object_item_object(menu), f.owner);
    EXPECT_EQ(captured_object, menu);
    // The menu hangs from the screen, not from the owner or its box, and as first child it lies in
    // front of the box.
    EXPECT_EQ(f.screen->first_child, menu);

    int32_t widest = get_font_string_width(menu_font, "Longer choice") + 4;
    EXPECT_EQ(get_object_width(menu), widest + 4);
    std::vector<std::string> names;
    // Two pixels of border surround the choices. The loop starts at y1 + 2 and leaves y one row
    // below the last child, so a menu ending at y + 1 has the two rows y and y + 1 as its bottom
    // border.
    int32_t y = menu->y1 + 2;
    for (ui_object* c = menu->first_child; c; c = c->next_sibling) {
        names.push_back(c->name);
        EXPECT_EQ(c->x1, menu->x1 + 2) << c->name;
        EXPECT_EQ(get_object_width(c), widest) << c->name;
        EXPECT_EQ(c->y1, y) << c->name;
        y = c->y2 + 1;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"MenuItem", "MenuLine", "MenuItem"}));
    ui_object* on = menu->first_child;
    EXPECT_EQ(get_object_height(on), 12);
    EXPECT_EQ(get_object_height(on->next_sibling), 3);
    EXPECT_EQ(menu->y2, y + 1);
    // Centred on the point.
    EXPECT_EQ(menu->x1, 400 - get_object_width(menu) / 2);
    EXPECT_EQ(menu->y1, 300 - get_object_height(menu) / 2);
}

TEST(menu, the_release_sends_the_highlighted_value_alone_and_frees_the_menu)
{
    menu_screen_fixture f;
    struct {
        const char* where;
        int32_t item;       // the child under the release: 0, 1 or 2; -1 outside the menu
        std::vector<logged> log;
    } cases[] = {
        {"on the second choice", 2, {{"Menu", 13, 2, 0, 0}}},
        {"on the first choice", 0, {{"Menu", 13, 1, 0, 0}}},
        {"on the separator", 1, {}},
        {"outside", -1, {}},
    };
    for (auto& c : cases) {
        ui_object* menu = open_menu(f.owner, 400, 300);
        // The pool index is taken while the menu is alive, because the release frees the record
        // and only its slot can be looked up afterwards.
        int32_t index = object_index(menu);
        ui_object* child = menu->first_child;
        // For item 0 and for -1 the loop does not run, so child stays the first choice; -1 then
        // uses the fixed point 50, 50, far from a menu centred on 400, 300.
        for (int32_t k = 0; k < c.item; k++)
            child = child->next_sibling;
        int32_t x = c.item < 0 ? 50 : child->x1 + 5;
        int32_t y = c.item < 0 ? 50 : (child->y1 + child->y2) / 2;
        // The move comes before the button event because it is what highlights a choice, and the
        // release reports the highlighted one. The separator's state is not looked at.
        send(ui_event_mouse_move, 0, x, y);
        if (c.item == 0 || c.item == 2) {
            EXPECT_EQ(get_object_on(child), 1) << c.where;
        }
        send(ui_event_mouse_button, 0, x, y);
        // The expected point depends on the font's width, so it is filled in here and not in the
        // table.
        for (logged& l : c.log) {
            l.x = x;
            l.y = y;
        }
        EXPECT_EQ(notify_log, c.log) << c.where;
        EXPECT_EQ(object_used[index], 0) << c.where;
        EXPECT_EQ(captured_object, nullptr) << c.where;
        EXPECT_EQ(f.screen->first_child, f.box) << c.where;
    }
}

TEST(menu, a_menu_near_the_right_edge_moves_left_to_fit)
{
    menu_screen_fixture f;
    // Centred on 795, 597 the menu would cross the right and bottom edges, so it ends exactly on
    // 799, 599. The second one would start left of and above 0, 0 and is moved the other way.
    ui_object* menu = open_menu(f.owner, 795, 597);
    EXPECT_EQ(menu->x2, 799);
    EXPECT_EQ(menu->y2, 599);
    ui_object* left = open_menu(f.owner, 3, 2);
    EXPECT_EQ(left->x1, 0);
    EXPECT_EQ(left->y1, 0);
}

// The menu is a child of the screen, so this frees the menu while its own notification is still
// running.
static void destroy_the_screen(ui_object* menu, event_record*)
{
    destroy_object(get_object_parent(menu));
}

TEST(menu, a_callback_may_destroy_the_screen_under_the_menu)
{
    menu_screen_fixture f;
    ui_object* menu = create_menu(f.owner, 400, 300, {tag_menu_text, 1, "Only", tag_notify, destroy_the_screen, 0});
    ui_object* only = menu->first_child;
    send(ui_event_mouse_move, 0, only->x1 + 2, only->y1 + 2);
    send(ui_event_mouse_button, 0, only->x1 + 2, only->y1 + 2);
    EXPECT_EQ(f.root->first_child, nullptr);
    EXPECT_EQ(captured_object, nullptr);
    // Code that touched the menu after the callback, for example to set or clear a highlight,
    // could leave flags in a record already given back. Every unused slot must therefore still
    // have flags of zero.
    for (int32_t i = 0; i < max_objects; i++) {
        if (object_used[i] == 0) {
            EXPECT_EQ(object_data[i].flags, 0u) << "nothing marks a freed record: " << i;
        }
    }
}
