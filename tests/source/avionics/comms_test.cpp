// tests/source/avionics/comms_test.cpp
#include "source/avionics/comms.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "source/avionics/faults.h"
#include "source/avionics/ufc/ufc.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/menus/topten.h"
#include "source/weapons/weapdata.h"
#include "source/weapons/weapons.h"

using namespace skarn;

namespace {

// Tests the comms panel directly, without a flight. Messages go into a linked list of 16 records,
// set_up_strings() turns the head of the list into three lines, and update_comms_panel() takes the
// frame's ticks off messages that have been shown. Most tests therefore alternate lines() and
// update_comms_panel(), and the order matters: a message that was never drawn does not age. With
// an empty queue the lines fall back to the quick start page or the waypoint page. The panel state
// is global, so the fixture resets it before each test.
const std::string spaces17(17, ' ');

struct comms : ::testing::Test {
    drone_record player{};
    waypoint_record point{};

    void SetUp() override
    {
        // Clears a comms fault left by an earlier test, which would garble the lines and stop
        // messages from ageing.
        initialise_skarn_fault_status();
        initialise_comms_panel();
        set_game_flow(game_flow_single_missions);
        // A tick is 5 ms, so 0.05 s makes 10 ticks and a life of 200 lasts 20 steps.
        frame_time = 0.05;      // 10 ticks a step
        user_drone = &player;
    }
    void TearDown() override { user_drone = nullptr; }

    static std::vector<std::string> lines()
    {
        // Not a plain getter: building the strings also marks the messages on show, which lets the
        // next update age them.
        set_up_strings();
        return {comms_panel_string1, comms_panel_string2, comms_panel_string3};
    }
    // The queued texts from the head.
    static std::vector<std::string> queue()
    {
        std::vector<std::string> texts;
        const comms_message* m = comms_first_message;
        // The count ends the walk, since the free records follow the queued ones in the same list.
        for (int32_t i = 0; m && i < number_comms_messages; i++, m = m->next)
            texts.push_back(m->changing ? m->changing_text : m->text);
        return texts;
    }
    static const comms_message* find(const char* text)
    {
        // Walks the free records too, so life has to be tested before the text. Only the copied
        // text is compared; a changing message keeps its string behind changing_text.
        for (const comms_message* m = comms_first_message; m; m = m->next)
            if (m->life > 0 && std::strcmp(m->text, text) == 0)
                return m;
        return nullptr;
    }
};

// The list holds all 16 records, linked both ways: the queued ones first by descending
// priority, then the free ones.
void expect_sound_list()
{
    std::set<const comms_message*> seen;
    const comms_message* prev = nullptr;
    int32_t i = 0;
    // The bound lets a list that loops back on itself end the walk: i then reaches 17 and the
    // count check below fails.
    for (const comms_message* m = comms_first_message; m && i <= comms_message_records; m = m->next, i++) {
        EXPECT_EQ(m->prev, prev) << i;
        seen.insert(m);
        // A changing message must pass this as well, so it needs a life above zero although it
        // never expires.
        if (i < number_comms_messages) {
            EXPECT_GT(m->life, 0) << i;
            if (prev) {
                EXPECT_GE(prev->priority, m->priority) << i;
            }
        } else {
            EXPECT_LE(m->life, 0) << i;
        }
        prev = m;
    }
    EXPECT_EQ(i, comms_message_records);
    // Fewer distinct records than steps would mean that one record was visited twice.
    EXPECT_EQ(seen.size(), static_cast<size_t>(comms_message_records));
    EXPECT_EQ(ptr_last_in_list, prev);
}

} // namespace

TEST_F(comms, messages_queue_by_priority_then_by_arrival)
{
    struct message { const char* text; int32_t priority; };
    struct {
        std::vector<message> added;
        std::vector<std::string> expected;
    } cases[] = {
        {{{"M1", 2}, {"M2", 3}, {"M3", 2}}, {"M2", "M1", "M3"}},
        {{{"A", 1}, {"B", 4}, {"C", 1}, {"D", 4}}, {"B", "D", "A", "C"}},
        {{{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}}, {"D", "C", "B", "A"}},
        {{{"A", 3}, {"B", 3}, {"C", 3}}, {"A", "B", "C"}},
        {{{"A", -1}, {"B", 0}}, {"B", "A"}},
    };
    for (const auto& c : cases) {
        // Each case needs an empty queue, or messages of the case before would mix into the order.
        initialise_comms_panel();
        for (const message& m : c.added)
            add_comms_panel_message(m.text, m.priority, 400);
        EXPECT_EQ(queue(), c.expected);
        // While at least one message is queued, unused lines are empty strings and the waypoint
        // page stays hidden.
        auto shown = lines();
        for (size_t i = 0; i < 3; i++)
            EXPECT_EQ(shown[i], i < c.expected.size() ? c.expected[i] : "") << i;
        expect_sound_list();
    }
}

