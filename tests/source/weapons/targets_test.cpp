// tests/source/weapons/targets_test.cpp
// The handle pool, its designations and releases, the queries and their fatal texts, the
// weapon-range limits and the line of sight on the fixture island.
#include "source/weapons/targets.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <functional>
#include <string>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/maths/trig.h"
#include "source/drone/drone.h"
#include "source/gameplay/gameplay.h"
#include "source/models/model.h"
#include "source/weapons/weapons.h"
#include "tests/support/mission_builder.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/ground_objects.h"
#include "tools/datagen/shapes.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

// EXPECT_EXIT runs its statement in a child process and hands the wait status to this predicate. A
// normal exit with a nonzero status passes; death by a signal or a clean exit with 0 does not.
auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };

// A sector is 4,194,304 units on a side, which at 256 units to the foot is 16,384 ft.
constexpr int32_t sector = 1 << 22;
// The height of 5,000 units is about 19.5 ft, so the point is off the ground; the classification
// test depends on that.
const int32_t somewhere[3] = {10 * sector, 12 * sector, 5000};

// The pool, its search cursor and its count are globals, so they are reset before each test and
// again after it, leaving no used slots to whatever runs next.
struct target_pool : testing::Test {
    void SetUp() override { initialise_targets(); }
    void TearDown() override { initialise_targets(); }
};

// The fields not set here stay zero. A handle keeps the address of its entry, so the caller must
// hold the result in a variable that outlives every use of the handle.
ground_object_entry entry_of_shape(int32_t shape, uint16_t heading = 0, uint16_t flags = 0)
{
    ground_object_entry e{};
    set_ground_object_field(&e, ground_object_shape_field, static_cast<uint16_t>(shape));
    set_ground_object_field(&e, ground_object_heading_field, heading);
    set_ground_object_field(&e, ground_object_flags_field, flags);
    return e;
}

} // namespace

TEST_F(target_pool, the_search_wraps_and_a_full_pool_is_fatal)
{
    // The cursor holds the slot where the next search starts. Starting at the last slot, the first
    // search takes it and leaves the cursor one past the end; the second finds nothing there,
    // wraps to slot 0 and leaves the cursor at 1.
    last_target_slot = target_slots - 1;
    EXPECT_EQ(designate_fixed_point_target(somewhere), &targets[target_slots - 1]);
    EXPECT_EQ(last_target_slot, target_slots);
    EXPECT_EQ(designate_fixed_point_target(somewhere), &targets[0]) << "after nothing in the upper run";
    EXPECT_EQ(last_target_slot, 1);
    // The last slot and slot 0 are already taken, so target_slots - 2 more designations fill the
    // pool exactly.
    for (int32_t i = 2; i < target_slots; i++)
        ASSERT_NE(designate_fixed_point_target(somewhere), nullptr) << i;
    EXPECT_EQ(number_active_targets, target_slots);
    EXPECT_EXIT(designate_fixed_point_target(somewhere), failed, "No target slots left");
}

TEST_F(target_pool, released_slots_come_back_and_the_count_stays_true)
{
    target_handle* a = designate_fixed_point_target(somewhere);
    target_handle* b = designate_fixed_point_target(somewhere);
    ASSERT_EQ(number_active_targets, 2);
    release_target(a);
    EXPECT_EQ(a->type, target_kind_none);
    EXPECT_EQ(number_active_targets, 1);
    release_target(a);
    EXPECT_EQ(number_active_targets, 1) << "a double release frees nothing more";
    // The cursor has moved past both slots. Setting it back to 0 makes the search meet the freed
    // slot first, which shows that a released slot can be used again.
    last_target_slot = 0;
    EXPECT_EQ(designate_fixed_point_target(somewhere), a);
    EXPECT_EQ(number_active_targets, 2);
    release_target_sanely(b);
    // A null handle is accepted and frees nothing: the count drops from 2 to 1 through b alone.
    release_target_sanely(nullptr);
    EXPECT_EQ(number_active_targets, 1);
    // A search that finds nothing gives its count back.
    for (target_handle& t : targets)
        t.type = target_kind_fixed_point;
    // The slots are marked used by hand while the count is forced to 0, so a failed search that
    // kept its increment would show as 1. Unlike the designate calls, this lower-level search
    // returns null on a full pool and does not stop the program.
    number_active_targets = 0;
    EXPECT_EQ(get_next_target_slot(), nullptr);
    EXPECT_EQ(number_active_targets, 0);
}

