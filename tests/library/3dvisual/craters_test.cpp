// tests/library/3dvisual/craters_test.cpp
#include "library/3dvisual/craters.h"

#include <gtest/gtest.h>

#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/random.h"
#include "tests/library/3dvisual/debris_fixture.h"

using namespace skarn;
using test_support::flat_x, test_support::flat_y, test_support::foot, test_support::sector;

namespace {

// The medium crater gets a rim 2 feet high, so that the height tests have a height to pass.
constexpr int32_t rim_height = 2 * foot;

// Adds craters to the island world of the base fixture. The rim height must be written before
// initialise_craters, which takes the tallest crater height from the shape headers and empties
// both rings.
struct craters : test_support::island_debris {
    void SetUp() override
    {
        island_debris::SetUp();
        set_header_word(get_3d_object_header(medium_crater_shape), header_height, rim_height);
        initialise_craters();
    }

    // Reads the radius from the shape's header, so the collision cases follow the model's size
    // instead of a fixed number.
    static int32_t radius(int32_t shape) { return header_word(get_3d_object_header(shape), header_radius); }
};

// A shape of -1 marks a free slot. Both rings have crater_ring_size slots, so this serves either
// one.
int32_t used_slots(const crater_record* ring)
{
    int32_t n = 0;
    for (int32_t i = 0; i < crater_ring_size; i++)
        n += ring[i].shape != -1;
    return n;
}

} // namespace

TEST_F(craters, start_empty_and_take_the_tallest_collidable_height)
{
    EXPECT_EQ(used_slots(long_life_crater_buffer), 0);
    EXPECT_EQ(used_slots(short_life_crater_buffer), 0);
    EXPECT_EQ(next_long_life_crater, 0);
    EXPECT_EQ(next_short_life_crater, 0);
    EXPECT_EQ(tallest_crater, rim_height);
    EXPECT_EQ(crater_instance.world, &crater_viewpoint);
    EXPECT_EQ(crater_instance.sub_objects, nullptr);
    EXPECT_EQ(crater_instance.flags & instance_sub_object_count_mask, 0u);
    // The splash is tall but cannot be hit: it does not count.
    set_header_word(get_3d_object_header(splash_crater_shape), header_height, 100 * foot);
    // The height was changed after set-up, so the maximum has to be taken again for the splash to
    // have a chance to count.
    initialise_craters();
    EXPECT_EQ(tallest_crater, rim_height);
}

TEST_F(craters, rings_overwrite_their_oldest_and_ignore_positions_off_the_map)
{
    // One more than the ring holds, so the last crater wraps round to slot 0. The heading carries
    // the loop counter and shows which crater a slot holds.
    for (int32_t i = 0; i < crater_ring_size + 1; i++) {
        vec3d p = {flat_x + 100 * i, flat_y, 12345};
        create_long_life_crater(&p, small_crater_shape, i);
    }
    // The 129th replaced the first; the second is still there.
    EXPECT_EQ(long_life_crater_buffer[0].x, flat_x + 100 * crater_ring_size);
    EXPECT_EQ(long_life_crater_buffer[0].heading, crater_ring_size);
    EXPECT_EQ(long_life_crater_buffer[1].x, flat_x + 100);
    EXPECT_EQ(next_long_life_crater, 1);
    // z is the terrain's, not the position's.
    EXPECT_EQ(long_life_crater_buffer[0].z, get_terrain_elevation(flat_x + 100 * crater_ring_size, flat_y));

    struct {
        int32_t x, y;
    } off_map[] = {{0x10000000, flat_y}, {-1, flat_y}, {flat_x, 0x10000000}, {flat_x, -1}};
    // Both axes run from 0 to 0x0FFFFFFF. Each position breaks one limit on one axis, and all four
    // kinds of creation must ignore it.
    for (auto o : off_map) {
        vec3d p = {o.x, o.y, 0};
        create_long_life_crater(&p, small_crater_shape, 0);
        create_short_life_crater(&p, cannon_crater_shape, 0);
        create_splash(&p);
        create_scalable_crater(&p, 100, 1);
    }
    // An unmoved index shows that a refused crater uses up no slot and so pushes out no older one.
    EXPECT_EQ(next_long_life_crater, 1);
    EXPECT_EQ(used_slots(short_life_crater_buffer), 0);
    // The edges themselves are on the map.
    vec3d corner = {0x0FFFFFFF, 0, 0};
    create_short_life_crater(&corner, cannon_crater_shape, 0);
    EXPECT_EQ(used_slots(short_life_crater_buffer), 1);
}

