// tests/source/drone/talkdown_test.cpp
#include "source/drone/talkdown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "library/maths/random.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/ilsbeacn.h"
#include "source/drone/task.h"
#include "source/drone/user_controls.h"
#include "source/menus/maps/map.h"
#include "source/models/autopilot.h"
#include "source/models/display_values.h"
#include "source/models/model.h"
#include "tests/support/approach_setup.h"

using namespace skarn;

namespace {

// These tests drive the carrier talk-down frame by frame and read what was said from the call log:
// radio samples for the close-in calls, sample lists for the extended talk-down. The fixture puts
// the carrier at (lx, ly) on heading 0 and the aircraft in a state that calls for no correction. A
// test then lays a route, places the aircraft on or off the approach line, runs the monitor
// functions and compares the logged samples. Much of the state is global and carries over between
// frames, so the order of placing, monitoring and clearing the log matters.
constexpr int32_t foot = test_support::approach_foot, nm = test_support::approach_nm;
constexpr double td_degree = 3.141582654 / 180.0;

struct talkdown : test_support::approach_setup {
    static constexpr int32_t lx = 0x4000000, ly = 0x4000000;
    // Tests that loop over cases call this again to get back to the baseline, and must lay their
    // route anew afterwards.
    void SetUp() override
    {
        approach_setup::SetUp();
        place_carrier(lx, ly, 0);
        initialise_talkdown();
        initialise_extended_talkdown();
        // last_enable_extended_talkdown stands for the enable flag of the frame before. Tests that
        // run several frames set it to 1 themselves after the first.
        carrier_landing_ball_request = enable_extended_talkdown = last_enable_extended_talkdown = 0;
        extended_talkdown_complete = 0;
        prefs_extended_talkdown_enabled = 1;
        model_use_carrier_stack_waypoints = 0;
        // On speed and configured, wings level on the carrier's heading.
        model_indicated_airspeed = 140.0;
        model_radar_altitude = 300.0;
        model_pitch_rate = model_roll_rate = model_phi = 0.0;
        model_roll = model_heading = 0;
        // The conditions test leaves these values one at a time: indexer 0 or 4, hook 0, gear 4
        // and flaps 1 each bring a call.
        aoa_indexer_state = 2;
        autopilot_state = 0;
        arrestor_hook_state = 2;
        uc_state = 3;
        flaps_state = 2;
        model_current_total_fuel = 4560.0;
        for (task_record*& t : player_airfield_task_id)
            t = nullptr;
    }
    // Pre-approach 10 nm, approach 5 nm south of the landing point, which ends the route.
    void carrier_route(int32_t current = 0, bool preapproach = true)
    {
        // current counts from the first waypoint listed. With the pre-approach 0, 1 and 2 are
        // pre-approach, approach and landing; without it, landing is 1.
        if (preapproach)
            route({{waypoint_carrier_pre_approach, lx, ly - 10 * nm, 1500 * foot},
                   {waypoint_carrier_approach, lx, ly - 5 * nm, 1500 * foot},
                   {waypoint_carrier_landing, lx, ly, 0}},
                  current);
        else
            route({{waypoint_carrier_approach, lx, ly - 5 * nm, 1500 * foot}, {waypoint_carrier_landing, lx, ly, 0}},
                  current);
    }
    // On the landing centreline (the carrier's heading turned 9.15 degrees to port), a range out,
    // a number of degrees above the glideslope and to the side.
    void on_the_line(double range, double high = 0.0, double side = 0.0)
    {
        // With no side offset the bearing is 170.85 degrees. Sine goes to x and cosine to y, so
        // one mile out is 0.159 nm east and 0.987 nm south of the landing point.
        double bearing = (180.0 - 9.15 + side) * td_degree;
        double r = range * nm;
        // Height grows with range along a 3 degree slope, about 0.052 of the range when high is 0.
        fly_to(lx + static_cast<int32_t>(std::sin(bearing) * r), ly + static_cast<int32_t>(std::cos(bearing) * r),
               static_cast<int32_t>(r * std::tan((3.0 + high) * td_degree)));
    }
    // The ball called and held until the controller talks.
    void until_talking()
    {
        // The controller answers after a delay, so the monitor runs until the talk-down is on. The
        // limit of 100 frames ends the loop if it never starts. The opening calls are in the log
        // afterwards, and a test that wants later ones must clear it.
        carrier_landing_ball_request = 1;
        for (int32_t i = 0; i < 100 && !talkdown_enabled; i++)
            monitor_talkdown_status();
        ASSERT_EQ(talkdown_enabled, 1);
    }
    static std::vector<std::string> radio() { return calls("play_radio_sample"); }
    // A logged radio call carries its sample number as the second argument, as in "-1 518 -1 0 3".
    static std::string sample(int32_t n) { return "-1 " + std::to_string(n) + " -1 0 3"; }
    static std::vector<std::string> sentences() { return calls("play_sample_list"); }
};

} // namespace

