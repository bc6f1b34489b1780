// tests/source/radar/radar_test.cpp
#include "source/radar/radar.h"

#include <gtest/gtest.h>

#include <string>

#include "library/system/keyboard.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/mfd/aaradar_page.h"
#include "source/avionics/mfd/harm.h"
#include "source/avionics/threat.h"
#include "source/controls.h"
#include "source/sound/gamefx.h"
#include "source/sound/speech.h"
#include "tests/source/radar/radar_fixture.h"

using namespace skarn;
using namespace radar_test;

namespace {

// Values put into hud_mode. With 1 the warm-up ends in RWS on the air radar; with 0 and 5 it ends
// in GMT on the ground radar.
constexpr int32_t hud_nav = 0;
constexpr int32_t hud_air = 1;
constexpr int32_t hud_ground = 5;

// Starts each test airborne with the radar off, no faults and an air HUD mode. Several tests call
// SetUp and TearDown again for each table row, so both have to work when repeated within one test.
struct radar_power : radar_scene {
    void SetUp() override
    {
        // The base scene comes first: it sets the clock to 10000 and selects RWS, and the power
        // state is then laid over it.
        radar_scene::SetUp();
        skarn_faults = {};
        skarn_condition = 0;
        // Both this flag and model_ground_check must be 0 for the switch-on to progress; either
        // one alone holds it.
        skarn_on_carrier = 0;
        model_ground_check = 0;
        hud_mode = hud_air;
        auto_radar_on = 0;
        current_radar_status = radar_status_off;
        radar_on = 0;
        radar_timer = 0;
        radar_fault_tone_time = 0;
    }
    void TearDown() override
    {
        // Faults and condition bits are globals that would otherwise carry over into the next
        // test.
        skarn_faults = {};
        skarn_condition = 0;
        radar_scene::TearDown();
    }

    // Steps once a tick for the ticks.
    void fly(int32_t ticks)
    {
        // The clock moves before the update, so the nth update sees a time n ticks after the call.
        // An 800-tick delay is thus still running after fly(799) and over after fly(800). Zero
        // ticks does nothing, which suits table rows that only press a key.
        for (int32_t i = 0; i < ticks; i++) {
            game_clock_time++;
            update_radar_systems();
        }
    }

    // A tracked contact in the file, designated: the air side in STT.
    radar_target_entry* lock_a_contact()
    {
        // Dead ahead at 20 nm, level with the player, flying south at 400 knots: head-on.
        drone_record* bandit = place(enemies, 2, 0, 20, 0, 400, 180);
        // The first slot is filled by hand, so no beam sweep is needed to find the contact.
        radar_target_entry& e = air_radar_target_data[0];
        e = {};
        e.state = 1;
        e.drone = bandit;
        e.time_seen = e.time_first_seen = game_clock_time;
        e.range = 20 * nm;
        // The rank decides what designating does in TWS: an unranked contact goes to STT, while
        // the rank 0 track in flight_start_by_game_flow leaves the mode at TWS.
        e.tws_rank = tws_unranked;
        make_target_current_air_target(&e);
        // Set directly because no radar step has run yet; the tests need a filled target to see it
        // cleared.
        current_target.type = target_kind_mobile_object;
        return &e;
    }
};

} // namespace

