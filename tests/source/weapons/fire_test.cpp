// tests/source/weapons/fire_test.cpp
#include "source/weapons/fire.h"

#include <gtest/gtest.h>

#include "source/avionics/cameras.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "library/3dvisual/mobile.h"
#include "library/system/keyboard.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/user_controls.h"
#include "source/gameloop.h"
#include "source/menus/gamethrd.h"
#include "source/models/model.h"
#include "source/qlnet/qlnet.h"
#include "source/weapons/launch.h"
#include "source/weapons/release.h"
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
// A whole circle is 2^32 of these units, so one degree is 2^32 / 360, rounded to 11930465. Angles
// wrap with 32-bit arithmetic, and a bank to the left is the same number as its large unsigned
// twin.
constexpr int32_t degree = 11930465;
// These are the weapon type codes the stores, the rounds and weapons_data are all indexed or
// compared by. Plain numbers in the tests below, such as 42 or 47, are codes of the same kind.
enum : int32_t { gun = 21, gepod = 22, aim_9m = 23, amraam = 24, agm_65f = 28, mk_82 = 30, kmgu = 11 };


// Each test starts from an aircraft in the air that would be allowed to fire but carries nothing
// and has nothing selected. A test then loads hardpoints, selects a type and spoils or sets just
// the one condition it is about. The state is global, so whatever a test depends on has to be put
// back in SetUp.
struct fire : testing::Test {
    ts::drone_shapes shapes;
    drone_record* player = nullptr;

    void SetUp() override
    {
        player = ts::set_up_player_aircraft(home, home, 10000 * foot);
        // The flight start's stores, then every hardpoint emptied (the hand-over fits the GUN).
        initialise_vek_weapons();
        for (hardpoint_stores& h : vek_weapons.hardpoint)
            h = {};
        reinitialise_skarn_weapons();
        current_weapon = 0;
        currently_armed_pod = -1;
        armed = 1;
        auto_master_arm = 0;
        infinite_weapons = 0;
        wait_for_space_bar_release = 0;
        following_one_of_these_stupid_pre_programmed_drop_shite_thingies = 0;
        std::memset(the_sms_packages, 0, sizeof the_sms_packages);
        current_program_number = 0;
        mfd_sms_mode_lock = 0;
        hud_mode = 0;
        last_master_mode = 0;
        hud_bomb_mode = 0;
        ccwr_guns_toggle = 0;
        pilot_lhs_mfd_mode = 9;
        pilot_rhs_mfd_mode = 5;
        cockpit_switches_to_redraw = 0;
        std::memset(&skarn_faults, 0, sizeof skarn_faults);
        std::memset(&current_target, 0, sizeof current_target);
        cockpit_display_values = {};
        // 400 knots is under the lowest launch limit tested below, 600, so no release is refused
        // for speed unless a test raises it. The assignment before this one has already levelled
        // the roll.
        cockpit_display_values.airspeed = 400;
        model_g_force = 1.0;
        model_aoa = 0;
        model.ground.on_ground = model.ground.on_deck = 0;
        uc_state = 0;
        die_flag = 0;
        frame = 0;
        // At 0.1 s a frame the gun gives five rounds a call, the count the gun tests rely on when
        // they leave this alone.
        frame_time = 0.1;
        qlnet_game = 0;
        view_mode = 0;
        // 56 is the scan code of Alt and 0x80 marks the key as let go. Key state outlives a test,
        // and a held Alt blocks firing.
        windows_key_int(56 | 0x80);
        // Cleared last, so that calls logged during the set-up are not counted by messages() or by
        // the tests that read the log.
        clear_call_log();
    }
    void TearDown() override
    {
        ts::clear_player_aircraft();
        windows_key_int(56 | 0x80);
    }

