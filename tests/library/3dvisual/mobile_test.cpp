// tests/library/3dvisual/mobile_test.cpp
#include "library/3dvisual/mobile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/sectscan.h"
#include "library/maths/matrix.h"
#include "tests/library/3dvisual/shape_fixture.h"
#include "tools/datagen/shape_variants.h"
#include "tools/datagen/shapes.h"

using namespace skarn;

namespace {

constexpr int32_t sector = 1 << 22;

std::vector<std::string> hook_calls;
void note_place(object_3d_instance* i)
{
    hook_calls.push_back("place " + std::to_string(i->shape));
}
void note_remove(object_3d_instance* i)
{
    hook_calls.push_back("remove " + std::to_string(i->shape));
}

// An instance of a shape at a world position, facing north, in the test's storage.
struct mobile {
    object_3d_instance instance{};
    viewpoint world{};

    mobile(int32_t shape, int32_t x, int32_t y, int32_t z = 0)
    {
        world = {x, y, z, {}};
        mat_identity_3x3(world.matrix);
        construct_3d_object(shape, &instance, &world, nullptr);
    }
    ~mobile() { destruct_3d_object(&instance); }
    mobile(const mobile&) = delete;
    mobile& operator=(const mobile&) = delete;
};

object_3d_instance* head(int32_t sx, int32_t sy)
{
    return mobile_object_map[sx * map_sectors + sy];
}

// Every list: no previous link at its head, each next's previous the one before, each member
// remembering its own list; the members of all lists together.
std::set<const object_3d_instance*> walk_all_lists()
{
    std::set<const object_3d_instance*> members;
    for (int32_t list = 0; list < map_sectors * map_sectors; list++) {
        const object_3d_instance* previous = nullptr;
        for (const object_3d_instance* i = mobile_object_map[list]; i; i = i->next) {
            EXPECT_EQ(i->previous, previous) << "list " << list;
            EXPECT_EQ(i->map_list, list + 1) << "list " << list;
            EXPECT_TRUE(members.insert(i).second) << "linked twice, list " << list;
            previous = i;
        }
    }
    return members;
}

struct mobile_map : test_support::generated_shapes {
    void SetUp() override
    {
        generated_shapes::SetUp();
        start();
    }

    void start()
    {
        initialise_maths_library();
        initialise_3d_objects();
        initialise_mobile_object_map();
        set_user_place_mobile_object(note_place);
        set_user_remove_mobile_object(note_remove);
        hook_calls.clear();
    }
};

// The variant library, whose 453, 1250 and 1307 stay boxes: for the rules the engine keys to
// those numbers.
struct mobile_map_of_variants : mobile_map {
    void SetUp() override
    {
        generated_shapes::SetUp();
        std::strcpy(record.data_directory, (std::string(datagen::variants_folder) + "\\").c_str());
        start();
    }
};

} // namespace

TEST_F(mobile_map, moves_relink_with_hooks_only_across_sectors_and_onto_the_map)
{
    mobile other(datagen::harmless_shape, 6 * sector + 10, 7 * sector + 10);
    mobile box(datagen::box_shape, 5 * sector + 100, 7 * sector + 100);
    place_mobile_object(&other.instance);
    place_mobile_object(&box.instance);
    hook_calls.clear();

    struct {
        const char* what;
        int32_t dx, dy;
        std::vector<std::string> calls;
        object_3d_instance* expected_head;      // of the sector the box is in afterwards
    } cases[] = {
        {"within the sector", 1000, -50, {}, &box.instance},
        {"across the border", sector, 0, {"remove 1", "place 1"}, &box.instance},
        {"off the map", -7 * sector, 0, {"remove 1"}, nullptr},
        {"back onto the map", 7 * sector, 0, {"place 1"}, &box.instance},
    };
    for (auto& c : cases) {
        hook_calls.clear();
        move_mobile_object(&box.instance, c.dx, c.dy, 0);
        EXPECT_EQ(hook_calls, c.calls) << c.what;
        if (c.expected_head) {
            EXPECT_EQ(head(box.world.x >> 22, box.world.y >> 22), c.expected_head) << c.what;
        }
        std::set<const object_3d_instance*> members = walk_all_lists();
        EXPECT_EQ(members.count(&box.instance), c.expected_head ? 1u : 0u) << c.what;
    }
    // At the front of the new list, the old head behind it.
    EXPECT_EQ(box.world.x >> 22, 6);
    EXPECT_EQ(box.instance.next, &other.instance);
    EXPECT_EQ(other.instance.previous, &box.instance);
    EXPECT_EQ(head(5, 7), nullptr);

    hook_calls.clear();
    set_mobile_object(&box.instance, 20 * sector, 30 * sector, 500);
    EXPECT_EQ(hook_calls, (std::vector<std::string>{"remove 1", "place 1"}));
    EXPECT_EQ(head(20, 30), &box.instance);
    EXPECT_EQ(head(6, 7), &other.instance);
    EXPECT_EQ(box.world.z, 500);
}

