// tests/library/3dvisual/gndobjs_test.cpp
#include "library/3dvisual/gndobjs.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/sectscan.h"
#include "source/gameplay/gameplay.h"
#include "tests/library/3dvisual/shape_fixture.h"
#include "tools/datagen/ground_objects.h"
#include "tools/datagen/shapes.h"

using namespace skarn;

namespace {

// A sector is 4194304 units wide, which is 16384 of the 256-unit steps that entries use for their
// offsets, so an offset of 8192 is the middle.
constexpr int32_t sector = 1 << 22;

// Gives the position that an entry decodes to: sector 10 with offset 8192 is 41943040 + 2097152 =
// 44040192. Height is 0, as these objects stand on the ground plane.
vec3d world_of(const datagen::ground_object& g)
{
    return {(g.sx << 22) + g.x * 256, (g.sy << 22) + g.y * 256, 0};
}

struct ground_objects : test_support::generated_shapes {
    void SetUp() override
    {
        generated_shapes::SetUp();
        initialise_maths_library();
        initialise_3d_objects();
        // Some tests store pointers to blocks that are local vectors. The array outlives the test,
        // so without this clearing the next one would follow pointers to freed memory.
        for (uint8_t*& list : dynamic_sector_lists)
            list = nullptr;
        record.dynamic_sector_lists = dynamic_sector_lists;
    }

    // The test's own file in place of the island's.
    void load(const std::vector<datagen::ground_object>& objects)
    {
        // The file has to be in place before initialise_ground_objects reads it, and a test can
        // call this after SetUp because nothing there loads the objects.
        write_user_file(std::string(datagen::fixture_war_zone) + "/GNDOBJS.BIN", datagen::ground_object_file(objects));
        initialise_ground_objects();
    }

    // Files the current scan sector seen from an eye high above it, looking straight down.
    int32_t scan_count(int32_t sx, int32_t sy)
    {
        // The eye sits over the sector's middle at 100000 units, and the pitch of 0xC0000000 is
        // three quarters of a turn, or straight down, so an object in the sector cannot be missed
        // for lying outside the view.
        vp = {(sx << 22) + sector / 2, (sy << 22) + sector / 2, 100000, {}};
        get_transformation_matrix(0, 0xC0000000u, 0, vp.matrix);
        x_sector = sx;
        y_sector = sy;
        // Emptying the buffer before the scan makes the returned count that of this one sector.
        initialise_object_buffer();
        scan_ground_objects();
        return num_buffered_objects;
    }
};

// A block of the gameplay layer's list form.
std::vector<uint8_t> dynamic_block(const std::vector<datagen::ground_object>& objects)
{
    // Drops the offset table and keeps what follows it, a count and its entries. The result is a
    // valid list only if the objects all share one sector, since a second sector's list would
    // simply follow the first.
    std::vector<uint8_t> file = datagen::ground_object_file(objects, 0);
    return std::vector<uint8_t>(file.begin() + ground_object_table_size, file.end());
}

} // namespace

TEST_F(ground_objects, loads_the_island_with_its_rubble_already_destroyed_and_locates_each_object)
{
    initialise_ground_objects();
    for (const datagen::ground_object& g : datagen::island_ground_objects) {
        vec3d at = world_of(g);
        ground_object_entry* e = locate_ground_object(&at);
        ASSERT_NE(e, nullptr) << g.shape;
        EXPECT_EQ(ground_object_shape(e), g.shape);
        EXPECT_EQ(ground_object_flags(e) & ground_object_destroyed, g.shape == datagen::chimney_destroyed_shape ? 1 : 0)
            << g.shape;
        // The offsets are whole steps of 256: one unit more is the same step, one less is not.
        vec3d above = {at.x + 1, at.y + 255, 0}, below = {at.x - 1, at.y, 0};
        EXPECT_EQ(locate_ground_object(&above), e) << g.shape;
        EXPECT_EQ(locate_ground_object(&below), nullptr) << g.shape;
    }
    EXPECT_EQ(get_static_sector_list(31, 31).count, 3);
    EXPECT_EQ(get_static_sector_list(0, 0).count, 0);
    // One step west of the map gives a negative sector number, which must yield null and not an
    // index before the start of the table.
    vec3d off = {-256, 0, 0};
    EXPECT_EQ(locate_ground_object(&off), nullptr);
}

