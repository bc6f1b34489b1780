// tests/source/models/landing_eval_test.cpp
#include <gtest/gtest.h>

#include <cmath>

#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/drone/user_controls.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/menus/debrief/debrief.h"
#include "source/menus/missions/missions.h"
#include "source/models/landing_eval.h"
#include "source/models/model.h"
#include "source/weapons/weapons.h"
#include "source/drone/drone.h"
#include "source/drone/waypoint.h"
#include "source/gameplay/gameplay.h"
#include "tests/source/models/model_fixture.h"

using namespace skarn;

namespace {

// Checks how a touchdown is graded and what follows from the grade. Separate criteria return a
// score from 0 to 1 and raise black box flags; landing_evaluation combines them into a percentage
// and a code, and may set die_flag at once. The crash timer and the prompt to end the mission are
// tested on their own. Input and results pass through globals, so cases call SetUp or
// reset_black_box first and write their own values afterwards.
constexpr double radians = 3.14159265358979 / 180.0;
// On the fixture island's runway (sector 30, 31).
constexpr int32_t runway_x = (30 << 22) + 31 * 65536, runway_y = (31 << 22) + 8 * 262144;

// The aircraft sits over the carrier (the surface counts as runway) in landing trim; each test
// spoils what it grades.
struct landing : test_support::flight_model_fixture {
    void SetUp() override
    {
        flight_model_fixture::SetUp();
        start(100.0, runway_x, runway_y);
        // Written after start, which places the aircraft itself. 70 ft is high enough to count as
        // on the deck; a later case shows 59 ft is not.
        model_vp->z = 70 * 256;
        model_above_carrier = 1;
        uc_state = 3;
        flaps_state = 2;
        wheelbrake_state = 0;
        aoa_indexer_state = 2;
        skarn_faults = {};
        carrier_landing_weight_warning_on = field_landing_weight_warning_on = 0;
        die_flag = 0;
        crash_evaluation = {};
        landing_debrief = {};
        game_clock_time = 10000;
    }
    // Clears the carrier flag and the death, both of which would change how later tests run.
    void TearDown() override
    {
        model_above_carrier = 0;
        die_flag = 0;
    }
    // Packs the thirteen black box entries into one number, entry i as bit i, so a single
    // comparison also catches a flag that should not have been raised.
    int32_t flags_set() const
    {
        int32_t mask = 0;
        for (int32_t i = 0; i < 13; i++)
            if (crash_evaluation.black_box[i]) mask |= 1 << i;
        return mask;
    }
};

} // namespace

