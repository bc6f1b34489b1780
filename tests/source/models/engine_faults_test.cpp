// tests/source/models/engine_faults_test.cpp
#include "source/models/engine_faults.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/maths/random.h"
#include "library/system/keyboard.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/gameloop.h"
#include "source/sound/gamefx.h"
#include "source/sound/speech.h"
#include "source/weapons/weapons.h"

using namespace skarn;

namespace {

// Faults, switch positions and the clock are globals, and the tests advance game_clock_time by
// hand between calls to the fault routines. Some tests call SetUp() again for each case, so it has
// to restore all the shared state a case depends on.
struct engine_faults : testing::Test {
    // These start zeroed for each test, but SetUp() writes only their index; a second SetUp()
    // inside a test keeps any other field as it was.
    engine_record left{}, right{};
    void SetUp() override
    {
        skarn_faults = {};
        skarn_condition = 0;
        vek_sensors = {};
        lantirn_fitted = 0;
        initialise_engine_faults();
        game_clock_time = 1000;
        frame_time = 0.05;
        // The index tells routines that take a record which side's entries in the fault arrays
        // belong to it.
        left.engine_index = 0;
        right.engine_index = 1;
        // A fixed seed makes the random faults repeat from run to run. The qualified name keeps it
        // apart from the C library's srand.
        skarn::srand(7);
    }
    // One engine-model step's fire and cascade routines, as the engine model orders them.
    void fault_step()
    {
        // The engine fire routines run only while their engine burns; the APU and bleed air
        // routines are called every step and must cope with having no fault.
        if (skarn_faults.engine_fire[0])
            do_engine1_fire(&left);
        if (skarn_faults.engine_fire[1])
            do_engine2_fire(&right);
        do_apu_fire();
        update_fire_extinguished_sounds();
        do_bleed_air_fail();
    }
};

} // namespace

TEST_F(engine_faults, one_discharge_over_two_fires_puts_out_the_left_and_spends_the_bottle)
{
    generate_fire_engine1();
    generate_fire_engine2();
    EXPECT_STREQ(last_comms_panel_message, "R ENGINE FIRE");
    EXPECT_EQ(lights_data[left_fire_light].state, 1);
    // The right is selected too, but the bottle works on the first burning unit.
    select_fire_extinguisher_right(0);
    select_fire_extinguisher_left(0);
    // The switch goes from 0 to 2 when update_fire_extinguisher() finds a unit selected, to 3 on
    // discharge, and the next update releases the bottle. A discharge at 0 is ignored, so the
    // order of these calls matters.
    discharge_fire_extinguisher(0);
    EXPECT_EQ(fire_extng_switch_pos, 0) << "an unarmed switch does not discharge";
    update_fire_extinguisher();
    EXPECT_EQ(fire_extng_switch_pos, 2);
    discharge_fire_extinguisher(0);
    EXPECT_EQ(fire_extng_switch_pos, 3);
    update_fire_extinguisher();
    EXPECT_EQ(extinguisher_active, 1);
    // The release clears the left selection alone; the right one stays set, which the spent-bottle
    // check at the end relies on.
    EXPECT_EQ(enable_fire_extinguisher_l_eng, 0);
    EXPECT_EQ(enable_fire_extinguisher_r_eng, 1);
    double discharged = game_clock_time;
    // The clock limit stops the loop if the fire never goes out; the check after it then fails.
    while (skarn_faults.engine_fire[0] && game_clock_time < 5000) {
        game_clock_time++;
        fault_step();
    }
    // The fire survives 400 ticks after the discharge and goes out on the next one, at clock 1401
    // for a discharge at 1000.
    EXPECT_EQ(game_clock_time, discharged + 401);
    EXPECT_EQ(skarn_faults.engine_fire[0], 0);
    EXPECT_NE(skarn_faults.engine_fire[1], 0);
    EXPECT_EQ(extinguisher_usedup, 1);
    EXPECT_EQ(extinguisher_active, 0);
    EXPECT_EQ(fire_extng_switch_pos, 0);
    EXPECT_EQ(lights_data[left_fire_light].state, 0);
    EXPECT_EQ(lights_data[right_fire_light].state, 1);
    EXPECT_EQ(last_cockpit_sound_effect, 690);
    // The spent bottle neither arms nor discharges again.
    update_fire_extinguisher();
    // The right engine still burns and is still selected, so only the used-up bottle keeps the
    // switch from arming.
    EXPECT_EQ(fire_extng_switch_pos, 0);
    discharge_fire_extinguisher(0);
    update_fire_extinguisher();
    EXPECT_EQ(extinguisher_active, 0);
}

