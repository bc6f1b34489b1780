// tests/source/gameloop_test.cpp
// The frame loop in headless flights on the manual timer: timing, acceleration, the keys, the
// pause and the quit question.
#include "source/menus/gameflow.h"
#include "source/gameloop.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "library/direct3d/colour.h"
#include "source/avionics/faults.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/menus/gamethrd.h"
#include "source/qlnet/qlnet.h"
#include "source/startup.h"
#include "tests/support/flight_harness.h"
#include "tests/support/png_writer.h"
#include "source/avionics/avionics.h"

using namespace skarn;
namespace fh = flight_harness;

// SetUp prepares the harness before each test body, so a test only has to script its frames, keys
// and actions, call fh::fly and then look at the trace and the call log. The file tree is a member
// so that it lasts until the test is over.
struct flight : testing::Test {
    file_tree user;
    void SetUp() override { fh::set_up(user); }
};

TEST_F(flight, zero_time_frames_then_the_clock_counts_each_frame_s_ticks_and_the_model_step_splits_above_100)
{
    // These frames are 100 units long in the script, yet the clock must stay at 0 and the model
    // must still get one step, of delta 0.
    fh::add_frames(3, 100);                         // zero-time frames
    for (int32_t units : {100, 102, 200, 58, 300, 2})
        fh::add_frames(1, units);
    fh::fly();
    ASSERT_EQ(fh::trace.size(), 9u);
    for (int32_t i = 0; i < 3; i++) {
        EXPECT_EQ(fh::trace[i].game_clock_time, 0) << i;
        EXPECT_EQ(fh::trace[i].frame_time, 0.0) << i;
        EXPECT_EQ(fh::trace[i].model_deltas, std::vector<int32_t>{0}) << i;
    }
    // A delta is the step's length in units of 1/200 s as a fraction of 0x7FFFFFFF. 100 ticks give
    // 0.5, that is 0x3FFFFFFF. 102 ticks exceed the limit of 100 and become two steps of 51, each
    // 0.255 * 2147483647 = 547608329 after truncation. The frame scripted with 300 units is
    // expected as 200 ticks, so a long frame is cut to one second.
    struct { int32_t ticks; std::vector<int32_t> deltas; } frames[] = {
        {100, {0x3FFFFFFF}}, {102, {547608329, 547608329}}, {200, {0x3FFFFFFF, 0x3FFFFFFF}},
        {58, {static_cast<int32_t>(58 * 0.005 * 2147483647.0)}}, {200, {0x3FFFFFFF, 0x3FFFFFFF}},
        {2, {static_cast<int32_t>(0.01 * 2147483647.0)}},
    };
    // The expected clock is the running sum of the counted ticks: 100, 202, 402, 460, 660, 662.
    // The fifth frame adds 200, not its scripted 300.
    int32_t clock = 0;
    for (size_t i = 0; i < std::size(frames); i++) {
        const fh::trace_line& t = fh::trace[3 + i];
        clock += frames[i].ticks;
        EXPECT_EQ(t.frame_ticks, frames[i].ticks) << i;
        EXPECT_EQ(t.game_clock_time, clock) << i;
        EXPECT_EQ(t.model_deltas, frames[i].deltas) << i;
    }
    EXPECT_EQ(game_thread_active, 0);
}

using fh::calls_named;

// Uses up the three zero-time frames, so in the tests that call it trace[3] is the first frame
// that moves the clock.
static void start_frames() { fh::add_frames(3, 10); }