// The rows form one continuous sequence, each starting from the state the row before left, so
// their order matters. A full switch-on is 800 ticks plus 200 of warm-up, 5 s at 200 ticks a
// second.
TEST_F(radar_power, steps_up_through_switching_on_and_warm_up)
{
    // What each step does from off: a key, or ticks of flight, and the state and radar_on after.
    struct { const char* what; int32_t key; int32_t ticks; int32_t status; int32_t on; } steps[] = {
        {"R", radar_key_r, 0, radar_status_standby, 0},
        {"standby a while", 0, 50, radar_status_standby, 0},
        {"R", radar_key_r, 0, radar_status_switching_on, 0},
        {"R again does nothing", radar_key_r, 0, radar_status_switching_on, 0},
        {"799 ticks", 0, 799, radar_status_switching_on, 0},
        {"800th tick", 0, 1, radar_status_warming_up, 0},
        {"199 ticks", 0, 199, radar_status_warming_up, 0},
        {"200th tick", 0, 1, radar_status_operating, 1},
        {"Ctrl+R", radar_key_ctrl_r, 0, radar_status_standby, 1},
        {"a tick in standby", 0, 1, radar_status_standby, 1},
        {"R", radar_key_r, 0, radar_status_switching_on, 1},
        {"next step operating", 0, 1, radar_status_operating, 1},
        {"Ctrl+R", radar_key_ctrl_r, 0, radar_status_standby, 1},
        {"Ctrl+R off", radar_key_ctrl_r, 0, radar_status_off, 0},
        {"Ctrl+R from off does nothing", radar_key_ctrl_r, 0, radar_status_off, 0},
        {"R", radar_key_r, 0, radar_status_standby, 0},
        {"R", radar_key_r, 0, radar_status_switching_on, 0},
        {"999 ticks", 0, 999, radar_status_warming_up, 0},
        {"1000th tick", 0, 1, radar_status_operating, 1},
        {"command 1 steps down", 1, 0, radar_status_standby, 1},
        {"command 2 steps up", 2, 0, radar_status_switching_on, 1},
        {"another command only refreshes", 7, 0, radar_status_switching_on, 1},
    };
    for (auto s : steps) {
        // The sound counter only grows, so each row compares it with its value before the key.
        const int32_t clicks = cockpit_sound_effects_played;
        const int32_t before = current_radar_status;
        // Key 0 marks a row that only lets time pass.
        if (s.key) {
            cockpit_switches_to_redraw = 0;
            // Cleared before each press, so the bit found afterwards comes from this key. The
            // switch is redrawn even when the state stays the same, but the click sounds only on a
            // change.
            EXPECT_EQ(cycle_radar(s.key), 1);
            EXPECT_EQ(cockpit_switches_to_redraw, uint64_t{1} << 11) << s.what << ": the radar switch redrawn";
            const bool changed = current_radar_status != before;
            EXPECT_EQ(cockpit_sound_effects_played - clicks, changed ? 1 : 0) << s.what;
            if (changed) {
                EXPECT_EQ(last_cockpit_sound_effect, 606) << s.what;
            }
        }
        fly(s.ticks);
        EXPECT_EQ(current_radar_status, s.status) << s.what;
        // radar_on survives standby, and while it is 1 switching on again takes a single tick.
        // Stepping down to off clears it, and the next start needs the full 1000 ticks.
        EXPECT_EQ(radar_on, s.on) << s.what;
    }
}

TEST_F(radar_power, warming_up_announces_and_selects_the_master_modes_default)
{
    struct { int32_t hud; int32_t mode; int32_t air; } cases[] = {
        {hud_air, radar_mode_rws, 1}, {hud_nav, radar_mode_gmt, 0}, {hud_ground, radar_mode_gmt, 0},
    };
    for (auto c : cases) {
        // A new scene for each row, on top of the one the test framework has already set up.
        SetUp();
        hud_mode = c.hud;
        // TWS is none of the expected results, so a pass shows that the warm-up selected a mode
        // and did not just keep the old one.
        select_aa_radar_mode(radar_mode_tws);
        cycle_radar(radar_key_r);
        cycle_radar(radar_key_r);
        const int32_t speech = random_pilot_samples_played;
        // 800 ticks of switching on and 200 of warm-up, the last of which makes the radar operate.
        fly(1000);
        EXPECT_EQ(current_radar_status, radar_status_operating);
        EXPECT_EQ(random_pilot_samples_played - speech, 1);
        EXPECT_EQ(last_random_pilot_row, 34);
        EXPECT_EQ(current_radar_mode, c.mode) << "master mode from HUD mode " << c.hud;
        EXPECT_EQ(air_radar_active, c.air);
        // Exactly one of the two radar halves is active.
        EXPECT_EQ(ground_radar_active, 1 - c.air);
        TearDown();
    }
}

