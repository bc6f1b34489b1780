// tests/source/menus/gamethrd_test.cpp
// The flight thread: its orders, the die flag, the cheat flags, the hand-over and the loading
// picture with its dots.
#include "source/menus/gamethrd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "library/2dvisual/draw2d.h"
#include "library/3dvisual/features.h"
#include "library/direct3d/colour.h"
#include "library/graphics/block.h"
#include "library/graphics/loadgfx.h"
#include "library/graphics/ddraw.h"
#include "library/ui/object.h"
#include "platform/display.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/controls.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/menus/maps/map.h"
#include "source/menus/missions/misssel.h"
#include "source/menus/qstart.h"
#include "source/models/model.h"
#include "source/qlnet/qlnet.h"
#include "source/weapons/weapons.h"
#include "tests/support/flight_harness.h"
#include "tests/support/zone_choice.h"
#include "tests/support/png_writer.h"
#include "tools/datagen/menu_screens.h"

using namespace skarn;
namespace fh = flight_harness;

// Cuts each entry at its first space, which drops any arguments. An entry without a space is kept
// whole, because find then returns npos and substr takes everything.
static std::vector<std::string> log_names()
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < call_log_count(); i++) {
        std::string e = call_log_entry(i);
        out.push_back(e.substr(0, e.find(' ')));
    }
    return out;
}

static size_t count_of(const std::string& name)
{
    auto names = log_names();
    return static_cast<size_t>(std::count(names.begin(), names.end(), name));
}

// The file tree belongs to the fixture and lives as long as the test that flies with it. Tests
// that fly several times call restart before each round, then set their own values, so that the
// restart can't undo them.
struct flight_thread : testing::Test {
    file_tree user;
    void SetUp() override
    {
        fh::set_up(user);
        test_support::record_zone_loads();
    }
    void restart() { fh::restart(); }
};

TEST_F(flight_thread, initialises_loops_and_releases_in_the_order_of_its_lists)
{
    // The order is part of the check. A name stands here as often as it must be called:
    // initialise_static_objects comes twice, once at the thread's start and once in
    // initialise_game.
    const std::vector<std::string> expected = {
        // the thread's start
        "initialise_weapons", "reinitialise_skarn_weapons", "save_and_stop_music", "initialise_static_objects",
        "clear_debrief_record", "set_res_to_frontend_res",
        // initialise_game
        "turn_all_lights_off", "initialise_static_objects", "remove_destroy_objects", "initialise_skarn_fault_status",
        "initialise_comms_panel", "initialise_controls", "initialise_view_mode", "initialise_war_model",
        "initialise_carrier_controller_data", "initialise_drones", "setup_drone_notify_lists",
        "initialise_camera_drone", "setup_morv_drone", "store_morv_weapons", "reinitialise_wingmen_drones",
        "initialise_flight_model", "initialise_avionics_systems", "set_view_mode",
        "register_visual_detail_keys", "register_flight_model_keys", "register_user_drone_keys",
        "register_view_mode_keys", "register_cockpit_keys", "register_avionics_keys", "register_mfd_keys",
        "register_weapons_keys", "register_wingman_control_keys", "qln_register_qln_chat_keys",
        "initialise_hud_display", "initialise_mpcd_display", "init_gforce_faders", "initialise_cockpit_dials",
        "initialise_virtual_cockpit", "turn_on_lights", "initialise_bill", "init_human_shared_data",
        "init_mine_waypoints", "init_recon_data", "init_laser_bomb_data", "init_atarget_designate_time",
        "set_drone_dependent_waypoints", "compile_EWR_threats", "reset_virtual_cockpit", "UpdateAHorizonColour",
        // after it
        "qln_start_game", "find_battle_cells", "find_laser_objects", "initialise_quick_start_score",
        // the loop's start
        "wobble_cockpit_now", "qln_init_messages", "initialise_sound_queue", "reset_all_sounds",
        "setup_killed_drones_in_task_list", "setup_killed_gameplay_drones",
        "reset_ingame_mouse", "reset_onboard_camera_views", "reset_night_vision",
        // deinitialise_game and the hand-over
        "update_hud_prefs", "deinitialise_cockpits", "deinitialise_mfds", "deinit_gforce_faders",
        "deinitialise_view_mode", "deinitialise_war_model", "DeleteCurrentPayload",
        "deinitialise_carrier_controller_data", "do_debrief",
        "redraw_map_waypoint",
    };
    // The set only filters. Calls outside the list are ignored, but a listed call that comes again
    // or in another place changes seen and fails the comparison.
    std::set<std::string> listed(expected.begin(), expected.end());
    clear_call_log();
    fh::fly();
    std::vector<std::string> seen;
    for (const std::string& n : log_names())
        if (listed.count(n))
            seen.push_back(n);
    EXPECT_EQ(seen, expected);
}

