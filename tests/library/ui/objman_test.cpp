// tests/library/ui/objman_test.cpp
#include "library/ui/objman.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/graphics/font.h"
#include "library/system/keyboard.h"
#include "library/system/mouse.h"
#include "library/ui/uoaccess.h"
#include "tests/library/ui/ui_log.h"

using namespace skarn;
using ui_test::logged;
using ui_test::make_area;
using ui_test::make_root;
using ui_test::notify_log;
using ui_test::types_of;

// Each test builds a small object tree under a fresh root and reads the results from sibling
// order, the notification log, the drawing list or the cursor globals. Events enter by two roads:
// notify_event names the receiving object, while send goes through dispatch_event, which chooses
// the receiver from the capture, keyboard, joystick and pointer state. Creation and set-up leave
// entries in the logs too, so tests that compare a whole log clear it just before the step they
// check. The table of type handlers is shared by the tests, so a test that fills a slot empties it
// again. Sibling lists run front to back, while the drawing list runs back to front.
static std::vector<std::string> children(const ui_object* parent)
{
    std::vector<std::string> out;
    for (const ui_object* c = parent->first_child; c; c = c->next_sibling)
        out.push_back(c->name);
    return out;
}

// Takes the arguments in the order of the record's fields, z before x and y, so a key event
// carries its code in z and its character in x.
static void send(int32_t type, int32_t z, int32_t x, int32_t y)
{
    event_record e = {type, z, x, y, 0};
    dispatch_event(&e);
}

// ---- Z-order ----

TEST(z_order, normal_objects_stay_between_the_foreground_and_the_background)
{
    ui_object* root = make_root();
    make_area(root, "B", 0, 0, 10, 10);
    make_area(root, "A", 0, 0, 10, 10);
    ui_object* k = make_area(root, "K", 0, 0, 10, 10);
    ui_object* f = make_area(root, "F", 0, 0, 10, 10);
    // Each new object goes in front of the earlier normal ones, so marking K as background has to
    // carry it back past A and B.
    set_object_background(k, 1);
    set_object_foreground(f, 1);
    ASSERT_EQ(children(root), (std::vector<std::string>{"F", "A", "B", "K"}));
    // A new normal object does not become first child here: it stops behind F, which is in the
    // foreground group.
    ui_object* x = create_object(ui_type_area, root, "X", {0});
    EXPECT_EQ(children(root), (std::vector<std::string>{"F", "X", "A", "B", "K"}));
    object_back(x);
    EXPECT_EQ(children(root), (std::vector<std::string>{"F", "A", "B", "X", "K"}));
    object_top(x);
    EXPECT_EQ(children(root), (std::vector<std::string>{"F", "X", "A", "B", "K"}));
    object_top(k);                  // a background object stays behind the normal ones
    object_back(f);                 // and a foreground one in front of them
    EXPECT_EQ(children(root), (std::vector<std::string>{"F", "X", "A", "B", "K"}));
    // Joining the background group puts X behind K, which was there already; object_top then
    // reorders the two without lifting X past B.
    set_object_background(x, 1);
    EXPECT_EQ(children(root), (std::vector<std::string>{"F", "A", "B", "K", "X"}));
    object_top(x);
    EXPECT_EQ(children(root), (std::vector<std::string>{"F", "A", "B", "X", "K"}));
}

TEST(z_order, a_left_press_raises_the_object_and_its_ancestors_unless_the_parent_keeps_order)
{
    // Item 99999 on the parent keeps its children in order and also stops the raise from going
    // further up. The values 0 and 99998 show that only the exact number has this effect.
    struct { intptr_t parent_item; bool raised; } cases[] = {{0, true}, {99999, false}, {99998, true}};
    for (auto c : cases) {
        ui_object* root = make_root();
        make_area(root, "Other", 0, 0, 10, 10);
        ui_object* box = make_area(root, "Box", 100, 100, 300, 300);
        // Low is made before High and so starts behind it, just as Box starts behind Front. A
        // raise therefore shows at both levels.
        ui_object* low = make_area(box, "Low", 0, 0, 10, 10);
        make_area(box, "High", 20, 20, 30, 30);
        make_area(root, "Front", 0, 0, 10, 10);    // created last: in front of the box
        set_object_item(box, c.parent_item);
        // The z value carries the button: 1 is the left press that raises, 2 the right press sent
        // further down.
        notify_event(low, ui_event_mouse_button, 1, 100, 100);
        std::vector<std::string> expected = {"Low", "High"};
        std::vector<std::string> top = {"Box", "Front", "Other"};
        if (!c.raised) {
            expected = {"High", "Low"};
            top = {"Front", "Box", "Other"};
        }
        EXPECT_EQ(children(box), expected) << c.parent_item;
        EXPECT_EQ(children(root), top) << c.parent_item;
        notify_event(low, ui_event_mouse_button, 2, 100, 100);     // a right press raises nothing
        EXPECT_EQ(children(box), expected) << c.parent_item;
        // Every case builds its own tree, so this one has to go before the next make_root.
        destroy_root_object();
    }
}

