// tests/source/avionics/viewmode_test.cpp
// The views: which may be entered when, what entering and leaving them does, their time-outs,
// the visual flags they set, and headless flights through the view keys.
#include "source/avionics/viewmode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "library/3dvisual/3dview.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "library/system/keyboard.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "platform/display.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/faults.h"
#include "source/drone/drone.h"
#include "source/gameloop.h"
#include "source/menus/debrief/debrief.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/models/model.h"
#include "source/qlnet/qlnet.h"
#include "source/visual.h"
#include "source/weapons/rounds.h"
#include "source/weapons/weapdata.h"
#include "tests/support/flight_harness.h"
#include "tests/support/png_writer.h"

using namespace skarn;
namespace fh = flight_harness;

// ---- Without a flight: the aircraft a viewpoint over the map's centre --------------------------

static std::vector<std::string> noted(const char* name)
{
    // Gathers the arguments of the logged calls to one function, in call order. A call logged
    // without arguments gives an empty string, so the size of the result still counts the calls.
    std::vector<std::string> out;
    const std::string n = name;
    for (int32_t i = 0; i < call_log_count(); i++) {
        std::string e = call_log_entry(i);
        // The space after the name keeps a longer name with the same beginning from matching:
        // "set_view" does not pick up an entry "set_view_mode 7".
        if (e == n || e.rfind(n + " ", 0) == 0)
            out.push_back(e.size() > n.size() ? e.substr(n.size() + 1) : "");
    }
    return out;
}

// Points the globals that the view code reads at an aircraft and a drone owned by the fixture, so
// views can be tried without a flight. Those globals outlive the fixture, which is why TearDown
// has to clear them.
struct views : testing::Test {
    viewpoint aircraft{};
    drone_record drone{};
    void SetUp() override
    {
        initialise_maths_library();
        // Positions count 256 units to the foot, so the height below is 1000 ft. The identity
        // matrix makes the aircraft look along +y, which the spectator test relies on.
        aircraft.x = aircraft.y = 0x8000000;
        aircraft.z = 1000 * 256;
        mat_identity_3x3(aircraft.matrix);
        model_vp = &aircraft;
        model_3d = nullptr;
        drone.object.owner = &drone;
        world_view_on = 0;
        game_loop_active = 1;
        control_mode = 0;
        autoland_on = 0;
        following_mate = 0;
        // Views 3, 4 and 17 are refused while this is 0, so every test starts with it set and a
        // row that wants the refusal clears it.
        debug_cheat_view_mode = 1;
        drone_camera_subject = nullptr;
        current_target = {};
        qlnet_game = 0;
        die_flag = 0;
        // 0x7FFFFFFF stands for a whole second, so a frame here lasts a twentieth of one.
        delta_time = 0x7FFFFFFF / 20;
        game_clock_time = 1000;
        // The views draw as an active window does; with no display the drawing is refused.
        store_flag(app_active, 1);
        initialise_view_mode();
        // Must come last: initialise_view_mode may log calls of its own, and the tests compare the
        // log exactly.
        clear_call_log();
    }
    void TearDown() override
    {
        // The aircraft, the drone and any target go away with the test, so no global may keep
        // pointing at them.
        model_vp = nullptr;
        game_loop_active = 0;
        drone_camera_subject = nullptr;
        camera_drone = nullptr;
        current_target = {};
        debug_cheat_view_mode = 1;
        qlnet_game = 0;
        die_flag = 0;
        set_game_flow(game_flow_none);
        world_view_on = 1;
        store_flag(app_active, 0);
        initialise_view_mode();
    }
    // Enters the view from where the test stands, whatever it takes.
    void be_in(int32_t mode)
    {
        // Written straight into the global, so neither the validation nor the exit and entry steps
        // run. The cockpit, movement and visual flags therefore still belong to whichever view was
        // last entered properly.
        view_mode = mode;
        // A timer that has run out lets a test start in the crash view without being held there. A
        // test that wants it held must lower the timer after this call.
        crash_timer = 0x7FFFFFFF;
    }
};

