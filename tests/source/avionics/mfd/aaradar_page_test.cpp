// tests/source/avionics/mfd/aaradar_page_test.cpp
#include "source/avionics/mfd/aaradar_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "library/2dvisual/viewport.h"
#include "library/graphics/convtab.h"
#include "library/graphics/font.h"
#include "library/maths/random.h"
#include "library/system/timer.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/mfddraw.h"
#include "source/avionics/vcockpit.h"
#include "tests/source/radar/radar_fixture.h"
#include "tests/support/raster_screen.h"

using namespace skarn;
using radar_test::deg;
using radar_test::ft;
using radar_test::nm;

namespace {

using button_keys = std::vector<std::pair<int32_t, int32_t>>;   // button, key id

// Drives the air-to-air radar page on a 140 by 140 pixel raster screen and checks it through the
// page's global state and the pixels it leaves. SetUp puts the page in a known state: radar
// operating, HUD mode 1, no faults, no buffered symbols and no pending pointing. Tests then file
// contacts straight into air_radar_target_data, set modes and call the page's functions one at a
// time. Because this state is global, a test that points current_target or current_air_target_file
// at a contact clears it again before it ends.
struct air_page : radar_test::radar_scene {
    test_support::raster_screen screen{140, 140};
    mfd_viewport viewport{0, 0, 140, 140};

    void SetUp() override
    {
        radar_scene::SetUp();
        create_conv_table();
        initialise_maths_library();
        set_active_screen(screen.screen);
        cockpit_multiplier = 1.0f;
        calculate_mfd_colours(0);
        set_mfd_window(viewport);
        set_2d_rotation(0);
        set_2d_object_origin(0, 0);
        set_text_font(&rgb_3x5);
        skarn_faults = {};
        hud_mode = 1;                   // AIR
        hud_flash_25_value = 0;
        current_radar_status = radar_status_operating;
        initialise_aa_radar_mfd();
        buffered_aa_radar_symbols_count = 0;
        target_select = 0;
    }
    // These globals outlive the fixture object, so each is put back to its idle value before the
    // base class takes the scene down.
    void TearDown() override
    {
        hud_mode = 0;
        current_radar_status = radar_status_off;
        skarn_faults = {};
        target_being_tracked = nullptr;
        radar_scene::TearDown();
    }
    // Walks the 20 slots in ascending order and skips empty ones, so the result compares directly
    // with a list of pairs written in button order.
    static button_keys keys_on_buttons()
    {
        button_keys out;
        for (int32_t p = 0; p < 20; p++)
            if (mfd_aa_button_set.keys[p])
                out.emplace_back(p, mfd_aa_button_set.keys[p]->id);
        return out;
    }
    // A tracked air file entry of a drone placed at the bearing and range.
    radar_target_entry* contact(int32_t slot, double bearing, double range_nm, int32_t time_seen, int32_t rank = tws_unranked)
    {
        // The slot is wiped before it is filled, so using it again replaces the earlier contact,
        // and the pointer returned for that one then refers to the new data.
        drone_record* d = place(enemies, 2, bearing, range_nm, 0, 300, 180);
        radar_target_entry& e = air_radar_target_data[slot];
        e = {};
        // The object's world position is preferred when it has one; the record's own position is
        // the fallback. A null world pointer is therefore acceptable here.
        e.position[0] = d->object.world ? d->object.world->x : d->position.x;
        e.position[1] = d->object.world ? d->object.world->y : d->position.y;
        e.position[2] = d->object.world ? d->object.world->z : d->position.z;
        e.time_seen = time_seen;
        e.tws_rank = rank;
        e.state = 1;
        e.drone = d;
        e.shape = 225;
        return &e;
    }
    // Counts the pixels the screen reports as changed. Tests that draw repeatedly call
    // screen.fill(0) first, so that earlier drawing does not enter the count.
    int32_t ink()
    {
        return static_cast<int32_t>(screen.changed().size());
    }
};

} // namespace