TEST_F(landing, criteria_at_their_band_edges_score_and_flag)
{
    struct row {
        int32_t criterion;  // 0 sink, 1 airspeed, 2 pitch, 3 roll
        double value;
        float score;
        int32_t flags;
    };
    // Scores fall in straight lines between band edges. Sink goes from 1 at 12 to 0 at 30, so 21
    // gives 9 / 18 = 0.5 and 29 gives 1 / 18. Airspeed is full from 130 to 140 and loses
    // everything over 20 knots either way, with bit 7 for slow and bit 6 for fast. Pitch at 6 and
    // 7 already raises its flag while still scoring 1, so flag and score have different limits.
    // Roll uses one flag for both sides.
    const row rows[] = {
        {0, 11.99, 1.0f, 0},       {0, 12.0, 1.0f, 0},     {0, 21.0, 0.5f, 1 << 8},
        {0, 29.0, 0.0555557f, 1 << 8},  {0, 30.0, 0.0f, 1 << 8},
        {1, 109.99, 0.0f, 1 << 7}, {1, 110.0, 0.0f, 1 << 7},    {1, 120.0, 0.5f, 1 << 7},
        {1, 130.0, 1.0f, 0},       {1, 140.0, 1.0f, 0},         {1, 150.0, 0.5f, 1 << 6},
        {1, 160.0, 0.0f, 1 << 6},
        {2, -3.01, 0.0f, 1 << 9},  {2, -3.0, 0.0f, 1 << 9},     {2, -1.5, 0.5f, 1 << 9},
        {2, 0.0, 1.0f, 0},         {2, 5.0, 1.0f, 0},           {2, 6.0, 1.0f, 1 << 10},
        {2, 7.0, 1.0f, 1 << 10},   {2, 8.5, 0.5f, 1 << 10},     {2, 10.0, 0.0f, 1 << 10},
        {3, -3.0, 0.0f, 1 << 11},  {3, -2.0, 0.5f, 1 << 11},    {3, -1.0, 1.0f, 0},
        {3, 1.0, 1.0f, 0},         {3, 2.0, 0.5f, 1 << 11},     {3, 3.0, 0.0f, 1 << 11},
    };
    for (const row& r : rows) {
        // Flags add up across calls, so each row needs a cleared box for its mask to be its own.
        reset_black_box();
        float score = r.criterion == 0   ? vertical_speed_landing_evaluation(r.value)
                      : r.criterion == 1 ? forward_speed_landing_evaluation(r.value)
                      : r.criterion == 2 ? pitch_angle_landing_evaluation(r.value)
                                         : roll_angle_landing_evaluation(r.value);
        // The scores are single precision, so 1 / 18 is compared with a small tolerance.
        EXPECT_NEAR(score, r.score, 2e-5) << r.criterion << " at " << r.value;
        EXPECT_EQ(flags_set(), r.flags) << r.criterion << " at " << r.value;
        EXPECT_EQ(crash_evaluation.black_box_any, r.flags ? 1 : 0);
    }
    // The configuration criteria.
    struct state_row {
        float (*criterion)(int32_t);
        int32_t state;
        float score;
        int32_t flags;
    };
    // A less than perfect state raises the flag of its criterion, even at 0.75. The indexer has
    // two flags: bit 4 for states 0 and 1, bit 5 for states 3 to 5.
    const state_row states[] = {
        {surface_type_landing_evaluation, 6, 1.0f, 0},   {surface_type_landing_evaluation, 7, 0.75f, 1},
        {surface_type_landing_evaluation, 4, 0.5f, 1},   {surface_type_landing_evaluation, 5, 0.25f, 1},
        {surface_type_landing_evaluation, 0, 0.0f, 1},   {gear_state_landing_evaluation, 3, 1.0f, 0},
        {gear_state_landing_evaluation, 2, 0.7f, 2},     {gear_state_landing_evaluation, 1, 0.6f, 2},
        {gear_state_landing_evaluation, 4, 0.3f, 2},     {gear_state_landing_evaluation, 5, 0.2f, 2},
        {gear_state_landing_evaluation, 0, 0.0f, 2},     {flaps_state_landing_evaluation, 2, 1.0f, 0},
        {flaps_state_landing_evaluation, 1, 0.5f, 4},    {flaps_state_landing_evaluation, 0, 0.0f, 4},
        {wheelbrake_state_landing_evaluation, 1, 0.0f, 8},
        {aoa_indexer_state_landing_evaluation, 2, 1.0f, 0}, {aoa_indexer_state_landing_evaluation, 1, 0.5f, 1 << 4},
        {aoa_indexer_state_landing_evaluation, 0, 0.2f, 1 << 4}, {aoa_indexer_state_landing_evaluation, 3, 0.5f, 1 << 5},
        {aoa_indexer_state_landing_evaluation, 4, 0.2f, 1 << 5}, {aoa_indexer_state_landing_evaluation, 5, 0.0f, 1 << 5},
    };
    for (const state_row& r : states) {
        reset_black_box();
        EXPECT_FLOAT_EQ(r.criterion(r.state), r.score) << r.state;
        EXPECT_EQ(flags_set(), r.flags) << r.state;
    }
    // A damaged gear scores nothing however it stands.
    reset_black_box();
    set_skarn_fault_bit(fault_gear_damage, 1);
    EXPECT_EQ(gear_state_landing_evaluation(3), 0.0f);
    // Out-of-range flags only raise the summary.
    reset_black_box();
    // Valid entries are 0 to 12, so 13 is the first one past the end: no entry changes, but
    // black_box_any is still set.
    set_black_box_value(13);
    EXPECT_EQ(flags_set(), 0);
    EXPECT_EQ(crash_evaluation.black_box_any, 1);
}