TEST_F(ground_objects, craterised_to_nothing_no_scan_query_or_drawing_sees_the_entry)
{
    load({{10, 10, datagen::box_shape, 8192, 8192, 0, 0, 0},
          {11, 10, datagen::chimney_shape, 8192, 8192, 0, 0, 0}});
    vec3d at = {10 * sector + 8192 * 256, 10 * sector + 8192 * 256, 0}, out{};
    ground_object_entry* e = locate_ground_object(&at);
    ASSERT_NE(e, nullptr);
    // These two checks find the object while it is intact, so the empty answers after the crater
    // are due to the crater and not to a badly chosen point.
    EXPECT_EQ(scan_count(10, 10), 1);
    EXPECT_EQ(ground_object_point_collision_test(&at, &out, nullptr), e);

    craterise_ground_object(e);                 // its header has no destroyed shape
    // The entry keeps its place in the sector's list with shape 0; nothing is removed or moved.
    // Code that walks a list therefore has to skip such entries itself.
    EXPECT_EQ(ground_object_shape(e), 0);
    EXPECT_EQ(scan_count(10, 10), 0);
    EXPECT_EQ(locate_ground_object(&at), nullptr);
    EXPECT_EQ(ground_object_point_collision_test(&at, &out, nullptr), nullptr);
    vec3d above = {at.x, at.y - 100, 50};
    EXPECT_EQ(ground_object_line_collision_test(&at, &above, &out, nullptr), nullptr);
    EXPECT_EQ(get_ground_object_in_range(&at, 1000, &out, 0), nullptr);
    // Calls the drawing directly, as the scan would no longer file the entry. The zeroed record
    // holds shape 0.
    object_buffer_entry entry{};
    entry.type = object_ground;
    draw_ground_object(&entry);                 // shape 0: nothing, and no fatal for an empty slot

    // The chimney becomes its rubble.
    vec3d chimney = {at.x + sector, at.y, 0};
    // The second object has the same offsets one sector further east, so adding a sector's width
    // to x finds it.
    ground_object_entry* c = locate_ground_object(&chimney);
    ASSERT_NE(c, nullptr);
    craterise_ground_object(c);
    EXPECT_EQ(ground_object_shape(c), datagen::chimney_destroyed_shape);
}

TEST_F(ground_objects, range_search_walks_static_then_dynamic_lists_and_ends)
{
    load({{20, 20, datagen::box_shape, 100, 100, 0, 0, 0}, {20, 20, datagen::box_shape, 120, 100, 0, 0, 0},
          {21, 20, datagen::box_shape, 10, 100, 0, 0, 0}});
    std::vector<uint8_t> block = dynamic_block({{20, 20, datagen::chimney_shape, 110, 100, 0, 0, 0}});
    dynamic_sector_lists[20 * 64 + 20] = block.data();
    // The boxes lie 10 steps, or 2560 units, to either side of the centre and the chimney lies
    // exactly on it. The chimney still comes last: results follow list order, static before
    // dynamic, and not distance.
    vec3d centre = {20 * sector + 110 * 256, 20 * sector + 100 * 256, 0}, out{};
    std::vector<int32_t> shapes;
    // The last argument is 0 to start a search and 1 to continue it. The position in the lists is
    // kept between calls, so two searches cannot be interleaved.
    for (ground_object_entry* e = get_ground_object_in_range(&centre, 10000, &out, 0); e;
         e = get_ground_object_in_range(&centre, 10000, &out, 1))
        shapes.push_back(ground_object_shape(e));
    EXPECT_EQ(shapes, (std::vector<int32_t>{datagen::box_shape, datagen::box_shape, datagen::chimney_shape}));
    // A null result closes the search, and continuing past it is fatal, so a caller has to stop at
    // the first null. A new start with 0 is still accepted, as the next search shows.
    EXPECT_EXIT(get_ground_object_in_range(&centre, 10000, &out, 1), testing::ExitedWithCode(255),
                "Attempted to continue completed search. \\(\\\\library\\\\3dvisual\\\\gndobjs:");
    // Far enough to reach the next sector's object.
    EXPECT_NE(get_ground_object_in_range(&centre, sector, &out, 0), nullptr);
    // Starts at 1 for the object found by the starting call above. The box in sector 21 is 16284
    // steps away, 4168704 units against a range of 4194304, so it joins the three from before.
    int32_t found = 1;
    while (get_ground_object_in_range(&centre, sector, &out, 1))
        found++;
    EXPECT_EQ(found, 4);
}

