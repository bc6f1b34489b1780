// bench/maths_bench.cpp
// The ranges and the matrix-vector product run at hundreds of places every frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "library/maths/matrix.h"
#include "library/maths/trig.h"

using namespace skarn;

// World offsets as the game meets them: anywhere on the map, heights within 100,000 feet.
static std::vector<vec3d> offsets()
{
    std::mt19937 rng(42);
    std::vector<vec3d> v(1024);
    for (vec3d& o : v)
        o = {static_cast<int32_t>(rng() % 0x10000000) - 0x8000000,
             static_cast<int32_t>(rng() % 0x10000000) - 0x8000000,
             static_cast<int32_t>(rng() % 25600000)};
    return v;
}

template <int32_t (*range)(int32_t, int32_t, int32_t)>
static void bench_range(benchmark::State& state)
{
    std::vector<vec3d> v = offsets();
    size_t i = 0;
    for (auto _ : state) {
        const vec3d& o = v[i++ & 1023];
        benchmark::DoNotOptimize(range(o.x, o.y, o.z));
    }
}
BENCHMARK(bench_range<get_3d_range>)->Name("get_3d_range");
BENCHMARK(bench_range<get_approx_3d_range>)->Name("get_approx_3d_range");

static void bench_mat_mul_vec3d(benchmark::State& state)
{
    initialise_maths_library();
    std::vector<vec3d> v = offsets();
    int32_t m[9];
    get_transformation_matrix(0x12345678, 0x0A000000, 0xE0000000, m);
    size_t i = 0;
    for (auto _ : state) {
        vec3d out;
        mat_mul_vec3d(m, &v[i++ & 1023], &out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(bench_mat_mul_vec3d)->Name("mat_mul_vec3d");
