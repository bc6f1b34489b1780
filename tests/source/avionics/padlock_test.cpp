// tests/source/avionics/padlock_test.cpp
#include "source/avionics/padlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/mobile.h"
#include "library/maths/matrix.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/vcockpit.h"
#include "source/drone/drone.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "source/radar/radar.h"
#include "source/sound/speech.h"
#include "source/weapons/rounds.h"
#include "source/weapons/targets.h"
#include "tests/support/mission_builder.h"
#include "tests/support/war_model_grid.h"

using namespace skarn;

namespace {

// Checks which objects the padlock offers as candidates, which one F4 and its step key pick, how
// fast the window is driven toward the target and back, and that dead objects are let go. The
// tests place drones by their offset from the player, call scan_padlock_targets to fill the
// candidate list, then drive the toggles and read the results from globals. Because that state
// outlives a test, the fixture resets it before and after each one. The list is only as fresh as
// the last scan, so a test that moves or removes drones scans again before it relies on the list.
constexpr int32_t sector = 1 << 22;
constexpr int32_t ft = 256;
// Full scale of the signed 32-bit fractions: it is 1.0 in a matrix and a whole second in
// delta_time.
constexpr int32_t one = 0x7FFFFFFF;

struct padlock : testing::Test {
    test_support::drone_shapes shapes;
    drone_record* player = nullptr;
    viewpoint* saved_vp = nullptr;
    drone_record* saved_user = nullptr;

