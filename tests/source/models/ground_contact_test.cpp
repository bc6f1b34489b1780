// tests/source/models/ground_contact_test.cpp
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "library/system/timer.h"
#include "source/avionics/faults.h"
#include "source/calllog.h"
#include "source/controls.h"
#include "source/drone/carrier_control.h"
#include "source/drone/user_controls.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/models/ground_contact.h"
#include "source/models/landing_eval.h"
#include "source/models/model.h"
#include "source/weapons/weapons.h"
#include "tests/source/models/model_fixture.h"

using namespace skarn;

namespace {

// Exercises wheel, crash, catapult and throttle logic by calling its functions directly instead of
// flying. A test writes the shared globals they read, such as airspeed, surface type, gear state
// and clock, makes the call, and reads the outcome from the fault bits, crash_evaluation, die_flag
// or the model. Because that state outlasts a call, tests run SetUp again between cases, and case
// values must be written after it. Positions count 256 units to the foot.
constexpr int32_t foot = 256;
// On the fixture island's runway (sector 30, 31) and its flat land at height 0.
constexpr int32_t runway_x = (30 << 22) + 31 * 65536, runway_y = (31 << 22) + 8 * 262144;

// Begins each case with the gear down, standing on a runway surface, with no faults, crash or
// death pending and the clock at 10000.
struct ground_contact : test_support::flight_model_fixture {
    void SetUp() override
    {
        flight_model_fixture::SetUp();
        start(0.0, runway_x, runway_y);
        skarn_faults = {};
        crash_evaluation = {};
        die_flag = 0;
        no_crashes = invulnerable = 0;
        model.ground.on_ground = 1;
        model.ground.surface_type = 0;
        model_above_carrier = 0;
        uc_state = 3;
        game_clock_time = 10000;
        frame_time = 0.05;
        // Standing still resets the rough-ground time.
        model_airspeed = 0;
        // This call has to come while the surface is still 0 and the speed 0. The rough-ground
        // time is not among the fields cleared above, so without it a roll in one case would
        // shorten the next.
        skarn_velocity_check();
        model.ground.surface_type = 6;
    }
    // Puts back globals that would disturb later tests; a throttle_control left at 6, for example,
    // makes the power keys do nothing.
    void TearDown() override
    {
        die_flag = 0;
        model_above_carrier = 0;
        throttle_control = 0;
    }
    // Seconds of rolling at a speed on a surface until the gear breaks; -1 when it holds.
    double roll_until_damage(int32_t knots, int32_t surface, double seconds)
    {
        model_airspeed = knots;
        model.ground.surface_type = surface;
        // The time returned is that of the frames before the breaking one, so damage on the first
        // call gives 0. That is why a gear that holds is reported as -1.
        for (double t = 0; t < seconds; t += frame_time) {
            skarn_velocity_check();
            if (skarn_fault_bit(fault_gear_damage)) return t;
        }
        return -1;
    }
};

// Searches from the newest entry back, and rfind with position 0 matches only at the start of an
// entry. With no match the empty string fails the caller's comparison.
std::string last_collision_test()
{
    for (int32_t i = call_log_count() - 1; i >= 0; i--) {
        std::string entry = call_log_entry(i);
        if (entry.rfind("skarn_collision_test", 0) == 0) return entry;
    }
    return "";
}

} // namespace

TEST_F(ground_contact, moves_under_30_feet_use_point_tests_and_longer_ones_line_tests)
{
    struct row {
        int32_t feet;
        const char* expected;
    };
    for (row r : {row{29, "skarn_collision_test point"}, row{31, "skarn_collision_test line"}}) {
        for (int32_t axis = 0; axis < 3; axis++) {
            // Both ends of the move are raised 100 ft to keep it clear of the ground. Only the
            // chosen axis then differs, so 29 and 31 ft are the full lengths of the move.
            prev_position = {model_vp->x, model_vp->y, model_vp->z + 100 * foot};
            model_vp->z += 100 * foot;
            (&model_vp->x)[axis] += r.feet * foot;
            // Cleared so that the entry found comes from this call and not from the row before.
            clear_call_log();
            skarn_collision_test();
            EXPECT_EQ(last_collision_test(), r.expected) << r.feet << " ft on axis " << axis;
            (&model_vp->x)[axis] -= r.feet * foot;
            model_vp->z -= 100 * foot;
        }
    }
    EXPECT_EQ(die_flag, 0);
}