TEST_F(radar_power, nothing_changes_on_the_deck_or_the_ground_until_airborne)
{
    for (int32_t* flag : {&skarn_on_carrier, &model_ground_check}) {
        // Clears both flags, so the second pass tests model_ground_check alone.
        SetUp();
        *flag = 1;
        cycle_radar(radar_key_r);
        cycle_radar(radar_key_r);
        // Three times what a complete start takes in the air.
        fly(3000);
        EXPECT_EQ(current_radar_status, radar_status_switching_on);
        EXPECT_EQ(radar_on, 0);
        // Airborne: the switch-on time is long past, the warm-up still takes its 200 ticks.
        *flag = 0;
        fly(1);
        EXPECT_EQ(current_radar_status, radar_status_warming_up);
        fly(199);
        EXPECT_EQ(current_radar_status, radar_status_warming_up);
        fly(1);
        EXPECT_EQ(current_radar_status, radar_status_operating);
        TearDown();
    }
}

// The key does all of this by itself: no radar step runs between the press and the checks.
TEST_F(radar_power, switching_off_drops_the_target_and_empties_the_air_file)
{
    radar_on = 1;
    // One step above off, since Ctrl+R from operating would only reach standby.
    current_radar_status = radar_status_standby;
    lock_a_contact();
    cycle_radar(radar_key_ctrl_r);
    EXPECT_EQ(current_radar_status, radar_status_off);
    EXPECT_EQ(radar_on, 0);
    EXPECT_EQ(current_target.type, target_kind_none);
    EXPECT_EQ(tracked_air_contacts(), 0);
    // The switch-on delay is already set when the radar goes off.
    EXPECT_EQ(radar_timer, game_clock_time + 800);
}

TEST_F(radar_power, standby_drops_the_targets_every_step_and_leaves_stt)
{
    radar_on = 1;
    current_radar_status = radar_status_operating;
    // TWS differs from the RWS that the scene selects, so the check below tells the restored mode
    // from the default.
    select_aa_radar_mode(radar_mode_tws);
    lock_a_contact();
    ASSERT_EQ(current_radar_mode, radar_mode_stt);
    cycle_radar(radar_key_ctrl_r);
    fly(1);
    EXPECT_EQ(current_radar_mode, radar_mode_tws) << "the mode before STT";
    EXPECT_EQ(current_air_target_file, nullptr);
    EXPECT_EQ(current_target.type, target_kind_none);
    // Filled again with no lock behind it: standby has to clear the target on each step, not just
    // when it is entered.
    current_target.type = target_kind_mobile_object;
    fly(1);
    EXPECT_EQ(current_target.type, target_kind_none);
}

TEST_F(radar_power, the_radar_fault_keeps_it_off_and_drops_the_lock)
{
    radar_on = 1;
    current_radar_status = radar_status_operating;
    lock_a_contact();
    set_skarn_fault_bit(fault_radar, 1);
    fly(1);
    EXPECT_EQ(current_radar_status, radar_status_off);
    // Unlike switching off with Ctrl+R, the fault leaves both radar_on and the contacts in place;
    // only the lock and the target go.
    EXPECT_EQ(radar_on, 1) << "radar_on stays";
    EXPECT_EQ(tracked_air_contacts(), 1) << "the file stays";
    EXPECT_EQ(current_air_target_file, nullptr);
    EXPECT_EQ(current_target.type, target_kind_none);
    EXPECT_NE(current_radar_mode, radar_mode_stt);
    // Two presses would normally reach switching on. Here the step after each press finds the
    // radar off again.
    for (int32_t key : {radar_key_r, radar_key_r}) {
        cycle_radar(key);
        fly(1);
        EXPECT_EQ(current_radar_status, radar_status_off);
        EXPECT_EQ(current_target.type, target_kind_none);
    }
}