TEST_F(mobile_map, removes_keep_every_list_well_linked)
{
    // Three in one sector (c heads it), one elsewhere.
    mobile a(datagen::box_shape, 3 * sector + 10, 3 * sector + 10);
    mobile b(datagen::chimney_shape, 3 * sector + 20, 3 * sector + 20);
    mobile c(datagen::harmless_shape, 3 * sector + 30, 3 * sector + 30);
    mobile d(datagen::box_coarse_shape, 9 * sector, 9 * sector);
    for (mobile* m : {&a, &b, &c, &d})
        place_mobile_object(&m->instance);
    hook_calls.clear();

    // A destroyed instance moved without relinking is taken out of the list it was placed in.
    b.instance.flags |= instance_destroyed;
    b.world.x += 20 * sector;
    remove_mobile_object(&b.instance);
    EXPECT_EQ(hook_calls, (std::vector<std::string>{"remove 445"}));
    // So is the head of a list, which then gets the next.
    c.instance.flags |= instance_destroyed;
    c.world.y += 5 * sector;
    remove_mobile_object(&c.instance);
    EXPECT_EQ(head(3, 3), &a.instance);
    // A second remove does nothing, nor calls the hook.
    hook_calls.clear();
    remove_mobile_object(&b.instance);
    remove_mobile_object(&c.instance);
    remove_mobile_object(&d.instance);
    remove_mobile_object(&d.instance);
    EXPECT_EQ(hook_calls, (std::vector<std::string>{"remove 2"}));
    // One that is not destroyed and moved without relinking: no hook, but no stale link either.
    hook_calls.clear();
    a.world.x += 2 * sector;
    remove_mobile_object(&a.instance);
    EXPECT_TRUE(hook_calls.empty());

    EXPECT_TRUE(walk_all_lists().empty());
    // Placing twice keeps one link.
    place_mobile_object(&d.instance);
    place_mobile_object(&d.instance);
    EXPECT_EQ(walk_all_lists().size(), 1u);
    EXPECT_EQ(d.instance.next, nullptr);
}

TEST_F(mobile_map, range_search_returns_the_later_placed_first_and_ends)
{
    mobile first(datagen::box_shape, 10 * sector + 1000, 10 * sector + 1000);
    mobile second(datagen::box_shape, 10 * sector + 2000, 10 * sector + 2000);
    mobile far(datagen::box_shape, 12 * sector, 10 * sector);
    for (mobile* m : {&first, &second, &far})
        place_mobile_object(&m->instance);
    vec3d centre = {10 * sector + 1500, 10 * sector + 1500, 0};

    EXPECT_EQ(get_mobile_object_in_range(&centre, 10000, search_start), &second.instance);
    EXPECT_EQ(get_mobile_object_in_range(&centre, 10000, search_continue), &first.instance);
    EXPECT_EQ(get_mobile_object_in_range(&centre, 10000, search_continue), nullptr);
    // Range 0 finds none: nothing is nearer than 0.
    vec3d on_it = {first.world.x, first.world.y, 0};
    EXPECT_EQ(get_mobile_object_in_range(&on_it, 0, search_start), nullptr);
    // A wide range reaches the next sectors.
    EXPECT_EQ(get_mobile_object_in_range(&centre, 3 * sector, search_start), &second.instance);
    EXPECT_EQ(get_mobile_object_in_range(&centre, 3 * sector, search_continue), &first.instance);
    EXPECT_EQ(get_mobile_object_in_range(&centre, 3 * sector, search_continue), &far.instance);
    EXPECT_EQ(get_mobile_object_in_range(&centre, 3 * sector, search_continue), nullptr);
    // Off the map: none, and the finished search stays finished.
    vec3d off = {-1, 5, 0};
    EXPECT_EQ(get_mobile_object_in_range(&off, 10000, search_start), nullptr);
    EXPECT_EXIT(get_mobile_object_in_range(&centre, 10000, search_continue), testing::ExitedWithCode(255),
                "Attempted to continue completed search. \\(\\\\library\\\\3dvisual\\\\mobile:");
}

