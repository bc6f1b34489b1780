// bench/deck_route_bench.cpp
// The deck route plotter beside an exact shortest-path solve over the same zones (the
// visibility graph of their corners, Dijkstra): the plot of the generated layout that takes the
// most router steps, the plot along the port side of a crowded deck, and the worst ratio over
// all generated layouts. The solve is the limit; the plot should stay within 20 times it. Beside
// that limit, the carrier step of a launch run: the whole deck (aircraft, crew, catapults, lifts,
// steam) stepped while another task's five aircraft are launched, its mean and worst step.
#include <benchmark/benchmark.h>

// The tests' deck set-up reads the tests' data folder, which is the benchmarks' own.
#ifndef SKARN_TEST_DATA
#define SKARN_TEST_DATA SKARN_BENCH_DATA
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "library/os/file.h"
#include "source/drone/carrier_control.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/dheader.h"
#include "source/drone/movement_files.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "source/drone/deck_paths.h"
#include "source/drone/deck_route.h"
#include "source/drone/deck_zones.h"
#include "source/drone/free_points.h"
#include "tests/support/carrier_layout.h"
#include "tests/support/deck_layout.h"
#include "tests/support/real_deck.h"
#include "tests/support/route_layouts.h"

using namespace skarn;
using test_support::ipoint;