TEST_F(views, each_view_may_be_entered_only_in_the_condition_of_its_column)
{
    // Static, so that the lambda in the table can use its address without a capture. A lambda with
    // captures would not convert to the plain function pointer in the row.
    static weapon_round round{};
    // One question to the validation: standing in view "from" and with the condition applied, may
    // "mode" be entered? The condition receives the fixture as an argument because it cannot
    // capture it.
    struct row {
        int32_t from, mode;
        void (*condition)(views&);
        int32_t valid;
    };
    auto none = [](views&) {};
    const row rows[] = {
        {0, 0, none, 1},                                             // again from 0
        {1, 0, [](views&) { control_mode = 1; }, 0},
        {1, 0, [](views&) { autoland_on = 1; }, 0},
        {1, 1, none, 0},
        {0, 1, none, 1},
        {0, 2, none, 0},
        {0, 2, [](views& v) { drone_camera_subject = &v.drone.object; }, 1},
        {0, 3, none, 1},
        {3, 3, none, 0},
        {0, 3, [](views&) { debug_cheat_view_mode = 0; }, 0},
        {0, 4, [](views&) { debug_cheat_view_mode = 0; }, 0},
        {0, 17, [](views&) { debug_cheat_view_mode = 0; }, 0},
        {0, 17, none, 1},
        {0, 5, none, 0},
        {6, 5, none, 1},
        {0, 5, [](views&) { latest_weapon_round = &round; }, 1},
        {0, 6, none, 0},
        {0, 6, [](views&) { current_target.type = target_kind_mobile_object; }, 1},
        {7, 7, none, 1},
        {0, 8, none, 1},
        {9, 9, none, 1},
        {0, 10, [](views&) { current_target.type = target_kind_mobile_object; }, 1},
        {0, 10, none, 0},
        {11, 11, none, 0},
        {12, 12, none, 1},
        {13, 13, none, 1},
        {16, 16, none, 1},
        {18, 18, none, 0},
        {19, 19, none, 0},
        {20, 20, none, 0},
        {21, 21, none, 0},
        {0, 21, none, 1},
        // Ejection is never left; the crash view holds until its timer has run out.
        {8, 7, none, 0},
        {8, 0, none, 0},
        {11, 7, [](views&) { crash_timer = 0x7FFFFFFE; }, 0},
        {11, 7, none, 1},
    };
    for (const row& r : rows) {
        // Run again for each row, so that a condition set by one row, such as control_mode or a
        // target, does not leak into the next.
        SetUp();
        be_in(r.from);
        // Applied after be_in, which sets the crash timer to its end value; the other way round
        // the row with 0x7FFFFFFE would lose its unfinished timer and be accepted.
        r.condition(*this);
        EXPECT_EQ(validate_view_mode(r.mode), r.valid) << "view " << r.mode << " from " << r.from;
        // SetUp does not reset this pointer. Left set, it would let the later rows enter view 5
        // for the wrong reason.
        latest_weapon_round = nullptr;
    }
}

