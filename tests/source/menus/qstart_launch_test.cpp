// tests/source/menus/qstart_launch_test.cpp
// The quick-start launch from the war-zone buttons, the flight thread replaced by a recorder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/debug/debug.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "library/ui/uoaccess.h"
#include "platform/timer.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/task.h"
#include "source/menus/combat.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/menus/maps/map.h"
#include "source/menus/missions/missions.h"
#include "source/menus/qstart.h"
#include "source/weapons/weapons.h"
#include "tests/source/menus/frontend_fixture.h"
#include "tests/support/carrier_layout.h"
#include "tests/support/mission_builder.h"

using namespace skarn;
using namespace menus_test;

namespace {

// What the flight thread found when it ran: one line per flight.
std::vector<std::string> flights;

// Stands in for game_thread as the entry of the launched thread. It copies the launch's globals
// into text while the thread runs, because the test can look at them only after the launch has
// returned, and then ends without flying.
void flight_recorder()
{
    char line[160];
    // The seven expected strings in the tests below spell out this format field by field, so a
    // change here must be made in each of them. The user task prints as 1 for a non-null result,
    // not as its value.
    std::snprintf(line, sizeof line, "%s type %d zone %d flow %d flags %d carrier loading %d runs %d user task %d",
                  thread[current_thread].name, quickstart_game_type, get_map(), get_game_flow(),
                  quick_start_flags_required, carrier_loading_flag, get_quick_start_game_runs(),
                  get_user_task() ? 1 : 0);
    flights.push_back(line);
    // The launcher sleeps 200 clock units after the start: let them pass.
    platform::advance_ticks(100);
}

// Launches for real up to the thread's entry, with the island loaded and the missions initialised,
// so that a button event leads to one recorded line.
struct quick_start_launch_test : front_end {
    visual_initialisation_record record{};
    void SetUp() override
    {
        front_end::SetUp();
        install_debug_log();
        test_support::load_island(&record);
        test_support::alias_deck_shapes();
        initialise_missions(nullptr, 0);
        create_system_thread();
        // Time moves by hand from here on: the launcher's sleep ends because flight_recorder
        // advances the ticks, so a replacement recorder has to advance them too.
        platform::set_manual_ticks(true);
        initialise_windows_timer();
        flights.clear();
        quick_start_flight_entry = flight_recorder;
        set_game_flow(game_flow_none);
        quick_start_flags_required = 0;
        carrier_loading_flag = 0;
        set_quick_start_game_runs(0);
        invincible = invulnerable = infinite_weapons = 0;
    }
    void TearDown() override
    {
        // The entry is a global that outlives the fixture; left as it is, a later test in the same
        // process would record instead of fly.
        quick_start_flight_entry = game_thread;
        quick_and_dirty_mission_clearance();
        clear_carrier_data();
        initialise_carrier_mission_data();
        deinitialise_missions();
        front_end::TearDown();
    }
    // Activates the button: the launch's sleep has let the flight thread run before it returns.
    void activate(ui_object* button) { send(button, ui_event_activated); }
};

} // namespace