TEST_F(flight_thread, ends_with_the_thread_inactive_the_key_layer_popped_and_the_scheduler_permitted)
{
    // The state before the flight is kept for comparison, so the test depends on what the flight
    // puts back and not on fixed starting values.
    key_map_entry* layer_before = first_key_map;
    int32_t tasking_before = tasking_count;
    fh::add_frames(3, 10);
    // The hook runs in each frame, the one place where the values during the flight can be read;
    // by the time fly returns they have been put back.
    fh::frame_end = [](fh::trace_line& t) {
        t.fields.push_back(std::to_string(game_thread_active) + " " + std::to_string(tasking_count));
    };
    fh::fly();
    ASSERT_EQ(fh::trace.size(), 3u);
    // In flight the thread is active and the tasking count is one higher than before. After the
    // flight it must be back at the old value, or the scheduler would stay held.
    EXPECT_EQ(fh::trace[0].fields[0], std::string("1 ") + std::to_string(tasking_before + 1));
    EXPECT_EQ(game_thread_active, 0);
    EXPECT_EQ(tasking_count, tasking_before);
    EXPECT_EQ(first_key_map, layer_before);
    EXPECT_EQ(game_loop_really_active, 0);
}

// ---- The die flag ------------------------------------------------------------------------------

struct die_flag_case {
    int32_t code;
    // The two cheats in force when the code arrives. They don't block the same codes: 4 is ignored
    // when invulnerable but gets through with no_crashes.
    bool invulnerable, no_crashes;
    int32_t stored;             // 0: ignored
    // The effects are listed apart because they don't go together: 1 just ends the loop, 2 blows
    // up and changes the view while the loop runs on, 10 only changes the view, and 9 is stored
    // with none of them.
    bool ends_loop, blow_up, fragments, crash_view;
};

