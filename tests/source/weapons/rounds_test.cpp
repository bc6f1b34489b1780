// tests/source/weapons/rounds_test.cpp
#include "source/weapons/rounds.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>

#include "library/3dvisual/mobile.h"
#include "library/3dvisual/smoke.h"
#include "library/fx/trails.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "source/avionics/comms.h"
#include "source/calllog.h"
#include "source/controls.h"
#include "source/drone/task.h"
#include "source/gameloop.h"
#include "source/menus/debrief/debrief.h"
#include "source/visual.h"
#include "source/weapons/weapdata.h"
#include "source/weapons/weapons.h"
#include "tests/support/mission_builder.h"
#include "tools/datagen/shapes.h"

using namespace skarn;

namespace {

// The fatal errors must end the child process through an ordinary nonzero exit; a signal does not
// count.
auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };

// The two-step draw written out plainly: the value and where the shared seed ends.
struct reference_draw {
    // The first field is the value drawn, which becomes the owner's new state. The second is x2 in
    // full, which is left behind in random_number_seed.
    uint32_t next;
    uint32_t shared;
};
reference_draw reference(uint32_t seed)
{
    // From seed 1, x1 is 1103527590 and x2 is 2524885223. Their bits 16 to 30 are 16838 and 5758,
    // so next is 16838 * 65536 + 5758 = 1103500926, and shared is x2 with all its 32 bits.
    uint32_t x1 = seed * 1103515245u + 12345u;
    uint32_t x2 = x1 * 1103515245u + 12345u;
    return {(x1 & 0x7FFF0000u) | ((x2 >> 16) & 0x7FFFu), x2};
}

// Tests the round pool and the random draws on bare slots: take() sets a type and nothing else.
// SetUp puts the search index and last_round back so that slots are handed out from 0.
class rounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        initialise_rounds();
        last_round_slot = 0;
        last_round = nullptr;
    }
    void TearDown() override { initialise_rounds(); }
    static weapon_round* take(int32_t type = 7)
    {
        weapon_round* r = create_weapon_round();
        // A freed slot has type 0, so a slot in use is given a type other than 0.
        r->type = type;
        return r;
    }
};

TEST_F(rounds, the_weapons_generator_follows_the_two_step_rule_from_one)
{
    // An arbitrary value, to show that the weapons generator starts from 1 whatever the shared
    // seed held.
    random_number_seed = 12345;
    initialise_weapons();
    uint32_t state = 1;
    for (int32_t i = 0; i < 10; i++) {
        const reference_draw d = reference(state);
        // A draw returns the state as it was and steps it afterwards, so the first value drawn is
        // the starting seed itself. The same holds for the 77 set below.
        EXPECT_EQ(get_weapon_random(), static_cast<int32_t>(state)) << "draw " << i;
        EXPECT_EQ(random_number_seed, d.shared) << "draw " << i;
        state = d.next;
    }
    EXPECT_EQ(get_weapon_random_seed(), static_cast<int32_t>(state));
    set_weapon_random_seed(77);
    EXPECT_EQ(get_weapon_random(), 77);
    EXPECT_EQ(get_weapon_random_seed(), static_cast<int32_t>(reference(77).next));
}

TEST_F(rounds, owner_seeds_come_from_the_shared_seed_and_leave_it_at_x2)
{
    // The damage seed at flight start.
    random_number_seed = 0xDEADBEEFu;
    // Worked out before initialise_weapons runs, because that call moves the shared seed on.
    const reference_draw damage = reference(0xDEADBEEFu);
    initialise_weapons();
    EXPECT_EQ(user_damage_seed, static_cast<int32_t>(damage.next));
    EXPECT_EQ(random_number_seed, damage.shared);
    // A round's start seed from the shared seed, then its own draws.
    random_number_seed = 424242u;
    const reference_draw start = reference(424242u);
    weapon_round* r = take();
    initialise_weapon_round(r, 23, nullptr);
    EXPECT_EQ(r->seed, start.next);
    EXPECT_EQ(random_number_seed, start.shared);
    uint32_t state = start.next;
    for (int32_t i = 0; i < 3; i++) {
        // The round steps from its own seed and then overwrites the shared one with its x2.
        // Planting 99 before each draw proves that nothing is read from it.
        random_number_seed = 99u;    // what the shared seed held does not matter
        EXPECT_EQ(round_random(r), static_cast<int32_t>(state));
        EXPECT_EQ(random_number_seed, reference(state).shared) << "the shared seed moves";
        state = reference(state).next;
        EXPECT_EQ(r->seed, state);
    }
}