// A frame draws the lines, then a step counts down: each message shows from the frame it
// reaches the top three until its life has run out on show.
TEST_F(comms, messages_expire_only_on_show_and_the_next_moves_up)
{
    // At 10 ticks a frame, A's 200 ticks cover frames 0 to 19. D takes the free place at 20 and
    // lasts 40 frames, to 59. E has to wait for B and C to go after frame 39, then shows its 20
    // frames from 40 to 59.
    struct { const char* text; int32_t priority, life, first_frame, last_frame; } messages[] = {
        {"A", 3, 200, 0, 19}, {"B", 3, 400, 0, 39}, {"C", 3, 400, 0, 39},
        {"D", 2, 400, 20, 59}, {"E", 1, 200, 40, 59},
    };
    for (auto m : messages)
        add_comms_panel_message(m.text, m.priority, m.life);
    // Two frames beyond the last expiry, so that frames 60 and 61 check that no message comes
    // back.
    for (int32_t frame = 0; frame < 62; frame++) {
        auto shown = lines();
        for (auto m : messages) {
            bool on = frame >= m.first_frame && frame <= m.last_frame;
            EXPECT_EQ(shown[0] == m.text || shown[1] == m.text || shown[2] == m.text, on)
                << m.text << " frame " << frame;
            // Behind the top three a message keeps its whole life.
            if (frame < m.first_frame) {
                ASSERT_NE(find(m.text), nullptr);
                EXPECT_EQ(find(m.text)->life, m.life) << m.text << " frame " << frame;
            }
        }
        update_comms_panel();
        expect_sound_list();
    }
    EXPECT_EQ(number_comms_messages, 0);
    // The player has no waypoint here, so the empty queue gives the blank line.
    EXPECT_EQ(lines()[0], spaces17);
}

TEST_F(comms, a_step_takes_its_ticks_and_at_least_one)
{
    // At 200 ticks a second, 0.004 s is less than one tick but still takes one, so a life of 2
    // lasts 2 steps. At 0.05 s a life of 25 goes 15, 5, then out, in 3 steps; the last step may
    // overshoot zero.
    struct { double frame_time; int32_t life, steps; } cases[] = {
        {0.0, 3, 3}, {0.004, 2, 2}, {0.005, 2, 2}, {0.05, 25, 3}, {0.1, 20, 1}, {1.0, 400, 2},
    };
    for (auto c : cases) {
        initialise_comms_panel();
        frame_time = c.frame_time;
        add_comms_panel_message("FUEL LOW", 3, c.life);
        // One draw is enough: once shown, a message goes on ageing without being drawn again.
        lines();
        int32_t steps = 0;
        // The cap turns a message that never expires into a failed check instead of a hang.
        while (number_comms_messages > 0 && steps < 1000) {
            update_comms_panel();
            steps++;
        }
        EXPECT_EQ(steps, c.steps) << c.frame_time << " s";
    }
}

TEST_F(comms, a_changing_message_is_queued_once_shows_its_string_and_stays_until_withdrawn)
{
    char warning[32] = "COLLISION ALERT";
    // Equal text at another address, to show that a repeat is recognised by its characters and not
    // by its pointer.
    const char same_text[] = "COLLISION ALERT";
    add_comms_panel_message("GEAR DOWN", 2, 400);
    remove_comms_panel_changing_message("PULL UP PULL UP");    // not queued: nothing happens
    add_comms_panel_changing_message(warning, 4);
    add_comms_panel_changing_message(warning, 4);
    add_comms_panel_changing_message(same_text, 4);
    EXPECT_EQ(queue(), (std::vector<std::string>{"COLLISION ALERT", "GEAR DOWN"}));
    expect_sound_list();

    // Its text is the caller's and it never expires; the plain message beside it does.
    for (int32_t i = 0; i < 100; i++) {
        lines();
        update_comms_panel();
    }
    // The queue holds the caller's pointer, so the new text shows without another call. The buffer
    // must outlive the message for the same reason.
    std::strcpy(warning, "COLLISION ALERT!");
    EXPECT_EQ(lines()[0], "COLLISION ALERT!");
    EXPECT_EQ(number_comms_messages, 1);

    remove_comms_panel_changing_message("PULL UP PULL UP");
    EXPECT_EQ(number_comms_messages, 1);
    // Removal compares with what the string says now, so the changed text is needed to withdraw
    // it.
    remove_comms_panel_changing_message("COLLISION ALERT!");
    EXPECT_EQ(number_comms_messages, 0);
    expect_sound_list();
    remove_comms_panel_changing_message("COLLISION ALERT!");
    EXPECT_EQ(number_comms_messages, 0);
}