TEST_F(views, a_refused_request_changes_nothing_and_an_accepted_one_copies_the_tables)
{
    be_in(1);
    EXPECT_EQ(set_view_mode(1), 0);
    EXPECT_EQ(view_mode, 1);
    // View 7 is accepted from view 1 in the cases below, so this refusal comes from following_mate
    // alone.
    following_mate = 1;
    EXPECT_EQ(set_view_mode(7), 0);
    following_mate = 0;
    struct {
        int32_t mode, in_cockpit, moves, own_object;
    } cases[] = {{0, 1, 1, 0}, {7, 0, 1, 1}, {8, 0, 0, 1}};
    for (auto c : cases) {
        // Each case starts from view 1, from which views 0, 7 and 8 can all be entered. Leaving
        // view 8 through set_view_mode would be refused, so the mode is overwritten directly.
        be_in(1);
        ASSERT_EQ(set_view_mode(c.mode), 1) << c.mode;
        EXPECT_EQ(view_mode, c.mode);
        EXPECT_EQ(in_cockpit, c.in_cockpit) << c.mode;
        EXPECT_EQ(view_moves, c.moves) << c.mode;
        EXPECT_EQ((game_visual_config.flags & visual_own_object) != 0, c.own_object != 0) << c.mode;
    }
    // Flight start: view 22, in the cockpit, not moving.
    initialise_view_mode();
    EXPECT_EQ(view_mode, no_view_mode);
    EXPECT_EQ(in_cockpit, 1);
    EXPECT_EQ(view_moves, 0);
    // The table's entry for view 22 says the opposite of the values just checked. The flight start
    // therefore sets the two globals itself, and copying the entry instead would put the player
    // outside the cockpit.
    EXPECT_EQ(in_cockpit_flags[22], 0);
    EXPECT_EQ(view_moves_flags[22], 1);
}

// The own-aircraft and pilot's-eye flags as each view's frame leaves them.
TEST_F(views, each_view_draws_with_its_own_aircraft_and_pilot_s_eye_flags)
{
    current_target.type = target_kind_fixed_point;
    // View 2 is refused without a subject for its camera.
    drone_camera_subject = &drone.object;
    // In this table view 0 is the one view that hides the own aircraft. Views 8, 13 to 16 and 21
    // set both flags, so the pilot's eye does not imply a hidden aircraft and the two must be
    // checked separately.
    struct {
        int32_t mode, own_object, pilot_eye;
    } cases[] = {
        {0, 0, 1},  {1, 1, 0},  {2, 1, 0},  {3, 1, 0},  {4, 1, 0},  {7, 1, 0},  {8, 1, 1},  {9, 1, 0},
        {11, 1, 0}, {13, 1, 1}, {14, 1, 1}, {15, 1, 1}, {16, 1, 1}, {17, 1, 0}, {18, 1, 0}, {19, 1, 0},
        {20, 1, 0}, {21, 1, 1},
    };
    for (auto c : cases) {
        // Starts from another view in each case, since some views, 3 and 18 among them, may not be
        // entered from themselves.
        be_in(c.mode == 0 ? 1 : 0);
        // A check view such as 13 falls back when its key is not held. Making it stay keeps
        // update_view_mode in the view whose flags are to be read.
        sticky_view = 1;
        ASSERT_EQ(set_view_mode(c.mode), 1) << c.mode;
        update_view_mode();
        EXPECT_EQ(view_mode, c.mode);
        EXPECT_EQ((game_visual_config.flags & visual_own_object) != 0, c.own_object != 0) << "view " << c.mode;
        EXPECT_EQ((game_visual_config.more_flags & visual_pilot_eye) != 0, c.pilot_eye != 0) << "view " << c.mode;
    }
}

TEST_F(views, the_front_view_entered_again_runs_its_exit_and_entry_and_the_spectator_returns_aft)
{
    be_in(0);
    // Zeroed first, so the position found afterwards can come only from leaving view 0.
    spectator_camera_viewpoint = {};
    ASSERT_EQ(set_view_mode(0), 1);
    // Leaving view 0 put the spectator 60 ft behind the aircraft, which looks along +y.
    EXPECT_EQ(spectator_camera_viewpoint.x, aircraft.x);
    // 60 ft times 256 is 15360, and behind means a smaller y because the aircraft looks along +y.
    // The tolerance of 1 unit allows for rounding in the matrix arithmetic.
    EXPECT_NEAR(spectator_camera_viewpoint.y, aircraft.y - 15360, 1);
    // F10 in the spectator view: back to 60 ft aft, wherever the camera had gone.
    ASSERT_EQ(set_view_mode(7), 1);
    // Moves the camera about 390 ft away, so the second entry has to place it anew to pass.
    spectator_camera_viewpoint.y += 100000;
    ASSERT_EQ(set_view_mode(7), 1);
    EXPECT_NEAR(spectator_camera_viewpoint.y, aircraft.y - 15360, 1);
}

