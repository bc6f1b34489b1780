// tests/source/menus/gameflow_test.cpp
// The entries into each kind of game, the command situation text and the quick-start count.
#include "source/menus/gameflow.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/ui/uoaccess.h"
#include "source/calllog.h"
#include "source/menus/logs/pilotlog.h"
#include "source/menus/maps/map.h"
#include "source/menus/missions/missions.h"
#include "source/menus/missions/misssel.h"
#include "source/menus/screens.h"
#include "tests/source/menus/frontend_fixture.h"

using namespace skarn;
using namespace menus_test;

namespace {

// Each test starts from a log that may fly, no command game under way and no single-mission type
// chosen, so a test changes just the one value whose effect it checks.
struct game_flow_entries : front_end {
    void SetUp() override
    {
        front_end::SetUp();
        install_debug_log();
        set_map(3);
        least_log_status = 2;
        least_log_commands_active = 0;
        single_mission_type = 0;
        // Cleared last, so that nothing logged by the base set-up or the map choice is counted by
        // a test.
        clear_call_log();
    }
    // Compares whole entries, so a call logged with arguments behind its name does not count here.
    static int64_t calls_of(const char* name)
    {
        int64_t n = 0;
        for (int32_t i = 0; i < call_log_count(); i++)
            n += std::string(call_log_entry(i)) == name;
        return n;
    }
};

TEST_F(game_flow_entries, without_a_log_that_may_fly_open_the_pilot_log_instead_but_the_duel_does_not_ask)
{
    // Status 1 stands for a log that may not fly. It stays in force for the duel at the end, which
    // has to open its screen all the same.
    least_log_status = 1;
    struct {
        const char* entry;
        void (*run)();
    } entries[] = {
        {"training", [] { EXPECT_EQ(do_training_missions(2), 0); }},
        {"single", [] { do_single_missions(1); }},
        {"campaign", [] { do_campaign_missions(); }},
        {"command", [] { do_command_missions(); }},
    };
    for (const auto& e : entries) {
        clear_call_log();
        // Reset for each entry, so a screen or sub-type left by one entry can't be blamed on the
        // next.
        screen_stack_pointer = 0;
        mission_sub_type = 0;
        e.run();
        EXPECT_EQ(calls_of("notify_log_button"), 1) << e.entry;
        // An empty stack and an untouched sub-type show that the refusal comes before the entry
        // has changed anything.
        EXPECT_EQ(screen_stack_pointer, 0) << e.entry;
        EXPECT_EQ(mission_sub_type, 0) << e.entry;
    }
    clear_call_log();
    do_morv_v_calder_missions();
    EXPECT_EQ(calls_of("notify_log_button"), 0);
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"Missions Select Screen"}));
}

TEST_F(game_flow_entries, training_and_single_missions_filter_on_their_zone_and_type)
{
    EXPECT_EQ(do_training_missions(3), 1);
    EXPECT_EQ(mission_warzone_filter, 4);
    EXPECT_EQ(mission_sub_type, 3);
    // Training reports success through its return value and pushes no screen, while the
    // single-mission entry below pushes its own.
    EXPECT_EQ(screen_stack_pointer, 0);

    // No type chosen on the type screen: the general selection screen, its load button.
    do_single_missions(2);
    // The training call left 4 in the filter, so 3 here shows that this entry sets the filter
    // itself.
    EXPECT_EQ(mission_warzone_filter, 3);
    EXPECT_EQ(mission_sub_type, 2);
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"Missions Select Screen"}));
    EXPECT_EQ(shared_commit_button, mission_selection_load_button);

    // A chosen type: the single-mission screen with the type's picture.
    screen_stack_pointer = 0;
    single_mission_type = 5;
    do_single_missions(5);
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"single mission select screen"}));
    ASSERT_NE(single_mission_select_screen->picture_file_name, nullptr);
    EXPECT_STREQ(single_mission_select_screen->picture_file_name, "menuscrn\\MISstrat.bmp");
    // The picture depends on the type and a second argument. Type 7 has no picture, and the answer
    // is then null, not an empty name.
    EXPECT_STREQ(single_mission_screen_picture(6, 1), "menuscrn\\recoRand.bmp");
    EXPECT_EQ(single_mission_screen_picture(7, 0), nullptr);
}

