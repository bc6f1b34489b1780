// tests/source/drone/drone_test.cpp
#include "source/drone/drone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/maths/random.h"
#include "library/system/timer.h"
#include "source/avionics/viewmode.h"
#include "source/avionics/cameras.h"
#include "source/controls.h"
#include "source/drone/carrier_deck.h"
#include "source/gameloop.h"
#include "source/drone/formation.h"
#include "source/drone/task.h"
#include "source/menus/maps/map.h"
#include "source/menus/missions/missions.h"
#include "source/drone/waypoint.h"
#include "tests/support/mission_builder.h"
#include "tools/datagen/shapes.h"

using namespace skarn;
using test_support::make_drone;
using test_support::make_task;

namespace {

// Tests the life of drone records: taking them from a fixed pool, linking them into tasks and
// formations, copying them and destroying them, along with the state that hangs on them, such as
// kill flags, attention, landing gear, cameras and carrier decks. Most tests build a task first,
// then drones in it, change one thing and read the records directly. Much of the state is global,
// among it formations, debug_drone, view_mode and the airfield tasks, so a test sets what it
// depends on before it acts. Fatal errors are checked with EXPECT_EXIT, which runs the call in a
// child process and leaves the records of the test untouched.
struct drones : testing::Test {
    // Built and torn down with each test, because gtest makes a new fixture object every time.
    test_support::drone_shapes shapes;
};

// Copies the list into a vector of pointers, in list order. The pointers stay readable after the
// members are destroyed, because the records live in the static pool; the formation test relies on
// this.
std::vector<drone_record*> members_of(drone_record* leader)
{
    std::vector<drone_record*> list;
    for (drone_record* m = leader->first_member; m; m = m->next)
        list.push_back(m);
    return list;
}

} // namespace

TEST(drone_pool, the_12001st_drone_is_fatal_and_a_freed_entry_is_taken_next)
{
    // Counts on an empty pool, which is filled from the first entry upwards.
    for (int32_t i = 0; i < max_drones; i++)
        ASSERT_EQ(allocate_drone(), &drone_data[i]);
    // The text is a regular expression, so the brackets of the message are escaped. The size in it
    // is computed from the array and follows any change of the record.
    std::string text = "Allocate Drone - too many drones used \\(MAX 12000 \\(" +
                       std::to_string(sizeof(drone_data) / 1024) + "k\\)\\)";
    // The exit happens in the child process, so the pool of this process is still exactly full
    // afterwards.
    EXPECT_EXIT(allocate_drone(), testing::ExitedWithCode(255), text);
    // With one hole in a full pool, the next allocation has a single possible answer, wherever its
    // search begins.
    free_drone(&drone_data[4711]);
    EXPECT_EQ(allocate_drone(), &drone_data[4711]);
    EXPECT_EQ(drone_data[4711].in_use, 1);
    int32_t size = 0;
    EXPECT_EQ(count_drones_used(&size), max_drones);
    EXPECT_EQ(size, max_drones);
}

TEST_F(drones, are_built_as_the_set_up_shape_owned_by_their_record)
{
    task_record* task = make_task(1, 1);
    drone_record* d = create_drone(task);
    EXPECT_EQ(d->object.shape, datagen::drone_setup_shape);
    EXPECT_EQ(d->object.world, &d->position);
    EXPECT_EQ(d->object.owner, d);
    EXPECT_EQ(d->own_handle.type, target_kind_mobile_object);
    EXPECT_EQ(d->own_handle.object, &d->object);
    EXPECT_EQ(d->own_target.drone, d);
    EXPECT_EQ(get_drone_side(d), 1);
    // The mask covers three bits of the flags, and only the drone kind may be set among them.
    EXPECT_EQ(d->object.flags & 0x1C0u, instance_drone_object);
    EXPECT_EQ(d->driver, -1);
    EXPECT_EQ(d->drone_class, 2);
    EXPECT_EQ(d->random_drone, 100);
    EXPECT_EQ(d->carrier_index, 255);
    EXPECT_EQ(d->wing_tip_trails[0], -1);
    EXPECT_EQ(d->current_weapon_slot, 255);
    EXPECT_TRUE(d->flags & drone_flag_en_route);
    // The counts are read before the create at the end of the test, which would raise them to 2.
    EXPECT_EQ(task->drone_count, 1);
    EXPECT_EQ(task->live_count, 1);
    // The number goes up by one from drone to drone, so two created in a row get neighbouring
    // numbers.
    EXPECT_EQ(create_drone(task)->command_drone_id_number, d->command_drone_id_number + 1);
}

