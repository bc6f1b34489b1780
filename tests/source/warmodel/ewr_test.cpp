// tests/source/warmodel/ewr_test.cpp
#include "source/warmodel/ewr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/terrain.h"
#include "library/os/file.h"
#include "source/gameplay/gameplay.h"
#include "source/warmodel/warmodel.h"
#include "source/weapons/weapons.h"
#include "tests/support/file_tree.h"
#include "tests/support/zone_files.h"

using namespace skarn;

namespace {

constexpr int32_t sector = 1 << 22;
// The owner bits of a drone's 3D instance, as every radar drone of a flight carries them.
constexpr uint32_t drone_owned = 1u << 6;
constexpr int32_t patch = ewr_patch_size;
// The ridge: one column of posts at 2,000 ft running the whole way north.
constexpr int32_t ridge_post = 100;
constexpr int32_t ridge_height = 2000 * 256;

// A radar ground object of a shape standing at the centre of patch (px, py).
struct ground_radar {
    ground_object_entry entry{};
    target_handle* handle = nullptr;

    ground_radar(int32_t shape, int32_t px, int32_t py)
    {
        set_ground_object_field(&entry, ground_object_shape_field, static_cast<uint16_t>(shape));
        const int32_t at[3] = {px * patch + patch / 2, py * patch + patch / 2, 0};
        handle = designate_ground_target(&entry, at);
    }
    ~ground_radar() { release_target_sanely(handle); }
    void insert() const { insert_radar_in_war_model(handle->position[0] >> 22, handle->position[1] >> 22, handle); }
};

struct ewr_cover : testing::Test {
    file_tree tree;
    visual_initialisation_record record{};

    void load(bool ridge)
    {
        test_support::zone_files zone;
        if (ridge)
            for (int32_t y = 0; y <= 256; y++)
                zone.feet(ridge_post, y, ridge_height / 256);
        zone.write(tree);
        register_read_only_path(tree.root.c_str());
        std::strcpy(record.war_zone_directory, "zone\\");
        visual_initialisation = &record;
        initialise_terrain();
    }
    void SetUp() override
    {
        load(false);
        initialise_warmodel_map();
        for (auto& row : gameplay_data)
            for (gameplay_sector& cell : row)
                cell.side = static_cast<uint8_t>(1);
    }
    static int32_t floor_at(int32_t side, int32_t px, int32_t py)
    {
        const int32_t x = px * patch + 5, y = py * patch + 5;
        return side == 1 ? get_allied_EWR_floor(x, y) : get_enemy_EWR_floor(x, y);
    }
    static int32_t covered_patches(int32_t side)
    {
        int32_t n = 0;
        for (int32_t px = 0; px < ewr_patches; px++)
            for (int32_t py = 0; py < ewr_patches; py++)
                n += floor_at(side, px, py) != no_radar_cover;
        return n;
    }
};

} // namespace

TEST(radar_shapes, range_and_floor_by_shape_and_any_other_shape_is_fatal)
{
    struct { int32_t shape, range, floor; } cases[] = {
        {46, 10, 128000}, {111, 10, 128000}, {77, 5, 12800}, {526, 5, 12800}, {328, 5, 76800},
    };
    for (auto c : cases) {
        EXPECT_EQ(get_object_radar_range(c.shape), c.range) << c.shape;
        EXPECT_EQ(get_object_radar_floor(c.shape), c.floor) << c.shape;
    }
    EXPECT_EXIT(get_object_radar_range(45), testing::ExitedWithCode(255), "Object 45\\(45\\) not a radar");
    EXPECT_EXIT(get_object_radar_floor(1250), testing::ExitedWithCode(255), "Object 1250\\(1250\\) not a radar");
}