TEST_F(target_pool, release_sanely_keeps_a_drones_own_handle_and_frees_a_ground_one)
{
    test_support::drone_shapes shapes;
    drone_record* d = test_support::make_drone(test_support::make_task(2, 4), 401);
    // The handle lives inside the drone record and not in the pool, so a release must leave both
    // its type and its object as they were.
    const target_handle before = d->own_handle;
    ASSERT_EQ(d->own_handle.type, target_kind_mobile_object);
    release_target_sanely(&d->own_handle);
    EXPECT_EQ(d->own_handle.type, target_kind_mobile_object);
    EXPECT_EQ(d->own_handle.object, before.object);
    // Designating a drone returns the handle inside its record. No pool slot is taken, and the
    // count stays 0.
    EXPECT_EQ(designate_mobile_target(&d->object), &d->own_handle) << "no slot for a drone";
    EXPECT_EQ(number_active_targets, 0);

    ground_object_entry e = entry_of_shape(1);
    target_handle* g = designate_ground_target(&e, somewhere);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->type, target_kind_ground_object);
    EXPECT_EQ(g->object, &e);
    EXPECT_EQ(g->classification, 0);
    EXPECT_EQ(number_active_targets, 1);
    release_target_sanely(g);
    EXPECT_EQ(g->type, target_kind_none);
    EXPECT_EQ(number_active_targets, 0);

    weapon_round* round = construct_simple_weapon(23, &d->position, &d->own_handle, 0, d);
    // This handle is made by hand because designating a round is itself fatal, as checked below.
    target_handle r{};
    r.type = target_kind_mobile_object;
    r.object = &round->instance;
    // The fatal exit happens in the child process, so the round and the handle are still intact
    // here for the checks that follow.
    EXPECT_EXIT(release_target_sanely(&r), failed, "Trying to release weapon round as target, no AMMs thank you!");
    EXPECT_EXIT(designate_mobile_target(&round->instance), failed,
                "Trying to designate weapon round as target, no AMMs thank you!");
    // A guided round may aim at a decoy round only.
    EXPECT_EXIT(has_target_flared(&r), failed, "Weapon targeted on another weapon! How'd that happen\\?");
    // Changing the type in place turns the same round into one that the queries accept as a
    // target, so the flare check now answers 0 where it stopped the program before.
    round->type = 7;
    EXPECT_EQ(has_target_flared(&r), 0);
    EXPECT_EQ(get_target_classification(&r), 2);
    EXPECT_EQ(get_target_as_round_func(&r), round);
    EXPECT_EQ(get_target_as_drone_func(&r), nullptr);
    EXPECT_EQ(has_target_chaffed(&d->own_handle), 0);
    // The owner kind sits in the flags from bit 6 up. All zero gives kind 0, reported as unknown;
    // 5 << 6, which is 320, gives kind 5, reported as illegal.
    object_3d_instance stray{};
    r.object = &stray;
    EXPECT_EXIT(release_target_sanely(&r), failed, "Weapon targeted on object with unknown user type!");
    stray.flags = 5u << 6;
    EXPECT_EXIT(release_target_sanely(&r), failed, "Weapon targeted on object with illegal user type!");
    destroy_round(round);
}

TEST_F(target_pool, fixed_points_read_ground_when_designated_and_by_the_terrain_otherwise)
{
    target_handle* p = designate_fixed_point_target(somewhere);
    EXPECT_EQ(get_target_classification(p), 1) << "preset, though it lies in the air";
    // A handle made by hand has classification 0, meaning not worked out yet, so the first query
    // compares its height with the terrain and stores the answer. A designated fixed point skips
    // this because its classification is preset to 1.
    target_handle air{};
    air.type = target_kind_fixed_point;
    air.position[2] = 5000;
    EXPECT_EQ(get_target_classification(&air), 2);
    // The point is now at ground level, but the stored 2 is still returned. The fresh handle
    // below, at the same height, reads 1.
    air.position[2] = 0;
    EXPECT_EQ(get_target_classification(&air), 2) << "cached";
    target_handle ground{};
    ground.type = target_kind_fixed_point;
    EXPECT_EQ(get_target_classification(&ground), 1);
    int32_t at[3];
    ASSERT_EQ(get_target_position(p, at), 1);
    EXPECT_EQ(at[2], somewhere[2]);
    EXPECT_EQ(get_target_speed(p), 0);
    EXPECT_EQ(get_target_side(p), 0);
    EXPECT_EQ(get_target_object_number(p), 0);
    EXPECT_STREQ(get_target_name(p, 1), "Fixed point target");
    // A free handle counts as destroyed.
    target_handle none{};
    EXPECT_EQ(get_target_status(&none), 1);
    EXPECT_EQ(get_target_status(p), 0);
    EXPECT_STREQ(get_target_name(&none, 1), "No Target");
}