// Each expected pair is button, then key id, and one button can carry different keys: button 0
// holds key 0 in RWS but key 1 in BST and WACQ. With the radar off, buttons 12 and 14 alone
// remain, whatever the HUD mode.
TEST_F(air_page, keys_follow_the_power_and_the_mode)
{
    struct {
        int32_t status, mode, hud;
        button_keys expected;
    } steps[] = {
        {radar_status_off, radar_mode_rws, 1, {{12, 11}, {14, 12}}},
        {radar_status_operating, radar_mode_rws, 1,
         {{0, 0}, {2, 2}, {4, 3}, {5, 4}, {6, 5}, {11, 9}, {12, 11}, {14, 12}, {15, 15}, {16, 16}, {18, 17}}},
        {radar_status_operating, radar_mode_vs, 1, {{0, 0}, {2, 2}, {4, 3}, {11, 9}, {12, 11}, {14, 12}, {15, 15}, {16, 16}}},
        {radar_status_operating, radar_mode_tws, 1,
         {{0, 0}, {2, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, 7}, {11, 9}, {12, 11}, {14, 12}, {15, 15}, {16, 16}, {18, 17}}},
        // STT in NAV: NCTR, the STT key and SURF.
        {radar_status_operating, radar_mode_stt, 0, {{9, 8}, {12, 11}, {14, 12}, {15, 15}, {19, 18}}},
        {radar_status_operating, radar_mode_bst, 1, {{0, 1}, {2, 2}, {4, 3}, {11, 10}, {12, 11}, {14, 12}, {15, 15}, {16, 16}}},
        {radar_status_operating, radar_mode_wacq, 0,
         {{0, 1}, {2, 2}, {4, 3}, {11, 10}, {12, 11}, {14, 12}, {15, 15}, {16, 16}, {19, 18}}},
        {radar_status_off, radar_mode_rws, 0, {{12, 11}, {14, 12}}},
        {radar_status_standby, radar_mode_rws, 0,
         {{0, 0}, {2, 2}, {4, 3}, {5, 4}, {6, 5}, {11, 9}, {12, 11}, {14, 12}, {15, 15}, {16, 16}, {18, 17}, {19, 18}}},
    };
    initialise_aa_radar_mfd();
    for (const auto& s : steps) {
        // Status, mode and HUD mode are written directly, so the key set has to be rebuilt from
        // these globals on each draw; keys left from the previous step would break the exact
        // comparison.
        current_radar_status = s.status;
        current_radar_mode = s.mode;
        hud_mode = s.hud;
        draw_aa_radar_key_set(0);
        EXPECT_EQ(keys_on_buttons(), s.expected) << "status " << s.status << " mode " << s.mode;
    }
    EXPECT_EQ(mfd_aa_button_set.display, 0);
}