TEST(die_flag, each_code_by_the_cheat_flags)
{
    // Static, because user_drone still points to it after the test has returned.
    static drone_record player;
    static viewpoint player_at{};
    player.object.world = &player_at;    // the blow-up happens where the aircraft stands
    user_drone = &player;
    // Codes 2 and 3 are dropped under either cheat, 11 only when invulnerable, while 1, 5, 8, 9
    // and 10 are stored even with both on. 0 and 13 lie outside the accepted codes and change
    // nothing.
    die_flag_case cases[] = {
        {1, false, false, 1, true, false, false, false},   {1, true, true, 1, true, false, false, false},
        {2, false, false, 2, false, true, true, true},     {2, true, false, 0, false, false, false, false},
        {2, false, true, 0, false, false, false, false},   {3, false, false, 3, false, true, true, true},
        {3, true, false, 0, false, false, false, false},   {3, false, true, 0, false, false, false, false},
        {4, false, false, 4, false, true, true, true},     {4, true, false, 0, false, false, false, false},
        {4, false, true, 4, false, true, true, true},      {5, true, true, 5, true, false, false, false},
        {6, false, false, 6, true, false, false, false},   {7, false, false, 7, true, false, false, false},
        {8, true, true, 8, true, false, false, false},     {9, true, true, 9, false, false, false, false},
        {10, true, true, 10, false, false, false, true},   {11, false, true, 11, false, false, false, true},
        {11, true, false, 0, false, false, false, false},  {12, false, false, 12, false, true, true, true},
        {12, false, true, 0, false, false, false, false},  {13, false, false, 0, false, false, false, false},
        {0, false, false, 0, false, false, false, false},
    };
    for (const die_flag_case& c : cases) {
        // A stored code blocks later ones, so without this reset only the first case would have an
        // effect.
        initialise_die_flag();
        clear_call_log();
        // Set to running, so that a code which ends the loop shows as a change to 0.
        game_loop_active = 1;
        view_mode = 0;
        invulnerable = c.invulnerable;
        no_crashes = c.no_crashes;
        set_die_flag(c.code);
        std::string at = std::to_string(c.code) + (c.invulnerable ? " invulnerable" : "") +
                         (c.no_crashes ? " no_crashes" : "");
        EXPECT_EQ(die_flag, c.stored) << at;
        EXPECT_EQ(game_loop_active, c.ends_loop ? 0 : 1) << at;
        EXPECT_EQ(count_of("blow_up_mobile_object"), c.blow_up ? 1u : 0u) << at;
        EXPECT_EQ(count_of("fragment_3d_object"), c.fragments ? 1u : 0u) << at;
        EXPECT_EQ(view_mode, c.crash_view ? crash_view : 0) << at;
    }
    // The flags are globals, so they are switched off again for the tests that follow.
    invulnerable = no_crashes = 0;
}

TEST(die_flag, the_first_code_stays)
{
    initialise_die_flag();
    game_loop_active = 1;
    // 9 is stored without ending the loop. Code 1 would end it, so a loop still running at the end
    // shows that the effects of a later code are dropped along with its number.
    set_die_flag(9);
    set_die_flag(1);
    set_die_flag(4);
    EXPECT_EQ(die_flag, 9);
    EXPECT_EQ(game_loop_active, 1);
}

TEST(die_flag, a_deathmatch_crash_sends_the_packet_and_fragments_nothing)
{
    static drone_record player;
    user_drone = &player;
    set_game_flow(game_flow_deathmatch);
    // Both codes are stored, but only 3 sends the packet. Outside a deathmatch either one would
    // fragment the aircraft, as the table above shows.
    for (int32_t code : {2, 3}) {
        initialise_die_flag();
        clear_call_log();
        game_loop_active = 1;
        set_die_flag(code);
        EXPECT_EQ(die_flag, code);
        EXPECT_EQ(count_of("fragment_3d_object"), 0u) << code;
        EXPECT_EQ(count_of("qln_send_game_user_crashed"), code == 3 ? 1u : 0u) << code;
    }
    set_game_flow(0);
}

TEST_F(flight_thread, a_ground_crash_over_the_sea_becomes_a_crash_onto_water)
{
    // The test means something only over sea, so the surface at this point is checked first;
    // surfaces 1 to 3 count as water here.
    int32_t surface = get_surface_type(0x100000, 0x100000);
    ASSERT_TRUE(surface >= 1 && surface <= 3) << "the fixture's corner is sea: " << surface;
    static drone_record player;
    user_drone = &player;
    static viewpoint at_sea;
    at_sea.x = at_sea.y = 0x100000;
    // The surface is looked up under the model's viewpoint, so this is what puts the crash over
    // the sea.
    model_vp = &at_sea;
    game_loop_active = 1;
    initialise_die_flag();
    // With no_crashes on, code 3 would be ignored and never turned into 12.
    no_crashes = 0;
    set_die_flag(3);
    EXPECT_EQ(die_flag, 12);
}

// ---- Cheat flags and hand-over -------------------------------------------------------------------

static ui_object toggle(int32_t on)
{
    // Zeroed apart from its on state, which is enough for code that only asks whether the button
    // is pressed.
    ui_object o{};
    o.on = on;
    return o;
}

