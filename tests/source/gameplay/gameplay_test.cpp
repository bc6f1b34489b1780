// tests/source/gameplay/gameplay_test.cpp
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <utility>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/terrain.h"
#include "source/drone/waypoint.h"
#include "source/gameplay/gameplay.h"
#include "source/menus/maps/map.h"
#include "source/models/model.h"
#include "source/weapons/targets.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/features.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

// A sector is 4194304 world units wide. The map has 64 by 64 of them, so valid coordinates run
// from 0 to 0x0FFFFFFF, and 0x10000000 is the first one off the map.
constexpr int32_t sector = 1 << 22;

// A point at the middle of sector (sx, sy).
int32_t mid(int32_t s)
{
    // Sector 10, for example, gives 41943040 + 2097152 = 44040192. Sector 63 still stays well
    // inside int32_t.
    return s * sector + sector / 2;
}

// The zone is loaded once for the whole suite, while map, targets, objects and dynamic lists are
// globals that SetUp brings back to a known state before each test. A test that changes anything
// else, such as shape headers or the carrier flag, has to restore it itself.
struct gameplay : testing::Test {
    // Static because visual_initialisation goes on pointing at it after SetUpTestSuite has
    // returned.
    static inline visual_initialisation_record record{};

    static void SetUpTestSuite()
    {
        test_support::load_war_zone(&record, datagen::fixture_war_zone);
        visual_initialisation = &record;
        record.dynamic_sector_lists = dynamic_sector_lists;
        load_map_world = [](visual_initialisation_record*) {};     // the zone's world is loaded already
    }
    void SetUp() override
    {
        set_map(1);
        initialise_targets();
        std::memset(gameplay_objects, 0, sizeof gameplay_objects);
        destroy_all_gameplay_data();
        clear_dynamic_ground_objects();
    }
    void TearDown() override
    {
        destroy_all_gameplay_data();
        clear_dynamic_ground_objects();
    }
    // A sea point of the sector (the island's ground is raised).
    static std::pair<int32_t, int32_t> sea_point(int32_t sx, int32_t sy)
    {
        // Tries a grid of 16 by 16 points, 262144 units apart, from the sector's low corner and
        // takes the first at or below level 0. Every grid point has almost 262144 units of its
        // sector beyond it, so tests can add small offsets and stay in the sector. A sector
        // without such a point gives {-1, -1}, which callers check through x.
        for (int32_t i = 0; i < 16; i++)
            for (int32_t j = 0; j < 16; j++) {
                const int32_t x = sx * sector + i * (sector / 16), y = sy * sector + j * (sector / 16);
                if (get_terrain_elevation(x, y) <= 0)
                    return {x, y};
            }
        return {-1, -1};
    }
};

TEST_F(gameplay, sides_read_captured_sectors_as_absolute_and_ignore_off_map_points)
{
    EXPECT_EQ(get_gameplay_sector_side(10, 10), 3) << "cleared sectors are neutral";
    // Side 5 is a captured sector: the plain getter returns 5 and the absolute one 2. In the same
    // way 4 reads as 1 below.
    set_gameplay_side(5, mid(10), mid(11));
    EXPECT_EQ(get_gameplay_side(mid(10), mid(11)), 5);
    EXPECT_EQ(get_gameplay_absolute_side(mid(10), mid(11)), 2);
    // 4 | 8 is 12; the bit of value 8 is dropped and 4 remains.
    set_gameplay_sector_side(4 | 8, 12, 12);
    EXPECT_EQ(get_gameplay_sector_side(12, 12), 4) << "only three bits are kept";
    EXPECT_EQ(get_gameplay_sector_absolute_side(12, 12), 1);
    // Both writes lie off the map, one by a negative coordinate and one by sector 64, and must be
    // ignored. Reads off the map give 0, which differs from the 3 of a neutral sector.
    set_gameplay_side(1, -1, 5);
    set_gameplay_sector_side(1, 64, 0);
    EXPECT_EQ(get_gameplay_side(0x10000000, 0), 0);
    EXPECT_EQ(get_gameplay_sector_side(-1, 0), 0);
    set_gameplay_sector_side(1, 20, 20);
    set_gameplay_sector_side(2, 21, 20);
    // The swap exchanges 1 and 2. The sector set to 5 above must come through unchanged.
    swap_gameplay_sides();
    EXPECT_EQ(get_gameplay_sector_side(20, 20), 2);
    EXPECT_EQ(get_gameplay_sector_side(21, 20), 1);
    EXPECT_EQ(get_gameplay_sector_side(10, 11), 5);
}