TEST_F(craters, splashes_are_drawn_for_four_updates_and_gone_in_the_fifth)
{
    // The splash takes slot 0 of the short-life ring and the shell mark slot 1, which the checks
    // at the end rely on.
    vec3d ahead = {flat_x, flat_y, 0};
    vec3d beside = {flat_x + 200 * foot, flat_y, 0};
    int32_t matrix[9];
    mat_identity_3x3(matrix);
    create_splash(&ahead);
    create_cannon_crater(&beside, matrix);
    struct {
        int32_t updates;
        int32_t filed;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 1}, {50, 1}};
    // Counts across the cases, so each row gives a total: going from 5 to 50 runs 45 more updates.
    int32_t done = 0;
    for (auto c : cases) {
        for (; done < c.updates; done++)
            update_craters();
        // Empties the object buffer first, so that the count below covers this scan alone.
        initialise_object_buffer();
        scan_craters();
        EXPECT_EQ(filed(object_crater), c.filed) << c.updates << " updates";
    }
    // The splash's slot is free; the shell mark never ages.
    EXPECT_EQ(short_life_crater_buffer[0].shape, -1);
    EXPECT_EQ(short_life_crater_buffer[1].shape, cannon_crater_shape);
    // After 50 updates the age is still 0, so a shell mark goes only when the ring overwrites it.
    EXPECT_EQ(short_life_crater_buffer[1].age, 0);
}

TEST_F(craters, scalable_craters_take_their_shape_from_the_type_alone)
{
    // The size has no part in choosing the shape, even when it is zero or negative; it is only
    // stored as the scale. Type 1 gives the heave crater, and the other types tried give the small
    // one.
    struct {
        int32_t size, type, shape;
    } cases[] = {{0, 1, heave_crater_shape}, {5000, 1, heave_crater_shape}, {-3, 1, heave_crater_shape},
                 {0, 0, small_crater_shape}, {5000, 0, small_crater_shape}, {100, 2, small_crater_shape}};
    for (auto c : cases) {
        vec3d p = {flat_x, flat_y, 0};
        // Read before the call, because creating a crater moves the index on.
        int32_t slot = next_long_life_crater;
        create_scalable_crater(&p, c.size, c.type);
        EXPECT_EQ(long_life_crater_buffer[slot].shape, c.shape) << "size " << c.size << " type " << c.type;
        EXPECT_EQ(long_life_crater_buffer[slot].scale[0], c.size);
    }
}

