// source/models/engine.h
#pragma once
#include <cstdint>

#include "source/models/model.h"

namespace skarn {

// The two afterburning engines and the APU: spool from throttle to core speed, reheat, thrust
// from tables by Mach number and altitude, fuel flow, exhaust temperature and the start-up.
void initialise_engine_model(engine_block* engines, double throttle, double reheat, int32_t running);
// Once per flight-model sub-step of dt seconds.
void process_engine_model(engine_block* engines, aero_block* aero, control_block* controls, double dt);
void initialise_engine_constants();

// The spool law: the change of the 0..1 power per second towards the throttle's power.
double pdot(double power, double throttle);
double rtau(double dp);
double convert_throttle_to_power(double throttle);      // percent, 50 military
double convert_power_to_throttle(double power);         // 0..2 power to the lever's 0..1
// Fuel flow, lb/s, at an altitude in feet and an indicated airspeed in knots.
double calculate_fuel_rate(double power, double altitude, double speed);
double calculate_fuel_rate_with_reheat(double reheat, double altitude, double speed);
void update_fuel_rate(double dt, engine_record* engine);
void update_engine_temperature(double dt, engine_record* engine);
// Table thrust of one setting (0 idle, 1 military, 2 full reheat), lb, clamped into the table.
double engine_table_thrust(int32_t setting, double mach, double altitude);

// low + (high - low) x rand() / 32767.
double randomise(double low, double high);

// settings x Mach rows 0.0..2.2 x altitude columns 0..70,000 ft, lb per engine.
constexpr int32_t engine_settings = 3, engine_mach_rows = 12, engine_altitude_columns = 8;
extern const double engine_thrust_table[engine_settings][engine_mach_rows][engine_altitude_columns];
// Dry flow at sea level idle and military, at 36,000 ft idle and military; reheat extra flow
// likewise at no and full reheat.
extern const double engine_fuel_flow_coefficients[8];

// The start switches: 1 at rest, 0 pressed; each springs back at its release time.
extern int32_t ifei_apu_switch_pos, ifei_crank_l_eng_switch_pos, ifei_crank_r_eng_switch_pos;
extern int32_t ifei_apu_switch_timer, ifei_crank_l_eng_switch_timer, ifei_crank_r_eng_switch_timer;
extern int32_t play_ab_on_speech, play_ab_off_speech;
// The cockpit switches the start-up redraws.
constexpr int32_t apu_switch = 31, crank_l_eng_switch = 32, crank_r_eng_switch = 33;

// A test's hold on the thrusts: while set, process_engine_model runs as usual and then leaves
// both engines at these thrusts, lb.
extern int32_t engine_thrust_fixed;
extern double engine_fixed_thrust[2];

int32_t turn_engine1_off(int32_t key);
int32_t turn_engine1_on(int32_t key);
int32_t turn_engine2_off(int32_t key);
int32_t turn_engine2_on(int32_t key);
int32_t turn_apu_on(int32_t key);
int32_t quick_engine_start(int32_t key);

} // namespace skarn