// Breadth-first distances from the front sectors: the border is never a source.
static void expected_front_distances(uint8_t out[64][64])
{
    // 255 means both "not visited yet" and "never reached". No real distance can collide with it,
    // as two sectors of the map are at most 126 steps apart.
    std::memset(out, 255, 64 * 64);
    std::deque<std::pair<int32_t, int32_t>> queue;
    // Starting at 1 and stopping at 62 keeps the border from being a source, and it also keeps the
    // four neighbour lookups on the map.
    for (int32_t x = 1; x < 63; x++)
        for (int32_t y = 1; y < 63; y++) {
            const int32_t s = get_gameplay_sector_side(x, y);
            if (s != get_gameplay_sector_side(x - 1, y) || s != get_gameplay_sector_side(x + 1, y) ||
                s != get_gameplay_sector_side(x, y - 1) || s != get_gameplay_sector_side(x, y + 1)) {
                out[x][y] = 0;
                queue.emplace_back(x, y);
            }
        }
    // The queue hands out sectors in order of distance, so the first value written to a sector is
    // its shortest and is never revised.
    while (!queue.empty()) {
        auto [x, y] = queue.front();
        queue.pop_front();
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int32_t nx = x + dx, ny = y + dy;
            // The bounds are tested before the array is read, so the order of these conditions
            // matters.
            if (nx < 0 || ny < 0 || nx > 63 || ny > 63 || out[nx][ny] != 255)
                continue;
            out[nx][ny] = static_cast<uint8_t>(out[x][y] + 1);
            queue.emplace_back(nx, ny);
        }
    }
}

TEST_F(gameplay, front_distances_match_a_breadth_first_search_and_the_border_stays_far_unless_reached)
{
    // The pocket covers x 41 to 44 and y 11 to 13. With one side only there is no front and every
    // distance stays 255. In the last case the differing row is the border y = 0, so row 1 gets 0
    // and the border itself 1.
    struct map_case {
        const char* what;
        int32_t (*side)(int32_t x, int32_t y);
    } cases[] = {
        {"a straight front", [](int32_t x, int32_t) { return x < 20 ? 1 : 2; }},
        {"an enemy pocket", [](int32_t x, int32_t y) { return x > 40 && x < 45 && y > 10 && y < 14 ? 2 : 1; }},
        {"one side only", [](int32_t, int32_t) { return 1; }},
        {"a front on the border", [](int32_t, int32_t y) { return y == 0 ? 2 : 1; }},
    };
    for (const map_case& c : cases) {
        for (int32_t x = 0; x < 64; x++)
            for (int32_t y = 0; y < 64; y++)
                set_gameplay_sector_side(c.side(x, y), x, y);
        // Called once the whole map is filled, because the distances are worked out from the sides
        // as they stand at this moment.
        initialise_front_distances();
        uint8_t expected[64][64];
        expected_front_distances(expected);
        for (int32_t x = 0; x < 64; x++)
            for (int32_t y = 0; y < 64; y++)
                ASSERT_EQ(get_distance_to_front_line(x * sector, y * sector), expected[x][y])
                    << c.what << " at " << x << ", " << y;
    }
    EXPECT_EQ(get_distance_to_front_line(-1, 0), -1);
    // A side-only map leaves everything far, and the border front is never a zero.
    for (int32_t x = 0; x < 64; x++)
        set_gameplay_sector_side(1, x, 0);
    // The last case left side 2 in row y = 0 alone, and the loop above has just set that row to 1,
    // so this sector is now the one that differs.
    set_gameplay_sector_side(2, 0, 30);     // differs only on the border
    initialise_front_distances();
    EXPECT_EQ(front_distances[1][30], 0) << "its inner neighbour differs from it";
    EXPECT_EQ(front_distances[0][30], 1) << "the border itself only by relaxation";
    // The single source is (1, 30), and from there to (0, 0) it is 1 + 30 = 31 steps.
    EXPECT_EQ(front_distances[0][0], 31);
}