TEST_F(views, the_weapon_view_without_a_round_is_refused_except_from_the_target_view)
{
    be_in(0);
    EXPECT_EQ(set_view_mode(5), 0);
    current_target.type = target_kind_fixed_point;
    ASSERT_EQ(set_view_mode(6), 1);
    // Coming from view 6, the request is accepted although there is no round. The lack of one is
    // noticed in the next update, which is why update_view_mode must cope with a null round.
    ASSERT_EQ(set_view_mode(5), 1);
    update_view_mode();
    EXPECT_EQ(view_mode, 7) << "no round to follow: the spectator takes over";
}

TEST_F(views, a_locked_guided_round_within_164_ft_of_its_target_hands_over_to_the_spectator)
{
    const int32_t type = 24;
    // weapons_data is shared by the whole program, so the class changed for the cases is put back
    // at the end.
    const int32_t kept_class = weapons_data[type].round_class;
    // 164 ft is 41984 units, so 41000 lies inside the limit and 43000 outside. The last two rows
    // are well inside but fail another condition, the lock or the class, and show that all three
    // are needed for the hand-over.
    struct {
        int32_t round_class, locked, distance, view_after;
    } cases[] = {
        {2, 1, 41000, 7},
        {2, 1, 43000, 5},
        {2, 0, 1000, 5},
        {1, 1, 1000, 5},   // unguided: followed to the end
    };
    for (auto c : cases) {
        weapon_round round{};
        round.type = type;
        // The round sits exactly where the aircraft is and the target differs in x only, so the
        // distance between them is c.distance.
        round.viewpoint = aircraft;
        target_handle target{};
        target.type = target_kind_fixed_point;
        target.position[0] = aircraft.x + c.distance;
        target.position[1] = aircraft.y;
        target.position[2] = aircraft.z;
        round.lock = c.locked ? &target : nullptr;
        weapons_data[type].round_class = c.round_class;
        be_in(0);
        latest_weapon_round = &round;
        ASSERT_EQ(set_view_mode(5), 1);
        update_view_mode();
        EXPECT_EQ(view_mode, c.view_after) << "class " << c.round_class << " locked " << c.locked << " at " << c.distance;
        // Both globals may point at the round of this pass, which ends with the loop body.
        latest_weapon_round = current_weapon_round = nullptr;
    }
    weapons_data[type].round_class = kept_class;
}

TEST_F(views, target_views_end_at_once_when_their_target_is_gone)
{
    for (int32_t mode : {6, 10}) {
        be_in(0);
        current_target.type = target_kind_fixed_point;
        ASSERT_EQ(set_view_mode(mode), 1);
        update_view_mode();
        EXPECT_EQ(view_mode, mode) << "a fixed point is never destroyed";
        (mode == 6 ? this_target : target_copy).type = target_kind_none;
        update_view_mode();
        EXPECT_EQ(view_mode, home_view_mode) << mode;
    }
}

