// source/models/engine_faults.h
#pragma once
#include <cstdint>

#include "source/models/model.h"

namespace skarn {

// What goes wrong with the engines: engine and afterburner faults, foreign-object ingestion,
// fuel leaks, engine and APU fires with the one-bottle extinguisher, and the bleed-air failures
// that take out the avionics one by one. The faults live in skarn_faults; their effects run
// inside the engine model every sub-step. Times are game-clock ticks.

// 1 while no afterburner fault, ingestion, engine fault or engine fire is present.
extern int32_t engines_have_no_faults;
// Each engine's thrust loss from fire, 0..1, left first.
extern double thrust_loss_factor[2];
// When an engine fire destroys the aircraft, and the next spread of an APU fire; 0 not armed.
extern double time_to_destruction, apu_fire_spread_timer;

// The extinguisher: the selected targets, the switch (0 rest, 2 armed, 3 discharged), the
// discharge under way, the spent bottle, the tick of discharge and the fire-out sounds due.
extern int32_t enable_fire_extinguisher_l_eng, enable_fire_extinguisher_r_eng, enable_fire_extinguisher_apu;
extern int32_t fire_extng_switch_pos, extinguisher_active, extinguisher_usedup;
extern double extinguish_time;
extern int32_t l_eng_fire_extinguished, r_eng_fire_extinguished, apu_fire_extinguished;
// The cockpit switch of the extinguisher.
constexpr int32_t fire_extinguisher_switch = 25;

// Ingestion: each engine's counter and its pending start (1.0).
extern float afterburner_ingestion_counter[2], initialise_ingestion_effect[2];
// Bleed air: the failed bleeds at the previous step.
extern int32_t last_number_of_bleed_fails;

// Flight-start reset of everything above and of the engine words and the APU-fire bit.
void initialise_engine_faults();

// ---- Generators, each with its comms message -------------------------------------------------
void generate_fault_engine1();
void generate_fault_engine2();
void generate_fire_engine1();
void generate_fire_engine2();
void generate_bleed_air_fail_engine1();
void generate_bleed_air_fail_engine2();
void generate_afterburner1_fault();
void generate_afterburner2_fault();
void generate_ingestion1_fault();
void generate_ingestion2_fault();
void generate_fuel_leak_left();
void generate_fuel_leak_right();
// An APU fire (there is no comms message for it).
void generate_apu_fire();

// ---- Extinguisher controls -------------------------------------------------------------------
// Each selects its target only while that unit burns.
int32_t select_fire_extinguisher_left(int32_t key);
int32_t select_fire_extinguisher_right(int32_t key);
int32_t select_fire_extinguisher_apu(int32_t key);
// An armed switch goes to discharged.
int32_t discharge_fire_extinguisher(int32_t key);
void extinguisher_on();
// Arming and discharge, every sub-step with the start switches.
void update_fire_extinguisher();

// ---- Per sub-step effects --------------------------------------------------------------------
// Pilot calls and warning tones; returns (and keeps) engines_have_no_faults.
int32_t check_engine_faults();
// The fire of the left or right engine, from its temperature update.
void do_engine1_fire(engine_record* engine);
void do_engine2_fire(engine_record* engine);
void do_apu_fire();
void do_bleed_air_fail();
// The fire-out sounds 1000 ticks after a fire was put out.
void update_fire_extinguished_sounds();
// The end of an engine's thrust step: fire loss and engine fault lower the thrust and spool.
void apply_engine_thrust_loss(engine_record* engine, double dt);
// The reheat branch: the effective reheat from the reheat level, with an afterburner fault's
// flicker and fade (cleared without a fault).
double afterburner_fault_reheat(const engine_record* engine, double reheat_level, double dt);
// One step of an ingestion surge while the engine's ingestion word is set.
void do_ingestion_surge(engine_record* engine);
// The fuel-flow multiplier of an engine's leak, 1.0 without one.
double fuel_leak_multiplier(const engine_record* engine, double dt);

// A warning tone at once and then every 1000 ticks while the condition holds and the master
// caution is lit; the due time (0 none) resets while it does not.
void repeat_warning_tone(int32_t* due, int32_t condition, int32_t sound);

} // namespace skarn