TEST_F(landing, outcomes_grade_the_score_or_crash)
{
    struct row {
        const char* what;
        int32_t uc, flaps, wheelbrake, aoa, weight_warning;
        double sink, roll_degrees;
        int32_t code, die, percent;     // percent -1: not checked
    };
    // The rows reveal the weights. Roll of 2 degrees scores 0.5 and costs 0.05, so roll weighs
    // 0.1; at 1.85 it scores 0.575, giving 0.9575 and 96 percent. Wheel brake on with roll lost
    // gives 0.85, so the brake weighs 0.05. Gear up with sink and roll lost leaves 0.6, still code
    // 4, and half flaps on top drops it to code 5, a crash.
    const row rows[] = {
        {"1.0", 3, 2, 0, 2, 0, 5, 0, 1, 0, 100},
        {"0.95", 3, 2, 0, 2, 0, 5, 2.0, 1, 0, 95},
        {"0.9575 rounds up", 3, 2, 0, 2, 0, 5, 1.85, 1, 0, 96},
        {"0.85", 3, 2, 1, 2, 0, 5, 3.0, 2, 0, 85},
        {"0.85 overweight", 3, 2, 1, 2, 1, 5, 3.0, 2, 0, 85},
        {"0.75", 3, 0, 1, 5, 0, 5, 3.0, 3, 0, 75},
        {"1.0 overweight", 3, 2, 0, 2, 1, 5, 0, 5, 3, 100},
        {"gear up, sink 30, roll 3", 0, 2, 0, 2, 0, 30, 3.0, 4, 0, 60},
        {"below 0.6", 0, 1, 0, 2, 0, 30, 3.0, 5, 3, -1},
    };
    for (const row& r : rows) {
        SetUp();
        uc_state = r.uc;
        flaps_state = r.flaps;
        wheelbrake_state = r.wheelbrake;
        aoa_indexer_state = r.aoa;
        carrier_landing_weight_warning_on = r.weight_warning;
        // 135 knots and 2 degrees of pitch lie inside their full bands, so only the values in the
        // row can lower the score.
        landing_evaluation(135.0, 0.0, r.sink, 2.0 * radians, r.roll_degrees * radians);
        EXPECT_EQ(landing_debrief.code, r.code) << r.what;
        EXPECT_EQ(die_flag, r.die) << r.what;
        if (r.percent >= 0) {
            EXPECT_EQ(landing_debrief.score, r.percent) << r.what;
        }
        EXPECT_EQ(skarn_landed, 1);
        EXPECT_EQ(landed_for_20sec, game_clock_time + 4000);
        EXPECT_EQ(crash_evaluation.crash_kind, r.code == 5 ? 2 : 0) << r.what;
        EXPECT_EQ(crash_evaluation.black_box[12], r.code == 5 && r.weight_warning ? 1 : 0) << r.what;
    }
    // The single-precision sum of the failing configuration is just above 0.6.
    SetUp();
    uc_state = 0;
    landing_evaluation(135, 0.0, 30.0, 2.0 * radians, 3.0 * radians);
    // Compared exactly because the grade hangs on the last bit: a sum just under 0.6 would turn
    // code 4 into the crash code 5.
    EXPECT_EQ(last_touchdown.score, 0.600000024f);
    // Graded but below the deck: a crash.
    SetUp();
    // The trim is otherwise perfect, so the height alone causes the crash.
    model_vp->z = 59 * 256;
    landing_evaluation(135, 0.0, 5.0, 2.0 * radians, 0.0);
    EXPECT_EQ(landing_debrief.code, 5);
    EXPECT_EQ(die_flag, 3);
    // Nothing happens while a die code is pending.
    SetUp();
    crash_evaluation.pending_die_code = 3;
    landing_evaluation(135, 0.0, 5.0, 0.0, 0.0);
    EXPECT_EQ(landing_debrief.evaluations, 0);
}