TEST_F(flight_thread, sets_the_cheat_flags_by_game_flow_and_restores_all_five_after)
{
    static ui_object word_on = toggle(1), word_off = toggle(0);
    // In flow 1 the invincible word decides the first three flags, and weapons and fuel are
    // infinite either way. In flow 2 the no-crashes button decides those three and the weapons
    // button the fourth. In flow 5 preferences 0 and 1 turn no_crashes and infinite_weapons on, 1
    // and 0 turn both off. Buttons that a row doesn't use are null.
    struct {
        int32_t flow;
        ui_object* invincible_word;
        ui_object* no_crashes_button;
        ui_object* weapons_button;
        int32_t prefs0, prefs1;
        int32_t expected[5];    // invulnerable, invincible, no_crashes, infinite_weapons, infinite_fuel
    } cases[] = {
        {1, &word_on, nullptr, nullptr, 0, 0, {1, 1, 1, 1, 1}},
        {1, &word_off, nullptr, nullptr, 0, 0, {0, 0, 0, 1, 1}},
        {2, nullptr, &word_on, &word_off, 0, 0, {1, 1, 1, 0, 0}},
        {2, nullptr, &word_off, &word_on, 0, 0, {0, 0, 0, 1, 0}},
        {3, nullptr, nullptr, nullptr, 0, 0, {0, 0, 0, 0, 0}},
        {5, nullptr, nullptr, nullptr, 0, 1, {0, 0, 1, 1, 1}},
        {5, nullptr, nullptr, nullptr, 1, 0, {0, 0, 0, 0, 1}},
        {4, nullptr, nullptr, nullptr, 0, 0, {7, 7, 7, 7, 7}},    // unchanged: the menus' values
    };
    for (auto& c : cases) {
        restart();
        set_game_flow(c.flow);
        invincible_word_button = c.invincible_word;
        shared_training_no_crashes_button = c.no_crashes_button;
        shared_training_infinite_weapons_button = c.weapons_button;
        qln_game_prefs[0] = c.prefs0;
        qln_game_prefs[1] = c.prefs1;
        // 7 is neither on nor off, so it tells a flag that was left alone from one that was set,
        // and later shows that the old value itself came back.
        invulnerable = invincible = no_crashes = infinite_weapons = infinite_fuel = 7;
        fh::add_frames(1, 10);
        // The flags have to be read inside the frame, since the flight restores them before fly
        // returns.
        fh::frame_end = [](fh::trace_line& t) {
            for (int32_t v : {invulnerable, invincible, no_crashes, infinite_weapons, infinite_fuel})
                t.fields.push_back(std::to_string(v));
        };
        // Flow 5 is flown as network game 5, so both values are set together.
        qlnet_game = c.flow == 5 ? 5 : 0;
        fh::fly();
        ASSERT_EQ(fh::trace.size(), 1u);
        std::vector<std::string> expected;
        for (int32_t v : c.expected)
            expected.push_back(std::to_string(v));
        EXPECT_EQ(fh::trace[0].fields, expected) << "flow " << c.flow;
        for (int32_t v : {invulnerable, invincible, no_crashes, infinite_weapons, infinite_fuel})
            EXPECT_EQ(v, 7) << "flow " << c.flow << ": the menus' value comes back";
    }
    set_game_flow(0);
    qlnet_game = 0;
}

TEST_F(flight_thread, reads_the_forces_type_again_kept_to_the_table_s_rows)
{
    // A stored type past the table ends on its last row and a negative one on row 0, so it can be
    // used as an index.
    struct { int32_t stored, expected; } cases[] = {{5, 5}, {20, forces_types - 1}, {-3, 0}};
    for (auto c : cases) {
        restart();
        set_preferences_int("Forces Type", c.stored);
        // An impossible value, so the result can only come from reading the preference again
        // during the flight.
        forces_type = 99;
        fh::fly();
        EXPECT_EQ(forces_type, c.expected) << c.stored;
    }
}

