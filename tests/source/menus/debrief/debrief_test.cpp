// tests/source/menus/debrief/debrief_test.cpp
// The flight's event records, the mission's target bookkeeping and the undoing of ground kills.
#include "source/menus/debrief/debrief.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/gndobjs.h"
#include "source/drone/drone.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/gameplay/gameplay.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/menus/missions/missions.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer through this macro and Clang through __has_feature, so both
// routes end in one switch that the leak check in the clearing test depends on.
#define SKARN_HAS_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits in an #if of its own because a preprocessor without __has_feature could
// not parse the call on the same line as the defined test.
#define SKARN_HAS_LSAN 1
#endif
#endif
#ifdef SKARN_HAS_LSAN
#include <sanitizer/lsan_interface.h>
#endif

using namespace skarn;

namespace {

// One record to add, or one record expected: its type and its first word. The tests that use it
// pass 0 for the other words.
struct step {
    int32_t type, a;
};

// Follows the chain from the first group and reads every slot, leaving out the free ones, so the
// result is in recording order and does not lean on the total count. With no group at all it is
// empty.
std::vector<debrief_record> all_records()
{
    std::vector<debrief_record> out;
    for (debrief_group* g = first_debrief_group; g; g = g->next)
        for (const debrief_record& r : g->records)
            if (r.type != debrief_free_slot)
                out.push_back(r);
    return out;
}

// Counts by following the links instead of dividing the total, so a group made too early or never
// linked in shows up.
int32_t group_count()
{
    int32_t n = 0;
    for (debrief_group* g = first_debrief_group; g; g = g->next)
        n++;
    return n;
}

// The chain of groups is global. There is no SetUp, so each test relies on the one before having
// left the chain empty.
class debrief_records : public ::testing::Test {
protected:
    void TearDown() override { clear_debrief_record(); }
};

} // namespace

TEST_F(debrief_records, time_records_merge_only_with_a_time_record_just_before)
{
    // Type 2 is elapsed time, 3 a position and 10 a waypoint. In the third case the position keeps
    // the first 1 apart, while the 2 and 3 after it become one record of 5.
    struct {
        const char* what;
        std::vector<step> steps;
        std::vector<step> expected;
    } cases[] = {
        {"3 then 4 ticks", {{2, 3}, {2, 4}}, {{2, 7}}},
        {"after a position", {{3, 10}, {2, 5}}, {{3, 10}, {2, 5}}},
        {"a position between", {{2, 1}, {3, 10}, {2, 2}, {2, 3}}, {{2, 1}, {3, 10}, {2, 5}}},
        {"other types never merge", {{10, 1}, {10, 2}}, {{10, 1}, {10, 2}}},
    };
    for (const auto& c : cases) {
        // Without this the 5 that ends the second case would absorb the 1 that starts the third
        // and turn it into 6.
        clear_debrief_record();
        for (const step& s : c.steps)
            add_debrief_record(s.type, s.a, 0, 0, 0);
        const std::vector<debrief_record> got = all_records();
        // Fatal on purpose: the loop below indexes the expected list by the records found and
        // would run past its end if there were more of them.
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].type, c.expected[i].type) << c.what << " " << i;
            EXPECT_EQ(got[i].a, c.expected[i].a) << c.what << " " << i;
        }
        // A merge adds ticks to an existing record and must not raise the total: 3 then 4 ticks
        // count as one record.
        EXPECT_EQ(total_number_debrief_records, static_cast<int32_t>(c.expected.size())) << c.what;
    }
}

