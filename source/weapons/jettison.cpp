// source/weapons/jettison.cpp
#include "source/weapons/jettison.h"

#include <cstdint>
#include <cstring>

#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "library/3dvisual/3dcore.h"
#include "source/avionics/cameras.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/rwr.h"
#include "source/avionics/switches.h"
#include "source/avionics/ufc/ufc.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/user_controls.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/debrief/debrief.h"
#include "source/menus/gameflow.h"
#include "source/menus/missions/missions.h"
#include "source/models/fuel.h"
#include "source/models/model.h"
#include "source/sound/gamefx.h"
#include "source/weapons/fire.h"
#include "source/weapons/launch.h"
#include "source/weapons/rounds.h"
#include "source/weapons/targets.h"
#include "source/weapons/vekweap.h"
#include "source/weapons/weapdata.h"
#include "source/weapons/weapons.h"

namespace skarn {

// ---- The jettison panel -------------------------------------------------------------------------

int32_t emrg_jett_push_switch_pos, jett_push_switch_pos, jett_sel_switch_pos = 1;
int32_t jett_pylon_sel[jettison_pylon_buttons];
// Button i chooses the hardpoint in place i, so this order must match the order of the cockpit
// switches that start at first_pylon_button_switch. Hardpoints 5 and 7 are missing because the
// selector knob picks them directly.
const int32_t jettison_pylon_hardpoints[jettison_pylon_buttons] = {2, 3, 4, 6, 8, 9, 10};

static constexpr int32_t emergency_button_switch = 26;
static constexpr int32_t jettison_button_switch = 38;
static constexpr int32_t first_pylon_button_switch = 41;
static constexpr int32_t jettison_button_sound = 603;
static constexpr int32_t jettison_store_sound = 22;

// Indexed by hardpoint number, so entry 0 stands for no hardpoint. A mark moves from here to
// jettison_release_selection when its time comes, and jettison_stores clears it there once the
// load has dropped.
int32_t jettison_selection[jettison_entries];
int32_t jettison_release_selection[jettison_entries];
float jettison_timer_limit[jettison_entries];
int32_t jettison_detected;

static int32_t jettison_running;
static float jettison_elapsed, jettison_end_time;
static float emergency_button_timer, jettison_button_timer;
// The button positions at the end of the last step. Comparing them with the present ones finds the
// step in which a button goes in, so a button that stays in starts one jettison and not one per
// step.
static int32_t previous_emergency_button, previous_jettison_button;

void initialise_jettison_status()
{
    // Both positions are cleared before the redraw calls, so the switches are drawn in the out
    // position.
    emrg_jett_push_switch_pos = jett_push_switch_pos = 0;
    redraw_cockpit_switch(emergency_button_switch);
    redraw_cockpit_switch(jettison_button_switch);
    jett_sel_switch_pos = 1;
    for (int32_t& b : jett_pylon_sel)
        b = 0;
    jettison_detected = jettison_running = 0;
    jettison_elapsed = jettison_end_time = 0.0f;
    emergency_button_timer = jettison_button_timer = 0.0f;
    previous_emergency_button = previous_jettison_button = 0;
    std::memset(jettison_selection, 0, sizeof jettison_selection);
    std::memset(jettison_release_selection, 0, sizeof jettison_release_selection);
    std::memset(jettison_timer_limit, 0, sizeof jettison_timer_limit);
    // The rounds of the last flight are gone with their pool, and so are their entries; its
    // automatic programme and release time would hold this flight's back.
    missiles_in_iti = 0;
    chaff_to_do = flare_to_do = 0;
    ew_release_time = 0;
}

int32_t activate_emergency_jettison(int32_t)
{
    play_cockpit_sound_effect(jettison_button_sound);
    // Only the position is set here. The next update_jettison_status sees that the button has gone
    // in, decides whether a jettison may start, and lets the button out again later.
    emrg_jett_push_switch_pos = 1;
    redraw_cockpit_switch(emergency_button_switch);
    return 1;
}

int32_t activate_internal_fuel_jettison(int32_t)
{
    initiate_internal_fuel_jettison();
    return 1;
}

// A push button pops out half a second after it went in. One held in from the step before counts
// on only while its timer runs.
static void step_push_button(int32_t& position, int32_t previous, float& timer, int32_t switch_index)
{
    if (!position) {
        timer = 0.0f;
        return;
    }
    // The first step counts because previous is still 0, and later ones because the timer is
    // already above 0. With steps of 0.125 s the timer stands at 0.5 after four steps, which is
    // not yet over the limit, and the button pops out on the fifth.
    if (!previous || timer > 0.0f)
        timer += static_cast<float>(frame_time);
    if (timer > jettison_button_pop_time) {
        position = 0;
        redraw_cockpit_switch(switch_index);
        timer = 0.0f;
    }
}

static int32_t carries_weapon(int32_t hardpoint) { return vek_weapons.hardpoint[hardpoint].weapon_type != 0; }

// Pod station s sits on hardpoint 4 + s.
static int32_t station_sensor(int32_t hardpoint)
{
    // Hardpoint 4 is station 0. A hardpoint below 4 gives a negative s and one past the last
    // station fails the upper test, so both count as carrying no pod and the station array is not
    // read.
    const int32_t s = hardpoint - 4;
    return s >= 0 && s < vek_pod_stations ? vek_sensors.station[s].type : 0;
}

static int32_t carries_weapon_or_pod(int32_t hardpoint)
{
    return carries_weapon(hardpoint) || station_sensor(hardpoint) != 0;
}

static void select_if(int32_t hardpoint, int32_t carries)
{
    if (carries)
        jettison_selection[hardpoint] = 1;
}

void determine_jettison_selection()
{
    // Starts from an empty selection, since select_if only sets marks and does not clear them.
    std::memset(jettison_selection, 0, sizeof jettison_selection);
    // The emergency button overrides the selector. It takes the seven pylon hardpoints that carry
    // something and leaves 5 and 7 alone.
    if (emrg_jett_push_switch_pos) {
        for (int32_t h : {2, 3, 9, 10})
            select_if(h, carries_weapon(h));
        for (int32_t h : {4, 6, 8})
            select_if(h, carries_weapon_or_pod(h));
        return;
    }
    switch (jett_sel_switch_pos) {
    case 0: select_if(5, carries_weapon_or_pod(5)); break;
    case 2: select_if(7, carries_weapon_or_pod(7)); break;
    case 3:
        for (int32_t i = 0; i < jettison_pylon_buttons; i++) {
            const int32_t h = jettison_pylon_hardpoints[i];
            // Of the pylon hardpoints, only 4, 6 and 8 are checked for a pod as well as for a
            // weapon.
            const int32_t pod_place = h == 4 || h == 6 || h == 8;
            if (jett_pylon_sel[i])
                select_if(h, pod_place ? carries_weapon_or_pod(h) : carries_weapon(h));
        }
        // The choice is used up: all the buttons go off and are redrawn, including those whose
        // hardpoint was empty. This has to follow the loop that reads them.
        for (int32_t i = 0; i < jettison_pylon_buttons; i++) {
            jett_pylon_sel[i] = 0;
            redraw_cockpit_switch(first_pylon_button_switch + i);
        }
        break;
    case 4:
        for (int32_t h : {4, 6, 8}) {
            const int32_t sensor = station_sensor(h);
            select_if(h, sensor == 6 || sensor == 7);
        }
        // The fuel dump starts even when no station holds a matching pod. In that case nothing is
        // selected and start_jettison runs no release sequence.
        initiate_internal_fuel_jettison();
        break;
    default: break;
    }
}

// The outermost pair first, then inwards alternately, 0.75 s apart; the number selected.
static int32_t set_release_times()
{
    int32_t n = 0;
    for (int32_t i = 0; i < jettison_entries; i++) {
        jettison_timer_limit[i] = 0.0f;
        // First pass: the selected entries get 0, 0.75, 1.5 seconds and so on, in hardpoint order.
        // n counts only selected entries, so gaps between hardpoints cost no time.
        if (jettison_selection[i])
            jettison_timer_limit[i] = 0.75f * static_cast<float>(n++);
    }
    const float k = static_cast<float>(static_cast<int32_t>(0.375f * static_cast<float>(n)));
    // Second pass: times below k are doubled, and the others are mirrored to fall between them.
    // With four selected, k is 1 and 0, 0.75, 1.5, 2.25 become 0, 1.5, 2.0, 0.5, so the first and
    // last hardpoints drop before the two in the middle. Unselected entries are changed too, but
    // run_jettison reads a time only where a mark is set.
    for (float& t : jettison_timer_limit)
        t = k > t ? t * 2.0f : (1.5f * static_cast<float>(n) - 1.0f) - 2.0f * t;
    return n;
}

static int32_t may_jettison(int32_t need_master_arm)
{
    // Refusing while a jettison runs also protects its marks and times, which a new selection
    // would overwrite.
    if (get_gear_state() != 0 || model_ground_check || skarn_on_carrier || jettison_running)
        return 0;
    return need_master_arm ? armed != 0 : 1;
}

static void start_jettison()
{
    // The emergency button works without the master arm, while the selective one needs it. A press
    // that is refused is spent: the previous position is updated all the same, so raising the gear
    // with the button still in starts nothing.
    const int32_t emergency = emrg_jett_push_switch_pos && !previous_emergency_button && may_jettison(0);
    const int32_t selective = jett_push_switch_pos && !previous_jettison_button && may_jettison(1);
    if (!emergency && !selective)
        return;
    // Tested only once a press has been accepted, so the message appears once per press. Returning
    // before determine_jettison_selection leaves the pylon buttons as they were and starts no fuel
    // dump.
    if (skarn_fault_bit(fault_jettison)) {
        add_comms_panel_message("JETTISON SYSTEM FAIL", 3, 400);
        return;
    }
    determine_jettison_selection();
    const int32_t n = set_release_times();
    if (n > 0) {
        jettison_running = 1;
        jettison_elapsed = 0.0f;
        jettison_end_time = 0.75f * static_cast<float>(n);
    }
}

static void run_jettison()
{
    if (!jettison_running)
        return;
    // The end is tested before the clock advances, so the step that crosses the limit still makes
    // its releases. With two selected, the later release is due at 2.0 s and the limit is also 1.5
    // + 0.5 = 2.0, so it drops in that last step.
    if (jettison_elapsed > jettison_end_time + 0.5f) {
        jettison_running = 0;
        jettison_elapsed = 0.0f;
        return;
    }
    jettison_elapsed += static_cast<float>(frame_time);
    for (int32_t i = 0; i < jettison_entries; i++) {
        // Cleared in each step, so a mark that jettison_stores did not use up is not offered
        // again.
        jettison_release_selection[i] = 0;
        if (jettison_selection[i] && jettison_timer_limit[i] < jettison_elapsed) {
            // The mark is taken off as it is handed over, so each hardpoint is released once per
            // jettison.
            jettison_selection[i] = 0;
            jettison_release_selection[i] = 1;
        }
    }
    jettison_stores(jettison_release_selection);
}

void update_jettison_status()
{
    // The order matters: the buttons are timed first, then a start is looked for against the
    // previous positions, then the releases run. The previous positions are stored last, because
    // storing them earlier would hide a button that has just gone in.
    step_push_button(emrg_jett_push_switch_pos, previous_emergency_button, emergency_button_timer,
                     emergency_button_switch);
    step_push_button(jett_push_switch_pos, previous_jettison_button, jettison_button_timer, jettison_button_switch);
    if (!infinite_weapons && get_game_flow() != game_flow_quick_start)
        start_jettison();
    run_jettison();
    jettison_detected = jettison_running;
    previous_emergency_button = emrg_jett_push_switch_pos;
    previous_jettison_button = jett_push_switch_pos;
}

static target_handle* own_handle() { return user_drone ? &user_drone->own_handle : nullptr; }

static void launch_jettison_round(int32_t type, const viewpoint* from)
{
    // Type 0, which get_jettison_sensor_type returns for an unknown sensor, launches nothing.
    if (type <= 0 || type >= weapon_types)
        return;
    // Only rounds of class 4 are given their type's spread as scatter; all others are launched
    // with 0.
    const int32_t scatter = weapons_data[type].round_class == 4 ? weapons_data[type].spread : 0;
    weapon_round* round = launch_round(construct_simple_weapon(type, from, own_handle(), scatter, user_drone));
    notify_launch_morv_weapon(round);
}

// Every store with rounds falls as one jettison round; the type's round count and the payload
// weight lose all the rounds it held, as firing them would have.
static void jettison_hardpoint(int32_t h)
{
    hardpoint_stores& hp = vek_weapons.hardpoint[h];
    const int32_t type = hp.weapon_type;
    play_sound_effect(jettison_store_sound);
    for (int32_t s = 0; s < hp.store_places && s < vek_store_positions; s++) {
        store_slot& slot = hp.stores[s];
        if (slot.rounds_left <= 0)
            continue;
        // A slot without a valid type of its own falls back on the hardpoint's type, so its weight
        // and count are still taken off.
        const int32_t store_type = slot.weapon_type > 0 && slot.weapon_type < weapon_types ? slot.weapon_type : type;
        // The weight is taken off once per round, so this must run before rounds_left is cleared
        // below.
        for (int32_t r = 0; r < slot.rounds_left; r++)
            weapon_update_current_payload_weight(store_type);
        // Store places are counted from 0 here, but the viewpoint call takes them from 1.
        launch_jettison_round(get_jettison_weapon_type(store_type), get_morv_weapon_jettison_viewpoint(h, s + 1));
        if (store_type > 0 && store_type < vek_weapon_type_count) {
            int32_t& left = vek_weapons.round_count[store_type];
            // Held at 0 if the slot claims more rounds than the type has left: 3 left and 4 in the
            // slot gives 0, not -1.
            left = left > slot.rounds_left ? left - slot.rounds_left : 0;
        }
        slot.rounds_left = 0;
        if (hp.store_count > 0)
            hp.store_count--;
    }
    empty_hardpoint_stores(h);
}

void jettison_stores(int32_t* selection)
{
    if (infinite_weapons || !selection)
        return;
    for (int32_t h = 1; h <= vek_hardpoints; h++) {
        if (!selection[h] || !carries_weapon(h))
            continue;
        jettison_hardpoint(h);
        // Clearing the mark here also hides it from the pod loop below, so one mark on hardpoints
        // 4 and up drops either the weapons or the pod, not both.
        selection[h] = 0;
    }
    for (int32_t s = 0; s < vek_pod_stations; s++) {
        vek_sensor_record& station = vek_sensors.station[s];
        if (!station.type || !selection[4 + s])
            continue;
        // The weight, the round type and the launch all come from station.type, so it is cleared
        // only after them.
        sensor_update_current_payload_weight(station.type);
        play_sound_effect(jettison_store_sound);
        launch_jettison_round(get_jettison_sensor_type(station.type), get_vek_sensor_launch_viewpoint(s));
        station.type = 0;
        selection[4 + s] = 0;
    }
}

int32_t get_jettison_weapon_type(int32_t type)
{
    switch (type) {
    case 22: return 92;
    case 23: return 95;
    case 24: return 96;
    case 25: return 93;
    case 26: return 94;
    case 27: return 97;
    case 28: return 98;
    case 29: return 121;
    case 30: return 107;
    case 31: return 110;
    case 32: return 113;
    case 33: return 108;
    case 34: return 111;
    case 35: return 114;
    case 36: return 116;
    case 37: return 109;
    case 38: return 115;
    case 39: return 117;
    case 40: return 118;
    case 41: return 119;
    case 42: return 99;
    case 44: return 100;
    case 45: return 101;
    case 49: return 120;
    // Types without an entry fall as themselves: 22 becomes 92, while 43 stays 43.
    default: return type;
    }
}

int32_t get_jettison_sensor_type(int32_t sensor)
{
    static const int32_t types[8] = {0, 104, 124, 125, 126, 122, 122, 123};
    return sensor >= 0 && sensor < 8 ? types[sensor] : 0;
}

// ---- Chaff and flares -----------------------------------------------------------------------------

int32_t chaff_to_do, flare_to_do;
int32_t ew_release_time;

static constexpr int32_t flare_type = 7;
static constexpr int32_t chaff_type = 8;

// One release of the dispenser's type when its time has come and it has some left.
static int32_t release_decoy(int32_t type, dispenser_entry& dispenser, int32_t decoys, int32_t interval)
{
    // The timer and the count are shared by the key and the automatic programme, so a release by
    // one holds back the other. A refused release changes nothing.
    if (!user_drone || game_clock_time < vek_weapons.next_fire_time[type] || dispenser.count <= 0)
        return 0;
    for (int32_t i = 0; i < decoys; i++) {
        if (type == flare_type)
            drone_do_flare(user_drone);
        else
            drone_do_chaff(user_drone);
    }
    // With infinite weapons the counts stay, but the next-fire time below still moves on, so the
    // rate of release is the same.
    if (!infinite_weapons) {
        dispenser.count--;
        if (vek_weapons.round_count[type] > 0)
            vek_weapons.round_count[type]--;
    }
    vek_weapons.next_fire_time[type] = game_clock_time + interval;
    return 1;
}

int32_t release_flare(int32_t)
{
    // A flare release drops two flares for one count, and the wait is half the type's fire
    // interval.
    return release_decoy(flare_type, vek_weapons.flares, 2, weapons_data[flare_type].fire_interval / 2);
}

int32_t release_chaff(int32_t)
{
    return release_decoy(chaff_type, vek_weapons.chaff, 1, weapons_data[chaff_type].fire_interval);
}

// The programme for the receiver's strongest threat: 1 when one starts.
static int32_t start_ew_programme()
{
    const int32_t p = strongest_threat_priority, t = strongest_threat_type;
    if (p == 1 && t == 1) {
        flare_to_do = 1;
        chaff_to_do = 1;
    } else if (p == 1 && t == 4) {
        flare_to_do = 0;
        chaff_to_do = 1;
    } else if (p == 0 && t == 1) {
        flare_to_do = 1;
        // One to four chaff releases, since the remainder runs from 0 to 3; the case below gives
        // one to three.
        chaff_to_do = 1 + skarn::rand() % 4;
    } else if (p == 0 && t == 4) {
        flare_to_do = 0;
        chaff_to_do = 1 + skarn::rand() % 3;
    } else {
        // Any other pair of priority and type leaves both counters as they are, and the caller
        // then leaves the release time alone, so the threat is looked at again in the next step.
        return 0;
    }
    return 1;
}

void update_chaff_flares()
{
    // Leaving mode 1 pauses a programme: its counts stay and are taken up again when the mode
    // returns.
    if (ew_mode != 1)
        return;
    // A programme under way releases at once; only the next one waits out the interval.
    if (chaff_to_do || flare_to_do) {
        // A counter falls only when the release succeeds, so one refused by the fire interval is
        // tried again in the next step. Chaff and flares count down independently and may both go
        // in the same step.
        if (chaff_to_do > 0 && release_chaff(0))
            chaff_to_do--;
        if (flare_to_do > 0 && release_flare(0))
            flare_to_do--;
        return;
    }
    if (game_clock_time <= ew_release_time)
        return;
    // The wait runs from the start of a programme, not from its end. One started at tick 5000 sets
    // the time to 7000, and the next can start from tick 7001, provided the first has finished.
    if (start_ew_programme())
        ew_release_time = game_clock_time + ew_programme_interval;
}

// ---- Reconnaissance -------------------------------------------------------------------------------

char waypoints_done[recon_letters];
static int32_t count;       // letters stored

static constexpr int64_t ninety_degrees = 0x40000000;

int32_t recon_letters_stored() { return count; }

void init_recon_data()
{
    note_call("init_recon_data");       // the flight's set-up traces its order
    int32_t n = 0;
    if (user_drone)
        for (waypoint_record* w = user_drone->first_waypoint; w; w = get_next_waypoint(w))
            if (w->type == waypoint_recon)
                n++;
    // Without a player drone the need is set to 0, so no number from an earlier mission remains.
    mission_recon_target_count = n;
    std::memset(waypoints_done, 0, sizeof waypoints_done);
    count = 0;
}

void initialise_recon_data() { count = 0; }

void store_recon_letter(int32_t letter)
{
    // The last place is kept for the terminating zero, so at 39 letters further ones are dropped
    // without a message and without being recorded as complete.
    if (count >= recon_letters - 1)
        return;
    waypoints_done[count++] = static_cast<char>(letter);
    waypoints_done[count] = 0;
    record_recon_point_complete(count);
}

int32_t done_this_wp_already(int32_t letter)
{
    // Scans the whole array, not just the letters stored. The zero fill and the terminator match a
    // letter of 0, so a waypoint with that letter counts as already sent.
    for (char c : waypoints_done)
        if (c == static_cast<char>(letter))
            return 1;
    return 0;
}

static int32_t recon_waypoint_in_reach(const waypoint_record* w)
{
    // The unsigned subtraction wraps, so two points on either side of the 32-bit edge still come
    // out close together. Height plays no part in the range.
    const int32_t dx = static_cast<int32_t>(static_cast<uint32_t>(w->x) - static_cast<uint32_t>(model_vp->x));
    const int32_t dy = static_cast<int32_t>(static_cast<uint32_t>(w->y) - static_cast<uint32_t>(model_vp->y));
    return get_approx_2d_range(dx, dy) <= recon_range;
}

int32_t transmit_recon(int32_t)
{
    if (!is_sensor_fitted(5))
        return 0;
    if (skarn_fault_bit(fault_recon_pod)) {
        add_comms_panel_message("RECON POD FAIL", 3, 400);
        return 0;
    }
    const int64_t roll = model_roll;
    // The roll is widened to 64 bits before its sign is turned, because the lowest 32-bit value
    // has no positive counterpart. A roll of exactly ninety degrees is not level, and a cloud_mode
    // other than 0 rules out a send as well.
    const int32_t level = (roll < 0 ? -roll : roll) < ninety_degrees && cloud_mode == 0;
    int32_t found = 0;
    if (level && user_drone && model_vp) {
        // The loop stops at the first match, so each press sends at most one waypoint. With
        // several in reach, they go in list order, one per press.
        for (waypoint_record* w = user_drone->first_waypoint; w && !found; w = get_next_waypoint(w)) {
            if (w->type != waypoint_recon || !recon_waypoint_in_reach(w) || done_this_wp_already(w->letter))
                continue;
            store_recon_letter(w->letter);
            found = 1;
        }
    }
    add_comms_panel_message(found ? "RECON SENT" : "NO RECON", 1, 200);
    play_cockpit_effect(found ? 201 : 202);
    return found;
}

// ---- Missile impact times -------------------------------------------------------------------------

iti_entry iti[iti_entries];
int32_t missiles_in_iti;
int32_t incoming_missile_message_count, incoming_missile_previous_count;

int32_t iti_ticks_to_impact(int32_t type, int32_t range)
{
    if (type <= 0 || type >= weapon_types || weapons_data[type].speed <= 0)
        return -1;
    const int64_t speed = weapons_data[type].speed, motor = weapons_data[type].motor_time;
    const int64_t r = range < 0 ? 0 : range;
    // Over the burn the round averages half its speed.
    const int64_t v = speed / 2 > 0 ? speed / 2 : 1;
    const int64_t burn = v * motor / 200;
    // The factor 200 turns seconds into ticks. At speed 1000 with a motor time of 400, the burn
    // covers 500 * 400 / 200 = 1000 units. A range of 500 takes 200 * 500 / 500 = 200 ticks, and a
    // range of 3000 takes 2000 * 200 / 1000 + 400 = 800.
    const int64_t t = r < burn ? 200 * r / v : (r - burn) * 200 / speed + motor;
    return static_cast<int32_t>(t > INT32_MAX ? INT32_MAX : t);
}

void notify_iti_missile_launch(weapon_round* round)
{
    if (!round || missiles_in_iti >= iti_entries || round->type <= 0 || round->type >= weapon_types)
        return;
    // The guided words are read only after the class test, so this must stay ahead of the target
    // checks.
    if (weapons_data[round->type].round_class != 2)
        return;
    guided_round_words& g = round->words.guided;
    if (!(g.target_flags & round_has_target_bit) || g.target.type == target_kind_none)
        return;
    int32_t at[3];
    get_target_position(&g.target, at);
    const int32_t d[3] = {
        static_cast<int32_t>(static_cast<uint32_t>(at[0]) - static_cast<uint32_t>(round->viewpoint.x)),
        static_cast<int32_t>(static_cast<uint32_t>(at[1]) - static_cast<uint32_t>(round->viewpoint.y)),
        static_cast<int32_t>(static_cast<uint32_t>(at[2]) - static_cast<uint32_t>(round->viewpoint.z)),
    };
    const int32_t t = iti_ticks_to_impact(round->type, get_approx_3d_range(d[0], d[1], d[2]));
    // A type without speed gives -1 and gets no entry, so every impact time in the list is a real
    // estimate.
    if (t < 0)
        return;
    const int64_t impact = int64_t{game_clock_time} + t;
    // Entries are added at the end, so the list is in launch order and not in order of impact. The
    // sum is made in 64 bits and capped, so a very long flight cannot wrap to a time in the past.
    iti[missiles_in_iti++] = {round, static_cast<int32_t>(impact > INT32_MAX ? INT32_MAX : impact)};
}

void notify_iti_missile_destroyed(weapon_round* round)
{
    for (int32_t i = 0; i < missiles_in_iti; i++) {
        // The round is only compared by address and not read, so a null or a round that was never
        // listed simply finds no match.
        if (iti[i].round != round)
            continue;
        // The later entries move down one place, which keeps launch order and leaves the oldest
        // listed missile in entry 0 for get_iti_current_impact_time.
        for (int32_t j = i + 1; j < missiles_in_iti; j++)
            iti[j - 1] = iti[j];
        missiles_in_iti--;
        return;
    }
}

int32_t get_iti_current_impact_time()
{
    if (missiles_in_iti == 0)
        return -1;
    const int64_t left = int64_t{iti[0].impact_time} - game_clock_time;
    // An estimate that has passed while the round still flies reads as 0, which keeps it apart
    // from the -1 for an empty list.
    return left < 0 ? 0 : static_cast<int32_t>(left);
}

int32_t morv_has_missiles_in_flight() { return missiles_in_iti > 0 ? 1 : 0; }

void reset_incoming_missile_warnings()
{
    // The count is saved before it is cleared; the other order would lose it.
    incoming_missile_previous_count = incoming_missile_message_count;
    incoming_missile_message_count = 0;
}

void wipe_iti_data() {}

} // namespace skarn
