// bench/warmodel_bench.cpp
// One war-model step over 12,000 drones of both sides spread over 400 sectors, half of them
// aircraft, beside the floor of the same reads: a bare walk over as many drones, grid cells, side
// records and list entries as the step read (the step counts them). Each drone searches on one
// step in four, so a quarter search each step. The aircraft fly at 20 ft, too low for any air
// search to take them: every search walks all its rings and finds nothing, the step's most costly
// case, and the step stays the same from one call to the next. measured_us is one step.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_world.h"
#include "bench/ratio.h"
#include "library/3dvisual/mobile.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/gameloop.h"
#include "source/warmodel/warmodel.h"
#include "source/weapons/weapons.h"

using namespace skarn;

namespace {

constexpr int32_t drone_count = 12000, sectors_on_a_side = 20, first_sector = 20;
constexpr int32_t sector_count = sectors_on_a_side * sectors_on_a_side;
constexpr int32_t per_task = 4;

void set_up_drones()
{
    initialise_mobile_object_map();
    initialise_warmodel_map();
    set_user_place_mobile_object(war_model_place_mobile_object);
    set_user_remove_mobile_object(war_model_remove_mobile_object);
    war_model_random_number = 1;
    uint32_t seed = 7;
    task_record* task = nullptr;
    for (int32_t i = 0; i < drone_count; i++) {
        // Each sector in turn: sides alternate every 400 drones, aircraft and vehicles every 800.
        const int32_t s = i % sector_count, side = (i / sector_count) % 2 + 1;
        const bool air = (i / (2 * sector_count)) % 2 == 0;
        if (i % per_task == 0)
            task = create_task(), set_task_side(task, side), set_task_type(task, air ? 1 : 9);
        drone_record* d = create_drone(task);
        set_drone_object_number(d, air ? 225 : 54);
        seed = seed * 1103515245u + 12345u;
        const int32_t x = ((first_sector + s % sectors_on_a_side) << 22) + static_cast<int32_t>((seed >> 8) & 0x3FFFFF);
        seed = seed * 1103515245u + 12345u;
        const int32_t y = ((first_sector + s / sectors_on_a_side) << 22) + static_cast<int32_t>((seed >> 8) & 0x3FFFFF);
        set_drone_position(d, x, y, air ? 20 * 256 : 0);
        d->flags |= drone_flag_armed | drone_flag_start_speed;
        d->driver = -1;
        d->start_time = 0;
        place_mobile_object(&d->object);
    }
}

void bench_war_model_step(benchmark::State& state)
{
    bench_support::load_bench_war_zone(320, 200);
    initialise_drone_headers();
    set_up_drones();
    game_clock_time = 1000;
    num_frames = 0;
    auto step = [] {
        update_war_model();
        num_frames++;
    };
    // What one step reads, over the four steps in which every drone searches once.
    const war_model_read_counts before = war_model_reads;
    for (int32_t i = 0; i < 4; i++)
        step();
    const war_model_read_counts read{(war_model_reads.drones - before.drones) / 4, (war_model_reads.cells - before.cells) / 4,
                                     (war_model_reads.records - before.records) / 4,
                                     (war_model_reads.entries - before.entries) / 4};
    // The floor: the same number of drone records, grid cells, side records and list entries,
    // each looked at once, in order.
    auto walk = [&read] {
        int64_t sum = 0;
        for (int64_t i = 0; i < read.drones; i++) {
            const drone_record& d = drone_data[i % drone_count];
            sum += d.flags + d.number_in_task + d.drone_class;
        }
        for (int64_t i = 0; i < read.cells; i++) {
            const war_model_cell& c = war_model[first_sector + i % sectors_on_a_side][first_sector + (i / sectors_on_a_side) % sectors_on_a_side];
            sum += c.allied != nullptr;
        }
        for (int64_t i = 0; i < read.records; i++)
            sum += warmodel_sector_pool[i % (2 * sector_count)].air_count;
        for (int64_t i = 0; i < read.entries; i++) {
            const target_handle* entry = warmodel_sector_pool[(i / war_model_list_size) % (2 * sector_count)].ground_list[i % war_model_list_size];
            sum += entry ? entry->type : 0;
        }
        benchmark::DoNotOptimize(sum);
    };
    ratio_of(state, step, walk, 8, 3.0);
    state.counters["drones"] = static_cast<double>(read.drones);
    state.counters["cells"] = static_cast<double>(read.cells);
    state.counters["records"] = static_cast<double>(read.records);
    state.counters["entries"] = static_cast<double>(read.entries);
}

} // namespace

BENCHMARK(bench_war_model_step)->Name("war_model_step_12000_drones_400_sectors")->Iterations(10)->Unit(benchmark::kMillisecond);
