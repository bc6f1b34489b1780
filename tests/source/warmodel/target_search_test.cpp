// tests/source/warmodel/target_search_test.cpp
#include "source/warmodel/target_search.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/maths/matrix.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/gameplay/gameplay.h"
#include "source/warmodel/warmodel.h"
#include "source/weapons/weapons.h"
#include "tests/support/mission_builder.h"
#include "tests/support/war_model_grid.h"

using namespace skarn;

namespace {

// Positions are fixed-point with 4194304 units to a sector, so position >> 22 is the sector index
// on an axis and half a sector is 2097152.
constexpr int32_t sector = 1 << 22;
// 256 units make a foot, so a sector is 16384 ft wide.
constexpr int32_t ft = 256;

// Each test starts from a fresh grid and random seed 1, lists drones by placing them in the map,
// then calls the searches on that grid.
struct war_model_search : testing::Test {
    test_support::drone_shapes shapes;

    void SetUp() override
    {
        test_support::start_war_model_grid();
        // The fixed seed makes the draws repeatable. A test that still reads 1 afterwards has
        // shown that no random number was drawn.
        set_warmodel_random_seed(1);
    }

    // Puts a drone 5000 units inside the low corner of its sector. The class is set before the
    // drone goes on the map, because placing it chooses the air or ground list by class.
    static drone_record* drone(int32_t side, int32_t cls, int32_t sx, int32_t sy, int32_t z = 1000 * ft)
    {
        drone_record* d =
            test_support::make_drone(test_support::make_task(side, 1), 0, sx * sector + 5000, sy * sector + 5000, z);
        d->drone_class = cls;
        place_mobile_object(&d->object);
        return d;
    }