TEST_F(mobile_map, point_test_takes_the_first_collidable_within_its_radius)
{
    mobile box(datagen::box_shape, 20 * sector, 20 * sector);
    mobile near(datagen::box_shape, 20 * sector + 100, 20 * sector);
    place_mobile_object(&box.instance);
    place_mobile_object(&near.instance);
    int32_t radius = header_word(get_3d_object_header(datagen::box_shape), header_radius);
    vec3d inside = {20 * sector + radius - 10, 20 * sector, 0};
    vec3d outside = {20 * sector + radius + 200, 20 * sector, 0};

    EXPECT_EQ(mobile_object_point_collision_test(&inside, nullptr, nullptr), &near.instance);
    EXPECT_EQ(mobile_object_point_collision_test(&inside, &near.instance, nullptr), &box.instance);
    EXPECT_EQ(mobile_object_point_collision_test(&inside, &near.instance, &box.instance), nullptr);
    EXPECT_EQ(mobile_object_point_collision_test(&outside, nullptr, nullptr), nullptr);
    vec3d off = {20 * sector, 0x10000000, 0};
    EXPECT_EQ(mobile_object_point_collision_test(&off, nullptr, nullptr), nullptr);
}

TEST_F(mobile_map, segment_test_visits_the_rectangle_of_its_ends_sectors)
{
    // The segment runs along x + y = 8 sectors from the middle of (2, 5) to the middle of (4, 3),
    // through the corners (3, 5) and (4, 4): boxes just beside it lie in seven of the nine sectors.
    const int32_t h = sector / 2, q = sector / 4;
    vec3d p1 = {2 * sector + h, 5 * sector + h, 0};
    vec3d p2 = {4 * sector + h, 3 * sector + h, 0};
    struct { int32_t x, y; } places[] = {
        {2 * sector + h + q + 700, 5 * sector + h - q + 700},   // (2, 5)
        {3 * sector + 500, 5 * sector + 500},       // (3, 5), by the corner
        {3 * sector - 500, 5 * sector - 500},       // (2, 4)
        {3 * sector + h, 4 * sector + h + 1000},    // (3, 4)
        {4 * sector + 500, 4 * sector + 500},       // (4, 4)
        {4 * sector - 500, 4 * sector - 500},       // (3, 3)
        {4 * sector + h, 3 * sector + h + 1000},    // (4, 3)
    };
    for (auto p : places) {
        initialise_mobile_object_map();
        mobile box(datagen::box_shape, p.x, p.y);
        place_mobile_object(&box.instance);
        EXPECT_EQ(mobile_object_line_collision_test(&p1, &p2, nullptr, nullptr), &box.instance)
            << (p.x >> 22) << ", " << (p.y >> 22);
        EXPECT_EQ(mobile_object_line_collision_test(&p1, &p2, &box.instance, nullptr), nullptr);
        remove_mobile_object(&box.instance);
    }
    // The nearer of two wins, and of equals the one visited first (lower x sector).
    initialise_mobile_object_map();
    mobile nearer(datagen::box_shape, 3 * sector + h, 4 * sector + h + 300);
    mobile farther(datagen::box_shape, 3 * sector + h + 2000, 4 * sector + h + 2000);
    mobile equal_a(datagen::box_shape, 2 * sector + h + q + 700, 5 * sector + h - q + 700);
    mobile equal_b(datagen::box_shape, 4 * sector + h - q + 700, 3 * sector + h + q + 700);
    for (mobile* m : {&farther, &nearer})
        place_mobile_object(&m->instance);
    EXPECT_EQ(mobile_object_line_collision_test(&p1, &p2, nullptr, nullptr), &nearer.instance);
    remove_mobile_object(&nearer.instance);
    remove_mobile_object(&farther.instance);
    vec3d a = {equal_a.world.x, equal_a.world.y, 0}, b = {equal_b.world.x, equal_b.world.y, 0};
    ASSERT_EQ(get_3d_perpendicular_distance_of_point_from_line(&p1, &p2, &a),
              get_3d_perpendicular_distance_of_point_from_line(&p1, &p2, &b));
    place_mobile_object(&equal_b.instance);
    place_mobile_object(&equal_a.instance);
    EXPECT_EQ(mobile_object_line_collision_test(&p1, &p2, nullptr, nullptr), &equal_a.instance);
    // An end off the map: none.
    vec3d off = {p2.x, -5, 0};
    EXPECT_EQ(mobile_object_line_collision_test(&p1, &off, nullptr, nullptr), nullptr);
}