TEST_F(views, target_views_end_some_time_after_their_target_was_destroyed)
{
    // A drone that already carries the destroyed flag, linked up as far as the target status needs
    // it: the object leads to its owner and to its position.
    drone_record target_drone{};
    target_drone.object.owner = &target_drone;
    target_drone.object.world = &target_drone.position;
    target_drone.object.flags = static_cast<uint32_t>(instance_destroyed) | static_cast<uint32_t>(instance_drone_object);
    struct {
        int32_t mode, delay;
    } cases[] = {{6, 600}, {10, 200}};
    for (auto c : cases) {
        be_in(0);
        current_target = {};
        current_target.type = target_kind_mobile_object;
        current_target.object = &target_drone.object;
        // Confirms that the destroyed flag is seen as status 1; otherwise the delay below would be
        // tested on a target still alive.
        ASSERT_EQ(get_target_status(&current_target), 1);
        ASSERT_EQ(set_view_mode(c.mode), 1);
        update_view_mode();
        // The delay has to be exceeded, not just reached. From clock 1000, view 6 still holds at
        // 1600 and ends at 1601; view 10 then starts from 1601, holds at 1801 and ends at 1802.
        game_clock_time += c.delay;
        update_view_mode();
        EXPECT_EQ(view_mode, c.mode) << "not before the delay";
        game_clock_time += 1;
        // Cleared so that the view finds no other target to turn to when its delay is over.
        current_target = {};
        update_view_mode();
        EXPECT_EQ(view_mode, 0) << "no new target: home";
    }
}

TEST_F(views, the_crash_view_ends_by_the_network_game_once_its_timer_has_run_out)
{
    // What the end of the timer does for each value of qlnet_game: 0 stops the game loop, 3 moves
    // on to view 2, 5 and 6 restart the user's drone and return to view 0, and 10 stays in the
    // crash view with the loop still running.
    struct {
        int32_t net;
        int32_t loop_after;
        int32_t view_after;
        size_t restarts;
    } cases[] = {{0, 0, 11, 0}, {3, 1, 2, 0}, {5, 1, 0, 1}, {6, 1, 0, 1}, {10, 1, 11, 0}};
    for (auto c : cases) {
        be_in(0);
        // View 2 needs a subject, and the case with qlnet_game 3 ends there.
        drone_camera_subject = &drone.object;
        qlnet_game = c.net;
        game_loop_active = 1;
        set_vek_crash_view_mode();
        ASSERT_EQ(view_mode, crash_view);
        EXPECT_EQ(crash_timer, 0u);
        EXPECT_EQ(set_view_mode(7), 0) << "held while the timer runs";
        // Entering the crash view may have logged calls, and the restarts counted below should
        // come from the updates alone.
        clear_call_log();
        // A whole second per frame. Each step adds an eighth of 0x7FFFFFFF without its remainder,
        // 0x0FFFFFFF, so eight steps reach 0x7FFFFFF8.
        delta_time = 0x7FFFFFFF;
        for (int32_t i = 0; i < 7; i++)
            update_view_mode();
        EXPECT_EQ(game_loop_active, 1) << "still running after 7 s";
        // Steps of a unit under a second each leave the eighth 7 units short of the mark.
        update_view_mode();
        EXPECT_EQ(game_loop_active, 1);
        // The ninth step closes the gap of 7 units. The timer stops at 0x7FFFFFFF instead of
        // running past it, and that exact value is what releases the view.
        update_view_mode();
        EXPECT_EQ(crash_timer, 0x7FFFFFFFu);
        EXPECT_EQ(game_loop_active, c.loop_after) << "net " << c.net;
        EXPECT_EQ(view_mode, c.view_after) << "net " << c.net;
        EXPECT_EQ(noted("qln_restart_user_drone").size(), c.restarts) << "net " << c.net;
        if (c.net == 10) {
            EXPECT_EQ(set_view_mode(7), 1) << "once run out another view may be chosen";
        }
    }
}