    // Stores of the type on the one hardpoint (its mirror left as it is), each with the type's
    // rounds per store, recounted as the flight start counts them.
    static void load(int32_t hardpoint, int32_t type, int32_t stores) { ts::load_hardpoint(hardpoint, type, stores); }
    // The rounds left on the hardpoint's first store, set as firing would have left them.
    static void set_rounds_left(int32_t hardpoint, int32_t rounds)
    {
        store_slot& slot = vek_weapons.hardpoint[hardpoint].stores[0];
        // The type's total must follow the slot, and the difference needs the slot's old value, so
        // this comes before the slot is written. Going from 578 rounds to 3 adds -575 to the
        // total.
        vek_weapons.round_count[slot.weapon_type] += rounds - slot.rounds_left;
        slot.rounds_left = rounds;
    }
    static int32_t rounds_on(int32_t hardpoint) { return number_of_rounds_on_hardpoint(hardpoint); }
    static int32_t rounds_of(int32_t type)
    {
        int32_t n = 0;
        // Counts the pool's slots, not the stores: a round counts while its slot holds the type
        // and is flagged as launched.
        for (const weapon_round& r : rounds_in_flight)
            if (r.type == type && (r.flags & round_launched))
                n++;
        return n;
    }
    // Selects the type as the trigger would be pressed on it.
    static void select(int32_t type)
    {
        // With no selection the search starts afresh. A new selection asks for the trigger to be
        // let go first, so that flag is cleared afterwards, and the aircraft is armed by hand
        // because selecting does not arm it without the automatic Master Arm. The ASSERT leaves
        // only this helper, not the calling test.
        current_weapon = 0;
        currently_armed_pod = -1;
        ASSERT_EQ(next_weapon(type), 1) << type;
        wait_for_space_bar_release = 0;
        armed = 1;
    }
    // A mobile target of the side 1,500 ft ahead.
    void aim_at_fighter()
    {
        drone_record* fighter = ts::make_drone(ts::make_task(2, 6), 453, home, home + 1500 * foot, 10000 * foot);
        current_target = fighter->own_handle;
    }
    // An entry counts when it begins with the call's name and holds the text anywhere after it, so
    // a part of the message is enough.
    static int32_t messages(const char* text)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < call_log_count(); i++) {
            const std::string e = call_log_entry(i);
            if (e.find("add_comms_panel_message") == 0 && e.find(text) != std::string::npos)
                n++;
        }
        return n;
    }
};

} // namespace

// ---- Selection --------------------------------------------------------------------------------

TEST_F(fire, with_empty_stores_stepping_selects_nothing_and_disarms)
{
    // A selection left over from stores that are gone: stepping has to clear it as well as find
    // nothing.
    current_weapon = aim_9m;
    currently_armed_pod = 1;
    EXPECT_EQ(next_weapon(-1), 0);
    EXPECT_EQ(current_weapon, 0);
    EXPECT_EQ(currently_armed_pod, -1);
    EXPECT_EQ(armed, 0);
    armed = 1;
    EXPECT_EQ(previous_weapon(-1), 0);
    EXPECT_EQ(armed, 0);
    EXPECT_EQ(assign_skarn_to_this_weapon(-1), 0);
}

// Hardpoint 11 carries the same type as hardpoint 1, yet stepping does not move to it: a step
// looks for another type, and with none to be found the selected hardpoint stays.
TEST_F(fire, with_one_type_loaded_stepping_keeps_the_selection)
{
    load(1, aim_9m, 1);
    load(11, aim_9m, 1);
    ASSERT_EQ(next_weapon(-1), 1);
    EXPECT_EQ(current_weapon, aim_9m);
    EXPECT_EQ(currently_armed_pod, 1);
    EXPECT_EQ(wait_for_space_bar_release, 1);
    EXPECT_EQ(next_weapon(-1), 1) << "kept";
    EXPECT_EQ(currently_armed_pod, 1);
    EXPECT_EQ(previous_weapon(-1), 1);
    EXPECT_EQ(current_weapon, aim_9m);
}

