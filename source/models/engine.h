// source/models/engine.h
#pragma once
#include <cstdint>

#include "source/models/model.h"

namespace skarn {

// The two engines and the APU.
void initialise_engine_model(engine_block* engines, double throttle, double reheat, int32_t running);
void process_engine_model(engine_block* engines, aero_block* aero, control_block* controls, double dt);
// low + (high - low) x rand() / 32767.
double randomise(double low, double high);

// The APU start switch: 1 at rest, 0 pressed.
extern int32_t ifei_apu_switch_pos;

int32_t turn_engine1_off(int32_t key);
int32_t turn_engine1_on(int32_t key);
int32_t turn_engine2_off(int32_t key);
int32_t turn_engine2_on(int32_t key);
int32_t turn_apu_on(int32_t key);
int32_t quick_engine_start(int32_t key);
int32_t discharge_fire_extinguisher(int32_t key);
int32_t select_fire_extinguisher_left(int32_t key);
int32_t select_fire_extinguisher_right(int32_t key);
int32_t select_fire_extinguisher_apu(int32_t key);

} // namespace skarn
