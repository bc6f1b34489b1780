// tests/library/ui/screen_stack_test.cpp
#include "library/ui/screen_stack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/system/thread.h"
#include "library/ui/objman.h"
#include "library/ui/repaint.h"
#include "library/ui/uoaccess.h"
#include "tests/library/ui/ui_log.h"

using namespace skarn;
using ui_test::make_area;
using ui_test::notify_log;
using ui_test::types_of;

// Tests the screen stack by comparing two views after pushes and pops: the names recorded in
// screen_stack below screen_stack_pointer, and the children of the root that are displayable. The
// tests create screens of the same size under one root, so the displayable state tells which one
// is seen. The stack, the event log and the keyboard object are globals, so the pointer is set to
// 0 before the first push and each test ends by destroying its root.
static std::vector<std::string> stack_names()
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < screen_stack_pointer; i++)
        out.push_back(screen_stack[i]->name);
    return out;
}

// Looks at direct children only and lists them in sibling order, not stack order. A result with
// one name also proves that the other screens were hidden.
static std::vector<std::string> shown(const ui_object* root)
{
    std::vector<std::string> out;
    for (const ui_object* c = root->first_child; c; c = c->next_sibling)
        if (get_object_displayable(c))
            out.push_back(c->name);
    return out;
}

struct screens {
    ui_object* root;
    ui_object *a, *b, *d, *e;
    screens()
    {
        root = ui_test::make_root();
        a = make_area(root, "A", 0, 0, 639, 479);
        b = make_area(root, "B", 0, 0, 639, 479);
        d = make_area(root, "D", 0, 0, 639, 479);
        e = make_area(root, "E", 0, 0, 639, 479);
        // Entries left by an earlier test would point to objects destroyed with its root.
        screen_stack_pointer = 0;
    }
};

TEST(screen_stack, pushing_a_screen_on_the_stack_returns_to_it_and_popping_goes_back)
{
    screens s;
    // D is left out so that pushing it later adds a screen the stack does not hold yet.
    for (ui_object* o : {s.a, s.b, s.e})
        push_screen(o);
    ASSERT_EQ(stack_names(), (std::vector<std::string>{"A", "B", "E"}));
    EXPECT_EQ(shown(s.root), (std::vector<std::string>{"E"}));
    // B is already at index 1, so the stack is cut back to it and E is dropped instead of B being
    // recorded twice.
    push_screen(s.b);
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(shown(s.root), (std::vector<std::string>{"B"}));
    push_screen(s.d);
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"A", "B", "D"}));
    pop_screen();
    pop_screen();
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(shown(s.root), (std::vector<std::string>{"A"}));
    std::vector<int32_t> b_events = types_of("B");
    EXPECT_NE(std::find(b_events.begin(), b_events.end(), ui_event_displayable_changed), b_events.end());
    pop_screen();                       // the last screen stays
    pop_screen_dark();
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(shown(s.root), (std::vector<std::string>{"A"}));
    destroy_root_object();
}

TEST(screen_stack, pushing_the_top_screen_again_repaints_the_whole_display)
{
    screens s;
    push_screen(s.a);
    push_screen(s.b);
    // Empties the queue first, so what is found in it afterwards comes from the second push of B.
    while (repaint_head)
        update_screen();
    push_screen(s.b);
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"A", "B"}));
    ASSERT_NE(repaint_head, nullptr);
    EXPECT_EQ(repaint_head->x1, 0);
    EXPECT_EQ(repaint_head->y1, 0);
    EXPECT_EQ(repaint_head->x2, video_screen_width - 1);
    EXPECT_EQ(repaint_head->y2, video_screen_height - 1);
    destroy_root_object();
}

TEST(screen_stack, a_33rd_screen_is_shown_but_not_recorded)
{
    ui_object* root = ui_test::make_root();
    screen_stack_pointer = 0;
    std::vector<ui_object*> all;
    for (int32_t i = 0; i < 33; i++)
        all.push_back(make_area(root, ("S" + std::to_string(i + 1)).c_str(), 0, 0, 639, 479));
    for (ui_object* o : all)
        push_screen(o);
    EXPECT_EQ(screen_stack_pointer, 32);
    // The stack holds 32 entries, so the last one, at index 31, is S32, while S33 is on display
    // without an entry.
    EXPECT_EQ(screen_stack[31], all[31]);
    EXPECT_EQ(shown(root), (std::vector<std::string>{"S33"}));
    pop_screen();                       // back from the unrecorded screen: the 32nd
    EXPECT_EQ(shown(root), (std::vector<std::string>{"S32"}));
    EXPECT_EQ(screen_stack_pointer, 32);
    // The first pop took nothing off, since S33 had no entry; this one removes S32.
    pop_screen();
    EXPECT_EQ(shown(root), (std::vector<std::string>{"S31"}));
    destroy_root_object();
}

TEST(screen_stack, no_object_gets_keys_after_a_push_until_a_handler_sets_one)
{
    screens s;
    ui_object* field = make_area(s.b, "Field", 10, 10, 100, 30);
    // Field belongs to the very screen being pushed, so the null below shows that a push clears
    // the keyboard object even then.
    keyboard_object = field;
    push_screen(s.b);
    EXPECT_EQ(keyboard_object, nullptr);
    EXPECT_EQ(cursor_flag, 0);
    // Drops the events of the push itself, so an empty log means that the key reached no handler.
    notify_log.clear();
    event_record key = {ui_event_key, 0x1E, 'a', 0, 0};
    dispatch_event(&key);
    EXPECT_TRUE(notify_log.empty());
    destroy_root_object();
}

// -1 means that no displayable change has been seen; the handler stores the tasking count it
// found, which is 0 or more.
static int32_t forbid_seen = -1;

static void note_forbid(ui_object*, event_record* e)
{
    if (e->type == ui_event_displayable_changed)
        forbid_seen = tasking_count;
}

TEST(screen_stack, the_dark_variants_change_the_screens_under_forbid_without_waiting_for_idle)
{
    screens s;
    // Replaces the logging handler that make_area installed.
    set_object_notify(s.a, note_forbid);
    set_object_notify(s.b, note_forbid);
    push_screen(s.a);
    // Set by hand so that the checks after each dark call can show that it was left alone.
    has_been_idle = 1;
    forbid_seen = -1;
    push_screen_dark(s.b);
    // The count is 1 while the handler runs and 0 after the call, so the forbid surrounds the
    // change and is released again.
    EXPECT_EQ(forbid_seen, 1);
    EXPECT_EQ(tasking_count, 0);
    EXPECT_EQ(has_been_idle, 1);
    EXPECT_EQ(shown(s.root), (std::vector<std::string>{"B"}));
    forbid_seen = -1;
    pop_screen_dark();
    EXPECT_EQ(forbid_seen, 1);
    EXPECT_EQ(has_been_idle, 1);
    EXPECT_EQ(shown(s.root), (std::vector<std::string>{"A"}));
    destroy_root_object();
}