    static vec3d centre(int32_t sx, int32_t sy) { return {sx * sector + sector / 2, sy * sector + sector / 2, 0}; }
};

// The callback gets no context argument, so its visits collect here, and each case has to clear
// them first.
std::vector<std::pair<int32_t, int32_t>> visited;
// Returning nullptr reports no target, so the walk carries on through all of its rings.
target_handle* note_sector(const vec3d*, int32_t sx, int32_t sy, int32_t)
{
    visited.push_back({sx, sy});
    return nullptr;
}

TEST_F(war_model_search, rings_follow_the_rounded_ranges)
{
    drone_record* own = drone(2, 3, 20, 20);
    drone_record* far = drone(2, 3, 23, 20);
    drone(2, 3, 24, 20);
    const vec3d at = centre(20, 20);
    struct {
        // Ranges become ring numbers by rounding to whole sectors: 2097152, exactly half, still
        // gives ring 0, and one unit more gives ring 1. In the first case the maximum lies below
        // the minimum, yet ring 0 is searched.
        int32_t minimum, maximum;
        target_handle* expected;
    } cases[] = {
        {2097152, 0, &own->own_handle},
        {2097153, 4 * sector, &far->own_handle},      // ring 1 on: the own sector is not searched
        {0, 31109120, &own->own_handle},              // 20 nm
        {sector, 31109120, &far->own_handle},         // at most ring 3, so never the one 4 sectors off
        {2097153, 2 * sector, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(get_random_ground_target_in_range(&at, 2, c.minimum, c.maximum), c.expected)
            << c.minimum << " " << c.maximum;
}

TEST_F(war_model_search, a_ring_walk_stays_on_the_map)
{
    // Ring r is walked as four sides of 2r + 1 sectors, so its corners come up twice. In open map
    // rings 0 to 3 give 1 + 12 + 20 + 28 = 61. At (0, 0) only two sides of r + 1 remain: 1 + 4 + 6
    // + 8 = 19. At (63, 10) one full side and two halves remain: 1 + 7 + 11 + 15 = 34.
    struct {
        int32_t sx, sy;
        size_t visits;
    } cases[] = {{20, 20, 61}, {0, 0, 19}, {63, 10, 34}};
    for (const auto& c : cases) {
        visited.clear();
        const vec3d at = centre(c.sx, c.sy);
        EXPECT_EQ(the_loop(note_sector, &at, 1, 0, 3 * sector), nullptr);
        for (auto s : visited) {
            EXPECT_GE(s.first, 0);
            EXPECT_LT(s.first, 64);
            EXPECT_GE(s.second, 0);
            EXPECT_LT(s.second, 64);
        }
        EXPECT_EQ(visited.size(), c.visits) << c.sx << " " << c.sy;
    }
}

TEST_F(war_model_search, a_corner_of_the_ring_is_drawn_twice_as_often_as_an_edge)
{
    // From (10, 10) this sector is diagonal, so two sides of ring 1 share it, while (9, 10)
    // belongs to one side only.
    drone_record* corner = drone(1, 3, 9, 9);
    drone_record* edge = drone(1, 3, 9, 10);
    const vec3d at = centre(10, 10);
    // Starts level with the fixture's seed and must use exactly as many numbers as the search,
    // four per round, or the two drift apart and the picks stop matching.
    test_support::two_step_generator reference;
    int32_t corners = 0;
    for (int32_t i = 0; i < 300; i++) {
        // Each sector with a listed drone draws once (corner, edge, corner again), then the ring.
        for (int32_t j = 0; j < 3; j++)
            reference.next();
        // The ring's candidates stand in the order corner, edge, corner, so 1 picks the edge and
        // both 0 and 2 pick the corner.
        const int32_t pick = reference.next() % 3;
        target_handle* found = get_random_ground_target_in_range(&at, 1, sector, sector);
        ASSERT_EQ(found, pick == 1 ? &edge->own_handle : &corner->own_handle) << i;
        corners += found == &corner->own_handle;
    }
    EXPECT_NEAR(corners / 300.0, 2.0 / 3.0, 0.08);
}

TEST_F(war_model_search, an_air_target_below_30_ft_is_never_found)
{
    // 29 ft is 7424 units, just under the limit of 7680.
    drone_record* low = drone(2, 2, 30, 30, 29 * ft);
    const vec3d at = centre(30, 30);
    for (int32_t i = 0; i < 20; i++) {
        EXPECT_EQ(get_random_air_target_in_range(&at, 2, 0, sector), nullptr);
        EXPECT_EQ(get_closest_air_target(&at, 2, 0, sector), nullptr);
    }
    // The height is changed in place without placing the drone again: its sector is the same, and
    // the search reads the height when it runs. Exactly 30 ft counts as high enough.
    low->position.z = 30 * ft;
    EXPECT_EQ(get_random_air_target_in_range(&at, 2, 0, sector), &low->own_handle);
    EXPECT_EQ(get_closest_air_target(&at, 2, 0, sector), &low->own_handle);
    EXPECT_EQ(get_random_air_target_in_range(&at, 1, 0, sector), nullptr);
}

TEST_F(war_model_search, per_sector_searches_on_an_empty_list_draw_nothing)
{
    drone(1, 2, 40, 40);    // the allied record of the sector exists, its ground list is empty
    const vec3d at = centre(40, 40);
    // The four searches share one signature, so a braced list of function pointers can run them
    // through the same checks.
    for (auto search : {get_random_ground_target_in_sector, get_rndm_grnd_trgt_in_sctr,
                        get_random_mobile_air_defense_target_in_sector, get_random_air_defense_target_in_sector}) {
        EXPECT_EQ(search(&at, 40, 40, 1), nullptr);
        EXPECT_EQ(get_warmodel_random_seed(), 1);
    }
    // Side 2 has no drone in this sector, unlike side 1, whose record exists with an empty ground
    // list. Neither case may use up a random number.
    EXPECT_EQ(get_random_air_target_in_sector(&at, 40, 40, 2), nullptr);
    EXPECT_EQ(get_warmodel_random_seed(), 1);
}

// Two AAA and a SAM site in sector (20, 20), held by the enemy; the second AAA is nearer the
// searcher's corner of the sector.
struct static_sites : war_model_search {
    // The handles and the global sector table refer to these members, so both are undone in
    // TearDown before the fixture is destroyed.
    ground_object_entry objects[3]{};
    gameplay_object sites[3]{};

    void SetUp() override
    {
        war_model_search::SetUp();
        // Clears every sector, so the three sites below are the only static ones a search can
        // meet.
        std::memset(gameplay_data, 0, sizeof(gameplay_data));
        gameplay_data[20][20].side = 2;
        // Used on both axes, so from the sector's low corner the order by distance is site 1, site
        // 2, site 0.
        const int32_t offsets[3] = {sector / 2, sector / 8, sector / 4};
        for (int32_t i = 0; i < 3; i++) {
            sites[i].x = 20 * sector + offsets[i];
            sites[i].y = 20 * sector + offsets[i];
            const int32_t at[3] = {sites[i].x, sites[i].y, 0};
            sites[i].handle = designate_ground_target(&objects[i], at);
        }
        gameplay_data[20][20].aaa[0] = &sites[0];
        gameplay_data[20][20].aaa[1] = &sites[1];
        gameplay_data[20][20].sam[0] = &sites[2];
    }
    void TearDown() override
    {
        for (gameplay_object& site : sites)
            release_target_sanely(site.handle);
        // The table is global and would otherwise keep pointers to sites that end with this test.
        std::memset(gameplay_data, 0, sizeof(gameplay_data));
        gameplay_data[20][20].side = 0;
    }
};

TEST_F(static_sites, are_found_only_in_sectors_of_the_wanted_side)
{
    const vec3d corner{20 * sector, 20 * sector, 0};
    EXPECT_EQ(get_closest_static_air_defense_target_in_sector(&corner, 20, 20, 2), sites[1].handle);
    EXPECT_EQ(get_closest_air_defense_target_in_sector(&corner, 20, 20, 2), sites[1].handle);
    for (int32_t side : {1, 3}) {
        EXPECT_EQ(get_closest_static_air_defense_target_in_sector(&corner, 20, 20, side), nullptr) << side;
        EXPECT_EQ(get_random_static_air_defense_target_in_sector(&corner, 20, 20, side), nullptr) << side;
    }
    // A sector held by another side is turned down before anything is drawn, and the closest
    // searches draw nothing either.
    EXPECT_EQ(get_warmodel_random_seed(), 1);
    // Found through the rings too, from a sector next to it.
    const vec3d beside = centre(21, 20);
    // Which of the three sites comes back depends on the draw, so only a hit is checked.
    EXPECT_NE(get_random_air_defense_target(&beside, 2, 0, sector), nullptr);
    EXPECT_EQ(get_closest_air_defense_target(&beside, 1, 0, sector), nullptr);
}

TEST_F(static_sites, destroyed_sites_are_skipped)
{
    const vec3d corner{20 * sector, 20 * sector, 0};
    // A destroyed ground object drops out of the random draw; every live site is drawn.
    set_ground_object_field(&objects[1], ground_object_flags_field, ground_object_destroyed);
    std::vector<int32_t> drawn(3);
    for (int32_t i = 0; i < 60; i++) {
        target_handle* found = get_random_static_air_defense_target_in_sector(&corner, 20, 20, 2);
        for (int32_t s = 0; s < 3; s++)
            drawn[s] += found == sites[s].handle;
    }
    EXPECT_GT(drawn[0], 0);
    EXPECT_EQ(drawn[1], 0);
    EXPECT_GT(drawn[2], 0);
    // The two live sites account for all 60 draws, so no search came back empty while a live site
    // was left.
    EXPECT_EQ(drawn[0] + drawn[2], 60);
    for (ground_object_entry& object : objects)
        set_ground_object_field(&object, ground_object_flags_field, ground_object_destroyed);
    EXPECT_EQ(get_random_static_air_defense_target_in_sector(&corner, 20, 20, 2), nullptr);
    // The closest one skips a site whose handle is gone.
    for (ground_object_entry& object : objects)
        set_ground_object_field(&object, ground_object_flags_field, 0);
    // With the nearest handle released, the answer moves on to the SAM site, a quarter of a sector
    // along each axis.
    release_target_sanely(sites[1].handle);
    EXPECT_EQ(get_closest_static_air_defense_target_in_sector(&corner, 20, 20, 2), sites[2].handle);
}

TEST_F(war_model_search, mobile_air_defence_is_a_ground_drone_of_task_type_19)
{
    drone_record* battery = drone(2, 4, 8, 8);
    drone(2, 4, 8, 8);      // a vehicle of another task beside it
    // Set after the drone was placed: the task type is looked up at search time, so changing it
    // needs no new placing.
    set_task_type(battery->task, 19);
    const vec3d at = centre(8, 8);
    // Repeated so that the other vehicle would show up if it took part in the draw.
    for (int32_t i = 0; i < 10; i++) {
        EXPECT_EQ(get_random_mobile_air_defense_target_in_sector(&at, 8, 8, 2), &battery->own_handle);
        EXPECT_EQ(get_random_air_defense_target_in_sector(&at, 8, 8, 2), &battery->own_handle);
    }
    EXPECT_EQ(get_closest_mobile_air_defense_target_in_sector(&at, 8, 8, 2), &battery->own_handle);
    set_task_type(battery->task, 9);
    // The vehicle is still listed as a ground drone, but with task type 9 it no longer counts as
    // air defence.
    EXPECT_EQ(get_closest_air_defense_target_in_sector(&at, 8, 8, 2), nullptr);
    EXPECT_EQ(get_random_air_defense_target(&at, 2, 0, 3 * sector), nullptr);
}

} // namespace