TEST_F(engine_faults, selecting_a_unit_that_does_not_burn_does_nothing)
{
    generate_fire_engine2();
    select_fire_extinguisher_left(0);
    select_fire_extinguisher_apu(0);
    // A sum of 0 shows that neither selection was taken.
    EXPECT_EQ(enable_fire_extinguisher_l_eng + enable_fire_extinguisher_apu, 0);
    update_fire_extinguisher();
    EXPECT_EQ(fire_extng_switch_pos, 0);
    // The same selection that was refused above is accepted once the APU burns.
    generate_apu_fire();
    select_fire_extinguisher_apu(0);
    EXPECT_EQ(enable_fire_extinguisher_apu, 1);
}

TEST_F(engine_faults, a_right_only_bleed_failure_starts_the_cascade_as_a_left_only_one_does)
{
    for (int32_t side = 0; side < 2; side++) {
        for (uint32_t seed : {1u, 2u, 3u, 99u}) {
            SetUp();
            // Pod and sensor are both fitted so that a first roll landing on either of them still
            // sets a visible fault bit.
            lantirn_fitted = 1;
            vek_sensors.station[0].type = 5;
            // This must follow SetUp(), which seeds with 7.
            skarn::srand(seed);
            int32_t start = game_clock_time;
            (side == 0 ? generate_bleed_air_fail_engine1 : generate_bleed_air_fail_engine2)();
            EXPECT_STREQ(last_comms_panel_message, side == 0 ? "BLEED AIR L" : "BLEED AIR R");
            // Zero means not seen yet. A fault that never comes leaves its time at 0, and the
            // lower bound below fails.
            int32_t first_roll = 0, oxygen = 0;
            while ((!first_roll || !oxygen) && game_clock_time < start + 300000) {
                do_bleed_air_fail();
                // Three whole words count, but only bit 4 of the fourth; the oxygen fault is timed
                // separately below.
                if (!first_roll && (skarn_faults.bits[0] | skarn_faults.bits[1] | skarn_faults.bits[2] |
                                    (skarn_faults.bits[3] & 0x10)))
                    first_roll = game_clock_time - start;
                if (!oxygen && skarn_fault_bit(fault_oxygen))
                    oxygen = game_clock_time - start;
                game_clock_time += 100;
            }
            // The first roll is due 132000 to 192000 ticks after the failure and the oxygen fault
            // 60000 later, 192000 to 252000. The clock moves in steps of 100, so a fault can be
            // noticed up to 100 ticks late, hence the odd 100 in the upper bounds.
            EXPECT_GE(first_roll, 132000) << side << " " << seed;
            EXPECT_LE(first_roll, 192100) << side << " " << seed;
            EXPECT_GE(oxygen, 192000) << side << " " << seed;
            EXPECT_LE(oxygen, 252100) << side << " " << seed;
        }
    }
}

TEST_F(engine_faults, the_cascade_fails_the_pod_and_sensor_only_when_fitted_and_a_repeat_only_reschedules)
{
    struct {
        int32_t pod, sensor;
    } cases[] = {{0, 0}, {1, 0}, {0, 5}, {1, 5}};
    for (auto c : cases) {
        SetUp();
        lantirn_fitted = c.pod;
        vek_sensors.station[2].type = c.sensor;
        generate_bleed_air_fail_engine1();
        // With the bleed air already failed on the left, this second failure must not make any
        // cascade fault count twice.
        generate_bleed_air_fail_engine2();
        int32_t messages = 0;
        // Long enough for every row of the table to come up many times.
        for (int32_t t = 0; t < 2000; t++) {
            // Counting differences inside the loop leaves out the messages sent by the two bleed
            // air failures above.
            int32_t before = comms_panel_messages;
            game_clock_time += 12000;
            do_bleed_air_fail();
            messages += comms_panel_messages - before;
        }
        EXPECT_EQ(skarn_fault_bit(fault_laser_designator), c.pod);
        EXPECT_EQ(skarn_fault_bit(fault_recon_pod), c.sensor == 5);
        for (int32_t bit : {fault_autopilot, fault_iff, fault_nctr, fault_ew, fault_pnvs, fault_rwr, fault_ddi_left,
                            fault_ddi_right, fault_mpcd, fault_ufc, fault_avionics_further, fault_oxygen})
            EXPECT_EQ(skarn_fault_bit(bit), 1) << bit;
        // One message for each fault that appeared, none for a repeat.
        EXPECT_EQ(messages, 10 + c.pod + (c.sensor == 5));
    }
    // The last case leaves this global at 1, and only this fixture's SetUp() is sure to clear it.
    lantirn_fitted = 0;
}

