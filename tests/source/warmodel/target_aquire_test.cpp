// tests/source/warmodel/target_aquire_test.cpp
#include "source/warmodel/target_aquire.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <utility>

#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/maths/random.h"
#include "library/system/timer.h"
#include "source/avionics/threat.h"
#include "source/calllog.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameplay/gameplay.h"
#include "source/warmodel/cap.h"
#include "source/warmodel/warmodel.h"
#include "source/weapons/weapons.h"
#include "tests/support/mission_builder.h"
#include "tests/support/war_model_grid.h"
#include "tools/datagen/shapes.h"

using namespace skarn;
using test_support::add_route;
using test_support::make_drone;
using test_support::make_task;

namespace {

// World units along one side of a square map sector. It is a power of two, so shifting a
// coordinate right by 22 gives its sector index. For example middle(20) is 85,983,232, which
// shifts back to 20. In int32_t the largest sector index that fits is 511.
constexpr int32_t sector = 1 << 22;
// World units to a foot, so the default height of 1000 * ft is 256,000 units and a sector is
// 16,384 ft wide.
constexpr int32_t ft = 256;
// The clock every test starts at. It is well above zero, so a reaction time of 0 already lies in
// the past and expected times can be written as offsets from it.
constexpr int32_t now = 100000;
constexpr int32_t gun = 21;             // 4,000 ft, at aircraft
constexpr int32_t bomb = 66;            // free fall
constexpr int32_t radar_missile = 24;
constexpr int32_t infrared_missile = 23;
constexpr int32_t launcher_shape = 231;
constexpr int32_t radar_shape = 46;

// The middle of a sector.
constexpr int32_t middle(int32_t s) { return s * sector + sector / 2; }

// Counts the log entries that begin with the name. Searching backwards from position 0 can match
// only at the start of an entry, so text after the name does not matter and a name in the middle
// of an entry is not counted. The result covers what was logged since the last clear_call_log.
int32_t calls_of(const char* name)
{
    int32_t n = 0;
    for (int32_t i = 0; i < call_log_count(); i++)
        n += std::string(call_log_entry(i)).rfind(name, 0) == 0;
    return n;
}

// Fixture that sets up the globals the acquisition code works on: the drone headers, the grid, the
// sector table, the clock, the player's target and the player's drone. Tests build drones with
// shooter or drone, adjust them with arm, face and leg, call one acquisition or lock function and
// then read back the target, flags and reaction time. The helpers overwrite what earlier calls
// set, so a later arm or leg replaces the defaults shooter gave.
struct target_aquire : testing::Test {
    test_support::drone_shapes shapes;

    void SetUp() override
    {
        // The order of the globals does not end with one test: they outlive the fixture, so each
        // one a test may have changed is put back here before the next test creates its drones.
        initialise_drone_headers();
        test_support::start_war_model_grid();
        std::memset(gameplay_data, 0, sizeof(gameplay_data));
        game_clock_time = now;
        current_target = target_handle{};
        user_drone = nullptr;
        clear_call_log();
    }

    // A drone of a task of its own at the position, facing +y, in the grid.
    static drone_record* drone(int32_t side, int32_t type, int32_t cls, int32_t x, int32_t y, int32_t z = 1000 * ft,
                               int32_t shape = 0)
    {
        // Each call makes a new task, so two drones share a task only when a test calls
        // create_drone on an existing one. Placing the object in the grid comes last, once its
        // position is set.
        drone_record* d = make_drone(make_task(side, type), shape, x, y, z);
        d->drone_class = cls;
        face(d, 0, 1);
        place_mobile_object(&d->object);
        return d;
    }

    // Its direction of travel: the signs of the forward row.
    static void face(drone_record* d, int32_t fx, int32_t fy)
    {
        // Just the signs matter to the tests, so a diagonal heading is written with two full
        // components and the row is not scaled to unit length.
        d->position.matrix[3] = fx * 0x40000000;
        d->position.matrix[4] = fy * 0x40000000;
    }

    // An allied aircraft with a gun flying north on a leg through its position (without a leg it
    // sees nothing near its path), attention in world units.
    static drone_record* shooter(int32_t type, int32_t x, int32_t y, int32_t attention = 1000000, int32_t cls = 2)
    {
        // A reaction time of 0 lets the first acquisition go ahead at once, as the clock is
        // already past it. The leg runs two sectors to each side of the drone, so a target
        // directly north or south within that distance has no offset from the path.
        drone_record* d = drone(1, type, cls, x, y);
        arm(d, gun);
        d->attention_level = attention;
        d->reaction_time = 0;
        leg(d, x, y - 2 * sector, y + 2 * sector);
        return d;
    }

    static void arm(drone_record* d, int32_t slot0, int32_t slot1 = 0, int32_t load1 = 10)
    {
        // Both weapon kinds are flagged whatever the slots hold, so a test that needs an unarmed
        // drone has to clear drone_flag_armed itself. In each slot the first value is the load and
        // the last the weapon number. Slot 0 gets a load of 100, while slot 1 stays empty unless a
        // weapon is given for it.
        d->flags |= drone_flag_armed | drone_flag_has_air_weapons | drone_flag_has_ground_weapons;
        d->weapon_slots[0] = {100, 0, slot0};
        d->weapon_slots[1] = {slot1 ? load1 : 0, 0, slot1};
    }

    // A leg from (x, y0) to (x, y1) as the drone's previous and current waypoints, the current one
    // of the type, and a next one beyond when asked.
    static void leg(drone_record* d, int32_t x, int32_t y0, int32_t y1, int32_t type = 2, bool next = false)
    {
        // The waypoints take the drone's own height, which makes the leg level with it. Calling
        // this again adds a second leg and moves both waypoint pointers to it, and that is how
        // tests replace the leg shooter made.
        waypoint_record* first = add_route(d, {{2, x, y0, d->position.z}, {type, x, y1, d->position.z}});
        if (next)
            add_route(d, {{2, x + sector, y1, d->position.z}});
        d->previous_waypoint = first;
        d->current_waypoint = first->next;
    }