TEST_F(mobile_map_of_variants, carrier_holding_the_segments_end_wins_over_a_nearer_instance)
{
    // The carrier a box of 5,120 units a side; the segments cross the other box on their way.
    mobile carrier(datagen::carrier_shape, 30 * sector, 30 * sector);
    mobile box(datagen::box_shape, 30 * sector + 40000, 30 * sector);
    place_mobile_object(&carrier.instance);
    place_mobile_object(&box.instance);     // visited first
    vec3d p1 = {30 * sector + 80000, 30 * sector, 2000};
    vec3d p2 = {30 * sector + 1000, 30 * sector + 1000, 2000};     // on the carrier
    vec3d beside = {30 * sector + 10000, 30 * sector, 2000};
    EXPECT_EQ(mobile_object_line_collision_test(&p1, &p2, nullptr, nullptr), &carrier.instance);
    // Its box holding neither end, the carrier is no candidate at all.
    EXPECT_EQ(mobile_object_line_collision_test(&p1, &beside, nullptr, nullptr), &box.instance);
}

TEST_F(mobile_map, box_faces_miss_the_strict_test_and_hit_the_inclusive_one)
{
    mobile box(datagen::box_shape, 40 * sector, 40 * sector, 10000);
    // Turned a quarter: its own x axis points north.
    get_skew_only_transformation_matrix(0x40000000u, box.world.matrix);
    const object_3d_header* h = get_3d_object_header(datagen::box_shape);
    int32_t max_x = header_word(h, header_max_x);
    vec3d inside = {box.world.x, box.world.y, box.world.z + 10};
    struct { const char* what; vec3d point; object_3d_instance* strict; int32_t inclusive; } cases[] = {
        {"centre", inside, &box.instance, 1},
        {"on a face", {0, 0, 0}, nullptr, 1},
        {"beyond a face", {0, 0, 0}, nullptr, 0},
    };
    // The face of the box's own +x lies along world y after the turn.
    vec3d face = {box.world.x, box.world.y, box.world.z};
    vec3d axis_x = {box.world.matrix[0], box.world.matrix[1], box.world.matrix[2]};
    int32_t along = axis_x.x != 0 ? 0 : 1;
    int32_t sign = (along == 0 ? axis_x.x : axis_x.y) > 0 ? 1 : -1;
    (along == 0 ? face.x : face.y) += sign * max_x;
    cases[1].point = face;
    cases[2].point = face;
    (along == 0 ? cases[2].point.x : cases[2].point.y) += sign;
    for (auto& c : cases) {
        EXPECT_EQ(bounding_box_point_collision_test(&box.instance, &c.point), c.strict) << c.what;
        EXPECT_EQ(get_rotated_mobile_object_collision_test(&box.instance, &c.point), c.inclusive) << c.what;
    }
}

TEST_F(mobile_map, box_test_finds_a_sub_instance_at_its_place)
{
    mobile wingman(datagen::wingman_form_shape, 44 * sector, 44 * sector, 20000);
    maintain_3d_object(&wingman.instance);
    ASSERT_GE(static_cast<int32_t>(wingman.instance.flags & instance_sub_object_count_mask), 2);
    object_3d_instance* part = wingman.instance.sub_objects[1];
    ASSERT_NE(part, nullptr);
    vec3d at_part = {part->world->x, part->world->y, part->world->z + 1};
    // The part lies outside the body's own box.
    EXPECT_EQ(bounding_box_point_collision_test(&wingman.instance, &at_part), part);
    vec3d far = {44 * sector + 1000000, 44 * sector, 20000};
    EXPECT_EQ(bounding_box_point_collision_test(&wingman.instance, &far), nullptr);
}