TEST_F(drones, destroying_the_current_drone_makes_its_neighbour_current)
{
    struct {
        int32_t destroyed, expected;
    } cases[] = {{0, 1}, {1, 2}, {2, 1}};
    // The next drone takes over, or the previous one if the last was destroyed: of three, 0 hands
    // over to 1, 1 to 2, and 2 back to 1.
    for (auto c : cases) {
        task_record* task = make_task(1, 1);
        drone_record* d[3] = {create_drone(task), create_drone(task), create_drone(task)};
        set_current_drone(d[c.destroyed]);
        destroy_drone(d[c.destroyed], 0);
        EXPECT_EQ(current_drone, d[c.expected]) << "destroyed " << c.destroyed;
        EXPECT_EQ(current_task, task);
        EXPECT_EQ(task->drone_count, 2);
        // Each round needs a task of exactly three drones, so the two survivors go with their
        // task.
        destroy_task(task, 0);
    }
}

TEST_F(drones, a_destroyed_debug_drone_hands_over_to_the_first_drone_of_the_first_task)
{
    task_record* first = make_task(1, 1);
    drone_record* a = create_drone(first);
    drone_record* b = create_drone(first);
    task_record* second = make_task(2, 8);
    drone_record* c = create_drone(second);
    EXPECT_EQ(debug_drone, c);      // every new drone while nothing is watched
    destroy_drone(c, 0);
    // a rather than b, the neighbour in creation order: the choice goes to the head of the first
    // task, not to the most recent drone.
    EXPECT_EQ(debug_drone, a);
    // The first drone itself hands over to the one after it.
    destroy_drone(a, 0);
    EXPECT_EQ(debug_drone, b);
    EXPECT_EQ(first->first_drone, b);
    EXPECT_EQ(b->previous, nullptr);
}

TEST_F(drones, a_changed_formation_destroys_the_old_members_first)
{
    // Static because formations stores the address, which outlives this test. Entry 0 describes
    // the leader itself, so a formation of four creates three members.
    static formation_record four{4, {{0, 0, 0, 1}, {256, 0, 0, 1422}, {512, 0, 0, 1424}, {768, 0, 0, 1435}}};
    static formation_record two{2, {{0, 0, 0, 1423}, {0, 256, 0, 1228}}};
    formations[5] = &four;
    formations[6] = &two;
    task_record* task = make_task(1, 8);
    // Takes number 0 in the task, so that the leader gets 1 and the member numbers below show
    // their dependence on it.
    create_drone(task);
    drone_record* leader = create_drone(task);      // number 1 in its task
    ASSERT_EQ(leader->number_in_task, 1);

    set_drone_formation_type(leader, 5);
    std::vector<drone_record*> m = members_of(leader);
    ASSERT_EQ(m.size(), 3u);
    // The leader gives up its set-up shape for that of entry 0.
    EXPECT_EQ(leader->object.shape, 1);
    for (size_t k = 0; k < m.size(); k++) {
        // Members are listed from the last entry to the first: k = 0 is entry 3 with shape 1435, k
        // = 2 is entry 1 with shape 1422.
        EXPECT_EQ(m[k]->object.shape, four.members[four.count - 1 - static_cast<int32_t>(k)].shape) << k;
        // For leader 1 the numbers start at 1 x 100 + 101 = 201 for entry 1, so the list reads
        // 203, 202, 201.
        EXPECT_EQ(m[k]->number_in_task, 201 + 2 - static_cast<int32_t>(k)) << k;   // leader x 100 + 101 up
        EXPECT_EQ(m[k]->task, task);
    }
    int32_t used = count_drones_used(nullptr);

    set_drone_formation_type(leader, 6);
    // Three members go and one comes, a net change of two.
    EXPECT_EQ(count_drones_used(nullptr), used - 2);
    // All three old records must be free, which also means that the new member was placed in a
    // different entry of the pool.
    for (drone_record* old : m)
        EXPECT_EQ(old->in_use, 0);
    m = members_of(leader);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]->object.shape, 1228);
    EXPECT_EQ(m[0]->number_in_task, 201);
    EXPECT_EQ(leader->object.shape, 1423);

    // Type 0 means no formation: the members are removed and none are created.
    set_drone_formation_type(leader, 0);
    EXPECT_EQ(leader->first_member, nullptr);
    EXPECT_EQ(leader->formation_type, 0);
}