// ---- Dispatch ----

TEST(dispatch, enter_and_leave_follow_the_pointer_and_the_pointer_shape_follows)
{
    ui_object* root = make_root();
    ui_object* a = make_area(root, "A", 0, 0, 99, 99);
    ui_object* b = make_area(root, "B", 200, 0, 299, 99);
    static mouse_pointer* a_shape = create_mouse_pointer(8, 8, 0, 0);   // shapes live for good
    static mouse_pointer* b_shape = create_mouse_pointer(8, 8, 1, 1);
    set_object_mouse(a, a_shape);
    set_object_mouse(b, b_shape);
    send(ui_event_mouse_move, 0, 50, 50);
    EXPECT_EQ(get_mouse_pointer(), a_shape);
    // Drops what creation and the first move logged, leaving just the crossing from A to B.
    notify_log.clear();
    send(ui_event_mouse_move, 0, 250, 50);
    // The fields are name, type, z, x and y. The object being left hears 11 first, then the new
    // one hears 12, and only after that comes the move itself. All three carry the new pointer
    // position.
    std::vector<logged> expected = {{"A", 11, 0, 250, 50}, {"B", 12, 0, 250, 50}, {"B", 2, 0, 250, 50}};
    EXPECT_EQ(notify_log, expected);
    EXPECT_EQ(mouse_object, b);
    EXPECT_EQ(get_mouse_pointer(), b_shape);
    // 150 lies in the gap between A, which ends at 99, and B, which starts at 200.
    send(ui_event_mouse_move, 0, 150, 50);      // over the root, which has no shape: the arrow
    EXPECT_EQ(mouse_object, root);
    EXPECT_EQ(get_mouse_pointer(), mp_arrow);
}

TEST(dispatch, a_captured_object_gets_the_moves_without_enter_or_leave)
{
    ui_object* root = make_root();
    ui_object* a = make_area(root, "A", 0, 0, 99, 99);
    make_area(root, "B", 200, 0, 299, 99);
    send(ui_event_mouse_move, 0, 50, 50);
    // Capture overrides the hit test: the point 250, 50 lies inside B, yet A gets the move and the
    // button. No 11 or 12 is logged and mouse_object stays on A.
    captured_object = a;
    notify_log.clear();
    send(ui_event_mouse_move, 0, 250, 50);
    send(ui_event_mouse_button, 0, 250, 50);
    send(ui_event_tick, 0, 0, 0);
    std::vector<logged> expected = {{"A", 2, 0, 250, 50}, {"A", 3, 0, 250, 50}, {"A", 5, 0, 0, 0}};
    EXPECT_EQ(notify_log, expected);
    EXPECT_EQ(mouse_object, a);
}

// Returning 1 marks the key as used, which is why 0x3B never shows up in the log of the keyboard
// object.
static int32_t handled_key(int32_t) { return 1; }

TEST(dispatch, keys_go_through_the_key_map_first_and_are_dropped_without_a_keyboard_object)
{
    ui_object* root = make_root();
    ui_object* field = make_area(root, "Field", 0, 0, 99, 99);
    make_area(root, "Under", 200, 0, 299, 99);
    ui_object* pad = make_area(root, "Pad", 300, 0, 399, 99);
    // Parks the pointer over Under, so a key wrongly handed to the object below the pointer would
    // appear in the log under that name.
    send(ui_event_mouse_move, 0, 250, 50);
    register_key(0x3B, handled_key);
    notify_log.clear();
    keyboard_object = field;
    joystick_object = pad;
    send(ui_event_key, 0x3B, 0, 0);             // taken by the key map
    send(ui_event_key, 0x1E, 'a', 0);
    send(7, 1, 0, 0);                           // a joystick event
    keyboard_object = nullptr;
    joystick_object = nullptr;
    send(ui_event_key, 0x1F, 's', 0);           // dropped, not given to the object under the pointer
    send(7, 1, 0, 0);
    std::vector<logged> expected = {{"Field", 1, 0x1E, 'a', 0}, {"Pad", 7, 1, 0, 0}};
    EXPECT_EQ(notify_log, expected);
    EXPECT_EQ(check_active_key(nullptr), 0);
}