TEST_F(air_page, buttons_drive_declutter_scan_centring_acquisition_and_the_ground_mode)
{
    struct {
        int32_t key, declutter, declutter_key;
    } declutter[] = {{12, 1, 13}, {13, 2, 14}, {14, 0, 12}};
    // Row order matters: each press uses the key that the previous row left on button 14, so the
    // keys run 12, 13, 14 and back to 12 while the level runs 0, 1, 2, 0.
    for (const auto& d : declutter) {
        handle_mfd_aa_radar_button_press(&mfd_aa_button_data[d.key]);
        EXPECT_EQ(aa_radar_mfd_declutter, d.declutter);
        EXPECT_EQ(mfd_aa_button_set.keys[14]->id, d.declutter_key);
    }
    select_aa_radar_mode(radar_mode_tws);
    // The pattern is set by hand after the mode change, so the first AUTO press has a known
    // starting point and the second can be checked to restore it.
    air_radar_data.scan_pattern = aa_pattern_raster;
    handle_mfd_aa_radar_button_press(&mfd_aa_button_data[aa_auto_key]);
    EXPECT_EQ(air_radar_data.scan_pattern, aa_pattern_tws_raster);
    EXPECT_EQ(mfd_aa_button_data[aa_auto_key].boxed, 1);
    handle_mfd_aa_radar_button_press(&mfd_aa_button_data[aa_auto_key]);
    EXPECT_EQ(air_radar_data.scan_pattern, aa_pattern_raster);
    EXPECT_EQ(mfd_aa_button_data[aa_auto_key].boxed, 0);

    // RST empties ranked tracks too, where ERASE in TWS keeps them.
    contact(0, 0, 10, game_clock_time, 0);
    // The omitted rank defaults to tws_unranked, so ERASE drops this contact and leaves the one
    // ranked 0: two tracks become one, and RST then brings the count to zero without leaving TWS.
    contact(1, 10, 12, game_clock_time);
    handle_mfd_aa_radar_button_press(&mfd_aa_button_data[aa_erase_key]);
    EXPECT_EQ(tracked_air_contacts(), 1);
    handle_mfd_aa_radar_button_press(&mfd_aa_button_data[aa_reset_key]);
    EXPECT_EQ(tracked_air_contacts(), 0);
    EXPECT_EQ(current_radar_mode, radar_mode_tws);

    handle_mfd_aa_radar_button_press(&mfd_aa_button_data[aa_aacq_key]);
    EXPECT_EQ(aacq_enabled, 1);
    EXPECT_EQ(mfd_aa_button_data[aa_aacq_key].boxed, 1);
    handle_mfd_aa_radar_button_press(&mfd_aa_button_data[aa_aacq_key]);
    EXPECT_EQ(aacq_enabled, 0);

    pilot_rhs_mfd_mode = 2;
    // The press handler receives just the button, so the display it acts for has to be set in the
    // button set beforehand. With 1 here, the menu key changes pilot_rhs_mfd_mode.
    mfd_aa_button_set.display = 1;
    handle_mfd_aa_radar_button_press(&mfd_aa_button_data[aa_menu_key]);
    EXPECT_EQ(pilot_rhs_mfd_mode, 8);
    // SURF comes last because it leaves the air modes for MAP.
    handle_mfd_aa_radar_button_press(&mfd_aa_button_data[aa_surface_key]);
    EXPECT_EQ(current_radar_mode, radar_mode_map);
}

TEST_F(air_page, bscope_places_contacts_by_azimuth_and_range_or_closing_speed)
{
    // The 20-mile range fixes the vertical scale in RWS. The scope runs from -16 to 16 on both
    // axes, so 15 miles gives 15 / 20 * 32 - 16 = 8, and a bearing of -35 degrees gives -35 / 70 *
    // 16 = -8. In VS the height comes from closing speed instead: 1200 * 432 is the middle, and
    // 2400 * 432 or more is the top.
    air_radar_data.range_nm = 20;
    struct {
        double bearing, range;
        int32_t mode, closing;
        bool shown;
        double x, y;
    } cases[] = {
        {0, 10, radar_mode_rws, 0, true, 0, 0},
        {30, 10, radar_mode_rws, 0, true, 30.0 / 70 * 16, 0},
        {-35, 15, radar_mode_rws, 0, true, -8, 8},
        {69.5, 5, radar_mode_rws, 0, true, 69.5 / 70 * 16, -8},
        {71, 10, radar_mode_rws, 0, false, 0, 0},
        {-71, 10, radar_mode_rws, 0, false, 0, 0},
        {0, 10, radar_mode_vs, 1200 * 432, true, 0, 0},
        {0, 10, radar_mode_vs, 2400 * 432, true, 0, 16},
        {0, 10, radar_mode_vs, 5000 * 432, true, 0, 16},       // the top of the scale
        {0, 90, radar_mode_rws, 0, true, 0, 16 * 9.0 - 16},   // beyond the range: above the scope
    };
    for (const auto& c : cases) {
        current_radar_mode = c.mode;
        const double b = c.bearing * radar_test::pi / 180;
        // Bearing 0 lies along +y and positive bearings turn towards +x, hence sine for x and
        // cosine for y. The height equals the player's.
        const int32_t at[3] = {player.x + static_cast<int32_t>(std::sin(b) * c.range * nm),
                               player.y + static_cast<int32_t>(std::cos(b) * c.range * nm), player.z};
        int32_t x = 0, y = 0;
        ASSERT_EQ(aa_bscope_position(at, c.closing, &x, &y) != 0, c.shown) << c.bearing;
        if (!c.shown)
            continue;
        // Positions come back in 16.16 fixed point, so dividing by 65536 gives scope units.
        EXPECT_NEAR(x / 65536.0, c.x, 0.01) << c.bearing << " " << c.range;
        EXPECT_NEAR(y / 65536.0, c.y, 0.01) << c.bearing << " " << c.range;
    }
}

