// tests/source/avionics/mfd/slam_test.cpp
// The SLAM pages: the four slots, the data link's range, the list and the seeker page with its
// video request, steering and fall-back when its round ends.
#include "source/avionics/mfd/slam.h"

#include <gtest/gtest.h>

#include <cstring>

#include "library/maths/matrix.h"
#include "source/avionics/mfd/displays.h"
#include "source/avionics/mfd/mfdbuttn.h"
#include "source/avionics/mfd/video.h"
#include "source/weapons/fire.h"
#include "source/weapons/rounds.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapdata.h"
#include "tests/source/avionics/mfd/mfd_page_fixture.h"
#include "tests/source/avionics/mfd/page_text.h"

using namespace skarn;

namespace {

// Drives the list page and the seeker page through their own calls, with rounds that the fixture
// owns instead of ones fired in flight. A launch notice puts a round into a slot, the list
// remembers the display it was drawn on, and selecting a slot opens the seeker page there for that
// round. The round's distance to its target then decides whether the link holds, and with it video
// and steering. Results are read from globals and from text found on the test screen.
constexpr int32_t sector = 1 << 22;
// World units per kilometre. With the speed of 100000 units per second set below, 10 km or 8398950
// units take 83.98 s, which the list shows as FLT 01:23.
constexpr int32_t km = 839895;

struct slam_pages : mfd_test::mfd_page {
    weapon_round rounds[5]{};
    weapon_record saved{};

    void SetUp() override
    {
        mfd_page::SetUp();
        initialise_targets();
        saved = weapons_data[slam_weapon_type];
        weapons_data[slam_weapon_type].round_class = 2;
        weapons_data[slam_weapon_type].speed = 100000;
        for (weapon_round& r : rounds) {
            r = {};
            r.type = slam_weapon_type;
            r.viewpoint = {10 * sector, 10 * sector, 256000, {}};
            mat_identity_3x3(r.viewpoint.matrix);
            // The instance points into its own round, so a copied round still refers to the
            // viewpoint of the one it came from.
            r.instance.world = &r.viewpoint;
        }
        pilot_lhs_mfd_mode = mfd_page_stores;
        pilot_rhs_mfd_mode = mfd_page_slam;
        temporary_harm_override_selected = 0;
        mfd_3d_whitehot = 1;
        reset_mfd_3d_displays();
        initialise_mfd_slam();
        initialise_mfd_slam_missile();
    }
    void TearDown() override
    {
        weapons_data[slam_weapon_type] = saved;
        // The rounds are members of the fixture and go away with it, so page state that may point
        // at them is reset first.
        initialise_mfd_slam();
        initialise_mfd_slam_missile();
        reset_mfd_3d_displays();
    }

    // The round aimed at a point the range ahead of it.
    void aim(weapon_round& r, int32_t range)
    {
        // The target lies straight along y at the round's own height, so the distance is exactly
        // the range given.
        const int32_t at[3] = {r.viewpoint.x, r.viewpoint.y + range, r.viewpoint.z};
        r.words.guided.target = *designate_fixed_point_target(at);
        r.words.guided.target_flags = round_has_target_bit;
    }

    void draw(void (*page)(const mfd_viewport&, int32_t), int32_t side)
    {
        screen.fill(0);
        set_mfd_window(viewport);
        page(viewport, side);
    }

    bool shows(double x, double y, const char* text, const text_font* font = &rgb_3x5)
    {
        return mfd_test::page_shows_text(screen, viewport, x, y, text, COL_MFD_G13, font);
    }
};

} // namespace

TEST_F(slam_pages, a_fifth_launch_is_listed_only_after_a_destruction_frees_a_slot)
{
    for (weapon_round& r : rounds)
        notify_mfd_slam_of_weapon_launch(&r);
    for (int32_t i = 0; i < mfd_slam_slots; i++)
        EXPECT_EQ(mfd_slam_missiles[i].round, &rounds[i]);
    notify_mfd_slam_of_weapon_destroyed(&rounds[1]);
    // The fifth launch was dropped, not queued: the slot stays empty until that round is announced
    // again.
    EXPECT_EQ(mfd_slam_missiles[1].round, nullptr);
    notify_mfd_slam_of_weapon_launch(&rounds[4]);
    EXPECT_EQ(mfd_slam_missiles[1].round, &rounds[4]);

    // Other weapons are not listed; a slot whose round's pool slot was freed behind the notices
    // counts as empty.
    weapon_round bomb{}, late = rounds[0];
    bomb.type = 30;
    // Slot 3 is freed first, so the bomb is refused for its type and not because the list is full.
    notify_mfd_slam_of_weapon_destroyed(&rounds[3]);
    notify_mfd_slam_of_weapon_launch(&bomb);
    EXPECT_EQ(mfd_slam_missiles[3].round, nullptr);
    // Type 0 marks the round as gone without a notice. Slots 2 and 3 are now both free, and the
    // new round takes the lower one.
    rounds[2].type = 0;
    notify_mfd_slam_of_weapon_launch(&late);
    EXPECT_EQ(mfd_slam_missiles[2].round, &late);
}