// Holds the calls made to a type's own handler, apart from notify_log, which holds those made to
// the user function. Comparing the two shows which of them an event reached.
static std::vector<std::string> handler_log;

static void internal_handler(ui_object* o, event_record* e)
{
    handler_log.push_back(std::string(o->name) + " " + std::to_string(e->type));
}

// Asks for destruction on the press alone. The handler runs again for event 21 while the object is
// being destroyed, and the type check keeps it from asking a second time.
static void destroy_on_press(ui_object* o, event_record* e)
{
    internal_handler(o, e);
    if (e->type == ui_event_mouse_button)
        destroy_object_soon(o);
}

TEST(dispatch, the_types_handler_runs_for_events_outside_the_mask)
{
    // The slot serves every block object, not just this one, so the test sets it back to null at
    // the end.
    object_notify[ui_type_block] = internal_handler;
    // The mask lets only event 13 through to the user function. The press, type 3, is therefore
    // seen by the type's handler and missing from types_of.
    ui_object* o = create_object(ui_type_block, make_root(), "Block",
                                 {tag_position, 0, 0, 10, 10, tag_notify, ui_test::log_event, tag_notify_only, 13, 0});
    handler_log.clear();
    notify_event(o, ui_event_mouse_button, 1, 5, 5);
    notify_event(o, ui_event_activated, 0, 5, 5);
    EXPECT_EQ(handler_log, (std::vector<std::string>{"Block 3", "Block 13"}));
    EXPECT_EQ(types_of("Block"), (std::vector<int32_t>{13}));
    // With the default action off, the activation no longer runs the type's handler, so its log
    // stays at two entries.
    set_object_default_action(o, 0);
    notify_event(o, ui_event_activated, 0, 5, 5);
    EXPECT_EQ(handler_log.size(), 2u);
    object_notify[ui_type_block] = nullptr;
}

TEST(dispatch, destroy_soon_in_a_handler_skips_the_user_function_and_destroys_once)
{
    object_notify[ui_type_block] = destroy_on_press;
    ui_object* root = make_root();
    ui_object* o = create_object(ui_type_block, root, "Menu", {tag_position, 0, 0, 10, 10, tag_notify, ui_test::log_event, 0});
    make_area(o, "Choice", 1, 1, 5, 5);
    handler_log.clear();
    notify_event(o, ui_event_mouse_button, 1, 5, 5);
    // The press reaches the type's handler, which asks for destruction, and the user function is
    // then passed over for that event. Both still hear 21 once, and so does the child.
    EXPECT_EQ(handler_log, (std::vector<std::string>{"Menu 3", "Menu 21"}));
    EXPECT_EQ(types_of("Menu"), (std::vector<int32_t>{21}));
    EXPECT_EQ(types_of("Choice"), (std::vector<int32_t>{21}));
    // By now o serves only to find its slot in object_used, where 0 means free. Its other fields
    // should not be relied on after destruction.
    EXPECT_EQ(object_used[object_index(o)], 0);
    EXPECT_EQ(root->first_child, nullptr);
    object_notify[ui_type_block] = nullptr;
}

// Calls both forms of destruction on an object that is already being destroyed. A second 21 in the
// log would mean that one of them had started the work again.
static void destroy_soon_on_destroyed(ui_object* o, event_record* e)
{
    ui_test::log_event(o, e);
    destroy_object_soon(o);
    destroy_object(o);
}

TEST(dispatch, a_destroyed_handler_that_destroys_again_is_left_alone)
{
    ui_object* o = create_object(ui_type_area, make_root(), "Self", {tag_notify, destroy_soon_on_destroyed, 0});
    destroy_object_soon(o);
    // The tick itself is not logged: the pending destruction wins, and 21 is all the user function
    // hears.
    notify_event(o, ui_event_tick, 0, 0, 0);
    EXPECT_EQ(types_of("Self"), (std::vector<int32_t>{21}));
    EXPECT_EQ(object_used[object_index(o)], 0);
}

TEST(dispatch, unchanged_moves_and_sizes_are_not_told)
{
    ui_object* root = make_root();
    ui_object* box = make_area(root, "Box", 100, 100, 300, 300);
    ui_object* o = make_area(box, "O", 10, 10, 50, 50);
    notify_log.clear();
    // Positions are relative to the parent and sizes are x2 - x1, so 10, 10 and 50 - 10 = 40 are
    // the values O already has.
    move_object(o, 10, 10);
    resize_object(o, 40, 40);
    EXPECT_TRUE(notify_log.empty());
    move_object(o, 20, 10);
    resize_object(o, 40, 41);
    // Event 16 carries the new position relative to the parent, not the display position 120, 110.
    // Event 17 carries the new size.
    std::vector<logged> expected = {{"O", 16, 0, 20, 10}, {"O", 17, 0, 40, 41}};
    EXPECT_EQ(notify_log, expected);
    EXPECT_TRUE(o->flags & ui_resized);
}