TEST_F(debrief_records, the_thousand_and_first_record_starts_a_new_group)
{
    struct {
        const char* what;
        int32_t last_of_first;          // type of slot 999
        std::vector<step> after;        // records 1,001 on
        // In the second case slot 999 is itself a time record of 1. Merging across the groups
        // would make it 1 + 4 + 5 = 10 and no second group would exist; instead 4 opens the new
        // group and 5 joins it there.
        std::vector<step> second_group;
    } cases[] = {
        {"time after a full group of waypoints", 10, {{2, 4}, {2, 5}}, {{2, 9}}},
        {"no merge across the boundary", 2, {{2, 4}, {2, 5}}, {{2, 9}}},
        {"a waypoint first, then time", 10, {{10, 7}, {2, 5}}, {{10, 7}, {2, 5}}},
    };
    for (const auto& c : cases) {
        clear_debrief_record();
        // Fills slots 0 to 998 with waypoints, which take a slot each. Time records would collapse
        // into a single one and never fill the group.
        for (int32_t i = 0; i < debrief_group_records - 1; i++)
            add_debrief_record(debrief_waypoint_achieved, i, 0, 0, 0);
        add_debrief_record(c.last_of_first, 1, 0, 0, 0);
        // A full group gets no successor until another record arrives, so 1,000 records still make
        // one group.
        ASSERT_EQ(group_count(), 1) << c.what;
        for (const step& s : c.after)
            add_debrief_record(s.type, s.a, 0, 0, 0);
        ASSERT_EQ(group_count(), 2) << c.what;
        // Slot 999 still holds the 1 it was given, so no later ticks were added to it.
        EXPECT_EQ(first_debrief_group->records[debrief_group_records - 1].a, 1) << c.what;
        // The two groups must point at each other in both directions, and the newest must end the
        // chain.
        EXPECT_EQ(first_debrief_group->next, last_debrief_group) << c.what;
        EXPECT_EQ(last_debrief_group->previous, first_debrief_group) << c.what;
        EXPECT_EQ(last_debrief_group->next, nullptr) << c.what;
        for (size_t i = 0; i < c.second_group.size(); i++) {
            EXPECT_EQ(last_debrief_group->records[i].type, c.second_group[i].type) << c.what << " " << i;
            EXPECT_EQ(last_debrief_group->records[i].a, c.second_group[i].a) << c.what << " " << i;
        }
        // The slot after the last expected record is still free, which shows that nothing extra
        // was written behind it.
        EXPECT_EQ(last_debrief_group->records[c.second_group.size()].type, debrief_free_slot) << c.what;
        EXPECT_EQ(total_number_debrief_records, debrief_group_records + static_cast<int32_t>(c.second_group.size()))
            << c.what;
    }
}

TEST_F(debrief_records, the_track_is_thinned_to_128000_units_in_either_axis)
{
    struct point {
        int32_t x, y;
        bool recorded;
    };
    // Distance is measured from the last recorded point, not from the previous call, and starts at
    // 0,0. In the second track 255,999 is 127,999 from 128,000 and is dropped, while 256,000 is
    // exactly 128,000 away and is kept.
    struct {
        const char* what;
        // The last track jumps between the ends of the int32_t range, a distance of 4,294,967,295
        // that does not fit in 32 signed bits. A wrapped difference would look like a tiny step
        // and lose the second point.
        std::vector<point> track;
    } cases[] = {
        {"short of the step from the start", {{127999, -127999, false}, {0, 0, false}}},
        {"the step in x, then short of it", {{128000, 0, true}, {255999, 127999, false}, {256000, 0, true}}},
        {"the step in y backwards", {{0, -128000, true}, {0, -255999, false}, {5, -256000, true}}},
        {"the far corners without overflow", {{INT32_MIN, INT32_MAX, true}, {INT32_MAX, INT32_MIN, true},
                                              {INT32_MAX - 127999, INT32_MIN + 127999, false}}},
    };
    for (const auto& c : cases) {
        clear_debrief_record();
        // The reference point after clearing is 0,0, so a track that records nothing must leave
        // both coordinates at 0.
        int32_t expected = 0, last_x = 0, last_y = 0;
        for (const point& p : c.track) {
            record_player_position(p.x, p.y);
            if (p.recorded) {
                expected++;
                last_x = p.x;
                last_y = p.y;
            }
            EXPECT_EQ(number_debrief_player_position_records, expected) << c.what << " " << p.x << "," << p.y;
        }
        // Positions count in the total as well as in their own counter, and nothing else is
        // recorded here, so the two agree.
        EXPECT_EQ(total_number_debrief_records, expected) << c.what;
        EXPECT_EQ(last_debrief_position_x, last_x) << c.what;
        EXPECT_EQ(last_debrief_position_y, last_y) << c.what;
    }
}