TEST_F(comms, a_full_panel_drops_the_newest_and_nothing_expires_unseen)
{
    const char* texts[17] = {"M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9",
                             "M10", "M11", "M12", "M13", "M14", "M15", "M16", "M17"};
    for (const char* t : texts)
        add_comms_panel_message(t, 1, 200);
    // Even priority 4 finds no place in a full list: nothing queued is pushed out for it,
    // whichever of the three calls adds it.
    add_comms_panel_changing_message("PULL UP PULL UP", 4);
    add_comms_panel_updateing_message(1, 4, "12 O'CLOCK", 200);
    EXPECT_EQ(number_comms_messages, 16);
    EXPECT_EQ(queue().back(), "M16");
    EXPECT_EQ(find("M17"), nullptr);
    expect_sound_list();
    // Without a draw, 10000 ticks pass and the lives of 200 stay whole.
    for (int32_t i = 0; i < 1000; i++)
        update_comms_panel();
    EXPECT_EQ(number_comms_messages, 16);

    // Shown, the first three go; then three more at a time.
    lines();
    update_comms_panel();
    EXPECT_EQ(number_comms_messages, 16);
    // The update above took the first 10 ticks, so M1 to M3 run out in the 19th pass. The 20th
    // draws M4 to M6 and ages them once, leaving 13 queued.
    for (int32_t i = 0; i < 20; i++) {
        lines();
        update_comms_panel();
    }
    EXPECT_EQ(number_comms_messages, 13);
    EXPECT_EQ(lines()[0], "M4");
    expect_sound_list();
}

TEST_F(comms, a_restart_drops_every_message_and_reuses_the_same_records)
{
    // Gathers the free records too, since the whole list is linked from the head.
    std::set<const comms_message*> before;
    for (const comms_message* m = comms_first_message; m; m = m->next)
        before.insert(m);
    add_comms_panel_message("LANDING CLEARANCE", 2, 400);
    add_comms_panel_message("CANCELLED", 2, 400);
    add_comms_panel_changing_message("PULL UP PULL UP", 4);
    lines();
    initialise_comms_panel();
    EXPECT_EQ(number_comms_messages, 0);
    std::set<const comms_message*> after;
    for (const comms_message* m = comms_first_message; m; m = m->next) {
        after.insert(m);
        EXPECT_EQ(m->life, 0);
        EXPECT_EQ(m->changing_text, nullptr);
        EXPECT_EQ(m->text[0], 0);
    }
    // Compares addresses: a restart must relink the existing records, neither losing one nor
    // adding another.
    EXPECT_EQ(after, before);
    EXPECT_EQ(comms_first_message->prev, nullptr);
    EXPECT_EQ(ptr_last_in_list->next, nullptr);
    EXPECT_EQ(std::string(comms_panel_string1), spaces17);
    EXPECT_EQ(std::string(comms_panel_string2), spaces17);
    EXPECT_EQ(std::string(comms_panel_string3), spaces17);
    EXPECT_STREQ(updateable_messages_strings[1], "Bandit At ");

    add_comms_panel_message("FUEL LOW", 3, 400);
    free_comms_panel_memory();
    EXPECT_EQ(number_comms_messages, 0);
    // Despite its name, the call above leaves all 16 records linked and usable.
    expect_sound_list();
}