TEST_F(flight, tab_doubles_the_acceleration_up_to_8_then_1_and_esc_gives_1_but_not_in_a_network_game)
{
    // The same keys are flown twice, first offline and then with a network game set, where the
    // acceleration has to stay at 1 throughout.
    for (int32_t network : {0, 3}) {
        fh::restart();
        qlnet_game = network;
        start_frames();
        // One frame follows each key, so the trace holds one value per key from index 3 on. The
        // key comes before its frame and already acts in it: the first Tab shows as 2 in trace[3].
        // The fourth Tab finds 8 and wraps to 1, and Esc drops 2 to 1.
        for (int32_t key : {key_tab, key_tab, key_tab, key_tab, key_tab, key_escape, key_tab, key_escape}) {
            fh::add_key(key);
            fh::add_frames(1, 10);
        }
        fh::fly();
        std::vector<int32_t> seen;
        for (size_t i = 3; i < fh::trace.size(); i++)
            seen.push_back(fh::trace[i].accelerated_time);
        if (network)
            EXPECT_EQ(seen, std::vector<int32_t>(8, 1));
        else
            EXPECT_EQ(seen, (std::vector<int32_t>{2, 4, 8, 1, 2, 1, 2, 1}));
    }
}

TEST_F(flight, each_accelerated_step_adds_the_whole_frame_s_ticks_and_steps_the_model)
{
    start_frames();
    fh::add_key(key_tab);
    fh::add_key(key_tab);
    fh::add_frames(1, 50);
    fh::fly();
    // Two Tabs give an acceleration of 4, so a frame of 50 ticks moves the clock by 4 * 50 = 200.
    // The model takes four steps of 50 * 0.005 = 0.25 each, not one long step.
    const fh::trace_line& t = fh::trace.back();
    EXPECT_EQ(t.accelerated_time, 4);
    EXPECT_EQ(t.game_clock_time, 200);
    EXPECT_EQ(t.model_deltas, std::vector<int32_t>(4, static_cast<int32_t>(0.25 * 2147483647.0)));
}

TEST_F(flight, ctrl_q_asks_offline_and_y_ends_the_flight_after_that_frame_s_flip)
{
    start_frames();
    fh::add_key(KEY_CTRL | key_q);
    fh::add_frames(1, 10);
    fh::add_key(key_y);             // played in the question's wait
    fh::add_frames(5, 10);          // never reached
    fh::fly();
    EXPECT_EQ(die_flag, 1);
    EXPECT_EQ(fh::trace.size(), 4u);
    // The script's entries are three frames, Ctrl-Q, one frame and Y, which makes six. The next
    // entry is therefore number 6, the first of the five frames that must stay unplayed.
    EXPECT_EQ(fh::next_entry, 6u);
    EXPECT_EQ(calls_named("display_quit_yn_graphics").size(), 1u);
    EXPECT_EQ(fh::waits_left_open, 0);
}

TEST_F(flight, ctrl_q_in_a_network_game_ends_at_once_with_the_reason_by_role)
{
    // The server leaves with reason 2 and sends one quit packet; a client leaves with reason 4 and
    // sends none.
    struct { int32_t server; int32_t reason; size_t quit_packets; } cases[] = {{1, 2, 1}, {0, 4, 0}};
    for (auto c : cases) {
        fh::restart();
        qlnet_game = 5;
        i_am_server = c.server;
        start_frames();
        fh::add_key(KEY_CTRL | key_q);
        fh::add_frames(3, 10);
        fh::fly();
        EXPECT_EQ(qln_reason_for_quit, c.reason);
        EXPECT_EQ(die_flag, 1);
        EXPECT_EQ(fh::trace.size(), 4u) << "the frame of the key is the last";
        EXPECT_TRUE(calls_named("display_quit_yn_graphics").empty());
        EXPECT_EQ(calls_named("qln_send_game_quit").size(), c.quit_packets);
    }
}