TEST_F(radar_power, fault_tone_sounds_at_once_then_every_980_ticks_under_the_master_caution)
{
    struct { const char* what; int32_t status; int32_t fault; uint16_t condition; int32_t tones; } cases[] = {
        {"IFF fault", radar_status_operating, fault_iff, condition_master_caution, 3},
        {"NCTR fault", radar_status_standby, fault_nctr, condition_master_caution, 3},
        {"no master caution", radar_status_operating, fault_iff, 0, 0},
        {"another fault", radar_status_operating, fault_gun, condition_master_caution, 0},
        {"switching on", radar_status_switching_on, fault_iff, condition_master_caution, 0},
    };
    for (auto c : cases) {
        SetUp();
        radar_on = c.status != radar_status_switching_on;
        current_radar_status = c.status;
        // Far beyond the 2000 ticks flown, so the switching-on row stays in that state throughout.
        radar_timer = game_clock_time + 100000;
        set_skarn_fault_bit(c.fault, 1);
        skarn_condition = c.condition;
        int32_t tones = 0;
        int32_t first = -1;
        int32_t second = -1;
        // Long enough for tones at steps 0, 980 and 1960; a fourth would come at 2940.
        for (int32_t i = 0; i < 2000; i++) {
            const int32_t played = cockpit_sound_effects_played;
            fly(1);
            // Both conditions are needed: the counter also rises for other sounds, and the last
            // sound number stays the same between tones.
            if (cockpit_sound_effects_played != played && last_cockpit_sound_effect == 587) {
                if (first < 0)
                    first = i;
                else if (second < 0)
                    second = i;
                tones++;
            }
        }
        EXPECT_EQ(tones, c.tones) << c.what;
        if (c.tones) {
            EXPECT_EQ(first, 0) << c.what;
            EXPECT_EQ(second, 980) << c.what;
        } else {
            // Still the 0 from SetUp: without a tone the timer is never started.
            EXPECT_EQ(radar_fault_tone_time, 0) << c.what;
        }
        TearDown();
    }
}

TEST_F(radar_power, flight_start_by_game_flow)
{
    struct {
        const char* what; int32_t flow; int32_t quick_type; int32_t auto_on;
        int32_t status; int32_t on; int32_t mode; int32_t air;
    } cases[] = {
        {"air quick start", game_flow_quick_start, 1, 0, radar_status_operating, 1, radar_mode_bst, 1},
        {"ground quick start", game_flow_quick_start, 2, 0, radar_status_operating, 1, radar_mode_map, 0},
        {"deathmatch", game_flow_deathmatch, 1, 0, radar_status_operating, 1, radar_mode_rws, 1},
        {"radar on preference", game_flow_single_missions, 1, 1, radar_status_switching_on, 0, radar_mode_rws, 1},
        {"campaign", game_flow_campaign, 1, 0, radar_status_off, 0, radar_mode_rws, 1},
    };
    for (auto c : cases) {
        SetUp();
        // Left on and operating, so the campaign row's off state can only come from the
        // initialisation.
        current_radar_status = radar_status_operating;
        radar_on = 1;
        // The last flight ended in TWS with a ranked track and a lock.
        select_aa_radar_mode(radar_mode_tws);
        radar_target_entry& ranked = air_radar_target_data[5];
        ranked = {};
        ranked.state = 1;
        ranked.tws_rank = 0;
        ranked.drone = place(enemies, 2, 0, 20, 0, 400, 180);
        make_target_current_air_target(&ranked);
        current_target.type = target_kind_mobile_object;
        // A ranked track is designated without leaving TWS, so the initialisation has to clear a
        // lock held outside STT as well.
        ASSERT_EQ(current_radar_mode, radar_mode_tws);
        // These follow SetUp because it selects single missions and clears auto_radar_on.
        set_game_flow(c.flow);
        // The type matters only in a quick start: there 1 gives BST and 2 gives MAP, while the
        // other rows also pass 1 and end in RWS.
        set_quickstart_game_type(c.quick_type);
        auto_radar_on = c.auto_on;
        cockpit_switches_to_redraw = 0;
        initialise_radar_modes();
        EXPECT_EQ(current_radar_status, c.status) << c.what;
        EXPECT_EQ(radar_on, c.on) << c.what;
        EXPECT_EQ(current_radar_mode, c.mode) << c.what;
        EXPECT_EQ(air_radar_active, c.air) << c.what;
        EXPECT_EQ(current_target.type, target_kind_none) << c.what;
        EXPECT_EQ(current_air_target_file, nullptr) << c.what;
        EXPECT_EQ(tracked_air_contacts(), 0) << c.what;
        // The preference skips standby and goes straight to switching on, with the 800-tick delay
        // running and the cockpit switch redrawn.
        if (c.auto_on) {
            EXPECT_EQ(radar_timer, game_clock_time + 800) << c.what;
            EXPECT_EQ(cockpit_switches_to_redraw, uint64_t{1} << 11) << c.what;
        }
        TearDown();
    }
    // TearDown leaves these globals alone, so they are put back here for later tests.
    set_game_flow(game_flow_single_missions);
    auto_radar_on = 0;
}