// The walk skips empty hardpoints and wraps at both ends. From 2 the next loaded one is 5, past
// the empty 3 and 4; from 5 it wraps to 0, and backwards from 0 it wraps to 5. With no selection,
// -1, forward begins at 0 and backward at 5. Starts on an empty hardpoint are included because a
// selected one may have run out.
TEST_F(fire, stepping_walks_every_hardpoint_from_each_start)
{
    load(0, gun, 1);
    load(1, aim_9m, 1);
    load(2, amraam, 1);
    load(5, mk_82, 1);
    const int32_t type_on[12] = {gun, aim_9m, amraam, 0, 0, mk_82, 0, 0, 0, 0, 0, 0};
    struct {
        int32_t pod, next, previous;
    } cases[] = {
        {-1, 0, 5}, {0, 1, 5}, {1, 2, 0}, {2, 5, 1}, {3, 5, 2}, {4, 5, 2}, {5, 0, 2},
        {6, 0, 5},  {7, 0, 5}, {8, 0, 5}, {9, 0, 5}, {10, 0, 5}, {11, 0, 5},
    };
    for (auto c : cases) {
        currently_armed_pod = c.pod;
        current_weapon = c.pod >= 0 ? type_on[c.pod] : 0;
        ASSERT_EQ(next_weapon(-1), 1) << c.pod;
        EXPECT_EQ(currently_armed_pod, c.next) << "next from " << c.pod;
        EXPECT_EQ(current_weapon, type_on[c.next]);
        currently_armed_pod = c.pod;
        current_weapon = c.pod >= 0 ? type_on[c.pod] : 0;
        ASSERT_EQ(previous_weapon(-1), 1) << c.pod;
        EXPECT_EQ(currently_armed_pod, c.previous) << "previous from " << c.pod;
    }
    // A requested type is found wherever the walk starts.
    currently_armed_pod = 5;
    // From hardpoint 5 the AMRAAM on 2 can be reached only by wrapping past 0, so this shows that
    // a request by type is not limited to the hardpoints ahead.
    current_weapon = mk_82;
    EXPECT_EQ(next_weapon(amraam), 1);
    EXPECT_EQ(currently_armed_pod, 2);
}

// The presses build on each other, so the order of the rows matters: none to 1, 1 to 2, 2 to 5,
// then forward again wraps to 1, and the two backward presses go to 5 and 2. The keys are
// registered on a pushed keyboard, and the pop takes them away again for later tests.
TEST_F(fire, ctrl_enter_steps_back_and_every_other_enter_forward)
{
    load(1, aim_9m, 1);
    load(2, amraam, 1);
    load(5, mk_82, 1);
    push_keyboard();
    register_weapons_keys();
    struct {
        int32_t code, pod;
    } cases[] = {
        {0x1C, 1}, {0x1C, 2}, {0x401C, 5}, {0x101C, 1}, {0x201C, 5}, {0x201C, 2},
    };
    for (auto c : cases) {
        dispatch_key(c.code);
        EXPECT_EQ(currently_armed_pod, c.pod) << std::hex << c.code;
    }
    pop_keyboard();
}

TEST_F(fire, the_weapon_keys_register_in_their_order)
{
    push_keyboard();
    register_weapons_keys();
    std::vector<int32_t> codes;
    // The walk ends at a null link or at the entry with code -1. Each code goes in at the front,
    // which reverses the list's order to give the order of registration.
    for (key_map_entry* e = first_key_map; e && e->key_code != -1; e = e->next)
        codes.insert(codes.begin(), e->key_code);
    pop_keyboard();
    const std::vector<int32_t> expected = {0x1001C, 0x20039, 0x39, 0x2E, 0x21, 0x14, 0x201C, 0x2024, 0x4024};
    EXPECT_EQ(codes, expected);
}

TEST_F(fire, selection_sets_the_master_mode_by_type)
{
    load(0, gun, 1);
    load(1, aim_9m, 1);
    load(2, amraam, 1);
    load(5, mk_82, 1);
    struct {
        int32_t type, master_mode;
        bool switch_redrawn;
    } cases[] = {{aim_9m, 2, true}, {amraam, 2, true}, {mk_82, 3, true}, {gun, 0, true}};
    for (auto c : cases) {
        // Both directions must have the same effects, so each type is selected once forward and
        // once backward. The mode, the redraw bits and the selection are cleared before each, or
        // the previous selection's results could satisfy the checks.
        for (int32_t step = 0; step < 2; step++) {
            last_master_mode = 0;
            cockpit_switches_to_redraw = 0;
            current_weapon = 0;
            currently_armed_pod = -1;
            ASSERT_EQ(step ? previous_weapon(c.type) : next_weapon(c.type), 1);
            EXPECT_EQ(last_master_mode, c.master_mode) << c.type;
            EXPECT_EQ((cockpit_switches_to_redraw >> 2) & 1, c.switch_redrawn ? 1u : 0u) << c.type << " step " << step;
        }
    }
}

