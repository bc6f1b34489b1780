// bench/rounds_bench.cpp
// One step of the rounds in flight with the pool full: 1,024 gun rounds flying 500 ft over the
// benchmark war zone among 200 aircraft, each round fired by one of them, against the draw of one
// 3D frame of the same world from 10,000 ft looking over them, in the same run. The pool is built
// again between steps (not timed), so that every step moves, turns and checks all 1,024. The limit
// is a quarter of the frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/bench_world.h"
#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/system/timer.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/gameloop.h"
#include "source/weapons/missile.h"
#include "source/weapons/rounds.h"
#include "source/weapons/weapdata.h"

using namespace skarn;

namespace {

constexpr int32_t width = 800, height = 600;
constexpr int32_t foot = 256;
constexpr int32_t drone_count = 200;
constexpr int32_t gun = 21;

viewpoint eye;
drone_record* shooters[drone_count];

// Over the 5 x 5 sectors around a point ahead of the eye.
int32_t scatter(uint32_t* seed, int32_t centre)
{
    return centre - (5 << 21) + static_cast<int32_t>(lcg_step(seed) % (5u << 22));
}

void set_up_world()
{
    static bool done = false;
    bench_support::load_bench_war_zone(width, height);
    eye = {0x8000000, 0x6000000, 10000 * foot, {}};
    get_transformation_matrix(bench_support::degrees(20), bench_support::degrees(-30), 0, eye.matrix);
    if (done)
        return;
    done = true;
    initialise_weapon_data();
    initialise_rounds();
    frame_time = 0.02;
    delta_time = static_cast<int32_t>(0.02 * 2147483647.0);
    game_clock_time = 1000;
    uint32_t seed = 11;
    task_record* task = nullptr;
    for (int32_t i = 0; i < drone_count; i++) {
        if (i % 4 == 0) {
            task = create_task();
            set_task_side(task, 2);
            set_task_type(task, 1);
        }
        drone_record* d = create_drone(task);
        set_drone_object_number(d, 225);
        const int32_t x = scatter(&seed, eye.x), y = scatter(&seed, eye.y + (8 << 22) / 2);
        set_drone_position(d, x, y, get_terrain_elevation(x, y) + 600 * foot);
        set_drone_speed(d, 400 * 432);
        d->drone_class = 2;
        place_mobile_object(&d->object);
        shooters[i] = d;
    }
}

// 1,024 gun rounds just fired, each near its aircraft on a random heading.
void fill_pool()
{
    initialise_rounds();
    uint32_t seed = 5;
    for (int32_t i = 0; i < max_rounds_in_flight; i++) {
        drone_record* shooter = shooters[i % drone_count];
        weapon_round* r = create_weapon_round();
        r->type = gun;
        r->launcher = &shooter->own_handle;
        r->trail = -1;
        const int32_t x = scatter(&seed, eye.x), y = scatter(&seed, eye.y + (8 << 22) / 2);
        r->viewpoint = {x, y, get_terrain_elevation(x, y) + 500 * foot, {}};
        r->heading = static_cast<int32_t>(lcg_step(&seed));
        get_transformation_matrix(static_cast<binary_angle>(r->heading), 0, 0, r->viewpoint.matrix);
        r->speed = weapons_data[gun].speed;
        for (int k = 0; k < 3; k++) {
            r->velocity[k] = q31_mul(r->speed, r->viewpoint.matrix[3 + k]);
            r->previous_position[k] = (&r->viewpoint.x)[k];
        }
        r->range_from_launcher = 0x7FFFFFF;
        r->launch_time = game_clock_time;
        r->flags = round_launched;
        construct_3d_object(weapons_data[gun].object, &r->instance, &r->viewpoint, nullptr);
        r->instance.owner = r;
        r->instance.flags |= round_owner_kind | (shooter->object.flags & (3u << 9));
        place_round_object(r);
    }
}

template <typename Work>
double seconds_of_one(Work work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void update_rounds_against_a_frame(benchmark::State& state)
{
    set_up_world();
    double step = 1e9, frame = 1e9, movement = 1e9;
    int32_t left = 0;
    for (auto _ : state) {
        fill_pool();
        // The speed law and the moves alone, of the same rounds (nothing is moved by them).
        movement = std::min(movement, seconds_of_one([] {
            for (weapon_round& r : rounds_in_flight) {
                int32_t move[3];
                set_round_velocity(&r);
                calculate_round_movement(&r, move);
                benchmark::DoNotOptimize(move);
            }
        }));
        fill_pool();
        frame = std::min(frame, seconds_of_one([] { draw_3d_visual(&eye); }));
        step = std::min(step, seconds_of_one([] { update_rounds(); }));
        left = number_active_rounds;
    }
    initialise_rounds();
    state.counters["ratio"] = step / frame;
    state.counters["at_most"] = 0.25;
    state.counters["step_us"] = 1e6 * step;
    state.counters["frame_us"] = 1e6 * frame;
    state.counters["movement_us"] = 1e6 * movement;
    state.counters["rounds_left"] = left;
}
BENCHMARK(update_rounds_against_a_frame)->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace
