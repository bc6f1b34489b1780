// tests/library/ui/object_test.cpp
#include "library/ui/object.h"

#include <gtest/gtest.h>

#include <functional>

#include "library/debug/debug.h"
#include "library/graphics/convtab.h"
#include "library/graphics/screen.h"
#include "library/ui/objman.h"
#include "library/ui/uoaccess.h"
#include "tests/library/ui/ui_log.h"

using namespace skarn;
using ui_test::log_event;
using ui_test::make_area;
using ui_test::make_root;
using ui_test::notify_log;
using ui_test::types_of;

// ---- The pool ----

TEST(object_pool, a_destroyed_record_is_reused_and_the_4097th_live_object_is_fatal)
{
    // The block runs in a child process, so filling the pool leaves this process untouched. The
    // exit codes 1 to 3 tell which step went wrong, while the expected 10 comes from the fatal
    // error. Dots in the pattern match any single character, including either kind of path
    // separator.
    EXPECT_EXIT(
        {
            install_debug_log();
            ui_object* root = make_root();
            ui_object* some = nullptr;
            for (int i = 1; i < max_objects; i++) {
                // Counting starts at 1 because the root already holds one record, so the loop
                // fills the pool exactly. Freeing the 2000th filler then makes one gap, the next
                // object must land in it, and the one after that finds no room.
                ui_object* o = create_object(ui_type_area, root, "Filler", {0});
                if (i == 2000)
                    some = o;
            }
            destroy_object(some);
            if (object_used[object_index(some)] != 0)
                exit_program(1);
            if (create_object(ui_type_block, root, "Again", {0}) != some)
                exit_program(2);
            create_object(ui_type_block, root, "One too many", {0});
            exit_program(3);
        },
        testing::ExitedWithCode(10), "Allocate Object - too many \\(.library.ui.object:96\\)");
}

TEST(object_pool, a_broken_parent_link_is_fatal)
{
    // The first check runs on a sound tree and must pass. Then Inner names the root as its parent
    // while still hanging in Box's child list, and the second check has to stop the program; exit
    // code 1 would mean it returned.
    EXPECT_EXIT(
        {
            install_debug_log();
            ui_object* root = make_root();
            ui_object* box = make_area(root, "Box", 10, 10, 100, 100);
            ui_object* inner = make_area(box, "Inner", 1, 1, 5, 5);
            object_check();
            inner->parent = root;
            object_check();
            exit_program(1);
        },
        testing::ExitedWithCode(10), "Object's Child's Parent is not Object \\(.library.ui.object:262\\)");
}

// ---- Tags ----

static ui_object* some_object;
// The text stands where the x of the move belongs. The zeros after it supply y and the end of the
// list, so the kind of the value is the one thing wrong.
static ui_value wrong_kind_for_move[] = {tag_move, "ten", 0, 0};

TEST(set_attr, bad_lists_are_fatal)
{
    // Each bad call is wrapped in a function so that it runs in the child process, after the
    // target exists there. A bad tag, a value of the wrong kind and a list that ends before its
    // values are all stopped by the same fatal error.
    struct { const char* what; std::function<void()> apply; } cases[] = {
        {"tag 61", [] { set_attr(some_object, {tag_invalid, 0}); }},
        {"tag 68", [] { set_attr(some_object, {68, 0}); }},
        {"a negative tag", [] { set_attr(some_object, {-1, 0}); }},
        {"a text where a number goes", [] { set_attr_pargs(some_object, wrong_kind_for_move); }},
        {"a number where a function goes", [] { set_attr(some_object, {tag_notify, 5, 0}); }},
        {"an object where a tag goes", [] { set_attr(some_object, {some_object, 0}); }},
        {"a list cut inside the values", [] { set_attr(some_object, {tag_position, 1, 2, 3}); }},
        {"a tag with none of its values", [] { set_attr(some_object, {tag_text}); }},
    };
    for (auto& c : cases) {
        // Every case gets its own process and a new tree. The target is assigned in the child
        // only, so this process's pointer stays as it was.
        EXPECT_EXIT(
            {
                install_debug_log();
                some_object = make_area(make_root(), "Target", 0, 0, 10, 10);
                c.apply();
                exit_program(1);
            },
            testing::ExitedWithCode(10), "Set Attr Invalid \\(.library.ui.setattr:412\\)")
            << c.what;
    }
}

TEST(set_attr, good_lists_end_at_zero_or_at_a_tag_boundary)
{
    ui_object* root = make_root();
    // A zero ends the list only where a tag is expected. Here it is taken as y, and the list then
    // stops at its physical end, which is allowed because no tag is left half read.
    ui_object* o = create_object(ui_type_text, root, "Text", {tag_move, 10, 0});  // y is the last 0
    EXPECT_EQ(get_object_x(o), 10);
    // The invalid tag would be fatal if it were read, so this passes only when reading stops at
    // tag_end.
    set_attr(o, {tag_colour, 7, tag_end, tag_invalid});                          // nothing after 0
    EXPECT_EQ(get_object_colour(o), 7u);
    // Null is accepted for the mouse shape and for the callback, and this list too ends without a
    // zero. An item may be an object or a plain number, and the later number replaces the object.
    set_attr(o, {tag_mouse, nullptr, tag_notify, nullptr, tag_text, "hello", tag_item, o});
    EXPECT_STREQ(get_object_text(o), "hello");
    EXPECT_EQ(get_object_item_object(o), o);
    set_attr(o, {tag_item, 99999});
    EXPECT_EQ(get_object_item(o), 99999);
}

TEST(set_attr, tag_4_puts_the_middle_of_the_object_at_the_point)
{
    ui_object* root = make_root();
    ui_object* parent = make_area(root, "Parent", 10, 20, 300, 300);
    // The size comes first in the list because centring needs it: 100 - 40 / 2 = 80 and 50 - 20 /
    // 2 = 40, to which the parent's 10 and 20 are added on the screen.
    ui_object* o = create_object(ui_type_area, parent, "O", {tag_size, 40, 20, tag_centre, 100, 50, 0});
    EXPECT_EQ(get_object_x_min(o), 10 + 80);
    EXPECT_EQ(get_object_y_min(o), 20 + 40);
    EXPECT_EQ(get_object_width(o), 40);
}

TEST(set_attr, tag_9_moves_an_object_into_its_parent)
{
    // The parent spans 0 to 100 in its own coordinates and the object 40 each way. At x 70 it
    // would reach 110, so it moves back by 10 to 60. Each axis is fitted separately, as the last
    // case shows with -5 going to 0 and 70 to 60.
    struct { int32_t x, y; int32_t expected_x, expected_y; } cases[] = {
        {70, 20, 60, 20},    // 10 past the right edge: 10 left
        {-5, 20, 0, 20},     // past the left edge: right
        {20, 20, 20, 20},    // inside: stays
        {20, 65, 20, 60},    // past the bottom
        {20, -3, 20, 0},
        {-5, 70, 0, 60},
    };
    ui_object* root = make_root();
    ui_object* parent = make_area(root, "Parent", 100, 100, 200, 200);
    for (auto c : cases) {
        ui_object* o = create_object(ui_type_area, parent, "O", {tag_position, c.x, c.y, c.x + 40, c.y + 40, 0});
        set_attr(o, {tag_fit_to_parent, 0});
        EXPECT_EQ(get_object_x(o), c.expected_x) << c.x << "," << c.y;
        EXPECT_EQ(get_object_y(o), c.expected_y) << c.x << "," << c.y;
        destroy_object(o);
    }
}

TEST(set_attr, position_tags_send_moved_and_resized)
{
    // Type 16 carries the new position relative to the parent and type 17 the differences x2 - x1
    // and y2 - y1. The first case therefore reports 10, 20 and 40, 40, while the object's own
    // fields hold 110, 120, 150, 160. In the clipped case the object is cut to the parent, to 190,
    // 100, 200, 130, but the events still report the position and size asked for, 90, -10 and 60,
    // 40.
    struct {
        std::vector<ui_value> tags;
        int32_t x1, y1, x2, y2;
        std::vector<ui_test::logged> events;
    } cases[] = {
        {{tag_position, 10, 20, 50, 60}, 110, 120, 150, 160,
         {{"O", 16, 0, 10, 20}, {"O", 17, 0, 40, 40}}},
        {{tag_position_clip, 90, -10, 150, 30}, 190, 100, 200, 130,
         {{"O", 16, 0, 90, -10}, {"O", 17, 0, 60, 40}}},
        {{tag_client_area}, 101, 101, 199, 199, {{"O", 16, 0, 1, 1}, {"O", 17, 0, 98, 98}}},
        {{tag_parent_area}, 100, 100, 200, 200, {{"O", 16, 0, 0, 0}, {"O", 17, 0, 100, 100}}},
        {{tag_parent_area, tag_parent_area}, 100, 100, 200, 200,        // sent again when unchanged
         {{"O", 16, 0, 0, 0}, {"O", 17, 0, 100, 100}, {"O", 16, 0, 0, 0}, {"O", 17, 0, 100, 100}}},
    };
    ui_object* root = make_root();
    ui_object* parent = create_object(ui_type_area, root, "Parent", {tag_position, 100, 100, 200, 200, 0});
    for (auto& c : cases) {
        ui_object* o = create_object(ui_type_area, parent, "O", {tag_notify, log_event, 0});
        // Creation may log events of its own; they are dropped so that only those of the tags
        // remain.
        notify_log.clear();
        // The vectors have no closing zero, so each list ends where its elements do.
        set_attr_pargs(o, c.tags);
        EXPECT_EQ(notify_log, c.events) << c.tags[0].number_value;
        EXPECT_EQ(o->x1, c.x1);
        EXPECT_EQ(o->y1, c.y1);
        EXPECT_EQ(o->x2, c.x2);
        EXPECT_EQ(o->y2, c.y2);
        destroy_object(o);
    }
}

TEST(set_attr, min_and_max_limit_the_callers_value)
{
    // The digit holds the address of this variable, so setting a limit changes the caller's value
    // at once. Each new limit is applied by itself: the minimum lifts 5 to 7, then a maximum of 6
    // lowers it to 6, even though that is below the minimum. Both limits are kept as given.
    int32_t value = 5;
    ui_object* root = make_root();
    ui_object* n = create_object(ui_type_number, root, "Digit", {tag_value, &value, tag_units, 10, 0});
    set_attr(n, {tag_min_value, 7, 0});
    EXPECT_EQ(value, 7);
    set_attr(n, {tag_max_value, 6, 0});
    EXPECT_EQ(value, 6);
    EXPECT_EQ(get_object_min_value(n), 7);
    EXPECT_EQ(get_object_max_value(n), 6);
    EXPECT_EQ(n->units, 10);
}

TEST(set_attr, scroll_bar_slider_keeps_to_the_range)
{
    ui_object* bar = create_object(ui_type_vertical_scroll_bar, make_root(), "Bar", {tag_range, 0, 99, 0});
    // The position alone is held between 0 and 99. The slider's length of 10 is not subtracted, so
    // 140 becomes 99 and not 89 or 90.
    struct { int32_t position, expected; } cases[] = {{50, 50}, {-4, 0}, {140, 99}};
    for (auto c : cases) {
        set_attr(bar, {tag_slider, c.position, 10, 0});
        EXPECT_EQ(get_object_slider_position(bar), c.expected) << c.position;
        EXPECT_EQ(get_object_slider_range(bar), 10);
    }
    EXPECT_EQ(get_object_range_max(bar), 99);
}

TEST(set_attr, flag_getters_answer_0_or_minus_1)
{
    // A set flag reads as -1, not 1, so callers should compare with zero. The four that begin at
    // -1 are the flags a new object is given; each is then switched on and off through its tag.
    struct { int32_t tag; int32_t (*get)(const ui_object*); int32_t at_creation; } cases[] = {
        {tag_interaction, get_object_interaction, -1},
        {tag_foreground, get_object_foreground, 0},
        {tag_background, get_object_background, 0},
        {tag_displayable, get_object_displayable, -1},
        {tag_moveable, get_object_moveable, -1},
        {tag_selectable, get_object_selectable, 0},
        {tag_clear, get_object_clear, 0},
        {tag_default_menu, get_object_default_menu, 0},
        {tag_default_action, get_object_default_action, -1},
        {tag_justify, get_object_text_justified, 0},
        {tag_up_down, get_object_up_down, 0},
        {tag_move_right, get_object_move_right, 0},
    };
    ui_object* root = make_root();
    for (auto c : cases) {
        ui_object* o = create_object(ui_type_area, root, "O", {tag_position, 0, 0, 10, 10, 0});
        EXPECT_EQ(c.get(o), c.at_creation) << c.tag;
        set_attr(o, {c.tag, 1, 0});
        EXPECT_EQ(c.get(o), -1) << c.tag;
        set_attr(o, {c.tag, 0, 0});
        EXPECT_EQ(c.get(o), 0) << c.tag;
        destroy_object(o);
    }
}

TEST(set_attr, on_and_displayable_changes_are_told_once)
{
    ui_object* o = make_area(make_root(), "O", 0, 0, 10, 10);
    // Tags take effect in list order, and an event goes out only when the state really changes.
    // The second tag_on 1 is silent, and so is tag_displayable 1, because a new object is already
    // displayable.
    set_attr(o, {tag_on, 1, tag_on, 1, tag_on, 0, tag_displayable, 1, tag_displayable, 0, 0});
    std::vector<ui_test::logged> expected = {{"O", 18, 1, 0, 0}, {"O", 18, 0, 0, 0}, {"O", 19, 0, 0, 0}};
    EXPECT_EQ(notify_log, expected);
}

TEST(set_attr, notify_mask_tags)
{
    ui_object* o = make_area(make_root(), "O", 0, 0, 10, 10);
    // tag_notify_only replaces the whole mask, while the tags after it add or remove single bits.
    set_attr(o, {tag_notify_only, 13, 0});
    EXPECT_EQ(o->event_mask, 1u << 13);
    // Event 40 has no bit in a 32-bit mask and must leave it alone. A shift that wrapped round
    // would set bit 8 instead.
    set_attr(o, {tag_notify_also, 3, tag_notify_not, 13, tag_notify_also, 40, 0});
    EXPECT_EQ(o->event_mask, 1u << 3);
    EXPECT_NE(get_object_notify_for_event(o, 3), 0u);
    EXPECT_EQ(get_object_notify_for_event(o, 13), 0u);
}

// ---- Creation and destruction ----

TEST(create_object, defaults_and_the_inherited_translucent_move)
{
    create_conv_table();
    ui_object* root = make_root();
    EXPECT_EQ(root_object, root);
    ui_object* plain = create_object(ui_type_button, root, "A name longer than thirty-one characters", {0});
    EXPECT_EQ(plain->magic, 0xBD17u);
    // The name keeps 31 characters, leaving the last of 32 bytes for the terminator.
    EXPECT_STREQ(plain->name, "A name longer than thirty-one c");
    // No position was given, so x1 keeps its starting value of -1.
    EXPECT_EQ(plain->x1, -1);
    EXPECT_EQ(plain->event_mask, 0xFFFFFFFFu);
    EXPECT_EQ(plain->flags, ui_displayable | ui_moveable | ui_default_action | ui_interaction);
    EXPECT_NE(plain->second_colour, 0u);
    EXPECT_EQ(create_object(ui_type_box, root, "Box", {0})->second_colour, 0u);

    // The flag is already on the parent when the child is made, so the child starts with it
    // although its own list is empty.
    ui_object* parent = create_object(ui_type_box, root, "Parent", {tag_translucent_move, 0});
    ui_object* before = create_object(ui_type_area, parent, "Before", {0});
    EXPECT_TRUE(before->flags & ui_translucent_move);
    ui_object* other = create_object(ui_type_box, root, "Other", {0});
    ui_object* existing = create_object(ui_type_area, other, "Existing", {0});
    // Inheritance happens at creation only: setting the flag on the parent now leaves Existing as
    // it is and reaches only children made later.
    set_object_translucent_move(other);
    EXPECT_FALSE(existing->flags & ui_translucent_move);
    EXPECT_TRUE(create_object(ui_type_area, other, "Later", {0})->flags & ui_translucent_move);
}

TEST(destroy_object, clears_the_role_the_object_had)
{
    // The table holds the addresses of the global pointers, so the loops can both set and read
    // them.
    ui_object** roles[] = {&mouse_object, &keyboard_object, &joystick_object, &captured_object};
    ui_object* root = make_root();
    ui_object* keep = make_area(root, "Keep", 0, 0, 10, 10);
    for (ui_object** role : roles) {
        ui_object* o = make_area(root, "O", 0, 0, 10, 10);
        // All four roles point at Keep first and then one is given to O. Destroying O must empty
        // that role and leave the other three, which shows that the pointers are compared and not
        // simply cleared.
        for (ui_object** r : roles)
            *r = keep;
        *role = o;
        destroy_object(o);
        for (ui_object** r : roles)
            EXPECT_EQ(*r, r == role ? nullptr : keep);
    }
}

TEST(destroy_object, tells_the_object_then_destroys_its_children_front_most_first)
{
    ui_object* root = make_root();
    ui_object* box = make_area(root, "Box", 0, 0, 100, 100);
    ui_object* back = make_area(box, "Back", 0, 0, 10, 10);
    make_area(back, "Inner", 0, 0, 5, 5);
    make_area(box, "Middle", 0, 0, 10, 10);
    ui_object* front = create_object(ui_type_text, box, "Front", {tag_notify, log_event, tag_text, "words", 0});
    // The newest child goes in front, so Front, made last, heads the list.
    ASSERT_EQ(box->first_child, front);
    notify_log.clear();
    destroy_object(box);
    std::vector<std::string> order;
    for (auto& l : notify_log) {
        EXPECT_EQ(l.type, 21);
        order.push_back(l.name);
    }
    // A parent is told before its children, and each child's whole branch is finished before the
    // next sibling begins. Inner comes last because it belongs to Back, the rearmost child of Box.
    EXPECT_EQ(order, (std::vector<std::string>{"Box", "Front", "Middle", "Back", "Inner"}));
    EXPECT_EQ(root->first_child, nullptr);
    for (ui_object* o : {box, front, back})
        EXPECT_EQ(object_used[object_index(o)], 0);
    destroy_root_object();
    EXPECT_EQ(root_object, nullptr);
}

TEST(selection, the_bitmap_grows_keeping_its_bits)
{
    ui_object* text = create_object(ui_type_text, make_root(), "List", {tag_multiple_lines, 1, 0});
    EXPECT_EQ(text->selection_size, 8);
    EXPECT_TRUE(text->flags & ui_selectable);
    set_attr(text, {tag_line_selected, 3, 1, tag_line_selected, 63, 1, 0});
    EXPECT_EQ(text->selection_size, 8);
    set_attr(text, {tag_line_selected, 100, 1, 0});
    EXPECT_EQ(text->selection_size, 100 / 8 + 8);
    set_object_text_set_line_selected(text, 8191, 1);
    EXPECT_EQ(text->selection_size, 8191 / 8 + 8);
    // Lines set before either growth must still be set after it, and their neighbours clear. The
    // getter answers no for -1 and for 9000, which lies past the bitmap, whereas the setter treats
    // such lines as fatal.
    struct { int32_t line; bool selected; } cases[] = {
        {3, true}, {4, false}, {63, true}, {100, true}, {8191, true}, {99, false}, {-1, false}, {9000, false},
    };
    for (auto c : cases)
        EXPECT_EQ(get_object_text_line_selected(text, c.line) != 0, c.selected) << c.line;
    set_object_text_set_line_selected(text, 3, 0);
    EXPECT_EQ(get_object_text_line_selected(text, 3), 0);

    // Turning multiple lines off drops the bitmap. From then on just the one selected line answers
    // yes.
    set_attr(text, {tag_multiple_lines, 0, tag_selected_line, 4, 0});
    EXPECT_EQ(text->selection_bitmap, nullptr);
    EXPECT_NE(get_object_text_line_selected(text, 4), 0);
    EXPECT_EQ(get_object_text_line_selected(text, 3), 0);
}

TEST(selection, lines_outside_0_to_8191_are_fatal)
{
    // These are the nearest values on either side of the allowed range. The line number is built
    // into the expected message, so the error must name the value that was passed.
    for (int32_t line : {8192, -1}) {
        EXPECT_EXIT(
            {
                install_debug_log();
                ui_object* root = make_root();
                ui_object* text = create_object(ui_type_text, root, "List", {tag_multiple_lines, 1, 0});
                set_object_text_set_line_selected(text, line, 1);
                exit_program(1);
            },
            testing::ExitedWithCode(10),
            "Set Object Text Set Line Selected \\(00000001, " + std::to_string(line) +
                ", 1\\) \\(.library.ui.uoaccess:1187\\)");
    }
}

TEST(accessors, positions_relative_to_the_parent)
{
    ui_object* root = make_root();
    ui_object* box = make_area(root, "Box", 100, 50, 300, 250);
    // O lies at 110, 70 on the screen. A screen point is turned into a relative one by subtracting
    // that corner: 115 - 110 = 5 and 75 - 70 = 5.
    ui_object* o = make_area(box, "O", 10, 20, 40, 60);
    make_area(box, "Low", 0, 150, 10, 170);
    EXPECT_EQ(get_object_x(o), 10);
    EXPECT_EQ(get_object_left(o), 10);
    EXPECT_EQ(get_object_top(o), 20);
    EXPECT_EQ(get_object_right(o), 40);
    EXPECT_EQ(get_object_bottom(o), 60);
    EXPECT_EQ(get_object_relative_x(o, 115), 5);
    EXPECT_EQ(get_object_relative_y(o, 75), 5);
    // The lowest child counts: O ends at 60 and Low at 170. An object without children gives 0.
    EXPECT_EQ(get_object_children_bottom(box), 170);
    EXPECT_EQ(get_object_children_bottom(o), 0);
    EXPECT_EQ(get_object_left(root), 0);
    EXPECT_EQ(get_object_displayed(o), 1);
    // O keeps its own displayable flag; it stops being displayed because its parent is hidden.
    set_attr(box, {tag_displayable, 0, 0});
    EXPECT_EQ(get_object_displayed(o), 0);
}

TEST(own_screen, follows_the_object_size_and_keeps_its_pixels)
{
    ui_object* o = make_area(make_root(), "Picture", 0, 0, 9, 4);
    create_screen_for_object(o);
    ASSERT_NE(o->own_screen, nullptr);
    // The object's edges are inclusive, so 0 to 9 gives 10 pixels across and 0 to 4 gives 5 down.
    EXPECT_EQ(o->own_screen->width, 10);
    EXPECT_EQ(o->own_screen->height, 5);
    o->own_screen->pixels[0] = 0x1234;
    // A row takes width plus modulo pixels in memory, so this is the last pixel, x 9 on row 4.
    o->own_screen->pixels[4 * (10 + o->own_screen->modulo) + 9] = 0x4321;
    resize_object(o, 19, 9);
    resize_screen_for_object(o);
    // The screen is fetched again because resizing may have replaced the record. The wider row
    // changes the pixel's index, so the old rows have to be copied one by one to keep x 9, y 4 in
    // place.
    screen_record* s = o->own_screen;
    EXPECT_EQ(s->width, 20);
    EXPECT_EQ(s->pixels[0], 0x1234);
    EXPECT_EQ(s->pixels[4 * (20 + s->modulo) + 9], 0x4321);
    destroy_screen_for_object(o);
    EXPECT_EQ(o->own_screen, nullptr);
}
