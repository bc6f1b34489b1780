// tests/source/models/engine_test.cpp
#include "source/models/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "library/3dvisual/terrain.h"
#include "library/system/keyboard.h"
#include "library/system/timer.h"
#include "source/avionics/viewmode.h"
#include "source/controls.h"
#include "source/avionics/cockpit.h"
#include "source/drone/user_controls.h"
#include "source/menus/maps/map.h"
#include "source/models/ground_contact.h"
#include "source/models/fuel.h"
#include "source/sound/speech.h"
#include "tests/source/models/full_fixture.h"
#include "tools/datagen/features.h"

using namespace skarn;

namespace {

constexpr double dt = 0.005;        // a sub-step of a 20 Hz frame

// Two engines in the model with full tanks and a fuel weight, at sea level and at rest.
struct engines : testing::Test {
    void SetUp() override
    {
        model = {};
        current_fuel_load = 4;
        initialise_fuel_tanks(&model.fuel);
        model.mass.fuel_weight = model.fuel.total_fuel;
        game_clock_time = 1000;
        use_dual_throttles = 0;
        engine_thrust_fixed = 0;
        cockpit_switches_to_redraw = 0;
    }
    void run(int32_t sub_steps)
    {
        for (int32_t i = 0; i < sub_steps; i++) {
            process_engine_model(&model.engine, &model.aero, &model.controls, dt);
            game_clock_time++;
        }
    }
    engine_record& left() { return model.engine.engines[0]; }
    engine_record& right() { return model.engine.engines[1]; }
};

TEST_F(engines, an_air_start_runs_both_engines_at_the_throttle_asked_for)
{
    initialise_engine_model(&model.engine, 0.8, 0.5, 1);
    for (const engine_record& e : model.engine.engines) {
        EXPECT_EQ(e.running, 1);
        EXPECT_DOUBLE_EQ(e.spool, 0.92);
        EXPECT_DOUBLE_EQ(e.spool_lag, 0.92);
        EXPECT_DOUBLE_EQ(e.thrust, (0.92 - 0.6) * 2.5 * 22000.0 + 742.0);
        EXPECT_DOUBLE_EQ(e.fuel_rate, calculate_fuel_rate(0.8, 0.0, 0.0));
        EXPECT_EQ(e.reheat, 0.0);
        EXPECT_EQ(e.thrust_factor, 1.0);
    }
    EXPECT_EQ(right().engine_index, 1);
    initialise_engine_model(&model.engine, 0.8, 0.0, 0);
    EXPECT_EQ(left().running, 0);
    EXPECT_EQ(left().spool, 0.0);
    EXPECT_EQ(left().thrust_factor, 1.0);
    EXPECT_EQ(ifei_apu_switch_pos & ifei_crank_l_eng_switch_pos & ifei_crank_r_eng_switch_pos, 1);
}

// The quick start on a cold aircraft, the APU stopped by the flight model's outputs.
struct quick_start : test_support::flight_model_fixture {};

TEST_F(quick_start, runs_the_apu_the_lamp_test_and_both_engines_then_stops_the_apu)
{
    game_clock_time = 5000;
    start(0.0);                                     // on the sea's surface: a cold start
    ASSERT_EQ(model.engine.engines[0].running, 0);
    model.mass.fuel_weight = 10000.0;
    model.controls.throttle_command_1 = 0.1;
    cockpit_switches_to_redraw = 0;
    clear_fn_ptr_array();                           // every lamp off, none queued
    int32_t starts = random_pilot_samples_played;

    quick_engine_start(0);
    EXPECT_EQ(ifei_apu_switch_pos | ifei_crank_l_eng_switch_pos | ifei_crank_r_eng_switch_pos, 0);
    EXPECT_EQ(cockpit_switches_to_redraw, 7ull << 31);
    cockpit_switches_to_redraw = 0;

    process_engine_model(&model.engine, &model.aero, &model.controls, dt);
    EXPECT_EQ(model.engine.apu_running, 1);
    EXPECT_EQ(lights_array[lock_light], draw_lock_on) << "the lamp test shows the lit pictures";
    EXPECT_EQ(model.engine.light_test_end, 5400);
    EXPECT_EQ(model.engine.engines[0].running, 1);
    EXPECT_EQ(model.engine.engines[1].running, 1);
    EXPECT_EQ(model.engine.apu_off_time, 5000 + 12000);
    EXPECT_EQ(random_pilot_samples_played - starts, 2);
    EXPECT_EQ(last_random_pilot_row, 41);

    // One sub-step per tick until the APU has stopped.
    int32_t lamp_end = 0, cranks_back = 0;
    for (int32_t t = 5001; t <= 17100; t++) {
        game_clock_time = t;
        process_engine_model(&model.engine, &model.aero, &model.controls, dt);
        export_model_outputs();
        if (!lamp_end && lights_array[lock_light] == draw_lock_off)
            lamp_end = t;
        if (!cranks_back && ifei_crank_l_eng_switch_pos && ifei_crank_r_eng_switch_pos)
            cranks_back = t;
        if (t == 16999) {
            EXPECT_EQ(model.engine.apu_running, 1);
        }
    }
    EXPECT_EQ(lamp_end, 5400);
    EXPECT_GT(cranks_back, 5200);
    EXPECT_EQ(model.engine.apu_running, 0);
    EXPECT_EQ(ifei_apu_switch_pos, 1);
    EXPECT_EQ(cockpit_switches_to_redraw, 7ull << 31);
    EXPECT_GT(model.engine.engines[0].spool, 0.6);
}

TEST_F(engines, no_start_without_power_or_fuel_and_no_stop_above_0_65_spool)
{
    initialise_engine_model(&model.engine, 0.0, 0.0, 0);
    turn_engine1_on(0);
    EXPECT_EQ(left().running, 0);               // neither APU nor the other engine
    model.engine.apu_running = 1;
    model.mass.fuel_weight = 0.0;
    turn_engine1_on(0);
    EXPECT_EQ(left().running, 0);               // no fuel
    model.mass.fuel_weight = 100.0;
    turn_engine1_on(0);
    EXPECT_EQ(left().running, 1);
    // The APU does not start with an engine running.
    model.engine.apu_running = 0;
    model.engine.light_test_end = 0;
    turn_apu_on(0);
    EXPECT_EQ(model.engine.apu_running, 0);
    // The second engine starts from the first.
    turn_engine2_on(0);
    EXPECT_EQ(right().running, 1);
    EXPECT_EQ(model.engine.apu_off_time, game_clock_time + 12000);

    left().spool = 0.65;
    turn_engine1_off(0);
    EXPECT_EQ(left().running, 1);
    left().spool = 0.6499;
    turn_engine1_off(0);
    EXPECT_EQ(left().running, 0);
    right().spool = 0.7;
    turn_engine2_off(0);
    EXPECT_EQ(right().running, 1);
}

TEST(pdot, opposite_sides_of_military_power_take_the_fixed_targets)
{
    const double k = 0.02 * 1.8763;
    struct { double power, throttle, target, rate; } cases[] = {
        {0.6, 1.0, convert_throttle_to_power(1.0), 2.0},      // both above 50 %
        {0.3, 1.0, 60.0, rtau(60.0 - 30.0)},                  // commanded above, present below
        {0.6, 0.5, 40.0, 3.0},                                // commanded below, present above
        {0.2, 0.5, convert_throttle_to_power(0.5), 1.0},      // both below, close
        {0.0, 0.76, convert_throttle_to_power(0.76), rtau(convert_throttle_to_power(0.76))},
    };
    for (auto c : cases)
        EXPECT_NEAR(pdot(c.power, c.throttle), c.rate * (c.target - c.power * 100.0) * k, 1e-12)
            << c.power << " " << c.throttle;
    struct { double dp, tau; } taus[] = {{-10, 1.0}, {25, 1.0}, {30, 0.82}, {49.9, 0.1036}, {50, 0.1}, {80, 0.1}};
    for (auto t : taus)
        EXPECT_NEAR(rtau(t.dp), t.tau, 1e-12) << t.dp;
    EXPECT_NEAR(convert_throttle_to_power(0.77), 50.0038, 1e-9);
    EXPECT_NEAR(convert_throttle_to_power(1.0), 100.0, 1e-9);
    EXPECT_NEAR(convert_power_to_throttle(1.0), 0.7699414845, 1e-9);
    EXPECT_NEAR(convert_power_to_throttle(2.0), 1.0, 1e-6);
}

TEST_F(engines, reheat_starts_at_throttle_0_76_above_0_98_spool)
{
    for (double throttle : {0.76, 0.7599}) {
        initialise_engine_model(&model.engine, 1.0, 0.0, 1);
        left().spool = right().spool = 0.99;
        left().reheat = right().reheat = 0.5;
        model.controls.throttle_command_1 = throttle;
        model.controls.power_setting_1 = 0.5;
        run(1);
        double p = (0.99 - 0.6) * 2.5;
        p += pdot(p * 0.5, std::min(throttle, 0.76)) * dt;
        double expected = 0.5 - 0.5 * dt;
        if (throttle >= 0.76) {
            double total = p + 0.5;
            total += pdot(total * 0.5, throttle) * dt;
            expected = total - p;
        }
        EXPECT_NEAR(left().reheat, expected, 1e-12) << throttle;
        EXPECT_NEAR(model.controls.power_setting_1, throttle >= 0.76 ? expected : 0.0, 1e-12) << throttle;
    }
}

TEST_F(engines, full_throttle_lights_the_reheat_and_the_pilot_calls_it)
{
    initialise_engine_model(&model.engine, 1.0, 0.0, 1);
    model.controls.throttle_command_1 = 1.0;
    int32_t calls = random_pilot_samples_played;
    run(2000);
    EXPECT_NEAR(left().reheat, 1.0, 1e-9);
    EXPECT_NEAR(right().reheat, 1.0, 1e-9);
    EXPECT_NEAR(left().thrust, engine_thrust_table[2][0][0], 1e-6);
    EXPECT_NEAR(left().throttle_position, 1.0, 1e-6);
    EXPECT_EQ(last_random_pilot_row, 10);
    EXPECT_EQ(random_pilot_samples_played - calls, 1);
    // Back to military power the reheat dies away at 0.5 a second.
    model.controls.throttle_command_1 = 0.76;
    run(1);
    model.controls.throttle_command_1 = 0.7;
    run(400);
    EXPECT_EQ(left().reheat, 0.0);
    EXPECT_EQ(play_ab_on_speech, 1);
    EXPECT_NEAR(left().thrust, engine_thrust_table[0][0][0] +
                                   (engine_thrust_table[1][0][0] - engine_thrust_table[0][0][0]) *
                                       std::clamp((left().spool - 0.6) * 2.5, 0.0, 1.0), 1e-6);
}

TEST(engine_table_thrust, meets_the_table_at_its_points_and_interpolates_inside_a_cell)
{
    initialise_engine_constants();
    for (int32_t s = 0; s < engine_settings; s++)
        for (int32_t i = 0; i < engine_mach_rows - 1; i++)
            for (int32_t j = 0; j < engine_altitude_columns - 1; j++)
                ASSERT_NEAR(engine_table_thrust(s, i * 0.2, j * 10000.0), engine_thrust_table[s][i][j], 1e-6)
                    << s << " " << i << " " << j;

    auto bilinear = [](int32_t s, double m, double h) {
        auto i = static_cast<int32_t>(m / 0.2), j = static_cast<int32_t>(h / 10000.0);
        double fm = (m - i * 0.2) / 0.2, fh = (h - j * 10000.0) / 10000.0;
        const auto& t = engine_thrust_table[s];
        return t[i][j] * (1 - fm) * (1 - fh) + t[i + 1][j] * fm * (1 - fh) + t[i][j + 1] * (1 - fm) * fh +
               t[i + 1][j + 1] * fm * fh;
    };
    struct { double m, h; } points[] = {{0.1, 5000}, {0.93, 36000}, {1.77, 61234}, {2.05, 12000}, {0.01, 69000}};
    for (int32_t s = 0; s < engine_settings; s++)
        for (auto p : points)
            EXPECT_NEAR(engine_table_thrust(s, p.m, p.h), bilinear(s, p.m, p.h), 1e-6) << s << " " << p.m << " " << p.h;

    // Beyond the table: the last cell.
    for (int32_t s = 0; s < engine_settings; s++) {
        EXPECT_NEAR(engine_table_thrust(s, 3.0, 90000.0), bilinear(s, 2.199, 69999.0), 1e-6);
        EXPECT_NEAR(engine_table_thrust(s, -1.0, -500.0), engine_thrust_table[s][0][0], 1e-6);
    }
}

TEST(calculate_fuel_rate, speed_factor_and_consumption_per_pound_of_thrust)
{
    initialise_engine_constants();
    double sea_military = engine_fuel_flow_coefficients[1];
    EXPECT_NEAR(calculate_fuel_rate(1.0, 0.0, 399.9) / sea_military, 1.11992, 1e-9);
    EXPECT_NEAR(calculate_fuel_rate(1.0, 0.0, 400.0) / sea_military, 1.2, 1e-12);
    EXPECT_NEAR(calculate_fuel_rate(1.0, 0.0, 0.0) / sea_military, 0.8, 1e-12);

    // Before the speed factor: lb per lbf per hour at sea level, Mach 0.
    double factor = 0.8;
    double military = calculate_fuel_rate(1.0, 0.0, 0.0) / factor * 3600.0 / engine_thrust_table[1][0][0];
    double reheat = (calculate_fuel_rate(1.0, 0.0, 0.0) + calculate_fuel_rate_with_reheat(1.0, 0.0, 0.0)) / factor *
                    3600.0 / engine_thrust_table[2][0][0];
    EXPECT_NEAR(military, 0.57, 0.005);
    EXPECT_NEAR(reheat, 1.07, 0.005);

    // Altitude: 36,000 ft gives the high coefficients, and above 40,000 ft nothing changes.
    EXPECT_NEAR(calculate_fuel_rate(0.0, 36000.0, 0.0), 0.1453 * 0.8, 1e-12);
    EXPECT_EQ(calculate_fuel_rate(0.5, 40000.0, 300.0), calculate_fuel_rate(0.5, 55000.0, 300.0));
    EXPECT_EQ(calculate_fuel_rate(2.0, 0.0, 0.0), calculate_fuel_rate(1.0, 0.0, 0.0));
}

TEST_F(engines, the_exhaust_temperature_settles_on_its_targets)
{
    initialise_engine_model(&model.engine, 0.5, 0.0, 1);
    for (int32_t i = 0; i < 20000; i++) {
        update_engine_temperature(dt, &left());
        update_engine_temperature(dt, &right());
    }
    EXPECT_NEAR(left().temperature, left().spool * 631.3 + 452.6, 1e-6);
    EXPECT_NEAR(right().temperature, right().spool * 626.6 + 454.7, 1e-6);
    left().reheat = 0.5;
    left().running = 0;
    double t = left().temperature;
    update_engine_temperature(dt, &left());
    EXPECT_DOUBLE_EQ(left().temperature, t - t * 0.1 * dt);
    left().running = 1;
    for (int32_t i = 0; i < 20000; i++)
        update_engine_temperature(dt, &left());
    EXPECT_NEAR(left().temperature, 0.5 * 47.1 + 1083.9, 1e-6);
}

TEST_F(engines, a_stopped_engine_winds_down_and_gives_no_thrust)
{
    initialise_engine_model(&model.engine, 1.0, 0.0, 1);
    left().running = 0;
    run(1);
    EXPECT_EQ(left().thrust, 0.0);
    EXPECT_DOUBLE_EQ(left().spool, 1.0 - 1.0 * 0.1 * dt);
    EXPECT_DOUBLE_EQ(left().spool_lag, 1.0 - 1.0 * 0.05 * dt);
    EXPECT_GT(right().thrust, 10000.0);
}

TEST_F(engines, a_test_can_fix_both_thrusts)
{
    initialise_engine_model(&model.engine, 1.0, 0.0, 1);
    engine_thrust_fixed = 1;
    engine_fixed_thrust[0] = 1234.0;
    engine_fixed_thrust[1] = 5678.0;
    run(3);
    EXPECT_EQ(left().thrust, 1234.0);
    EXPECT_EQ(right().thrust, 5678.0);
    EXPECT_GT(left().fuel_rate, 0.0);
    engine_thrust_fixed = 0;
}

TEST_F(engines, dual_throttles_run_each_engine_from_its_own_lever)
{
    initialise_engine_model(&model.engine, 0.0, 0.0, 1);
    use_dual_throttles = 1;
    model.controls.throttle_command_1 = 0.0;
    model.controls.throttle_command_2 = 0.76;
    run(4000);
    EXPECT_NEAR(left().spool, 0.6, 1e-3);
    EXPECT_GT(right().spool, 0.98);
    use_dual_throttles = 0;
    run(4000);
    EXPECT_NEAR(right().spool, 0.6, 1e-3);
}

} // namespace