TEST_F(radar_power, radar_keys_are_bound_and_drop_every_target)
{
    // Only a non-null marker: the test checks that the pointer is cleared and reads no drone
    // through it.
    harm_current_ground_target_drone = reinterpret_cast<drone_record*>(&player);
    lock_a_contact();
    register_radar_keys();
    EXPECT_EQ(current_air_target_file, nullptr);
    EXPECT_EQ(current_ground_target_file, nullptr);
    EXPECT_EQ(harm_current_ground_target_drone, nullptr);
    EXPECT_EQ(current_target.type, target_kind_none);
    for (int32_t key : {radar_key_r, radar_key_ctrl_r, radar_key_v, radar_key_j, radar_key_b, radar_key_slash,
                        radar_key_d})
        EXPECT_NE(get_keymap_for_this_key_call(key), nullptr) << key;
}

TEST_F(radar_power, the_gun_in_tws_drops_to_rws_at_five_miles)
{
    struct { const char* what; int32_t hud; int32_t mode; int32_t weapon; int32_t expected_mode; int32_t range; } cases[] = {
        {"gun in TWS", hud_air, radar_mode_tws, 21, radar_mode_rws, 5},
        {"gun pod in TWS", hud_nav, radar_mode_tws, 22, radar_mode_rws, 5},
        {"gun in RWS", hud_air, radar_mode_rws, 21, radar_mode_rws, 40},
        {"missile in TWS", hud_air, radar_mode_tws, 40, radar_mode_tws, 40},
        {"gun in TWS, GROUND master mode", hud_ground, radar_mode_tws, 21, radar_mode_tws, 40},
    };
    for (auto c : cases) {
        SetUp();
        hud_mode = c.hud;
        select_aa_radar_mode(c.mode);
        air_radar_data.range_nm = 40;
        // Weapon 0 is recorded first, so the next call sees a change of weapon whatever an earlier
        // row left in radar_last_weapon.
        current_weapon = 0;
        check_weapon_selection_for_radar();
        current_weapon = c.weapon;
        check_weapon_selection_for_radar();
        EXPECT_EQ(current_radar_mode, c.expected_mode) << c.what;
        EXPECT_EQ(air_radar_data.range_nm, c.range) << c.what;
        // The weapon is remembered even when mode and range stay as they were. That is why the
        // repeated call below leaves a reselected TWS alone.
        EXPECT_EQ(radar_last_weapon, c.weapon) << c.what;
        // The same weapon again changes nothing.
        select_aa_radar_mode(c.mode);
        air_radar_data.range_nm = 40;
        check_weapon_selection_for_radar();
        EXPECT_EQ(current_radar_mode, c.mode) << c.what << " again";
        TearDown();
    }
}

TEST_F(radar_power, acquisition_keys_only_in_the_air_master_mode)
{
    struct { int32_t hud; int32_t key; int32_t expected; } cases[] = {
        {hud_air, radar_key_v, radar_mode_vacq}, {hud_air, radar_key_j, radar_mode_wacq},
        {hud_air, radar_key_b, radar_mode_bst}, {hud_nav, radar_key_v, radar_mode_rws},
        {hud_ground, radar_key_j, radar_mode_rws}, {hud_air, radar_key_d, radar_mode_rws},
    };
    for (auto c : cases) {
        SetUp();
        hud_mode = c.hud;
        // RWS is the starting mode, so a key that is ignored shows as RWS. The handler returns 1
        // in that case too.
        select_aa_radar_mode(radar_mode_rws);
        EXPECT_EQ(key_select_aa_radar_mode(c.key), 1);
        EXPECT_EQ(current_radar_mode, c.expected) << "key " << c.key << " in HUD mode " << c.hud;
        TearDown();
    }
}