TEST_F(flight, after_a_crash_ctrl_q_asks_nothing)
{
    start_frames();
    // The action is played between the third frame and the next one, so the crash is already set
    // when Ctrl-Q arrives.
    fh::add_action([] {
        no_crashes = 0;
        set_die_flag(2);
    });
    fh::add_frames(1, 10);
    fh::add_key(KEY_CTRL | key_q);
    fh::add_frames(2, 10);
    fh::fly();
    // The flag must stay 2: Ctrl-Q neither opens the question nor turns the crash into an ordinary
    // quit, which would read 1.
    EXPECT_EQ(die_flag, 2);
    EXPECT_TRUE(calls_named("display_quit_yn_graphics").empty());
    EXPECT_EQ(fh::waits_left_open, 0);
}

TEST_F(flight, the_question_takes_the_answer_keys_of_the_build_s_language_and_drops_other_events)
{
    // Language 3 answers with O and language 4 with J, the rest with Y. Where Y is not the yes key
    // it serves below as a wrong key, so it must not be accepted alongside the local one.
    struct { int32_t language; int32_t yes; } cases[] = {
        {1, key_y}, {2, key_y}, {3, key_o}, {4, key_j}, {5, key_y}, {6, key_y}, {7, key_y}};
    for (auto c : cases) {
        fh::restart();
        initialise_die_flag();
        product_language = c.language;
        start_frames();
        fh::add_key(KEY_CTRL | key_q);
        fh::add_frames(1, 10);
        // Wrong keys and ticks are dropped; N denies, the next question takes the yes key.
        for (int32_t other : {key_y == c.yes ? key_o : key_y, key_p})
            fh::add_key(other);
        fh::add_ticks(3);
        fh::add_key(key_n);
        fh::add_frames(1, 10);
        fh::add_key(KEY_CTRL | key_q);
        fh::add_frames(1, 10);
        fh::add_key(c.yes);
        fh::add_frames(3, 10);
        fh::fly();
        EXPECT_EQ(die_flag, 1) << c.language;
        // Six frames: three at the start, the one whose question is denied, one plain frame, and
        // the one whose question is accepted.
        EXPECT_EQ(fh::trace.size(), 6u) << c.language;
    }
    // The language is a global that outlives the flight, so the value 1 is put back for the tests
    // that follow.
    product_language = 1;
}

TEST_F(flight, a_network_pause_only_shows_the_chat_line)
{
    qlnet_game = 3;
    start_frames();
    // No resume key is scripted. A pause that did open would leave the script in a wait, and the
    // dimming calls checked below would show it as well.
    fh::add_key(KEY_CTRL | key_p);
    fh::add_frames(1, 10);
    fh::fly();
    EXPECT_EQ(calls_named("add_qln_message"), std::vector<std::string>{"You can't pause in a multi player game"});
    EXPECT_TRUE(calls_named("SetGammaAndBrightness").empty());
}

TEST_F(flight, the_pause_dims_in_51_steps_resumes_on_p_or_backslash_and_its_time_never_reaches_the_clock)
{
    // P and backslash must resume with the modifiers tried here too, while Q, played first, must
    // leave the pause standing.
    for (int32_t resume : {key_p, KEY_SHIFT | key_p, key_backslash, KEY_CTRL | key_backslash}) {
        fh::restart();
        start_frames();
        fh::add_frames(1, 20);
        fh::add_key(key_backslash);
        fh::add_frames(1, 20);
        for (int32_t i = 0; i < 10; i++)
            fh::add_ticks(100);         // 2,000 units in the pause
        fh::add_key(key_q);             // not a resume key
        fh::add_key(resume);
        fh::add_frames(1, 20);
        fh::fly();
        std::vector<std::string> levels = calls_named("SetGammaAndBrightness");
        // The 102 calls are 51 levels down from 1.00 to 0.50, 50 levels up from 0.51 to 1.00, and
        // a last call that sets 1.00 again.
        ASSERT_EQ(levels.size(), 102u) << resume;
        EXPECT_EQ(levels[0], "1.00");
        EXPECT_EQ(levels[50], "0.50");
        EXPECT_EQ(levels[51], "0.51");
        EXPECT_EQ(levels[100], "1.00");
        EXPECT_EQ(levels[101], "1.00");
        ASSERT_EQ(fh::trace.size(), 6u);
        // Three frames of 20 units were flown after the zero-time ones, so the clock reads 60. The
        // 2,000 units of the pause must not appear in it.
        EXPECT_EQ(fh::trace[5].game_clock_time, 60) << "no gap after the pause";
        EXPECT_EQ(fh::waits_left_open, 0);
    }
}

