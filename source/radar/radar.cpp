// source/radar/radar.cpp
#include "source/radar/radar.h"

#include "library/system/keyboard.h"
#include "library/system/timer.h"
#include "platform/process.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/mfd/aaradar_page.h"
#include "source/avionics/mfd/harm.h"
#include "source/avionics/threat.h"
#include "source/controls.h"
#include "source/menus/gameflow.h"
#include "source/models/model.h"
#include "source/radar/aaradar.h"
#include "source/radar/agradar.h"
#include "source/sound/gamefx.h"
#include "source/sound/speech.h"
#include "source/weapons/fire.h"
#include "source/weapons/targets.h"

namespace skarn {

// Runs the radar's power as a chain of states that cycle_radar steps on command and
// update_radar_systems advances by the clock. Both work on current_radar_status, radar_on and
// radar_timer: the command sets the 800-tick deadline, and the step compares it and sets the next
// one. Once operating, the step hands over to the air or the ground half, chosen by
// air_radar_active. initialise_radar_modes has to run at flight start, as it binds the keys and
// clears what the last flight left.
int32_t current_radar_status;
int32_t radar_on;
int32_t radar_timer;
int32_t current_radar_mode;
int32_t air_radar_active;
int32_t ground_radar_active;
int32_t auto_ecm;
int32_t old_forces_type;
int32_t radar_fault_tone_time;
int32_t radar_last_weapon;

int32_t auto_radar_on;
int32_t auto_nctr_iff_check;
int32_t enemy_only_radar_display;

static constexpr int32_t radar_switch_effect = 606;
static constexpr int32_t radar_fault_tone_effect = 587;
static constexpr int32_t radar_switch = 11;             // the cockpit's radar power switch
static constexpr int32_t radar_ready_speech_row = 34;
static constexpr int32_t radar_fault_tone_interval = 1000;
static constexpr int32_t radar_fault_tone_lead = 20;    // the tone sounds once it is this near: every 980 ticks
static constexpr int32_t gun = 21;
static constexpr int32_t gun_pod = 22;
static constexpr int32_t gun_range_nm = 5;

static constexpr int32_t master_mode_air = 2;
static constexpr int32_t master_mode_ground = 3;

// Indexed by the status value, so the order has to follow the status enum from 0 to 4, and a new
// status needs its name here.
static const char* const radar_status_names[] = {"off", "standby", "switching on", "warming up", "operating"};

// The comparison keeps the trace to real transitions: the fault branch of the step sets off again
// on every pass, which would otherwise write a line each time.
static void set_radar_status(int32_t status)
{
    if (status != current_radar_status)
        platform::trace("radar %s", radar_status_names[status]);
    current_radar_status = status;
}

// A fresh selection: 11 first sets which half is active, then the mode itself.
static void select_fresh_aa_mode(int32_t mode)
{
    select_aa_radar_mode(radar_mode_none);
    select_aa_radar_mode(mode);
}
static void select_fresh_ag_mode(int32_t mode)
{
    select_ag_radar_mode(radar_mode_none);
    select_ag_radar_mode(mode);
}

// Powered on at once, as a quick start or a deathmatch begins.
static void radar_ready_now()
{
    // With radar_on at 1, a later drop to standby and back up skips both the 800 and the 200
    // ticks.
    radar_on = 1;
    set_radar_status(radar_status_operating);
}

// Clears both halves, whichever is active, but not the HARM's target, which register_radar_keys
// drops with its own call.
static void drop_radar_targets()
{
    make_target_current_air_target(nullptr);
    make_target_current_ground_target(nullptr);
}

// ---- The power switch -------------------------------------------------------------------------

int32_t cycle_radar(int32_t command)
{
    // Upward steps end at switching on, since the clock carries the status on from there. From
    // off, the first R gives standby and the second switching on.
    if (command == 2 || command == radar_key_r) {
        if (current_radar_status == radar_status_off || current_radar_status == radar_status_standby) {
            set_radar_status(current_radar_status + 1);
            play_cockpit_sound_effect(radar_switch_effect);
        }
    } else if (command == 1 || command == radar_key_ctrl_r) {
        // One step down takes switching on, warming up or operating to standby, so going from
        // operating to off needs two. Standby leaves radar_on alone; off clears it below, which
        // makes the next start a cold one.
        if (current_radar_status >= radar_status_switching_on) {
            set_radar_status(radar_status_standby);
            play_cockpit_sound_effect(radar_switch_effect);
        } else if (current_radar_status == radar_status_standby) {
            set_radar_status(radar_status_off);
            play_cockpit_sound_effect(radar_switch_effect);
        }
    }

    if (current_radar_status == radar_status_off) {
        current_target.type = target_kind_none;
        radar_on = 0;
        radar_timer = game_clock_time + radar_switch_on_ticks;
        trash_the_aa_radar_target_file();
    } else if (current_radar_status == radar_status_switching_on) {
        // Runs on any call made in this state, not just on entry, so the wait starts again: a call
        // at tick 1000 sets 1800, another at 1500 sets 2300.
        radar_timer = game_clock_time + radar_switch_on_ticks;
        trash_the_aa_radar_target_file();
    }
    redraw_cockpit_switch(radar_switch);
    return 1;
}

// ---- Keys --------------------------------------------------------------------------------------

int32_t key_select_aa_radar_mode(int32_t key)
{
    if (get_aircraft_master_mode() != master_mode_air)
        return 1;
    // The predecessor of the wanted mode: the automatic step moves 4 to 5, 5 to 6, 6 to 4.
    int32_t before;
    switch (key) {
    case radar_key_v: before = radar_mode_bst; break;
    case radar_key_j: before = radar_mode_vacq; break;
    case radar_key_b: before = radar_mode_wacq; break;
    default: return 1;
    }
    // Has to come before the mode is overwritten, because afterwards nothing here could tell that
    // the radar had been in STT.
    if (current_radar_mode == radar_mode_stt)
        restore_radar_status_when_exiting_stt();
    current_radar_mode = before;
    select_next_aa_auto_radar_mode();
    return 1;
}

int32_t toggle_aa_radar_auto_acq(int32_t)
{
    if (get_aircraft_master_mode() == master_mode_air)
        toggle_aacq_mode();
    return 1;
}

// An air lock is dropped by moving on to a manual search mode. A ground target is dropped by
// resetting the whole ground half, so its file is emptied and the mode's defaults return as well.
int32_t delselect_target(int32_t)
{
    if (air_radar_active && current_radar_mode == radar_mode_stt)
        select_next_aa_manual_radar_mode();
    else if (ground_radar_active && current_ground_target_file)
        reset_ag_radar_parameters();
    return 1;
}

void register_radar_keys()
{
    // One handler serves both keys and tells them apart by the code it is passed, 19 for up and
    // 0x2013 for down.
    register_key(radar_key_r, cycle_radar);
    register_key(radar_key_ctrl_r, cycle_radar);
    register_key(radar_key_v, key_select_aa_radar_mode);
    register_key(radar_key_j, key_select_aa_radar_mode);
    register_key(radar_key_b, key_select_aa_radar_mode);
    register_key(radar_key_slash, toggle_aa_radar_auto_acq);
    register_key(radar_key_d, delselect_target);
    drop_radar_targets();
    harm_make_target_current_ground_target(nullptr, nullptr);
}

// Copies old_forces_type back unconditionally, so whatever turns the automatic ECM on must have
// saved forces_type there first. The mask clears the ECM lamp bit alone and leaves the other
// threat lamps as they were.
void turn_off_ecm_cos_its_buggered()
{
    auto_ecm = 0;
    forces_type = old_forces_type;
    thrt_warn_lights = static_cast<uint8_t>(thrt_warn_lights & ~threat_lamp_ecm);
}

// ---- Flight start ------------------------------------------------------------------------------

void initialise_radar_modes()
{
    register_radar_keys();
    current_target.type = target_kind_none;
    // Still tests the mode left by the last flight, so it has to run before the mode is set to
    // none.
    delselect_target();
    // Out of TWS first: there emptying the air file would keep its ranked tracks, and a new
    // flight starts with none. Every game flow selects its mode below.
    current_radar_mode = radar_mode_none;
    trash_the_aa_radar_target_file();
    trash_the_ag_radar_target_file();

    const int32_t flow = get_game_flow();
    if (flow == game_flow_quick_start) {
        radar_ready_now();
        if (quickstart_game_type == 1)
            select_fresh_aa_mode(radar_mode_bst);
        else if (quickstart_game_type == 2)
            select_fresh_ag_mode(radar_mode_map);
        return;
    }
    if (auto_radar_on) {
        // A fresh flight warms the radar up again, whatever the last one left.
        radar_on = 0;
        set_radar_status(radar_status_switching_on);
        // The status is already switching on, so this call steps nothing; it is made for its
        // refresh, which sets the 800-tick deadline, empties the air file and redraws the switch.
        cycle_radar(2);
    } else {
        set_radar_status(radar_status_off);
        radar_on = 0;
    }
    select_aa_radar_mode(radar_mode_rws);
    if (flow == game_flow_deathmatch) {
        // Overrides the power state chosen just above, so a deathmatch starts operating whatever
        // the preference says.
        radar_ready_now();
        select_fresh_aa_mode(radar_mode_rws);
    }
}

// ---- The step ------------------------------------------------------------------------------------

void check_weapon_selection_for_radar()
{
    // Acts only on the call that sees the weapon change. With the gun already selected, choosing
    // TWS afterwards is left alone.
    if (current_weapon != radar_last_weapon && get_aircraft_master_mode() != master_mode_ground &&
        (current_weapon == gun || current_weapon == gun_pod) && current_radar_mode == radar_mode_tws) {
        // The mode goes first, so that the 5 nm range stands whatever range the selection itself
        // sets.
        select_aa_radar_mode(radar_mode_rws);
        air_radar_data.range_nm = gun_range_nm;
    }
    radar_last_weapon = current_weapon;
}

// The IFF/NCTR fault tone under the master caution: at once, then every 980 ticks.
static void sound_radar_fault_tone()
{
    const bool fault = skarn_fault_bit(fault_iff) || skarn_fault_bit(fault_nctr);
    if (!(skarn_condition & condition_master_caution) || !fault) {
        radar_fault_tone_time = 0;
        return;
    }
    if (radar_fault_tone_time == 0)
        radar_fault_tone_time = game_clock_time;
    // After a tone at tick 5000 the next time is 6000, and at 5980 the difference is 20, so it
    // sounds again.
    if (radar_fault_tone_time - game_clock_time <= radar_fault_tone_lead) {
        play_cockpit_sound_effect(radar_fault_tone_effect);
        radar_fault_tone_time = game_clock_time + radar_fault_tone_interval;
    }
}

// While the aircraft is on the ground the status stands still but the game clock does not. With a
// deadline of 1800 and the first airborne step at 5000, that step goes straight to warming up, and
// operating follows at 5200.
void update_radar_systems()
{
    // 1. Nothing at all on the deck or the ground.
    if (skarn_on_carrier || model_ground_check)
        return;
    // 2. A radar fault keeps it off. The targets go with it, as in standby: a lock kept here
    // would leave the displays and missiles aiming at a contact no radar tracks.
    if (skarn_fault_bit(fault_radar)) {
        set_radar_status(radar_status_off);
        if (air_radar_active && current_radar_mode == radar_mode_stt)
            restore_radar_status_when_exiting_stt();
        drop_radar_targets();
        return;
    }
    switch (current_radar_status) {
    case radar_status_off:
        return;
    case radar_status_standby:
        drop_radar_targets();
        if (air_radar_active && current_radar_mode == radar_mode_stt)
            restore_radar_status_when_exiting_stt();
        break;
    case radar_status_switching_on:
        // Still 1 when the radar comes back from standby, so it is operating at the next step
        // without either wait.
        if (radar_on) {
            set_radar_status(radar_status_operating);
            return;
        }
        // The same timer serves both waits in turn. Switched on at 1000, the radar warms up from
        // 1800 and operates from 2000, each at the first step that reaches the tick.
        if (game_clock_time >= radar_timer) {
            radar_timer = game_clock_time + radar_warm_up_ticks;
            set_radar_status(radar_status_warming_up);
        }
        return;
    case radar_status_warming_up:
        if (game_clock_time >= radar_timer) {
            set_radar_status(radar_status_operating);
            radar_on = 1;
            play_random_pilot_sample(radar_ready_speech_row, -1);
            // Replaces any mode picked during the wait. Every master mode other than AIR gets GMT.
            if (get_aircraft_master_mode() == master_mode_air)
                select_fresh_aa_mode(radar_mode_rws);
            else
                select_fresh_ag_mode(radar_mode_gmt);
        }
        break;
    case radar_status_operating:
        if (air_radar_active) {
            scan_air_to_air_radar();
            update_current_aa_target_details();
        } else {
            scan_air_to_ground_radar();
            update_current_ag_target_details();
        }
        break;
    }
    // Reached from standby, warming up and operating; off, switching on and a radar fault return
    // earlier, so the tone stays silent there.
    sound_radar_fault_tone();
}

} // namespace skarn
