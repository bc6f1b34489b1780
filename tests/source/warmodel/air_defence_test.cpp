// tests/source/warmodel/air_defence_test.cpp
#include "source/warmodel/air_defence.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/terrlos.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/avionics/threat.h"
#include "source/calllog.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/gameloop.h"
#include "source/gameplay/gameplay.h"
#include "source/models/model.h"
#include "source/warmodel/warmodel.h"
#include "source/weapons/weapons.h"
#include "tests/support/mission_builder.h"
#include "tests/support/war_model_grid.h"

using namespace skarn;

namespace {

// A sector is 4,194,304 units on a side. With 256 units to the foot, 5,000 ft is 1,280,000 units.
constexpr int32_t sector = 1 << 22;
constexpr int32_t feet = 256;
constexpr int32_t sam_shape = 201;          // its main weapon a shoulder-launched missile
constexpr int32_t aaa_shape = 208;          // its main weapon a gun

// A site of a shape in the slot of a sector, standing 1,000 units into the sector.
struct site {
    ground_object_entry entry{};
    gameplay_object object{};

    // The handle is made from the address of this site's own entry, so the entry has to stay in
    // place until the destructor releases the handle.
    site(int32_t shape, int32_t sx, int32_t sy)
    {
        set_ground_object_field(&entry, ground_object_shape_field, static_cast<uint16_t>(shape));
        object.x = sx * sector + 1000;
        object.y = sy * sector + 1000;
        const int32_t at[3] = {object.x, object.y, 0};
        object.handle = designate_ground_target(&entry, at);
    }
    ~site() { release_target_sanely(object.handle); }
};

struct air_defence : testing::Test {
    test_support::drone_shapes shapes;
    viewpoint player{};
    // Held by pointer because gameplay_data keeps the address of each site's object; growing the
    // vector must not move them.
    std::vector<std::unique_ptr<site>> sites;
    int32_t sam_weapon = 0, aaa_weapon = 0;

    void SetUp() override
    {
        initialise_drone_headers();
        set_null_first_task();
        test_support::start_war_model_grid();
        std::memset(gameplay_data, 0, sizeof(gameplay_data));
        std::memset(gameplay_data, 0, sizeof(gameplay_data));
        // The middle of sector 10, 10. The window of sectors around the player then runs from 8 to
        // 12 on both axes.
        player.x = 10 * sector + sector / 2;
        player.y = 10 * sector + sector / 2;
        model_vp = &player;
        user_drone = nullptr;
        num_frames = 0;
        game_clock_time = 1000;
        initialise_rounds();
        sam_weapon = get_drone_header_main_weapon_type(sam_shape);
        aaa_weapon = get_drone_header_main_weapon_type(aaa_shape);
        // With one shared weapon type the second pass of the loop below would overwrite the
        // settings of the first.
        ASSERT_NE(sam_weapon, aaa_weapon);
        for (int32_t w : {sam_weapon, aaa_weapon}) {
            // The record is wiped so that tests start from known figures, but the shape is carried
            // over the wipe.
            const int32_t object = weapons_data[w].object;     // the round's own shape
            weapons_data[w] = {};
            weapons_data[w].object = object;
            weapons_data[w].category = w == sam_weapon ? 1 : 2;
            weapons_data[w].round_class = w == sam_weapon ? 2 : 1;
            // 6,221,824 units, about one and a half sectors: longer than the 5,406,720 a search
            // reaches.
            weapons_data[w].max_range = 4 * 1555456;
            weapons_data[w].fire_interval = 20;
            weapons_data[w].speed = 768000;
            // Both bear all round, up and down.
            weapons_data[w].max_heading = INT32_MIN;
            // A full turn is 2^32, so this is a quarter turn down, and the next line a quarter
            // turn up.
            weapons_data[w].min_pitch = -0x40000000;
            weapons_data[w].max_pitch = 0x40000000;
        }
    }
    void TearDown() override
    {
        // The viewpoint is a member of the fixture, so the global must let go of it before the
        // fixture is destroyed.
        model_vp = nullptr;
        set_los_height_seam(nullptr);
        initialise_rounds();
    }
    // The sites' shots so far: the rounds in flight.
    static int32_t shots() { return number_active_rounds; }

