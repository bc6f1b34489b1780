// bench/flyto_bench.cpp
// One fly-to step of 2,000 helicopters flying between raised waypoints over the land of the
// benchmark zone, beside the floor of the same points: the two terrain lookups each fly-to makes
// and one move in the mobile-object map. measured_us is the whole step of 2,000.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_world.h"
#include "bench/ratio.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/flyto.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"

using namespace skarn;

namespace {

// Sets up 2,000 helicopters once and times two steps over them: fly, which runs the real fly-to
// and changes waypoint on arrival, and floor, which makes only the terrain lookups and the map
// moves. Both work on the same drones, so the floor's lookups follow wherever fly has taken them.
constexpr int32_t helicopters = 2000;

void bench_drone_fly_to(benchmark::State& state)
{
    bench_support::load_bench_war_zone(320, 200);
    initialise_drone_headers();
    delta_time = 0x7FFFFFFF / 20;
    std::vector<drone_record*> drones;
    task_record* task = create_task();
    for (int32_t i = 0; i < helicopters; i++) {
        // A grid of 50 columns and 40 rows, 0x40000 apart: i = 123 is column 23, row 2, at x
        // 0x15C0000 and y 0x1080000.
        int32_t x = 0x1000000 + (i % 50) * 0x40000, y = 0x1000000 + (i / 50) * 0x40000;
        drone_record* d = create_drone(task);
        set_drone_object_number(d, 64);
        int32_t top = get_terrain_elevation(x, y) + 2000 * 256;
        for (int32_t k = 0; k < 2; k++) {
            waypoint_record* w = append_waypoint(d);
            w->type = 2;
            w->x = x + k * 0x200000;
            w->y = y + k * 0x100000;
            w->z = top;
            w->speed = 100 * 432;
        }
        // The first waypoint is the drone's own starting point, so it heads for the second.
        d->current_waypoint = d->first_waypoint->next;
        set_drone_position(d, x, y, top);
        d->speed = 100 * 432;
        place_mobile_object(&d->object);
        drones.push_back(d);
    }
    const int32_t* row = air_drone_characteristics[helicopter_aircraft_type];
    auto fly = [&drones, row] {
        for (drone_record* d : drones) {
            waypoint_record* w = d->current_waypoint;
            int32_t point[3] = {w->x, w->y, w->z};
            // A nonzero result moves the drone on to the next waypoint, and from the last back to
            // the first, so the route never runs out however many steps are timed.
            if (drone_fly_to(d, point, row[characteristic_pitch_rate], row[characteristic_turn_rate],
                             row[characteristic_bank], row[characteristic_acceleration], row[characteristic_min_speed],
                             row[characteristic_max_speed], d->speed))
                d->current_waypoint = w->next ? w->next : d->first_waypoint;
        }
    };
    int32_t sign = 1;
    auto floor = [&drones, &sign] {
        int64_t sum = 0;
        for (drone_record* d : drones) {
            sum += get_terrain_elevation(d->position.x, d->position.y);
            sum += get_terrain_elevation(d->position.x + d->velocity[0], d->position.y + d->velocity[1]);
            move_mobile_object(&d->object, sign, sign, 0);
        }
        // Successive runs pass +1 and then -1, so that the moves cancel instead of carrying the
        // objects steadily away.
        sign = -sign;
        benchmark::DoNotOptimize(sum);
    };
    ratio_of(state, fly, floor, 20, 3.0);
}

} // namespace

BENCHMARK(bench_drone_fly_to)->Name("drone_fly_to_2000_helicopters")->Iterations(20)->Unit(benchmark::kMillisecond);