TEST_F(flight_thread, logs_the_attempt_of_training_and_single_missions)
{
    for (int32_t flow : {1, 2, 3, 4}) {
        restart();
        set_game_flow(flow);
        set_map(2);
        fh::fly();
        // Flows 2 and 3 add exactly one log entry. Flows 1 and 4 add none here.
        EXPECT_EQ(count_of("add_log_mission"), flow == 2 || flow == 3 ? 1u : 0u) << flow;
    }
    set_game_flow(0);
}

TEST_F(flight_thread, hands_over_by_the_network_game)
{
    static ui_object exit_button = toggle(0), debrief_exit_button = toggle(0);
    struct {
        // The first two rows are the same flow 1 flight. With flags 1 and hack_for_quib 0 the
        // score is recorded and the top ten shown; with flags 3 and hack_for_quib 1 both are left
        // out. Games 6 and 7 make none of the watched calls.
        int32_t qlnet, flow, flags, quib;
        std::vector<std::string> calls;     // of these names, in order
    } cases[] = {
        {0, 1, 1, 0, {"restore_music", "debrief_restore_ground_objects", "record_quick_start_score", "do_top_ten"}},
        {0, 1, 3, 1, {"restore_music", "debrief_restore_ground_objects"}},
        {0, 3, 0, 0, {"do_debrief"}},
        {3, 3, 0, 0, {"do_debrief"}},
        {4, 3, 0, 0, {"do_debrief"}},
        {10, 10, 0, 0, {"do_debrief"}},
        {5, 5, 0, 0, {"qln_end_game"}},
        {6, 6, 0, 0, {}},
        {7, 3, 0, 0, {}},
    };
    const std::set<std::string> names = {"restore_music", "debrief_restore_ground_objects", "record_quick_start_score",
                                         "do_top_ten", "do_debrief", "qln_end_game"};
    for (auto& c : cases) {
        restart();
        qlnet_game = c.qlnet;
        set_game_flow(c.flow);
        quick_start_flags_required = c.flags;
        hack_for_quib = c.quib;
        // The hand-over of games 3, 4 and 10 changes these two map buttons, so they must exist
        // before the flight.
        map_exit_button = &exit_button;
        map_debrief_exit_button = &debrief_exit_button;
        fh::fly();
        std::vector<std::string> seen;
        for (const std::string& n : log_names())
            if (names.count(n))
                seen.push_back(n);
        EXPECT_EQ(seen, c.calls) << c.qlnet << " " << c.flow;
        // The flag lasts for one flight: the row that sets it to 1 finds it at 0 afterwards.
        EXPECT_EQ(hack_for_quib, 0);
        // In these games the map's ordinary exit gives way to the one that leads out of the
        // debriefing.
        if (c.qlnet == 3 || c.qlnet == 4 || c.qlnet == 10) {
            EXPECT_FALSE(exit_button.flags & ui_displayable) << c.qlnet;
            EXPECT_TRUE(debrief_exit_button.flags & ui_displayable) << c.qlnet;
        }
    }
    qlnet_game = 0;
    set_game_flow(0);
    // The buttons are local to this test, so the globals must not go on pointing to them.
    map_exit_button = map_debrief_exit_button = nullptr;
}

TEST_F(flight_thread, starts_on_the_route_s_first_waypoint_facing_the_second)
{
    static waypoint_record first, second;
    // Linked both ways, as a route is. The heading is taken from the first waypoint towards its
    // next one.
    first.next = &second;
    second.previous = &first;
    first.x = 0x100000, first.y = 0x100000, first.z = 25600, first.type = 18;
    second.x = 0x200000, second.y = 0x100000;
    static drone_record player;
    static task_record task;
    task.first_drone = &player;
    player.first_waypoint = &first;
    player.current_waypoint = &first;
    player.task = &task;
    user_drone = &player;
    set_first_task(&task);      // the first task is the player's
    set_user_task(&task);
    fh::fly();
    EXPECT_EQ(start_x, 0x100000);
    EXPECT_EQ(start_z, 25600);
    // From x 0x100000 to 0x200000 with y unchanged is due east. A full circle is 2 to the 32nd and
    // north is 0, so a quarter turn is 0x40000000.
    EXPECT_EQ(start_heading, 0x40000000u) << "east";
    // The flight starts on the first waypoint, so the one to steer for is already the second.
    EXPECT_EQ(current_waypoint, &second);
    EXPECT_EQ(runway_destroyed, 1);
    // With the link cut the start is worked out again by do_dataxchg alone, without another
    // flight. There is no second point to face, so the heading is 0 and the first waypoint stays
    // current.
    first.next = nullptr;
    do_dataxchg();
    EXPECT_EQ(start_heading, 0u) << "a route of one waypoint heads north";
    EXPECT_EQ(current_waypoint, &first);
    // The task and the drone are this test's own, so the globals let go of them.
    set_user_task(nullptr);
    user_drone = nullptr;
}