TEST_F(ewr_cover, a_lone_radar_on_flat_sea_covers_its_square_at_its_own_floor)
{
    struct { int32_t shape, floor, radius; } cases[] = {
        {46, 128000, 16}, {111, 128000, 16}, {77, 12800, 7}, {526, 12800, 7}, {328, 76800, 7},
    };
    const int32_t ox = 3 * 30 + 1, oy = 3 * 31 + 2;
    for (auto c : cases) {
        initialise_warmodel_map();
        const int32_t side = 1 + (c.shape == 77);       // one case on the enemy side
        for (auto& row : gameplay_data)
            for (gameplay_sector& cell : row)
                cell.side = static_cast<uint8_t>(side);
        ground_radar radar(c.shape, ox, oy);
        radar.insert();
        EXPECT_EQ(covered_patches(side), (2 * c.radius + 1) * (2 * c.radius + 1)) << c.shape;
        EXPECT_EQ(covered_patches(3 - side), 0) << c.shape;
        for (int32_t d = -c.radius; d <= c.radius; d++) {
            EXPECT_EQ(floor_at(side, ox + d, oy + c.radius), c.floor) << c.shape << " " << d;
            EXPECT_EQ(floor_at(side, ox - c.radius, oy + d), c.floor) << c.shape << " " << d;
            EXPECT_EQ(floor_at(side, ox + c.radius + 1, oy + d), no_radar_cover) << c.shape << " " << d;
        }
        const war_model_sector_side* centre = get_war_model_sector_side(30, 31, side);
        ASSERT_NE(centre, nullptr);
        EXPECT_EQ(centre->ewr_owner, radar.handle);
        EXPECT_EQ(side == 1 ? get_allied_EWR(30 * sector, 31 * sector) : get_enemy_EWR(30 * sector, 31 * sector),
                  radar.handle);
    }
}

TEST_F(ewr_cover, behind_a_ridge_the_floor_rises_with_the_distance_from_the_radar)
{
    load(true);
    initialise_warmodel_map();
    // The radar west of the ridge; along its own row every patch's inner neighbour is the patch
    // before it, so the row's floors follow from the ridge alone.
    const int32_t ox = 65, oy = 90;
    ground_radar radar(46, ox, oy);
    radar.insert();

    auto terrain = [](int32_t px) {
        const int32_t first_post = (px * patch + patch / 2) >> 20;      // the cell's west posts
        return first_post == ridge_post || first_post + 1 == ridge_post ? ridge_height : 0;
    };
    const int32_t own = 128000;
    std::vector<int32_t> expected(17);
    expected[0] = own;
    int32_t rising = 0;
    for (int32_t h = 1; h <= 16; h++) {
        const int32_t t = h - 1;
        int32_t g = expected[t];
        if (t > 0 && g != terrain(ox + t) && g != own)
            g = h * (g / t);
        expected[h] = std::max({g, terrain(ox + h), own});
        rising += expected[h] > ridge_height;
        EXPECT_EQ(floor_at(1, ox + h, oy), expected[h]) << "patch " << h << " east of the radar";
        EXPECT_EQ(get_EWR_patch_terrain_elevation(ox + h, oy), terrain(ox + h)) << h;
    }
    // The fixture does what it is for: a ridge between the radar and the far patches, and floors
    // behind it that keep rising.
    EXPECT_EQ(expected[8], own);
    EXPECT_EQ(expected[9], ridge_height);
    EXPECT_EQ(expected[11], ridge_height);
    // The division comes first: 12 x (512,000 div 11), not 12 x 512,000 div 11.
    EXPECT_EQ(floor_at(1, ox + 12, oy), 558540);
    EXPECT_EQ(rising, 5);
    EXPECT_GT(expected[16], expected[15]);
    // West of the radar the sea stays at the radar's floor.
    EXPECT_EQ(floor_at(1, ox - 16, oy), own);
}

TEST_F(ewr_cover, two_radars_of_a_side_keep_the_lower_floor_and_the_last_lowering_radar_owns)
{
    // A long-range radar in sector (20, 20) and a low-floor one reaching patches 59 to 73 east.
    // Sector 19 holds patches 57 and 58, which only the long-range radar covers, and 59.
    ground_radar far(46, 61, 61);
    ground_radar low(77, 66, 61);
    far.insert();
    low.insert();
    EXPECT_EQ(floor_at(1, 66, 61), 12800);
    EXPECT_EQ(floor_at(1, 73, 61), 12800);
    EXPECT_EQ(floor_at(1, 59, 61), 12800);
    EXPECT_EQ(floor_at(1, 74, 61), 128000);
    EXPECT_EQ(floor_at(1, 58, 61), 128000);
    EXPECT_EQ(get_war_model_sector_side(19, 20, 1)->ewr_owner, low.handle);
    EXPECT_EQ(get_war_model_sector_side(22, 20, 1)->ewr_owner, low.handle);
    EXPECT_EQ(get_war_model_sector_side(15, 20, 1)->ewr_owner, far.handle);

    // The other way round the long-range radar lowers only the patches out of the other's reach.
    initialise_warmodel_map();
    low.insert();
    far.insert();
    EXPECT_EQ(floor_at(1, 66, 61), 12800);
    EXPECT_EQ(floor_at(1, 59, 61), 12800);
    EXPECT_EQ(floor_at(1, 58, 61), 128000);
    EXPECT_EQ(get_war_model_sector_side(19, 20, 1)->ewr_owner, far.handle);
    EXPECT_EQ(get_war_model_sector_side(22, 20, 1)->ewr_owner, low.handle);
}