TEST_F(comms, texts_are_copied_and_cut_at_31_characters)
{
    char text[64] = "GEAR DOWN";
    add_comms_panel_message(text, 2, 400);
    // The copy is made on posting, so the caller may reuse its buffer at once, unlike with a
    // changing message.
    std::strcpy(text, "changed after posting");
    EXPECT_EQ(lines()[0], "GEAR DOWN");

    const std::string long_text(60, 'X');
    add_comms_panel_message(long_text.c_str(), 3, 400);
    EXPECT_EQ(lines()[0], std::string(31, 'X'));
    add_comms_panel_updateing_message(1, 4, long_text.c_str(), 400);
    // The prefix counts towards the limit: 10 characters of "Bandit At " leave 21 for the text.
    EXPECT_EQ(lines()[0], "Bandit At " + std::string(21, 'X'));
}

TEST_F(comms, an_updating_message_is_rewritten_in_place)
{
    add_comms_panel_message("GEAR DOWN", 2, 400);
    add_comms_panel_updateing_message(1, 3, "12 O'CLOCK", 100);
    add_comms_panel_updateing_message(2, 1, "ONE", 100);
    EXPECT_EQ(queue(), (std::vector<std::string>{"Bandit At 12 O'CLOCK", "GEAR DOWN", "Test: ONE"}));
    lines();
    update_comms_panel();
    // The id finds the queued message. Its text and life are replaced, but it stays at the head
    // although 1 would rank it below GEAR DOWN.
    add_comms_panel_updateing_message(1, 1, "3 O'CLOCK", 300);    // its priority is not changed
    EXPECT_EQ(queue(), (std::vector<std::string>{"Bandit At 3 O'CLOCK", "GEAR DOWN", "Test: ONE"}));
    // The draw and update above had brought the life down to 90, so 300 shows a fresh life and not
    // a sum.
    EXPECT_EQ(comms_first_message->life, 300);
    EXPECT_EQ(number_comms_messages, 3);

    // Id 0 has no prefix and names no message: it queues like a plain one. Unknown ids do nothing.
    add_comms_panel_updateing_message(0, 2, "BOMBS AWAY", 400);
    add_comms_panel_updateing_message(3, 2, "NOTHING", 400);
    add_comms_panel_updateing_message(-1, 2, "NOTHING", 400);
    EXPECT_EQ(queue(), (std::vector<std::string>{"Bandit At 3 O'CLOCK", "GEAR DOWN", "BOMBS AWAY", "Test: ONE"}));
    expect_sound_list();
}

TEST_F(comms, quick_start_shows_the_score_and_the_weapon_right_aligned)
{
    set_game_flow(game_flow_quick_start);
    // The name table is global, so the entry is put back at the end for the tests that follow.
    const char* saved = weapon_names[3];
    // The score is padded to 11 places, just enough for INT_MIN, and the name to 13, which makes
    // 17 characters. A longer name pushes the line out instead of losing its start: 14 characters
    // give 18 in all. The whole line is cut at 31, so after "WPN:" 27 characters of the name
    // remain.
    struct { int32_t score; const char* name; const char* line2; const char* line3; } cases[] = {
        {0, nullptr, "SCORE:          0", "WPN:             "},
        {1250, "GBU-12", "SCORE:       1250", "WPN:       GBU-12"},
        {INT_MAX, "AIM-120 AMRAAM", "SCORE: 2147483647", "WPN:AIM-120 AMRAAM"},
        {INT_MIN, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "SCORE:-2147483648", "WPN:ABCDEFGHIJKLMNOPQRSTUVWXYZ0"},
    };
    for (auto c : cases) {
        quick_start_score = c.score;
        weapon_names[3] = c.name;
        current_weapon = 3;
        auto shown = lines();
        EXPECT_EQ(shown[0], " --QUICKSTART--");
        EXPECT_EQ(shown[1], c.line2);
        EXPECT_EQ(shown[2], c.line3);
    }
    // An index with no weapon behind it gives a blank name, the same as a null entry.
    current_weapon = 999;
    EXPECT_EQ(lines()[2], "WPN:             ");
    weapon_names[3] = saved;
    current_weapon = 0;
    quick_start_score = 0;
}