TEST_F(gameplay, objects_fill_their_slots_and_are_refused_off_the_map_on_raised_ground_or_past_the_slots)
{
    const auto [x, y] = sea_point(10, 10);
    ASSERT_GE(x, 0);
    // The objects stand 256 units apart because positions are rounded down to 256; a smaller step
    // could put them on the same spot.
    for (int32_t i = 0; i < 3; i++)
        add_gameplay_object(gameplay_aaa, x + i * 256, y);
    EXPECT_EQ(get_gameplay_number_aaa(x, y), 2) << "a third AAA is ignored";
    EXPECT_EQ(gameplay_data[10][10].aaa[0]->x, x & ~0xFF);
    // Six objects of each type are offered, more than the largest slot count of 4, so each type
    // has to refuse some. The loop relies on the type constants running without a gap from
    // gameplay_sam to gameplay_extra.
    for (int32_t type = gameplay_sam; type <= gameplay_extra; type++)
        for (int32_t i = 0; i < 6; i++)
            add_gameplay_object(type, x + 1000 * i + 300, y + 77);
    struct count_case {
        int32_t (*count)(int32_t, int32_t);
        int32_t expected;
    } counts[] = {
        {get_gameplay_number_sam, 2},   {get_gameplay_number_tanks, 4}, {get_gameplay_number_apc, 4},
        {get_gameplay_number_recon, 1}, {get_gameplay_number_laser, 2}, {get_gameplay_number_keep, 4},
        {get_gameplay_number_extra, 4},
    };
    for (const count_case& c : counts)
        EXPECT_EQ(c.count(x, y), c.expected);
    // The sea point itself is a multiple of 256, so it is the added 77 that puts the rounding to
    // the test here.
    EXPECT_EQ(gameplay_data[10][10].tanks[0]->y % 256, 0) << "positions are rounded down to 256";

    // Raised ground: the island's highest sample.
    int32_t hx = 0, hy = 0, high = 0;
    // Samples 64 by 64 points, half a million units apart, over the eight by eight sectors from
    // (28, 28). Since high starts at 0, only ground above sea level can be chosen.
    for (int32_t i = 0; i < 64; i++)
        for (int32_t j = 0; j < 64; j++) {
            const int32_t px = 28 * sector + i * (sector / 8), py = 28 * sector + j * (sector / 8);
            if (get_terrain_elevation(px, py) > high) {
                high = get_terrain_elevation(px, py);
                hx = px;
                hy = py;
            }
        }
    ASSERT_GT(high, 0);
    add_gameplay_object(gameplay_sam, hx, hy);
    EXPECT_EQ(get_gameplay_number_sam(hx, hy), 0);
    add_gameplay_object(gameplay_sam, -5, 10);
    EXPECT_EQ(get_gameplay_number_sam(-5, 10), 0);
    // The call runs in a child process, so its exit does not end the test. A status of 255 is what
    // exit(-1) leaves in the low eight bits.
    EXPECT_EXIT(add_gameplay_object(9, x, y), testing::ExitedWithCode(255), "Adding Unknown Gameplay Object");

    // Removal: the nearest of the type, then all.
    gameplay_object* far = gameplay_data[10][10].tanks[3];
    remove_gameplay_object(gameplay_tank, x, y);
    // The tank nearest to the point is the first one added, about 256 units away. Its slot stays
    // empty and is not refilled from the later ones.
    EXPECT_EQ(gameplay_data[10][10].tanks[0], nullptr);
    EXPECT_EQ(far->type, gameplay_tank);
    remove_gameplay_objects(gameplay_tank, x, y);
    EXPECT_EQ(get_gameplay_number_tanks(x, y), 0);
    EXPECT_EQ(far->type, gameplay_free);
}

TEST_F(gameplay, the_pool_holds_two_thousand_objects)
{
    int32_t added = 0;
    for (int32_t sx = 0; sx < 64 && added < 2100; sx++)
        for (int32_t sy = 0; sy < 20 && added < 2100; sy++) {
            const auto [x, y] = sea_point(sx, sy);
            if (x < 0)
                continue;
            // A sector holds four keeps, so the objects have to be spread over at least 525
            // sectors. The counter counts attempts, whether or not the pool still had room.
            for (int32_t i = 0; i < 4; i++, added++)
                add_gameplay_object(gameplay_keep, x + i * 256, y);
        }
    // Without this check the test could pass with a pool that was never offered more than it
    // holds.
    ASSERT_GE(added, 2100);
    int32_t taken = 0;
    for (const gameplay_object& o : gameplay_objects)
        taken += o.type == gameplay_keep;
    // The objects past the limit are dropped without an exit, and both the array and the object
    // count stop at the maximum.
    EXPECT_EQ(taken, max_gameplay_objects);
    EXPECT_EQ(get_gameplay_object_count(), max_gameplay_objects);
}

