// source/models/engine.cpp
#include "source/models/engine.h"

#include "library/maths/random.h"

namespace skarn {

int32_t ifei_apu_switch_pos = 1;

// Until the engine model is built the engines give no thrust; a start sets what the displays
// read: running, and the core speed of the throttle asked for.
void initialise_engine_model(engine_block* engines, double throttle, double, int32_t running)
{
    for (int32_t i = 0; i < 2; i++) {
        engine_record& e = engines->engines[i];
        e = {};
        e.engine_index = i;
        e.thrust_factor = 1.0;
        if (!running)
            continue;
        e.running = 1;
        e.spool = e.spool_lag = 0.4 * throttle + 0.6;
    }
    ifei_apu_switch_pos = 1;
}

// The thrusts stay what they were set to (0 from a start) and no fuel flows.
void process_engine_model(engine_block*, aero_block*, control_block*, double) {}

double randomise(double low, double high)
{
    return low + (high - low) * rand() / 32767.0;
}

int32_t turn_engine1_off(int32_t) { return 0; }
int32_t turn_engine1_on(int32_t) { return 0; }
int32_t turn_engine2_off(int32_t) { return 0; }
int32_t turn_engine2_on(int32_t) { return 0; }
int32_t turn_apu_on(int32_t) { return 0; }
int32_t quick_engine_start(int32_t) { return 0; }
int32_t discharge_fire_extinguisher(int32_t) { return 0; }
int32_t select_fire_extinguisher_left(int32_t) { return 0; }
int32_t select_fire_extinguisher_right(int32_t) { return 0; }
int32_t select_fire_extinguisher_apu(int32_t) { return 0; }

} // namespace skarn