TEST_F(engine_faults, an_apu_fire_sets_an_engine_fire_only_on_an_engine_with_a_fault)
{
    struct {
        int32_t left_fault, right_fault;
    } cases[] = {{0, 0}, {1, 0}, {0, 1}};
    for (auto c : cases) {
        SetUp();
        // The spread's own faults would give both engines faults in time: only the fires that
        // come while the engine fault was there from the start are counted.
        skarn_faults.engine_fault[0] = static_cast<int16_t>(c.left_fault);
        skarn_faults.engine_fault[1] = static_cast<int16_t>(c.right_fault);
        generate_apu_fire();
        int32_t spreads = 0;
        // The loop ends at the first engine fire. With no engine fault it runs all 400 steps,
        // which is how the first case shows that no fire spreads.
        for (int32_t t = 0; t < 400 && !skarn_faults.engine_fire[0] && !skarn_faults.engine_fire[1]; t++) {
            // The faults are copied before the step because do_apu_fire() can itself add an engine
            // fault; the check must use what was there when the step began.
            int16_t faults[2] = {skarn_faults.engine_fault[0], skarn_faults.engine_fault[1]};
            game_clock_time += 12000;
            do_apu_fire();
            spreads++;
            for (int32_t i = 0; i < 2; i++) {
                if (skarn_faults.engine_fire[i]) {
                    EXPECT_NE(faults[i], 0) << i;
                }
            }
            // Putting the faults back after each step keeps the spread's own additions from making
            // the other engine eligible.
            skarn_faults.engine_fault[0] = static_cast<int16_t>(c.left_fault);
            skarn_faults.engine_fault[1] = static_cast<int16_t>(c.right_fault);
        }
        EXPECT_EQ(skarn_faults.engine_fire[0], c.left_fault);
        EXPECT_EQ(skarn_faults.engine_fire[1], c.right_fault);
        // More than one step shows that the fire does not spread on the very first call.
        EXPECT_GT(spreads, 1);
    }
}

TEST_F(engine_faults, the_afterburner_sputters_and_dies_within_8_s)
{
    generate_afterburner1_fault();
    EXPECT_STREQ(last_comms_panel_message, "L AFTERBURNER FAIL");
    double dt = 0.005, t = 0.0, last = 1.0;
    bool flickered = false;
    // The reheat fades in a straight line to nothing at 8 s: the factor 1 - t * 0.125 is 0.5 at 4
    // s, for 0.4 out of 0.8. Stopping at 7.99 keeps the divisor below above zero.
    while (t < 7.99) {
        last = afterburner_fault_reheat(&left, 0.8, dt);
        t += dt;
        // Dividing by the fade leaves a steady 0.8 if nothing else acts on the reheat, so any
        // other quotient is the sputter.
        flickered |= std::fabs(last / (1.0 - t * 0.125) - 0.8) > 1e-6;
    }
    EXPECT_GT(last, 0.0);
    EXPECT_TRUE(flickered);
    // Four steps add 0.02 s, which takes the time from about 7.99 past 8 s.
    for (int32_t i = 0; i < 4; i++)
        last = afterburner_fault_reheat(&left, 0.8, dt);
    EXPECT_EQ(last, 0.0);
    // The healthy engine keeps its reheat.
    EXPECT_EQ(afterburner_fault_reheat(&right, 0.8, dt), 0.8);
}