TEST_F(landing, surfaces_off_the_deck_and_the_collision_tests_all_zero_call)
{
    // The lake of the island: water, code 6.
    model_above_carrier = 0;
    // 8 * 262144 is half of a sector's 1 << 22 units, which puts the aircraft in the middle of
    // sector 30, 33.
    model_vp->x = (30 << 22) + 8 * 262144;
    model_vp->y = (33 << 22) + 8 * 262144;
    landing_evaluation(135, 0.0, 5.0, 2.0 * radians, 0.0);
    EXPECT_EQ(landing_debrief.code, 6);
    EXPECT_EQ(die_flag, 12);
    EXPECT_EQ(crash_evaluation.black_box[0], 1);
    // Off every feature the gear breaks on touchdown.
    SetUp();
    model_above_carrier = 0;
    // 0x4000000 is 16 << 22, the corner of sector 16, 16, away from the runway and the lake.
    model_vp->x = model_vp->y = 0x4000000;
    landing_evaluation(135, 0.0, 5.0, 2.0 * radians, 0.0);
    EXPECT_EQ(skarn_fault_bit(fault_gear_damage), 1);
    EXPECT_EQ(uc_state, 0);
    // The collision test's call: the configuration alone, no speed.
    SetUp();
    // An airspeed of 0 scores nothing and raises the slow flag, while zero sink, pitch and roll
    // score in full. The result of 0.85 shows that airspeed weighs 0.15.
    landing_evaluation(0, 0, 0, 0, 0);
    EXPECT_NEAR(last_touchdown.score, 0.85f, 1e-6);
    EXPECT_EQ(crash_evaluation.black_box[7], 1);
    EXPECT_EQ(landing_debrief.code, 2);
}

TEST_F(landing, a_pending_die_code_waits_for_its_time_and_spares_the_invulnerable)
{
    crash_evaluation.pending_die_code = 3;
    crash_evaluation.die_time = game_clock_time + 1000;
    check_if_time_to_die();
    EXPECT_EQ(die_flag, 0);
    game_clock_time += 1001;
    // Invulnerability only holds the death back. The pending code is kept, so the first check
    // after it ends kills at once.
    invulnerable = 1;
    check_if_time_to_die();
    EXPECT_EQ(die_flag, 0);
    invulnerable = 0;
    check_if_time_to_die();
    EXPECT_EQ(die_flag, 3);
}

TEST_F(landing, the_landing_question_is_offered_on_friendly_runways_outside_quick_start_and_deathmatch)
{
    waypoint_record end{};
    drone_record* saved = user_drone;
    // user_drone points at this local record until the end of the test, so the saved pointer must
    // be restored before the record goes out of scope.
    drone_record drone{};
    drone.current_waypoint = &end;
    user_drone = &drone;
    model_above_carrier = 0;
    model_vp->x = runway_x;
    model_vp->y = runway_y;
    gameplay_data[30][31].side = 1;
    struct row {
        int32_t flow, side, prompt;
    };
    // Flows 3 and 4 offer the prompt on sides 1 and 3; flows 1 and 5, or side 2, do not. The
    // prompt is not cleared between rows, so the third row also shows that the call itself takes
    // back an earlier offer.
    for (row r : {row{3, 1, 1}, row{4, 3, 1}, row{1, 1, 0}, row{5, 1, 0}, row{3, 2, 0}}) {
        game_flow = r.flow;
        gameplay_data[30][31].side = static_cast<uint8_t>(r.side);
        check_for_end_of_mission();
        EXPECT_EQ(prompt_for_game_quit, r.prompt) << r.flow << " " << r.side;
    }
    // The sector's side, the prompt and the flow are shared with other tests and are set back to
    // 0.
    gameplay_data[30][31].side = 0;
    prompt_for_game_quit = 0;
    game_flow = 0;
    user_drone = saved;
}