TEST_F(craters, random_headings_step_the_shared_seed)
{
    // The copy is stepped alongside the shared seed. Equal values at the end prove that each
    // creator draws exactly one number, which matters to everything else that draws from the same
    // sequence.
    random_number_seed = 0xDEADBEEFu;
    uint32_t copy = random_number_seed;
    vec3d p = {flat_x, flat_y, 0};
    struct {
        void (*create)(const vec3d*);
        int32_t shape;
        bool long_life;
    } creators[] = {{create_small_crater, small_crater_shape, true},   {create_medium_crater, medium_crater_shape, true},
                    {create_large_crater, medium_crater_shape, true},  {create_heave_crater, heave_crater_shape, true},
                    {create_splash, splash_crater_shape, false}};
    for (int round = 0; round < 3; round++)
        for (auto c : creators) {
            // The slot has to be picked before the creator runs, since the next index then points
            // past it.
            crater_record* slot = c.long_life ? &long_life_crater_buffer[next_long_life_crater]
                                              : &short_life_crater_buffer[next_short_life_crater];
            c.create(&p);
            // The mask keeps bits 16 to 30, so headings are multiples of 65,536 and the sign bit
            // is clear, which bounds them below 0x80000000, half a turn.
            int32_t expected = static_cast<int32_t>(lcg_step(&copy) & 0x7FFF0000u);
            EXPECT_EQ(slot->heading, expected);
            EXPECT_EQ(slot->shape, c.shape);
            EXPECT_GE(slot->heading, 0);     // within half a turn
        }
    EXPECT_EQ(random_number_seed, copy);

    // A shell mark takes the round's heading and leaves the seed alone.
    int32_t matrix[9];
    // 11,930,465 is one degree, 2^32 / 360 rounded up, so the round heads 30 degrees.
    get_transformation_matrix(30 * 11930465u, 0, 0, matrix);
    crater_record* slot = &short_life_crater_buffer[next_short_life_crater];
    create_cannon_crater(&p, matrix);
    EXPECT_EQ(slot->shape, cannon_crater_shape);
    EXPECT_EQ(static_cast<binary_angle>(slot->heading), get_heading(matrix));
    // The heading is recovered from the matrix, so it is held only to an eighth of a degree.
    EXPECT_NEAR(static_cast<double>(slot->heading), 30 * 11930465.0, 11930465.0 / 8);
    EXPECT_EQ(random_number_seed, copy);
}

TEST_F(craters, scan_files_nothing_unless_the_eye_is_below_the_clouds)
{
    vec3d p = {flat_x, flat_y, 0};
    create_small_crater(&p);
    create_splash(&p);
    // The cloud base itself already counts as in the layer: one unit lower both craters are filed,
    // at the base none.
    struct {
        int32_t eye_z;
        int32_t filed;
    } cases[] = {
        {100 * foot, 2},
        {default_visual_config.cloud_base - 1, 2},
        {default_visual_config.cloud_base, 0},      // in the layer
        {default_visual_config.cloud_top + 1, 0},   // above it
    };
    for (auto c : cases) {
        // The eye stands 2,000 feet south of the craters and looks north, so they lie ahead and
        // only its height decides.
        look_north_from(flat_x, flat_y - 2000 * foot, c.eye_z);
        scan_craters();
        EXPECT_EQ(filed(object_crater), c.filed) << "eye at " << c.eye_z;
    }
    // Out of the depth band: behind the eye, and beyond the far limit.
    look_north_from(flat_x, flat_y + 2000 * foot, 100 * foot);
    scan_craters();
    EXPECT_EQ(filed(object_crater), 0);
    // 1,000 units past the far limit, at a height that passed above, so depth alone rejects the
    // craters.
    look_north_from(flat_x, flat_y - default_visual_config.far_depth_limit - 1000, 100 * foot);
    scan_craters();
    EXPECT_EQ(filed(object_crater), 0);
}