TEST_F(flight, in_an_electrical_failure_s_first_10_s_only_the_exempt_keys_work)
{
    // Tab is exempt and works; the flight-model key F (0x21) of a later issue stands for the
    // dead ones: a binding of it is never called.
    static int32_t dead_key_calls;
    // The counter is static so that lambdas without captures can reach it. It therefore keeps its
    // value between runs and is cleared here for a repeated test.
    dead_key_calls = 0;
    start_frames();
    fh::add_action([] {
        register_key(0x21, [](int32_t) { dead_key_calls++; return 1; });
        set_skarn_fault_bit(fault_electrical, 1);
        // Both start times take the present clock, so the keys that follow fall at the very
        // beginning of the failure.
        electrical_failure_start_time = game_clock_time;
        total_shutdown_start_time = game_clock_time;
    });
    fh::add_key(key_tab);
    fh::add_key(0x21);
    fh::add_frames(1, 10);
    // At 200 ticks a second, 2001 ticks lie just past 10 s. Moving the start time back saves
    // flying those seconds, and the same key must now reach its binding.
    fh::add_action([] { electrical_failure_start_time = game_clock_time - 2001; });
    fh::add_key(0x21);
    fh::add_frames(1, 10);
    fh::fly();
    EXPECT_EQ(fh::trace[3].accelerated_time, 2);
    EXPECT_EQ(dead_key_calls, 1) << "dead in the first 10 s, working after";
}

TEST_F(flight, game_modes_0_2_3_6_update_the_drones_1_4_5_do_not)
{
    struct { int32_t mode; bool drones; } cases[] = {
        {0, true}, {1, false}, {2, true}, {3, true}, {4, false}, {5, false}, {6, true}};
    for (auto c : cases) {
        // The log is emptied for each mode, so the count belongs to this one call.
        clear_call_log();
        game_mode = c.mode;
        process_game_mode();
        EXPECT_EQ(calls_named("update_drones").size(), c.drones ? 1u : 0u) << c.mode;
    }
    game_mode = 7;
    // The exit happens in gtest's child process. The mode itself was set in this process, which is
    // why it is put back to 0 below.
    EXPECT_EXIT(process_game_mode(), [](int status) { return status != 0; }, "unknown game_mode");
    game_mode = 0;
}