TEST_F(rounds, the_pool_holds_1024_rounds_and_one_more_is_fatal)
{
    // The address is compared as well, so the slots must come out in order from 0 with none
    // skipped.
    for (int32_t i = 0; i < max_rounds_in_flight; i++)
        ASSERT_EQ(take(), &rounds_in_flight[i]);
    EXPECT_EQ(number_active_rounds, 1024);
    EXPECT_EQ(max_active_rounds, 1024);
    EXPECT_EXIT(create_weapon_round(), failed, "QL error 0131");
}

TEST_F(rounds, the_search_wraps_from_1023_to_0)
{
    for (int32_t i = 0; i < max_rounds_in_flight; i++)
        take();
    destroy_round(&rounds_in_flight[5]);
    destroy_round(&rounds_in_flight[700]);
    // The last slot taken was 1023: the search goes on past it, round to 0.
    EXPECT_EQ(take(), &rounds_in_flight[5]);
    // The index kept is the slot after the one just taken. The next search therefore starts at 6
    // and finds 700 before it would look at lower slots again.
    EXPECT_EQ(last_round_slot, 6);
    EXPECT_EQ(take(), &rounds_in_flight[700]);
    destroy_round(&rounds_in_flight[3]);
    EXPECT_EQ(take(), &rounds_in_flight[3]) << "behind the last slot, found on the second pass";
    EXPECT_EQ(number_active_rounds, 1024);
}

TEST_F(rounds, destroying_frees_the_slot_lowers_the_count_and_forgets_the_last_round)
{
    weapon_round* a = take(23);
    weapon_round* b = take(24);
    EXPECT_EQ(number_active_rounds, 2);
    // destroy_round must clear last_round when it names the round being freed, or the pointer
    // would be left on a slot that can be handed out again.
    last_round = b;
    destroy_round(b);
    EXPECT_EQ(b->type, 0);
    EXPECT_EQ(number_active_rounds, 1);
    EXPECT_EQ(last_round, nullptr);
    // A second call on the same slot must not lower the count again. The type of 0 left by the
    // first call shows that the slot is free.
    destroy_round(b);
    EXPECT_EQ(number_active_rounds, 1) << "a free slot is left alone";
    last_round = a;
    destroy_round(nullptr);
    EXPECT_EQ(last_round, a);
    EXPECT_EQ(max_active_rounds, 2) << "the highest count stays";
    // A built round that was never launched still counts.
    EXPECT_EQ(a->flags & round_launched, 0);
    EXPECT_EQ(number_active_rounds, 1);
}

TEST_F(rounds, a_round_is_found_by_its_own_instance_only)
{
    const viewpoint at{0, 0, 0, {}};
    weapon_round* r = take(23);
    EXPECT_EQ(round_of_object(&r->instance), r);
    // The viewpoint lies inside the same round, but the match is on the exact address of the
    // instance, so a pointer to another part of a round finds nothing.
    EXPECT_EQ(round_of_object(&r->viewpoint), nullptr);
    EXPECT_EQ(round_of_object(&at), nullptr);
}

} // namespace

// ---- The step of the rounds ------------------------------------------------------------------------

namespace {

constexpr int32_t sector = 1 << 22;
// The largest int32_t stands for 1.0 in fixed point. It fills the diagonal of the orientation
// matrices below, and one / 200 is a time step of a two-hundredth.
constexpr int32_t one = 0x7FFFFFFF;

// A round flying north from the place, built as the constructs build it and launched.
struct flying : testing::Test {
    test_support::drone_shapes shapes;     // the constructs build the rounds' 3D objects