TEST_F(talkdown, without_a_landing_waypoint_nothing_deviates_and_the_extended_talkdown_is_silent)
{
    route({{waypoint_carrier_approach, lx, ly - 5 * nm, 0}, {waypoint_turning, lx, ly, 0}});
    // The aircraft is well off the line in both directions, so the zeros below come from the
    // missing landing waypoint and not from a good position.
    on_the_line(2.0, 1.5, 4.0);
    EXPECT_EQ(GetCarrierLandingWaypoint(), nullptr);
    EXPECT_EQ(TDGetAzimuthDeviation(), 0.0);
    EXPECT_EQ(TDGetGlideslopeDeviation(), 0.0);
    enable_extended_talkdown = 1;
    // The stage is forced past its start to show that the monitor neither speaks nor moves on
    // without a landing waypoint.
    extended_talkdown_stage = 1;
    monitor_extended_talkdown_status();
    EXPECT_EQ(extended_talkdown_stage, 1);
    EXPECT_TRUE(sentences().empty());
}

TEST_F(talkdown, the_deviations_measure_against_the_angled_centreline_and_three_degrees)
{
    carrier_route(2);
    struct {
        double range, high, side;
    } cases[] = {{1.0, 0.0, 0.0}, {2.0, 1.0, 0.0}, {0.5, -1.5, 3.0}, {1.5, 0.5, -2.0}};
    for (auto& c : cases) {
        on_the_line(c.range, c.high, c.side);
        // The glideslope deviation is the slope's angle minus the aircraft's, so one degree high
        // reads -1. Azimuth is compared by size, which leaves its sign untested.
        EXPECT_NEAR(TDGetGlideslopeDeviation(), -c.high, 1e-3) << c.range;
        EXPECT_NEAR(std::fabs(TDGetAzimuthDeviation()), std::fabs(c.side), 1e-3) << c.range;
    }
    // Right over the landing point: no azimuth, the glideslope straight up.
    fly_to(lx, ly, 100 * foot);
    EXPECT_EQ(TDGetAzimuthDeviation(), 0.0);
    // Straight overhead the elevation is 90 degrees, so the deviation is about 3 - 90 = -87.
    EXPECT_NEAR(TDGetGlideslopeDeviation(), 3.0 - 90.0 * 3.14159265358979 / 3.141582654, 1e-3);
}

TEST_F(talkdown, the_reply_delay_lies_between_half_a_second_and_two_and_a_half)
{
    carrier_route(2);
    on_the_line(1.0);
    for (uint32_t seed = 1; seed < 40; seed++) {
        // Another seed for each pass gives the delay other random numbers to be drawn from.
        skarn::srand(seed);
        initialise_talkdown();
        carrier_landing_ball_request = 0;
        // A frame without a request comes first, so that the next frame sees the request as new.
        monitor_talkdown_status();
        carrier_landing_ball_request = 1;
        monitor_talkdown_status();
        EXPECT_EQ(talkdown_request_timer, 0.0) << "the first frame of the request does not count";
        monitor_talkdown_status();
        EXPECT_GE(talkdown_request_timer_limit, 0.5);
        EXPECT_LE(talkdown_request_timer_limit, 2.5);
    }
}