// The first step selects the AIM-9M and leaves the aircraft unarmed; the second moves on to the
// AMRAAM with the preference on and arms it. The assignment then goes back to hardpoint 1.
TEST_F(fire, selection_arms_only_with_the_automatic_master_arm)
{
    load(1, aim_9m, 1);
    load(2, amraam, 1);
    armed = 0;
    next_weapon(-1);
    EXPECT_EQ(armed, 0);
    auto_master_arm = 1;
    next_weapon(-1);
    EXPECT_EQ(armed, 1);
    // The HARM page's assignment arms without the preference.
    auto_master_arm = 0;
    armed = 0;
    EXPECT_EQ(assign_skarn_to_this_weapon(aim_9m), 1);
    EXPECT_EQ(currently_armed_pod, 1);
    EXPECT_EQ(armed, 1);
}

TEST_F(fire, the_mode_lock_keeps_the_stepping_within_the_master_mode)
{
    load(0, gun, 1);
    load(1, aim_9m, 1);
    load(5, mk_82, 1);
    mfd_sms_mode_lock = 1;
    hud_mode = 1;                   // air
    struct {
        int32_t type, air, ground;
    } cases[] = {{gun, 1, 1}, {aim_9m, 1, 0}, {mk_82, 0, 1}, {25, 0, 1}};
    // The gun passes in both modes, the AIM-9M only in air, and the bomb and type 25 only in
    // ground. The function judges the type alone, so 25 need not be loaded.
    for (auto c : cases) {
        hud_mode = 1;
        EXPECT_EQ(in_correct_mode(c.type), c.air) << c.type;
        hud_mode = 5;
        EXPECT_EQ(in_correct_mode(c.type), c.ground) << c.type;
    }
    hud_mode = 0;                   // navigation: the bomb is never met
    std::vector<int32_t> seen;
    // Four steps are enough to go round the three loaded hardpoints. The lock and the modes are
    // set again before each step because selecting a weapon changes the master mode itself.
    for (int32_t i = 0; i < 4; i++) {
        mfd_sms_mode_lock = 1;
        hud_mode = 0;
        last_master_mode = 0;
        next_weapon(-1);
        seen.push_back(current_weapon);
    }
    for (int32_t type : seen)
        EXPECT_NE(type, mk_82);
    mfd_sms_mode_lock = 0;
    EXPECT_EQ(in_correct_mode(mk_82), 1);
}

TEST_F(fire, a_new_selection_changes_the_pages_it_needs)
{
    // The same missile gives two results: page 3 replaces page 7 on the left display, but when the
    // left shows page 9 that page stays and the right display takes page 3. Types 42 and 45 bring
    // their own pages, 4 and 12, to the left and leave the right alone.
    struct {
        int32_t type, lhs_before, lhs, rhs;
    } cases[] = {
        {agm_65f, 7, 3, 5}, {agm_65f, 9, 9, 3}, {42, 9, 4, 5}, {45, 9, 12, 5},
    };
    for (auto c : cases) {
        pilot_lhs_mfd_mode = c.lhs_before;
        pilot_rhs_mfd_mode = 5;
        current_weapon = c.type;
        notify_new_weapon_selected();
        EXPECT_EQ(pilot_lhs_mfd_mode, c.lhs) << c.type;
        EXPECT_EQ(pilot_rhs_mfd_mode, c.rhs) << c.type;
    }
    // Any other weapon takes the Maverick page off both displays, and sets the bomb delivery mode.
    pilot_lhs_mfd_mode = 3;
    pilot_rhs_mfd_mode = 3;
    // 2 is neither of the two results expected below, so the check cannot pass on a value left
    // unchanged.
    temporary_con_delivery_mode = 2;
    current_weapon = mk_82;
    notify_new_weapon_selected();
    EXPECT_EQ(pilot_lhs_mfd_mode, 8);
    EXPECT_EQ(pilot_rhs_mfd_mode, 8);
    EXPECT_EQ(temporary_con_delivery_mode, 1);
    current_weapon = 32;
    notify_new_weapon_selected();
    EXPECT_EQ(temporary_con_delivery_mode, 0);
}