TEST_F(slam_pages, the_data_link_holds_below_ten_whole_kilometres)
{
    // The distance is counted in whole kilometres: 8398949 / 839895 is 9 and links, 8398950 /
    // 839895 is 10 and does not.
    struct {
        int32_t range, linking;
    } cases[] = {{8398949, 1}, {8398950, 0}, {15 * km, 0}, {1000, 1}};
    for (auto c : cases) {
        initialise_targets();
        aim(rounds[0], c.range);
        EXPECT_EQ(is_slam_data_linking(&rounds[0]), c.linking) << c.range;
    }
    notify_mfd_slam_of_weapon_launch(&rounds[0]);
    aim(rounds[0], 8398950);
    draw(mfd_slam, 1);
    EXPECT_TRUE(shows(-11.429, 11.429, "FLT 01:23"));
    EXPECT_FALSE(shows(10.286, 11.429, "D/L"));
    aim(rounds[0], 8398949);
    draw(mfd_slam, 1);
    EXPECT_TRUE(shows(10.286, 11.429, "D/L"));
    EXPECT_TRUE(shows(-11.429, 11.429, "FLT 01:23"));
    // Just under 10 km is 5.399 nautical miles, which the readout cuts to 05.3 instead of rounding
    // up.
    EXPECT_TRUE(shows(-2.286, 11.429, "RNG 05.3"));
}

TEST_F(slam_pages, beyond_the_link_the_seeker_shows_noise_and_ignores_drags)
{
    aim(rounds[0], 15 * km);
    notify_mfd_slam_of_weapon_launch(&rounds[0]);
    draw(mfd_slam, 1);
    EXPECT_TRUE(shows(-11.429, 11.429, "FLT 02:05"));
    EXPECT_TRUE(shows(-2.286, 11.429, "RNG 08.0"));
    EXPECT_FALSE(shows(10.286, 11.429, "D/L"));

    select_mfd_slam_missile(0);
    EXPECT_EQ(pilot_rhs_mfd_mode, mfd_page_slam_seeker) << "on the DDI the list was drawn on";
    draw(mfd_slam_missile, 1);
    EXPECT_EQ(num_active_mfd_3d_displays, 0);
    EXPECT_FALSE(shows(-3.429, -6.171, "TRACK", &rgb_5x9));
    EXPECT_TRUE(shows(-11.886, 15.543, "FLT"));
    target_handle sentinel{};
    // The lock points at a local object that serves as a marker. Steering clears the lock, so an
    // unchanged pointer shows that the drags and the key were ignored.
    rounds[0].lock = &sentinel;
    mfd_slam_missile_mouse_handler(50, 50, 2);
    mfd_slam_missile_mouse_handler(60, 40, 2);
    slam_move_left();
    EXPECT_EQ(rounds[0].lock, &sentinel) << "not steered";

    // Inside the link: the video from the round, its own object hidden, and steering.
    aim(rounds[0], 5 * km);
    // Drops earlier display requests, so the count of one comes from the next draw. That count is
    // asserted because the lines after it read entry 0.
    reset_mfd_3d_displays();
    draw(mfd_slam_missile, 1);
    ASSERT_EQ(num_active_mfd_3d_displays, 1);
    EXPECT_FLOAT_EQ(mfd_3d_displays[0].field_of_view, 4.0f);
    EXPECT_EQ(mfd_3d_displays[0].hidden_object, &rounds[0].instance);
    EXPECT_EQ(mfd_3d_displays[0].texture_slot, 1);
    EXPECT_EQ(mfd_3d_displays[0].eye.x, rounds[0].viewpoint.x);
    EXPECT_TRUE(shows(-3.429, -6.171, "TRACK", &rgb_5x9));
    // The calls made beyond the link left no drag behind, so a second position is needed here
    // before the round is steered.
    mfd_slam_missile_mouse_handler(50, 50, 2);
    EXPECT_EQ(rounds[0].lock, &sentinel) << "the first call only starts the drag";
    mfd_slam_missile_mouse_handler(60, 40, 2);
    EXPECT_EQ(rounds[0].lock, nullptr) << "steered by the pilot";
    EXPECT_FALSE(mfd_test::save_tripled_png(screen, "slam_seeker").empty());
}