TEST_F(debrief_records, clearing_frees_every_group_and_resets_the_counts)
{
    // Alternating the types keeps time records from meeting and merging, so 3,500 calls take 3,500
    // slots: three full groups and half of a fourth.
    for (int32_t i = 0; i < 3 * debrief_group_records + 500; i++)
        add_debrief_record(i % 2 ? debrief_waypoint_achieved : debrief_time_elapsed, 1, 0, 0, 0);
    // This point lies beyond the 128,000 step, so the position counter and the last position are
    // not 0 when the clearing has to reset them.
    record_player_position(500000, 500000);
    ASSERT_EQ(group_count(), 4);
    clear_debrief_record();
    EXPECT_EQ(first_debrief_group, nullptr);
    EXPECT_EQ(last_debrief_group, nullptr);
    EXPECT_EQ(total_number_debrief_records, 0);
    EXPECT_EQ(number_debrief_player_position_records, 0);
    EXPECT_EQ(last_debrief_position_x, 0);
    EXPECT_EQ(last_debrief_position_y, 0);
#ifdef SKARN_HAS_LSAN
    // Dropping the pointers without freeing the groups would pass all the checks above; the leak
    // check is what tells the two apart.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
    // A fresh chain after clearing starts in slot 0 of a new first group.
    record_time_elapsed(3);
    ASSERT_EQ(group_count(), 1);
    EXPECT_EQ(first_debrief_group->records[0].a, 3);
}

TEST_F(debrief_records, recorders_fill_their_words)
{
    // The shooter comes from drone_data because its record keeps a word that debrief_drone_of has
    // to turn back into the same drone. The killer is kept in data as an address, so a lone
    // drone_record will do.
    drone_record* shooter = &drone_data[41];
    static waypoint_record waypoint;
    static int weapon;
    static drone_record killer;
    record_waypoint_achieved(&waypoint);
    record_weapon_fired(&weapon);
    record_weapon_destroyed(&weapon);
    // The first argument ends up in data and the other two in a and b, as the checks below spell
    // out.
    record_landing_evaluation(4, 100, -200);
    record_landing_score(87);
    record_killed_by_drone(&killer, 6);
    record_mobile_object_destroyed(nullptr, nullptr, shooter);
    record_remote_mobile_object_destroyed(nullptr, 2);
    const std::vector<debrief_record> got = all_records();
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[0].type, debrief_waypoint_achieved);
    EXPECT_EQ(got[0].data, reinterpret_cast<intptr_t>(&waypoint));
    EXPECT_EQ(got[1].type, debrief_weapon_fired);
    EXPECT_EQ(got[2].type, debrief_weapon_destroyed);
    EXPECT_EQ(got[2].data, reinterpret_cast<intptr_t>(&weapon));
    EXPECT_EQ(got[3].type, debrief_landing_evaluation);
    EXPECT_EQ(got[3].a, 100);
    EXPECT_EQ(got[3].b, -200);
    EXPECT_EQ(got[3].data, 4);
    EXPECT_EQ(got[4].type, debrief_landing_score);
    EXPECT_EQ(got[4].data, 87);
    EXPECT_EQ(got[5].type, debrief_killed_by_drone);
    EXPECT_EQ(got[5].c, 6);
    EXPECT_EQ(got[5].data, reinterpret_cast<intptr_t>(&killer));
    EXPECT_EQ(got[6].type, debrief_mobile_destroyed);
    EXPECT_EQ(debrief_drone_of(got[6].b), shooter);
    EXPECT_EQ(got[6].a, 0);
    EXPECT_EQ(got[6].d, 0);
    // The remote recorder puts its number in d, where a local kill has 0, and it names no shooter,
    // so b is 0.
    EXPECT_EQ(got[7].d, 2);
    EXPECT_EQ(got[7].b, 0);
}

// ---- A small world: one sector of static ground objects, a route and a gameplay map ------------