TEST_F(gameplay, sides_choose_the_static_shapes_and_another_zone_is_fatal)
{
    // Side 3 gets the same shapes as side 1; only side 2 has a set of its own. The choice is the
    // same in zones 1 to 4.
    struct shape_case {
        int32_t side, tank, apc, sam, aaa;
    } cases[] = {{2, 90, 54, 84, 99}, {1, 244, 208, 80, 211}, {3, 244, 208, 80, 211}};
    for (int32_t zone = 1; zone <= 4; zone++) {
        set_map(zone);
        for (const shape_case& c : cases) {
            EXPECT_EQ(get_static_tank_type(c.side, 0), c.tank);
            EXPECT_EQ(get_static_apc_type(c.side, 7), c.apc);
            EXPECT_EQ(get_static_sam_type(c.side), c.sam);
            EXPECT_EQ(get_static_aaa_type(c.side), c.aaa);
        }
    }
    // Setting zone 5 is not itself fatal, only asking for a shape in it. It is set in this
    // process, not in the child, so zone 1 is put back afterwards.
    set_map(5);
    EXPECT_EXIT(get_static_sam_type(2), testing::ExitedWithCode(255), "Invalid map");
    set_map(1);
}

TEST_F(gameplay, dynamic_entries_keep_draw_order_store_shape_99_as_100_and_grow_past_32)
{
    // Three shapes of the fixture with their draw order made 5, 9 and 1.
    const int32_t shapes[3] = {460, 461, 462};
    const int32_t values[3] = {5, 9, 1};
    int32_t saved[3];
    for (int32_t i = 0; i < 3; i++) {
        ASSERT_NE(object_3d_headers[shapes[i]], nullptr);
        saved[i] = header_word(object_3d_headers[shapes[i]], header_sort_value);
        set_header_word(object_3d_headers[shapes[i]], header_sort_value, values[i]);
    }
    const int32_t x = mid(12), y = mid(13);
    insert_dynamic_ground_object(x, y, 460, 0x40000000, 1);
    insert_dynamic_ground_object(x + 256, y, 462, 0, 2);
    insert_dynamic_ground_object(x + 512, y, 461, 0, 1);
    insert_dynamic_ground_object(x + 768, y, 460, 0, 1);
    ground_object_list list = get_dynamic_sector_list(12, 13);
    ASSERT_EQ(list.count, 4);
    // Higher sort values come first: 461 with 9, the two 460s with 5, then 462 with 1, whatever
    // the order of insertion.
    const int32_t order[4] = {461, 460, 460, 462};
    for (int32_t i = 0; i < 4; i++)
        EXPECT_EQ(ground_object_shape(&list.entries[i]), order[i]) << i;
    const int32_t at[3] = {x, y, 0};
    ground_object_entry* first = find_dynamic_ground_object(at);
    ASSERT_NE(first, nullptr);
    // Two entries have shape 460, and the heading shows that the right one was found: only the
    // first was inserted with 0x40000000, of which the upper 16 bits, 0x4000, are kept.
    EXPECT_EQ(ground_object_field_value(first, ground_object_heading_field), 0x4000);
    // A sector is 2^22 units wide and positions are stored in steps of 256, which leaves 14 bits.
    // The middle of the sector is stored as 8192.
    EXPECT_EQ(ground_object_field_value(first, ground_object_x_field), (x >> 8) & 0x3FFF);
    EXPECT_EQ(ground_object_flags(&list.entries[3]) >> 1 & 3, 2) << "the side bits";
    const int32_t nowhere[3] = {x + 100000, y, 0};
    EXPECT_EQ(find_dynamic_ground_object(nowhere), nullptr);

    insert_dynamic_ground_object(mid(14), mid(14), 99, 0, 2);
    EXPECT_EQ(ground_object_shape(get_dynamic_sector_list(14, 14).entries), 100);

    // Growth by half: 32, 48, 72 entries, each written entry kept (the sanitizer watches the copies).
    for (int32_t i = 0; i < 60; i++)
        insert_dynamic_ground_object(mid(15) + i * 256, mid(15), 461, 0, 1);
    // The 33rd entry forces the growth to 48 and the 49th the growth to 72, which then has room
    // for all 60. The sizes are kept per sector at sx * 64 + sy, here 975.
    EXPECT_EQ(size_allocated[15 * 64 + 15], 72);
    // The list is fetched again after the inserts because growing copies the entries elsewhere.
    // Their sort values are equal, so they must still be in the order of insertion.
    list = get_dynamic_sector_list(15, 15);
    ASSERT_EQ(list.count, 60);
    for (int32_t i = 0; i < 60; i++)
        ASSERT_EQ(ground_object_field_value(&list.entries[i], ground_object_x_field), ((mid(15) + i * 256) >> 8) & 0x3FFF);
    EXPECT_EXIT(insert_dynamic_ground_object(-1, 0, 461, 0, 1), testing::ExitedWithCode(255),
                "Cannot play dynamic ground object outside map");
    for (int32_t i = 0; i < 3; i++)
        set_header_word(object_3d_headers[shapes[i]], header_sort_value, saved[i]);
}