    gameplay_object* add_site(int32_t shape, int32_t sx, int32_t sy, int32_t side, int32_t slot = 0)
    {
        sites.push_back(std::make_unique<site>(shape, sx, sy));
        gameplay_object* object = &sites.back()->object;
        gameplay_sector& sector_sites = gameplay_data[sx][sy];
        (shape == sam_shape ? sector_sites.sam : sector_sites.aaa)[slot] = object;
        // The side belongs to the sector, not the site: a second site added to the same sector
        // sets it for both.
        gameplay_data[sx][sy].side = static_cast<uint8_t>(side);
        return object;
    }
    // An aircraft of the side at 5,000 ft, dx units east of the site.
    static drone_record* aircraft(int32_t side, const gameplay_object* near, int32_t dx)
    {
        drone_record* d = test_support::make_drone(test_support::make_task(side, 1), 0, near->x + dx,
                                                   near->y, 5000 * feet);
        d->drone_class = 2;
        place_mobile_object(&d->object);
        return d;
    }
    // A step of the sites on a frame, at a time.
    static void step(int32_t frame, int32_t time)
    {
        // Both are set before the update because the frame number decides whether a site searches
        // and the clock whether a shot is due.
        num_frames = frame;
        game_clock_time = time;
        update_warring_ground_objects();
    }
};

} // namespace

// The two sites of sector 13 have the same bandit within reach, so only the player's window, which
// ends at 12, can explain why one stays idle.
TEST_F(air_defence, sam_sites_work_only_near_the_player_and_aaa_sites_everywhere)
{
    gameplay_object* far_sam = add_site(sam_shape, 13, 10, 1);
    gameplay_object* far_aaa = add_site(aaa_shape, 13, 10, 1);
    gameplay_object* near_sam = add_site(sam_shape, 12, 10, 1);
    drone_record* bandit = aircraft(2, far_sam, 200000);
    step(0, 1000);
    EXPECT_EQ(far_sam->current_target, nullptr);
    EXPECT_EQ(far_aaa->current_target, &bandit->own_handle);
    EXPECT_EQ(near_sam->current_target, &bandit->own_handle);
    EXPECT_EQ(xmin, 8);
    EXPECT_EQ(ymax, 12);
    // Acquired: it turns at once and waits for the acquire delay before its first shot.
    const binary_angle east = iarctan360f(bandit->position.x - far_aaa->x, 0);
    EXPECT_EQ(far_aaa->heading, east);
    // The entry keeps the top 16 bits of the 32-bit heading: 0x40000000 would be stored as 0x4000.
    EXPECT_EQ(ground_object_field_value(&sites[1]->entry, ground_object_heading_field), east >> 16);
    EXPECT_GT(static_cast<int32_t>(far_aaa->next_fire_time), 1000);
    EXPECT_EQ(shots(), 0);

    // The later of the two times, so that a single step finds both shots due.
    const int32_t later = static_cast<int32_t>(std::max(far_aaa->next_fire_time, near_sam->next_fire_time));
    step(1, later);
    EXPECT_EQ(shots(), 2);
    EXPECT_EQ(far_aaa->shot_count, 1);
    EXPECT_EQ(near_sam->shot_count, 1);
    EXPECT_EQ(far_sam->shot_count, 0);
}