namespace {

constexpr int32_t target_sx = 2, target_sy = 3;
constexpr int32_t object_count = 4;

// A sector spans 1 << 22 world units and one unit of an entry's field is 256 of them. Object 1
// lies at 2 * 4,194,304 + 300 * 256 = 8,465,408. The 100 + 200 * i has to agree with the fields
// written in SetUp, or the route's targets would miss their objects.
int32_t object_world_x(int32_t i) { return (target_sx << 22) + (100 + 200 * i) * 256; }
int32_t object_world_y() { return (target_sy << 22) + 100 * 256; }

class debrief_world : public ::testing::Test {
protected:
    // Backs ground_object_data while a test runs. The entries are addressed inside it, so it must
    // not be resized after SetUp.
    std::vector<uint8_t> block;
    waypoint_record route[3] = {};
    gameplay_sector saved_sides[gameplay_sectors][gameplay_sectors];

    void SetUp() override
    {
        // Offsets table, then one list: int16 count and 12-byte entries of shape 50 + i.
        const int32_t list_at = ground_object_table_size;
        // Zero filling matters: the other sectors' table entries stay 0, which stands for a sector
        // without a list, and the high bytes left unwritten below are right already.
        block.assign(list_at + 2 + 12 * object_count, 0);
        // Table entries are four bytes each, with the sector's x as the major index. The list's
        // offset goes in low byte first.
        const int32_t slot = 4 * (target_sx * ground_object_sectors + target_sy);
        block[slot] = static_cast<uint8_t>(list_at);
        block[slot + 1] = static_cast<uint8_t>(list_at >> 8);
        block[slot + 2] = static_cast<uint8_t>(list_at >> 16);
        block[list_at] = object_count;
        ground_object_data = block.data();
        ground_object_data_size = static_cast<int32_t>(block.size());
        for (int32_t i = 0; i < object_count; i++) {
            ground_object_entry* e = object(i);
            set_ground_object_field(e, ground_object_shape_field, static_cast<uint16_t>(50 + i));
            set_ground_object_field(e, ground_object_x_field, static_cast<uint16_t>(100 + 200 * i));
            set_ground_object_field(e, ground_object_y_field, 100);
        }
        // The route: a start, a target on object 0 and one on object 1.
        route[0].type = 1;
        route[0].next = &route[1];
        for (int32_t i = 1; i < 3; i++) {
            route[i].type = waypoint_target;
            route[i].x = object_world_x(i - 1);
            route[i].y = object_world_y();
            route[i].next = i < 2 ? &route[i + 1] : nullptr;
        }
        user_drone = &drone_data[0];
        // initialise_bill takes no arguments, so the route has to hang on the user's drone before
        // a test calls it.
        user_drone->first_waypoint = &route[0];
        // Object 3 is an extra target of an enemy sector.
        destroy_all_gameplay_data();
        // Copied after the destroy call and put back after another one in TearDown, so the side
        // given to the test's sector does not outlast the test.
        std::memcpy(saved_sides, gameplay_data, sizeof saved_sides);
        set_gameplay_side(2, object_world_x(3), object_world_y());
        add_gameplay_object(8, object_world_x(3), object_world_y());
        // From here on the conditions other than the targets are set as already met: no recon
        // points, no mines to lay and the runway destroyed. Only the targets are left to decide
        // the mission.
        mission_success_count = 1;
        mission_recon_target_count = 0;
        recon_reached_count = 0;
        num_mine_lay_waypoints = num_successful_minelay_waypoints = 0;
        runway_destroyed = 1;
        set_game_flow(3);
    }
    // Some tests call this and SetUp between their cases, so it must leave a state that SetUp can
    // start from. The globals that point into the fixture are cleared here because block and route
    // die with it.
    void TearDown() override
    {
        clear_debrief_record();
        destroy_all_gameplay_data();
        std::memcpy(gameplay_data, saved_sides, sizeof saved_sides);
        ground_object_data = nullptr;
        ground_object_data_size = 0;
        user_drone->first_waypoint = nullptr;
        user_drone = nullptr;
    }
    // Entries start after the table and the two-byte count and are 12 bytes apart, so object 2
    // begins 26 bytes past the table.
    ground_object_entry* object(int32_t i)
    {
        return reinterpret_cast<ground_object_entry*>(block.data() + ground_object_table_size + 2 + 12 * i);
    }
    bool marked(int32_t i) { return ground_object_flags(object(i)) & ground_object_target_mark; }
    // What the kill of a ground object does: the destroyed bit, the record (with the shape it had),
    // then the destroyed shape.
    void kill(int32_t i)
    {
        ground_object_entry* e = object(i);
        set_ground_object_field(e, ground_object_flags_field,
                                static_cast<uint16_t>(ground_object_flags(e) | ground_object_destroyed));
        // The record has to be made while the shape is still there: the undo puts back what was
        // recorded, and after the next line that would be 0.
        record_ground_object_destroyed(e, nullptr, &drone_data[0]);
        set_ground_object_field(e, ground_object_shape_field, 0);
    }
};

} // namespace

