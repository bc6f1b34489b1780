// tests/source/weapons/jettison_test.cpp
#include "source/weapons/jettison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/mobile.h"
#include "library/maths/random.h"
#include "library/system/timer.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/rwr.h"
#include "source/avionics/switches.h"
#include "source/avionics/ufc/ufc.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/user_controls.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/menus/missions/missions.h"
#include "source/models/fuel.h"
#include "source/models/model.h"
#include "source/weapons/fire.h"
#include "source/weapons/launch.h"
#include "source/weapons/rounds.h"
#include "source/weapons/vekweap.h"
#include "source/weapons/weapdata.h"
#include "source/weapons/weapons.h"
#include "tests/support/mission_builder.h"
#include "tests/support/player_stores.h"

using namespace skarn;
namespace ts = test_support;

namespace {

constexpr int32_t home = 1 << 24;
constexpr int32_t foot = 256;
// A 32-bit angle makes a full turn in 2^32 units, so one degree is 2^32 / 360 rounded up. 90 *
// degree is 1073741850, already 26 units past the exact quarter turn of 1073741824.
constexpr int32_t degree = 11930465;
constexpr float step = 0.125f;          // exact in binary: elapsed times add up without error
// These are weapon type numbers, used as they are to index weapons_data and
// vek_weapons.round_count.
enum : int32_t { gun = 21, gepod = 22, aim_9m = 23, amraam = 24, mk_82 = 30, flare = 7, chaff = 8 };

// The details of the call log's entries of the name, in order.
std::vector<std::string> fh_calls(const char* name)
{
    std::vector<std::string> out;
    // The space after the name keeps out entries of longer names that begin with the same letters,
    // and the details returned start just after it.
    const std::string prefix = std::string(name) + " ";
    for (int32_t i = 0; i < call_log_count(); i++) {
        const std::string e = call_log_entry(i);
        // rfind with position 0 can only match at the very start, so the name appearing later in
        // an entry's details doesn't count.
        if (e.rfind(prefix, 0) == 0)
            out.push_back(e.substr(prefix.size()));
    }
    return out;
}

// World units of a distance in metres.
int32_t metres(double m) { return static_cast<int32_t>(m / 0.3048 * 256.0); }

// Nearly everything under test is global state, so this fixture puts each global back to a known
// value. The table tests call SetUp() again for every row without a TearDown() between, so it has
// to work on top of what the previous row left behind.
struct jettison : testing::Test {
    ts::drone_shapes shapes;
    drone_record* player = nullptr;

    void SetUp() override
    {
        player = ts::set_up_player_aircraft(home, home, 5000 * foot);
        initialise_sensor_data();
        set_game_flow(game_flow_none);
        initialise_vek_weapons();
        // Emptying comes after initialise_vek_weapons(), so a test's aircraft carries just the
        // stores it loads itself. The flare and chaff dispensers aren't touched by this; later
        // tests count on 15 flares and 30 chaff.
        for (hardpoint_stores& h : vek_weapons.hardpoint)
            h = {};
        std::memset(vek_sensors.station, 0, sizeof vek_sensors.station);
        reinitialise_skarn_weapons();
        set_initial_payload_weight(10000);
        // From here the state permits a jettison: master arm on, gear up, airborne, not on the
        // carrier, finite weapons. The start rules test breaks one of these conditions at a time.
        armed = 1;
        infinite_weapons = 0;
        uc_state = 0;
        model_ground_check = 0;
        skarn_on_carrier = 0;
        model_roll = 0;
        cloud_mode = 0;
        frame_time = step;
        ew_mode = 0;
        chaff_to_do = flare_to_do = 0;
        ew_release_time = 0;
        // Priority 2 with type 0 starts no decoy programme, so a test that wants one must set both
        // values.
        strongest_threat_priority = 2;
        strongest_threat_type = 0;
        internal_fuel_jettison_in_progress = internal_fuel_jettison_complete = 0;
        std::memset(&skarn_faults, 0, sizeof skarn_faults);
        // This also turns the selector to 1, the position that selects nothing.
        initialise_jettison_status();
        init_recon_data();
        cockpit_switches_to_redraw = 0;
        // Cleared last, so that calls logged by the set-up itself aren't counted by the tests.
        clear_call_log();
    }
    void TearDown() override
    {
        ts::clear_player_aircraft();
        set_game_flow(game_flow_none);
    }