TEST_F(craters, point_test_hits_inside_a_long_life_shape_only)
{
    vec3d centre = {flat_x, flat_y, 0};
    create_long_life_crater(&centre, medium_crater_shape, 0);
    vec3d mark = {flat_x + 100 * foot, flat_y, 0};
    create_short_life_crater(&mark, cannon_crater_shape, 0);
    // The crater took its height from the terrain, so the cases measure from the stored z rather
    // than from the 0 passed in.
    int32_t base = long_life_crater_buffer[0].z;
    int32_t r = radius(medium_crater_shape);
    // The height range includes both ends, from the base to base + rim_height, while the radius is
    // exclusive: r - 1 hits and r misses.
    struct {
        const char* what;
        int32_t x, y, z;
        int32_t hit;
    } cases[] = {
        {"at the base over the centre", flat_x, flat_y, base, 1},
        {"at the rim's height", flat_x, flat_y, base + rim_height, 1},
        {"one unit above the rim", flat_x, flat_y, base + rim_height + 1, 0},
        {"one unit below the base", flat_x, flat_y, base - 1, 0},
        {"just inside the radius", flat_x + r - 1, flat_y, base, 1},
        {"at the radius", flat_x + r, flat_y, base, 0},
        {"on a shell mark", mark.x, mark.y, base, 0},
        {"off the map", -1, flat_y, base, 0},
    };
    for (auto c : cases) {
        vec3d p = {c.x, c.y, c.z};
        EXPECT_EQ(crater_object_point_collision_test(&p), c.hit) << c.what;
    }
    // A crater across a sector border is found only from its own sector.
    initialise_craters();
    // The centre lies 10 units west of the border, in sector 30. The two points tested are both 10
    // units from it, one on each side, so only the sector can explain the different results.
    vec3d border = {31 * sector - 10, flat_y, 0};
    create_long_life_crater(&border, medium_crater_shape, 0);
    vec3d own_side = {31 * sector - 20, flat_y, long_life_crater_buffer[0].z};
    vec3d other_side = {31 * sector, flat_y, long_life_crater_buffer[0].z};
    EXPECT_EQ(crater_object_point_collision_test(&own_side), 1);
    EXPECT_EQ(crater_object_point_collision_test(&other_side), 0);
}

TEST_F(craters, segment_test_keeps_to_the_height_and_sector_bounds)
{
    // On the flat land the crater lies at 0, 10 units east of the border of sectors 30 and 31.
    vec3d at = {31 * sector + 10, flat_y, 0};
    create_long_life_crater(&at, medium_crater_shape, 0);
    // The heights in the table are absolute and hold only for a crater at z 0, so the test stops
    // here if the land is not flat at that level.
    ASSERT_EQ(long_life_crater_buffer[0].z, 0);
    int32_t r = radius(medium_crater_shape);
    // Short segments: the distance comes from the arc tables, coarse for long ones.
    int32_t y0 = flat_y - 30 * foot, y1 = flat_y + 30 * foot;
    // The height checks are inclusive: a segment is dropped only if both ends lie above the
    // tallest crater or both lie below the crater's z. The two border cases pass 11 units from the
    // centre at 31 * sector + 10, one on each side, and only the one in the crater's own sector
    // hits. Touching that sector is enough, as the spanning segment shows, and one end off the map
    // rejects the whole segment.
    struct {
        const char* what;
        vec3d p1, p2;
        int32_t hit;
    } cases[] = {
        {"level across the crater", {at.x, y0, 100}, {at.x, y1, 100}, 1},
        {"down through it", {at.x, flat_y, 30 * foot}, {at.x, flat_y, -10}, 1},
        {"both ends above the tallest crater", {at.x, y0, rim_height + 1}, {at.x, y1, rim_height + 1}, 0},
        {"both ends at the tallest crater", {at.x, y0, rim_height}, {at.x, y1, rim_height}, 1},
        {"wholly below the crater's z", {at.x, y0, -100}, {at.x, y1, -1}, 0},
        {"the higher end at the crater's z", {at.x, y0, -100}, {at.x, y1, 0}, 1},
        {"west of the border, within the radius", {31 * sector - 1, y0, 100}, {31 * sector - 1, y1, 100}, 0},
        {"east of the border, as near", {31 * sector + 21, y0, 100}, {31 * sector + 21, y1, 100}, 1},
        {"spanning both sectors", {31 * sector - 5000, flat_y, 100}, {31 * sector + 5000, flat_y, 100}, 1},
        {"passing beyond the radius", {at.x + r + 300, y0, 100}, {at.x + r + 300, y1, 100}, 0},
        {"an end off the map", {-1, y0, 100}, {at.x, y1, 100}, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(crater_object_line_collision_test(&c.p1, &c.p2), c.hit) << c.what;
}