// ---- A cold start and run-up flown through the controls, keyboard only ---------------------------
//
// Driven as the frame loop does it: each frame the held keys' tick counts grow as the timer does
// it (5 ticks a 0.05 s frame), then the control step and the flight model's driver, which runs the
// engines and feeds the tanks in its ten sub-steps; the game clock moves 10 ticks a frame.

namespace {

// On the fixture runway, 800 ft in from its south end, the take-off run ahead.
struct run_up : test_support::full_model_fixture {
    static constexpr int32_t key_equals = 0x0D, key_down = 0x50;
    double integral = 0.0;          // of the fuel flow, lb
    double last_flow = 0.0;         // both engines' flow at the end of the last frame, lb/s
    int32_t frames = 0;

    void TearDown() override
    {
        for (int32_t key : {key_equals, key_down}) {
            windows_key_int(key | 0x80);
            db_16bit.key_held[key] = 0;
        }
    }
    static void hold(int32_t key, bool down)
    {
        windows_key_int(down ? key : key | 0x80);
        event_record e;
        while (get_event(&e)) {
        }
    }
    static double flow()
    {
        return model.engine.engines[0].fuel_rate + model.engine.engines[1].fuel_rate;
    }
    void frame()
    {
        for (int32_t key : {key_equals, key_down})
            if (check_key(key))
                db_16bit.key_held[key] += 5;
        update_controls();
        update_flight_model();
        game_clock_time += 10;
        // The tanks pay each sub-step's flow x dt, and only the frame's last flow shows. For a flow
        // linear within the frame the ten sub-steps sum to the trapezoid over the frame plus half
        // a sub-step's worth of the frame's change; the spool's curve leaves about 1e-6 lb a frame
        // while it accelerates.
        double f = flow();
        integral += (last_flow + f) * 0.5 * frame_time + (f - last_flow) * 0.5 * frame_time / 10;
        last_flow = f;
        if (++frames % 100 == 0)
            trace();
    }
    void frames_for(double seconds)
    {
        for (int32_t n = static_cast<int32_t>(seconds / frame_time); n > 0; n--)
            frame();
    }
    static void trace()
    {
        std::printf("t %6.1f s lever %.3f APU %d ias %5.1f kt alt %6.1f ft ground %d tanks L%d R%d",
                    game_clock_time / 200.0, model.controls.throttle_lever_1, model.engine.apu_running,
                    model.aero.indicated_airspeed / test_support::knot, model.aero.altitude, model.ground.on_ground,
                    active_left_engine_tank + 1, active_right_engine_tank + 1);
        for (const engine_record& e : model.engine.engines)
            std::printf(" | spool %.4f thrust %7.1f reheat %.3f flow %.4f lb/s %6.1f K", e.spool, e.thrust, e.reheat,
                        e.fuel_rate, e.temperature);
        std::printf(" | fuel");
        for (const fuel_tank_record& t : model.fuel.tanks)
            std::printf(" %.1f", t.tank_contents);
        std::printf("\n");
    }
};

TEST_F(run_up, a_cold_start_on_the_runway_spools_both_engines_to_military_and_reheat)
{
    game_clock_time = 1000;
    view_mode = 0;
    view_moves = 0;
    control_input_type = 1;
    infinite_fuel = 0;
    engine_thrust_fixed = 0;
    initialise_controls();
    int32_t ground = get_terrain_elevation(runway_x, runway_y);
    start(ground / static_cast<double>(test_support::foot), runway_x, runway_y);
    ASSERT_EQ(model.ground.on_ground, 1);
    ASSERT_EQ(model.engine.engines[0].running | model.engine.engines[1].running, 0);
    double fuel_at_start = get_all_Skarn_fuel();
    wheelbrake_state = 1;

    // Shift+Alt+Backspace: the quick start through the start switches.
    register_flight_model_keys();
    EXPECT_EQ(dispatch_key(0x500E), 0);
    EXPECT_EQ(ifei_apu_switch_pos | ifei_crank_l_eng_switch_pos | ifei_crank_r_eng_switch_pos, 0);
    frames_for(5.0);
    EXPECT_EQ(model.engine.apu_running, 1);
    EXPECT_EQ(model.engine.engines[0].running & model.engine.engines[1].running, 1);
    EXPECT_NEAR(model.engine.engines[0].spool, 0.6, 0.01);

    // '=' held: the lever stops at 0.74; released it clicks into 0.76.
    hold(key_equals, true);
    frames_for(4.0);
    EXPECT_DOUBLE_EQ(model.controls.throttle_lever_1, 0.74);
    EXPECT_EQ(ifei_crank_l_eng_switch_pos & ifei_crank_r_eng_switch_pos, 1);
    hold(key_equals, false);
    frames_for(30.0);
    EXPECT_DOUBLE_EQ(model.controls.throttle_lever_1, 0.76);
    // Military thrust from the table at the aircraft's Mach number and height (the brakes hold
    // it at rest; the runway's 7.5 ft give 14,137.4 lb, not the sea level's 14,140).
    double military = engine_table_thrust(1, model.aero.mach, model.aero.altitude);
    for (const engine_record& e : model.engine.engines) {
        EXPECT_GT(e.spool, 0.98);
        EXPECT_NEAR(e.reheat, 0.0, 1e-9);
        EXPECT_NEAR(e.thrust, military, 1e-6);
        EXPECT_GT(e.temperature, 1075.0);
    }

    // Pressed again: through the detent into reheat; brakes off for the take-off run.
    wheelbrake_state = 0;
    hold(key_equals, true);
    frames_for(3.0);
    hold(key_equals, false);
    // The down arrow held from 150 kt: it rotates and lifts off, then the stick is let go.
    int32_t n = 0;
    while (n++ < 2000 && model.aero.indicated_airspeed < 150 * test_support::knot)
        frame();
    ASSERT_EQ(model.ground.on_ground, 1);
    skarn_landed = 1;
    hold(key_down, true);
    for (n = 0; n < 2000 && model.ground.on_ground; n++)
        frame();
    ASSERT_EQ(model.ground.on_ground, 0);
    EXPECT_EQ(skarn_landed, 0);
    hold(key_down, false);
    double lift_off_height = model.aero.altitude;
    frames_for(5.0);
    EXPECT_GT(model.aero.altitude, lift_off_height + 50.0);
    EXPECT_GT(model_rate_of_climb, 0);
    while (game_clock_time < 1000 + 200 * 74)
        frame();
    EXPECT_DOUBLE_EQ(model.controls.throttle_lever_1, 1.0);
    double full_reheat = engine_table_thrust(2, model.aero.mach, model.aero.altitude);
    for (const engine_record& e : model.engine.engines) {
        EXPECT_NEAR(e.reheat, 1.0, 1e-6);
        EXPECT_NEAR(e.thrust, full_reheat, 1.0);
        EXPECT_GT(e.fuel_rate, 5.0);
    }
    // The APU stopped 12,000 ticks after the second engine lit.
    EXPECT_EQ(model.engine.apu_running, 0);
    EXPECT_EQ(ifei_apu_switch_pos, 1);
    EXPECT_EQ(active_left_engine_tank + 1, 5);
    EXPECT_EQ(active_right_engine_tank + 1, 6);
    EXPECT_NEAR(fuel_at_start - get_all_Skarn_fuel(), integral, integral * 1e-4);
    EXPECT_GT(integral, 100.0);
}

} // namespace