TEST_F(ground_contact, rough_ground_above_50_knots_breaks_the_gear_after_10_to_20_seconds)
{
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SetUp();
        // The breaking time is random. Seeding after SetUp fixes the draws, so each seed repeats
        // the same roll.
        std::srand(seed);
        double t = roll_until_damage(51, 0, 25.0);
        EXPECT_GE(t, 10.0) << seed;
        // The extra 0.05 s allows for one frame of rounding beyond the 20 s bound.
        EXPECT_LE(t, 20.05) << seed;
        EXPECT_EQ(uc_state, 0);
        EXPECT_EQ(crash_evaluation.crash_kind, 3);
        EXPECT_EQ(crash_evaluation.pending_crash, 1);
        EXPECT_EQ(model.ground.on_ground, 0);
    }
    // Exactly 50 knots never starts the damage: the limit itself still holds, even over 25 s.
    SetUp();
    EXPECT_EQ(roll_until_damage(50, 0, 25.0), -1);
    // The gear up (at a belly-landing speed the crash is another's).
    SetUp();
    uc_state = 0;
    EXPECT_EQ(roll_until_damage(51, 0, 25.0), -1);
}

TEST_F(ground_contact, prepared_surfaces_hold_the_gear_to_275_knots)
{
    struct row {
        int32_t knots, surface, above_carrier;
        bool damaged;
    };
    // One call decides here, with no build-up of time. 275 knots holds and 276 breaks the gear on
    // surfaces 4, 6 and 7, while surface 5 survives the single call. Surface 3 over the carrier is
    // treated as deck: the gear breaks, but there is no death as on open water.
    const row rows[] = {{275, 6, 0, false}, {276, 6, 0, true}, {276, 4, 0, true}, {276, 7, 0, true},
                        {276, 5, 0, false}, {276, 3, 1, true}};
    for (const row& r : rows) {
        SetUp();
        model_above_carrier = r.above_carrier;
        std::srand(7);
        model_airspeed = r.knots;
        model.ground.surface_type = r.surface;
        skarn_velocity_check();
        EXPECT_EQ(skarn_fault_bit(fault_gear_damage), r.damaged ? 1 : 0) << r.knots << " kt on " << r.surface;
        EXPECT_EQ(die_flag, 0);
    }
}

TEST_F(ground_contact, a_belly_landing_crashes_a_thousand_ticks_later_and_water_at_once)
{
    uc_state = 0;
    model_airspeed = 131;
    skarn_velocity_check();
    EXPECT_EQ(crash_evaluation.crash_kind, 2);
    EXPECT_EQ(crash_evaluation.pending_crash, 1);
    // The first call leaves the crash pending; after the second, the die code and its time are
    // checked.
    skarn_velocity_check();
    EXPECT_EQ(crash_evaluation.pending_die_code, 3);
    EXPECT_EQ(crash_evaluation.die_time, game_clock_time + 1000);
    // The time must be passed, not just reached: with die_time at 11000 the aircraft lives at
    // 11000 and dies at 11001.
    game_clock_time += 1000;
    check_if_time_to_die();
    EXPECT_EQ(die_flag, 0);
    game_clock_time += 1;
    check_if_time_to_die();
    EXPECT_EQ(die_flag, 3);
    // 130 kt slides on.
    SetUp();
    uc_state = 0;
    model_airspeed = 130;
    skarn_velocity_check();
    EXPECT_EQ(crash_evaluation.pending_crash, 0);
    // Wheels on the water.
    SetUp();
    model.ground.surface_type = 3;
    model_airspeed = 20;
    skarn_velocity_check();
    EXPECT_EQ(die_flag, 12);
}