    void SetUp() override
    {
        initialise_maths_library();
        initialise_weapon_data();
        initialise_rounds();
        initialise_mobile_object_map();
        last_round_slot = 0;
        game_clock_time = 5000;
        delta_time = one / 200;     // one tick
        frame_time = 0.005;
        // With a single sub-step per frame, each step is also the last of its frame, and so
        // exhaust flames are drawn unless a test changes this.
        acceleration = 1;
        quick_frame = 0;
        next_free_flame = 0;
        game_visual_config.flags = 0;
        InitTrails();
    }
    void TearDown() override { initialise_rounds(); }
    static weapon_round* launched(int32_t type, int32_t x, int32_t y, int32_t z = 100000)
    {
        // The round as a construct leaves it, at the weapon's speed, without building a shape
        // the library may not hold.
        weapon_round* r = create_weapon_round();
        initialise_weapon_round(r, type, nullptr);
        // Clears what initialise_weapon_round left in the flags, so a launched round carries only
        // what launch_round gives it.
        r->flags = 0;
        // The identity orientation points the nose along +y, so the tests expect movement in y and
        // exhaust at a smaller y.
        r->viewpoint = viewpoint{x, y, z, {one, 0, 0, 0, one, 0, 0, 0, one}};
        r->instance.owner = r;
        r->instance.world = &r->viewpoint;
        r->instance.flags = round_owner_kind;
        r->speed = weapons_data[type].speed;
        launch_round(r);
        return r;
    }
    static int32_t in_list(int32_t sx, int32_t sy)
    {
        // The map is one flat array of list heads, indexed by x sector times map_sectors plus y
        // sector. The count follows the next links from the head.
        int32_t n = 0;
        for (object_3d_instance* o = mobile_object_map[sx * map_sectors + sy]; o; o = o->next)
            n++;
        return n;
    }
};

} // namespace

TEST_F(flying, launched_rounds_fly_straight_and_move_in_the_map_and_built_ones_wait)
{
    // The gun round flies by its own law, its launch velocity along the nose.
    weapon_round* r = launched(21, 10 * sector, 11 * sector - 10);
    r->speed = 200 * 1000;
    r->velocity[1] = r->speed;
    // launched() does not put the round in the map, so it is linked here for the test to see it
    // change lists.
    place_round_object(r);
    ASSERT_EQ(in_list(10, 10), 1);
    viewpoint at{3000, 4000, 500, {one, 0, 0, 0, one, 0, 0, 0, one}};
    weapon_round* waiting = construct_simple_weapon(21, &at, nullptr, 0, nullptr);
    waiting->speed = 200 * 1000;
    update_rounds();
    EXPECT_EQ(r->previous_position[0], 10 * sector);
    EXPECT_EQ(r->previous_position[1], 11 * sector - 10);
    EXPECT_EQ(r->viewpoint.x, 10 * sector) << "straight along its forward axis";
    const int32_t step = r->viewpoint.y - r->previous_position[1];
    const int32_t climb = r->viewpoint.z - r->previous_position[2];
    EXPECT_GT(step, 10);
    // The distance flown comes from the approximate range helper applied to this step's movement.
    // The x part is 0 because the round flew straight along y.
    EXPECT_EQ(r->distance_travelled, get_approx_3d_range(0, step, climb));
    EXPECT_EQ(in_list(10, 10), 0) << "relinked into the sector it flew into";
    EXPECT_EQ(in_list(10, 11), 1);
    const int32_t flown = r->distance_travelled;
    update_rounds();
    EXPECT_GT(r->distance_travelled, flown);
    EXPECT_EQ(waiting->viewpoint.y, 4000) << "a round built but not launched is not moved";
    EXPECT_EQ(waiting->distance_travelled, 0);
    EXPECT_EQ(number_active_rounds, 2);
    // Its flight time over (the GUN's 356 ticks), it ends and leaves the map.
    game_clock_time += 357;
    update_rounds();
    EXPECT_EQ(r->type, 0);
    EXPECT_EQ(in_list(10, 11), 0);
    EXPECT_EQ(number_active_rounds, 1);
    destroy_round(waiting);
    EXPECT_EQ(number_active_rounds, 0);
    update_rounds();
}