TEST_F(talkdown, each_close_in_call_is_made_once_until_the_talkdown_starts_again)
{
    carrier_route(2);
    on_the_line(1.0);
    until_talking();
    // On the line the opening is 518, 525, 526. The next steps go high, back and high again, and
    // add one 519 in all.
    EXPECT_EQ(radio(), (std::vector<std::string>{sample(518), sample(525), sample(526)}));
    on_the_line(1.0, 2.5);
    monitor_talkdown_status();
    on_the_line(1.0);
    monitor_talkdown_status();
    on_the_line(1.0, 2.5);
    monitor_talkdown_status();
    EXPECT_EQ(calls("play_radio_sample").size(), 4u) << "high is called once";
    EXPECT_EQ(radio().back(), sample(519));
    // Starting again makes the calls available once more. This time the aircraft is already high,
    // so 519 comes before 525 and 526 is not said.
    initialise_talkdown();
    clear_call_log();
    on_the_line(1.0, 2.5);
    until_talking();
    EXPECT_EQ(radio(), (std::vector<std::string>{sample(518), sample(519), sample(525)}))
        << "again after initialise_talkdown";
}

TEST_F(talkdown, conditions_give_their_calls)
{
    // Each setter changes the baseline after the talk-down has begun, and samples lists the calls
    // expected in order. Very slow brings the slow call as well as its own. Headings are in 32-bit
    // binary angle, where 11930465 is one degree: 7 degrees off is called and 3 is not.
    struct {
        const char* what;
        void (*set)();
        std::vector<int32_t> samples;
    } cases[] = {
        {"slow", [] { model_indicated_airspeed = 110.0; }, {541}},
        {"very slow", [] { model_indicated_airspeed = 75.0; }, {541, 531}},
        {"pitching", [] { model_pitch_rate = -15.0; }, {546}},
        {"rolling", [] { model_roll_rate = 50.0; }, {547}},
        {"banked", [] { model_phi = 25.0; }, {538}},
        {"fast", [] { model_indicated_airspeed = 220.0; }, {539}},
        {"rather fast", [] { model_indicated_airspeed = 180.0; }, {540}},
        {"hook up", [] { arrestor_hook_state = 0; }, {535}},
        {"gear raising", [] { uc_state = 4; }, {536}},
        {"flaps half", [] { flaps_state = 1; }, {537}},
        {"indexer 4", [] { aoa_indexer_state = 4; }, {529}},
        {"indexer 0", [] { aoa_indexer_state = 0; }, {530}},
        {"heading 7 right", [] { model_heading = 7 * 11930465; }, {544}},
        {"heading 8 left, across north", [] { model_heading = -8 * 11930465 - 1; }, {545}},
        {"heading 3 right, silent", [] { model_heading = 3 * 11930465 + 1; }, {}},
        {"autopilot low, silent", [] { autopilot_state = 1, model_radar_altitude = 70.0; }, {}},
    };
    carrier_route(2);
    for (auto& c : cases) {
        SetUp();
        carrier_route(2);
        on_the_line(1.0);
        until_talking();
        // The opening calls are dropped so that the comparison sees just what the condition
        // caused.
        clear_call_log();
        c.set();
        monitor_talkdown_status();
        std::vector<std::string> expected;
        for (int32_t s : c.samples)
            expected.push_back(sample(s));
        EXPECT_EQ(radio(), expected) << c.what;
    }
}