TEST_F(ewr_cover, a_radar_in_a_sector_of_neither_side_gives_no_cover)
{
    for (uint8_t side : {0, 3, 4}) {
        initialise_warmodel_map();
        gameplay_data[30][30].side = side;
        ground_radar radar(46, 91, 91);
        radar.insert();
        EXPECT_EQ(number_active_warmodel_sectors, 0) << int{side};
    }
    gameplay_data[30][30].side = 2 | 0x10;             // only the low three bits name the side
    ground_radar radar(46, 91, 91);
    radar.insert();
    EXPECT_EQ(covered_patches(2), 33 * 33);
}

TEST_F(ewr_cover, the_last_64_units_of_the_map_and_positions_off_it_have_no_cover)
{
    ground_radar radar(77, 191, 191);
    radar.insert();
    const int32_t last = 0x0FFFFFFF;
    EXPECT_EQ(get_allied_EWR_floor(268435391, 268435391), 12800);
    EXPECT_EQ(get_allied_EWR_floor(268435392, 268435391), no_radar_cover);
    EXPECT_EQ(get_allied_EWR_floor(268435391, last), no_radar_cover);
    EXPECT_EQ(get_allied_EWR_floor(-1, 5), no_radar_cover);
    EXPECT_EQ(get_allied_EWR_floor(0x10000000, 268435391), no_radar_cover);
    EXPECT_EQ(get_allied_EWR(last, last), radar.handle);
    EXPECT_EQ(get_allied_EWR_status(63, 63), 0);
    EXPECT_EQ(covered_patches(1), 8 * 8);               // clipped at the map's corner
}

TEST_F(ewr_cover, status_is_1_without_cover_and_once_the_owning_radar_is_destroyed)
{
    viewpoint at{};
    at.x = 40 * sector + sector / 2;
    at.y = 10 * sector + sector / 2;
    object_3d_instance object{};
    object.shape = 46;
    object.world = &at;
    object.flags = drone_owned;
    target_handle radar{};
    radar.type = target_kind_mobile_object;
    radar.object = &object;
    gameplay_data[40][10].side = 2;
    insert_radar_in_war_model(40, 10, &radar);

    EXPECT_EQ(get_enemy_EWR_status(40, 10), 0);
    EXPECT_EQ(get_allied_EWR_status(40, 10), 1);                // no record
    EXPECT_EQ(get_enemy_EWR_status(10, 10), 1);
    initialise_war_model_enemy_sector(12, 12);
    EXPECT_EQ(get_enemy_EWR_status(12, 12), 1);                 // a record without cover
    object.flags |= instance_destroyed;
    EXPECT_EQ(get_enemy_EWR_status(40, 10), 1);
    EXPECT_EQ(get_enemy_EWR_status(45, 10), 1);
    // The floors stay.
    EXPECT_EQ(get_enemy_EWR_floor(at.x, at.y), 128000);
}

TEST_F(ewr_cover, the_war_model_gives_back_the_handles_of_its_ground_radars)
{
    // One radar 46 in sector (20, 30)'s dynamic list, in the engine's block form: a count, then
    // 12-byte entries (shape, x and y in steps of 256).
    uint8_t block[2 + 12] = {1, 0, 46, 0, 0, 0x40, 0, 0x40};
    static uint8_t* lists[64 * 64];
    lists[20 * 64 + 30] = block;
    record.dynamic_sector_lists = lists;
    const int32_t before = number_active_targets;
    for (int32_t flight = 0; flight < 3; flight++) {
        initialise_war_model();
        EXPECT_EQ(number_active_targets, before + 1);
        EXPECT_NE(get_allied_EWR_floor(20 * sector + sector / 2, 30 * sector + sector / 2), no_radar_cover);
        deinitialise_war_model();
        EXPECT_EQ(number_active_targets, before);
    }
    // A flight left without its release gives them back at the next set-up.
    initialise_war_model();
    initialise_war_model();
    EXPECT_EQ(number_active_targets, before + 1);
    deinitialise_war_model();
    lists[20 * 64 + 30] = nullptr;
    record.dynamic_sector_lists = nullptr;
}