    static void load(int32_t hardpoint, int32_t type, int32_t stores = 1) { ts::load_hardpoint(hardpoint, type, stores); }
    // Stations 0, 2 and 4 hang on hardpoints 4, 6 and 8, so a pod there makes that hardpoint count
    // as loaded for a jettison.
    static void pod(int32_t station, int32_t sensor) { vek_sensors.station[station] = {sensor, 1}; }
    // Counts what is in flight now, not what was launched in total. Rounds left from an earlier
    // table row would be included, which is why the row loops destroy theirs.
    static int32_t launched(int32_t type)
    {
        int32_t n = 0;
        for (const weapon_round& r : rounds_in_flight)
            if (r.type == type && (r.flags & round_launched))
                n++;
        return n;
    }
    // The numbers come out in ascending order, so the expected lists must be written in that order
    // too.
    static std::vector<int32_t> selected()
    {
        std::vector<int32_t> out;
        for (int32_t h = 0; h < jettison_entries; h++)
            if (jettison_selection[h])
                out.push_back(h);
        return out;
    }
    static bool switch_marked(int32_t n) { return (cockpit_switches_to_redraw >> n) & 1u; }
};

// ---- Release times and the running jettison ------------------------------------------------------

TEST_F(jettison, release_times_work_inwards_from_the_outermost_pair)
{
    // times[i] belongs to hardpoints[i]. With all seven loaded the left hardpoint of a pair goes
    // first and the right one 0.5 s later: 2 at 0 and 10 at 0.5, 3 at 1.5 and 9 at 2, 4 at 3 and 8
    // at 3.5, then 6 alone at 5 s.
    struct row {
        const char* name;
        std::vector<int32_t> hardpoints;
        bool emergency;
        std::vector<float> times;
    } rows[] = {
        {"emergency, all seven", {2, 3, 4, 6, 8, 9, 10}, true, {0, 1.5f, 3, 5, 3.5f, 2, 0.5f}},
        {"pylon buttons 3, 4, 9", {3, 4, 9}, false, {0, 1.5f, 0.5f}},
    };
    for (const row& r : rows) {
        SetUp();
        for (int32_t h : r.hardpoints) {
            load(h, mk_82);
            for (int32_t i = 0; i < jettison_pylon_buttons; i++)
                if (jettison_pylon_hardpoints[i] == h)
                    jett_pylon_sel[i] = 1;
        }
        // Selector 3 makes the push button use the pylon buttons set above. The emergency row has
        // them set as well, but takes its hardpoints without regard to them.
        jett_sel_switch_pos = 3;
        if (r.emergency)
            activate_emergency_jettison(0);
        else
            jett_push_switch_pos = 1;
        // Each hardpoint's step of release, as elapsed time at the end of that step.
        std::vector<float> released(r.hardpoints.size(), -1.0f);
        int32_t running_steps = 0;
        // 80 steps are 10 s, well past the longest run of 5.75 s, so the end of the jettison is
        // seen as well as its start.
        for (int32_t k = 1; k <= 80; k++) {
            update_jettison_status();
            running_steps += jettison_detected;
            // The press only sets a switch. The first update after it makes the selection and
            // works out the time limits, so they can be read from this step on.
            if (k == 1) {
                for (size_t i = 0; i < r.hardpoints.size(); i++)
                    EXPECT_FLOAT_EQ(jettison_timer_limit[r.hardpoints[i]], r.times[i]) << r.name << " hp " << r.hardpoints[i];
            }
            for (size_t i = 0; i < r.hardpoints.size(); i++)
                if (released[i] < 0 && vek_weapons.hardpoint[r.hardpoints[i]].weapon_type == 0)
                    released[i] = k * step;
        }
        for (size_t i = 0; i < r.hardpoints.size(); i++) {
            // A store goes on the first step whose elapsed time is past its limit, not equal to
            // it: limit 0 goes at 0.125 s and limit 1.5 at 1.625 s.
            EXPECT_GT(released[i], r.times[i]) << r.name << " hp " << r.hardpoints[i];
            EXPECT_LE(released[i], r.times[i] + step) << r.name << " hp " << r.hardpoints[i];
        }
        // Running 0.75 N + 0.5 s, to the step that passes it.
        const float runs = 0.75f * static_cast<float>(r.hardpoints.size()) + 0.5f;
        // Seven hardpoints run for 5.75 s, or 46 steps, and three for 2.75 s, or 22 steps. Up to
        // two further steps are allowed for passing the limit.
        EXPECT_GE(running_steps * step, runs) << r.name;
        EXPECT_LE(running_steps * step, runs + 2 * step) << r.name;
        EXPECT_EQ(launched(get_jettison_weapon_type(mk_82)), static_cast<int32_t>(r.hardpoints.size())) << r.name;
        // The next row counts launched rounds from zero, so this row's must go.
        for (weapon_round& round : rounds_in_flight)
            destroy_round(&round);
    }
}

TEST_F(jettison, a_running_jettison_cannot_restart)
{
    for (int32_t h : {2, 3, 4, 6, 8, 9, 10})
        load(h, mk_82);
    activate_emergency_jettison(0);
    for (int32_t k = 1; k <= 16; k++)       // 2 s: the button has popped out
        update_jettison_status();
    // The button has to be out before the second press; otherwise that press could be ignored just
    // because the first was still held.
    ASSERT_EQ(emrg_jett_push_switch_pos, 0);
    activate_emergency_jettison(0);
    // 25 steps make 3.125 s since the first press but only 1.125 s since the second, so hardpoint
    // 4 leaving now shows that the clock kept running from the first.
    for (int32_t k = 17; k <= 25; k++)      // to 3.125 s
        update_jettison_status();
    EXPECT_EQ(vek_weapons.hardpoint[4].weapon_type, 0) << "hardpoint 4 still went at 3 s";
    EXPECT_EQ(vek_weapons.hardpoint[6].weapon_type, mk_82) << "hardpoint 6 waits for 5 s";
}

TEST_F(jettison, start_rules_by_gear_ground_carrier_master_arm_flow_and_fault)
{
    struct row {
        const char* name;
        bool emergency;
        // A lambda without captures converts to a plain function pointer, which is enough here
        // because the conditions are all globals.
        void (*set)();
        int32_t starts;
    } rows[] = {
        {"emergency, master arm off", true, [] { armed = 0; }, 1},
        {"emergency on the ground", true, [] { model_ground_check = 1; }, 0},
        {"emergency on the carrier", true, [] { skarn_on_carrier = 1; }, 0},
        {"emergency, gear down", true, [] { uc_state = 3; }, 0},
        {"emergency, gear doors closing", true, [] { uc_state = 5; }, 0},
        {"emergency in a quick start", true, [] { set_game_flow(game_flow_quick_start); }, 0},
        {"emergency with infinite weapons", true, [] { infinite_weapons = 1; }, 0},
        {"emergency with the fault", true, [] { set_skarn_fault_bit(fault_jettison, 1); }, 0},
        {"selective, master arm on", false, [] {}, 1},
        {"selective, master arm off", false, [] { armed = 0; }, 0},
        {"selective with the fault", false, [] { set_skarn_fault_bit(fault_jettison, 1); }, 0},
    };
    for (const row& r : rows) {
        SetUp();
        // Hardpoints 2 and 10 serve the emergency rows, and 5 serves the selective rows, where
        // selector 0 picks the left fuselage. Each row therefore has something to drop, and a
        // refusal can only come from the rule it tests.
        load(2, mk_82);
        load(10, mk_82);
        load(5, mk_82);
        jett_sel_switch_pos = 0;
        // Must follow SetUp(), which would put the changed condition back.
        r.set();
        const int32_t messages = comms_panel_messages;
        if (r.emergency)
            activate_emergency_jettison(0);
        else
            jett_push_switch_pos = 1;
        update_jettison_status();
        EXPECT_EQ(jettison_detected, r.starts) << r.name;
        // A refused start must also leave the selection empty, or hardpoints would stay marked for
        // a jettison that isn't running.
        EXPECT_EQ(selected().empty(), r.starts == 0) << r.name;
        // The fault is the one refusal that is announced, once for either button. Asking for the
        // fault bit covers both rows without another column in the table.
        if (skarn_fault_bit(fault_jettison)) {
            EXPECT_EQ(comms_panel_messages, messages + 1) << r.name;
            EXPECT_STREQ(last_comms_panel_message, "JETTISON SYSTEM FAIL");
            EXPECT_EQ(last_comms_panel_priority, 3);
            EXPECT_EQ(last_comms_panel_life, 400);
        }
        for (weapon_round& round : rounds_in_flight)
            destroy_round(&round);
    }
}

TEST_F(jettison, the_push_buttons_pop_out_after_half_a_second)
{
    activate_emergency_jettison(0);
    EXPECT_EQ(fh_calls("play_cockpit_sound_effect"), std::vector<std::string>{"603"});
    EXPECT_TRUE(switch_marked(26));
    jett_push_switch_pos = 1;
    // Four steps are exactly 0.5 s, and the buttons are still in. The fifth, at 0.625 s, passes
    // the limit and releases them.
    for (int32_t k = 1; k <= 4; k++) {
        update_jettison_status();
        EXPECT_EQ(emrg_jett_push_switch_pos, 1) << k * step << " s";
        EXPECT_EQ(jett_push_switch_pos, 1) << k * step << " s";
    }
    // The press has already marked switch 26 for redrawing. Clearing the marks here means those
    // checked below come from the buttons popping out.
    cockpit_switches_to_redraw = 0;
    update_jettison_status();
    EXPECT_EQ(emrg_jett_push_switch_pos, 0);
    EXPECT_EQ(jett_push_switch_pos, 0);
    EXPECT_TRUE(switch_marked(26));
    EXPECT_TRUE(switch_marked(38));
    EXPECT_EQ(jettison_detected, 0) << "nothing loaded, nothing runs";
}

// ---- Selection ------------------------------------------------------------------------------------

TEST_F(jettison, the_buttons_and_the_selector_choose_the_hardpoints)
{
    struct row {
        const char* name;
        bool emergency;
        int32_t selector;
        std::vector<int32_t> expected;
    } rows[] = {
        {"emergency", true, 3, {2, 3, 4, 6, 8, 9, 10}},
        {"selector 0: left fuselage", false, 0, {5}},
        {"selector 1: nothing", false, 1, {}},
        {"selector 2: right fuselage", false, 2, {7}},
        {"selector 3: pylon buttons", false, 3, {2, 3, 4, 6, 8, 9, 10}},
        {"selector 4: the tanks", false, 4, {4, 8}},
    };
    for (const row& r : rows) {
        SetUp();
        // The gun on 0 and the missiles on 1 and 11 are loaded in every row and expected in none:
        // neither the emergency button nor a selector position takes them.
        load(0, gun);
        for (int32_t h : {1, 11})
            load(h, aim_9m);
        for (int32_t h : {2, 3, 9, 10, 5, 7})
            load(h, mk_82);
        pod(0, 6);      // hardpoint 4: the small tank
        pod(2, 3);      // hardpoint 6: a pod but no tank
        pod(4, 7);      // hardpoint 8: the large tank
        // With every pylon button in, the rows show which choices read them and which leave them
        // alone.
        for (int32_t& b : jett_pylon_sel)
            b = 1;
        // The switch is set directly, without activate_emergency_jettison(), because only the
        // selection is run here, not a whole jettison.
        emrg_jett_push_switch_pos = r.emergency;
        jett_sel_switch_pos = r.selector;
        determine_jettison_selection();
        EXPECT_EQ(selected(), r.expected) << r.name;
        // Pylon buttons are used up by the selection that reads them, so they are cleared and
        // redrawn with selector 3 alone. Their switches are numbered from 41 in button order.
        const bool buttons_cleared = r.selector == 3 && !r.emergency;
        for (int32_t i = 0; i < jettison_pylon_buttons; i++) {
            EXPECT_EQ(jett_pylon_sel[i], buttons_cleared ? 0 : 1) << r.name;
            EXPECT_EQ(switch_marked(41 + i), buttons_cleared) << r.name;
        }
        // Selector 4 drops the tanks on 4 and 8 and starts dumping internal fuel as well. It
        // passes over hardpoint 6, whose pod isn't a tank.
        EXPECT_EQ(internal_fuel_jettison_in_progress, r.selector == 4 && !r.emergency ? 1 : 0) << r.name;
    }
}

TEST_F(jettison, pylon_buttons_take_only_loaded_hardpoints)
{
    load(3, mk_82);
    jett_pylon_sel[0] = 1;      // hardpoint 2, empty
    jett_pylon_sel[1] = 1;      // 3
    jett_pylon_sel[3] = 1;      // 6, empty and no pod
    jett_sel_switch_pos = 3;
    determine_jettison_selection();
    // A button counts only if its hardpoint holds a store or a pod, so of the three pressed just
    // hardpoint 3 is selected.
    EXPECT_EQ(selected(), std::vector<int32_t>{3});
}

TEST_F(jettison, stores_and_pods_fall_as_their_jettison_types)
{
    // Each pair is the type carried and the type it falls as. Types without a jettison form come
    // back unchanged, including 0 for an empty hardpoint.
    const std::pair<int32_t, int32_t> weapons[] = {
        {22, 92},  {23, 95},  {24, 96},  {25, 93},  {26, 94},  {27, 97},  {28, 98},  {29, 121},
        {30, 107}, {31, 110}, {32, 113}, {33, 108}, {34, 111}, {35, 114}, {36, 116}, {37, 109},
        {38, 115}, {39, 117}, {40, 118}, {41, 119}, {42, 99},  {44, 100}, {45, 101}, {49, 120},
        // every other type as itself
        {0, 0},    {21, 21},  {43, 43},  {46, 46},  {50, 50},  {11, 11},
    };
    for (auto [type, jettisoned] : weapons)
        EXPECT_EQ(get_jettison_weapon_type(type), jettisoned) << type;
    // Indexed by sensor type, with 0 for no pod. Types 5 and 6 both fall as 122, so a falling
    // round of that type doesn't tell which of the two was carried.
    const int32_t pods[8] = {0, 104, 124, 125, 126, 122, 122, 123};
    for (int32_t s = 0; s < 8; s++)
        EXPECT_EQ(get_jettison_sensor_type(s), pods[s]) << s;
}

TEST_F(jettison, a_jettisoned_gun_pod_takes_all_its_rounds_and_their_weight)
{
    load(6, gepod);
    load(3, mk_82);
    // One gun pod counts as 353 rounds, not as one store, so both the count and the weight have to
    // be taken off by the round.
    ASSERT_EQ(vek_weapons.round_count[gepod], 353);
    const float weight = get_current_payload_weight();
    activate_emergency_jettison(0);
    // 30 steps are 3.75 s, more than the 2 s that two hardpoints need (0.75 x 2 + 0.5).
    for (int32_t k = 0; k < 30; k++)
        update_jettison_status();
    EXPECT_EQ(vek_weapons.hardpoint[6].weapon_type, 0);
    EXPECT_EQ(vek_weapons.round_count[gepod], 0);
    EXPECT_EQ(number_of_rounds_on_hardpoint(6), 0);
    EXPECT_EQ(launched(92), 1) << "one pod falls";
    const float mk_82_weight = weapons_data[mk_82].weight;
    // The MK-82 on hardpoint 3 leaves in the same jettison, so its weight is part of the
    // difference.
    EXPECT_NEAR(weight - get_current_payload_weight(), 353 * weapons_data[gepod].weight + mk_82_weight, 0.5f);
}

TEST_F(jettison, pods_leave_with_their_weight_and_the_wingtips_and_gun_stay)
{
    load(0, gun);
    load(1, aim_9m);
    load(11, aim_9m);
    pod(2, 7);      // the large tank on the centre line
    const float weight = get_current_payload_weight();
    activate_emergency_jettison(0);
    // A single hardpoint has limit 0 and a run of 1.25 s, which is these ten steps.
    for (int32_t k = 0; k < 10; k++)
        update_jettison_status();
    EXPECT_EQ(vek_sensors.station[2].type, 0);
    EXPECT_EQ(launched(123), 1);
    EXPECT_NEAR(weight - get_current_payload_weight(), sensors_data[7].weight, 0.01f);
    for (int32_t h : {0, 1, 11})
        EXPECT_NE(vek_weapons.hardpoint[h].weapon_type, 0) << h;
    EXPECT_EQ(vek_weapons.round_count[aim_9m], 2);
}

// ---- Chaff and flares -----------------------------------------------------------------------------

TEST_F(jettison, flares_go_two_for_one_count_and_chaff_one_at_their_intervals)
{
    // The dispenser is held by pointer, so the checks read its live count after each release.
    struct row {
        int32_t (*release)(int32_t);
        int32_t type, rounds_per_release, interval;
        dispenser_entry* dispenser;
    } rows[] = {
        {release_flare, flare, 2, 30, &vek_weapons.flares},
        {release_chaff, chaff, 1, 400, &vek_weapons.chaff},
    };
    for (const row& r : rows) {
        const int32_t count = r.dispenser->count;
        const int32_t rounds = vek_weapons.round_count[r.type];
        ASSERT_EQ(r.release(0), 1) << r.type;
        EXPECT_EQ(launched(r.type), r.rounds_per_release) << r.type;
        EXPECT_EQ(r.dispenser->count, count - 1) << r.type;
        // The round count follows the dispenser and not the rounds in the air: a flare release
        // puts two in flight but takes one from both counts.
        EXPECT_EQ(vek_weapons.round_count[r.type], rounds - 1) << r.type;
        // The interval is inclusive. For flares a release 29 ticks after the last is refused and
        // one at 30 is accepted; for chaff the figures are 399 and 400.
        game_clock_time += r.interval - 1;
        EXPECT_EQ(r.release(0), 0) << r.type << " too soon";
        game_clock_time += 1;
        EXPECT_EQ(r.release(0), 1) << r.type << " accepted again";
        infinite_weapons = 1;
        game_clock_time += r.interval;
        EXPECT_EQ(r.release(0), 1) << r.type;
        // Three releases have been accepted by now, but the one with infinite weapons took
        // nothing, so the count is down by two.
        EXPECT_EQ(r.dispenser->count, count - 2) << r.type << " kept with infinite weapons";
        infinite_weapons = 0;
        r.dispenser->count = 0;
        // The interval is waited out again so that the refusal can only be due to the empty
        // dispenser.
        game_clock_time += r.interval;
        EXPECT_EQ(r.release(0), 0) << r.type << " none left";
    }
}

TEST_F(jettison, the_automatic_programme_follows_the_strongest_threat)
{
    // Priority 1 gives fixed amounts and priority 0 a random number of chaff: 1 to 4 against type
    // 1, 1 to 3 against type 4. Only type 1 also gets a flare. The last three rows start no
    // programme.
    struct row {
        int32_t priority, type;
        int32_t flares, chaff_base, chaff_spread;   // chaff = base + rand() % spread (spread 0: base)
    } rows[] = {
        {1, 1, 1, 1, 0}, {1, 4, 0, 1, 0}, {0, 1, 1, 1, 4}, {0, 4, 0, 1, 3}, {2, 1, 0, 0, 0}, {1, 2, 0, 0, 0}, {0, 0, 0, 0, 0},
    };
    for (uint32_t seed : {7u, 12345u}) {
        for (const row& r : rows) {
            SetUp();
            ew_mode = 1;
            strongest_threat_priority = r.priority;
            strongest_threat_type = r.type;
            // The same seed is set twice: once to look at the first number drawn, once so that the
            // programme draws that number itself. A draw of 6 with spread 4 gives 1 + 6 % 4 = 3
            // chaff. This holds only while nothing else draws before the programme does.
            skarn::srand(seed);
            const int32_t draw = r.chaff_spread ? skarn::rand() : 0;
            skarn::srand(seed);
            const int32_t chaff_expected = r.chaff_spread ? r.chaff_base + draw % r.chaff_spread : r.chaff_base;
            const int32_t flares = vek_weapons.flares.count, chaffs = vek_weapons.chaff.count;
            std::vector<int32_t> starts;
            int32_t last_release_time = ew_release_time;
            const auto run_until = [&](int32_t end) {
                for (; game_clock_time < end; game_clock_time += 5) {
                    update_chaff_flares();
                    // A programme start isn't reported, so it is recognised by ew_release_time
                    // changing between two updates.
                    if (ew_release_time != last_release_time)
                        starts.push_back(game_clock_time);
                    last_release_time = ew_release_time;
                }
            };
            const std::string at = std::to_string(r.priority) + "/" + std::to_string(r.type) + " seed " + std::to_string(seed);
            // The first programme starts on the threat and releases at once, inside its interval.
            const int32_t first_start = game_clock_time + 5;
            // Stops before a second programme may begin, so the counts checked next belong to the
            // first one alone.
            run_until(first_start + ew_programme_interval - 5);
            EXPECT_EQ(flares - vek_weapons.flares.count, r.flares) << at;
            EXPECT_EQ(chaffs - vek_weapons.chaff.count, chaff_expected) << at;
            // Every programme releases at least one chaff, so an expected chaff count of 0 also
            // means that no programme starts.
            EXPECT_EQ(starts.size(), chaff_expected ? 1u : 0u) << at;
            // The next one waits for the interval.
            run_until(first_start + ew_programme_interval + 100);
            EXPECT_EQ(starts.size(), chaff_expected ? 2u : 0u) << at;
            if (starts.size() == 2) {
                // Strictly more than the interval: exactly one interval after the last start is
                // still too early.
                EXPECT_GT(starts[1] - starts[0], ew_programme_interval) << at;
            }
        }
    }
}

TEST_F(jettison, a_new_flight_starts_without_the_last_programme)
{
    // Leftovers as a flight might end with: decoys still to release, a release time far ahead and
    // a missile still listed. Without the reset a release time of 90000 could hold back the new
    // flight's first programme.
    chaff_to_do = 3;
    flare_to_do = 1;
    ew_release_time = 90000;
    iti[0] = {&rounds_in_flight[0], 100};
    missiles_in_iti = 1;
    initialise_jettison_status();
    EXPECT_EQ(chaff_to_do, 0);
    EXPECT_EQ(flare_to_do, 0);
    EXPECT_EQ(ew_release_time, 0);
    EXPECT_EQ(missiles_in_iti, 0);
    EXPECT_EQ(jett_sel_switch_pos, 1);
}

TEST_F(jettison, the_automatic_programme_runs_only_in_ew_mode_1)
{
    strongest_threat_priority = 1;
    strongest_threat_type = 1;
    // Nothing is reset between the modes. As none of them may release anything, each begins with
    // full dispensers.
    for (int32_t mode : {0, 2, 3}) {
        ew_mode = mode;
        for (int32_t t = 0; t < 4000; t += 5) {
            game_clock_time += 5;
            update_chaff_flares();
        }
        EXPECT_EQ(vek_weapons.flares.count, 15) << mode;
        EXPECT_EQ(vek_weapons.chaff.count, 30) << mode;
        // SetUp() left the time at 0 and starting a programme changes it, so 0 means that none was
        // even begun.
        EXPECT_EQ(ew_release_time, 0) << mode;
    }
}

// ---- Reconnaissance -------------------------------------------------------------------------------

struct recon : jettison {
    waypoint_record* point = nullptr;
    void SetUp() override
    {
        // The base set-up must run first, because it empties the sensor stations and would remove
        // the recon pod fitted next.
        jettison::SetUp();
        pod(1, 5);
        point = ts::add_route(player, {{waypoint_turning, home, home - 100000, 5000 * foot},
                                       {waypoint_recon, home, home + metres(2999), 5000 * foot}});
        point = point->next;    // lettered by the route, as the game letters targets
        // The call in the base set-up came before the route existed, so the targets are counted
        // again here.
        init_recon_data();
        clear_call_log();
    }
    int32_t press() { return transmit_recon(0x14); }
};

TEST_F(recon, the_set_up_counts_the_recon_waypoints)
{
    // These two recon points join the one from SetUp(), making three; the turning points don't
    // count.
    ts::add_route(player, {{waypoint_recon, 0, 0, 0}, {waypoint_turning, 0, 0, 0}, {waypoint_recon, 0, 0, 0}});
    init_recon_data();
    EXPECT_EQ(mission_recon_target_count, 3);
    EXPECT_EQ(recon_letters_stored(), 0);
}

TEST_F(recon, a_waypoint_in_reach_is_sent_once)
{
    // The reach ends between 2,999 m and 3,001 m. The bank limit is a quarter turn to either side,
    // and the sky must be clear: both cloud modes refuse.
    struct row {
        const char* name;
        int32_t north;          // metres
        void (*set)();
        int32_t sent;
    } rows[] = {
        {"3,001 m", 3001, [] {}, 0},
        {"2,999 m", 2999, [] {}, 1},
        {"banked 90 degrees", 2999, [] { model_roll = 90 * degree + 8; }, 0},
        {"banked -90 degrees", 2999, [] { model_roll = -(90 * degree + 8); }, 0},
        {"banked 89 degrees", 2999, [] { model_roll = -89 * degree; }, 1},
        {"in the cloud", 2999, [] { cloud_mode = 1; }, 0},
        {"above the cloud", 2999, [] { cloud_mode = 2; }, 0},
    };
    for (const row& r : rows) {
        // Builds a new route for each row, so point is a fresh waypoint that hasn't been sent and
        // no letters are stored.
        SetUp();
        point->y = home + metres(r.north);
        r.set();
        // Compared as a difference, so the check doesn't depend on the count starting at 0.
        const int32_t reached = recon_reached_count;
        EXPECT_EQ(press(), r.sent) << r.name;
        EXPECT_STREQ(last_comms_panel_message, r.sent ? "RECON SENT" : "NO RECON") << r.name;
        EXPECT_EQ(last_comms_panel_priority, 1);
        EXPECT_EQ(last_comms_panel_life, 200);
        EXPECT_EQ(fh_calls("play_cockpit_effect"), std::vector<std::string>{r.sent ? "201" : "202"}) << r.name;
        EXPECT_EQ(recon_reached_count - reached, r.sent) << r.name;
        EXPECT_EQ(std::string(waypoints_done), r.sent ? std::string(1, static_cast<char>(point->letter)) : "") << r.name;
        if (r.sent) {
            // The aircraft hasn't moved and the waypoint is still in reach, so only its having
            // been sent can cause this refusal.
            EXPECT_EQ(press(), 0) << "the same waypoint again";
            EXPECT_STREQ(last_comms_panel_message, "NO RECON");
        }
    }
}

TEST_F(recon, no_pod_does_nothing_and_the_fault_says_so)
{
    vek_sensors.station[1].type = 0;
    const int32_t messages = comms_panel_messages;
    EXPECT_EQ(press(), 0);
    // Without a pod the key is silent, with no message and no sound, unlike a failed attempt with
    // the pod fitted, which answers "NO RECON".
    EXPECT_EQ(comms_panel_messages, messages);
    EXPECT_TRUE(fh_calls("play_cockpit_effect").empty());

    pod(1, 5);
    set_skarn_fault_bit(fault_recon_pod, 1);
    EXPECT_EQ(press(), 0);
    EXPECT_STREQ(last_comms_panel_message, "RECON POD FAIL");
    EXPECT_EQ(last_comms_panel_priority, 3);
    EXPECT_EQ(last_comms_panel_life, 400);
    EXPECT_STREQ(waypoints_done, "");
}

TEST_F(recon, one_waypoint_a_press_and_at_most_39_letters)
{
    // Only 100 m away, against 2,999 m for the first. The first is still sent first, so the choice
    // goes by place in the route and not by distance.
    waypoint_record* second = ts::add_route(player, {{waypoint_recon, home + metres(100), home, 5000 * foot}});
    const std::string first_letter(1, static_cast<char>(point->letter));
    const std::string second_letter(1, static_cast<char>(second->letter));
    ASSERT_NE(first_letter, second_letter);
    EXPECT_EQ(press(), 1);
    EXPECT_EQ(std::string(waypoints_done), first_letter) << "route order";
    EXPECT_EQ(press(), 1);
    EXPECT_EQ(std::string(waypoints_done), first_letter + second_letter);
    EXPECT_EQ(recon_letters_stored(), 2);

    init_recon_data();
    // 45 letters are offered and the last six dropped. The 40th character stays zero, so
    // waypoints_done can still be read as a string.
    for (int32_t i = 0; i < 45; i++)
        store_recon_letter('a' + i % 26);
    EXPECT_EQ(recon_letters_stored(), 39);
    EXPECT_EQ(waypoints_done[39], 0);
    EXPECT_EQ(std::strlen(waypoints_done), 39u);
}

// ---- Missile impact times -------------------------------------------------------------------------

struct impact_times : jettison {
    drone_record* bandit = nullptr;
    void SetUp() override
    {
        jettison::SetUp();
        bandit = ts::make_drone(ts::make_task(2, 6), 453, home, home + 20000 * foot, 5000 * foot);
    }
    // Launching doesn't put the missile in the impact time list. The tests do that with
    // notify_iti_missile_launch(), so they decide what is listed and in what order.
    weapon_round* missile(int32_t type = amraam)
    {
        return launch_round(construct_guided_weapon(type, &player->position, nullptr, &player->own_handle,
                                                    &bandit->own_handle, player));
    }
};

TEST_F(impact_times, eight_entries_are_kept_and_a_ninth_ignored)
{
    // -1 means that no missile is listed, as distinct from 0, which is a listed missile whose time
    // has run out.
    EXPECT_EQ(get_iti_current_impact_time(), -1);
    EXPECT_EQ(morv_has_missiles_in_flight(), 0);
    weapon_round* rounds[9];
    for (weapon_round*& r : rounds) {
        r = missile();
        notify_iti_missile_launch(r);
    }
    EXPECT_EQ(missiles_in_iti, 8);
    // The last slot still holds the eighth missile, so the ninth was turned away and replaced
    // nothing.
    EXPECT_EQ(iti[7].round, rounds[7]);
    EXPECT_EQ(morv_has_missiles_in_flight(), 1);
    const int32_t expected = iti_ticks_to_impact(amraam, 20000 * foot + 0);
    EXPECT_NEAR(get_iti_current_impact_time(), expected, 2);
    game_clock_time += 100000;
    EXPECT_EQ(get_iti_current_impact_time(), 0) << "never below 0";
}

TEST_F(impact_times, launches_without_a_live_target_are_ignored)
{
    weapon_round* r = missile();
    // Launched at a real target which is then taken away. The other two cases are a round that
    // never had a target and no round at all.
    r->words.guided.target.type = target_kind_none;
    notify_iti_missile_launch(r);
    weapon_round* untargeted = launch_round(
        construct_guided_weapon(amraam, &player->position, nullptr, &player->own_handle, nullptr, player));
    notify_iti_missile_launch(untargeted);
    notify_iti_missile_launch(nullptr);
    EXPECT_EQ(missiles_in_iti, 0);
}

TEST_F(impact_times, entries_leave_with_their_rounds)
{
    weapon_round* a = missile();
    weapon_round* b = missile(aim_9m);
    weapon_round* c = missile();
    for (weapon_round* r : {a, b, c})
        notify_iti_missile_launch(r);
    ASSERT_EQ(missiles_in_iti, 3);
    destroy_round(b);       // the player's AIM-9M, which the old list kept for ever
    ASSERT_EQ(missiles_in_iti, 2);
    // The entry behind the removed one moves up, so the list has no gaps and keeps launch order.
    EXPECT_EQ(iti[0].round, a);
    EXPECT_EQ(iti[1].round, c);
    // This only takes the entry off the list. The second call finds nothing to remove and must not
    // lower the count again.
    notify_iti_missile_destroyed(c);
    notify_iti_missile_destroyed(c);
    EXPECT_EQ(missiles_in_iti, 1);
    destroy_round(a);
    EXPECT_EQ(missiles_in_iti, 0);
}

TEST_F(impact_times, the_burn_distance_formula_agrees_with_the_old_one_for_a_200_tick_motor)
{
    // A reference into the shared table, so iti_ticks_to_impact() works with the values set here.
    weapon_record& w = weapons_data[amraam];
    w.speed = 4000 * foot;
    // The distance covered in one second, or 200 ticks, at the half speed assumed while the motor
    // burns: 512,000 units.
    const int64_t v = w.speed / 2;
    w.motor_time = 200;
    for (int32_t r : {0, 1000, static_cast<int32_t>(v) - 1, static_cast<int32_t>(v), static_cast<int32_t>(v) + 1,
                      3 * static_cast<int32_t>(v), 40000 * foot}) {
        // Within v the time is in proportion to the distance; beyond it the rest is flown at full
        // speed. For r = 3v the remainder is 2v, one second at full speed, so 200 + 200 = 400
        // ticks. The distances tested lie on, just beside and far from the change at v.
        const int64_t old = r < v ? w.motor_time * int64_t{r} / v : (r - v) * 200 / w.speed + w.motor_time;
        EXPECT_NEAR(iti_ticks_to_impact(amraam, r), old, 1) << r;
    }
    // A 400-tick motor: the boost covers v x 2 s at half speed, and the time runs on smoothly past it.
    w.motor_time = 400;
    EXPECT_EQ(iti_ticks_to_impact(amraam, static_cast<int32_t>(2 * v)), 400);
    EXPECT_EQ(iti_ticks_to_impact(amraam, static_cast<int32_t>(v)), 200);
    // After the 400 ticks of boost, one more second's distance at full speed adds 200.
    EXPECT_EQ(iti_ticks_to_impact(amraam, static_cast<int32_t>(2 * v + w.speed)), 600);
    // A weapon without speed never arrives. The answer is -1, and there is no division by the
    // speed.
    w.speed = 0;
    EXPECT_EQ(iti_ticks_to_impact(amraam, 1000), -1);
    notify_iti_missile_launch(missile());
    EXPECT_EQ(missiles_in_iti, 0) << "no speed, no entry";
}

TEST_F(impact_times, the_warning_counts_roll_over)
{
    incoming_missile_message_count = 3;
    // The finished count is kept as the previous one before the new count starts from 0.
    reset_incoming_missile_warnings();
    EXPECT_EQ(incoming_missile_previous_count, 3);
    EXPECT_EQ(incoming_missile_message_count, 0);
}

} // namespace