TEST_F(views, ejection_is_refused_in_multiplayer_flows_after_the_end_and_with_the_seat_failed)
{
    for (int32_t flow : {game_flow_deathmatch, game_flow_capture_the_flag}) {
        be_in(0);
        set_game_flow(flow);
        // Cleared in each pass, so that exactly one message per refused ejection is expected.
        clear_call_log();
        set_eject_mode(KEY_CTRL | 18);
        EXPECT_EQ(view_mode, 0);
        EXPECT_EQ(noted("add_qln_message"), std::vector<std::string>{"You can't eject in multi player games"});
    }
    set_game_flow(game_flow_quick_start);
    be_in(0);
    die_flag = 4;
    set_eject_mode(0);
    EXPECT_EQ(view_mode, 0) << "the flight has ended";
    die_flag = 0;
    // Clears all faults first, so that the failed seat is the one reason left for the refusal.
    initialise_skarn_fault_status();
    set_skarn_fault_bit(fault_ejection_seat, 1);
    set_eject_mode(0);
    EXPECT_EQ(view_mode, 0) << "the seat has failed";
    initialise_skarn_fault_status();
    // Starts from zero, so that bit 0x40 found below must have been set by the ejection.
    skarn_condition = 0;
    // The count is kept from earlier evaluations, so only its increase by one is checked. The
    // refused attempts above come before this reading.
    const int32_t evaluations = landing_debrief.evaluations;
    set_eject_mode(0);
    EXPECT_EQ(view_mode, eject_view);
    EXPECT_NE(skarn_condition & 0x40, 0);
    EXPECT_EQ(landing_debrief.evaluations, evaluations + 1);
    EXPECT_EQ(landing_debrief.code, 0);
    EXPECT_EQ(landing_debrief.x, aircraft.x);
    EXPECT_EQ(landing_debrief.y, aircraft.y);
    for (int32_t mode : {0, 1, 7, 21})
        EXPECT_EQ(set_view_mode(mode), 0) << "no view after the ejection: " << mode;
    // SetUp does not reset this, so the ejection bit would otherwise still be set in later tests.
    skarn_condition = 0;
}

TEST_F(views, the_cinematic_offset_is_the_table_s_entry_n_modulo_17_above_20_ft)
{
    // The remainder of a negative number is negative in C++: -1 and -18 both leave -1, which has
    // to be raised by 17 to give entry 16. Without that the table would be read before its start.
    struct {
        int32_t n, index;
    } cases[] = {{0, 0}, {5, 5}, {16, 16}, {17, 0}, {-1, 16}, {-18, 16}, {35, 1}};
    for (auto c : cases) {
        be_in(0);
        set_cheat_view_mode_for_autoland_cool_sequence(c.n);
        EXPECT_EQ(view_mode, 3);
        EXPECT_EQ(next_cheat_view_mode, c.index) << c.n;
        EXPECT_EQ(cheat_view_y, cheat_view_mode_coords[c.index][1]) << c.n;
    }
    // Below 20 ft the previous offset stays.
    be_in(0);
    // Picks entry 4 while the aircraft is still high. Its x is the -1150 expected at the end.
    set_cheat_view_mode_for_autoland_cool_sequence(4);
    // 20 ft times 256 is 5120, so the aircraft is exactly at the limit, which does not yet count
    // as above it.
    aircraft.z = 5120;
    // View 3 cannot be entered from itself, so the second request needs a start in another view.
    be_in(0);
    set_cheat_view_mode_for_autoland_cool_sequence(3);
    EXPECT_EQ(view_mode, 3);
    EXPECT_EQ(next_cheat_view_mode, 4);
    EXPECT_EQ(cheat_view_x, -1150);
}