// ---- Firing ---------------------------------------------------------------------------------------

TEST_F(fire, each_refusal_releases_nothing)
{
    // The conditions are lambdas without captures, which convert to plain function pointers; they
    // can therefore change only globals. In the AGM-65F row the lambda is empty because the
    // fixture's own state, with no track, is already the reason for refusal.
    struct refusal {
        const char* name;
        int32_t type;
        void (*set)();
    } cases[] = {
        {"crashed", aim_9m, [] { die_flag = 1; }},
        {"trigger held", aim_9m, [] { wait_for_space_bar_release = 1; }},
        {"Alt", aim_9m, [] { windows_key_int(56); }},
        {"unarmed", aim_9m, [] { armed = 0; }},
        {"on the ground", aim_9m, [] { model.ground.on_ground = 1; }},
        {"on the deck", gun, [] { model.ground.on_deck = 1; }},
        {"AoA 65 degrees", gun, [] { model_aoa = 0x2E38E3A1; }},
        {"bomb banked 76 degrees", mk_82, [] { cockpit_display_values.roll = 76u * degree; }},
        {"bomb at 0.7 g", mk_82, [] { model_g_force = 0.7; }},
        {"HP banked", 44, [] { cockpit_display_values.roll = static_cast<uint32_t>(-76 * degree); }},
        {"AGM-154A at 0.7 g", 46, [] { model_g_force = 0.7; }},
        {"AGM-154B banked", 47, [] { cockpit_display_values.roll = 80u * degree; }},
        {"AGM-65F not tracking", agm_65f, [] {}},
        {"gun fault", gun, [] { set_skarn_fault_bit(fault_gun, 1); }},
    };
    for (const refusal& c : cases) {
        // Each row needs a fresh aircraft, so the fixture is run by hand inside the loop. The
        // SetUp after the loop leaves the aircraft in place for the last case and for the
        // framework's own TearDown.
        SetUp();
        load(c.type == gun ? 0 : 1, c.type, 1);
        select(c.type);
        // The condition is applied after select(), which would otherwise arm the aircraft and
        // clear the held trigger again.
        c.set();
        fire_weapon(0x39);
        EXPECT_EQ(number_active_rounds, 0) << c.name;
        TearDown();
    }
    SetUp();
    // Within the limits the same stores leave.
    load(5, mk_82, 1);
    select(mk_82);
    // 0x35555555 is 75 degrees of bank, against the refused 76, and 0.75 g stands against the
    // refused 0.7. The angle of attack is one unit under 65 * degree, which is 0x2E38E3A1, the
    // value refused above.
    cockpit_display_values.roll = 0x35555555;
    model_g_force = 0.75;
    model_aoa = 0x2E38E3A0;
    fire_weapon(0x39);
    EXPECT_EQ(rounds_of(mk_82), 1);
}

// The refusal itself holds on every call; only the message is limited. Two calls at the same tick
// and one 399 ticks later add up to one message, and the 400th tick allows the second.
TEST_F(fire, the_gun_pod_with_the_wheels_down_says_wheel_in_way_once_per_400_ticks)
{
    load(6, gepod, 1);
    select(gepod);
    uc_state = 3;
    fire_weapon(0x20039);
    fire_weapon(0x20039);
    game_clock_time += 399;
    fire_weapon(0x20039);
    EXPECT_EQ(messages("WHEEL IN WAY"), 1);
    game_clock_time += 1;
    fire_weapon(0x20039);
    EXPECT_EQ(messages("WHEEL IN WAY"), 2);
    EXPECT_EQ(number_active_rounds, 0);
    uc_state = 0;
    fire_weapon(0x20039);
    EXPECT_GT(rounds_of(gepod), 0);
}