TEST_F(flying, a_ballistic_round_waits_for_its_impact_time_and_has_no_object)
{
    const vec3d aim{20 * sector, 20 * sector, 0};
    // Without this the shell could land off the aim point and the logged coordinates could not be
    // predicted. SetUp loads the weapon data before each test.
    weapons_data[58].spread = 0;    // the shell lands on its aim point
    weapon_round* shell = construct_balistic_weapon(58, &aim, nullptr);
    launch_round(shell);
    // Replaces the flight time worked out for the shell, so the update now comes ten ticks early
    // and the next one exactly on time. The round has to end on that tick itself.
    shell->words.balistic.impact_time = game_clock_time + 10;
    clear_call_log();
    update_rounds();
    EXPECT_EQ(shell->type, 58);
    game_clock_time += 10;
    update_rounds();
    EXPECT_EQ(shell->type, 0);
    EXPECT_EQ(number_active_rounds, 0);
    // The shell's explosion, then what the blast itself does.
    ASSERT_GE(call_log_count(), 1);
    // The aim point is 20 sectors in x and y, and 20 * 4194304 = 83886080.
    EXPECT_STREQ(call_log_entry(0), "damage_anything_in_range weapon 58 at 83886080 83886080 0");
}

TEST_F(flying, an_unknown_round_class_is_fatal)
{
    launched(21, 10 * sector, 10 * sector);
    // The class is changed inside the child process, so the table of the test program keeps its
    // value. The parentheses keep the comma expression together as one macro argument.
    EXPECT_EXIT((weapons_data[21].round_class = 7, update_rounds()), failed,
                "Trying to update unknown class of weapon round.");
}

// ---- 3D objects of the rounds ----------------------------------------------------------------------

namespace {

// Adds rounds with a constructed 3D object to the flying fixture, so that the tests can follow
// both the map links and the memory when a round ends.
struct round_objects : flying {
    test_support::drone_shapes shapes;
    // A round with a 3D object of its own, placed in the map.
    weapon_round* built(int32_t type, int32_t x, int32_t y)
    {
        weapon_round* r = launched(type, x, y);
        construct_3d_object(datagen::carrier_shape, &r->instance, &r->viewpoint, nullptr);
        // Owner and kind are written after the construct call, and the kind is ORed in so that
        // flags the call has set are kept.
        r->instance.owner = r;
        r->instance.flags |= round_owner_kind;
        place_round_object(r);
        return r;
    }
};

} // namespace

TEST_F(round_objects, an_ended_round_leaves_the_map_and_frees_its_object)
{
    weapon_round* r = built(23, 10 * sector, 10 * sector);
    weapon_round* s = built(24, 10 * sector + 50, 10 * sector);
    ASSERT_NE(r->instance.allocation, nullptr);
    ASSERT_EQ(in_list(10, 10), 2);
    destroy_round(r);
    EXPECT_EQ(in_list(10, 10), 1);
    // New objects go in at the head of a sector's list, so s stood before r. Removing r has to
    // leave s as the head with nothing behind it.
    EXPECT_EQ(mobile_object_map[10 * map_sectors + 10], &s->instance);
    destroy_round(s);
    EXPECT_EQ(in_list(10, 10), 0);
    // LeakSanitizer checks that both trees were freed.
}

TEST_F(round_objects, a_new_flight_destructs_the_rounds_left_by_the_last_without_notices)
{
    weapon_round* r = built(23, 10 * sector, 10 * sector);
    built(24, 12 * sector, 10 * sector);
    last_round = r;
    game_clock_time = 0;
    initialise_rounds();
    EXPECT_EQ(last_round, nullptr);
    EXPECT_EQ(number_active_rounds, 0);
    EXPECT_EQ(r->type, 0);
    EXPECT_EQ(in_list(10, 10), 0);
    EXPECT_EQ(in_list(12, 10), 0);
    // When the map was emptied first, the round's old links are left alone: the objects now in
    // that sector keep their list.
    weapon_round* again = built(23, 10 * sector, 10 * sector);
    initialise_mobile_object_map();
    viewpoint there{10 * sector, 10 * sector, 0, {}};
    object_3d_instance other{}, third{};
    other.world = third.world = &there;
    place_mobile_object(&third);
    place_mobile_object(&other);
    // Plants a stale link to the head of the new list. If initialise_rounds unlinked this round,
    // it would write null over other.next and drop third from the list.
    again->instance.previous = &other;
    again->instance.next = nullptr;
    initialise_rounds();
    EXPECT_EQ(in_list(10, 10), 2);
    EXPECT_EQ(other.next, &third);
    // Both objects are local variables, so they have to leave the global map before the function
    // returns.
    remove_mobile_object(&other);
    remove_mobile_object(&third);
}