namespace {

constexpr uint32_t generated_layouts = 2000;

struct plotter {
    test_support::deck_layout deck;
    point_node* definites = nullptr;
    movement_path out{};
    ~plotter()
    {
        reset_movement_path(&out);
        initialise_definites(&definites);
    }
    int32_t plot(ipoint s, ipoint t)
    {
        initialise_definites(&definites);
        reset_movement_path(&out);
        return carrier_drone_plot_route_mk_ii(&deck.tables, int32_t(s.x), int32_t(s.y), int32_t(t.x),
                                              int32_t(t.y), &out, 0x7FFFFFFF, &definites, 0);
    }
};

void prepare()
{
    initialise_maths_library();
    initialise_boundary_zone_reference_arrays();
}

struct worst_case {
    uint32_t seed = 0;
    int pair = 0;
    uint32_t steps = 0;
};

worst_case find_most_steps()
{
    static worst_case worst;
    static bool found = false;
    if (found)
        return worst;
    plotter p;
    for (uint32_t seed = 1; seed <= generated_layouts; ++seed) {
        const auto layout = test_support::generate_layout(p.deck, seed);
        for (int i = 0; i < 5; ++i) {
            route_plotter_steps = 0;
            p.plot(layout.pairs[i].first, layout.pairs[i].second);
            if (route_plotter_steps > worst.steps)
                worst = {seed, i, route_plotter_steps};
        }
    }
    found = true;
    return worst;
}

void bench_worst_generated_layout(benchmark::State& state)
{
    prepare();
    const worst_case worst = find_most_steps();
    plotter p;
    const auto layout = test_support::generate_layout(p.deck, worst.seed);
    const ipoint s = layout.pairs[worst.pair].first, t = layout.pairs[worst.pair].second;
    const auto zones = p.deck.obstacles();
    auto plot = [&] { benchmark::DoNotOptimize(p.plot(s, t)); };
    auto solve = [&] { benchmark::DoNotOptimize(test_support::shortest_path(zones, s, t)); };
    ratio_of(state, plot, solve, 20, 20.0);
    state.counters["router_steps"] = worst.steps;
    state.counters["seed"] = worst.seed;
    state.counters["zones"] = double(zones.size());
}

void bench_crowded_deck(benchmark::State& state)
{
    prepare();
    plotter p;
    test_support::build_real_deck(p.deck, test_support::crowded_aircraft());
    const ipoint s = test_support::crew_home(12), t = test_support::crew_home(5);
    // The walker's own zone and the one of the crew member it walks to block nothing.
    for (int crew : {12, 5})
        p.deck.tables.stationary_zones[test_support::first_crew_entry + crew].kind = 0;
    const auto zones = p.deck.obstacles();
    route_plotter_steps = 0;
    const int32_t result = p.plot(s, t);
    const uint32_t steps = route_plotter_steps;
    auto plot = [&] { benchmark::DoNotOptimize(p.plot(s, t)); };
    auto solve = [&] {
        benchmark::DoNotOptimize(
            test_support::shortest_path_on_deck(zones, test_support::carrier_deck_outline, s, t));
    };
    ratio_of(state, plot, solve, 5, 20.0);
    state.counters["router_steps"] = steps;
    state.counters["plotted"] = result;
    state.counters["path_ft"] = p.out.length / 256.0;
    state.counters["optimum_ft"] =
        test_support::shortest_path_on_deck(zones, test_support::carrier_deck_outline, s, t) / 256.0;
}

// Every generated pair timed against its own solve; the worst ratio.
void bench_worst_ratio_over_layouts(benchmark::State& state)
{
    prepare();
    plotter p;
    double worst = 0.0, total_plot = 0.0, total_solve = 0.0;
    uint32_t worst_seed = 0;
    for (auto _ : state) {
        for (uint32_t seed = 1; seed <= generated_layouts; ++seed) {
            const auto layout = test_support::generate_layout(p.deck, seed);
            const auto zones = p.deck.obstacles();
            for (const auto& pair : layout.pairs) {
                const ipoint s = pair.first, t = pair.second;
                double m = 1e9, a = 1e9;
                for (int k = 0; k < 3; ++k) {
                    a = std::min(a, seconds_of([&] { benchmark::DoNotOptimize(test_support::shortest_path(zones, s, t)); }, 1));
                    m = std::min(m, seconds_of([&] { benchmark::DoNotOptimize(p.plot(s, t)); }, 1));
                }
                total_plot += m;
                total_solve += a;
                if (m / a > worst) {
                    worst = m / a;
                    worst_seed = seed;
                }
            }
        }
    }
    state.counters["worst_ratio"] = worst;
    state.counters["worst_seed"] = worst_seed;
    state.counters["mean_ratio"] = total_plot / total_solve;
    state.counters["at_most"] = 20.0;
}

// The launch run's deck: the carrier at 20 knots heading east, five aircraft of another task on
// its deck with their take-off waypoints, the crew at their stations.
drone_record* launch_run_deck()
{
    static visual_initialisation_record record{};
    std::strcpy(record.data_directory, "3DDATA\\");
    std::strcpy(record.war_zone_directory, (std::string(datagen::fixture_war_zone) + "\\").c_str());
    register_read_only_path(SKARN_BENCH_DATA);
    visual_initialisation = &record;
    release_3d_objects();
    initialise_3d_objects();
    initialise_manipulation_data();
    initialise_drone_headers();
    constexpr int32_t base = 100 << 20, ft = 256;
    auto at = [](int32_t feet) { return base + feet * ft; };
    set_user_task(test_support::make_task(1, 5));
    drone_record* carrier = test_support::make_carrier(test_support::make_task(1, 23), 100);
    test_support::add_route(carrier, {{2, at(0), at(0), 0, 8640}, {2, at(60000), at(0), 0, 8640}});
    test_support::read_five_aircraft_for_launch(carrier, at(0), at(20000));
    carrier->current_waypoint = carrier->first_waypoint;
    initialise_carrier_controller_data();
    initialise_aircraft_carrier(carrier);
    return carrier;
}

// Three minutes of the launch run in carrier steps of 0.1 s, each timed (the first, which sets
// the deck up, apart); the plotter's limit
// (20 times the exact solve of the generated layout that takes the most router steps) beside it.
void bench_launch_run_carrier_step(benchmark::State& state)
{
    prepare();
    const worst_case worst = find_most_steps();
    double limit = 1e9;
    {
        plotter p;
        const auto layout = test_support::generate_layout(p.deck, worst.seed);
        const ipoint s = layout.pairs[worst.pair].first, t = layout.pairs[worst.pair].second;
        const auto zones = p.deck.obstacles();
        for (int k = 0; k < 20; ++k)
            limit = std::min(limit, 20.0 * seconds_of([&] { benchmark::DoNotOptimize(test_support::shortest_path(zones, s, t)); }, 1));
    }
    viewpoint player_view{};
    mat_identity_3x3(player_view.matrix);
    double total = 0.0, worst_step = 0.0, first_step = 0.0;
    int64_t steps = 0;
    int32_t launched = 0;
    for (auto _ : state) {
        drone_record* carrier = launch_run_deck();
        model_vp = &player_view;
        frame_time = 0.1;
        accelerated_time = 1;
        delta_time = static_cast<int32_t>(0.1 * 0x7FFFFFFF);
        game_clock_time = 0;
        int32_t on_deck_before = 5;
        launched = 0;
        for (int32_t step = 0; step < 1800; ++step) {
            const double t = seconds_of([&] { do_carrier_control(carrier); }, 1);
            if (step == 0) {
                first_step = t;     // the deck comes alive: zones, crew and aircraft set up
            } else {
                total += t;
                worst_step = std::max(worst_step, t);
                ++steps;
            }
            game_clock_time += 20;
            int32_t on_deck = 0;
            for (const carrier_object_slot& a : carrier_contents.aircraft)
                on_deck += a.drone != nullptr;
            launched += std::max(0, on_deck_before - on_deck);
            on_deck_before = on_deck;
        }
        model_vp = nullptr;
        clear_carrier_data();
        initialise_carrier_mission_data();
        destroy_all_tasks();
    }
    release_3d_objects();
    const double mean = total / double(steps);
    state.counters["carrier_step_mean_us"] = 1e6 * mean;
    state.counters["carrier_step_worst_us"] = 1e6 * worst_step;
    state.counters["first_step_us"] = 1e6 * first_step;
    state.counters["plotter_limit_us"] = 1e6 * limit;
    state.counters["mean_over_limit"] = mean / limit;
    state.counters["worst_over_limit"] = worst_step / limit;
    state.counters["launched"] = launched;
}

} // namespace

BENCHMARK(bench_worst_generated_layout)->Name("deck_route_worst_generated_layout")->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_crowded_deck)->Name("deck_route_crowded_deck")->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_launch_run_carrier_step)->Name("deck_route_launch_run_carrier_step")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_worst_ratio_over_layouts)->Name("deck_route_worst_ratio_over_layouts")->Iterations(1)->Unit(benchmark::kMillisecond);