TEST(dispatch, moving_carries_the_children_and_resizing_moves_resize_boxes)
{
    ui_object* root = make_root();
    ui_object* box = make_area(root, "Box", 100, 100, 300, 300);
    ui_object* inner = make_area(box, "Inner", 10, 10, 20, 20);
    ui_object* corner = create_object(ui_type_resize_box, box, "Corner", {tag_position, 185, 185, 200, 200, 0});
    move_object_relative(box, 5, -5);
    // The x1 and y1 fields are display coordinates: 100 + 10 + 5 = 115 and 100 + 10 - 5 = 105. The
    // children's own fields must be shifted along with the parent's.
    EXPECT_EQ(inner->x1, 115);
    EXPECT_EQ(inner->y1, 105);
    // The box shrinks from 200 x 200 to 120 x 80. The resize box moves by the same difference, 185
    // - 80 = 105 and 185 - 120 = 65, and keeps its width, while the ordinary child stays at 10.
    resize_object(box, 120, 80);
    EXPECT_EQ(get_object_x(corner), 105);
    EXPECT_EQ(get_object_y(corner), 65);
    EXPECT_EQ(get_object_width(corner), 15);
    EXPECT_EQ(get_object_x(inner), 10);
}

TEST(dispatch, an_object_hidden_with_tag_20_is_skipped_at_once)
{
    ui_object* root = make_root();
    make_area(root, "Back", 0, 0, 100, 100);
    ui_object* front = make_area(root, "Front", 50, 50, 150, 150);
    ui_object* deaf = make_area(root, "Deaf", 0, 200, 50, 250);
    EXPECT_EQ(get_object_at(60, 60), front);
    // No retree runs before the next lookup, so get_object_at has to honour the change without a
    // rebuilt list. At 60, 60 the object behind is found; at 120, 120 only the root is left.
    set_attr(front, {tag_displayable, 0, 0});
    EXPECT_EQ(get_object_at(60, 60)->name, std::string("Back"));
    EXPECT_EQ(get_object_at(120, 120), root);
    set_attr(deaf, {tag_interaction, 0, 0});
    EXPECT_EQ(get_object_at(10, 210), root);
    // The root ends at x 639, so no object at all lies under 640.
    EXPECT_EQ(get_object_at(640, 10), nullptr);
}

// ---- The drawing list ----

TEST(retree, lists_back_most_first_with_parents_before_children_clipped_to_every_ancestor)
{
    ui_object* root = make_root();
    ui_object* back = make_area(root, "Back", 600, 400, 700, 500);    // past the display's corner
    make_area(back, "Spill", 30, 30, 150, 150);
    ui_object* front = make_area(root, "Front", 10, 10, 200, 200);
    ui_object* child = make_area(front, "Child", 150, 150, 250, 250);
    make_area(child, "Grandchild", 20, 20, 100, 100);
    make_area(child, "Beside", -200, 0, -100, 10);                    // outside its parent
    ui_object* hidden = make_area(root, "Hidden", 0, 0, 10, 10);
    make_area(hidden, "Under hidden", 0, 0, 5, 5);
    set_object_displayable(hidden, 0);
    retree();
    // Entries are display coordinates cut to every ancestor. Child starts at 10 + 150 = 160 and
    // would end at 260, but Front cuts it to 200. Grandchild starts at 160 + 20 = 180 and gets the
    // same cut, though its direct parent reaches further.
    struct { const char* name; int32_t x1, y1, x2, y2; } expected[] = {
        {"Root", 0, 0, 639, 479},
        {"Back", 600, 400, 639, 479},
        {"Spill", 630, 430, 639, 479},
        {"Front", 10, 10, 200, 200},
        {"Child", 160, 160, 200, 200},
        {"Grandchild", 180, 180, 200, 200},
    };
    ASSERT_EQ(object_count, 6);
    for (int32_t i = 0; i < object_count; i++) {
        const object_redraw& r = object_redraws[i];
        EXPECT_EQ(r.object->name, std::string(expected[i].name)) << i;
        EXPECT_EQ(r.x1, expected[i].x1) << expected[i].name;
        EXPECT_EQ(r.y1, expected[i].y1) << expected[i].name;
        EXPECT_EQ(r.x2, expected[i].x2) << expected[i].name;
        EXPECT_EQ(r.y2, expected[i].y2) << expected[i].name;
        EXPECT_EQ(r.object->displayed, 1);
    }
    EXPECT_EQ(hidden->displayed, 0);
    EXPECT_EQ(hidden->first_child->displayed, 0);
    // The sum of 1 holds whichever sibling comes first: Grandchild is displayed, while Beside
    // spans x -40 to 60 and misses Child altogether.
    EXPECT_EQ(child->first_child->displayed + child->first_child->next_sibling->displayed, 1);
    EXPECT_EQ(retree_pending, 0);
    EXPECT_GE(max_object_count, 6);
}

