// tests/source/models/fuel_test.cpp
#include "source/models/fuel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "library/system/timer.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/avionics.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/menus/maps/map.h"
#include "source/models/engine.h"
#include "source/sound/gamefx.h"
#include "source/sound/speech.h"
#include "source/weapons/weapons.h"

using namespace skarn;

namespace {

constexpr double dt = 0.005;

// The aircraft with a fuel load and external tanks by station (0 none, 6 small, 7 large).
struct fuel_system : testing::Test {
    void SetUp() override
    {
        // The model and the flags below are globals that outlive a test. Without this reset a test
        // would inherit tanks, clock and warnings from the one before.
        model = {};
        for (auto& s : vek_sensors.station)
            s.type = 0;
        current_fuel_load = 4;
        infinite_fuel = 0;
        skarn_condition = 0;
        low_fuel_warning_reset = 0;
        cockpit_display_values.bingo_fuel_level = 0.0;
        set_game_flow(game_flow_single_missions);
        frame_time = 0.05;
        game_clock_time = 1000;
    }
    // Fits tanks at the stations and fills them by current_fuel_load, which must be set first. It
    // then copies the totals to the two values that the low-fuel warning and the jettison check
    // read, so that a test can change those apart from the tanks.
    void load(int32_t s0, int32_t s2, int32_t s4)
    {
        vek_sensors.station[0].type = s0;
        vek_sensors.station[2].type = s2;
        vek_sensors.station[4].type = s4;
        initialise_fuel_tanks(&model.fuel);
        model.mass.fuel_weight = model.fuel.total_fuel;
        model_current_internal_fuel = model.fuel.internal_fuel;
    }
    // Tank numbers start at 1: 1 to 6 are internal, and 7 to 9 belong to stations 0, 2 and 4. The
    // active tank variables are indices from 0, hence the + 1 in the checks.
    double& contents(int32_t tank_number) { return model.fuel.tanks[tank_number - 1].tank_contents; }
    // One frame: ten engine sub-steps, then the per-frame feed.
    void frame()
    {
        // Ten steps of 0.005 s make up the 0.05 s frame_time, and the 10 ticks below match a clock
        // of 200 ticks a second.
        for (int32_t i = 0; i < 10; i++)
            process_engine_model(&model.engine, &model.aero, &model.controls, dt);
        determine_fuel_tank_status();
        game_clock_time += 10;
    }
};

TEST_F(fuel_system, the_load_table_rows_sum_to_their_totals_and_fill_the_tanks)
{
    for (int32_t level = 0; level < fuel_load_levels; level++) {
        double sum = 0.0;
        for (float f : fuel_load_table[level])
            sum += f;
        EXPECT_EQ(sum, select_fuel_load(level)) << level;
        current_fuel_load = level;
        load(6, 0, 7);
        EXPECT_EQ(get_current_internal_fuel(), sum);
        EXPECT_EQ(get_current_external_fuel(), 2250.0 + 3250.0);
        // The capacity stays 14,500 lb at every load level, while a type 6 tank adds 2,250 lb and
        // a type 7 tank 3,250 lb.
        EXPECT_EQ(model.fuel.max_internal_fuel, 14500.0);
        EXPECT_EQ(model.fuel.max_total_fuel, 14500.0 + 5500.0);
        EXPECT_EQ(model.fuel.tanks[8].tank_number, 9);
    }
    EXPECT_EQ(select_fuel_load(5), 0.0);
    // A level outside the table leaves the levels as they were.
    current_fuel_load = 7;
    // Row 4 is still in place from the last pass of the loop, so the unknown level 7 must not
    // overwrite it.
    initialise_fuel_levels();
    EXPECT_EQ(initial_fuel_levels[0], fuel_load_table[4][0]);
    load(0, 0, 0);
    EXPECT_EQ(model.fuel.external_tanks_fitted, 0);
    EXPECT_EQ(model.fuel.max_external_fuel, 0.0);
}

TEST_F(fuel_system, each_engine_feeds_through_its_internal_stages_then_starves)
{
    load(0, 0, 0);
    model.ground.on_ground = 1;
    initialise_engine_model(&model.engine, 0.0, 0.0, 1);
    // Each row empties the named tanks (0 for none), makes one check and gives the expected feed.
    // The left engine goes through 5, 1 and 2, the right through 6, 4 and 3. The fourth row
    // empties nothing, to show that the feed holds. In the last there is no further stage, so the
    // selection stays and both engines starve.
    struct { int32_t empty_left, empty_right, left_tank, right_tank, starved; } steps[] = {
        {0, 0, 5, 6, 0}, {5, 6, 1, 4, 0}, {1, 4, 2, 3, 0}, {0, 0, 2, 3, 0}, {2, 3, 2, 3, 1},
    };
    for (auto s : steps) {
        if (s.empty_left)
            contents(s.empty_left) = 0.0;
        if (s.empty_right)
            contents(s.empty_right) = 0.0;
        determine_fuel_tank_status();
        EXPECT_EQ(active_left_engine_tank + 1, s.left_tank) << s.empty_left;
        EXPECT_EQ(active_right_engine_tank + 1, s.right_tank) << s.empty_right;
        EXPECT_EQ(model.fuel.left_engine_starved, s.starved);
        EXPECT_EQ(model.fuel.right_engine_starved, s.starved);
    }
    // Two empty tanks at once still take one stage a call.
    load(0, 0, 0);
    // The check moves on without looking whether the next tank has fuel, so the feed stops at
    // empty tank 1 and reaches tank 2 only on the second call.
    contents(5) = contents(1) = 0.0;
    determine_fuel_tank_status();
    EXPECT_EQ(active_left_engine_tank + 1, 1);
    determine_fuel_tank_status();
    EXPECT_EQ(active_left_engine_tank + 1, 2);
    // A starved engine stops.
    model.fuel.left_engine_starved = 1;
    process_engine_model(&model.engine, &model.aero, &model.controls, dt);
    EXPECT_EQ(model.engine.engines[0].running, 0);
    EXPECT_EQ(model.engine.engines[1].running, 1);
}

TEST_F(fuel_system, airborne_the_engines_take_the_outer_external_tanks_then_the_centre_one)
{
    load(7, 6, 7);
    model.ground.on_ground = 1;
    determine_fuel_tank_status();
    EXPECT_EQ(active_left_engine_tank + 1, 5);      // on the ground: internal even with full tanks
    EXPECT_EQ(active_right_engine_tank + 1, 6);
    model.ground.on_ground = 0;
    model.ground.on_deck = 1;
    determine_fuel_tank_status();
    EXPECT_EQ(active_left_engine_tank + 1, 5);
    model.ground.on_deck = 0;

    // Left starts on 7 and right on 9. Emptying 7 moves only the left engine to the centre tank 8,
    // and emptying 9 brings the right one there too. When 8 runs dry, that call marks it empty but
    // keeps it selected; the return to internal fuel takes one more call.
    struct { int32_t empty, left, right; int32_t marked[3]; } steps[] = {
        {0, 7, 9, {0, 0, 0}}, {7, 8, 9, {1, 0, 0}}, {9, 8, 8, {1, 0, 1}}, {8, 8, 8, {1, 1, 1}},
    };
    for (auto s : steps) {
        if (s.empty)
            contents(s.empty) = 0.0;
        determine_fuel_tank_status();
        EXPECT_EQ(active_left_engine_tank + 1, s.left) << s.empty;
        EXPECT_EQ(active_right_engine_tank + 1, s.right) << s.empty;
        for (int32_t i = 0; i < 3; i++)
            EXPECT_EQ(external_tank_empty[i], s.marked[i]) << s.empty << " " << i;
    }
    determine_fuel_tank_status();                   // all empty: back to the internal feed
    EXPECT_EQ(active_left_engine_tank + 1, 5);
    EXPECT_EQ(active_right_engine_tank + 1, 6);
}

TEST_F(fuel_system, a_jettisoned_tank_loses_its_fuel_at_the_next_check)
{
    load(6, 7, 6);
    // Clearing the station type stands for the jettison. The tank keeps its 3,250 lb until
    // get_all_Skarn_fuel compares the stations with the tanks, which leaves 14,500 + 2 * 2,250.
    vek_sensors.station[2].type = 0;
    EXPECT_EQ(contents(8), 3250.0);
    double total = get_all_Skarn_fuel();
    EXPECT_EQ(contents(8), 0.0);
    EXPECT_EQ(total, 14500.0 + 4500.0);
    EXPECT_EQ(model.fuel.external_fuel, 4500.0);
    EXPECT_EQ(model.fuel.external_tank_kind[1], 0);
    vek_sensors.station[0].type = vek_sensors.station[4].type = 3;  // something other than a tank
    get_all_Skarn_fuel();
    EXPECT_EQ(model.fuel.external_tanks_fitted, 0);
    EXPECT_EQ(model.fuel.total_fuel, 14500.0);
}

TEST_F(fuel_system, the_tanks_fall_by_the_integral_of_the_flow_and_the_dump)
{
    load(7, 6, 7);
    model.ground.on_ground = 0;
    model.aero.altitude = 12000.0;
    model.aero.indicated_airspeed = 500.0;
    initialise_engine_model(&model.engine, 1.0, 0.0, 1);
    model.controls.throttle_command_1 = 1.0;
    determine_fuel_tank_status();                   // airborne: the external feed from the start
    initiate_internal_fuel_jettison();
    ASSERT_EQ(internal_fuel_jettison_in_progress, 1);
    double before = get_all_Skarn_fuel(), flown = 0.0, dumped = 0.0;
    for (int32_t f = 0; f < 1200; f++) {            // 60 s at 20 frames a second
        // This changes only the value the jettison check reads, not the tanks. With bingo at 0 the
        // limit is 100 lb, so 50 ends the dump at this frame's check, after its ten sub-steps have
        // still dumped.
        if (f == 60)
            model_current_internal_fuel = 50.0;     // below bingo + 100: the dump ends
        for (int32_t i = 0; i < 10; i++) {
            // The dump takes 1.05 times the rate at each sub-step, with no dt in it, while
            // fuel_rate is per second and needs dt. The flow is read after the engine call, which
            // sets it for that step.
            dumped += 1.05 * (left_internal_fuel_jettison_rate + right_internal_fuel_jettison_rate);
            process_engine_model(&model.engine, &model.aero, &model.controls, dt);
            flown += (model.engine.engines[0].fuel_rate + model.engine.engines[1].fuel_rate) * dt;
        }
        determine_fuel_tank_status();
    }
    double fall = before - get_all_Skarn_fuel();
    // Tanks 7 and 9 must still hold fuel, or the feed would have moved on to tank 8. While they
    // feed, the dump drains them as well, which is why the internal 14,500 lb is untouched.
    ASSERT_GT(contents(7), 0.0);
    ASSERT_GT(contents(9), 0.0);
    EXPECT_EQ(contents(8), 2250.0);
    EXPECT_EQ(get_current_internal_fuel(), 14500.0);
    EXPECT_GT(dumped, 0.0);
    EXPECT_EQ(internal_fuel_jettison_complete, 1);
    EXPECT_NEAR(flown + dumped, fall, fall * 1e-9);
}

TEST_F(fuel_system, infinite_fuel_consumes_nothing)
{
    load(0, 0, 0);
    infinite_fuel = 1;
    initialise_engine_model(&model.engine, 1.0, 0.0, 1);
    model.controls.throttle_command_1 = 1.0;
    for (int32_t f = 0; f < 100; f++)
        frame();
    // The fuel flow is still computed; only its removal from the tanks is skipped.
    EXPECT_GT(model.engine.engines[0].fuel_rate, 0.0);
    EXPECT_EQ(get_all_Skarn_fuel(), 14500.0);
}

TEST_F(fuel_system, below_1000_lb_fuel_low_shows_once_and_the_tone_repeats_until_reset)
{
    load(0, 0, 0);
    initialise_engine_model(&model.engine, 0.0, 0.0, 1);
    // The warning goes by the mass model's fuel weight, so this sets it off although the tanks are
    // full.
    model.mass.fuel_weight = 999.0;
    int32_t messages = comms_panel_messages, calls = random_pilot_samples_played;
    skarn_condition |= condition_master_caution;
    std::vector<int32_t> tones;
    // One clock tick passes per call, so t is also the time in ticks since the start. The tone
    // sounds at once and then every 1,000 ticks, or 5 s at 200 ticks a second, which gives 0, 1000
    // and 2000 within the 2,500; the message and the pilot's call come once.
    for (int32_t t = 0; t < 2500; t++) {
        int32_t played = cockpit_sound_effects_played;
        process_engine_model(&model.engine, &model.aero, &model.controls, dt);
        if (cockpit_sound_effects_played != played) {
            EXPECT_EQ(last_cockpit_sound_effect, 591);
            tones.push_back(t);
        }
        game_clock_time++;
    }
    EXPECT_EQ(comms_panel_messages - messages, 1);
    EXPECT_STREQ(last_comms_panel_message, "FUEL LOW");
    EXPECT_EQ(last_comms_panel_priority, 3);
    EXPECT_EQ(last_comms_panel_life, 400);
    EXPECT_EQ(random_pilot_samples_played - calls, 1);
    EXPECT_EQ(last_random_pilot_row, 33);
    EXPECT_NE(skarn_condition & condition_fuel_low, 0u);
    EXPECT_EQ(tones, (std::vector<int32_t>{0, 1000, 2000}));

    low_fuel_warning_reset = 1;
    int32_t played = cockpit_sound_effects_played;
    for (int32_t t = 0; t < 2000; t++, game_clock_time++)
        process_engine_model(&model.engine, &model.aero, &model.controls, dt);
    EXPECT_EQ(cockpit_sound_effects_played, played);
}

TEST_F(fuel_system, the_dump_ramps_up_and_stops_100_lb_above_bingo)
{
    load(0, 0, 0);
    cockpit_display_values.bingo_fuel_level = 5000.0;
    initiate_internal_fuel_jettison();
    // The frame counts are running totals, not increments. Each check adds 0.01, so 20 checks give
    // 0.2 and 100 give the full rate of 1, where it stays. Repeated float addition is the reason
    // for the small tolerance.
    struct { int32_t frames; float rate; } ramp[] = {{1, 0.01f}, {20, 0.2f}, {100, 1.0f}, {200, 1.0f}};
    int32_t done = 0;
    for (auto r : ramp) {
        while (done < r.frames) {
            determine_fuel_tank_status();
            done++;
        }
        EXPECT_NEAR(left_internal_fuel_jettison_rate, r.rate, 1e-5) << r.frames;
        EXPECT_NEAR(right_internal_fuel_jettison_rate, r.rate, 1e-5) << r.frames;
    }
    // The limit is 5,000 + 100 lb and the comparison is strict: exactly 5,100 dumps on, and
    // 5,099.9 ends it.
    model_current_internal_fuel = 5100.0;
    determine_fuel_tank_status();
    EXPECT_EQ(internal_fuel_jettison_complete, 0);
    model_current_internal_fuel = 5099.9;
    determine_fuel_tank_status();
    EXPECT_EQ(internal_fuel_jettison_complete, 1);
    EXPECT_EQ(left_internal_fuel_jettison_rate, 0.0f);

    // Once complete, and in quick start and deathmatch, it is refused.
    internal_fuel_jettison_in_progress = 0;
    // The flag was cleared just above, so a start that was accepted would show as 1.
    initiate_internal_fuel_jettison();
    EXPECT_EQ(internal_fuel_jettison_in_progress, 0);
    for (int32_t flow : {game_flow_quick_start, game_flow_deathmatch}) {
        load(0, 0, 0);
        set_game_flow(flow);
        initiate_internal_fuel_jettison();
        EXPECT_EQ(internal_fuel_jettison_in_progress, 0) << flow;
    }
}

TEST_F(fuel_system, a_starved_engine_stops_dumping)
{
    load(0, 0, 0);
    initiate_internal_fuel_jettison();
    model.fuel.right_engine_starved = 1;
    update_internal_fuel_jettison_rate();
    EXPECT_GT(left_internal_fuel_jettison_rate, 0.0f);
    EXPECT_EQ(right_internal_fuel_jettison_rate, 0.0f);
    // One starved engine stops only its own side's dump; the jettison counts as complete once both
    // sides have stopped.
    model.fuel.left_engine_starved = 1;
    update_internal_fuel_jettison_rate();
    EXPECT_EQ(left_internal_fuel_jettison_rate, 0.0f);
    EXPECT_EQ(internal_fuel_jettison_complete, 1);
}

TEST(get_default_fuel_load, chooses_the_level_by_the_route_length)
{
    const double nm = world_units_per_nautical_mile;
    // The limits are 30, 100, 170 and 240 nautical miles, and a route of exactly that length takes
    // the higher level: 99.99 gives level 1, 100 gives level 2.
    struct { double miles; int32_t level; double fuel; } cases[] = {
        {0.0, 0, 4060}, {29.9, 0, 4060}, {30.0, 1, 7070}, {99.99, 1, 7070}, {100.0, 2, 9020},
        {169.9, 2, 9020}, {170.0, 3, 11470}, {239.9, 3, 11470}, {240.0, 4, 14500}, {1000.0, 4, 14500},
    };
    for (auto c : cases) {
        EXPECT_EQ(get_default_fuel_load_for_route(1, c.miles * nm), c.fuel) << c.miles;
        EXPECT_EQ(current_fuel_load, c.level) << c.miles;
    }
    // Set away from 4 so that the last check shows the call itself chose the full load.
    current_fuel_load = 0;
    EXPECT_EQ(get_default_fuel_load(), 14500.0);     // no user task
    EXPECT_EQ(current_fuel_load, 4);
}

} // namespace