// The limit belongs to the refused side: a type limited to 650 knots is refused at 650 and allowed
// at 649. The log is cleared for each type so that every count of 1 comes from that single
// refusal.
TEST_F(fire, each_speed_limit_refuses_at_its_value_and_allows_a_knot_below)
{
    struct {
        int32_t first, last, knots;
        const char* text;
    } rows[] = {
        {16, 17, 1800, "SPEED - 1800 KTS"}, {23, 23, 1300, "SPEED - 1300 KTS"}, {24, 24, 1800, "SPEED - 1800 KTS"},
        {27, 28, 600, "SPEED - 600 KTS"},   {29, 29, 1600, "SPEED - 1600 KTS"}, {30, 41, 650, "SPEED - 650 KTS"},
        {42, 42, 1600, "SPEED - 1600 KTS"}, {44, 45, 600, "SPEED - 600 KTS"},   {46, 47, 650, "SPEED - 650 KTS"},
        {49, 50, 650, "SPEED - 650 KTS"},
    };
    for (auto r : rows)
        for (int32_t type = r.first; type <= r.last; type++) {
            clear_call_log();
            cockpit_display_values.airspeed = r.knots;
            EXPECT_EQ(weapon_speed_check(type), 0) << type;
            EXPECT_EQ(weapon_launch_overspeed, 1);
            EXPECT_EQ(messages("EXCEEDING LAUNCH"), 1) << type;
            EXPECT_EQ(messages(r.text), 1) << type;
            cockpit_display_values.airspeed = r.knots - 1;
            EXPECT_EQ(weapon_speed_check(type), 1) << type;
            EXPECT_EQ(weapon_launch_overspeed, 0);
        }
    // These types have no limit, so even 5000 knots lets them go.
    for (int32_t type : {21, 22, 25, 26, 43, 48, 51}) {
        cockpit_display_values.airspeed = 5000;
        EXPECT_EQ(weapon_speed_check(type), 1) << type;
    }
}

// Alone, 0.1 s gives 5 rounds and 0.02 s gives 1, which is 50 a second, and a frame as short as
// 0.001 s still gives one. In a network game the burst is 4 whatever the frame time. A store with
// 3 rounds left gives 3, not 5.
TEST_F(fire, the_gun_fires_by_frame_time_and_never_more_than_the_store_holds)
{
    struct {
        double frame_time;
        int32_t network, rounds_left, expected;
    } cases[] = {{0.1, 0, 578, 5}, {0.02, 0, 578, 1}, {0.1, 3, 578, 4}, {0.02, 5, 578, 4}, {0.1, 0, 3, 3}, {0.001, 0, 578, 1}};
    for (auto c : cases) {
        SetUp();
        load(0, gun, 1);
        set_rounds_left(0, c.rounds_left);
        select(gun);
        frame_time = c.frame_time;
        qlnet_game = c.network;
        fire_weapon(0x20039);
        EXPECT_EQ(rounds_of(gun), c.expected) << c.frame_time << " s, game " << c.network;
        EXPECT_EQ(rounds_on(0), c.rounds_left - c.expected);
        EXPECT_EQ(gun_fired_this_round, 1);
        TearDown();
    }
    SetUp();
    load(0, gun, 1);
    select(gun);
    infinite_weapons = 1;
    fire_weapon(0x20039);
    EXPECT_EQ(rounds_of(gun), 5);
    EXPECT_EQ(rounds_on(0), 578) << "nothing used up";
}

// The hold ends exactly at the interval: one tick short is still refused, both by the availability
// check and by the trigger itself, and the next tick releases again.
TEST_F(fire, the_next_fire_time_holds_the_type_back)
{
    load(0, gun, 1);
    select(gun);
    fire_weapon(0x20039);
    EXPECT_EQ(vek_weapon_available(gun), 0);
    game_clock_time += weapons_data[gun].fire_interval - 1;
    EXPECT_EQ(vek_weapon_available(gun), 0);
    const int32_t before = rounds_of(gun);
    fire_weapon(0x20039);
    EXPECT_EQ(rounds_of(gun), before);
    game_clock_time += 1;
    EXPECT_EQ(vek_weapon_available(gun), 1);
    fire_weapon(0x20039);
    EXPECT_GT(rounds_of(gun), before);
}