TEST_F(air_page, ranked_tracks_blink_once_unseen_for_all_but_four_hundred_ticks_of_the_aging)
{
    select_aa_radar_mode(radar_mode_tws);
    // With an aging time of 3200 the blink starts at 3200 - 400 = 2800 ticks. A ranked track
    // unseen for 2900 ticks is drawn while the flash flag is 1 and hidden while it is 0; at 2700
    // it stays steady. An unranked contact at 2900 does not blink.
    air_radar_data.aging_time = 3200;
    air_radar_data.range_nm = 20;
    struct {
        int32_t ago, rank, flash;
        bool drawn;
    } cases[] = {
        {2900, 1, 0, false}, {2900, 1, 1, true}, {2700, 1, 0, true}, {2900, tws_unranked, 0, true},
        {3100, 3, 0, false}, {0, 0, 0, true},
    };
    for (const auto& c : cases) {
        screen.fill(0);
        set_mfd_window(viewport);
        hud_flash_25_value = c.flash;
        radar_target_entry* e = contact(0, 0, 10, game_clock_time - c.ago, c.rank);
        set_text_font(&rgb_5x9);
        draw_aa_target_symbol_to_buffer(0, 0, c.rank, e);
        // Symbols are queued first and reach the screen on the flush, which must also leave the
        // queue empty or they would be drawn again next time.
        flush_aa_target_symbol_buffer_to_screen();
        EXPECT_EQ(ink() > 0, c.drawn) << c.ago << " rank " << c.rank << " flash " << c.flash;
        EXPECT_EQ(buffered_aa_radar_symbols_count, 0);
    }
    // Plain contacts fade with age: the older one in a dimmer level.
    screen.fill(0);
    radar_target_entry* fresh = contact(1, 0, 10, game_clock_time);
    // At 2400 of 3200 ticks a quarter of the life is left, which agrees with the expected drop
    // from level 16 to level 4.
    radar_target_entry* old = contact(2, 0, 10, game_clock_time - 2400);
    // The x offsets are 16.16 scope units, half way out on either side, so the two symbols fall on
    // opposite sides of pixel column 70 and their colours can be read separately.
    draw_aa_target_symbol_to_buffer(-8 << 16, 0, tws_unranked, fresh);
    draw_aa_target_symbol_to_buffer(8 << 16, 0, tws_unranked, old);
    flush_aa_target_symbol_buffer_to_screen();
    uint16_t left = 0, right = 0;
    // Keeps the last changed pixel found on each side, which is enough as long as each symbol is
    // drawn in a single colour.
    for (auto [x, y] : screen.changed())
        (x < 70 ? left : right) = screen.at(x, y);
    EXPECT_EQ(left, static_cast<uint16_t>(COL_MFD_G16));
    EXPECT_EQ(right, static_cast<uint16_t>(COL_MFD_G4));
}

TEST_F(air_page, symbol_buffer_holds_128_and_sorts_the_latest_seen_last)
{
    radar_target_entry* e = contact(0, 0, 10, 0);
    for (int32_t i = 0; i < 200; i++) {
        // Multiplying by 37 modulo 101 scrambles the times: 0, 37, 74, 10 and so on. They repeat
        // after 101 entries, so the 128 kept include equal times, and the order check must allow
        // equality.
        e->time_seen = (i * 37) % 101;
        draw_aa_target_symbol_to_buffer(0, 0, tws_unranked, e);
    }
    // 200 symbols are offered and the surplus has to be refused without writing past the buffer's
    // end.
    ASSERT_EQ(buffered_aa_radar_symbols_count, aa_radar_symbol_buffer_size);
    sort_aa_target_symbol_buffer();
    for (int32_t i = 1; i < buffered_aa_radar_symbols_count; i++)
        ASSERT_LE(buffered_aa_radar_symbols[i - 1].time_seen, buffered_aa_radar_symbols[i].time_seen);
    // Sorting does not empty the buffer, so it is cleared by hand here instead of being flushed.
    buffered_aa_radar_symbols_count = 0;
}