// ---- Exhaust flames ----------------------------------------------------------------------------------

TEST_F(flying, flames_shrink_over_the_first_400_ticks)
{
    // Radius and length fall in a straight line to half over 400 ticks. At 200 the radius is 256 -
    // 128 * 200 / 400 = 192. At 399 the length is 5120 - 2560 * 399 / 400 = 2566.4, cut to 2566.
    // The elapsed count stops advancing at 400.
    struct {
        int32_t elapsed, size, length, elapsed_after;
    } cases[] = {{0, 256, 5120, 1}, {200, 192, 3840, 201}, {399, 128, 2566, 400}, {400, 128, 2560, 400},
                 {800, 128, 2560, 800}};
    for (auto c : cases) {
        weapon_round* r = launched(23, 10 * sector, 10 * sector);
        r->elapsed = c.elapsed;
        // The buffer index is put back so that the flame of each case is found in entry 0.
        next_free_flame = 0;
        add_exhaust_flame(r);
        ASSERT_EQ(next_free_flame, 1) << c.elapsed;
        const flame_record& f = flame_buffer[0];
        EXPECT_EQ(f.radius, c.size) << c.elapsed;
        EXPECT_EQ(f.start[1] - f.end[1], c.length) << c.elapsed;
        EXPECT_EQ(r->elapsed, c.elapsed_after) << c.elapsed;
        destroy_round(r);
    }
}

TEST_F(flying, flames_attach_aft_by_the_rounds_shape)
{
    struct {
        int32_t shape, distance;
    } shapes[] = {{9, 1216},    {138, 640},   {230, 656},   {1164, 656},  {1074, 1504}, {1110, 1056},
                  {1112, 1056}, {1115, 1744}, {1467, 1840}, {1697, 1600}, {1703, 1152}, {5, 1152}};
    for (auto c : shapes) {
        // The distance is chosen by the shape number in the weapon's data, so one weapon type can
        // run through all the rows by changing that entry.
        weapons_data[23].object = c.shape;
        weapon_round* r = launched(23, 10 * sector, 10 * sector);
        next_free_flame = 0;
        add_exhaust_flame(r);
        ASSERT_EQ(next_free_flame, 1);
        // Only y differs from the round's position: the offset lies along the nose axis, with no
        // part sideways or in height.
        EXPECT_EQ(flame_buffer[0].start[0], 10 * sector) << c.shape;
        EXPECT_EQ(flame_buffer[0].start[1], 10 * sector - c.distance) << c.shape;
        EXPECT_EQ(flame_buffer[0].start[2], 100000) << c.shape;
        destroy_round(r);
    }
}

TEST_F(flying, only_the_last_sub_step_of_an_accelerated_frame_draws_the_flame)
{
    weapon_round* r = launched(23, 10 * sector, 10 * sector);
    acceleration = 4;
    // The global itself is the loop variable, because add_exhaust_flame compares it with
    // acceleration. With 4 sub-steps, number 3 is the last.
    for (quick_frame = 0; quick_frame < 4; quick_frame++) {
        add_exhaust_flame(r);
        EXPECT_EQ(next_free_flame, quick_frame == 3 ? 1 : 0) << quick_frame;
    }
    EXPECT_EQ(r->elapsed, 4) << "the flame ages every sub-step";
}