// ---- The display ---------------------------------------------------------------------------------

TEST_F(flight_thread, flies_in_the_display_mode_of_each_cockpit_mode_and_comes_back_to_640_by_480)
{
    for (int32_t mode = 0; mode < cockpit_modes; mode++) {
        restart();
        set_cockpit_mode(mode);
        fh::add_frames(1, 10);
        // The size is read during the frame, because the display is back in the menus' mode once
        // fly has returned.
        fh::frame_end = [](fh::trace_line& t) {
            t.fields.push_back(std::to_string(DDGet_Width()) + "x" + std::to_string(DDGet_Height()));
        };
        fh::fly();
        ASSERT_EQ(fh::trace.size(), 1u);
        // Each row of the size table holds the width first, then the height.
        EXPECT_EQ(fh::trace[0].fields[0], std::to_string(cockpit_screen_sizes[mode][0]) + "x" +
                                              std::to_string(cockpit_screen_sizes[mode][1]));
        EXPECT_EQ(DDGet_Width(), 640);
    }
    set_cockpit_mode(0);
}

// ---- The loading picture and its dots --------------------------------------------------------------

TEST_F(flight_thread, without_the_loading_picture_the_flight_stops)
{
    file_tree empty;
    empty.folder("menuscrn");
    // The empty tree is registered inside the statement, which runs in a child process, so the
    // search path of the other tests doesn't change. The folder exists but holds no picture, and
    // initialise_game must stop there.
    EXPECT_EXIT(
        {
            register_read_only_path(empty.root.c_str());
            initialise_game();
        },
        [](int status) { return status != 0; }, "Couldn't open loading window");
}

// Copies the whole front surface for each pixel asked for, so it sees what is on show at that
// moment. Rows follow one another, w pixels each. A failed copy gives 0, which can't be told from
// a black pixel.
static uint16_t front_pixel(int32_t x, int32_t y)
{
    std::vector<uint16_t> pixels;
    int32_t w = 0, h = 0;
    if (!platform::copy_surface(platform::surface_id::front, pixels, w, h))
        return 0;
    return pixels[static_cast<size_t>(y) * w + x];
}

// The colours are kept as 0xRRGGBB. They are split into bytes and turned into the display's 16-bit
// form, so they can be compared with pixels read from the front buffer.
static uint16_t dot_pixel(int32_t i)
{
    uint32_t c = datagen::loading_dot_colours[i];
    return GetRGBColour(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF);
}