TEST_F(views, the_virtual_cockpit_s_entry_and_exit_run_in_their_order)
{
    be_in(0);
    ASSERT_EQ(set_view_mode(21), 1);
    EXPECT_DOUBLE_EQ(get_view_fov(), 65.0);
    // Entering view 1 makes the virtual cockpit run its exit, so the log now holds both halves.
    ASSERT_EQ(set_view_mode(1), 1);
    std::vector<std::string> order;
    for (int32_t i = 0; i < call_log_count(); i++) {
        std::string e = call_log_entry(i);
        // The view changes are logged too; they are left out so that only the steps of entry and
        // exit are compared.
        if (e.rfind("set_view_mode", 0) != 0)
            order.push_back(e);
    }
    // The first six calls belong to the entry and the last six to leaving. The two fudges are
    // undone in the reverse of the order in which they were made.
    const std::vector<std::string> expected = {
        "set_up_resolution_ufc 1", "stop_looking_at_mfd_really_closely", "generate_mpcd_positions 1",
        "fudge_for_virtual_cockpit", "fudge_gmapping_radar_for_virtual_cockpit", "disable_ingame_mouse_updating",
        "unfudge_gmapping_radar_for_virtual_cockpit", "unfudge_for_virtual_cockpit", "set_up_resolution_ufc 0",
        "generate_mpcd_positions 0", "enable_ingame_mouse_updating", "disable_hotas_mouse_control",
    };
    EXPECT_EQ(order, expected);
    disable_vc = 1;
    set_virtual_cockpit_mode(60);
    EXPECT_EQ(view_mode, 1) << "F2 does nothing while disabled";
    // SetUp does not reset this either, so it is cleared here for the tests that follow.
    disable_vc = 0;
}

TEST_F(views, an_unknown_view_is_fatal)
{
    // View 22 is the state at flight start and has table entries, yet it may not be requested.
    // EXPECT_DEATH runs the call in a child process, so the test program itself survives.
    EXPECT_DEATH(set_view_mode(22), "Unknown view mode");
    EXPECT_DEATH(set_view_mode(-1), "Unknown view mode");
}

// ---- Flights ------------------------------------------------------------------------------------

// A key held down over frames, as the window thread passes it on.
static void hold(int32_t scan) { fh::add_action([scan] { windows_key_int(scan); }); }
// A release is the same scan code with 0x80 added.
static void release(int32_t scan) { fh::add_action([scan] { windows_key_int(scan | 0x80); }); }

TEST(view_keys, check_views_last_while_f6_is_held_and_ctrl_f6_makes_them_stay)
{
    file_tree user;
    fh::set_up(user);
    std::vector<int32_t> views_seen;
    // Notes the view at the end of each frame, so the list can be compared with the script frame
    // by frame.
    fh::frame_end = [&](fh::trace_line&) { views_seen.push_back(view_mode); };
    fh::add_frames(2, 10);
    // The key goes down before the third frame and up after the fifth, so view 13 must show in
    // exactly those three.
    hold(64);
    fh::add_frames(3, 10);
    release(64);
    fh::add_frames(2, 10);
    // Here no hold covers the next three frames, so the view can last only because Ctrl made it
    // stay.
    fh::add_key(KEY_CTRL | 64);
    fh::add_frames(3, 10);
    fh::add_key(59);        // F1
    fh::add_frames(1, 10);
    fh::add_key(65);        // F7
    fh::add_frames(1, 10);
    fh::add_key(68);        // F10
    fh::add_frames(1, 10);
    fh::add_key(KEY_CTRL | 65);
    fh::add_frames(1, 10);
    fh::add_key(66);        // F8
    fh::add_frames(1, 10);
    fh::fly();
    const std::vector<int32_t> expected = {0, 0, 13, 13, 13, 0, 0, 13, 13, 13, 0, 1, 7, 18, 19};
    EXPECT_EQ(views_seen, expected);
}