TEST_F(target_pool, sector_range_rounds_to_whole_sectors)
{
    // Targets share the origin's offset of 100 units within its sector, so each case lies a whole
    // number of sectors away.
    const vec3d origin{10 * sector + 100, 10 * sector + 100, 0};
    struct {
        // The range is rounded to the nearest sector, with an exact half going down. 2,097,152
        // units is half a sector and gives 0, so a target one sector east is out; one unit more
        // gives 1 and it is in. Likewise 2.5 sectors gives 2, too short for a target 3 sectors
        // west.
        int32_t sectors_east, range, in;
    } cases[] = {
        {0, 0, 1}, {1, 0, 0}, {1, sector, 1}, {2, sector, 0}, {1, 1 << 21, 0}, {1, (1 << 21) + 1, 1},
        {-3, 3 * sector, 1}, {-3, 2 * sector + (1 << 21), 0},
    };
    for (auto c : cases) {
        target_handle t{};
        t.type = target_kind_fixed_point;
        t.position[0] = origin.x + c.sectors_east * sector;
        t.position[1] = origin.y;
        EXPECT_EQ(target_in_sector_range(&t, &origin, c.range), c.in) << c.sectors_east << " " << c.range;
    }
}

// Each query on a free handle, a type above 3 and a mobile object of owner kind 0.
struct unreadable_handles : testing::TestWithParam<int32_t> {};

TEST_P(unreadable_handles, stop_the_query_with_its_text)
{
    int32_t out[3];
    const struct {
        const char* name;
        std::function<void(target_handle*)> run;
        // These flags say which bad handles are fatal for the query. Status is the one query that
        // answers for a free handle, and those with on_unknown_owner false are not tried on the
        // stray object.
        bool on_free, on_unknown_owner;
    } queries[] = {
        {"position", [&](target_handle* h) { get_target_position(h, out); }, true, false},
        {"pos", [](target_handle* h) { get_target_pos(h); }, true, false},
        {"heading", [&](target_handle* h) { get_target_heading_vector(h, out); }, true, false},
        {"object", [](target_handle* h) { get_target_object_number(h); }, true, false},
        {"speed", [](target_handle* h) { get_target_speed(h); }, true, true},
        {"status", [](target_handle* h) { get_target_status(h); }, false, true},
        {"side", [](target_handle* h) { get_target_side(h); }, true, false},
        {"damage", [](target_handle* h) { get_target_damage(h); }, true, true},
        {"radar", [](target_handle* h) { target_emits_radar(h); }, true, true},
        {"classification", [](target_handle* h) { get_target_classification(h); }, true, true},
    };
    const auto& q = queries[GetParam()];
    target_handle free_handle{};
    target_handle illegal{};
    // 4 is the first value past the valid kinds, and the fatal text repeats it. The parentheses
    // are escaped below because the expected text is a regular expression.
    illegal.type = 4;
    viewpoint where{};
    object_3d_instance stray{};
    // The stray object gets a viewpoint to point at, so a query that reads its position does not
    // follow a null pointer before it reaches the owner kind.
    stray.world = &where;
    target_handle unknown_owner{};
    unknown_owner.type = target_kind_mobile_object;
    unknown_owner.object = &stray;
    if (q.on_free) {
        EXPECT_EXIT(q.run(&free_handle), failed, "Trying to get data on target of unknown type") << q.name;
    } else {
        EXPECT_EQ(get_target_status(&free_handle), 1) << "a free handle counts as destroyed";
    }
    EXPECT_EXIT(q.run(&illegal), failed, "Trying to get data on target of illegal \\(4\\) type") << q.name;
    if (q.on_unknown_owner) {
        EXPECT_EXIT(q.run(&unknown_owner), failed, "Mobile instance of unknown type") << q.name;
    }
    // The name query does not stop the program on an illegal type; it returns a text that can be
    // shown.
    EXPECT_STREQ(get_target_name(&illegal, 0), "Illegal target type");
}

