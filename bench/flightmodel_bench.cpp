// bench/flightmodel_bench.cpp
// The full flight model's call (ten sub-steps) beside the bare libm work of the same number of
// trigonometric and square-root calls: what the model costs over its own arithmetic. A frame
// has 16 ms; the measured_us counter is one call.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_world.h"
#include "bench/ratio.h"
#include "source/controls.h"
#include "source/drone/user_drone.h"
#include "source/gameloop.h"
#include "source/menus/gamethrd.h"
#include "source/models/fullmodel.h"
#include "source/models/model.h"

using namespace skarn;

namespace {

// One sub-step of the full model in flight makes about 27 such calls: ten for the attitude's
// and the airflow's sines and cosines, the airflow's square root, arc cosine and arc sine, the
// forces' and commands' sines and cosines, the Euler angles and the two moduli.
double libm_sub_step(double x)
{
    double s = 0.0;
    for (int i = 0; i < 12; i++)
        s += std::sin(x + i * 0.01);
    for (int i = 0; i < 9; i++)
        s += std::cos(x - i * 0.01);
    for (int i = 0; i < 3; i++)
        s += std::sqrt(x * x + i + 1.0);
    s += std::acos(0.5 * std::sin(x));
    s += std::asin(0.25 * std::cos(x));
    s += std::atan2(x, 1.0 + s * 1e-9);
    return s;
}

void bench_update_flight_model(benchmark::State& state)
{
    bench_support::load_bench_war_zone(320, 200);
    setup_morv_drone();
    model_id = 1;
    frame_time = 0.02;
    start_heading = 0;
    model_vp->x = model_vp->y = 0x4000000;
    model_vp->z = 10000 * 256;
    initialise_flight_model();
    model.engine.engines[0].thrust = model.engine.engines[1].thrust = 8000.0;
    double x = 0.1;
    auto flight = [] {
        update_flight_model();
        // Held in level flight at the start's height and speed so that every batch flies alike.
        if (model.state.position.z > -9000.0 || model.state.position.z < -11000.0) {
            model.state.position.z = -10000.0;
            model.state.u = 595.0;
            model.state.v = model.state.w = 0.0;
        }
    };
    auto libm = [&x] {
        double s = 0.0;
        for (int i = 0; i < 10; i++)
            s += libm_sub_step(x + i * 0.001);
        x = std::fmod(x + 0.37, 3.0);
        benchmark::DoNotOptimize(s);
    };
    ratio_of(state, flight, libm, 2000, 3.0);
}

} // namespace

BENCHMARK(bench_update_flight_model)->Name("update_flight_model")->Iterations(20)->Unit(benchmark::kMillisecond);