TEST_F(flight_thread, the_hook_draws_dots_0_to_5_every_30_ticks_skipping_a_missing_one)
{
    // The dots without dot03.bmp, over the loading picture on the front buffer.
    file_tree data;
    data.folder("menuscrn");
    // Dot 3 is left out on purpose, to show that a gap in the series stops neither the loading nor
    // the sequence.
    for (const char* name : {"loading.bmp", "dot00.bmp", "dot01.bmp", "dot02.bmp", "dot04.bmp", "dot05.bmp"})
        std::filesystem::copy_file(std::string(SKARN_TEST_DATA) + "/menuscrn/" + name, data.root + "menuscrn/" + name);
    register_read_only_path(data.root.c_str());
    uint16_t* picture = nullptr;
    int32_t w = 0, h = 0;
    ASSERT_EQ(load_and_allocate_16bit_graphics("menuscrn\\loading.bmp", &picture, &w, &h), 1);
    // The dots go straight to the front buffer, so it is opened for drawing here and closed again
    // at the end of the test.
    ASSERT_EQ(FakeOldScreenFrontBuffer(), 1);
    set_block(0, h, w, 0, picture, 0);
    // The loader allocated the pixels for its caller, who frees them once they have been copied to
    // the screen.
    std::free(picture);
    // The first pixel to the right of the dot's area, read before any dot is drawn. It must keep
    // this value at every step, or a dot has been drawn too wide.
    uint16_t under = front_pixel(loading_dot_x + loading_dot_width, loading_dot_y);

    // The dots are loaded before the hook starts, since the hook may draw from its first tick on.
    load_loading_dots();
    start_loading_dots();
    std::vector<uint16_t> seen;
    // Seven steps: one for each of the six dot numbers and one more for the return to dot 0.
    for (int32_t step = 0; step < 7; step++) {
        if (step > 0) {
            // One tick short of the period the old dot must still stand; the single tick after it
            // brings the next. Step 0 skips this wait, because the first dot comes on the first
            // tick after the start.
            platform::advance_ticks(loading_dot_period - 1);
            EXPECT_EQ(front_pixel(loading_dot_x, loading_dot_y), seen.back()) << "early " << step;
        }
        platform::advance_ticks(1);
        seen.push_back(front_pixel(loading_dot_x, loading_dot_y));
        // The opposite corner has the same colour, so the dot fills its whole area.
        EXPECT_EQ(front_pixel(loading_dot_x + loading_dot_width - 1, loading_dot_y + loading_dot_height - 1),
                  seen.back());
        EXPECT_EQ(front_pixel(loading_dot_x + loading_dot_width, loading_dot_y), under) << "a dot is 43 wide";
    }
    // The fourth value is dot 2 again: the missing dot 3 still takes its 30 ticks, draws nothing
    // and leaves the earlier dot standing. After dot 5 the count wraps to 0.
    EXPECT_EQ(seen, (std::vector<uint16_t>{dot_pixel(0), dot_pixel(1), dot_pixel(2), dot_pixel(2), dot_pixel(4),
                                           dot_pixel(5), dot_pixel(0)}));
    EXPECT_FALSE(test_support::save_surface_png(platform::surface_id::front, "flight_loading_dots").empty());
    stop_loading_dots();
    EXPECT_EQ(callback, nullptr);
    // Two whole periods, enough for dots 1 and 2 to appear if the hook were still running.
    platform::advance_ticks(60);
    EXPECT_EQ(front_pixel(loading_dot_x, loading_dot_y), dot_pixel(0)) << "no dot after the hook is gone";
    EndFakeOldScreenFrontBuffer();
}

TEST_F(flight_thread, the_hook_is_gone_when_the_flight_has_loaded)
{
    fh::add_frames(1, 10);
    // Looked up inside the frame, because a check after the flight couldn't tell whether the hook
    // had still been drawing over the running game.
    fh::frame_end = [](fh::trace_line& t) { t.fields.push_back(callback == nullptr ? "none" : "hook"); };
    fh::fly();
    ASSERT_EQ(fh::trace.size(), 1u);
    EXPECT_EQ(fh::trace[0].fields[0], "none");
}

// The load with the real 10 ms timer drawing dots beside it (run under ThreadSanitizer too).
TEST_F(flight_thread, loads_on_the_real_timer_with_the_dots_drawn_beside_it)
{
    // The timer now fires by itself while the flight loads, so drawing and loading really overlap.
    // How many dots appear depends on the speed of the machine, so the test checks only that the
    // thread has ended and the hook is gone.
    platform::set_manual_ticks(false);
    fh::add_frames(3, 10);
    fh::fly();
    EXPECT_EQ(game_thread_active, 0);
    EXPECT_EQ(callback, nullptr);
}