TEST_F(gameplay, placing_makes_sites_ground_objects_with_handles_but_not_in_row_or_column_63)
{
    struct place_case {
        int32_t sx, sy, side, type;
        bool placed;
        int32_t shape;
    } cases[] = {
        {10, 10, 2, gameplay_aaa, true, 100},       // 99 stored as 100
        {10, 11, 1, gameplay_sam, true, 80},
        {11, 10, 2, gameplay_tank, true, 90},
        {11, 11, 1, gameplay_apc, true, 208},
        {63, 10, 2, gameplay_aaa, false, 0},
        {10, 63, 2, gameplay_sam, false, 0},
        {12, 12, 2, gameplay_recon, false, 0},
    };
    // Each case has a sector to itself, so the list of that sector holds one entry if the object
    // was placed and none if it was not.
    for (const place_case& c : cases) {
        set_gameplay_sector_side(c.side, c.sx, c.sy);
        const auto [x, y] = sea_point(c.sx, c.sy);
        ASSERT_GE(x, 0);
        add_gameplay_object(c.type, x, y);
    }
    place_dynamic_gameplay_objects();
    for (const place_case& c : cases) {
        const ground_object_list list = get_dynamic_sector_list(c.sx, c.sy);
        const auto [x, y] = sea_point(c.sx, c.sy);
        // The first argument selects what is searched for: 18 finds the AAA and 19 the SAM, while
        // 0 serves the tank and the APC.
        gameplay_object* o = find_gameplay_object_at(c.type == gameplay_aaa ? 18 : c.type == gameplay_sam ? 19 : 0, x, y);
        if (!c.placed) {
            EXPECT_EQ(list.count, 0) << c.sx << ", " << c.sy;
            // An object that was not placed may still be found, since it exists in its sector's
            // data; it just must not have received a handle.
            if (o) {
                EXPECT_EQ(o->handle, nullptr);
            }
            continue;
        }
        ASSERT_EQ(list.count, 1) << c.sx << ", " << c.sy;
        EXPECT_EQ(ground_object_shape(list.entries), c.shape);
        EXPECT_EQ(ground_object_flags(list.entries) >> 1 & 3, c.side);
        EXPECT_EQ(ground_object_field_value(list.entries, ground_object_heading_field), c.side == 2 ? 0x8000 : 0)
            << "enemy objects face -y";
        ASSERT_NE(o, nullptr);
        ASSERT_NE(o->handle, nullptr);
        EXPECT_EQ(o->handle->type, target_kind_ground_object);
        // The handle points at the list's own entry, not at a copy. That is how the status and
        // number set below become visible in the list.
        EXPECT_EQ(o->handle->object, list.entries);
        set_gameplay_object_status(o, 1);
        EXPECT_TRUE(ground_object_flags(list.entries) & ground_object_destroyed);
        set_gameplay_object_number(o, 211);
        EXPECT_EQ(ground_object_shape(list.entries), 211);
    }
    // Wiping an object releases its handle.
    gameplay_object* aaa = gameplay_data[10][10].aaa[0];
    // Both the handle and the target count are read before the wipe, as the object itself can no
    // longer be relied on to lead to its handle afterwards.
    target_handle* handle = aaa->handle;
    const int32_t before = number_active_targets;
    wipe_gameplay_object(aaa);
    EXPECT_EQ(handle->type, target_kind_none);
    EXPECT_EQ(number_active_targets, before - 1);
    EXPECT_EQ(aaa->type, gameplay_free);
}