TEST_F(radar_power, v_in_stt_restores_the_manual_mode_then_selects_vacq)
{
    select_aa_radar_mode(radar_mode_tws);
    air_radar_data.range_nm = 20;
    lock_a_contact();
    ASSERT_EQ(current_radar_mode, radar_mode_stt);
    key_select_aa_radar_mode(radar_key_v);
    // V does not stop at the TWS that was in use before the lock: one press drops the lock and
    // ends in VACQ.
    EXPECT_EQ(current_radar_mode, radar_mode_vacq);
    EXPECT_EQ(current_air_target_file, nullptr);
    // Back in the manual mode the automatic step starts from: another V stays in the cycle.
    key_select_aa_radar_mode(radar_key_b);
    EXPECT_EQ(current_radar_mode, radar_mode_bst);
}

TEST_F(radar_power, slash_toggles_automatic_acquisition_in_air_only)
{
    // The scene starts with acquisition at 0, so a toggle accepted here would show as 1.
    hud_mode = hud_nav;
    toggle_aa_radar_auto_acq();
    EXPECT_EQ(aacq_enabled, 0);
    hud_mode = hud_air;
    toggle_aa_radar_auto_acq();
    EXPECT_EQ(aacq_enabled, 1);
    toggle_aa_radar_auto_acq();
    EXPECT_EQ(aacq_enabled, 0);
}

TEST_F(radar_power, d_leaves_stt_for_rws_or_resets_the_ground_mode)
{
    select_aa_radar_mode(radar_mode_tws);
    lock_a_contact();
    delselect_target();
    // D goes to RWS even though the lock was made from TWS, whereas standby returns to the mode
    // before STT.
    EXPECT_EQ(current_radar_mode, radar_mode_rws);
    EXPECT_EQ(current_air_target_file, nullptr);

    select_ag_radar_mode(radar_mode_sea);
    // A marker value: the reset must replace it, and the last check relies on it staying.
    ground_radar_data.range_nm = 80;
    // 10,000 ft below the player, which puts it at height zero, 10 nm north and stationary.
    drone_record* ship = place(enemies, 5, 0, 10, -10000, 0, 0);
    ground_radar_target_entry& e = ground_radar_target_data[3];
    e = {};
    e.state = 1;
    e.drone = ship;
    make_target_current_ground_target(&e);
    ASSERT_EQ(current_ground_target_file, &e);
    delselect_target();
    EXPECT_EQ(current_ground_target_file, nullptr);
    // e refers to the slot in the file itself, so its state shows the emptying.
    EXPECT_EQ(e.state, 0) << "the ground file emptied";
    EXPECT_EQ(current_radar_mode, radar_mode_sea);
    EXPECT_NE(ground_radar_data.range_nm, 80) << "the mode's defaults";
    // Without a ground target D changes nothing.
    ground_radar_data.range_nm = 80;
    delselect_target();
    EXPECT_EQ(ground_radar_data.range_nm, 80);
}

TEST_F(radar_power, failed_ecm_restores_the_forces_and_puts_out_the_lamp)
{
    auto_ecm = 1;
    // Differs from the current 7, so the check can tell that the old value was copied back.
    old_forces_type = 3;
    forces_type = 7;
    thrt_warn_lights = 0x3F;
    turn_off_ecm_cos_its_buggered();
    EXPECT_EQ(auto_ecm, 0);
    EXPECT_EQ(forces_type, 3);
    // From 0x3F to 0x3D only the bit of value 2 goes out; the other lamps stay lit.
    EXPECT_EQ(thrt_warn_lights, 0x3D);
}