TEST_F(debrief_world, the_bill_marks_route_and_extra_targets_and_counts_only_the_route)
{
    initialise_bill();
    EXPECT_TRUE(marked(0));
    EXPECT_TRUE(marked(1));
    EXPECT_FALSE(marked(2));
    EXPECT_TRUE(marked(3));     // the extra target: marked, not counted
    EXPECT_EQ(mission_ground_targets_to_hit, 2);
    EXPECT_EQ(mission_mobile_targets_to_hit, 1);
    EXPECT_EQ(mission_accomplished, 0);
    // The mark is the flag word's 0x1000 and nothing else.
    EXPECT_EQ(ground_object_flags(object(0)), 0x1000);
}

TEST_F(debrief_world, kills_count_against_the_targets_until_the_mission_is_accomplished)
{
    struct {
        const char* what;
        int32_t flow;
        std::vector<int32_t> kills;
        // The counts start at 2 and 1, and a kill of a marked object lowers both. Killing 0, 1 and
        // 3 gives 2 - 3 = -1 and 1 - 3 = -2, so the mission must also count as accomplished below
        // zero.
        int32_t ground, mobile, accomplished;
    } cases[] = {
        {"an extra target lowers both counts", 3, {3}, 1, 0, 0},
        {"an unmarked object counts nothing", 3, {2}, 2, 1, 0},
        {"one route target: the other still stands", 3, {0}, 1, 0, 0},
        {"both route targets", 3, {0, 1}, 0, -1, 1},
        {"both and the extra, below the start", 3, {0, 1, 3}, -1, -2, 1},
        {"quick start never accomplished", 1, {0, 1, 3}, -1, -2, 0},
    };
    for (const auto& c : cases) {
        // Running the fixture by hand gives each case intact objects and fresh counts. The first
        // round undoes the framework's own SetUp, and its TearDown closes the last one.
        TearDown();
        SetUp();
        // Has to follow SetUp, which sets flow 3 itself.
        set_game_flow(c.flow);
        initialise_bill();
        for (int32_t k : c.kills)
            kill(k);
        check_mission_accomplished();
        EXPECT_EQ(mission_ground_targets_to_hit, c.ground) << c.what;
        EXPECT_EQ(mission_mobile_targets_to_hit, c.mobile) << c.what;
        EXPECT_EQ(mission_accomplished, c.accomplished) << c.what;
    }
}