TEST_F(gameplay, laser_objects_mark_the_nearest_entry_of_their_sector)
{
    const int32_t x = mid(20), y = mid(20);
    set_gameplay_sector_side(1, 20, 20);
    insert_dynamic_ground_object(x, y, 461, 0, 1);
    insert_dynamic_ground_object(x + 20 * 256, y, 461, 0, 1);
    // The laser stands 18 steps of 256 from the first entry and 2 from the second, so the second
    // must be marked.
    add_gameplay_object(gameplay_laser, x + 18 * 256, y);
    ASSERT_EQ(get_gameplay_number_laser(x, y), 1);
    find_laser_objects();
    const ground_object_list list = get_dynamic_sector_list(20, 20);
    constexpr uint16_t lit = 1 << 11;
    EXPECT_FALSE(ground_object_flags(&list.entries[0]) & lit);
    EXPECT_TRUE(ground_object_flags(&list.entries[1]) & lit);
    remove_gameplay_objects(gameplay_laser, x, y);
    // With no laser object left in the sector, a new search has to take the old mark away, not
    // just add new ones.
    find_laser_objects();
    EXPECT_FALSE(ground_object_flags(&list.entries[1]) & lit) << "cleared again";
}

TEST_F(gameplay, landing_is_allowed_by_side_surface_and_carrier)
{
    // The runway's corner is given in sixteenths of a sector, 262144 units each; 1000 units more
    // put the point inside the edge.
    const int32_t rx = (datagen::island_runway.sx << 22) + static_cast<int32_t>(datagen::island_runway.x0 * 262144 + 1000);
    const int32_t ry = (datagen::island_runway.sy << 22) + static_cast<int32_t>(datagen::island_runway.y0 * 262144 + 1000);
    // The cases below rest on these surface types, so a fixture that no longer gives 6 on the
    // runway and 3 at sea stops the test here.
    ASSERT_EQ(get_surface_type(rx, ry), 6);
    const auto [sea_x, sea_y] = sea_point(5, 5);
    ASSERT_EQ(get_surface_type(sea_x, sea_y), 3);
    waypoint_record end{};
    // On the runway sides 1 and 3 may land, but 4 may not although its absolute side is 1, so the
    // captured bit counts. At sea it takes both side 1 and the carrier flag.
    struct landing_case {
        int32_t side, x, y, carrier, expected;
    } cases[] = {
        {1, rx, ry, 0, 1}, {3, rx, ry, 0, 1}, {2, rx, ry, 0, 0}, {5, rx, ry, 0, 0}, {4, rx, ry, 0, 0},
        {1, sea_x, sea_y, 0, 0}, {1, sea_x, sea_y, 1, 1}, {2, sea_x, sea_y, 1, 0},
    };
    for (const landing_case& c : cases) {
        set_gameplay_side(c.side, c.x, c.y);
        skarn_on_carrier = c.carrier;
        EXPECT_EQ(close_enough_for_successful_landing(c.x, c.y, &end), c.expected) << c.side << " " << c.carrier;
    }
    skarn_on_carrier = 0;
    // The waypoint record is needed even on a runway: passing null is fatal.
    EXPECT_EXIT(close_enough_for_successful_landing(rx, ry, nullptr), testing::ExitedWithCode(255),
                "could not find last waypoint");
}

TEST_F(gameplay, destroyed_lists_append_unlink_and_free)
{
    add_gameplay_destroyed(2, 10, 20);
    add_gameplay_destroyed(2, 30, 40);
    add_gameplay_destroyed(2, 50, 60);
    // There is no list 7, so the call must do nothing; list 2 is checked below with its three
    // records in the order they were added.
    add_gameplay_destroyed(7, 1, 1);                    // no such list
    gameplay_destroyed_record* head = get_gameplay_destroyed_pointer(2);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->next->a, 30);
    EXPECT_EQ(head->next->next->previous, head->next);
    // Taking out the middle record must join its neighbours, so the head is now followed by the
    // record with b = 60.
    remove_gameplay_destroyed_record(2, head->next);
    EXPECT_EQ(head->next->b, 60);
    remove_gameplay_destroyed_record(2, head);
    // The removed head must not be used any more, so the list is fetched again. Its new first
    // record is the one with a = 50, and its previous link must have been cleared.
    EXPECT_EQ(get_gameplay_destroyed_pointer(2)->a, 50);
    EXPECT_EQ(get_gameplay_destroyed_pointer(2)->previous, nullptr);
    remove_all_gameplay_destroyed();
    EXPECT_EQ(get_gameplay_destroyed_pointer(2), nullptr);
}

} // namespace