TEST(draw_mobile_object, draws_the_instance_at_the_range_it_was_filed_with)
{
    // Not drawable, so the renderer leaves it alone: only the range is handed on.
    viewpoint world{};
    object_3d_instance instance{};
    instance.world = &world;
    instance.range = 5;
    object_buffer_entry entry{};
    entry.type = object_mobile;
    entry.range = -123456;
    entry.data.mobile.instance = &instance;
    draw_mobile_object(&entry);
    EXPECT_EQ(instance.range, -123456);
    entry.data.mobile.instance = nullptr;
    draw_mobile_object(&entry);
}

namespace {

int32_t callback_draw(object_3d_instance*, vertex_record*, viewpoint*, int32_t)
{
    return 1;
}

// The entries the last scan filed, by type.
std::vector<int32_t> filed_types()
{
    std::vector<int32_t> types;
    for (int32_t i = 0; i < next_object_buffer_space; i++)
        types.push_back(object_buffer[i].type);
    return types;
}

} // namespace

TEST_F(mobile_map_of_variants, scan_takes_the_depth_band_own_routines_and_far_visible_shapes_with_shadows)
{
    // The eye at sea level looking north along +y.
    vp = {20 * sector, 20 * sector, 0, {}};
    mat_identity_3x3(vp.matrix);
    struct {
        const char* what;
        int32_t shape, ahead, up;
        bool callback, no_shadow, shadows;
        std::vector<int32_t> types;
    } cases[] = {
        {"in the band", datagen::box_shape, 1000, 0, false, false, false, {object_mobile}},
        {"behind the near limit", datagen::box_shape, -300000, 0, false, false, false, {}},
        {"behind, with its own routine", datagen::box_shape, -300000, 0, true, false, false, {object_mobile}},
        {"far-visible beyond the far limit", datagen::carrier_shape, 0x800000, 0, false, false, false,
         {object_mobile}},
        {"far-visible too far", datagen::carrier_shape, 0x1100000, 0, false, false, false, {}},
        {"with its shadow", datagen::box_shape, 5000, 100 * 256, false, false, true,
         {object_mobile, object_mobile_shadow}},
        {"marked as casting none", datagen::box_shape, 5000, 100 * 256, false, true, true, {object_mobile}},
        {"shadow past 2,048 feet", datagen::box_shape, 0x90000, 100 * 256, false, false, true, {object_mobile}},
    };
    for (auto& c : cases) {
        initialise_mobile_object_map();
        mobile m(c.shape, vp.x, vp.y + c.ahead, c.up);
        if (c.callback)
            m.instance.draw_callback = callback_draw;
        if (c.no_shadow)
            m.instance.flags |= instance_no_shadow;
        place_mobile_object(&m.instance);
        draw_shadows = c.shadows;
        x_sector = m.world.x >> 22;
        y_sector = m.world.y >> 22;
        initialise_object_buffer();
        scan_mobile_objects();
        EXPECT_EQ(filed_types(), c.types) << c.what;
        if (!c.types.empty()) {
            const object_buffer_entry& e = object_buffer[0];
            EXPECT_EQ(e.data.mobile.instance, &m.instance) << c.what;
            EXPECT_EQ(e.range < 0, c.ahead < 0) << c.what;
        }
        remove_mobile_object(&m.instance);
    }

    // One entry left and a shadow to file: neither goes in.
    mobile m(datagen::box_shape, vp.x, vp.y + 5000, 100 * 256);
    place_mobile_object(&m.instance);
    draw_shadows = 1;
    x_sector = y_sector = 20;
    initialise_object_buffer();
    while (next_object_buffer_space < object_buffer_size - 1)
        get_object_buffer_space();
    scan_mobile_objects();
    int32_t filed = behind_bin != nullptr;
    for (object_buffer_entry* bin : distance_sort_bins)
        filed += bin != nullptr;
    EXPECT_EQ(filed, 0);
    draw_shadows = 0;
}
