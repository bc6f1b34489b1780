// tests/source/drone/task_test.cpp
#include "source/drone/task.h"

#include <gtest/gtest.h>

#include "source/drone/drone.h"
#include "source/drone/waypoint.h"
#include "tests/support/mission_builder.h"

using namespace skarn;
using test_support::make_task;

namespace {

// The tests work on the linked list of planned tasks and the globals that point into it: head,
// current task, user task and task count. The plain tests build bare tasks with create_task and
// count on an empty list at the start. The tests on this fixture also make drones and routes, for
// which it holds the drone shapes, and check that switching, copying and destroying lists keeps
// tasks, drones and global pointers in agreement.
struct tasks : testing::Test {
    test_support::drone_shapes shapes;
};

} // namespace

TEST(create_task, the_first_of_an_empty_list_becomes_head_and_current)
{
    task_record* a = create_task();
    EXPECT_EQ(first_planned_task, a);
    EXPECT_EQ(current_task, a);
    task_record* b = create_task();
    task_record* c = create_task();
    // Later tasks are appended at the tail and do not move the current pointer.
    EXPECT_EQ(current_task, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(c->previous, b);
    EXPECT_EQ(get_final_task(a), c);
    // Numbers and ids count from 0, so the third task has 2 while the total is 3.
    EXPECT_EQ(c->task_number, 2);
    EXPECT_EQ(c->task_id, 2);
    EXPECT_EQ(c->random_task, 100);
    EXPECT_EQ(number_of_tasks, 3);
}

TEST(destroy_task, moves_current_to_the_successor_or_at_the_tail_the_predecessor)
{
    struct {
        int32_t destroyed, expected;
    } cases[] = {{0, 1}, {1, 2}, {2, 1}};
    for (auto c : cases) {
        task_record* t[3] = {create_task(), create_task(), create_task()};
        current_task = t[c.destroyed];
        // The user pointer is aimed at the same task to show the difference: it becomes null,
        // while the current pointer moves to a neighbour.
        user_task = t[c.destroyed];
        destroy_task(t[c.destroyed], 0);
        EXPECT_EQ(current_task, t[c.expected]) << c.destroyed;
        EXPECT_EQ(user_task, nullptr);
        EXPECT_EQ(first_planned_task, c.destroyed == 0 ? t[1] : t[0]);
        // Destroying the head moves first_planned_task on, which ends the loop. The next case
        // needs the list empty, as it expects its own t[0] or t[1] at the head.
        while (first_planned_task)
            destroy_task(first_planned_task, 0);
        EXPECT_EQ(number_of_tasks, 0);
    }
}

TEST(get_first_non_user_task, skips_a_user_task_at_the_head)
{
    task_record* a = create_task();
    user_task = a;
    EXPECT_EQ(get_first_non_user_task(), nullptr);
    task_record* b = create_task();
    task_record* c = create_task();
    EXPECT_EQ(get_first_non_user_task(), b);
    // With the user's task at the tail, the head is returned again, and the step after b skips c
    // and finds nothing.
    user_task = c;
    EXPECT_EQ(get_first_non_user_task(), a);
    EXPECT_EQ(get_next_non_user_task(b), nullptr);
}

TEST(decrement_reserve_aircraft, borrows_from_a_selected_conditional_task_of_the_same_airfield)
{
    // own starts with no reserve and has to borrow. Each of the next two tasks fails one condition
    // for lending: other_field is selected but on airfield 5, unselected is on airfield 4 but not
    // selected. lender meets both.
    task_record* own = create_task();
    task_record* other_field = create_task();
    task_record* unselected = create_task();
    task_record* lender = create_task();
    for (task_record* t : {own, unselected, lender})
        set_airfield_number(t, 4);
    set_airfield_number(other_field, 5);
    set_conditional_task(other_field, 1, 0, 0);
    set_conditional_select_status(other_field, 1);
    set_task_conditional_wind(unselected, 1);
    set_task_conditional_wind(lender, 1);
    set_conditional_select_status(lender, 1);
    for (task_record* t : {other_field, unselected, lender})
        increment_reserve_aircraft(t);
    EXPECT_EQ(command_aircraft_reserve_total, 3);

    // The return value is the total before the loan, 3, and the total falls to 2. When nobody can
    // lend it is 0 and the total stays.
    EXPECT_EQ(decrement_reserve_aircraft(own), 3);      // the total before
    EXPECT_EQ(lender->reserve_forces, 0);
    EXPECT_EQ(unselected->reserve_forces, 1);
    EXPECT_EQ(other_field->reserve_forces, 1);
    EXPECT_EQ(command_aircraft_reserve_total, 2);
    EXPECT_EQ(decrement_reserve_aircraft(own), 0);      // nobody left to lend
    EXPECT_EQ(command_aircraft_reserve_total, 2);
    // With a reserve of its own the task uses that, and the total goes from 3 back to 2.
    increment_reserve_aircraft(own);
    EXPECT_EQ(decrement_reserve_aircraft(own), 3);
    EXPECT_EQ(own->reserve_forces, 0);
}

TEST(set_intelligence_string, stores_a_copy_and_a_null_text_frees_the_old_one)
{
    task_record* t = create_task();
    char text[] = "Enemy armour near the bridge";
    EXPECT_EQ(set_intelligence_string(t, 3, text), 1);
    // Changing the caller's buffer would show through if the pointer had been stored instead of a
    // copy.
    text[0] = 'X';
    EXPECT_STREQ(get_intelligence_string(t, 3), "Enemy armour near the bridge");
    EXPECT_EQ(set_intelligence_string(t, 3, nullptr), 1);
    EXPECT_EQ(get_intelligence_string(t, 3), nullptr);
    EXPECT_EQ(get_intelligence_string(t, 8), nullptr);
}

TEST_F(tasks, saved_pointers_come_back_after_switching_lists)
{
    task_record* a = make_task(1, 1);
    task_record* b = make_task(1, 5);
    set_command_user_task(b, 1);
    user_task = b;
    current_task = b;
    // The list and the pointers into it are saved separately. The list alone brings back the head
    // and the user's task; the current task b comes back with the pointers.
    save_current_planned_task_to_master_template();
    save_current_task_pointers();

    // Clearing the head starts a second list without destroying the first.
    set_null_first_task();
    task_record* x = make_task(2, 8);
    task_record* y = make_task(1, 1);
    set_command_user_task(y, 1);
    drone_record* d = test_support::make_drone(y);
    test_support::add_route(d, {{1, 0, 0, 0}, {2, 100, 0, 0}});
    save_current_planned_task_to_real_time_tasks();
    // The user's task is found again by its command-user mark and also becomes current, along with
    // its first drone and waypoint, although x is the head.
    set_current_mission_to_real_time_tasks();
    EXPECT_EQ(first_planned_task, x);
    EXPECT_EQ(user_task, y);
    EXPECT_EQ(current_task, y);
    EXPECT_EQ(current_drone, d);
    EXPECT_EQ(current_waypoint, d->first_waypoint);

    set_current_mission_to_master_template();
    // Here the current task is the head, not the b that was current when the list was saved.
    EXPECT_EQ(current_task, a);
    EXPECT_EQ(user_task, b);

    restore_current_task_pointers();
    EXPECT_EQ(first_planned_task, a);
    EXPECT_EQ(current_task, b);
    EXPECT_EQ(user_task, b);
}

TEST_F(tasks, a_copy_with_link_0_is_detached_and_keeps_number_and_id)
{
    task_record* a = make_task(1, 1);
    task_record* b = make_task(2, 8);
    test_support::make_drone(b);
    test_support::make_drone(b);
    set_intelligence_string(b, 0, "Convoy");
    task_record* copy = copy_task(b, 0);
    EXPECT_EQ(copy->previous, nullptr);
    EXPECT_EQ(copy->next, nullptr);
    // The source list is untouched: b is still the tail, although the count rises to 3.
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(get_final_task(a), b);
    EXPECT_EQ(copy->task_number, b->task_number);
    EXPECT_EQ(copy->task_id, b->task_id);
    EXPECT_EQ(number_of_tasks, 3);      // the copy stays counted
    EXPECT_EQ(copy->drone_count, 2);
    ASSERT_NE(copy->first_drone, nullptr);
    // The copy has drones of its own, and they point back to the copy, not to b.
    EXPECT_NE(copy->first_drone, b->first_drone);
    EXPECT_EQ(copy->first_drone->task, copy);
    EXPECT_STREQ(get_intelligence_string(copy, 0), "Convoy");
    EXPECT_NE(get_intelligence_string(copy, 0), get_intelligence_string(b, 0));

    // With link 1 the copy goes to the tail, after b, and not next to its source a.
    task_record* linked = copy_task(a, 1);
    EXPECT_EQ(b->next, linked);
    EXPECT_EQ(linked->previous, b);
}

TEST_F(tasks, destroy_all_tasks_empties_the_list_and_compacts_the_pools)
{
    task_record* t = make_task(1, 1);
    drone_record* d = test_support::make_drone(t);
    test_support::add_route(d, {{1, 0, 0, 0}, {2, 0, 0, 0}});
    make_task(2, 8);
    destroy_all_tasks();
    EXPECT_EQ(first_planned_task, nullptr);
    EXPECT_EQ(current_task, nullptr);
    EXPECT_EQ(number_of_tasks, 0);
    // The drone and waypoint counters must fall to 0 too, not just the task list.
    EXPECT_EQ(last_drone_cntr, 0);
    EXPECT_EQ(last_waypoint, 0);
    EXPECT_EQ(current_waypoint, nullptr);
    EXPECT_EQ(current_drone, nullptr);
}