TEST_F(drones, kill_flags_start_outstanding_for_enemies_and_reach_every_member)
{
    static formation_record three{3, {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}}};
    formations[7] = &three;
    drone_record* friendly = create_drone(make_task(1, 1));
    EXPECT_FALSE(get_drone_kill_outstanding(friendly));
    drone_record* enemy = create_drone(make_task(2, 8));
    EXPECT_TRUE(get_drone_kill_outstanding(enemy));

    set_drone_formation_type(friendly, 7);
    using setter = void (*)(drone_record*);
    using getter = int32_t (*)(const drone_record*);
    // Pairs each setter with its getter so that all three flags go through the same check on the
    // leader and on both members.
    struct {
        setter set;
        getter get;
    } flags[] = {{set_drone_kill_failure, get_drone_kill_failure},
                 {set_drone_kill_success, get_drone_kill_success},
                 {set_drone_kill_outstanding, get_drone_kill_outstanding}};
    for (auto f : flags) {
        f.set(friendly);
        EXPECT_TRUE(f.get(friendly));
        for (drone_record* m : members_of(friendly))
            EXPECT_TRUE(f.get(m));
    }
    // Not a kill flag, but it must spread through the formation in the same way.
    set_drone_laser_designated(friendly, 1);
    for (drone_record* m : members_of(friendly))
        EXPECT_TRUE(m->flags & drone_flag_laser_designated);
}

TEST_F(drones, attention_levels_follow_the_task_type_and_the_enemy_forces_level)
{
    struct {
        int32_t side, type, expected;
    } cases[] = {
        {1, 0, 0},          {1, 3, 9461760},  {1, 6, 13516800}, {1, 7, 5406720},
        {1, 15, 13516800},  {1, 25, 5406720}, {1, 22, 0},       {2, 3, 9461760},
        {2, 15, 13516800},  {2, 7, 5406720},
    };
    // Set before any drone is created, because the level is already worked out when create_drone
    // returns. At 9, both sides get the same value for the same task type: 9461760 for type 3.
    forces_type = 9;
    for (auto c : cases) {
        drone_record* d = create_drone(make_task(c.side, c.type));
        EXPECT_EQ(d->attention_level, c.expected) << "side " << c.side << " type " << c.type;
    }
    // The drone's own type overrides its task's.
    drone_record* d = create_drone(make_task(1, 0));
    // Task type 0 alone gives level 0. Setting the drone's own type must work the level out again
    // at once, since nothing else is called before the check.
    set_drone_task_type(d, 6);
    EXPECT_EQ(d->attention_level, 13516800);
}

TEST_F(drones, attention_for_the_end_task_type_is_fatal)
{
    task_record* task = make_task(1, 1);
    drone_record* d = create_drone(task);
    d->number_in_task = 4;
    // Changed only after the drone exists, so that the exit comes from the explicit call below and
    // not from the creation.
    task->task_type = 26;
    EXPECT_EXIT(initialise_drone_attention_level(d), testing::ExitedWithCode(255),
                "Can't set attention level for unknown task type \\( type num was 26  dr = 4 \\)");
}