TEST_F(game_flow_entries, the_campaign_offers_nothing_and_the_command_game_resume_only_with_one_under_way)
{
    do_campaign_missions();
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"Situation Screen"}));
    EXPECT_EQ(command_difficulty_level, 1);
    EXPECT_EQ(command_continue_flag, 0);
    const situation_screen_objects& c = campaign_situation;
    for (ui_object* o : {c.new_button, c.new_hotspot, c.resume_button, c.resume_hotspot, c.difficulty_button,
                         c.commit_button, c.commit_hotspot})
        EXPECT_EQ(get_object_interaction(o), 0) << o->name;
    // No difficulty text may come back as null or as an empty string, and both count as nothing
    // shown.
    const char* level = get_object_text(c.difficulty_text);
    EXPECT_TRUE(!level || !*level) << level;

    // Both rounds use the same screen objects, so the second must switch the resume button on
    // again after the first has left it off.
    for (int32_t under_way : {0, 1}) {
        screen_stack_pointer = 0;
        least_log_commands_active = under_way;
        // Set beforehand to show that entering the screen drops an old wish to continue.
        command_continue_flag = 1;
        do_command_missions();
        EXPECT_EQ(stack_names(), (std::vector<std::string>{"Command Situation Screen"}));
        EXPECT_EQ(command_continue_flag, 0);
        const situation_screen_objects& s = command_situation;
        EXPECT_NE(get_object_interaction(s.new_button), 0);
        EXPECT_NE(get_object_interaction(s.new_hotspot), 0);
        EXPECT_EQ(get_object_interaction(s.resume_button) != 0, under_way == 1);
        EXPECT_EQ(get_object_interaction(s.resume_hotspot) != 0, under_way == 1);
        EXPECT_EQ(get_object_interaction(s.commit_button), 0);
        EXPECT_EQ(get_object_interaction(s.difficulty_button), 0);
        // The generated Albania situation text, up to the next tag.
        EXPECT_EQ(std::string(get_object_text(s.text)),
                  "The command game of the Albania war zone. Situation:  the fleet holds the sea lanes and waits "
                  "for your orders.\n");
    }
}

TEST(command_situation_text, runs_from_the_description_line_to_the_next_single_colon)
{
    // The rest of the marker's line and the blank lines after it are skipped, a double colon
    // becomes a colon and a space, and a single colon or the end of the data stops the text. In
    // the first case "word:: next" gives two spaces: one from the double colon, one already there.
    struct {
        const char* file;
        const char* text;
    } cases[] = {
        {":Title\nx\n:Description\nword:: next\n:End\n", "word:  next\n"},
        {":Description\r\n\r\n\nno end", "no end"},
        {":Description   trailing words\nfirst:: second::third: gone", "first:  second: third"},
        {":Description", ""},
        {"a\n:Description\n::", ": "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(command_situation_text(c.file, std::strlen(c.file)), c.text) << c.file;
}

TEST_F(game_flow_entries, a_missing_situation_file_or_description_is_fatal)
{
    // Only a normal exit with a non-zero code counts as fatal; death by a signal would fail the
    // test.
    auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };
    // The call runs in a child process, so its exit doesn't end the test program. The message is a
    // pattern matched against the child's error output.
    EXPECT_EXIT(set_command_situation_text(0), failed, "couldn't find mission text warzone 0, name missdata.00.txt");
    EXPECT_EXIT(command_situation_text("no marker", 9), failed, "Cannot find find in ptr");
}

TEST_F(game_flow_entries, the_quick_start_count_is_written_on_update_and_the_kind_keeps_1_or_2)
{
    // 19 is raised to 20 by the update, and the preference must hold the raised count.
    set_quick_start_game_runs(19);
    update_quick_start_game_runs();
    int32_t stored = 0;
    ASSERT_EQ(get_preferences_int("Quick Start Game Runs", &stored), 1);
    EXPECT_EQ(stored, 20);
    EXPECT_EQ(get_quick_start_game_runs(), 20);
    // A stored count at the top stays there.
    set_quick_start_game_runs(INT32_MAX);
    // One more would overflow the 32-bit count, so the update has to leave it at the maximum.
    update_quick_start_game_runs();
    ASSERT_EQ(get_preferences_int("Quick Start Game Runs", &stored), 1);
    EXPECT_EQ(stored, INT32_MAX);
    set_quickstart_game_type(2);
    // 3 is refused and the earlier 2 remains; the setter doesn't fall back to a default.
    set_quickstart_game_type(3);
    EXPECT_EQ(quickstart_game_type, 2);
}

TEST(command_mission_pointers, are_cleared_but_the_two_single_master_ones)
{
    // A non-null marker that is compared but never dereferenced, so no real record is needed.
    static mission_record* const some = reinterpret_cast<mission_record*>(16);
    mission_record** all[] = {&current_command_master_template_mission, &current_command_master_template_user_mission,
                              &current_command_task_mission, &current_command_user_mission,
                              &current_command_real_time_mission, &current_command_mission,
                              &current_command_single_master_task_mission,
                              &current_command_single_master_user_mission, &current_command_single_task_mission,
                              &current_command_single_user_mission};
    // All are filled first, so a pointer that was null already can't pass for one that was
    // cleared.
    for (mission_record** p : all)
        *p = some;
    deinitialise_command_mission_pointers();
    for (mission_record** p : all) {
        bool kept = p == &current_command_single_master_task_mission || p == &current_command_single_master_user_mission;
        EXPECT_EQ(*p, kept ? some : nullptr);
    }
}

} // namespace