TEST_F(ground_contact, catapult_proximity_bounds_and_alignment)
{
    model.ground.carrier_heading = 0.0;
    struct row {
        double dx, dy;  // feet from catapult 2's hook-up point, before the 6-foot shift
        int32_t catapult;
    };
    // The box is 5 ft to either side and runs from 10 ft behind to 20 ft ahead, edges included.
    // Half a foot beyond any edge finds no catapult, reported as 0.
    const row rows[] = {{4, 15, 2},   {5, 0, 2},    {-5, 0, 2},  {5.5, 0, 0}, {-5.5, 0, 0},
                        {0, -10, 2},  {0, 20, 2},   {0, -10.5, 0}, {0, 20.5, 0}};
    // Catapult numbers count from 1 and the table from 0, so catapult 2 is entry 1.
    const catapult_position& c2 = catapult_positions[1];
    for (const row& r : rows) {
        model.ground.offset_x = static_cast<int32_t>((c2.hook_up_x + r.dx) * 256);
        // The 6 ft puts the row's distance into the frame the function checks: dy = -10 is stored
        // as hook_up_y - 4.
        model.ground.offset_y = static_cast<int32_t>((c2.hook_up_y + r.dy + 6) * 256);
        EXPECT_EQ(check_catapult_proximity(), r.catapult ? 1 : 0) << r.dx << ", " << r.dy;
        EXPECT_EQ(model.undercarriage.catapult_number, r.catapult) << r.dx << ", " << r.dy;
        EXPECT_EQ(skarn_carrier_x_offset, model.ground.offset_x);
    }
    // The ship turned: the deck frame turns with it.
    double psi = 0.7;
    model.ground.carrier_heading = psi;
    double x = (c2.hook_up_x + 4) * 256, y = (c2.hook_up_y + 15 + 6) * 256;
    // Turns a deck point into the unrotated offset that the function must turn back. The point is
    // the 4, 15 row, already known to hit, so a miss could only come from the rotation.
    model.ground.offset_x = static_cast<int32_t>(std::lround(x * std::cos(psi) + y * std::sin(psi)));
    model.ground.offset_y = static_cast<int32_t>(std::lround(y * std::cos(psi) - x * std::sin(psi)));
    EXPECT_EQ(check_catapult_proximity(), 1);
    EXPECT_EQ(model.undercarriage.catapult_number, 2);
    // Aligned within 0.02 rad of its hook-up heading, locked to the deck.
    model.ground.locked = 1;
    for (auto [off, ok] : {std::pair{0.015, 1}, std::pair{-0.015, 1}, std::pair{0.03, 0}}) {
        model.state.heading = psi + c2.hook_up_heading + off;
        EXPECT_EQ(validate_catapult(), ok) << off;
    }
    // Even a perfect heading is refused when the aircraft is not locked to the deck.
    model.ground.locked = 0;
    model.state.heading = psi + c2.hook_up_heading;
    EXPECT_EQ(validate_catapult(), 0);
}