TEST_F(air_page, stt_steps_the_range_to_keep_the_target_on_the_scope)
{
    struct {
        double target_nm;
        // The scale steps through 5, 10, 20, 40 and 80, and moves up before the target reaches the
        // top: 9.5 miles is 95% of 10, so 20 is chosen, while 4.4 is 88% of 5 and stays on 5.
        int32_t selected, expected;
    } cases[] = {{4.4, 20, 5}, {9.5, 10, 20}, {9.5, 20, 20}, {70, 20, 80}, {2, 80, 5}, {30, 40, 40}};
    for (const auto& c : cases) {
        radar_target_entry* e = contact(0, 0, c.target_nm, game_clock_time);
        select_aa_radar_mode(radar_mode_stt);
        current_air_target_file = e;
        air_radar_data.range_nm = c.selected;
        // One draw must reach the final scale even when it is several steps away, as from 80 down
        // to 5.
        draw_aa_stt_radar_symbology();
        EXPECT_EQ(air_radar_data.range_nm, c.expected) << c.target_nm << " nm at " << c.selected;
        // A second draw with the same target guards against the scale hunting between two
        // neighbouring values.
        draw_aa_stt_radar_symbology();
        EXPECT_EQ(air_radar_data.range_nm, c.expected) << "and stays";
    }
    current_air_target_file = nullptr;
}

TEST_F(air_page, nctr_takes_longer_with_range_and_fails_beyond_forty_miles)
{
    struct {
        double range;
        int32_t miles, time;
    } cases[] = {{0.2, 0, 400}, {10.5, 10, 550}, {40.2, 40, 1000}, {45, 45, 1000}};
    for (const auto& c : cases) {
        drone_record* d = place(enemies, 2, 0, c.range, 0, 300, 180);
        current_target = d->own_handle;
        current_target.type = target_kind_mobile_object;
        current_target.object = &d->object;
        const int32_t start = fast_clock();
        process_nctr_button_press();
        EXPECT_EQ(nctr_mode, 1);
        EXPECT_EQ(nctr_range, c.miles) << c.range;
        EXPECT_EQ(nctr_processing_time, c.time) << c.range;
        EXPECT_GE(nctr_finish_acq_time - start, c.time);
        // The clock can tick between reading start and the press, so one extra tick is accepted.
        EXPECT_LE(nctr_finish_acq_time - start, c.time + 1);
    }
    // The result once the time is up: rand() % 50 above the range identifies.
    for (uint32_t seed = 1; seed < 40; seed++) {
        for (int32_t miles : {0, 45}) {
            nctr_mode = 1;
            nctr_range = miles;
            // A finish time already in the past makes the next display call decide the result at
            // once.
            nctr_finish_acq_time = fast_clock() - 1;
            // The generator is seeded twice with the same value: first to see the coming roll,
            // then so that display_target_id draws that same number. Another rand() call before
            // its roll would break the match.
            skarn::srand(seed);
            const int32_t roll = skarn::rand() % 50;
            skarn::srand(seed);
            display_target_id();
            // At 0 miles a roll of 0 still fails, because the roll must be above the range. At 45
            // miles the expected result is 3 even for rolls of 46 to 49, since the range is past
            // forty miles.
            EXPECT_EQ(nctr_mode, miles == 0 && roll > 0 ? 2 : 3) << "seed " << seed << " " << miles << " nm";
        }
    }
    // A failed NCTR only says so.
    nctr_mode = 0;
    set_skarn_fault_bit(fault_nctr, 1);
    process_nctr_button_press();
    EXPECT_EQ(nctr_mode, 0);
    EXPECT_STREQ(last_comms_panel_message, "NCTR FAIL");
    EXPECT_EQ(last_comms_panel_priority, 3);
    EXPECT_EQ(last_comms_panel_life, 400);
    current_target = {};
}