// The range is half open and gives 0 to 9, one index for each row of the queries table. A new row
// needs a higher bound or it never runs, and a bound beyond the table would read past its end.
INSTANTIATE_TEST_SUITE_P(each_query, unreadable_handles, testing::Range(0, 10));

TEST_F(target_pool, heading_vectors_by_kind)
{
    test_support::drone_shapes shapes;
    drone_record* d = test_support::make_drone(test_support::make_task(2, 1), 225);
    // Angles use the full 32-bit range for a turn, so 0x40000000 is a quarter turn. The nose
    // direction is the matrix's middle row, elements 3 to 5.
    get_transformation_matrix(0x40000000, 0, 0, d->position.matrix);     // east
    int32_t v[3];
    ASSERT_EQ(get_target_heading_vector(&d->own_handle, v), 1);
    EXPECT_EQ(v[0], d->position.matrix[3]);
    EXPECT_EQ(v[1], d->position.matrix[4]);
    EXPECT_EQ(v[2], d->position.matrix[5]);

    // The player's aircraft: its direction of flight, not its nose.
    drone_record* player = test_support::make_drone(test_support::make_task(1, 1), 1318);
    get_transformation_matrix(0x40000000, 0, 0, player->position.matrix);
    user_drone = player;
    // With the identity attitude matrix below, body axes equal earth axes, so a forward speed of
    // 300 points north while the drone's own matrix points east. The two answers cannot be
    // confused.
    model.state.u = 300.0;
    model.state.w = 0.0;
    model.state.v = 0.0;
    for (int32_t i = 0; i < 3; i++)
        for (int32_t j = 0; j < 3; j++)
            model.attitude_matrix[i][j] = i == j ? 1.0 : 0.0;
    ASSERT_EQ(get_target_heading_vector(&player->own_handle, v), 1);
    EXPECT_NEAR(v[0], 0, 2);
    // Full scale is 0x7FFFFFFF; the tolerance of 65,536 is about 0.003 per cent of it.
    EXPECT_NEAR(v[1], 0x7FFFFFFF, 1 << 16) << "north, along the earth x axis";
    EXPECT_EQ(v[2], 0);
    model_airspeed = 300;
    EXPECT_EQ(get_target_speed(&player->own_handle), 300 * 432);
    // Without any velocity there is no direction of flight to scale, so the query falls back to
    // the nose row of the drone's matrix.
    model.state.u = 0.0;
    ASSERT_EQ(get_target_heading_vector(&player->own_handle, v), 1);
    EXPECT_EQ(v[0], player->position.matrix[3]) << "standing still: its nose";
    // The pointer is global, and left set it would make later queries treat this drone as the
    // player's.
    user_drone = nullptr;

    // Entry headings have 16 bits, so 0x4000 is a quarter of 65,536. Moved up 16 bits it becomes
    // the 0x40000000 used for the expected sine and cosine.
    ground_object_entry e = entry_of_shape(1, 0x4000);      // 90 degrees
    target_handle g{};
    g.type = target_kind_ground_object;
    g.object = &e;
    ASSERT_EQ(get_target_heading_vector(&g, v), 1);
    EXPECT_EQ(v[0], table_sine(0x40000000));
    EXPECT_EQ(v[1], table_cosine(0x40000000));
    EXPECT_EQ(v[2], 0);
    EXPECT_EQ(get_target_speed(&g), 0);

    target_handle p{};
    p.type = target_kind_fixed_point;
    ASSERT_EQ(get_target_heading_vector(&p, v), 1);
    // A fixed point has no heading, so it gets a token north vector of length 1, not one at the
    // full scale of the other kinds.
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 1);
    EXPECT_EQ(v[2], 0);
}