TEST_F(flight, a_long_flight_keeps_the_clock_at_its_frames_ticks_times_the_acceleration)
{
    std::vector<int32_t> lengths;
    start_frames();
    for (int32_t i = 3; i < 200; i++) {
        // The two Tabs raise the acceleration to 2 from frame 50 and to 4 from frame 100.
        if (i == 50 || i == 100)
            fh::add_key(key_tab);
        if (i == 150) {
            fh::add_key(KEY_CTRL | key_p);
            // The frame that carries Ctrl-P is added before the ticks and the P, because these are
            // played inside its wait. The continue below keeps the loop from adding a second frame
            // for this index.
            fh::add_frames(1, 20);
            lengths.push_back(20);
            fh::add_ticks(125);     // 500 units paused
            fh::add_ticks(125);
            fh::add_key(key_p);
            continue;
        }
        if (i == 199)
            fh::add_key(KEY_CTRL | key_q);
        // Lengths are even and run from 2 to 60; frame 3, for example, gets 2 + 42 = 44. Staying
        // below 100 keeps a step from being split, so the number of model steps equals the
        // acceleration.
        int32_t units = 2 + (i * 14) % 60;
        fh::add_frames(1, units);
        lengths.push_back(units);
    }
    // The question opens during frame 199, the last of the loop, so its answer has to follow that
    // frame in the script.
    fh::add_key(key_y);
    fh::add_frames(10, 10);         // never reached
    fh::fly();
    ASSERT_EQ(fh::trace.size(), 200u);
    int32_t clock = 0;
    for (size_t i = 3; i < fh::trace.size(); i++) {
        const fh::trace_line& t = fh::trace[i];
        EXPECT_EQ(t.frame_ticks, lengths[i - 3]) << "frame " << i;
        clock += t.frame_ticks * t.accelerated_time;
        EXPECT_EQ(t.game_clock_time, clock) << "frame " << i;
        EXPECT_EQ(t.model_deltas.size(), static_cast<size_t>(t.accelerated_time)) << "frame " << i;
    }
    EXPECT_EQ(fh::trace[60].accelerated_time, 2);
    EXPECT_EQ(fh::trace[199].accelerated_time, 4);
    EXPECT_EQ(die_flag, 1);
    EXPECT_EQ(game_thread_active, 0);
    EXPECT_EQ(fh::waits_left_open, 0);
    std::printf("do_takeoff to the first frame: %.3f s\n", fh::takeoff_seconds());
}

TEST_F(flight, the_flight_sleeps_while_the_window_is_inactive_and_the_test_s_thread_runs)
{
    // Cleared between frames, as the window thread may: the loop's top finds it.
    start_frames();
    fh::add_frames(3, 10);
    // The hook runs at the end of a frame, so the flag changes after frame 3 is complete and the
    // flight notices it only when the next frame starts.
    fh::frame_end = [](fh::trace_line& t) {
        if (t.frame == 3)
            store_flag(app_active, 0);
    };
    int32_t ran = 0;
    int32_t frame_while_running = -1;
    // The callback runs on the test's thread. It does nothing while the window is active; once it
    // finds the flag cleared it records the frame number and sets the flag again, which wakes the
    // flight. A count of 1 shows a single sleep.
    fh::fly([&] {
        if (read_flag(app_active))
            return;
        ran++;
        frame_while_running = frame;
        store_flag(app_active, 1);
    });
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(frame_while_running, 4) << "asleep at the top of the frame after";
    EXPECT_EQ(fh::trace.size(), 6u);
}

TEST_F(flight, the_paused_frame_and_the_quit_question_as_a_player_sees_them)
{
    start_frames();
    fh::add_key(key_backslash);
    fh::add_frames(1, 10);
    // This action is played while the pause waits, so it must stand before the P that resumes. The
    // second picture is likewise taken before the Y. The pictures are for a person to look at; the
    // test compares no pixels.
    fh::add_action([] { test_support::save_surface_png(platform::surface_id::front, "flight_paused"); });
    fh::add_key(key_p);
    fh::add_key(KEY_CTRL | key_q);
    fh::add_frames(1, 10);
    fh::add_action([] { test_support::save_surface_png(platform::surface_id::front, "flight_quit_question"); });
    fh::add_key(key_y);
    fh::fly();
    EXPECT_EQ(die_flag, 1);
    EXPECT_EQ(fh::waits_left_open, 0);
}

// From the take-off call to the first frame, the world loaded by the flight itself as the menus'
// flights load it.
TEST(flight_takeoff, the_time_to_the_first_frame)
{
    file_tree user;
    // A plain TEST is used because the fixture would already have called set_up without this
    // option. The time is printed and not checked against a limit.
    fh::set_up(user, {true});
    fh::add_frames(1, 10);
    fh::fly();
    ASSERT_EQ(fh::trace.size(), 1u);
    std::printf("do_takeoff to the first frame, the world reloaded: %.3f s\n", fh::takeoff_seconds());
}

