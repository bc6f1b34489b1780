// bench/rwr_bench.cpp
// The radar warning receiver's step over a full drone pool: 12,000 drones in 1,000 tasks of 12,
// scattered over the map, every other task enemy, so that the 25 sectors round the player hold
// a few dozen enemy emitters. It is held against a bare walk of the same task and drone lists
// that reads each drone's position and side, as the step must at the least.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/bench_world.h"
#include "bench/ratio.h"
#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/avionics/rwr.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/gameplay/gameplay.h"

using namespace skarn;

namespace {

constexpr int32_t tasks = 1000, per_task = 12;
constexpr int32_t fighter_shape = 228;

void fill_pool()
{
    bench_support::load_bench_war_zone(320, 200);
    initialise_drone_headers();
    destroy_all_tasks();
    destroy_all_gameplay_data();
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>(seed >> 4 & 0x0FFFFFFF);
    };
    for (int32_t t = 0; t < tasks; t++) {
        task_record* task = create_task();
        const uint32_t side = t % 2 ? 2u : 1u;
        for (int32_t i = 0; i < per_task; i++) {
            drone_record* d = create_drone(task);
            d->object.shape = fighter_shape;
            d->object.flags = (d->object.flags & ~instance_side_mask) | side << instance_side_shift;
            d->position.x = next();
            d->position.y = next();
            d->position.z = 10000 * 256;
            d->dead = 0;
            if (t == 0 && i == 0)
                user_drone = d;
        }
    }
    user_drone->position.x = user_drone->position.y = 32 << 22;
    cockpit_display_values.heading = 0;
    initialise_rwr();
}

int32_t bare_walk()
{
    int32_t near = 0;
    const int32_t px = user_drone->position.x >> 22, py = user_drone->position.y >> 22;
    for (task_record* task = get_first_task(); task; task = get_next_task(task))
        for (drone_record* d = task->first_drone; d; d = get_next_drone(d)) {
            for (drone_record* m = d->first_member; m; m = get_next_simple_drone(m))
                near += m->position.x >> 22 == px;
            const int32_t dx = (d->position.x >> 22) - px, dy = (d->position.y >> 22) - py;
            near += dx * dx + dy * dy <= 8 && get_drone_side(d) == 2 && !d->dead;
        }
    return near;
}

void bench_update_rwr_system(benchmark::State& state)
{
    fill_pool();
    update_rwr_system();
    state.counters["emitters"] = number_of_rwr_threats;
    ratio_of(
        state, [] { update_rwr_system(); }, [] { benchmark::DoNotOptimize(bare_walk()); }, 20, 3.0);
    destroy_all_tasks();
    user_drone = nullptr;
}
BENCHMARK(bench_update_rwr_system)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