TEST_F(drones, landing_gear_swaps_lists_at_the_gear_speed_and_height)
{
    drone_record* carrier = make_drone(make_task(1, 23));
    // Cases come in pairs, at a limit and one above it. The speed limit is 77760 for class 2 and
    // 25920 for class 3; the height limit is 23040, or 40960 on a carrier waypoint. The last case,
    // 23041 over a carrier, shows that the higher limit replaces the usual one.
    struct {
        int32_t drone_class, speed, z;
        bool over_carrier_waypoint;
        bool gear_down;
    } cases[] = {
        {2, 77760, 1000, false, true},   {2, 77761, 1000, false, false}, {3, 25920, 0, false, true},
        {3, 25921, 0, false, false},     {2, 0, 23040, false, true},     {2, 0, 23041, false, false},
        {2, 0, 40960, true, true},       {2, 0, 40961, true, false},     {2, 0, 23041, true, true},
    };
    for (auto c : cases) {
        task_record* task = make_task(1, 1);
        drone_record* d = make_drone(task, datagen::drone_setup_shape);
        d->drone_class = c.drone_class;
        if (c.over_carrier_waypoint)
            test_support::add_carrier_waypoint(d, waypoint_carrier_approach, carrier);
        else
            test_support::add_route(d, {{waypoint_turning, 0, 0, 0}});
        // The height limit depends on the current waypoint, and adding a route does not stand in
        // for choosing one here.
        d->current_waypoint = d->first_waypoint;
        ASSERT_TRUE(d->flags & drone_flag_gear_down);
        // Up first, so that every case checks a swap into its own state.
        d->speed = 1 << 30;
        operate_drone_landing_gear(d);
        ASSERT_FALSE(d->flags & drone_flag_gear_down);
        EXPECT_EQ(d->object.sub_objects[0]->shape, 1435);
        EXPECT_EQ(d->object.sub_objects[1]->shape, 1423);
        // Down again at zero speed and height. A case that expects the gear up must therefore swap
        // the lists itself, and one that expects it down must leave them alone.
        d->speed = 0;
        d->position.z = 0;
        operate_drone_landing_gear(d);
        d->speed = c.speed;
        d->position.z = c.z;
        operate_drone_landing_gear(d);
        bool down = (d->flags & drone_flag_gear_down) != 0;
        EXPECT_EQ(down, c.gear_down) << c.drone_class << " " << c.speed << " " << c.z;
        EXPECT_EQ(d->object.sub_objects[0]->shape, c.gear_down ? 1422 : 1435);
        EXPECT_EQ(d->object.sub_objects[1]->shape, c.gear_down ? 1424 : 1423);
        // Swapping the sub-object list must not disturb the link from the object to the drone's
        // position.
        EXPECT_EQ(d->object.world, &d->position);
    }
}

TEST(get_drone_random, steps_the_shared_generator_twice_and_returns_the_negated_seed)
{
    // The seeds include both ends of the signed range, where negation could overflow; the unsigned
    // 0u - s wraps instead, so 0x80000000 returns itself.
    for (uint32_t s : {0u, 1u, 12345u, 0x7FFFFFFFu, 0x80000000u, 0xDEADBEEFu}) {
        drone_record d{};
        d.random_seed = static_cast<int32_t>(s);
        uint32_t a = s * 1103515245u + 12345u, b = a * 1103515245u + 12345u;
        EXPECT_EQ(get_drone_random(&d), static_cast<int32_t>(0u - s)) << s;
        // The new seed joins two steps: bits 16 to 30 of the first and, below them, the same bits
        // of the second. For seed 0 the first step is 12345, which adds nothing, and the second is
        // 3554416254, so the drone's seed becomes 21468.
        EXPECT_EQ(static_cast<uint32_t>(d.random_seed), (a & 0x7FFF0000u) | ((b >> 16) & 0x7FFFu)) << s;
        // The shared generator is left at the full result of the second step, so each call also
        // changes what other users of it draw next.
        EXPECT_EQ(random_number_seed, b) << s;
    }
}

TEST_F(drones, camera_cycling_with_only_the_player_stays_on_the_player)
{
    game_loop_active = 1;
    drone_record* player = create_drone(make_task(1, 1));
    user_drone = player;
    view_mode = 2;
    // Two calls, so that staying put is checked both when the camera first reaches the player and
    // when it is already there.
    EXPECT_EQ(set_next_drone_view(2), 1);
    EXPECT_EQ(camera_drone, player);
    EXPECT_EQ(set_next_drone_view(2), 1);
    EXPECT_EQ(camera_drone, player);
    EXPECT_EQ(drone_camera_subject, &player->object);
}