TEST_F(air_defence, searches_reach_5406720_at_most_but_a_held_target_is_kept_to_full_range)
{
    gameplay_object* aaa = add_site(aaa_shape, 20, 20, 2);
    weapons_data[aaa_weapon].max_range = 3 * sector;
    // 10,485,760 units away: past the search's 5,406,720 but inside the weapon's 12,582,912.
    drone_record* distant = aircraft(1, aaa, 5 * sector / 2);       // beyond the search, in range
    step(0, 1000);
    EXPECT_EQ(aaa->current_target, nullptr);
    // Set by hand, since no search would find it. Frame 4 is again a search frame, and the target
    // must survive it.
    aaa->current_target = &distant->own_handle;
    step(4, 2000);
    EXPECT_EQ(aaa->current_target, &distant->own_handle);
    set_mobile_object(&distant->object, aaa->x + 3 * sector + 10000, aaa->y, 5000 * feet);
    // Frame 5 is not a search frame, so dropping a target doesn't wait for one.
    step(5, 3000);
    EXPECT_EQ(aaa->current_target, nullptr);                        // out of range: dropped
    // Searches happen one frame in four.
    set_mobile_object(&distant->object, aaa->x + sector, aaa->y, 5000 * feet);
    // One sector is within reach of a search, so only the frame numbers, none a multiple of 4,
    // keep the site idle here.
    for (int32_t frame : {5, 6, 7})
        step(frame, 3000);
    EXPECT_EQ(aaa->current_target, nullptr);
    step(8, 3000);
    EXPECT_EQ(aaa->current_target, &distant->own_handle);
}

TEST_F(air_defence, a_site_in_a_sector_of_neither_side_never_fires)
{
    for (uint8_t side : {0, 3, 4}) {
        // Clearing the sites leaves gameplay_data pointing at freed objects, so the wipe must come
        // before the next step.
        sites.clear();
        std::memset(gameplay_data, 0, sizeof(gameplay_data));
        gameplay_object* aaa = add_site(aaa_shape, 10, 11, side);
        drone_record* bandit = aircraft(2, aaa, 100000);
        // A target is given outright, so a missing shot can't be put down to a search that found
        // nothing.
        aaa->current_target = &bandit->own_handle;
        const int32_t before = shots();
        for (int32_t frame = 0; frame < 8; frame++)
            step(frame, 100000 + frame);
        EXPECT_EQ(shots(), before) << int{side};
        EXPECT_EQ(aaa->shot_count, 0) << int{side};
    }
}

TEST_F(air_defence, after_a_complete_burst_the_delay_is_the_burst_interval)
{
    gameplay_object* aaa = add_site(aaa_shape, 10, 10, 1);
    weapon_record& gun = weapons_data[aaa_weapon];
    gun.flags = 1;
    gun.burst_length = 3;
    gun.burst_interval = 2000;
    drone_record* bandit = aircraft(2, aaa, 100000);
    aaa->current_target = &bandit->own_handle;
    // The loop below tells a finished burst by its longer interval, which means nothing unless the
    // two differ.
    ASSERT_GT(weapon_fire_interval(aaa_weapon, 3), weapon_fire_interval(aaa_weapon, 2));
    int32_t now = 5000;
    for (int32_t shot = 1; shot <= 6; shot++) {
        step(shot, now);
        ASSERT_EQ(aaa->shot_count, shot);
        const int64_t base = weapon_fire_interval(aaa_weapon, shot);
        const int64_t delay = static_cast<int32_t>(aaa->next_fire_time) - now;
        EXPECT_GE(delay, base) << "after shot " << shot;
        // A site may add up to half the interval to it: a base of 2,000 allows 2,000 to 3,000.
        EXPECT_LE(delay, base + base / 2) << "after shot " << shot;
        // Only shots 3 and 6 complete a burst, so only they may have the long interval.
        EXPECT_EQ(base == weapon_fire_interval(aaa_weapon, 3), shot % 3 == 0) << shot;
        // Stepping to exactly the next fire time gives one shot a step. After the sixth, a shot is
        // due in both steps below.
        now = static_cast<int32_t>(aaa->next_fire_time);
    }
    // Nothing fired now keeps the target: the bandit down at 20 ft, below the guns. A refused shot
    // drops it: back up, with a ridge between them.
    set_mobile_object(&bandit->object, aaa->x + 100000, aaa->y, 20 * feet);
    step(7, now);
    EXPECT_EQ(aaa->current_target, &bandit->own_handle);
    EXPECT_EQ(aaa->shot_count, 6);
    set_mobile_object(&bandit->object, aaa->x + 100000, aaa->y, 5000 * feet);
    const int32_t ridge_x = aaa->x + 50000;
    // The function captures nothing, so the ridge's strip is written out in numbers: 40,000 to
    // 60,000 into the sector, between the site at 1,000 and the bandit at 101,000.
    set_los_height_seam([](int32_t x, int32_t) { return x > 10 * sector + 40000 && x < 10 * sector + 60000 ? 8000 * feet : 0; });
    const int32_t saved_max = max_terrain_elevation;
    max_terrain_elevation = 8000 * feet;
    // Guards those numbers: if the site's place in its sector changes, the ridge may no longer
    // stand in the way.
    ASSERT_EQ(ridge_x, 10 * sector + 51000);
    // Frame 9 is not a search frame, so the dropped target can't be picked up again before the
    // check.
    step(9, now);
    max_terrain_elevation = saved_max;
    EXPECT_EQ(aaa->current_target, nullptr);
    EXPECT_EQ(aaa->shot_count, 6);
}