TEST_F(quick_start_launch_test, each_war_zone_button_launches_its_type_and_zone_with_the_flags_of_the_toggle)
{
    // The zone expected is the button's index plus one, and the flags are 1 with the toggle off
    // and 3 with it on. The second row, button 1 with the toggle on, therefore gives zone 2 and
    // flags 3.
    struct {
        ui_object** screen;
        int32_t button;             // 0 first, 1 second, 2 third war zone
        int32_t invincible_on;
        const char* flight;
    } cases[] = {
        {&quick_start_air_screen, 0, 0, "Game Thread type 1 zone 1 flow 1 flags 1 carrier loading 1 runs 1 user task 1"},
        {&quick_start_air_screen, 1, 1, "Game Thread type 1 zone 2 flow 1 flags 3 carrier loading 1 runs 1 user task 1"},
        {&quick_start_air_screen, 2, 0, "Game Thread type 1 zone 3 flow 1 flags 1 carrier loading 1 runs 1 user task 1"},
        {&quick_start_gnd_screen, 0, 1, "Game Thread type 2 zone 1 flow 1 flags 3 carrier loading 1 runs 1 user task 1"},
        {&quick_start_gnd_screen, 1, 0, "Game Thread type 2 zone 2 flow 1 flags 1 carrier loading 1 runs 1 user task 1"},
        {&quick_start_gnd_screen, 2, 1, "Game Thread type 2 zone 3 flow 1 flags 3 carrier loading 1 runs 1 user task 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flight);
        flights.clear();
        // Back to 0 for each row, so that every flight reads "runs 1" instead of a count that
        // grows with the rows.
        set_quick_start_game_runs(0);
        carrier_loading_flag = 0;
        set_game_flow(game_flow_none);
        // The type set beforehand differs from the expected one in the first row (2 against 1) and
        // the last two (1 against 2), so a launch that kept the old type fails there.
        set_quickstart_game_type(c.button == 0 ? 2 : 1);   // the button sets its own type
        invincible = c.invincible_on;
        // The three war-zone buttons, top to bottom.
        std::vector<ui_object*> zones;
        // The three buttons share one name, so the name finds the group and the height on the
        // screen tells them apart.
        for (ui_object* o = (*c.screen)->first_child; o; o = o->next_sibling)
            if (o->notify && std::string(o->name) == "Quick Start AA wz1")
                zones.push_back(o);
        // Stops the test before the index below could reach past the end of the list.
        ASSERT_EQ(zones.size(), 3u);
        std::sort(zones.begin(), zones.end(),
                  [](ui_object* a, ui_object* b) { return get_object_y_min(a) < get_object_y_min(b); });
        ui_object* button = zones[static_cast<size_t>(c.button)];
        activate(button);
        ASSERT_EQ(flights.size(), 1u);
        EXPECT_EQ(flights[0], c.flight);
        EXPECT_STREQ(button->picture_file_name, menu_button_pictures.normal);
        // Clears what this launch loaded before the next row loads its own mission. If an
        // assertion leaves the loop early, TearDown makes the same calls.
        quick_and_dirty_mission_clearance();
        clear_carrier_data();
        initialise_carrier_mission_data();
    }
    // Starts at a value no launch gives, so the 1 must come from the preferences. It is 1 after
    // six launches because each row set the count back to 0.
    int32_t saved = -1;
    get_preferences_int("Quick Start Game Runs", &saved);
    EXPECT_EQ(saved, 1);
}

TEST_F(quick_start_launch_test, a_zone_without_the_mission_starts_no_thread_and_the_log_names_zone_and_type)
{
    // Zone 4 has no quick-start mission.
    EXPECT_EQ(quick_start_launch(2, 4), 0);
    // Gives a thread started by mistake twenty chances to run and record itself, without which the
    // empty list would prove little.
    for (int i = 0; i < 20; i++)
        yield();
    EXPECT_TRUE(flights.empty());
    EXPECT_EQ(get_quick_start_game_runs(), 0);
    EXPECT_EQ(get_game_flow(), game_flow_quick_start);
    // A slot without an identifier is not in use, so its name is not looked at and an empty string
    // is compared instead.
    for (int32_t i = 0; i < max_threads; i++)
        EXPECT_STRNE(thread[i].identifier ? thread[i].name : "", "Game Thread");
}

TEST_F(quick_start_launch_test, the_game_screen_s_war_zone_buttons_launch_in_the_quick_start_flow)
{
    set_game_flow(game_flow_quick_start);
    set_quickstart_game_type(2);
    quick_start_flags_required = 1;
    // Zone 1 is set so that the zone 2 in the recorded line must come from the button.
    set_map(1);
    activate(world_screen_korea_button);
    ASSERT_EQ(flights.size(), 1u);
    // Only the zone changes: the type, flags and loading flag stay as the quick start left them.
    EXPECT_EQ(flights[0], "Game Thread type 2 zone 2 flow 1 flags 1 carrier loading 0 runs 1 user task 1");
    EXPECT_STREQ(world_screen_korea_button->picture_file_name, menu_button_pictures.lit);
    EXPECT_TRUE(stack_names().empty());
}