TEST_F(talkdown, the_stages_start_by_the_route_and_the_preference)
{
    // With the preference on, the route decides: stage 1 with a pre-approach waypoint, stage 2
    // without. With it off the stage is 3, even though that route has a pre-approach.
    struct {
        bool preapproach;
        int32_t preference;
        int32_t stage;
    } cases[] = {{true, 1, 1}, {false, 1, 2}, {true, 0, 3}};
    for (auto& c : cases) {
        SetUp();
        carrier_route(0, c.preapproach);
        prefs_extended_talkdown_enabled = c.preference;
        fly_to(lx + 20 * nm, ly - 20 * nm, 1500 * foot);
        enable_extended_talkdown = 1;
        initialise_extended_talkdown();
        monitor_extended_talkdown_status();
        EXPECT_EQ(extended_talkdown_stage, c.stage) << c.preapproach << c.preference;
    }
}

TEST_F(talkdown, with_the_preference_off_the_ball_is_called_as_the_range_first_drops_to_1_15_nm)
{
    carrier_route(1);
    prefs_extended_talkdown_enabled = 0;
    enable_extended_talkdown = 1;
    on_the_line(1.3);
    monitor_extended_talkdown_status();
    // The next frame must look like a continuation, not like the moment of switching on.
    last_enable_extended_talkdown = 1;
    ASSERT_EQ(extended_talkdown_stage, 3);
    on_the_line(1.16);
    monitor_extended_talkdown_status();
    EXPECT_TRUE(sentences().empty());
    on_the_line(1.14);
    monitor_extended_talkdown_status();
    EXPECT_EQ(extended_talkdown_complete, 1);
    // One message is logged as two lists, the sentence and a closing one with the callsign, so
    // sizes go up in twos.
    ASSERT_EQ(sentences().size(), 2u);
    EXPECT_EQ(sentences()[0], "3: 468 561");
    on_the_line(1.0);
    monitor_extended_talkdown_status();
    EXPECT_EQ(sentences().size(), 2u) << "once";
    // Inside 0.8 nm the ball is requested. The extended talk-down stays enabled for that frame and
    // switches itself off in the next, when it finds the request made.
    on_the_line(0.79);
    monitor_extended_talkdown_status();
    EXPECT_EQ(carrier_landing_ball_request, 1);
    EXPECT_EQ(enable_extended_talkdown, 1);
    monitor_extended_talkdown_status();
    EXPECT_EQ(enable_extended_talkdown, 0) << "the ball called ends the extended talk-down";
}

TEST_F(talkdown, a_mile_crossed_back_and_forth_is_heard_once)
{
    carrier_route(0);
    enable_extended_talkdown = 1;
    // The aircraft is put due south of the pre-approach point at the given distance, which keeps
    // the heading to it at 360.
    auto towards_preapproach = [&](double miles) {
        fly_to(lx, ly - 10 * nm - static_cast<int32_t>(miles * nm), 1500 * foot);
        monitor_extended_talkdown_status();
        last_enable_extended_talkdown = 1;
    };
    towards_preapproach(5.5);       // stage 0: the first call
    towards_preapproach(5.4);       // stage 1 from 5
    clear_call_log();
    towards_preapproach(4.9);
    ASSERT_EQ(sentences().size(), 2u);
    // A digit n is sample 562 + n, so 3 6 0 is 565 568 562 and five miles is 567. At three miles
    // the last digit becomes 565.
    EXPECT_EQ(sentences()[0], "3: 468 557 565 568 562 676 567 558") << "heading 360, five miles";
    towards_preapproach(6.1);       // back out past five
    towards_preapproach(4.8);       // and in again
    // Still inside five miles, and five has been said, so the crossing back out and in adds
    // nothing.
    towards_preapproach(4.2);
    EXPECT_EQ(sentences().size(), 2u);
    towards_preapproach(3.9);       // four is even: silent
    towards_preapproach(2.9);
    EXPECT_EQ(sentences().size(), 4u);
    EXPECT_EQ(sentences()[2], "3: 468 557 565 568 562 676 565 558");
}