TEST_F(air_defence, a_destroyed_site_is_skipped_and_the_player_hears_a_new_tracking_site)
{
    gameplay_object* dead = add_site(aaa_shape, 10, 10, 2, 0);
    gameplay_object* live = add_site(aaa_shape, 10, 10, 2, 1);
    // The flag sits on the ground object's entry, not on the gameplay object. Otherwise both sites
    // are alike, in two slots of one sector.
    set_ground_object_field(&sites[0]->entry, ground_object_flags_field, ground_object_destroyed);
    user_drone = aircraft(1, live, 100000);
    // The count runs on across tests, so only its rise is checked.
    const int32_t reports = tracking_reports;
    step(0, 1000);
    EXPECT_EQ(dead->current_target, nullptr);
    EXPECT_EQ(live->current_target, &user_drone->own_handle);
    EXPECT_EQ(tracking_reports, reports + 1);
    EXPECT_EQ(last_tracking_report, live->handle);
    user_drone = nullptr;
}

TEST_F(air_defence, an_uninitialised_site_and_a_weapon_not_fired_at_aircraft_are_fatal)
{
    gameplay_object* sam = add_site(sam_shape, 30, 30, 1);     // far outside the window
    sam->handle = nullptr;
    // The site lies outside the player's window, yet the step must still stop on it: the handle is
    // checked even for a site that would not be worked.
    EXPECT_EXIT(step(0, 1000), testing::ExitedWithCode(255), "Uninitialised gameplay object");
    const int32_t at[3] = {sam->x, sam->y, 0};
    // The exit happened in a child process, so the null handle is still here. Left so, it would
    // stop the second step with the first error, and the destructor would have no handle to
    // release.
    sam->handle = sites[0]->object.handle = designate_ground_target(&sites[0]->entry, at);
    gameplay_object* aaa = add_site(aaa_shape, 10, 10, 1);
    // Neither of the categories the fixture gives its weapons, 1 and 2. The message is reached
    // only when a shot is due, hence the ready target and the late time.
    weapons_data[aaa_weapon].category = 4;
    drone_record* bandit = aircraft(2, aaa, 100000);
    aaa->current_target = &bandit->own_handle;
    const std::string text = std::string("Gameplay object .* doesn't know how to fire ") + weapon_names[aaa_weapon];
    EXPECT_EXIT(step(1, 100000), testing::ExitedWithCode(255), text);
}