TEST_F(engine_faults, the_ingestion_surge_rises_to_1_2_and_ends_below_the_reheat_leaving_the_engine_fault)
{
    // The surge starts from the reheat and ends once it falls below it, so this value sets both
    // ends of the run.
    left.reheat = 0.5;
    generate_ingestion1_fault();
    EXPECT_STREQ(last_comms_panel_message, "L ENGINE FAULT");
    EXPECT_EQ(skarn_faults.engine_fault[0], 1);
    double highest = 0.0;
    int32_t steps = 0;
    while (skarn_faults.ingestion[0] && steps < 100000) {
        do_ingestion_surge(&left);
        highest = std::fmax(highest, left.surge);
        steps++;
    }
    EXPECT_EQ(skarn_faults.ingestion[0], 0);
    // One step of the rise is 0.05 * 0.5 = 0.025, so the peak may overshoot but must lie between
    // 1.2 and 1.225.
    EXPECT_NEAR(highest, 1.2, frame_time * 0.5);
    EXPECT_GE(highest, 1.2);
    // Up at 0.5 a second from 0.5, down at 0.02 a second to below 0.5.
    EXPECT_NEAR(steps * frame_time, (highest - 0.5) / 0.5 + (highest - 0.5) / 0.02, 0.2);
    EXPECT_EQ(left.surge, 0.0);
    EXPECT_EQ(skarn_faults.engine_fault[0], 1);
}

TEST_F(engine_faults, the_leak_multiplier_wanders_within_1_0_and_2_9)
{
    // Without a leak the multiplier is exactly 1.0, so it leaves the fuel flow unchanged.
    EXPECT_EQ(fuel_leak_multiplier(&left, 0.01), 1.0);
    generate_fuel_leak_left();
    // Both start outside the expected range, so the first sample replaces them.
    double low = 10.0, high = 0.0;
    for (int32_t i = 0; i < 200000; i++) {
        double m = fuel_leak_multiplier(&left, 0.01);
        low = std::fmin(low, m);
        high = std::fmax(high, m);
    }
    EXPECT_GE(low, 1.0);
    EXPECT_LE(high, 2.9);
    // The bounds alone would also pass for a multiplier stuck at 1.0; this shows that it really
    // moves.
    EXPECT_GT(high, 2.0);
    EXPECT_EQ(fuel_leak_multiplier(&right, 0.01), 1.0);
}

TEST_F(engine_faults, pilot_calls_once_per_fault_state_and_tones_every_1000_ticks_under_master_caution)
{
    // The count is a global that SetUp() does not clear.
    random_pilot_samples_played = 0;
    EXPECT_EQ(check_engine_faults(), 1);
    generate_fault_engine2();
    EXPECT_EQ(check_engine_faults(), 0);
    EXPECT_EQ(engines_have_no_faults, 0);
    // Row 15 is for the right engine alone; once the left fails too, the row becomes 16 and a new
    // call is due.
    EXPECT_EQ(last_random_pilot_row, 15);
    // The fault state has not changed, so this call must leave the count at 1.
    check_engine_faults();
    EXPECT_EQ(random_pilot_samples_played, 1);
    generate_fault_engine1();
    check_engine_faults();
    EXPECT_EQ(last_random_pilot_row, 16);
    EXPECT_EQ(random_pilot_samples_played, 2);
    // No tone until the master caution lights; then at once and every 1000 ticks.
    int32_t played = cockpit_sound_effects_played;
    check_engine_faults();
    EXPECT_EQ(cockpit_sound_effects_played, played);
    skarn_condition |= condition_master_caution;
    int32_t tones = 0;
    // The end is inclusive on purpose: the third tone falls on tick 2000 itself. Each of the three
    // ticks sounds once per faulty engine, which makes six sounds.
    for (int32_t t = 0; t <= 2000; t++) {
        int32_t before = cockpit_sound_effects_played;
        check_engine_faults();
        if (cockpit_sound_effects_played != before)
            tones++;
        game_clock_time++;
    }
    // Left and right at 0, 1000 and 2000.
    EXPECT_EQ(cockpit_sound_effects_played - played, 6);
    EXPECT_EQ(tones, 3);
}

TEST_F(engine_faults, the_extinguisher_keys_are_bound_to_shift_y_u_t_and_e)
{
    register_flight_model_keys();
    struct {
        int32_t code;
        key_handler handler;
    } cases[] = {{0x4015, select_fire_extinguisher_left}, {0x4016, select_fire_extinguisher_right},
                 {0x4014, select_fire_extinguisher_apu}, {0x4012, discharge_fire_extinguisher}};
    for (auto c : cases) {
        key_map_entry* entry = get_keymap_for_this_key_call(c.code);
        // ASSERT leaves the test here on a missing binding, before the null entry would be read.
        ASSERT_NE(entry, nullptr) << c.code;
        EXPECT_EQ(entry->handler, c.handler) << c.code;
    }
}