TEST(view_keys, ctrl_e_ejects_and_the_flight_ends_7_s_later)
{
    file_tree user;
    fh::set_up(user);
    // -1 means not ejected yet. The time is taken in the first frame that ends in the ejection
    // view and kept from then on.
    int32_t ejected_at = -1;
    fh::frame_end = [&](fh::trace_line& t) {
        if (view_mode == eject_view && ejected_at < 0)
            ejected_at = time_at_ejection;
        // Stored in the trace so that the view of the last frame can still be read once the flight
        // is over.
        t.fields.push_back(std::to_string(view_mode));
    };
    fh::add_frames(2, 10);
    fh::add_key(KEY_CTRL | 18);
    // More frames than 7 s need, so the flight has to end by itself and not because the script ran
    // out.
    fh::add_frames(160, 10);
    fh::fly();
    ASSERT_GE(ejected_at, 0);
    ASSERT_FALSE(fh::trace.empty());
    EXPECT_EQ(fh::trace.back().fields[0], "8");
    EXPECT_LT(fh::trace.size(), 160u) << "the flight ended before the script did";
    const int32_t end = fh::trace.back().game_clock_time;
    EXPECT_GE(end - ejected_at, eject_flight_end_ticks);
    // The end is noticed only at a frame boundary, so it may come up to two frames of 10 ticks
    // late.
    EXPECT_LT(end - ejected_at, eject_flight_end_ticks + 20);
    EXPECT_NE(skarn_condition & 0x40, 0);
}

// The front view from the pilot's eye; the external view shows the aircraft from behind.
TEST(view_keys, the_front_view_and_the_external_view_draw_the_world)
{
    file_tree user;
    // Without draw_world the harness does not look at the world and the picture stays black, as
    // the next test shows.
    fh::set_up(user, {.draw_world = true});
    struct seen {
        int32_t view;
        double fov;
        uint16_t flags, more_flags;
        size_t colours;
    };
    std::vector<seen> frames;
    fh::frame_end = [&](fh::trace_line&) {
        std::vector<uint16_t> pixels;
        int32_t w = 0, h = 0;
        // A failed ASSERT inside the lambda leaves only the lambda. The frame is then missing from
        // the list, and the check of its size below stops the test.
        ASSERT_TRUE(platform::copy_surface(platform::surface_id::front, pixels, w, h));
        // The number of different pixel values tells a drawn scene from a blank one without
        // comparing pictures.
        std::set<uint16_t> colours(pixels.begin(), pixels.end());
        frames.push_back({view_mode, get_view_fov(), visual_configuration.flags, visual_configuration.more_flags,
                          colours.size()});
    };
    fh::add_frames(3, 10);
    // Queued between the third frame and the F7 key, so the saved picture is still the front view.
    fh::add_action([] { test_support::save_surface_png(platform::surface_id::front, "views_front_view"); });
    fh::add_key(65);
    fh::add_frames(2, 10);
    fh::add_action([] { test_support::save_surface_png(platform::surface_id::front, "views_external_view"); });
    fh::fly();
    ASSERT_EQ(frames.size(), 5u);
    // Index 2 is the last frame before F7 and index 4 the second one after it, when the external
    // view has had a full frame to draw.
    EXPECT_EQ(frames[2].view, 0);
    EXPECT_EQ(frames[2].flags & visual_own_object, 0);
    EXPECT_NE(frames[2].more_flags & visual_pilot_eye, 0);
    EXPECT_DOUBLE_EQ(frames[2].fov, 55.0);
    EXPECT_EQ(frames[4].view, 1);
    EXPECT_NE(frames[4].flags & visual_own_object, 0);
    EXPECT_EQ(frames[4].more_flags & visual_pilot_eye, 0);
    for (size_t i : {2u, 4u})
        EXPECT_GT(frames[i].colours, 8u) << "a black or flat picture in view " << frames[i].view;
}

TEST(view_keys, a_flight_that_does_not_look_leaves_the_picture_black)
{
    file_tree user;
    fh::set_up(user);
    std::vector<size_t> colours;
    fh::frame_end = [&](fh::trace_line&) {
        std::vector<uint16_t> pixels;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(platform::copy_surface(platform::surface_id::front, pixels, w, h));
        colours.push_back(std::set<uint16_t>(pixels.begin(), pixels.end()).size());
    };
    fh::add_frames(2, 10);
    fh::fly();
    ASSERT_EQ(colours.size(), 2u);
    // At most two colours, against more than eight when the world is drawn.
    EXPECT_LE(colours.back(), 2u);
}