// One flags word carries all the state: destroyed in bit 0, side from bit 1, damage from bit 3,
// laser designation in bit 11. Here 1 + 4 + 296 + 2,048 makes 2,349, and each reader must pick out
// its own part.
TEST_F(target_pool, ground_readers_take_the_entry_flag_bits)
{
    // Destroyed, side 2, damage 37, laser-designated.
    ground_object_entry e = entry_of_shape(77, 0, static_cast<uint16_t>(1 | 2 << 1 | 37 << 3 | 1 << 11));
    target_handle* g = designate_ground_target(&e, somewhere);
    EXPECT_EQ(get_target_status(g), 1);
    EXPECT_EQ(get_target_side(g), 2);
    EXPECT_EQ(get_target_damage(g), 37);
    EXPECT_EQ(target_laser_designated_by_ground_forces(g), 1);
    EXPECT_EQ(target_emits_radar(g), 0) << "ground objects never count";
    EXPECT_EQ(get_target_object_number(g), 77);
    EXPECT_EQ(get_target_classification(g), 1);
    EXPECT_EQ(get_target_as_gndobj_func(g), &e);
    EXPECT_EQ(get_target_as_drone_func(g), nullptr);
    int32_t at[3];
    get_target_position(g, at);
    // The entry was designated at a height of 5,000 units, but the position query gives 0.
    EXPECT_EQ(at[2], 0) << "a ground object's height is 0";
    target_handle copy = *g;
    EXPECT_EQ(targets_equivalent(g, &copy), 1);
    // Ground targets are compared by entry address and not by content, so an identical copy is a
    // different target. Fixed points are compared by position, where one unit of height is enough
    // to differ.
    ground_object_entry other = e;
    copy.object = &other;
    EXPECT_EQ(targets_equivalent(g, &copy), 0);
    target_handle p1{}, p2{};
    p1.type = p2.type = target_kind_fixed_point;
    p2.position[2] = 1;
    EXPECT_EQ(targets_equivalent(&p1, &p2), 0);
    p2.position[2] = 0;
    EXPECT_EQ(targets_equivalent(&p1, &p2), 1);
}

// The limits come from the gameplay object found in the target's sector, and for an APC also from
// the shape: 54 and 96 get the AAA figures, 201 the SAM ones, 80 none. At 256 units to the foot,
// 128,000 to 1,344,000 is 500 to 5,250 ft.
TEST_F(target_pool, weapon_range_limits_of_the_gameplay_objects)
{
    // The offset of 500 keeps the point inside sector 20, 21, the cell of gameplay_data filled
    // below.
    const int32_t at[3] = {20 * sector + 500, 21 * sector + 500, 0};
    struct {
        int32_t kind;       // 0 AAA, 1 SAM, 2 tank, 3 APC
        int32_t shape, minimum, maximum;
    } cases[] = {
        {0, 90, 128000, 1344000},    {1, 80, 1280000, 6400000}, {2, 90, 25600, 97999872},
        {3, 54, 128000, 1344000},    {3, 201, 1280000, 6400000}, {3, 96, 128000, 1344000},
        {3, 80, 0, 0},
    };
    for (auto c : cases) {
        // The table still points at the previous pass's site, a local that no longer exists, so it
        // is cleared before each case and once more after the loop.
        std::memset(gameplay_data, 0, sizeof(gameplay_data));
        ground_object_entry e = entry_of_shape(c.shape);
        target_handle* own = designate_ground_target(&e, at);
        gameplay_object site{};
        site.handle = own;
        gameplay_sector& s = gameplay_data[20][21];
        gameplay_object** slots[] = {s.aaa, s.sam, s.tanks, s.apc};
        // Slot 0 stays null, so the search has to step over an empty slot to find the site.
        slots[c.kind][1] = &site;
        target_handle aim = *own;       // another handle of the same ground object
        EXPECT_EQ(get_target_min_weapon_range(&aim), c.minimum) << c.kind << " " << c.shape;
        EXPECT_EQ(get_target_max_weapon_range(&aim), c.maximum) << c.kind << " " << c.shape;
        // The same contents at another address match no gameplay object, and the limit is then 0.
        ground_object_entry stranger = e;
        aim.object = &stranger;
        EXPECT_EQ(get_target_max_weapon_range(&aim), 0);
        release_target(own);
    }
    std::memset(gameplay_data, 0, sizeof(gameplay_data));
    target_handle p{};
    p.type = target_kind_fixed_point;
    EXPECT_EQ(get_target_max_weapon_range(&p), 0);
}

// ---- Line of sight on the fixture island -------------------------------------------------------

namespace {

struct island_sight : testing::Test {
    visual_initialisation_record record{};
    void SetUp() override
    {
        test_support::load_island(&record);
        initialise_targets();
        // The drones' boxes stop lines.
        get_3d_object_header(225)->bytes[object_3d_flags_byte] |= object_collidable;
    }
    void TearDown() override { initialise_targets(); }