TEST_F(drones, camera_cycling_walks_members_skips_the_unshown_and_wraps)
{
    game_loop_active = 1;
    static formation_record three{3, {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}}};
    formations[9] = &three;
    task_record* first = make_task(1, 1);
    drone_record* player = create_drone(first);
    drone_record* vehicle = create_drone(first);
    drone_record* store = create_drone(first);
    drone_record* train = create_drone(first);
    drone_record* wreck = create_drone(first);
    drone_record* hidden = create_drone(first);
    drone_record* waiting = create_drone(first);
    drone_record* leader = create_drone(first);
    drone_record* other = create_drone(make_task(2, 8));
    // From here to the start time, each of six drones gets one reason to be skipped: class 4, 6 or
    // 8, destroyed, not drawable, or not started yet.
    vehicle->drone_class = 4;
    store->drone_class = 6;
    train->drone_class = 8;
    wreck->object.flags |= instance_destroyed;
    hidden->object.flags &= ~instance_drawable;
    waiting->start_time = game_clock_time + 1000;
    set_drone_formation_type(leader, 9);
    // The only drone with a route, which is what lets it become debug_drone when the camera
    // reaches it.
    test_support::add_route(other, {{waypoint_departure, 0, 0, 0}});
    std::vector<drone_record*> m = members_of(leader);
    ASSERT_EQ(m.size(), 2u);

    user_drone = player;
    debug_drone = nullptr;
    EXPECT_EQ(set_next_drone_view(2), 1);
    EXPECT_EQ(camera_drone, player);        // not in the drone view: stays
    view_mode = 2;
    // Starting from the player, the walk visits the leader, its members in list order and then the
    // next task. The player comes round again after the last task, and the sixth step shows that
    // the cycle repeats.
    drone_record* expected[] = {leader, m[0], m[1], other, player, leader};
    for (drone_record* e : expected) {
        set_next_drone_view(2);
        EXPECT_EQ(camera_drone, e) << e->number_in_task;
    }
    EXPECT_EQ(debug_drone, other);          // the one with a route and a current waypoint
    // Without a player's drone the call does nothing and reports 0.
    user_drone = nullptr;
    EXPECT_EQ(set_next_drone_view(2), 0);
}

TEST_F(drones, copies_keep_formation_route_kill_flags_and_command_data)
{
    static formation_record two{2, {{0, 0, 0, 1}, {0, 0, 0, 1422}}};
    formations[10] = &two;
    task_record* task = make_task(2, 8);
    drone_record* d = make_drone(task);
    d->id_number = 77;
    set_drone_formation_type(d, 10);
    set_drone_kill_success(d);
    // The last argument is the one get_cloaking_z returns; four different values would reveal a
    // mix-up.
    set_drone_cloaking(d, 1, 2, 3, 4);
    set_drone_task_type(d, 9);
    test_support::list_own_target_record(d, 5);
    test_support::add_route(d, {{1, 10, 20, 30, 0}, {2, 40, 50, 60, 100}});
    set_drone_start_waypoint(d, 1);

    task_record* other = make_task(2, 8);
    drone_record* c = copy_drone(d, other);
    EXPECT_EQ(c->task, other);
    EXPECT_EQ(c->id_number, 77);
    EXPECT_EQ(c->formation_type, 10);
    // The copy has members of its own, made from the same formation, not a link to those of the
    // source.
    ASSERT_NE(c->first_member, nullptr);
    EXPECT_EQ(c->first_member->object.shape, 1422);
    EXPECT_TRUE(get_drone_kill_success(c));
    EXPECT_EQ(get_cloaking_z(c), 4);
    EXPECT_EQ(c->drone_task_type, 9);
    EXPECT_EQ(get_drone_start_waypoint(c), 1);
    ASSERT_EQ(c->waypoint_count, 2);
    // The waypoints must be new records whose drone and previous links point into the copy. A
    // shared route would be altered for both drones by a change to either.
    ASSERT_NE(c->first_waypoint, d->first_waypoint);
    EXPECT_EQ(c->first_waypoint->drone, c);
    EXPECT_EQ(c->first_waypoint->next->y, 50);
    EXPECT_EQ(c->first_waypoint->next->previous, c->first_waypoint);
    // The copy's own record follows the source's in the same list.
    EXPECT_EQ(get_first_target_record(2, 5), &d->own_target);
    EXPECT_EQ(d->own_target.next, &c->own_target);
    EXPECT_EQ(c->own_target.drone, c);
}

namespace {

// Searches the object and everything below it, depth first, and stops at the first match. A null
// instance counts as not found, which matters because lists may contain empty slots.
bool tree_holds(const object_3d_instance* i, int32_t shape)
{
    if (!i)
        return false;
    if (i->shape == shape)
        return true;
    // The number of sub-objects is held in the low bits of flags, so it must be masked out before
    // use.
    int32_t n = static_cast<int32_t>(i->flags & instance_sub_object_count_mask);
    for (int32_t k = 0; k < n && i->sub_objects; k++)
        if (tree_holds(i->sub_objects[k], shape))
            return true;
    return false;
}

} // namespace