TEST_F(comms, outside_quick_start_the_lines_show_the_waypoint_and_the_airfield)
{
    // Speeds are stored in 432nds of a knot and heights in 256ths of a foot.
    constexpr int32_t knot = 432, foot = 256;
    // Division drops the remainder towards zero: 450 * 432 + 431 still reads 450, and -2815 / 256
    // reads -10, not -11. Speed is padded to 4 places and height to 5, and larger values widen the
    // line.
    struct { int32_t letter, speed, z; const char* line1; } cases[] = {
        {'A', 450 * knot, 15000 * foot, " A: 450Kt:15000Ft"},
        {'A', 450 * knot, 150000 * foot, " A: 450Kt:150000Ft"},
        {'C', 450 * knot + 431, 15000 * foot + 255, " C: 450Kt:15000Ft"},
        {'D', 0, -(10 * foot) - 255, " D:   0Kt:  -10Ft"},
        {'Z', INT_MAX, INT_MAX, " Z:4971026Kt:8388607Ft"},
        {'Y', INT_MIN, INT_MIN, " Y:-4971026Kt:-8388608Ft"},
    };
    player.current_waypoint = &point;
    for (auto c : cases) {
        point.letter = static_cast<uint8_t>(c.letter);
        point.speed = c.speed;
        point.z = c.z;
        auto shown = lines();
        EXPECT_EQ(shown[0], c.line1);
        EXPECT_EQ(shown[1], "NO ILS   000.0 00");
        EXPECT_EQ(shown[2], spaces17);
    }

    // No current waypoint, and no player's drone at all: 17 spaces.
    player.current_waypoint = nullptr;
    EXPECT_EQ(lines()[0], spaces17);
    user_drone = nullptr;
    EXPECT_EQ(lines()[0], spaces17);

    // Line 3 keeps the last message it showed.
    add_comms_panel_message("ONE", 3, 10);
    add_comms_panel_message("TWO", 3, 10);
    add_comms_panel_message("THREE", 3, 10);
    lines();
    // One step of 10 ticks ends all three messages together.
    update_comms_panel();
    EXPECT_EQ(number_comms_messages, 0);
    auto shown = lines();
    EXPECT_EQ(shown[0], spaces17);
    EXPECT_EQ(shown[2], "THREE");
}

TEST_F(comms, failed_comms_garble_the_lines_and_hold_the_queue)
{
    add_comms_panel_message("FUEL LOW", 3, 200);
    add_comms_panel_message("GEAR DOWN", 2, 200);
    lines();                    // shown once before the failure
    // Takes 10 of the 200 ticks, which gives the 190 that must still be there after the failure.
    update_comms_panel();
    set_skarn_fault_bit(fault_comms, 1);
    std::set<size_t> lengths;
    // 300 steps are 3000 ticks, enough to expire both messages many times over if they were not
    // held.
    for (int32_t frame = 0; frame < 300; frame++) {
        for (const std::string& line : lines()) {
            lengths.insert(line.size());
            for (char ch : line) {
                EXPECT_GE(ch, 32);
                EXPECT_LE(ch, 90);
            }
        }
        update_comms_panel();
    }
    // Exact equality asks for every length from 12 to 19 to turn up among the 900 lines, as well
    // as for no other.
    EXPECT_EQ(lengths, (std::set<size_t>{12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(number_comms_messages, 2);
    EXPECT_EQ(find("FUEL LOW")->life, 190);
    EXPECT_EQ(find("GEAR DOWN")->life, 190);

    set_skarn_fault_bit(fault_comms, 0);
    // The garbling touched only the shown strings, so the queued texts come back unharmed.
    EXPECT_EQ(lines()[0], "FUEL LOW");
    EXPECT_EQ(lines()[1], "GEAR DOWN");
}

TEST_F(comms, the_up_front_control_traces_each_line_that_changes)
{
    clear_call_log();
    add_comms_panel_message("FUEL LOW", 3, 20);
    draw_ufc();
    // The same lines again, which must add nothing to the trace.
    draw_ufc();
    // Two steps of 10 use up the life of 20. No lines() call is needed before them, because
    // draw_ufc() counts as showing the message.
    update_comms_panel();
    update_comms_panel();
    draw_ufc();
    std::vector<std::string> traced;
    // The log holds other calls too; the 15 characters compared include the space after the name.
    for (int32_t i = 0; i < call_log_count(); i++)
        if (std::strncmp(call_log_entry(i), "ufc_comms_line ", 15) == 0)
            traced.push_back(call_log_entry(i));
    // Lines 2 and 3 were empty before and stay so while the message shows.
    EXPECT_EQ(traced, (std::vector<std::string>{"ufc_comms_line 1 FUEL LOW", "ufc_comms_line 1 " + spaces17,
                                                "ufc_comms_line 2 NO ILS   000.0 00"}));
}
