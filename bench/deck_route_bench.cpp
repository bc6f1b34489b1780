// bench/deck_route_bench.cpp
// The deck route plotter beside an exact shortest-path solve over the same zones (the
// visibility graph of their corners, Dijkstra): the plot of the generated layout that takes the
// most router steps, the plot along the port side of a crowded deck, and the worst ratio over
// all generated layouts. The solve is the limit; the plot should stay within 20 times it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/ratio.h"
#include "library/maths/trig.h"
#include "source/drone/deck_paths.h"
#include "source/drone/deck_route.h"
#include "source/drone/deck_zones.h"
#include "source/drone/free_points.h"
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

} // namespace

BENCHMARK(bench_worst_generated_layout)->Name("deck_route_worst_generated_layout")->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_crowded_deck)->Name("deck_route_crowded_deck")->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_worst_ratio_over_layouts)->Name("deck_route_worst_ratio_over_layouts")->Iterations(1)->Unit(benchmark::kMillisecond);