    void SetUp() override
    {
        test_support::start_war_model_grid();
        // In the middle of sector (20, 20) there are 8192 ft to each edge, so the offsets of up to
        // 8000 ft used below stay inside the player's own sector.
        player = drone(1, 20 * sector + sector / 2, 20 * sector + sector / 2, 10000 * ft);
        saved_vp = model_vp;
        saved_user = user_drone;
        model_vp = &player->position;
        user_drone = player;
        mat_identity_3x3(head_vp.matrix);
        set_view_fov(90.0);
        cockpit_multiplier = 1.0f;
        virtual_offset_x = virtual_offset_y = 0;
        current_target = {};
        current_radar_mode = 0;
        delta_time = one / 10;                  // a tenth of a second
        initialise_padlock();
    }
    void TearDown() override
    {
        // Lets go of the tracked object and the candidates while the drones they point to still
        // exist; the next test counts on nothing having been tracked before.
        initialise_padlock();
        model_vp = saved_vp;
        user_drone = saved_user;
        current_target = {};
    }
    // The drone enters the grid last, once its position is set, because the scan finds objects
    // through the sector they were placed in. Taking it out of the grid is enough to make it no
    // candidate, even though the drone itself lives on.
    static drone_record* drone(int32_t side, int32_t x, int32_t y, int32_t z)
    {
        drone_record* d = test_support::make_drone(test_support::make_task(side, 1), 0, x, y, z);
        d->drone_class = 2;
        mat_identity_3x3(d->position.matrix);
        place_mobile_object(&d->object);
        return d;
    }
    // A drone at an offset from the player (feet), of the enemy side.
    drone_record* at(double right_ft, double forward_ft, double up_ft = 0)
    {
        return drone(2, player->position.x + static_cast<int32_t>(right_ft * ft),
                     player->position.y + static_cast<int32_t>(forward_ft * ft),
                     player->position.z + static_cast<int32_t>(up_ft * ft));
    }
    // Index of the drone in the current candidate list, or -1 when the last scan did not take it.
    int32_t listed(const drone_record* d)
    {
        for (int32_t i = 0; i < number_of_padlock_targets; i++)
            if (padlock_target_list[i].object == &d->object)
                return i;
        return -1;
    }
};

TEST_F(padlock, candidates_come_from_the_3_by_3_sectors_above_20_ft_never_the_player_at_most_16)
{
    drone_record* near = at(1000, 5000);
    // Diagonally next to the player's sector, and on his own side: the scan does not pick by side.
    // The block runs from 19 to 21 each way, so x sector 22 of the next drone is just outside it.
    drone_record* next_sector = drone(1, 21 * sector + 100, 19 * sector + 100, 5000 * ft);
    drone_record* far = drone(2, 22 * sector + 100, 20 * sector + 100, 5000 * ft);
    // The limit is strict: 20 ft is 5120 units and is refused, 5121 is taken.
    drone_record* low = drone(2, 20 * sector + 100, 20 * sector + 100, 20 * ft);
    drone_record* just_up = drone(2, 20 * sector + 200, 20 * sector + 100, 20 * ft + 1);
    scan_padlock_targets();
    EXPECT_EQ(number_of_padlock_targets, 3);
    EXPECT_GE(listed(near), 0);
    EXPECT_GE(listed(next_sector), 0);
    EXPECT_GE(listed(just_up), 0);
    EXPECT_LT(listed(far), 0) << "two sectors away";
    EXPECT_LT(listed(low), 0) << "20 ft is not above 20 ft";
    EXPECT_LT(listed(player), 0);
    const padlock_target& t = padlock_target_list[listed(next_sector)];
    EXPECT_EQ(t.sector_x, 21);
    EXPECT_EQ(t.sector_y, 19);
    EXPECT_EQ(t.x, next_sector->position.x);
    EXPECT_EQ(t.z, next_sector->position.z);
    EXPECT_EQ(t.kind, 2);
    EXPECT_EQ(t.priority, get_padlock_target_priority(&next_sector->object));

    // These twenty and the three still listed make 23, more than the list holds, so the scan has
    // to stop at its limit.
    for (int32_t i = 0; i < 20; i++)
        at(100.0 * i, 3000);
    scan_padlock_targets();
    EXPECT_EQ(number_of_padlock_targets, max_padlock_targets);
}

TEST_F(padlock, f4_tracks_the_air_target_else_the_best_candidate_and_equal_priorities_take_the_later)
{
    // Nothing about and nothing tracked before: tracking stays off.
    scan_padlock_targets();
    toggle_target_track_mode();
    EXPECT_EQ(target_track_mode, 0);

    drone_record* left = at(-3000, 3000);
    drone_record* right = at(3000, 3000);
    scan_padlock_targets();
    ASSERT_EQ(number_of_padlock_targets, 2);
    // Mirrored offsets give equal ranges and so equal priorities; without this tie the choice of
    // entry 1 below would not show that the later one wins.
    ASSERT_EQ(padlock_target_list[0].priority, padlock_target_list[1].priority);
    const int32_t played = random_pilot_samples_played;
    toggle_target_track_mode();
    EXPECT_EQ(target_track_mode, 1);
    EXPECT_EQ(target_being_tracked, padlock_target_list[1].object);
    // Locking on plays one pilot sample. The counter is a running total, so only its difference is
    // compared.
    EXPECT_EQ(random_pilot_samples_played, played + 1);
    EXPECT_EQ(last_random_pilot_row, 44);

    toggle_target_track_mode();
    EXPECT_EQ(target_track_mode, 0);
    EXPECT_EQ(recovering_from_target_track_mode, 1);

    // The radar's air target comes first.
    current_target = left->own_handle;
    current_target.classification = 2;
    toggle_target_track_mode();
    EXPECT_EQ(target_being_tracked, &left->object);
    EXPECT_EQ(recovering_from_target_track_mode, 0);
    toggle_target_track_mode();

    // With no candidate left an object tracked before is taken up again.
    current_target = {};
    // The drones leave the grid but are not freed, so the pointer kept from the last lock still
    // leads to a live object and F4 may fall back on it.
    remove_mobile_object(&left->object);
    remove_mobile_object(&right->object);
    scan_padlock_targets();
    EXPECT_EQ(number_of_padlock_targets, 0);
    toggle_target_track_mode();
    EXPECT_EQ(target_track_mode, 1);
    EXPECT_EQ(target_being_tracked, &left->object);
}

TEST_F(padlock, ctrl_f4_steps_to_targets_within_160_degrees_in_front_of_the_head_and_steps_stt_on)
{
    drone_record* ahead = at(-2000, 8000);
    drone_record* aft = at(0, -8000);
    // About 86 degrees right of the nose, which is still accepted, while the one at 180 degrees is
    // not.
    drone_record* beside = at(8000, 500);
    scan_padlock_targets();
    ASSERT_EQ(number_of_padlock_targets, 3);
    target_track_mode = 1;
    target_being_tracked = &ahead->object;
    select_next_padlock_target();
    EXPECT_EQ(target_being_tracked, &beside->object) << "the one straight aft is passed over";
    select_next_padlock_target();
    EXPECT_EQ(target_being_tracked, &ahead->object);
    // A head turned to the right: the one ahead lies behind it.
    const int32_t turned[9] = {0, -one, 0, one, 0, 0, 0, 0, one};    // looking along +x
    for (int32_t i = 0; i < 9; i++)
        head_vp.matrix[i] = turned[i];
    target_being_tracked = &beside->object;
    select_next_padlock_target();
    EXPECT_EQ(target_being_tracked, &beside->object) << "coming round again keeps the choice";
    (void)aft;

    current_radar_mode = radar_mode_stt;
    select_next_padlock_target();
    EXPECT_NE(current_radar_mode, radar_mode_stt);
}

TEST_F(padlock, the_window_follows_at_most_800_px_a_second_and_recovers_at_1600)
{
    drone_record* target = at(8000, 8000);      // 45 degrees right
    target_track_mode = 1;
    target_being_tracked = &target->object;
    // With 90 degrees of view the half width of 320 pixels matches 45 degrees, which puts the
    // target at 320 + 320 = 640, the right edge.
    set_3d_viewport(0, 0, 640, 480);
    int32_t dx = 0, dy = 0;
    update_padlock_tracking(&dx, &dy);
    EXPECT_NEAR(target_x_screen, 640, 1);
    EXPECT_NEAR(target_y_screen, 240, 1);
    EXPECT_EQ(dx, 32) << "a tenth of the 320 pixels to the centre";
    EXPECT_EQ(dy, 0);

    // Ten times as far right as forward is 3200 pixels off the centre. A tenth of that would be
    // 320, so the limit of 800 a second, 80 in this step, takes over.
    target->position.x = player->position.x + 80000 * ft;
    dx = 0;
    update_padlock_tracking(&dx, &dy);
    EXPECT_EQ(dx, 80) << "800 pixels a second";

    // Straight aft: the recovery starts and takes the window home at 1600 a second.
    target->position.x = player->position.x;
    target->position.y = player->position.y - 8000 * ft;
    // On the way home a step is again a tenth of the distance, within the limit: 3000 would give
    // 300 and is cut to 80, then to 160 once the recovery runs, while 10 gives 1.
    virtual_offset_x = 3000;
    virtual_offset_y = -10;
    dx = dy = 0;
    update_padlock_tracking(&dx, &dy);
    EXPECT_EQ(recovering_from_target_track_mode, 1);
    EXPECT_EQ(dx, -80) << "the step's speed was taken before the recovery started";
    EXPECT_EQ(dy, 1);
    dx = dy = 0;
    update_padlock_tracking(&dx, &dy);
    EXPECT_EQ(dx, -160);
    virtual_offset_x = virtual_offset_y = 0;
    update_padlock_tracking(&dx, &dy);
    EXPECT_EQ(recovering_from_target_track_mode, 0) << "home: both steps 0";
}

TEST_F(padlock, a_freed_drone_or_destroyed_round_is_let_go_before_f4_reads_it)
{
    drone_record* target = at(0, 6000);
    scan_padlock_targets();
    toggle_target_track_mode();
    ASSERT_EQ(target_being_tracked, &target->object);
    // Switching off keeps the pointer for a later F4, which is why free_drone has to clear it as
    // well as the candidate list.
    toggle_target_track_mode();
    remove_mobile_object(&target->object);
    free_drone(target);
    EXPECT_EQ(target_being_tracked, nullptr);
    EXPECT_EQ(number_of_padlock_targets, 0);
    toggle_target_track_mode();
    EXPECT_EQ(target_track_mode, 0);
    EXPECT_STREQ(get_name_of_this_padlock_target(), "Nothing");

    initialise_rounds();
    weapon_round* round = create_weapon_round();
    round->type = 7;
    target_being_tracked = &round->instance;
    // Here the mode is still on when the round goes, so the next tracking step meets a null target
    // and has to turn to the recovery.
    target_track_mode = 1;
    destroy_round(round);
    EXPECT_EQ(target_being_tracked, nullptr);
    virtual_offset_x = 500;
    int32_t dx = 0, dy = 0;
    update_padlock_tracking(&dx, &dy);
    EXPECT_EQ(recovering_from_target_track_mode, 1) << "a lost target starts the recovery";
    initialise_rounds();
}

TEST(padlock_sight, the_range_arc_grows_a_dot_each_3_degrees_up_to_120_at_10_nm)
{
    // A nautical mile of 6076 ft at 256 units a foot. It is worth 12 dots, or 36 degrees, so 10
    // miles close the circle with 120. The last range would give a count far beyond int32_t, so
    // the limit must come before any conversion.
    constexpr double nm = 1555456.0;
    struct { double range; int32_t dots; } cases[] = {
        {0, 0}, {-5, 0}, {nm / 12, 0}, {nm, 12}, {5 * nm, 60}, {10 * nm, 120}, {20 * nm, 120}, {1e30, 120},
    };
    for (auto c : cases)
        EXPECT_EQ(padlock_range_dots(c.range), c.dots) << c.range;
}

} // namespace
