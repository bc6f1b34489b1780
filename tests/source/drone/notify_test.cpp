// tests/source/drone/notify_test.cpp
#include "source/drone/notify.h"

#include <gtest/gtest.h>

#include <cstring>

#include "library/3dvisual/terrain.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "tests/support/mission_builder.h"

using namespace skarn;
using test_support::make_drone;
using test_support::make_task;

namespace {

// Counts the log entries equal to the name since the log was last cleared, by adding the result of
// each comparison as 0 or 1.
int32_t calls(const char* name)
{
    int32_t n = 0;
    for (int32_t i = 0; i < call_log_count(); i++)
        n += std::strcmp(call_log_entry(i), name) == 0;
    return n;
}

// GoogleTest builds a new fixture for each test, so the drone shapes are set up afresh before any
// drone is made.
struct notify_lists : testing::Test {
    test_support::drone_shapes shapes;
};

TEST_F(notify_lists, a_fifth_listener_is_refused_and_changes_nothing)
{
    drone_record* owner = make_drone(make_task(1, 1));
    drone_record* l[5];
    for (int32_t i = 0; i < 5; i++) {
        l[i] = make_drone(owner->task);
        // A type other than the 3 passed below, so that a refused insertion can be seen to leave
        // it alone.
        l[i]->notify_type = 5;
    }
    for (int32_t i = 0; i < 4; i++)
        EXPECT_EQ(insert_drone_into_notify_list(l[i], owner, 3), 1);
    // The list has four places and all are taken, so the call returns 0 before it touches the
    // listener.
    EXPECT_EQ(insert_drone_into_notify_list(l[4], owner, 3), 0);
    EXPECT_EQ(l[4]->notify_type, 5);
    for (int32_t i = 0; i < 4; i++)
        EXPECT_EQ(owner->notify_list[i], l[i]);
    // A freed entry is taken by the next listener; a listener not in the list is not removed.
    EXPECT_EQ(remove_drone_from_notify_list(l[4], owner), 0);
    // Removal leaves a hole at index 1 and does not move the later entries up. The next insertion
    // fills that hole, and the listener takes the type passed with it.
    EXPECT_EQ(remove_drone_from_notify_list(l[1], owner), 1);
    EXPECT_EQ(insert_drone_into_notify_list(l[4], owner, 2), 1);
    EXPECT_EQ(owner->notify_list[1], l[4]);
    EXPECT_EQ(l[4]->notify_type, 2);
}

TEST(notify_delivery, by_the_listener_type_door_open_listeners_and_event_9)
{
    // A listener hears the event equal to its own type. Type 1 also hears 2 and 4, but not 3 or 6,
    // and event 9 reaches listeners of other types as well, as types 0 and 5 show.
    struct {
        int32_t type, event, delivered;
    } cases[] = {
        {3, 3, 1}, {3, 4, 0}, {1, 4, 1}, {1, 2, 1}, {1, 1, 1}, {1, 3, 0}, {1, 6, 0},
        {2, 2, 1}, {6, 6, 1}, {6, 3, 0}, {0, 9, 1}, {5, 9, 1}, {7, 3, 0}, {0, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(notify_is_delivered(c.type, c.event), c.delivered) << c.type << " " << c.event;
}

TEST_F(notify_lists, a_landing_boards_the_humans_waiting_for_it)
{
    drone_record* owner = make_drone(make_task(1, 1));
    drone_record* door = make_drone(owner->task);
    drone_record* landed = make_drone(owner->task);
    drone_record* both = make_drone(owner->task);
    drone_record* truck = make_drone(owner->task);
    // Class 9 marks the three that can board. The truck has class 3 but waits with the same type
    // as landed, so an event that reaches one reaches the other, and a count of 1 shows that they
    // do not both board.
    door->drone_class = landed->drone_class = both->drone_class = 9;
    truck->drone_class = 3;
    insert_drone_into_notify_list(door, owner, notify_door_open);
    insert_drone_into_notify_list(landed, owner, notify_landed);
    insert_drone_into_notify_list(both, owner, notify_doors_and_landed);
    insert_drone_into_notify_list(truck, owner, notify_landed);
    struct {
        // Only events 3 and 7 board anyone, one listener each. Events 2 and 4 reach door listeners
        // without boarding them, and event 9 is delivered to everyone here but boards nobody.
        int32_t event, boardings;
    } cases[] = {{4, 0}, {2, 0}, {3, 1}, {7, 1}, {6, 0}, {5, 0}, {9, 0}};
    for (const auto& c : cases) {
        // Cleared for each event, so the count does not include boardings from the one before.
        clear_call_log();
        notify_drone_list(owner, c.event);
        EXPECT_EQ(calls("human_board_or_disembark_now"), c.boardings) << c.event;
    }
}

TEST_F(notify_lists, setup_pairs_cargo_and_onboard_types)
{
    drone_record* heli = make_drone(make_task(1, 1));
    drone_record* truck = make_drone(make_task(1, 1));
    // Carriers and passengers are matched by number alone: cargo_type 2 collects the drones with
    // onboard_type 2, and 5 collects those with 5, although they all have different tasks.
    heli->cargo_type = 2;
    truck->cargo_type = 5;
    drone_record* team[3];
    // The reference to the array element stores the new drone in team as well as setting its
    // fields.
    for (drone_record*& t : team) {
        t = make_drone(make_task(1, 1));
        t->onboard_type = 2;
        t->notify_type = notify_landed;
    }
    drone_record* gun = make_drone(make_task(1, 1));
    gun->onboard_type = 5;
    gun->notify_type = notify_door_open;
    drone_record* other = make_drone(make_task(1, 1));
    other->onboard_type = 3;
    setup_drone_notify_lists();
    int32_t listed = 0;
    // The places are counted without assuming the order in which the three were inserted.
    for (drone_record* l : heli->notify_list)
        if (l) {
            listed++;
            EXPECT_EQ(l->onboard_type, 2);
            EXPECT_EQ(l->notify_type, notify_landed);
        }
    EXPECT_EQ(listed, 3);
    EXPECT_EQ(truck->notify_list[0], gun);
    EXPECT_EQ(truck->notify_list[1], nullptr);
    // The pairing must pass on the type each listener already had, since that decides which event
    // it will hear.
    EXPECT_EQ(gun->notify_type, notify_door_open);
    for (drone_record* l : other->notify_list)
        EXPECT_EQ(l, nullptr);
}

TEST(notify_dead_carrier, sets_its_soldiers_down_and_lists_them_with_the_player)
{
    visual_initialisation_record record{};
    test_support::load_island(&record);
    // The carrier hangs at height 40000 above this point, so a soldier left at the carrier's
    // height would differ from one set on the ground.
    int32_t x = (30 << 22) + (4 << 18), y = (31 << 22) + (4 << 18);
    drone_record* carrier = make_drone(make_task(1, 1), 0, x, y, 40000);
    // The player's drone must exist before the notification, because the survivors are moved on to
    // its list.
    user_drone = make_drone(make_task(1, 1));
    drone_record* aboard = make_drone(carrier->task, 0, 0, 0, 0);
    drone_record* walking = make_drone(carrier->task, 0, x + 9000, y, 0);
    drone_record* truck = make_drone(carrier->task, 0, 77, 77, 0);
    aboard->drone_class = walking->drone_class = 9;
    truck->drone_class = 3;
    // One soldier is still aboard with no place in the world, the other is already placed 9000
    // units away. Both must end at the carrier's x and y, on the terrain.
    aboard->flags |= drone_flag_not_placed;
    for (drone_record* d : {aboard, walking, truck})
        insert_drone_into_notify_list(d, carrier, notify_dead);
    notify_drone_list(carrier, notify_dead);
    int32_t ground = get_terrain_elevation(x, y);
    for (drone_record* d : {aboard, walking}) {
        EXPECT_EQ(d->position.x, x);
        EXPECT_EQ(d->position.y, y);
        EXPECT_EQ(d->position.z, ground);
        EXPECT_FALSE(d->flags & drone_flag_not_placed);
        // They now wait for a landing by the player, which lets the player pick them up.
        EXPECT_EQ(d->notify_type, notify_landed);
    }
    EXPECT_EQ(user_drone->notify_list[0], aboard);
    EXPECT_EQ(user_drone->notify_list[1], walking);
    EXPECT_EQ(user_drone->notify_list[2], nullptr);
    // The truck hears the same event, but it is not of class 9, so its position and type stay as
    // they were and it takes no place in the player's list.
    EXPECT_EQ(truck->position.x, 77);
    EXPECT_EQ(truck->notify_type, notify_dead);
    // user_drone is global and would otherwise still point to this test's drone in later tests.
    user_drone = nullptr;
}

} // namespace