TEST_F(drones, the_player_type_takes_the_marking_of_its_airfield_squadron)
{
    task_record* t[5] = {make_task(1, 1), make_task(1, 1), make_task(1, 1), make_task(1, 1), make_task(1, 1)};
    // Tasks 1 to 3 match a slot and give markings 2072 to 2074. Task 0 is the first slot itself
    // and task 4 is in none, so both give 248. The last case repeats task 2 with the first slot
    // empty, which gives 248 as well.
    struct {
        bool first_set;
        int32_t task, marking;
    } cases[] = {{true, 2, 2073}, {true, 1, 2072}, {true, 3, 2074}, {true, 0, 248}, {true, 4, 248}, {false, 2, 248}};
    for (auto c : cases) {
        // The slots are read while the drone is built, so they must be filled before make_drone.
        player_airfield_task_id[0] = c.first_set ? t[0] : nullptr;
        for (int32_t i = 1; i < 4; i++)
            player_airfield_task_id[i] = t[i];
        drone_record* d = make_drone(t[c.task], datagen::wingman_shape);
        // The class decides which gear speed limit applies further down.
        d->drone_class = 2;
        // Two fixed parts, then gear down {2065, 2064}, two empty slots and the marking, then the
        // two outer wings.
        ASSERT_EQ(d->object.flags & instance_sub_object_count_mask, 9u);
        EXPECT_EQ(d->object.sub_objects[0]->shape, datagen::wingman_part_shape);
        EXPECT_EQ(d->object.sub_objects[2]->shape, 2065);
        EXPECT_EQ(d->object.sub_objects[3]->shape, 2064);
        EXPECT_EQ(d->object.sub_objects[4], nullptr);
        EXPECT_EQ(d->object.sub_objects[5], nullptr);
        EXPECT_EQ(d->object.sub_objects[6]->shape, c.marking) << c.task;
        EXPECT_TRUE(tree_holds(&d->object, c.marking));
        // Gear up keeps the marking.
        d->speed = 100000;
        operate_drone_landing_gear(d);
        EXPECT_EQ(d->object.sub_objects[2]->shape, 2063);
        EXPECT_EQ(d->object.sub_objects[3], nullptr);
        EXPECT_EQ(d->object.sub_objects[6]->shape, c.marking);
    }
}

TEST_F(drones, an_aircraft_destroyed_while_a_carrier_mission_loads_needs_its_carrier)
{
    drone_record* carrier = make_drone(make_task(1, 23));
    carrier->id_number = 12;
    // Done before the carrier is created and the aircraft is placed on its deck.
    initialise_boundary_zone_reference_arrays();
    create_aircraft_carrier(carrier);
    task_record* task = make_task(1, 1);
    drone_record* aircraft = make_drone(task);
    test_support::add_carrier_waypoint(aircraft, waypoint_carrier_takeoff, carrier);
    ASSERT_EQ(update_aircraft_on_aircraft_carrier(aircraft, 12), 0);
    drone_record* stray = make_drone(task);
    test_support::add_route(stray, {{waypoint_carrier_takeoff, 0, 0, 0}});
    // No carrier has this number; whether that matters depends on whether destroy_drone looks it
    // up.
    stray->first_waypoint->carrier_id = 99;
    // Stays set through all three destroys below.
    carrier_loading_flag = 1;
    // The second argument asks for the carrier to be dealt with too. Carrier 12 exists, so the
    // aircraft is removed and its deck node is released.
    destroy_drone(aircraft, 1);
    EXPECT_EQ(task->first_drone, stray);
    EXPECT_EQ(carrier_mission_carrier_data[0].first, nullptr);  // its deck node went with it
    destroy_drone(stray, 0);            // without the carrier flag nothing is looked up
    drone_record* lost = make_drone(task);
    test_support::add_route(lost, {{waypoint_carrier_landing, 0, 0, 0}});
    lost->first_waypoint->carrier_id = 99;
    // Same unknown carrier as for the stray, but with the carrier flag, so the failed lookup is
    // fatal.
    EXPECT_EXIT(destroy_drone(lost, 1), testing::ExitedWithCode(255), "Unable to find carrier for this aircraft");
}