TEST_F(fire, a_computed_bomb_needs_a_target_and_leaves_once_per_press)
{
    load(3, mk_82, 6);
    load(9, mk_82, 6);
    select(mk_82);
    hud_bomb_mode = 1;
    for (int32_t i = 0; i < 4; i++)
        fire_weapon(0x20039);
    EXPECT_EQ(rounds_of(mk_82), 0) << "no target, no release";
    // A point on the ground 20,000 ft straight ahead, since y grows northwards, the way the
    // aircraft faces.
    int32_t position[3] = {home, home + 20000 * foot, 0};
    current_target = *designate_fixed_point_target(position);
    bomb_release_allow = 1;     // the HUD's time to release has given the permission
    for (int32_t i = 0; i < 4; i++)
        fire_weapon(0x20039);
    // One group of the rack's release count, from both sides in turn.
    const int32_t group = rounds_of(mk_82);
    EXPECT_GE(group, 1);
    EXPECT_EQ(wait_for_space_bar_release, 1);
    EXPECT_EQ(messages("WEAPON RELEASED"), 1);
    // Both are needed for a second group: the trigger let go and the type's fire interval over.
    wait_for_space_bar_release = 0;
    game_clock_time += weapons_data[mk_82].fire_interval;
    fire_weapon(0x39);
    EXPECT_EQ(rounds_of(mk_82), 2 * group);
}

TEST_F(fire, in_automatic_bombing_only_the_huds_call_releases_and_the_held_trigger_does_not_block_it)
{
    load(3, mk_82, 6);
    load(9, mk_82, 6);
    select(mk_82);
    hud_bomb_mode = 1;
    // Mode 18 is automatic bombing. The argument of fire_weapon tells the callers apart: a key
    // code is the trigger, 0 is the HUD at the release point.
    hud_mode = 18;
    int32_t position[3] = {home, home + 20000 * foot, 0};
    current_target = *designate_fixed_point_target(position);
    bomb_release_allow = 1;
    wait_for_space_bar_release = 0;
    windows_key_int(0x39);          // Space held
    for (int32_t i = 0; i < 4; i++)
        fire_weapon(0x20039);
    EXPECT_EQ(rounds_of(mk_82), 0) << "the trigger's own calls release nothing";
    EXPECT_EQ(wait_for_space_bar_release, 0) << "and do not ask for the trigger to be let go";
    fire_weapon(0);
    EXPECT_GE(rounds_of(mk_82), 1) << "the HUD's call releases";
    EXPECT_EQ(wait_for_space_bar_release, 1);
    // Without the trigger held the HUD's call releases nothing either.
    windows_key_int(0x39 | 0x80);
    wait_for_space_bar_release = 0;
    // With the interval over and the flag cleared, the released key is the one reason left for
    // nothing to leave.
    game_clock_time += weapons_data[mk_82].fire_interval;
    const int32_t before = rounds_of(mk_82);
    fire_weapon(0);
    EXPECT_EQ(rounds_of(mk_82), before);
    EXPECT_EQ(wait_for_space_bar_release, 0);
}

TEST_F(fire, a_programme_of_three_times_two_at_200_ft_releases_six_on_even_frames)
{
    load(3, mk_82, 3);
    load(9, mk_82, 3);
    select(mk_82);
    // Three drops of two bombs, 200 ft apart, which uses up exactly the six loaded. The last drop
    // comes 400 ft after the first, well within the 790 ft that the loop covers.
    the_sms_packages[0] = {3, 2, 200};
    std::vector<int32_t> released;
    int32_t last = 0;
    // 10 ft a frame along the track, the trigger held throughout.
    for (int32_t f = 0; f < 80; f++) {
        // The frame number and the position are set before the call because the programme goes by
        // both: distance spaces the drops, and only even frames release. The clock is not moved,
        // so the spacing does not come from time.
        frame = f;
        player->position.y = home + f * 10 * foot;
        fire_weapon(0x20039);
        const int32_t n = rounds_of(mk_82);
        if (n != last) {
            EXPECT_EQ(f % 2, 0) << "frame " << f;
            released.push_back(n - last);
        }
        last = n;
    }
    EXPECT_EQ(released, (std::vector<int32_t>{2, 2, 2}));
    EXPECT_EQ(rounds_on(3) + rounds_on(9), 0);
    EXPECT_EQ(following_one_of_these_stupid_pre_programmed_drop_shite_thingies, 0);
    EXPECT_EQ(wait_for_space_bar_release, 1);
}