TEST_F(flying, the_dummy_types_show_a_flame_of_size_0_at_the_round)
{
    // These types take a path of their own: start and end coincide at the round, with no offset
    // aft, and the elapsed count does not advance.
    for (int32_t type : {92, 110, 126}) {
        weapon_round* r = launched(type, 10 * sector, 10 * sector);
        next_free_flame = 0;
        add_exhaust_flame(r);
        ASSERT_EQ(next_free_flame, 1) << type;
        EXPECT_EQ(flame_buffer[0].radius, 0);
        EXPECT_EQ(flame_buffer[0].start[1], 10 * sector);
        EXPECT_EQ(flame_buffer[0].end[1], 10 * sector);
        EXPECT_EQ(r->elapsed, 0);
        destroy_round(r);
    }
}

TEST_F(flying, a_surface_to_air_missile_leaves_one_smoke_trail_when_trails_are_on)
{
    weapon_round* sam = launched(62, 10 * sector, 10 * sector);
    weapon_round* aam = launched(23, 11 * sector, 10 * sector);
    add_exhaust_flame(sam);
    EXPECT_EQ(sam->trail, -1) << "trails off";
    game_visual_config.flags = visual_missile_trails;
    // Three calls must add three points to one trail. The index kept in sam->trail is what lets
    // later calls find it again.
    for (int32_t i = 0; i < 3; i++) {
        add_exhaust_flame(sam);
        add_exhaust_flame(aam);
    }
    ASSERT_EQ(sam->trail, 0);
    EXPECT_EQ(trails[0].count, 3);
    // The trail begins at the exhaust point, 1152 units aft of the round, and not at its centre.
    EXPECT_EQ(trails[0].points[0][1], 10 * sector - 1152);
    EXPECT_EQ(trail_ptr[1], nullptr) << "one trail only";
    EXPECT_EQ(aam->trail, -1);
    // Ending the round lets its trail die.
    destroy_round(sam);
    // The trail outlives its round: it is marked as dying and is not removed at once.
    EXPECT_EQ(trails[0].dying, 1);
}

TEST_F(flying, motors_and_surface_to_air_missiles_make_flames_in_the_step)
{
    // The anti-armour bomblet (50) makes no exhaust flame, only its four thrusters once it has
    // stopped horizontally.
    struct {
        int32_t type;
        bool motor;
        int32_t flames;
    } cases[] = {{23, true, 1}, {23, false, 0}, {62, false, 1}, {43, true, 0}, {50, true, 4}, {21, false, 0}};
    for (auto c : cases) {
        weapon_round* r = launched(c.type, 10 * sector, 10 * sector);
        // The flag is forced on or off after launch, so the case does not depend on what
        // launch_round set. The cast narrows the int result to the flag byte.
        r->flags = static_cast<uint8_t>(c.motor ? r->flags | round_motor_burning : r->flags & ~round_motor_burning);
        next_free_flame = 0;
        update_rounds();
        EXPECT_EQ(next_free_flame, c.flames) << c.type << (c.motor ? " motor" : "");
        destroy_round(r);
    }
}

// ---- Mine laying -----------------------------------------------------------------------------------

namespace {

// Gives the player a route of four waypoints in which the second and fourth have type 17, the
// mine-laying kind. The tests drop mines near them and read the counters, the letters and the
// comms panel message.
struct mine_laying : testing::Test {
    test_support::drone_shapes shapes;
    drone_record* player = nullptr;
    waypoint_record* first = nullptr;

    void SetUp() override
    {
        initialise_rounds();
        task_record* task = test_support::make_task(1, 1);
        player = test_support::make_drone(task, 225);
        // The mine code goes through the route of the user's task, so this task has to be made the
        // user's.
        set_user_task(task);
        first = test_support::add_route(player, {{1, 0, 0, 0},
                                                 {17, 10 * sector, 10 * sector, 0},
                                                 {2, 12 * sector, 10 * sector, 0},
                                                 {17, 14 * sector, 10 * sector, 0}});
        first->next->letter = 'B';
        first->next->next->next->letter = 'D';
        forces_type = 0;
    }
    void TearDown() override { initialise_rounds(); }
    waypoint_record* mine_lay(int32_t n) { return n == 0 ? first->next : first->next->next->next; }
    // A mine needs a type and a horizontal position here; the test expects no more of it. The
    // slots are released by initialise_rounds in TearDown.
    static weapon_round* mine_at(int32_t x, int32_t y)
    {
        weapon_round* r = create_weapon_round();
        r->type = 20;
        r->viewpoint.x = x;
        r->viewpoint.y = y;
        return r;
    }
};

} // namespace