// Each retree works the words out again: those that changed are written, the others kept.
TEST(retree, visible_areas_displayed_words_and_sibling_links_follow_every_change)
{
    ui_object* root = make_root();
    ui_object* a = make_area(root, "A", 10, 10, 100, 100);
    ui_object* b = make_area(root, "B", 50, 50, 300, 300);
    ui_object* c = make_area(b, "C", 200, 200, 400, 400);
    // The clipped area is kept twice, in the object and in its drawing list entry. The two lambdas
    // read one copy each so that the test can compare them.
    auto visible_of = [](const ui_object* o) {
        return std::vector<int32_t>{o->visible_x1, o->visible_y1, o->visible_x2, o->visible_y2};
    };
    auto entry_of = [](const ui_object* o) {
        for (int32_t i = 0; i < object_count; i++)
            if (object_redraws[i].object == o)
                return std::vector<int32_t>{object_redraws[i].x1, object_redraws[i].y1, object_redraws[i].x2,
                                            object_redraws[i].y2};
        // An empty vector means that the object has no entry in the list.
        return std::vector<int32_t>{};
    };
    retree();
    // C would span 250 to 450, but B ends at 300. Once B is resized to end at 550, C shows its
    // full extent.
    EXPECT_EQ(visible_of(c), (std::vector<int32_t>{250, 250, 300, 300}));
    EXPECT_EQ(entry_of(c), visible_of(c));
    EXPECT_EQ(b->previous_sibling, nullptr);    // B was made last: the front-most
    EXPECT_EQ(a->previous_sibling, b);

    resize_object(b, 500, 500);
    retree();
    EXPECT_EQ(visible_of(c), (std::vector<int32_t>{250, 250, 450, 450}));
    EXPECT_EQ(entry_of(c), visible_of(c));

    object_top(a);
    retree();
    EXPECT_EQ(a->previous_sibling, nullptr);
    EXPECT_EQ(b->previous_sibling, a);
    // The list runs from back to front, so the object just raised comes last.
    EXPECT_EQ(object_redraws[object_count - 1].object, a);

    set_object_displayable(b, 0);
    retree();
    EXPECT_EQ(b->displayed, 0);
    EXPECT_EQ(c->displayed, 0);
    // Hiding B removes C as well, although C's own displayable setting was not touched.
    EXPECT_EQ(entry_of(c), std::vector<int32_t>{});
    set_object_displayable(b, 1);
    retree();
    EXPECT_EQ(b->displayed, 1);
    EXPECT_EQ(c->displayed, 1);
    EXPECT_EQ(entry_of(c), (std::vector<int32_t>{250, 250, 450, 450}));
}

// ---- The text cursor ----

TEST(cursor, sits_after_the_text_of_the_keyboard_object)
{
    ui_object* root = make_root();
    ui_object* field = create_object(ui_type_text, root, "Field", {tag_position, 100, 50, 200, 70, tag_text, "abc", 0});
    // The font is chosen before the cursor is placed and before the expected width is measured, so
    // both work on the same letters.
    set_text_font(&rgb_5x9);
    update_keyboard_cursor(field);
    EXPECT_EQ(cursor_x, 100 + get_text_string_width("abc") + 1);
    EXPECT_EQ(cursor_y, 50);
    EXPECT_EQ(cursor_flag, 1);
    EXPECT_EQ(cursor_on, 1);
    set_object_move_right(field, 1);
    update_keyboard_cursor(field);
    // The move-right setting adds 3 pixels to the offset after the text, 4 in place of 1.
    EXPECT_EQ(cursor_x, 100 + get_text_string_width("abc") + 4);
    // A null object switches the cursor off and sets its x back to 0.
    update_keyboard_cursor(nullptr);
    EXPECT_EQ(cursor_flag, 0);
    EXPECT_EQ(cursor_x, 0);
}