TEST_F(air_page, pointing_between_two_contacts_designates_the_later_seen)
{
    air_radar_data.range_nm = 20;
    radar_target_entry* earlier = contact(3, 0, 10, game_clock_time - 50);
    // Offset by 0.2 degrees and 0.05 miles, this contact lies within a tenth of a scope unit of
    // the first on each axis, so both are near the pointer and the time seen has to settle the
    // choice.
    radar_target_entry* later = contact(7, 0.2, 10.05, game_clock_time - 10);
    contact(9, 40, 15, game_clock_time);    // elsewhere
    // The display's middle: the pointer at (70, 70) of the 140-pixel display is (0, 0).
    MFD_WIDTH = MFD_HEIGHT = 70;
    // The handler records the pointed position and raises target_select; the contact is picked,
    // and the mode changed to STT, during the symbology draw that follows.
    air_radar_mouse_handler(70, 70, 0);
    ASSERT_EQ(target_select, 1);
    draw_aa_rws_radar_symbology();
    EXPECT_EQ(current_air_target_file, later);
    EXPECT_NE(current_air_target_file, earlier);
    EXPECT_EQ(current_radar_mode, radar_mode_stt);
    // Off the scope: no pointing.
    target_select = 0;
    air_radar_mouse_handler(0, 0, 1);
    EXPECT_EQ(target_select, 0);
    air_radar_mouse_handler(140, 70, 1);
    EXPECT_EQ(target_select, 0);
    air_radar_mouse_handler(100, 40, 0);
    EXPECT_EQ(target_select, 1);
    // The pointer is 30 pixels right of the middle: 30 / 70 * 1.4 * 16 = 9.6 scope units, stored
    // in 16.16. By the same scale the scope's edge lies 50 pixels out, so (140, 70), at 70 pixels,
    // misses it.
    EXPECT_EQ(target_select_x, static_cast<int32_t>(30.0 / 70 * 1.4 * 16 * 65536));
}

TEST_F(air_page, iff_reads_the_target_side_and_goes_off_with_its_fault)
{
    drone_record* d = place(enemies, 2, 0, 10, 0, 300, 180);
    current_target.type = target_kind_mobile_object;
    current_target.object = &d->object;
    iff_enabled = 1;
    nctr_mode = 0;
    draw_iff_symbology();
    EXPECT_GT(ink(), 0);
    screen.fill(0);
    nctr_mode = 1;
    draw_iff_symbology();
    EXPECT_EQ(ink(), 0) << "hidden while NCTR acquires";
    // NCTR is set back to idle so that the blank result below can come from the fault alone.
    nctr_mode = 0;
    set_skarn_fault_bit(fault_iff, 1);
    // The draw itself notices the fault and switches iff_enabled off, so no separate update call
    // is needed.
    draw_iff_symbology();
    EXPECT_EQ(iff_enabled, 0);
    EXPECT_EQ(ink(), 0);
    current_target = {};
}

TEST_F(air_page, whole_symbology_draws_every_mode_without_a_target_or_with_one)
{
    for (int32_t weapon : {0, 21, 23, 24, 30}) {
        current_weapon = weapon;
        for (int32_t mode : {radar_mode_rws, radar_mode_vs, radar_mode_tws, radar_mode_stt, radar_mode_bst}) {
            screen.fill(0);
            set_mfd_window(viewport);
            select_aa_radar_mode(mode);
            radar_target_entry* locked = contact(0, 5, 10, game_clock_time, 0);
            contact(1, -20, 15, game_clock_time - 900, 1);
            contact(2, 30, 8, game_clock_time - 100);
            // STT and TWS run with a locked target and the other modes with none, so both paths
            // are drawn for each weapon value.
            if (mode == radar_mode_stt || mode == radar_mode_tws) {
                current_air_target_file = locked;
                current_target.type = target_kind_mobile_object;
                current_target.object = &locked->drone->object;
                for (int32_t i = 0; i < 3; i++)
                    current_target.position[i] = locked->position[i];
            }
            draw_aa_radar_symbology();
            EXPECT_GT(ink(), 100) << "mode " << mode;
            // Cleared on each pass because the next one rewrites slot 0, and a mode meant to run
            // without a target would otherwise inherit this one.
            current_air_target_file = nullptr;
            current_target = {};
        }
    }
    current_weapon = 0;
}