TEST_F(mine_laying, the_mine_lay_waypoints_are_counted_at_flight_start)
{
    // Leftovers of an earlier flight are planted so that init_mine_waypoints has something to
    // clear. An empty letter entry holds the character '0', not a zero byte.
    num_successful_minelay_waypoints = 3;
    list_of_mine_lay_waypoint_letters[5] = 'X';
    init_mine_waypoints();
    EXPECT_EQ(num_mine_lay_waypoints, 2);
    EXPECT_EQ(num_successful_minelay_waypoints, 0);
    for (char c : list_of_mine_lay_waypoint_letters)
        ASSERT_EQ(c, '0');
    EXPECT_EQ(mine_lay_waypoint_done(mine_lay(0)), 0);
}

TEST_F(mine_laying, good_mines_once_inside_the_reach_of_the_level_else_off_target)
{
    // The limits fit 1260000 - 84000 * level: 840000 at level 5 and 336000 at level 11. The limit
    // itself is already off target, and the sign of the offset does not matter.
    struct {
        int32_t level, offset;
        bool good;
    } cases[] = {{0, 1259999, true}, {0, 1260000, false}, {5, 839999, true}, {5, 840000, false},
                 {11, 335999, true}, {11, 336000, false}, {0, -1259999, true}};
    for (auto c : cases) {
        // A waypoint already laid ignores further mines, so each case starts with none laid.
        init_mine_waypoints();
        forces_type = c.level;
        const int32_t before = comms_panel_messages;
        scan_for_mine_lay_success(mine_at(10 * sector + c.offset, 10 * sector));
        EXPECT_EQ(comms_panel_messages, before + 1) << c.level << " " << c.offset;
        EXPECT_STREQ(last_comms_panel_message, c.good ? "GOOD MINES  " : "OFF TARGET  ") << c.level << " " << c.offset;
        EXPECT_EQ(last_comms_panel_priority, 1);
        EXPECT_EQ(last_comms_panel_life, 200);
        EXPECT_EQ(num_successful_minelay_waypoints, c.good ? 1 : 0);
        EXPECT_EQ(mine_lay_waypoint_done(mine_lay(0)), c.good ? 1 : 0);
        // The second mine-laying waypoint is four sectors away, far outside the reach, and must
        // stay unlaid.
        EXPECT_EQ(mine_lay_waypoint_done(mine_lay(1)), 0);
    }
    // A second mine on a laid waypoint says nothing; the other waypoint is laid in turn.
    init_mine_waypoints();
    forces_type = 0;
    scan_for_mine_lay_success(mine_at(10 * sector, 10 * sector));
    const int32_t said = comms_panel_messages;
    scan_for_mine_lay_success(mine_at(10 * sector + 1000, 10 * sector));
    EXPECT_EQ(comms_panel_messages, said);
    EXPECT_EQ(num_successful_minelay_waypoints, 1);
    // The nearer waypoint is now laid, and the scan has to reach past it to the one at 14 sectors.
    scan_for_mine_lay_success(mine_at(14 * sector, 10 * sector + 1000));
    EXPECT_EQ(num_successful_minelay_waypoints, 2);
    // Letters are stored in the order in which the waypoints were laid, and the first unused entry
    // still holds '0'.
    EXPECT_EQ(list_of_mine_lay_waypoint_letters[0], 'B');
    EXPECT_EQ(list_of_mine_lay_waypoint_letters[1], 'D');
    EXPECT_EQ(list_of_mine_lay_waypoint_letters[2], '0');
    // A new flight marks them not laid.
    init_mine_waypoints();
    EXPECT_EQ(mine_lay_waypoint_done(mine_lay(1)), 0);
}