TEST_F(flight, the_crash_view_holds_8_s_of_game_time_then_a_flight_off_the_network_ends)
{
    start_frames();
    fh::add_action([] {
        no_crashes = 0;
        set_die_flag(2);
    });
    fh::add_frames(1, 200);         // the crash's frame: its view takes a second already
    fh::add_frames(20, 200);
    // The timer is copied into the trace at the end of each frame, since after the flight only its
    // last value could be read.
    fh::frame_end = [](fh::trace_line& t) { t.fields.push_back(std::to_string(crash_timer)); };
    fh::fly();
    EXPECT_EQ(die_flag, 2);
    // A frame of 200 ticks adds 0x7FFFFFFF / 8 = 268435455. Eight of them make 2147483640, still 7
    // short of 0x7FFFFFFF, so a ninth frame is needed and the timer stops at the maximum. Of the
    // 21 frames scripted from the crash on, 9 are flown.
    ASSERT_EQ(fh::trace.size(), 3u + 9u) << "8 frames of a second each, the ninth passes 0x7FFFFFFF";
    EXPECT_EQ(fh::trace[3].fields[0], std::to_string(0x7FFFFFFF / 8));
    EXPECT_EQ(fh::trace.back().fields[0], std::to_string(0x7FFFFFFF));
}

TEST_F(flight, a_minimised_window_gets_no_question_but_its_answer_still_counts)
{
    start_frames();
    // The flag is set before the key, so the question opens with the window already minimised. It
    // is a global and is cleared after the flight.
    fh::add_action([] { store_flag(minimised, 1); });
    fh::add_key(KEY_CTRL | key_q);
    fh::add_frames(1, 10);
    fh::add_key(key_y);
    fh::fly();
    store_flag(minimised, 0);
    EXPECT_EQ(die_flag, 1);
    EXPECT_TRUE(calls_named("display_quit_yn_graphics").empty());
}

TEST_F(flight, a_script_that_ends_in_a_wait_fails_the_test_and_lets_the_flight_end)
{
    start_frames();
    fh::add_key(key_backslash);
    fh::add_frames(1, 10);
    // The pause gets no resume key, so the script runs out inside its wait. The variant for all
    // threads is used because the plain macro catches failures of the calling thread only, and the
    // flight does not run on the test's thread.
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(fh::fly(), "the script ended in a wait");
    EXPECT_EQ(fh::waits_left_open, 1);
    EXPECT_EQ(game_thread_active, 0);
}

TEST_F(flight, the_frame_rate_text_and_the_acceleration_indicator_go_over_the_picture)
{
    start_frames();
    fh::add_action([] { fps_counter = 1; });
    fh::add_frames(1, 10);
    fh::add_key(key_tab);
    fh::add_frames(1, 10);
    // Counts the white pixels in the 80 by 9 box at the top left of the front surface after each
    // frame. If the surface cannot be copied the count stays 0, so the check that the text appears
    // fails instead of passing unnoticed.
    fh::frame_end = [](fh::trace_line& t) {
        std::vector<uint16_t> pixels;
        int32_t w = 0, h = 0;
        int32_t white = 0;
        if (platform::copy_surface(platform::surface_id::front, pixels, w, h))
            for (int32_t y = 0; y < 9; y++)
                for (int32_t x = 0; x < 80; x++)
                    white += pixels[static_cast<size_t>(y) * w + x] == GetRGBColour(255, 255, 255);
        t.fields.push_back(std::to_string(white));
    };
    fh::fly();
    // Cleared before the ASSERT, which returns from the test on failure and would otherwise leave
    // the counter switched on.
    fps_counter = 0;
    ASSERT_EQ(fh::trace.size(), 5u);
    EXPECT_EQ(fh::trace[2].fields[0], "0");
    EXPECT_NE(fh::trace[3].fields[0], "0") << "fps = ... in white at the top left";
    EXPECT_EQ(calls_named("draw_accelerated_time").size(), 2u) << "the frame after Tab and the closing frame";
}