TEST_F(ground_objects, range_search_above_its_range_returns_none_and_leaves_the_state)
{
    load({{20, 20, datagen::box_shape, 100, 100, 0, 0, 0}});
    vec3d high = {20 * sector, 20 * sector, 20000}, out{};
    // The box is 25600 units away on each axis and out of range anyway, so a null result alone
    // would prove little. The counter staying at 0 shows that the height of 20000 over a range of
    // 10000 ends the search before a list is read.
    ground_object_lists_visited = 0;
    EXPECT_EQ(get_ground_object_in_range(&high, 10000, &out, 0), nullptr);
    EXPECT_EQ(ground_object_lists_visited, 0);
    // Never started: the continue is the invalid one.
    EXPECT_EXIT(get_ground_object_in_range(&high, 10000, &out, 1), testing::ExitedWithCode(255),
                "Attempted to continue invalid search.");
}

TEST_F(ground_objects, segment_test_stops_above_the_tallest_and_prefers_the_first_of_equals)
{
    // A segment east along y = 8192 steps from sector (10, 10) into (11, 10); a box 256 units
    // north of it in the first sector, one 256 south in the second, and a third as near in the
    // dynamic list of the first.
    load({{10, 10, datagen::box_shape, 12000, 8193, 0, 0, 0}, {11, 10, datagen::box_shape, 4000, 8191, 0, 0, 0}});
    std::vector<uint8_t> block = dynamic_block({{10, 10, datagen::box_shape, 13000, 8191, 0, 0, 0}});
    dynamic_sector_lists[10 * 64 + 10] = block.data();
    int32_t y = 10 * sector + 8192 * 256;
    // The three boxes all lie 256 units from this line, so distance cannot separate them and the
    // order of the walk decides: the static lists along the segment, then the dynamic ones.
    vec3d p1 = {10 * sector + 8000 * 256, y, 100}, p2 = {11 * sector + 8000 * 256, y, 100}, out{};
    ground_object_entry* first = get_static_sector_list(10, 10).entries;
    ground_object_entry* second = get_static_sector_list(11, 10).entries;
    ground_object_entry* third = get_dynamic_sector_list(10, 10).entries;
    EXPECT_EQ(ground_object_line_collision_test(&p1, &p2, &out, nullptr), first);
    EXPECT_EQ(out.x, 10 * sector + 12000 * 256);
    // The last argument names an object to leave out, which lets a caller look past a hit or past
    // the object the segment starts from.
    EXPECT_EQ(ground_object_line_collision_test(&p1, &p2, &out, first), second);
    // Static lists before the dynamic ones: with the sector (11, 10) box gone, the dynamic one.
    craterise_ground_object(second);
    EXPECT_EQ(ground_object_line_collision_test(&p1, &p2, &out, first), third);
    // Writing the shape back undoes the crater, so the second box can be hit again. It is then the
    // one left out, and the first wins over the dynamic box once more.
    set_ground_object_field(second, ground_object_shape_field, datagen::box_shape);
    EXPECT_EQ(ground_object_line_collision_test(&p1, &p2, &out, second), first);

    // Both ends are above the tallest object, so nothing on the ground can reach the segment and
    // the lists are not visited. The test needs both: lowering one end to 10 brings the visits
    // back.
    vec3d a = {100, 100, tallest_object + 1}, b = {200, 200, tallest_object + 10000};
    ground_object_lists_visited = 0;
    EXPECT_EQ(ground_object_line_collision_test(&a, &b, &out, nullptr), nullptr);
    EXPECT_EQ(ground_object_lists_visited, 0);
    // One end low enough: the lists are looked at.
    a.z = 10;
    ground_object_line_collision_test(&a, &b, &out, nullptr);
    EXPECT_GT(ground_object_lists_visited, 0);
}