// An interval of 149 is too short and 150 is enough, yet 0 is accepted. A quantity or a multiple
// of 0 refuses the programme, and types 42 and 28 are refused with a setting that is good for a
// bomb. Only the argument is judged, so nothing is loaded.
TEST_F(fire, a_programme_needs_a_usable_setting)
{
    struct {
        int32_t type, quantity, multiple, interval, ok;
    } cases[] = {{mk_82, 3, 2, 200, 1}, {mk_82, 3, 2, 149, 0}, {mk_82, 2, 2, 0, 1}, {mk_82, 0, 2, 200, 0},
                 {mk_82, 3, 0, 200, 0}, {49, 3, 1, 150, 1},   {42, 3, 1, 200, 0},  {28, 3, 1, 200, 0}};
    for (auto c : cases) {
        the_sms_packages[0] = {c.quantity, c.multiple, c.interval};
        EXPECT_EQ(is_the_current_weapon_and_program_ok_for_program_release(c.type), c.ok) << c.type << " " << c.interval;
    }
}

// One store turns into 37 rounds in flight: the 36 submunitions keep the dispenser's own type, and
// the container falls as type 20.
TEST_F(fire, a_kmgu_releases_36_submunitions_and_its_container)
{
    load(2, kmgu, 1);
    select(kmgu);
    fire_weapon(0x39);
    EXPECT_EQ(rounds_of(kmgu), 36);
    EXPECT_EQ(rounds_of(20), 1);
    EXPECT_EQ(rounds_on(2), 0);
}

TEST_F(fire, missiles_alternate_over_the_mirrored_hardpoints_and_the_last_leaves_no_selection)
{
    load(1, aim_9m, 1);
    load(11, aim_9m, 1);
    select(aim_9m);
    EXPECT_EQ(fire_weapon(0x39), 1);
    EXPECT_EQ(rounds_on(1), 0);
    EXPECT_EQ(rounds_on(11), 1);
    EXPECT_EQ(rounds_of(aim_9m), 1);
    EXPECT_NE(get_last_round_fired(), nullptr);
    game_clock_time += 1000;
    // The result tells whether a usable weapon remains, not whether one left: this call does
    // launch the missile from hardpoint 11, as its empty count shows, and returns 0.
    EXPECT_EQ(fire_weapon(0x39), 0) << "nothing usable is left";
    EXPECT_EQ(rounds_on(11), 0);
    EXPECT_EQ(current_weapon, 0);
    EXPECT_EQ(currently_armed_pod, -1);
    EXPECT_EQ(armed, 0);
}

TEST_F(fire, a_missile_leaves_with_the_target_and_tells_the_network_and_the_view)
{
    load(1, aim_9m, 1);
    select(aim_9m);
    aim_at_fighter();
    fire_weapon(0x39);
    weapon_round* round = get_last_round_fired();
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->type, aim_9m);
    int32_t sent = 0, viewed = 0;
    for (int32_t i = 0; i < call_log_count(); i++) {
        const std::string e = call_log_entry(i);
        // A comparison adds 1 when the entry begins with the name, so both totals count whole
        // calls and would show a launch reported twice.
        sent += e.find("qln_send_game_player_fired_weapon") == 0;
        viewed += e.find("notify_mfd_maverick_of_weapon_launch") == 0;
    }
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(viewed, 1) << "the view hands the round on to the displays";
    EXPECT_EQ(latest_weapon_round, round);
    EXPECT_EQ(get_cc_weapon_release_state(), 0);
}

// The fixture leaves no target, so the first burst is not computed; the toggle alone then makes it
// so. The toggle is still on for the last burst, which shows that the HUD fault overrides it. The
// clock moves on between bursts because a gun that has just fired is held back.
TEST_F(fire, the_gun_is_computed_with_an_air_target_or_the_toggle)
{
    load(0, gun, 1);
    select(gun);
    fire_weapon(0x20039);
    EXPECT_EQ(get_cc_weapon_release_state(), 0);
    game_clock_time += 100;
    set_ccwr_guns_mode(1);
    fire_weapon(0x20039);
    EXPECT_EQ(get_cc_weapon_release_state(), 1);
    game_clock_time += 100;
    set_skarn_fault_bit(fault_hud, 1);
    fire_weapon(0x20039);
    EXPECT_EQ(get_cc_weapon_release_state(), 0) << "not with the HUD failed";
}
