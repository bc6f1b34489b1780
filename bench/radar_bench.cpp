// bench/radar_bench.cpp
// One operating step of the air-to-air radar in RWS at 80 nm with 2,000 aircraft spread over the
// benchmark war zone, the player at 10,000 ft in the middle of the map, against the beam's own
// eight tests run on every one of the 2,000 in the same run: the footprint must spare the radar
// most of that work. The limit is a quarter of it.
#include <benchmark/benchmark.h>

#include "bench/bench_world.h"
#include "bench/ratio.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "source/radar/aaradar.h"
#include "source/radar/scanvol.h"

using namespace skarn;

namespace {

constexpr int32_t width = 640, height = 480;
constexpr int32_t foot = 256;
constexpr int32_t aircraft_count = 2000;

viewpoint player;
drone_record* aircraft[aircraft_count];

void set_up_world()
{
    static bool done = false;
    bench_support::load_bench_war_zone(width, height);
    player = {0x8000000, 0x8000000, 10000 * foot, {q31_one, 0, 0, 0, q31_one, 0, 0, 0, q31_one}};
    model_vp = &player;
    cockpit_display_values = {};
    frame_time = 0.02;
    delta_time = static_cast<int32_t>(0.02 * 2147483647.0);
    if (done)
        return;
    done = true;
    game_clock_time = 1000;
    uint32_t seed = 23;
    task_record* task = nullptr;
    for (int32_t i = 0; i < aircraft_count; i++) {
        if (i % 4 == 0) {
            task = create_task();
            set_task_side(task, 1 + i / 4 % 2);
            set_task_type(task, 1);
        }
        drone_record* d = create_drone(task);
        set_drone_object_number(d, 225);
        const auto x = static_cast<int32_t>(lcg_step(&seed) & 0x0FFFFFFF);
        const auto y = static_cast<int32_t>(lcg_step(&seed) & 0x0FFFFFFF);
        const auto z = get_terrain_elevation(x, y) + static_cast<int32_t>(2000 + lcg_step(&seed) % 30000) * foot;
        set_drone_position(d, x, y, z);
        get_transformation_matrix(lcg_step(&seed), 0, 0, d->position.matrix);
        set_drone_speed(d, 400 * 432);
        d->drone_class = 2;
        place_mobile_object(&d->object);
        aircraft[i] = d;
    }
    select_aa_radar_mode(radar_mode_none);
    select_aa_radar_mode(radar_mode_rws);
    air_radar_data.range_nm = 80;
}

void air_radar_step_against_every_aircraft(benchmark::State& state)
{
    set_up_world();
    auto step = [] {
        game_clock_time += 4;
        scan_air_to_air_radar();
        update_current_aa_target_details();
    };
    auto every_aircraft = [] {
        const int32_t elevation = calculate_real_radar_pitch(air_radar_data.beam_elevation, 0);
        for (drone_record* d : aircraft) {
            radar_target_entry record;
            benchmark::DoNotOptimize(air_contact_in_beam(&d->object, elevation, &record));
        }
    };
    ratio_of(state, step, every_aircraft, 50, 0.25);
    int32_t tracked = 0;
    for (const radar_target_entry& e : air_radar_target_data)
        tracked += e.state == 1;
    state.counters["tracked"] = tracked;
}

} // namespace

BENCHMARK(air_radar_step_against_every_aircraft)->Unit(benchmark::kMicrosecond)->Iterations(40);