TEST_F(debrief_world, other_conditions_hold_the_mission_back)
{
    struct {
        const char* what;
        int32_t recon_needed, mines, mines_laid, runway;
        int32_t accomplished;
    } cases[] = {
        {"all met", 0, 0, 0, 1, 1},
        {"a recon point short", 1, 0, 0, 1, 0},
        {"a mine waypoint short", 0, 2, 1, 1, 0},
        {"the runway not destroyed", 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        // With no success asked for beyond the route, the two kills below settle the targets, and
        // each row can fail only on its own condition.
        mission_success_count = 0;
        initialise_bill();
        // These must be in place before the kills, because the verdict is read straight after them
        // without a separate check.
        mission_recon_target_count = c.recon_needed;
        num_mine_lay_waypoints = c.mines;
        num_successful_minelay_waypoints = c.mines_laid;
        runway_destroyed = c.runway;
        kill(0);
        kill(1);
        EXPECT_EQ(mission_accomplished, c.accomplished) << c.what;
        // Reaching the missing recon point must turn the verdict by itself, with no further kill.
        if (c.recon_needed) {
            record_recon_point_complete(1);
            EXPECT_EQ(recon_reached_count, 1) << c.what;
            EXPECT_EQ(mission_accomplished, 1) << c.what;
        }
    }
}

TEST_F(debrief_world, a_mobile_kill_counts_only_a_drone_with_the_kill_success_flag)
{
    initialise_bill();
    drone_record* plain = &drone_data[7];
    drone_record* wanted = &drone_data[8];
    set_drone_kill_success(wanted);
    // Three destroyed objects: a drone without the flag, a flagged drone behind an extra owner
    // bit, and the flagged drone alone. Only the last may lower the count, from 1 to 0.
    object_3d_instance objects[3] = {};
    objects[0].flags = instance_drone_object;
    objects[0].owner = plain;
    objects[1].flags = instance_drone_object | 1u << 7;     // another kind of owner
    objects[1].owner = wanted;
    objects[2].flags = instance_drone_object;
    objects[2].owner = wanted;
    record_mobile_object_destroyed(&objects[0], nullptr, nullptr);
    record_mobile_object_destroyed(&objects[1], nullptr, nullptr);
    EXPECT_EQ(mission_mobile_targets_to_hit, 1);
    record_remote_mobile_object_destroyed(&objects[2], 1);
    EXPECT_EQ(mission_mobile_targets_to_hit, 0);
    // All three kills are recorded, whether they counted or not.
    EXPECT_EQ(total_number_debrief_records, 3);
}

TEST_F(debrief_world, ground_kills_are_undone_outside_the_campaign_and_the_command_game)
{
    struct {
        int32_t flow;
        bool undone;
    } cases[] = {{1, true}, {3, true}, {4, false}, {10, false}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        set_game_flow(c.flow);
        initialise_bill();
        kill(2);
        // The remote kill is written out because kill() records a local one. The order is the
        // same: record first, while the shape is still 51, and only then destroy the object.
        record_remote_ground_object_destroyed(object(1), 3);
        set_ground_object_field(object(1), ground_object_shape_field, 0);
        set_ground_object_field(object(1), ground_object_flags_field, ground_object_target_mark | ground_object_destroyed);
        const std::vector<debrief_record> got = all_records();
        ASSERT_EQ(got.size(), 2u);
        // Object 2 was built with shape 50 + 2, and c keeps that number for the undo.
        EXPECT_EQ(got[0].c, 52);
        EXPECT_EQ(got[0].data, reinterpret_cast<intptr_t>(object(2)));
        EXPECT_EQ(debrief_drone_of(got[0].b), &drone_data[0]);
        EXPECT_EQ(got[1].d, 3);
        debrief_restore_ground_objects();
        EXPECT_EQ(ground_object_shape(object(2)), c.undone ? 52 : 0) << c.flow;
        EXPECT_EQ(ground_object_flags(object(2)) & ground_object_destroyed, c.undone ? 0 : 1) << c.flow;
        EXPECT_EQ(ground_object_shape(object(1)), c.undone ? 51 : 0) << c.flow;
        // The target mark stays: only the destroyed bit goes.
        EXPECT_EQ(ground_object_flags(object(1)), c.undone ? ground_object_target_mark
                                                           : ground_object_target_mark | ground_object_destroyed)
            << c.flow;
    }
}

TEST_F(debrief_world, a_shooting_ground_object_is_kept_as_a_word_that_finds_it_again)
{
    // Words for real objects are above 0, which leaves 0 free to mean no object and lets negative
    // words be refused.
    for (int32_t i = 0; i < object_count; i++) {
        const int32_t word = debrief_ground_object_word(object(i));
        EXPECT_GT(word, 0);
        EXPECT_EQ(debrief_ground_object_of(word), object(i));
    }
    // An entry outside the ground object block cannot be found again from a word, so it gets 0
    // just as a null pointer does.
    ground_object_entry stray = {};
    EXPECT_EQ(debrief_ground_object_word(&stray), 0);
    EXPECT_EQ(debrief_ground_object_word(nullptr), 0);
    EXPECT_EQ(debrief_ground_object_of(0), nullptr);
    EXPECT_EQ(debrief_ground_object_of(-5), nullptr);
    EXPECT_EQ(debrief_ground_object_of(1 + (7 << 15)), nullptr);   // a sector without a list
    record_ground_object_destroyed(object(2), object(0), nullptr);
    EXPECT_EQ(debrief_ground_object_of(all_records()[0].a), object(0));
    EXPECT_EQ(all_records()[0].b, 0);
}