TEST_F(ground_objects, point_test_needs_a_collidable_object_as_tall_as_the_point)
{
    load({{12, 12, datagen::box_shape, 8192, 8192, 0, 0, 0}});
    const object_3d_header* h = get_3d_object_header(datagen::box_shape);
    // Both limits come from the shape's header, so the cases follow the generated box if it
    // changes. Height counts as a hit at exactly the top and misses one unit above; the radius is
    // tried 50 units to either side.
    int32_t height = header_word(h, header_height), radius = header_word(h, header_radius);
    vec3d centre = {12 * sector + 8192 * 256, 12 * sector + 8192 * 256, 0}, out{};
    struct { const char* what; int32_t dx, z; bool hit; } cases[] = {
        {"at its foot", 0, 0, true},
        {"at its top", 0, height, true},
        {"above it", 0, height + 1, false},
        {"inside its radius", radius - 50, 10, true},
        {"outside its radius", radius + 50, 10, false},
    };
    for (auto c : cases) {
        vec3d p = {centre.x + c.dx, centre.y, c.z};
        // Cleared so that a position left by an earlier case cannot satisfy the check on out.x.
        out = {};
        ground_object_entry* e = ground_object_point_collision_test(&p, &out, nullptr);
        EXPECT_EQ(e != nullptr, c.hit) << c.what;
        if (e) {
            EXPECT_EQ(out.x, centre.x) << c.what;
            // Leaving out the only object in the sector must give null, which shows that the same
            // argument works here as in the segment test.
            EXPECT_EQ(ground_object_point_collision_test(&p, &out, e), nullptr) << c.what;
        }
    }
}

TEST_F(ground_objects, draw_shape_follows_the_level_of_detail_rule)
{
    struct { int32_t shape, drawn; } cases[] = {
        {datagen::box_shape, datagen::box_shape},               // no sub-objects, a coarser one after it
        {datagen::box_coarse_shape, datagen::box_coarse_shape}, // the end of its chain
        {datagen::wingman_form_shape, datagen::wingman_form_shape},       // one shape with sub-objects
    };
    // In all three cases the shape comes back unchanged, including the box that has a coarser
    // shape after it.
    for (auto c : cases)
        EXPECT_EQ(get_ground_object_draw_shape(c.shape), c.drawn) << c.shape;
}

TEST_F(ground_objects, refuses_truncated_or_corrupt_files_naming_them)
{
    // The smallest useful file: the table, one count and one 12-byte entry. The corrupt files
    // below, apart from the overlapping one, are this file with a few bytes cut or changed.
    std::vector<uint8_t> good = datagen::ground_object_file({{5, 6, datagen::box_shape, 1, 2, 0, 0, 0}});
    std::vector<uint8_t> short_table(good.begin(), good.begin() + 100);
    std::vector<uint8_t> cut_list(good.begin(), good.end() - 5);
    std::vector<uint8_t> far_offset = good;
    // The table holds a four-byte little-endian offset for each sector, indexed by x * 64 + y.
    // This sets the top byte for sector 5, 6, which puts the offset at 0x40000000 or more, far
    // past the end.
    far_offset[4 * (5 * 64 + 6) + 3] = 0x40;
    std::vector<uint8_t> negative_count = good;
    // Counting back over the 12-byte entry and one more byte reaches the top byte of the count, so
    // 0xFF there makes it negative.
    negative_count[good.size() - 12 - 1] = 0xFF;
    // A list on the table, whose destroyed flags would rewrite other sectors' offsets.
    std::vector<uint8_t> on_table = good;
    // The offset becomes 1302, two bytes before the sector's own slot at 1304, so the list would
    // begin inside the table.
    write_le32(on_table.data() + 4 * (5 * 64 + 6), 4 * (5 * 64 + 6) - 2);
    // Sector 5, 7's list starts inside 5, 6's: its count is an entry's field.
    std::vector<uint8_t> overlapping = datagen::ground_object_file(
        {{5, 6, datagen::box_shape, 1, 2, 0, 0, 0}, {5, 7, datagen::box_shape, 1, 2, 0, 0, 0}});
    write_le32(overlapping.data() + 4 * (5 * 64 + 7), read_le32(overlapping.data() + 4 * (5 * 64 + 6)) + 4);
    struct { const char* what; std::vector<uint8_t>* bytes; const char* message; } cases[] = {
        {"shorter than the table", &short_table, "GNDOBJS.BIN is 100 bytes"},
        {"a list on the table", &on_table, "sector 5, 6 lies outside"},
        {"lists overlapping", &overlapping, "Ground object lists overlap at byte"},
        {"a list cut short", &cut_list, "sector 5, 6 lies outside island.WZ.GNDOBJS.BIN"},
        {"an offset past the end", &far_offset, "sector 5, 6 lies outside"},
        {"a negative count", &negative_count, "sector 5, 6 lies outside"},
    };
    for (auto& c : cases) {
        // The file is written here in the parent, while each load runs and exits in a child
        // process, so one refused file leaves no loaded state for the next case.
        write_user_file(std::string(datagen::fixture_war_zone) + "/GNDOBJS.BIN", *c.bytes);
        EXPECT_EXIT(initialise_ground_objects(), testing::ExitedWithCode(255), c.message) << c.what;
    }
}