    // A building's box on its own half-way between the two: it hides each from the other.
    static constexpr int32_t blocker_slots = 8;
    object_3d_instance blockers[blocker_slots]{};
    viewpoint blocker_places[blocker_slots]{};
    int32_t blockers_used = 0;
    // The box is placed in the grid by address, and its position is reached through a second
    // pointer. Both therefore live in fixed arrays of the fixture, not on this function's stack,
    // and TearDown takes them out of the grid again before the fixture is destroyed.
    void block_sight(const drone_record* from, const drone_record* to)
    {
        // A failed assertion returns from this helper alone. The calling test carries on without
        // the blocker, so its later expectations may fail as well.
        ASSERT_LT(blockers_used, blocker_slots);
        viewpoint& at = blocker_places[blockers_used];
        // Each coordinate is halved before adding, so the sum cannot overflow even when both are
        // above 2^30. The price is a rounding error of at most one unit.
        at.x = from->position.x / 2 + to->position.x / 2;
        at.y = from->position.y / 2 + to->position.y / 2;
        at.z = from->position.z / 2 + to->position.z / 2;
        object_3d_instance& b = blockers[blockers_used++];
        b.shape = datagen::box_shape;
        b.world = &at;
        place_mobile_object(&b);
    }
    void TearDown() override
    {
        for (int32_t i = 0; i < blockers_used; i++)
            remove_mobile_object(&blockers[i]);
    }
};

// ---- Geometry ------------------------------------------------------------------------------------

TEST_F(target_aquire, a_target_is_behind_only_against_the_travel_on_both_axes)
{
    drone_record* d = drone(1, 1, 2, middle(20), middle(20));
    // An axis counts against the travel when the signs of heading and offset differ, with zero
    // taken as positive, and both axes must do so. Heading (-1, -1) with offset (0, 0) differs on
    // both and is behind. Heading (0, 1) with offset (0, -1000) differs on y but agrees on x, so
    // it is not.
    struct {
        int32_t fx, fy, dx, dy;
        bool behind;
    } cases[] = {
        {0, 1, 0, -1000, false},    // a zero direction or offset counts as positive
        {1, 1, -1000, -1000, true},  {1, 1, -1000, 1000, false}, {1, 1, 1000, -1000, false},
        {-1, -1, 1000, 1000, true},  {-1, -1, 0, 0, true},       {-1, 1, 1000, -1000, true},
        {0, -1, -1, 1000, true},     {0, 0, -1, -1, true},
    };
    for (auto c : cases) {
        face(d, c.fx, c.fy);
        target_handle t{};
        t.type = target_kind_fixed_point;
        t.position[0] = d->position.x + c.dx;
        t.position[1] = d->position.y + c.dy;
        EXPECT_EQ(target_behind_drone(d, &t), c.behind) << c.fx << " " << c.fy << " / " << c.dx << " " << c.dy;
    }
}

TEST_F(target_aquire, proximity_to_the_flight_path_uses_the_leg_then_the_next_leg_then_the_waypoint)
{
    const int32_t x = middle(20), y = middle(20);
    drone_record* d = drone(1, 1, 2, x, y);
    target_handle t{};
    t.type = target_kind_fixed_point;
    // The point is given the drone's height so that the expected distances follow from the
    // horizontal offsets alone.
    t.position[2] = d->position.z;
    auto at = [&](int32_t px, int32_t py) {
        t.position[0] = px;
        t.position[1] = py;
        return target_proximity_to_flight_path(d, &t);
    };
    // The largest int32_t stands for having no path to measure from. As a distance it fails any
    // comparison with an attention level, so such a drone finds nothing near its path.
    EXPECT_EQ(at(x, y), 0x7FFFFFFF) << "no route";
    leg(d, x, y - 1000000, y + 1000000, 2, true);
    // The leg runs straight north through x, so a point level with its middle and 300,000 to the
    // east is that far from it. The tolerance of one per cent allows for an approximate distance.
    EXPECT_NEAR(at(x + 300000, y), 300000, 3000);
    // Beyond the leg: the next leg runs east from the current waypoint.
    EXPECT_NEAR(at(x + 500000, y + 1400000), 400000, 4000);
    // Beyond both: the horizontal range to the current waypoint.
    const int32_t beyond = at(x - 600000, y + 1800000);
    // The point is 800,000 north of the current waypoint and 600,000 west of it, so it lies past
    // the end of the first leg and before the start of the next. The exact range would be
    // 1,000,000, but the result is compared with the approximate range function, so the two must
    // use the same approximation.
    EXPECT_EQ(beyond, get_approx_2d_range(-600000, 800000));
    // The current waypoint and the next leg are still there. Without a previous waypoint there is
    // no leg to start from, and the answer is the same as with no route.
    d->previous_waypoint = nullptr;
    EXPECT_EQ(at(x + 300000, y), 0x7FFFFFFF) << "no previous waypoint";
}

// ---- Aircraft ------------------------------------------------------------------------------------

TEST_F(target_aquire, basic_takes_an_aircraft_near_its_path_in_sight_and_helicopters_only_helicopters)
{
    // Class 1 is the helicopter here. A class 2 searcher takes either class, while a class 1
    // searcher takes only class 1. The target is 900,000 east in every case, so moving the leg
    // changes the distance to the path without changing the distance to the drone.
    struct {
        int32_t path_x;             // the leg's offset from the searcher
        int32_t sight;
        int32_t searcher_class, target_class;
        bool taken;
    } cases[] = {
        {0, 1, 2, 2, true},
        {-200000, 1, 2, 2, false},      // 1,100,000 from the path, attention 1,000,000
        {0, 0, 2, 2, false},
        {0, 1, 1, 2, false},
        {0, 1, 1, 1, true},
        {0, 1, 2, 1, true},
    };
    int32_t s = 4;
    for (auto c : cases) {
        // A sector of its own for each case: nothing else is in reach.
        s += 2;
        drone_record* d = shooter(1, middle(s), middle(12), 1000000, c.searcher_class);
        // Replaces the leg made by shooter, which passes through the drone itself.
        leg(d, middle(s) + c.path_x, middle(12) - 2000000, middle(12) + 2000000);
        // Both flags start set so that either outcome shows: taking a target has to clear the
        // retreat and leave the attack, and rejecting one has to clear the attack.
        d->flags |= drone_flag_attacking | drone_flag_retreat;
        drone_record* t = drone(2, 1, c.target_class, middle(s) + 900000, middle(12));
        if (!c.sight)
            block_sight(d, t);
        basic_aircraft_aquire_target(d);
        if (c.taken) {
            EXPECT_EQ(d->target, &t->own_handle) << s;
            EXPECT_TRUE(d->flags & drone_flag_attacking);
            EXPECT_FALSE(d->flags & drone_flag_retreat);
            // The next search is put off by 12,000 ticks plus a varying part below 2,000, so the
            // test checks a window and not one value.
            EXPECT_GE(d->reaction_time, now + 12000);
            EXPECT_LT(d->reaction_time, now + 14000);
        } else {
            EXPECT_EQ(d->target, nullptr) << s;
            // The attack flag is checked for class 2 searchers alone. For a rejecting helicopter
            // only the missing target is asserted.
            if (c.searcher_class == 2) {
                EXPECT_FALSE(d->flags & drone_flag_attacking) << "a rejected target clears the attack";
            }
        }
    }
}

TEST_F(target_aquire, task_types_choose_the_rule)
{
    // The same enemy aircraft, 600,000 units ahead on the path, is offered to each task type, so
    // the type alone decides the outcome. Types 22, 4 and 5 leave it.
    struct {
        int32_t type;
        bool takes_aircraft;
    } cases[] = {{1, true}, {2, true}, {3, true}, {6, true}, {25, true}, {7, true}, {15, true},
                 {22, false}, {4, false}, {5, false}};
    int32_t s = 2;
    for (auto c : cases) {
        s += 2;
        drone_record* d = shooter(c.type, middle(s), middle(30));
        // The system is initialised after this, because it can number only aircraft that already
        // exist. The patrol type 15 is the one case here that is set up with it.
        drone_record* t = drone(2, 1, 2, middle(s), middle(30) + 600000);
        if (c.type == 15)
            initialise_CAP_system();            // numbers the patrol aircraft, as the flight does
        air_drone_aquire_target(d);
        EXPECT_EQ(d->target == &t->own_handle, c.takes_aircraft) << c.type;
    }
}

TEST_F(target_aquire, unknown_task_types_are_fatal)
{
    for (int32_t type : {0, 10, 23}) {
        // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run and
        // the loop goes on to the next type. The message is matched as a regular expression, which
        // is why its parentheses are escaped.
        drone_record* d = shooter(type, middle(40), middle(40));
        d->number_in_task = 3;
        const std::string text = "Can't aquire target for air drone with unknown task type  \\(task num = " +
                                 std::to_string(type) + ",  dr = 3\\)";
        EXPECT_EXIT(air_drone_aquire_target(d), testing::ExitedWithCode(255), text) << type;
    }
}

TEST_F(target_aquire, a_fighter_re_acquires_only_after_its_re_acquisition_time)
{
    drone_record* d = shooter(1, middle(20), middle(20));
    drone_record* t = drone(2, 1, 2, middle(20), middle(20) + 600000);
    // The time is inclusive: the search is refused at 12,499 ticks after the start and goes ahead
    // at exactly 12,500. The same drone is used throughout, so the refused calls must also leave
    // its reaction time alone.
    d->reaction_time = now + 12500;
    for (int32_t tick : {now, now + 12000, now + 12499}) {
        game_clock_time = tick;
        air_drone_aquire_target(d);
        EXPECT_EQ(d->target, nullptr) << tick;
    }
    game_clock_time = now + 12500;
    air_drone_aquire_target(d);
    EXPECT_EQ(d->target, &t->own_handle);
}

TEST_F(target_aquire, a_new_target_is_announced_or_dropped_without_a_weapon)
{
    // Unarmed: the target found is let go again.
    drone_record* unarmed = shooter(1, middle(10), middle(10));
    // Slot 0 still holds a gun with a load of 100. The cleared flag alone is enough for the target
    // to be dropped.
    unarmed->flags &= ~drone_flag_armed;
    drone(2, 1, 2, middle(10), middle(10) + 600000);
    air_drone_aquire_target(unarmed);
    EXPECT_EQ(unarmed->target, nullptr);

    // Armed: the target's drone takes its attacker, the gun waits the acquire time, and the
    // player hears that he is tracked.
    drone_record* d = shooter(1, middle(14), middle(10));
    drone_record* player = drone(2, 1, 2, middle(14), middle(10) + 600000);
    user_drone = player;
    clear_call_log();
    // SetUp does not reset this counter, so the test compares it with its value just before the
    // call.
    const int32_t reports = tracking_reports;
    air_drone_aquire_target(d);
    ASSERT_EQ(d->target, &player->own_handle);
    EXPECT_GT(d->weapon_slots[0].next_fire_time, now);
    EXPECT_EQ(tracking_reports, reports + 1);
    EXPECT_EQ(last_tracking_report, &d->own_handle);
    EXPECT_EQ(calls_of("play_random_radio_sample"), 0) << "an air target is not called out";

    drone_record* other = shooter(1, middle(18), middle(10));
    drone_record* victim = drone(2, 1, 2, middle(18), middle(10) + 600000);
    // Unlike the player's aircraft above, this one is armed and given a reach of 1,000,000 units,
    // more than the 600,000 between the two, so it can answer its attacker.
    arm(victim, gun);
    victim->weapon_ranges[range_air_max] = 1000000;
    air_drone_aquire_target(other);
    EXPECT_EQ(victim->target, &other->own_handle) << "told it is targeted, it takes its attacker";
}

TEST_F(target_aquire, the_players_wingman_calls_out_a_ground_target)
{
    const int32_t x = middle(20), y = middle(20);
    drone_record* d = shooter(5, x, y);
    arm(d, gun, 42);
    leg(d, x, y - 2000000, y + 1000000, waypoint_target);
    // Created in the searcher's own task, which makes the two drones of one flight once user_drone
    // points at it. The ground target lies halfway along the leg to the target waypoint, so the
    // searcher finds it and the radio call is logged once.
    drone_record* player = create_drone(d->task);
    user_drone = player;
    drone(2, 1, 3, x, y + 500000);
    clear_call_log();
    air_drone_aquire_target(d);
    ASSERT_NE(d->target, nullptr);
    EXPECT_EQ(calls_of("play_random_radio_sample"), 1);
}

TEST_F(target_aquire, shape_453_out_of_bombs_turns_to_strike_operations)
{
    // An own type of 0 means the drone follows its task, so running out of bombs changes the task:
    // own 0 and task 13 become 0 and 5. A drone with its own type changes just that: own 13 in a
    // task of type 1 becomes 5 and the task keeps 1. With four bombs left nothing changes.
    struct {
        int32_t own_type, task_type, bomb_load;
        int32_t own_after, task_after;
        bool bombs_gone;
    } cases[] = {
        {0, 13, 0, 0, 5, true},         // the whole task changes
        {13, 1, 0, 5, 1, true},         // only the drone
        {0, 13, 4, 0, 13, false},
        {0, 14, 0, 0, 5, true},
        {0, 18, 0, 0, 5, false},        // a laser bomber does not mark its bombs gone
    };
    int32_t s = 2;
    for (auto c : cases) {
        s += 2;
        // No enemy and no route are set up, so what the test sees is the change of type and not
        // the result of a search.
        drone_record* d = drone(1, c.task_type, 2, middle(s), middle(40), 1000 * ft, wingman_shape);
        d->drone_task_type = c.own_type;
        arm(d, gun, bomb, c.bomb_load);
        air_drone_aquire_target(d);
        EXPECT_EQ(d->drone_task_type, c.own_after) << s;
        EXPECT_EQ(d->task->task_type, c.task_after) << s;
        EXPECT_EQ((d->flags & drone_flag_bombs_gone) != 0, c.bombs_gone) << s;
    }
}

TEST_F(target_aquire, a_bomber_without_bombs_fights_as_a_fighter)
{
    drone_record* d = shooter(13, middle(20), middle(20));
    // Slot 1 still names the bomb but has a load of 0, so it is the load that counts as being
    // without bombs.
    arm(d, gun, bomb, 0);
    // The temporary array lives until the end of this statement, so the pointer is valid for the
    // duration of the call.
    target_handle* point = designate_fixed_point_target(std::array<int32_t, 3>{middle(20), middle(21), 0}.data());
    d->target = point;
    drone_record* t = drone(2, 1, 2, middle(20), middle(20) + 600000);
    strategic_bomber_aquire_target(d);
    // The handle goes back to type none, so the fixed point was released and not just forgotten by
    // the drone. Compare the approach home in the lock test, which leaves the handle as it was.
    EXPECT_EQ(point->type, target_kind_none) << "its ground target is let go";
    EXPECT_EQ(d->target, &t->own_handle);
}

TEST_F(target_aquire, a_strategic_bomber_takes_a_fixed_point_at_its_target_waypoint)
{
    const int32_t x = middle(20), y = middle(20);
    drone_record* d = shooter(13, x, y);
    arm(d, gun, bomb);
    // The leg is set 100,000 to the east of the drone, so the expected position can come only from
    // the waypoint and not from the bomber's own place.
    leg(d, x + 100000, y - 2000000, y + 3000000, waypoint_target);
    strategic_bomber_aquire_target(d);
    ASSERT_NE(d->target, nullptr);
    EXPECT_EQ(d->target->type, target_kind_fixed_point);
    EXPECT_EQ(d->target->position[0], x + 100000);
    EXPECT_EQ(d->target->position[1], y + 3000000);
    EXPECT_EQ(d->target->position[2], 0) << "the terrain's height";
    target_handle* point = d->target;
    strategic_bomber_aquire_target(d);
    // Comparing pointers shows that the second call keeps the handle it has and does not designate
    // another point at the same place.
    EXPECT_EQ(d->target, point) << "a ground target is kept";

    // An air target there gives way to the fixed point.
    drone_record* other = shooter(13, middle(24), y);
    arm(other, gun, bomb);
    leg(other, middle(24), y - 2000000, y + 3000000, waypoint_target);
    drone_record* aircraft = drone(2, 1, 2, middle(24), y + 600000);
    other->target = &aircraft->own_handle;
    strategic_bomber_aquire_target(other);
    ASSERT_NE(other->target, nullptr);
    EXPECT_EQ(other->target->type, target_kind_fixed_point);
}

TEST_F(target_aquire, away_from_the_target_a_bomber_keeps_an_aircraft_ahead_without_attacking)
{
    // Flying north-east: behind is south-west.
    struct {
        int32_t offset;
        bool ahead;
    } cases[] = {{400000, true}, {-400000, false}};
    int32_t s = 10;
    for (auto c : cases) {
        s += 2;
        // The task type also serves as the sector row, which puts the two bombers of one offset a
        // whole sector apart. With a reach of 1,000,000 units neither gets the other's aircraft.
        for (int32_t type : {13, 14}) {
            drone_record* d = shooter(type, middle(s), middle(type));
            face(d, 1, 1);
            arm(d, gun, bomb);
            d->weapon_ranges[range_air_max] = 1000000;
            d->flags |= drone_flag_attacking;
            drone_record* t = drone(2, 1, 2, middle(s) + c.offset, middle(type) + c.offset);
            air_drone_aquire_target(d);
            EXPECT_EQ(d->target, &t->own_handle) << type;
            EXPECT_FALSE(d->flags & drone_flag_attacking) << type;
            // An aircraft ahead is kept for 1,000 ticks before the next look. One behind leaves a
            // time of 0, which is already past, so the next call searches again at once.
            EXPECT_EQ(d->reaction_time, c.ahead ? now + 1000 : 0) << type << " (one behind: searched again)";
        }
    }
}

TEST_F(target_aquire, a_tactical_bomber_takes_a_ground_target_in_its_target_waypoints_sector)
{
    // Flying north-east: behind is south-west.
    struct {
        int32_t dy;                     // of the target in the waypoint's sector, from the drone
        bool ahead;
    } cases[] = {{sector, true}, {-sector, false}};
    int32_t s = 10;
    for (auto c : cases) {
        s += 2;
        const int32_t x = middle(s), y = middle(20);
        drone_record* d = shooter(14, x, y);
        face(d, 1, 1);
        arm(d, gun, bomb);
        leg(d, x, y - 2 * sector, y + c.dy, waypoint_target);
        // The small offset in x is needed because zero counts as positive. With heading (1, 1),
        // offsets of -1000 and -sector are both against the travel, so the target is behind. With
        // an x offset of 0 it would not be.
        drone_record* t = drone(2, 1, 3, x + (c.ahead ? 1000 : -1000), y + c.dy);
        d->flags |= drone_flag_attacking;
        tactical_bomber_aquire_target(d);
        EXPECT_EQ(d->target, &t->own_handle) << c.dy;
        // A target ahead clears the attack flag, while one behind is taken with the flag still
        // set.
        EXPECT_EQ((d->flags & drone_flag_attacking) == 0, c.ahead) << c.dy;
        // A held target behind it is let go and the sector's target taken again.
        if (!c.ahead) {
            tactical_bomber_aquire_target(d);
            EXPECT_EQ(d->target, &t->own_handle);
        }
    }
}

TEST_F(target_aquire, a_laser_bomber_takes_the_players_target_only_in_its_target_waypoints_sector)
{
    // The bomber flies north-east over its target waypoint, just south-west of it in its sector.
    struct {
        // The bomber is 100,000 north-east of the waypoint on both axes. An offset of 200,000
        // therefore puts the target 100,000 ahead of it, and an offset of 0 puts it 100,000
        // behind, though both are in the waypoint's sector.
        int32_t target_dx, target_dy;   // the player's target from the waypoint
        int32_t waypoint_type;
        bool taken;
    } cases[] = {
        {200000, 200000, waypoint_target, true},
        {sector, 200000, waypoint_target, false},       // the next sector east
        {0, 0, waypoint_target, false},                 // behind the bomber
        {200000, 200000, waypoint_turning, false},
    };
    int32_t s = 4;
    for (auto c : cases) {
        s += 4;
        const int32_t x = middle(s), y = middle(10);
        drone_record* d = shooter(18, x, y);
        face(d, 1, 1);
        arm(d, gun, bomb);
        const int32_t wx = x - 100000, wy = y - 100000;
        leg(d, wx, y - 2 * sector, wy, c.waypoint_type);
        drone_record* t = drone(2, 1, 3, wx + c.target_dx, wy + c.target_dy);
        // This copies the handle, so the bomber's target is compared with the address of
        // current_target and not with the enemy's own handle. The bomber follows the player's
        // shared target.
        current_target = t->own_handle;
        d->flags &= ~drone_flag_laser_pending;
        laser_bomber_aquire_target(d);
        EXPECT_EQ(d->target == &current_target, c.taken) << s;
        // The pending flag follows the type of the waypoint alone. It is set at a target waypoint
        // even when the target is behind or in the next sector and so is not taken.
        EXPECT_EQ((d->flags & drone_flag_laser_pending) != 0, c.waypoint_type == waypoint_target) << s;
    }
}

TEST_F(target_aquire, ground_strike_takes_a_target_ahead_near_its_path_in_sight)
{
    // The target is a whole sector away, about four times the attention level, and is still taken.
    // What is limited is its distance from the path: a quarter of 1,000,000 is 250,000, so the
    // offset of 300,000 is too far.
    struct {
        int32_t type;
        int32_t waypoint_type;
        int32_t target_dx, target_dy;
        int32_t load1;
        int32_t sight;
        bool taken;
    } cases[] = {
        {5, waypoint_target, 0, sector, 10, 1, true},
        {5, waypoint_turning, 0, sector, 10, 1, false},
        {5, waypoint_target, -1000, -sector, 10, 1, false},  // behind
        {5, waypoint_target, 300000, sector, 10, 1, false},  // more than attention / 4 off the path
        {5, waypoint_target, 0, sector, 10, 0, false},
        {5, waypoint_target, 0, sector, 0, 1, true},         // a load in slot 0 is enough
    };
    int32_t s = 4;
    for (auto c : cases) {
        s += 4;
        const int32_t x = middle(s), y = middle(20);
        drone_record* d = shooter(c.type, x, y, 1000000);
        face(d, 1, 1);
        arm(d, gun, 42, c.load1);
        leg(d, x, y - 2 * sector, y + c.target_dy, c.waypoint_type);
        drone_record* t = drone(2, 1, 3, x + c.target_dx, y + c.target_dy);
        if (!c.sight)
            block_sight(d, t);
        ground_strike_aquire_target(d);
        EXPECT_EQ(d->target == &t->own_handle, c.taken) << s;
        if (c.taken) {
            EXPECT_EQ(d->reaction_time, now + 6000);
            EXPECT_TRUE(d->flags & drone_flag_attacking);
        }
    }
    // Without a load in either slot nothing is searched.
    drone_record* empty = shooter(5, middle(40), middle(40));
    arm(empty, gun, 42, 0);
    // arm gives slot 0 a load of 100, so it has to be emptied by hand. The target sits on the
    // target waypoint itself, straight ahead and in sight, which leaves the missing loads as the
    // reason for finding nothing.
    empty->weapon_slots[0].load = 0;
    leg(empty, middle(40), middle(38), middle(41), waypoint_target);
    drone(2, 1, 3, middle(40), middle(41));
    ground_strike_aquire_target(empty);
    EXPECT_EQ(empty->target, nullptr);
}

TEST_F(target_aquire, defence_suppression_finds_air_defence_sites_static_ones_only_in_sectors_of_their_side)
{
    // A battery's vehicle.
    const int32_t y = middle(20);
    drone_record* d = shooter(4, middle(8), y);
    d->weapon_ranges[range_air_max] = 1000000;
    leg(d, middle(8), y - 2 * sector, y + 2 * sector);
    drone_record* vehicle = drone(2, 19, 4, middle(8), y + 400000);
    ground_strike_aquire_target(d);
    EXPECT_EQ(d->target, &vehicle->own_handle);

    // A static AAA site.
    struct {
        // The searcher is on side 1 and the site has no side set, so the sector's side decides.
        // Side 2 gives a target. Side 3 does not, although it differs from the searcher's own.
        int32_t sector_side;
        bool found;
    } cases[] = {{2, true}, {1, false}, {3, false}};
    int32_t s = 10;
    for (auto c : cases) {
        s += 4;
        drone_record* striker = shooter(4, middle(s), y);
        striker->weapon_ranges[range_air_max] = 1000000;
        leg(striker, middle(s), y - 2 * sector, y + 2 * sector);
        // The entry, the handle and the site are locals of one pass of the loop, linked by
        // pointers: the site points at the handle and the handle at the entry.
        ground_object_entry site_entry{};
        target_handle site_handle{};
        site_handle.type = target_kind_ground_object;
        site_handle.object = &site_entry;
        site_handle.position[0] = middle(s);
        site_handle.position[1] = y + 400000;
        gameplay_object site{};
        site.handle = &site_handle;
        gameplay_data[s][20].side = static_cast<uint8_t>(c.sector_side);
        gameplay_data[s][20].aaa[0] = &site;
        ground_strike_aquire_target(striker);
        EXPECT_EQ(striker->target == &site_handle, c.found) << c.sector_side;
        // Both pointers lead to locals that end with this pass, while the drone and the sector
        // table live on. They are cleared so that nothing later follows them.
        striker->target = nullptr;
        gameplay_data[s][20].aaa[0] = nullptr;
    }
}

// ---- The lock --------------------------------------------------------------------------------------

struct lock_case {
    int32_t type;
    int32_t divisor;
    bool air_only;
};

TEST_F(target_aquire, the_break_off_range_follows_the_task_type)
{
    const lock_case cases[] = {
        {1, 1, false}, {2, 1, false}, {3, 1, false}, {6, 1, false}, {15, 1, false}, {22, 1, false},
        {5, 8, false}, {7, 8, false}, {25, 8, false},
        {13, 2, true}, {14, 2, true}, {18, 2, true}, {4, 16, true},
    };
    // Large enough to be divided by 16 and still leave 500,000 units, ten times the margin of
    // 50,000 used on each side of the limit.
    constexpr int32_t attention = 8000000;
    int32_t s = 0;
    for (const lock_case& c : cases) {
        const int32_t range = attention / c.divisor;
        for (int32_t margin : {-50000, 50000}) {
            s += 2;
            drone_record* d = shooter(c.type, middle(s), middle(2), attention);
            d->flight_mode = 1;
            d->flags |= drone_flag_attacking;
            // Still 1,000 ticks ahead of the clock, so the lock's timed steps are not due and the
            // range alone decides. Inside it the time stays as it was, and breaking off moves it
            // to 3,000 ticks ahead.
            d->reaction_time = now + 1000;
            drone_record* t = drone(2, 1, 2, middle(s), middle(2) + range + margin);
            d->target = &t->own_handle;
            check_air_drone_target_lock(d);
            EXPECT_EQ(d->target == nullptr, margin > 0) << c.type << " " << margin;
            EXPECT_EQ(d->reaction_time, margin > 0 ? now + 3000 : now + 1000);
        }
        if (!c.air_only)
            continue;
        // A ground target is not the lock's business: only the reaction ends.
        s += 2;
        drone_record* d = shooter(c.type, middle(s), middle(2), attention);
        d->flags |= drone_flag_attacking | drone_flag_retreat;
        d->reaction_time = now + 1000;
        // At 16,000,000 units this is twice the whole attention level and far beyond any of the
        // divided ranges. It stays held, and the retreat ends although its time has not yet
        // passed.
        drone_record* t = drone(2, 1, 3, middle(s), middle(2) + 2 * attention);
        d->target = &t->own_handle;
        check_air_drone_target_lock(d);
        EXPECT_EQ(d->target, &t->own_handle) << c.type;
        EXPECT_FALSE(d->flags & drone_flag_retreat) << c.type;
    }
}

TEST_F(target_aquire, a_type_without_a_break_off_range_is_fatal)
{
    for (int32_t type : {0, 19}) {
        drone_record* d = shooter(type, middle(40), middle(40));
        drone_record* t = drone(2, 1, 2, middle(40), middle(40) + 100000);
        d->target = &t->own_handle;
        EXPECT_EXIT(check_air_drone_target_lock(d), testing::ExitedWithCode(255),
                    "Air drone shouldn't have this task type") << type;
    }
}

TEST_F(target_aquire, an_aircraft_too_close_holds_fire_100_to_499_ticks)
{
    // Either limit alone is enough to hold fire. At 400,000 units the first case is inside twice
    // its speed, and the second is inside its minimum range of 600,000 although twice its speed is
    // only 51,200. In the third, 700,000 is outside both 512,000 and 600,000.
    struct {
        int32_t speed;
        int32_t minimum;
        int32_t distance;
        bool holds;
    } cases[] = {
        {1000 * ft, 0, 400000, true},           // twice its speed is 512,000
        {100 * ft, 600000, 400000, true},       // its weapon's minimum range
        {1000 * ft, 600000, 700000, false},
    };
    int32_t s = 0;
    for (auto c : cases) {
        // The hold time is drawn at random, so each case is repeated to test the bounds on 20
        // draws.
        for (int32_t round = 0; round < 20; round++) {
            s += 1;
            // The counter runs from 1 to 60 over all cases, and at 60 it wraps to column 0 of the
            // next row. Each pair gets a sector of its own.
            drone_record* d = shooter(1, middle(s % 60), middle(10 + s / 60));
            d->flight_mode = 4;
            d->speed = c.speed;
            d->weapon_ranges[range_air_min] = c.minimum;
            d->flags |= drone_flag_attacking | drone_flag_target_acquired;
            d->reaction_time = now;
            drone_record* t = drone(2, 1, 2, d->position.x, d->position.y + c.distance);
            d->target = &t->own_handle;
            check_air_drone_target_lock(d);
            ASSERT_EQ((d->flags & drone_flag_retreat) != 0, c.holds) << c.distance;
            if (c.holds) {
                EXPECT_GE(d->reaction_time, now + 100);
                EXPECT_LE(d->reaction_time, now + 499);
            } else {
                EXPECT_EQ(d->reaction_time, now + 3000) << "pressing on, looked at again in 3 s";
            }
            EXPECT_EQ(d->target, &t->own_handle);
        }
    }
}

TEST_F(target_aquire, the_lock_steps_through_its_states)
{
    drone_record* t = drone(2, 1, 2, middle(20), middle(20) + 400000);
    // Makes a fighter 400,000 units from the shared target, well inside its attention level of
    // 8,000,000, so range does not break the lock. The flags and reaction time passed in pick the
    // state under test.
    auto fighter = [&](uint32_t flags, int32_t reaction) {
        drone_record* d = shooter(1, middle(20), middle(20), 8000000);
        d->flight_mode = 1;
        d->target = &t->own_handle;
        d->flags |= flags;
        d->reaction_time = reaction;
        return d;
    };

    // The approach home breaks the lock: the target goes without being freed.
    drone_record* home = fighter(drone_flag_approach | drone_flag_attacking | drone_flag_target_acquired, now + 5000);
    target_handle* point = designate_fixed_point_target(std::array<int32_t, 3>{1, 2, 3}.data());
    home->target = point;
    check_air_drone_target_lock(home);
    EXPECT_EQ(home->target, nullptr);
    EXPECT_FALSE(home->flags & (drone_flag_attacking | drone_flag_target_acquired));
    // The handle still has its type, so the drone only dropped its pointer and the fixed point
    // stays designated.
    EXPECT_EQ(point->type, target_kind_fixed_point);

    // No target: the reaction ends once its time has passed.
    for (int32_t reaction : {now, now + 1}) {
        // The step is due when the clock equals the reaction time, and one tick earlier the flag
        // stays.
        drone_record* idle = fighter(drone_flag_retreat, reaction);
        idle->target = nullptr;
        check_air_drone_target_lock(idle);
        EXPECT_EQ((idle->flags & drone_flag_retreat) == 0, reaction == now);
    }

    // Not attacking: it attacks once the time has passed.
    drone_record* waiting = fighter(drone_flag_retreat, now);
    check_air_drone_target_lock(waiting);
    EXPECT_TRUE(waiting->flags & drone_flag_attacking);
    EXPECT_FALSE(waiting->flags & drone_flag_retreat);
    EXPECT_EQ(waiting->reaction_time, now + 3000);

    // Attacking and reacting: the reaction ends and the next look is in 2 s.
    drone_record* reacting = fighter(drone_flag_attacking | drone_flag_retreat, now);
    check_air_drone_target_lock(reacting);
    EXPECT_FALSE(reacting->flags & drone_flag_retreat);
    EXPECT_EQ(reacting->reaction_time, now + 2000);

    // Free to manoeuvre when the time passes: a target within twice the weapon's reach is let
    // go, one beyond it is no longer attacked; either way the next look is 400 to 999 ticks on.
    drone_record* far = drone(2, 1, 2, middle(20), middle(23));
    struct {
        drone_record* target;
        bool released;
    } looks[] = {{t, true}, {far, false}};
    for (auto c : looks) {
        drone_record* d = fighter(drone_flag_attacking, now);
        d->target = &c.target->own_handle;
        d->weapon_ranges[range_air_max] = sector / 2;     // twice that rounds to one sector
        check_air_drone_target_lock(d);
        EXPECT_EQ(d->target == nullptr, c.released) << c.released;
        EXPECT_EQ((d->flags & drone_flag_retreat) != 0, !c.released) << c.released;
        EXPECT_FALSE(d->flags & drone_flag_attacking);
        EXPECT_GE(d->reaction_time, now + 400);
        EXPECT_LE(d->reaction_time, now + 999);
    }

    // More than ten engagements since the last break-off: it breaks off again.
    struct {
        // The difference is taken in eight bits, so the counter may wrap. A count of 5 after 250
        // is 11 engagements and breaks off, and 3 after 250 is 9 and does not. Exactly 10 is still
        // allowed.
        uint8_t count, last;
        bool breaks_off;
    } engagements[] = {{11, 0, true}, {10, 0, false}, {5, 250, true}, {3, 250, false}};
    for (auto c : engagements) {
        drone_record* d = fighter(drone_flag_attacking | drone_flag_target_acquired, now + 1);
        // The count is in the low byte and its value at the last break-off in the high byte. Count
        // 5 and last 250 pack to 64,005.
        d->weapon_bytes = static_cast<uint16_t>(c.count | c.last << 8);
        check_air_drone_target_lock(d);
        EXPECT_EQ(d->target == nullptr, c.breaks_off) << int(c.count) << " " << int(c.last);
        if (c.breaks_off) {
            EXPECT_TRUE(d->flags & drone_flag_retreat);
            EXPECT_EQ(d->reaction_time, now + 600);
            // Breaking off copies the count into the high byte, so the difference starts again
            // from zero. For a count of 5 the field becomes 1,285.
            EXPECT_EQ(d->weapon_bytes, c.count | c.count << 8);
        }
    }
}

// ---- Artillery, air-defence vehicles and ships --------------------------------------------------

TEST_F(target_aquire, artillery_acquires_by_its_task_type)
{
    // Fixed Point: the waypoint itself, first shot at its start time.
    drone_record* fixed = drone(1, 10, 5, middle(10), middle(10), 0);
    arm(fixed, 55);
    // The start time is already before the clock, and it is stored unchanged as the first firing
    // time.
    fixed->start_time = 4321;
    add_route(fixed, {{2, middle(12), middle(13), 700}});
    fixed->current_waypoint = fixed->first_waypoint;
    artillery_drone_aquire_target(fixed);
    ASSERT_NE(fixed->target, nullptr);
    EXPECT_EQ(fixed->target->type, target_kind_fixed_point);
    EXPECT_EQ(fixed->target->position[0], middle(12));
    EXPECT_EQ(fixed->target->position[1], middle(13));
    // The height comes from the waypoint, unlike the strategic bomber's fixed point, which takes
    // the terrain's.
    EXPECT_EQ(fixed->target->position[2], 700);
    EXPECT_EQ(fixed->weapon_slots[0].next_fire_time, 4321);

    // Recon: nothing.
    drone_record* recon = drone(1, 11, 5, middle(10), middle(10), 0);
    add_route(recon, {{2, middle(12), middle(13), 0}});
    recon->current_waypoint = recon->first_waypoint;
    artillery_drone_aquire_target(recon);
    EXPECT_EQ(recon->target, nullptr);

    // Line of Sight: a random ground target of a sector next to the waypoint's, on the map.
    std::set<std::pair<int32_t, int32_t>> enemies;
    // Enemies fill columns 0 to 2 of rows 0 and 1. The waypoint is in the corner sector (0, 0), so
    // its neighbours on the map are columns and rows 0 and 1, and the enemies in column 2 must not
    // be picked.
    for (int32_t sx = 0; sx <= 2; sx++)
        for (int32_t sy = 0; sy <= 1; sy++)
            drone(2, 1, 3, middle(sx), middle(sy), 0);
    // The guns stand in sector (4, 4), far from the enemies, so what is found depends on the
    // waypoint and not on their own position.
    drone_record* guns = drone(1, 16, 5, middle(4), middle(4), 0);
    add_route(guns, {{2, middle(0), middle(0), 0}});
    guns->current_waypoint = guns->first_waypoint;
    // A fixed seed makes the draws repeatable. If the four sectors are equally likely, 40 draws
    // miss one of them about four times in 100,000 seeds.
    skarn::srand(5);
    for (int32_t i = 0; i < 40; i++) {
        // Called again while a target is held, it picks a new one and does not keep the old,
        // otherwise a single sector would be collected.
        artillery_drone_aquire_target(guns);
        ASSERT_NE(guns->target, nullptr);
        const vec3d* at = get_target_pos(guns->target);
        enemies.insert({at->x >> 22, at->y >> 22});
    }
    const std::set<std::pair<int32_t, int32_t>> near = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    EXPECT_EQ(enemies, near);

    for (int32_t type : {1, 19}) {
        drone_record* odd = drone(1, type, 5, middle(10), middle(10), 0);
        EXPECT_EXIT(artillery_drone_aquire_target(odd), testing::ExitedWithCode(255),
                    "Drone with task type " + std::to_string(type) + ", caught masquerading as artillery");
    }
}

TEST_F(target_aquire, an_air_defence_vehicle_keeps_a_target_within_one_and_a_half_times_its_range)
{
    struct {
        // The old target is exactly on the limit at 3 sectors and is kept, although a fresh one is
        // much nearer. At 4 sectors it is past the limit of 1.5 times 2 sectors and gives way to
        // the fresh one.
        int32_t sectors_away;
        bool kept;
    } cases[] = {{3, true}, {4, false}};
    int32_t s = 10;
    for (auto c : cases) {
        s += 12;
        drone_record* d = drone(1, 19, 4, middle(s), middle(20), 0);
        arm(d, gun);
        d->attention_level = 4 * sector;
        d->weapon_ranges[range_air_max] = 2 * sector;      // kept up to 3 sectors away
        drone_record* old = drone(2, 1, 2, middle(s + c.sectors_away), middle(20));
        drone_record* fresh = drone(2, 1, 2, middle(s), middle(20) + 400000);
        d->target = &old->own_handle;
        drone_aquire_air_target(d);
        EXPECT_EQ(d->target, c.kept ? &old->own_handle : &fresh->own_handle) << c.sectors_away;
    }
    // No air weapon: nothing at all.
    drone_record* unarmed = drone(1, 19, 7, middle(50), middle(50), 0);
    unarmed->attention_level = 4 * sector;
    drone(2, 1, 2, middle(50), middle(50) + 400000);
    drone_aquire_air_target(unarmed);
    EXPECT_EQ(unarmed->target, nullptr);
}

TEST_F(target_aquire, a_batterys_radar_guided_launchers_hold_while_its_radar_is_dead)
{
    struct {
        int32_t weapon;
        bool radar_dead;
        bool searches;
    } cases[] = {
        {radar_missile, true, false},
        {radar_missile, false, true},
        {infrared_missile, true, true},
    };
    int32_t s = 4;
    for (auto c : cases) {
        s += 4;
        // The weapon belongs to the launcher's shape and not to one drone, so it is set again for
        // each case before the launcher is created.
        set_drone_weapon_types(launcher_shape, c.weapon, 0, 0, 0, 0);
        set_drone_main_weapon(launcher_shape, 0);
        drone_record* radar = drone(1, 19, 4, middle(s), middle(30), 0);
        radar->object.shape = radar_shape;         // not in the generated library; only its number counts
        ASSERT_TRUE(object_is_radar(get_drone_object_number(radar)));
        radar->dead = c.radar_dead;
        // The launcher joins the radar's task, which is what ties it to that radar. A radar-guided
        // weapon then waits on the radar being alive, while an infrared one searches either way.
        drone_record* launcher = create_drone(radar->task);
        set_drone_object_number(launcher, launcher_shape);
        launcher->drone_class = 4;
        set_drone_position(launcher, middle(s), middle(30) + 1000, 0);
        place_mobile_object(&launcher->object);
        arm(launcher, c.weapon);
        launcher->attention_level = 4 * sector;
        launcher->weapon_ranges[range_air_max] = sector;
        drone_record* t = drone(2, 1, 2, middle(s), middle(30) + 1000000);   // beyond the missiles' minimum
        drone_aquire_air_target(launcher);
        EXPECT_EQ(launcher->target == &t->own_handle, c.searches) << c.weapon << " " << c.radar_dead;
    }
}

// ---- Tasks -----------------------------------------------------------------------------------------

TEST_F(target_aquire, a_random_drone_of_the_task_is_a_live_drone_or_member)
{
    task_record* task = make_task(1, 19);
    EXPECT_EQ(get_random_drone_in_task(task), nullptr) << "no drones";
    drone_record* a = make_drone(task);
    drone_record* a_member = create_simple_drone(a);
    drone_record* b = make_drone(task);
    drone_record* b_member = create_simple_drone(b);
    a->dead = 1;
    // Set by hand to match the three still alive: the first drone's member, the second drone and
    // its member. The member of a dead drone can still be chosen.
    task->live_count = 3;
    std::set<drone_record*> seen;
    // With three candidates, 60 draws make it very unlikely that one is missed, so comparing the
    // whole set also shows that the dead drone is left out.
    for (int32_t i = 0; i < 60; i++) {
        drone_record* d = get_random_drone_in_task(task);
        ASSERT_NE(d, nullptr);
        seen.insert(d);
    }
    EXPECT_EQ(seen, (std::set<drone_record*>{a_member, b, b_member}));
    // The count rules over the list: three drones in it are still not marked dead, but a count of
    // 0 gives null.
    task->live_count = 0;
    EXPECT_EQ(get_random_drone_in_task(task), nullptr);
}

} // namespace