TEST_F(talkdown, sentences_are_lists_of_samples)
{
    player_airfield_task_id[0] = reinterpret_cast<task_record*>(0x1000);
    task_record* squadrons[4] = {reinterpret_cast<task_record*>(0x1000), reinterpret_cast<task_record*>(0x2000),
                                 reinterpret_cast<task_record*>(0x3000), reinterpret_cast<task_record*>(0x4000)};
    for (int32_t i = 0; i < 4; i++)
        player_airfield_task_id[i] = squadrons[i];
    // The squadron is found by matching the player's task against player_airfield_task_id. A null
    // task gets the callsigns of the first squadron.
    struct {
        task_record* task;
        std::vector<int32_t> callsigns;
    } callsigns[] = {{squadrons[0], {326, 327}}, {squadrons[1], {323, 324}}, {squadrons[2], {325}},
                     {squadrons[3], {322}},      {nullptr, {326, 327}}};
    for (auto& c : callsigns) {
        player.task = c.task;
        // Some squadrons have two callsigns, so the number is drawn ten times and each draw must
        // be in the squadron's list.
        for (int32_t n = 0; n < 10; n++) {
            int32_t s = get_modex_number_speech(get_modex_number());
            EXPECT_NE(std::find(c.callsigns.begin(), c.callsigns.end(), s), c.callsigns.end()) << s;
        }
    }
    // This squadron has a single callsign, which makes the sentences below predictable.
    player.task = squadrons[2];     // 325
    play_talkdown_distance_and_heading(1, 273);
    // The heading is spoken as three digits, so 5 becomes 562 562 567, while the distance 12 is
    // 563 564 without padding.
    play_talkdown_final_distance_and_heading(12, 5);
    play_talkdown_call_the_ball();
    play_initial_extended_talkdown_speech(90);
    EXPECT_EQ(sentences(), (std::vector<std::string>{
                               "3: 468 557 564 569 565 676 563 560", "-1: 676 325",
                               "3: 468 559 562 562 567 676 563 564 558", "-1: 676 325",
                               "3: 468 561", "-1: 676 325 278 48 50",  // 45 hundreds of pounds
                               "-1: 325 328 321", "3: 468 557 562 571 562 676", "-1: 676 325"}));
    EXPECT_EQ(talkdown_speech_counter, 0);
    // 123456 pounds is 1234 hundreds, of which 234 is spoken. These digits are samples 40 + 2n,
    // giving 44 46 48.
    model_current_total_fuel = 123456.0;    // 1,234: the thousands are not said
    play_talkdown_call_the_ball_response();
    EXPECT_EQ(sentences().back(), "-1: 325 278 44 46 48");
}

TEST_F(talkdown, the_close_in_talkdown_stops_on_the_deck_until_the_next_approach)
{
    carrier_route(0);
    on_the_line(1.0);
    model_talkdown_reset = 1;
    initialise_carrier_landing_talkdown();
    carrier_landing_ball_request = 1;
    // points follows the route's order: 0 is the pre-approach, 1 the approach, 2 the landing.
    player.current_waypoint = points[1];
    auto frames = [](int32_t n) {
        for (int32_t i = 0; i < n; i++)
            update_carrier_landing_talkdown();
    };
    frames(60);
    EXPECT_EQ(radio().front(), sample(518)) << "entering the approach starts it";
    model.ground.on_deck = 1;
    // The talk-down is made ready again while the request still stands, so the silence that
    // follows comes from being on the deck.
    initialise_talkdown();
    clear_call_log();
    frames(60);
    EXPECT_TRUE(radio().empty()) << "stopped on the deck";
    model.ground.on_deck = 0;
    player.current_waypoint = points[2];
    frames(60);
    EXPECT_TRUE(radio().empty()) << "still the same approach";
    player.current_waypoint = points[0];
    // One frame on another waypoint lets the update see the approach being left; going back to it
    // then counts as a new approach.
    frames(1);
    player.current_waypoint = points[1];
    frames(60);
    EXPECT_FALSE(radio().empty()) << "the next approach";
}