TEST_F(ground_contact, the_jump_puts_the_aircraft_on_its_catapults_launch_position)
{
    ground_block& g = model.ground;
    g.carrier_x = runway_x - 0x100000;
    g.carrier_y = runway_y - 0x100000;
    g.carrier_heading = 2.5;
    g.carrier_speed = 30.0;
    catapult_state = 0;
    // This index counts from 0, unlike catapult_number above: 2 means the third table entry.
    user_drone_aircraft_specific_data.catapult = 2;
    model_jump_to_catapult = 1;
    Jumped_To_Catapult = 0;
    jump_to_catapult();
    const catapult_position& c3 = catapult_positions[2];
    double c = std::cos(2.5), s = std::sin(2.5);
    EXPECT_NEAR(g.offset_x, 256 * (c3.launch_x * c + c3.launch_y * s), 1.0);
    EXPECT_NEAR(g.offset_y, 256 * (c3.launch_y * c - c3.launch_x * s), 1.0);
    EXPECT_NEAR(model_vp->x, g.carrier_x + 256 * (c3.launch_x * c + c3.launch_y * s), 1.0);
    // The two position records swap axes: state.position.y in feet matches model_vp->x in units.
    EXPECT_NEAR(model.state.position.y * 256, model_vp->x, 1.0);
    EXPECT_DOUBLE_EQ(model.state.heading, 2.5 + c3.launch_heading);
    EXPECT_EQ(model.state.roll, 0.0);
    EXPECT_EQ(model.state.pitch, 0.0);
    // The aircraft moves with the ship but points launch_heading away from its course, so its
    // forward speed is only that part of the ship's 30.
    EXPECT_NEAR(model.state.u, 30.0 * std::cos(-c3.launch_heading), 1e-9);
    EXPECT_EQ(catapult_state, 1);
    EXPECT_EQ(flaps_state, 1);
    EXPECT_EQ(Jumped_To_Catapult, 1);
    EXPECT_EQ(g.locked, 1);
    EXPECT_EQ(model_jump_to_catapult, 0);
    // Without a catapult only the request is answered.
    user_drone_aircraft_specific_data.catapult = -1;
    Jumped_To_Catapult = 0;
    g.locked = 0;
    model_jump_to_catapult = 1;
    int32_t x = model_vp->x;
    jump_to_catapult();
    EXPECT_EQ(Jumped_To_Catapult, 0);
    EXPECT_EQ(model_vp->x, x);
    EXPECT_EQ(g.locked, 1);
    EXPECT_EQ(model_jump_to_catapult, 0);
    catapult_state = 0;
    flaps_state = 0;
}

TEST_F(ground_contact, throttle_presets_and_slams)
{
    struct row {
        int32_t (*key)(int32_t);
        double lever;
    };
    const row presets[] = {{set_100_percent_mil_power, 0.76}, {set_90_percent_mil_power, 0.563},
                           {set_80_percent_mil_power, 0.383}, {set_70_percent_mil_power, 0.192},
                           {set_60_percent_mil_power, 0.02}};
    for (const row& r : presets) {
        model.controls.throttle_lever_1 = 0.5;
        EXPECT_EQ(r.key(7), 7);
        EXPECT_EQ(model.controls.throttle_lever_1, r.lever);
        // With throttle_control at 6 the keys leave the lever alone. It is zeroed at the end of
        // the row, or the next preset would be ignored too.
        throttle_control = 6;
        model.controls.throttle_lever_1 = 0.5;
        r.key(7);
        EXPECT_EQ(model.controls.throttle_lever_1, 0.5);
        throttle_control = 0;
    }
    engine_record& left = model.engine.engines[0];
    struct slam {
        int32_t running;
        double spool;
        double expected;
    };
    // Full throttle needs a running engine spooled above 0.98. At exactly 0.98 the lever stops at
    // 0.75, and with the engine stopped it keeps its 0.3.
    for (slam r : {slam{1, 0.99, 1.0}, slam{1, 0.98, 0.75}, slam{0, 0.99, 0.3}}) {
        left.running = r.running;
        left.spool = r.spool;
        model.controls.throttle_lever_1 = 0.3;
        slam_open_throttle(0);
        EXPECT_EQ(model.controls.throttle_lever_1, r.expected) << r.running << " " << r.spool;
    }
    // The first slam shut only leaves reheat, stopping at 0.75, if the power setting is above
    // 0.02; at 0.02 the lever goes to 0.
    for (auto [reheat, expected] : {std::pair{0.03, 0.75}, std::pair{0.02, 0.0}}) {
        model.controls.power_setting_1 = reheat;
        model.controls.throttle_lever_1 = 1.0;
        slam_shut_throttle(0);
        EXPECT_EQ(model.controls.throttle_lever_1, expected) << reheat;
    }
}