TEST_F(slam_pages, a_round_without_a_target_reads_no_target)
{
    notify_mfd_slam_of_weapon_launch(&rounds[0]);
    // Drawn on side 0, the left display, so the selection below must open the seeker page on the
    // left. A round without a target still counts as linked.
    draw(mfd_slam, 0);
    EXPECT_TRUE(shows(-11.429, 11.429, "NO TARGET"));
    EXPECT_TRUE(shows(10.286, 11.429, "D/L"));
    EXPECT_FALSE(mfd_test::save_tripled_png(screen, "slam_list").empty());
    select_mfd_slam_missile(0);
    EXPECT_EQ(pilot_lhs_mfd_mode, mfd_page_slam_seeker);
    draw(mfd_slam_missile, 0);
    EXPECT_FALSE(shows(-11.886, 15.543, "FLT"));
    EXPECT_FALSE(shows(-3.429, -6.171, "TRACK", &rgb_5x9));
    // An empty slot's key does nothing.
    pilot_lhs_mfd_mode = mfd_page_slam;
    handle_mfd_slam_button(&mfd_slam_button_data[slam_key_3]);
    EXPECT_EQ(pilot_lhs_mfd_mode, mfd_page_slam);
}

TEST_F(slam_pages, a_destroyed_round_sends_the_seeker_page_back_to_the_list_and_leaves_it)
{
    aim(rounds[0], 5 * km);
    notify_mfd_slam_of_weapon_launch(&rounds[0]);
    draw(mfd_slam, 1);
    handle_mfd_slam_button(&mfd_slam_button_data[slam_key_1]);
    ASSERT_EQ(pilot_rhs_mfd_mode, mfd_page_slam_seeker);
    ASSERT_EQ(mfd_slam_missile_round, &rounds[0]);
    // The general avionics notice is used here, not the SLAM one: it must clear the seeker's round
    // and switch the display back to the list.
    notify_avionics_of_weapon_destroyed(&rounds[0]);
    EXPECT_EQ(pilot_rhs_mfd_mode, mfd_page_slam);
    EXPECT_EQ(mfd_slam_missile_round, nullptr);
    draw(mfd_slam, 1);
    EXPECT_FALSE(shows(-11.429, 11.429, "FLT 00:05"));
    EXPECT_FALSE(shows(10.286, 11.429, "D/L"));
}

TEST_F(slam_pages, the_slam_key_returns_to_the_list_on_its_own_ddi)
{
    notify_mfd_slam_of_weapon_launch(&rounds[0]);
    pilot_lhs_mfd_mode = mfd_page_slam;
    pilot_rhs_mfd_mode = mfd_page_radar;
    draw(mfd_slam, 0);
    select_mfd_slam_missile(0);
    ASSERT_EQ(pilot_lhs_mfd_mode, mfd_page_slam_seeker);
    draw(mfd_slam_missile, 0);
    handle_mfd_slam_missile_button(&mfd_slam_missile_button_data[slam_missile_key_slam]);
    EXPECT_EQ(pilot_lhs_mfd_mode, mfd_page_slam);
    EXPECT_EQ(pilot_rhs_mfd_mode, mfd_page_radar);
    // RES, RNG and the polarity keys.
    const int32_t res = slam_resolution;
    handle_mfd_slam_missile_button(&mfd_slam_missile_button_data[slam_missile_key_res]);
    EXPECT_EQ(slam_resolution, res ? 0 : 1);
    slam_resolution = res;
    handle_mfd_slam_missile_button(&mfd_slam_missile_button_data[slam_missile_key_rng]);
    EXPECT_EQ(mfdsmiss_range, 0);
    handle_mfd_slam_missile_button(&mfd_slam_missile_button_data[slam_missile_key_wht]);
    EXPECT_EQ(mfd_3d_whitehot, 0);
    // WHT has set white hot to 0 and button 10 now holds BLK, so the label names the polarity in
    // force.
    EXPECT_EQ(mfd_slam_missile_button_set.keys[10], &mfd_slam_missile_button_data[slam_missile_key_blk]);
    mfdsmiss_range = 2;
    mfd_3d_whitehot = 1;
}