    // Making the drone only fills its record; placing its object puts it in the world, where a
    // line of sight can meet it.
    drone_record* aircraft(int32_t x, int32_t y, int32_t z)
    {
        drone_record* d = test_support::make_drone(test_support::make_task(2, 1), 225, x, y, z);
        place_mobile_object(&d->object);
        return d;
    }
};

// The island's first box building (sector 30, 31) and its world position.
ground_object_entry* island_box(vec3d* at)
{
    // The pointer returned goes into the island's own list. That address matters, because a ground
    // target is recognised by its entry's address.
    ground_object_list list = get_static_sector_list(30, 31);
    for (int32_t i = 0; i < list.count; i++)
        if (ground_object_shape(&list.entries[i]) == datagen::box_shape) {
            *at = ground_object_position(&list.entries[i], 30, 31);
            return &list.entries[i];
        }
    return nullptr;
}

} // namespace

TEST_F(island_sight, the_line_stops_at_terrain_and_at_what_it_does_not_want)
{
    // Posts are a quarter of a sector apart, 4,096 ft. The drones at posts 128 and 134 have the
    // hill at 131 midway between them, and their line at 500 ft runs into its 3,000 ft.
    constexpr int32_t post = 1 << 20;
    constexpr int32_t ft = 256;
    // Over the hill at post (131, 124), 3,000 ft high, at 500 ft.
    drone_record* west = aircraft(128 * post, 124 * post, 500 * ft);
    drone_record* east = aircraft(134 * post, 124 * post, 500 * ft);
    EXPECT_EQ(line_of_sight_on_target(&west->own_handle, &east->own_handle), 0) << "the hill";
    // High above the island: the wanted drone.
    drone_record* a = aircraft(29 * sector + 100, 33 * sector, 20000 * ft);
    drone_record* b = aircraft(31 * sector + 100, 33 * sector, 20000 * ft);
    EXPECT_EQ(line_of_sight_on_target(&a->own_handle, &b->own_handle), 1);
    // Another drone on the line before it.
    drone_record* between = aircraft(30 * sector + 100, 33 * sector, 20000 * ft);
    EXPECT_EQ(line_of_sight_on_target(&a->own_handle, &b->own_handle), 0);
    EXPECT_EQ(line_of_sight_on_target(&a->own_handle, &between->own_handle), 1);

    // A ground object on the line: nearer than the wanted drone stops it, farther does not.
    vec3d box{};
    ground_object_entry* entry = island_box(&box);
    ASSERT_NE(entry, nullptr);
    // 1,000 units is about 4 ft, low enough for the line to run into the building.
    const int32_t low = 1000;
    const int32_t far_from[3] = {box.x - 200 * ft, box.y, low};
    const int32_t far_to[3] = {box.x + 200 * ft, box.y, low};
    target_handle far_point{};
    far_point.type = target_kind_fixed_point;
    std::copy(far_from, far_from + 3, far_point.position);
    drone_record* beyond = aircraft(far_to[0], far_to[1], far_to[2]);
    EXPECT_EQ(line_intercepts_target(far_from, far_to, &far_point, &beyond->own_handle), 0)
        << "the building nearer than the drone";
    // The drone just in front of the building, inside its radius.
    const int32_t front[3] = {box.x - 8 * ft, box.y, low};
    // The drone now stands 192 ft from the start and the building's centre 200 ft. The line
    // touches both, so the answer depends on comparing their distances.
    set_mobile_object(&beyond->object, front[0], front[1], front[2]);
    EXPECT_EQ(line_intercepts_target(far_from, front, &far_point, &beyond->own_handle), 1)
        << "the drone nearer than the building";
    // The drone is taken out of the world so that the building is the object the remaining lines
    // meet.
    remove_mobile_object(&beyond->object);

    // A fixed point with an object on the line sees it; a ground target sees its own entry only.
    target_handle to_point{};
    to_point.type = target_kind_fixed_point;
    EXPECT_EQ(line_intercepts_target(far_from, far_to, &far_point, &to_point), 1);
    // The entry is the island's own, so the building that stops the line is the target itself and
    // counts as seen.
    target_handle* own = designate_ground_target(entry, far_to);
    EXPECT_EQ(line_intercepts_target(far_from, far_to, &far_point, own), 1);
    // A copy has the same contents but another address, so the building on the line is taken for a
    // different object and blocks the view.
    ground_object_entry elsewhere = *entry;
    target_handle other{};
    other.type = target_kind_ground_object;
    other.object = &elsewhere;
    EXPECT_EQ(line_intercepts_target(far_from, far_to, &far_point, &other), 0);
}
