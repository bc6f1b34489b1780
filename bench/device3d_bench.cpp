// bench/device3d_bench.cpp
// Fill rates of the 3D device at 800 x 600: frames of quads laid five deep over the whole target,
// beside a memset of the same bytes; and the ratios the device is held to, each measured in the
// same run: effects against flat fill, small triangles against large ones, threads against one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/device3d.h"

using namespace platform;

constexpr int width = 800, height = 600, overdraw = 5;

enum class fill { flat, gouraud, textured, textured_blended_fogged };

// One device on an 800 x 600 target with a 64 x 64 bilinear texture; frames set their own states.
struct bench_device {
    std::vector<uint16_t> colour = std::vector<uint16_t>(width * height, 0);
    std::vector<float> depth = std::vector<float>(width * height, 0.0f);
    texture_id texture = 0;

    explicit bench_device(int threads)
    {
        set_device_threads(threads);
        colour_target c = {colour.data(), width * 2, width, height};
        depth_target d = {depth.data(), width * 4, width, height};
        create_device(hal_device_guid, c, &d);
        create_texture(64, 64, texture_pixel_format(texture_format::a4r4g4b4), &texture);
        texture_lock lock;
        lock_texture(texture, &lock);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(lock.memory) + y * lock.pitch)[x] =
                    static_cast<uint16_t>(0xC000 | ((x ^ y) & 15) << 8 | (x & 15) << 4 | (y & 15));
            }
        }
        unlock_texture(texture);
    }
    ~bench_device()
    {
        release_device();
        release_texture(texture);
        set_device_threads(1);
    }
};

// The quads of a frame: columns x rows cells over the target in each of the five layers, so
// that every frame shades the same 2.4 million pixels however many triangles it takes.
struct bench_frame {
    fill kind;
    std::vector<tl_vertex> quads;

    bench_frame(fill f, int columns, int rows) : kind(f)
    {
        const float cell_w = static_cast<float>(width) / columns, cell_h = static_cast<float>(height) / rows;
        // Nearer layers later, so that every layer passes the depth test and is shaded.
        for (int layer = 0; layer < overdraw; ++layer) {
            float z = 0.1f + 0.15f * layer;
            for (int j = 0; j < rows; ++j) {
                for (int i = 0; i < columns; ++i) {
                    auto v = [&](int di, int dj, uint32_t diffuse) {
                        float x = cell_w * static_cast<float>(i + di), y = cell_h * static_cast<float>(j + dj);
                        float rhw = 0.5f + 0.001f * y;
                        auto fog = static_cast<uint32_t>(255 - static_cast<int>(x) * 200 / width);
                        return tl_vertex{x, y, z, rhw, diffuse, fog << 24, x / 25.0f, y / 25.0f};
                    };
                    tl_vertex a = v(0, 0, 0xC0FF8040), b = v(1, 0, 0xC040FF80);
                    tl_vertex c = v(1, 1, 0xC08040FF), d = v(0, 1, 0xC0FFFFFF);
                    quads.insert(quads.end(), {a, b, c, a, c, d});
                }
            }
        }
    }
    void states(const bench_device& device) const
    {
        set_render_state(render_state_z_enable, 1);
        set_render_state(render_state_z_func, compare_greater_equal);
        set_render_state(render_state_cull_mode, cull_counter_clockwise);
        set_render_state(render_state_alpha_test_enable, 1);
        set_render_state(render_state_alpha_func, compare_greater);
        set_render_state(render_state_source_blend, blend_source_alpha);
        set_render_state(render_state_dest_blend, blend_inverse_source_alpha);
        set_render_state(render_state_shade_mode, kind == fill::flat ? shade_flat : shade_gouraud);
        bool effects = kind == fill::textured_blended_fogged;
        set_render_state(render_state_alpha_blend_enable, effects);
        set_render_state(render_state_fog_enable, effects);
        set_render_state(render_state_fog_colour, 0xFF8090A0);
        set_render_state(render_state_z_write_enable, effects ? 0 : 1);
        set_texture_stage_state(0, stage_state_mag_filter, filter_linear);
        set_texture_stage_state(0, stage_state_min_filter, filter_linear);
        bool textured = kind == fill::textured || effects;
        set_texture(0, textured ? device.texture : 0);
    }
    void draw(const bench_device& device) const
    {
        states(device);
        clear(0, nullptr, clear_z_buffer, 0, 0.0f);
        begin_scene();
        draw_primitive(primitive_triangle_list, tl_vertex_format, quads.data(), static_cast<int32_t>(quads.size()),
                       draw_do_not_clip);
        end_scene();
    }
};

// The frames of 50 x 50 pixel cells (1,920 triangles) and of 16 x 15 (20,000 triangles).
constexpr int large_columns = 16, large_rows = 12;
constexpr int small_columns = 50, small_rows = 40;

static void fill_rate(benchmark::State& state, fill f)
{
    bench_device device(static_cast<int>(state.range(0)));
    bench_frame frame(f, large_columns, large_rows);
    for (auto _ : state) {
        frame.draw(device);
        benchmark::DoNotOptimize(device.colour.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t{width} * height * overdraw);
}

static void BM_device3d_flat(benchmark::State& s)
{
    fill_rate(s, fill::flat);
}
static void BM_device3d_gouraud(benchmark::State& s)
{
    fill_rate(s, fill::gouraud);
}
static void BM_device3d_textured_bilinear(benchmark::State& s)
{
    fill_rate(s, fill::textured);
}
static void BM_device3d_textured_bilinear_blended_fogged(benchmark::State& s)
{
    fill_rate(s, fill::textured_blended_fogged);
}

static void thread_counts(benchmark::internal::Benchmark* b)
{
    int n = static_cast<int>(std::thread::hardware_concurrency());
    b->Arg(1);
    if (n >= 2)
        b->Arg(2);
    if (n >= 4)
        b->Arg(4);
    if (n > 4)
        b->Arg(n);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_device3d_flat)->Apply(thread_counts);
BENCHMARK(BM_device3d_gouraud)->Apply(thread_counts);
BENCHMARK(BM_device3d_textured_bilinear)->Apply(thread_counts);
BENCHMARK(BM_device3d_textured_bilinear_blended_fogged)->Apply(thread_counts);

static void BM_device3d_blended_fogged_small_triangles(benchmark::State& state)
{
    bench_device device(1);
    bench_frame frame(fill::textured_blended_fogged, small_columns, small_rows);
    for (auto _ : state) {
        frame.draw(device);
        benchmark::DoNotOptimize(device.colour.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t{width} * height * overdraw);
}
BENCHMARK(BM_device3d_blended_fogged_small_triangles)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Ratios measured in the same run ------------------------------------------------------------
// Each iteration draws the two frames once each, the measured one after the one it is measured
// against; the counters give the ratio of their times and the limit it is held to.

static double seconds_of(const bench_frame& frame, const bench_device& device, int threads)
{
    set_device_threads(threads);
    auto start = std::chrono::steady_clock::now();
    frame.draw(device);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

static void report_ratio(benchmark::State& state, double measured, double against, double limit, bool at_least)
{
    state.counters["ratio"] = measured / against;
    state.counters[at_least ? "at_least" : "at_most"] = limit;
    state.counters["measured_ms"] = 1000.0 * measured / static_cast<double>(state.iterations());
}

// The time of measured over that of against, both frames on one device thread.
static void ratio_of_frames(benchmark::State& state, const bench_frame& measured, const bench_frame& against,
                            double limit)
{
    bench_device device(1);
    double m = 0, a = 0;
    for (auto _ : state) {
        a += seconds_of(against, device, 1);
        m += seconds_of(measured, device, 1);
    }
    report_ratio(state, m, a, limit, false);
}

// Blended, bilinear, fogged against the flat fill of the same triangles.
static void BM_device3d_ratio_effects_to_flat(benchmark::State& state)
{
    ratio_of_frames(state, bench_frame(fill::textured_blended_fogged, large_columns, large_rows),
                    bench_frame(fill::flat, large_columns, large_rows), 2.0);
}
BENCHMARK(BM_device3d_ratio_effects_to_flat)->Unit(benchmark::kMillisecond);

// The same pixels in 20,000 triangles against 1,920, blended, bilinear, fogged.
static void BM_device3d_ratio_small_to_large_triangles(benchmark::State& state)
{
    ratio_of_frames(state, bench_frame(fill::textured_blended_fogged, small_columns, small_rows),
                    bench_frame(fill::textured_blended_fogged, large_columns, large_rows), 1.5);
}
BENCHMARK(BM_device3d_ratio_small_to_large_triangles)->Unit(benchmark::kMillisecond);

// How many times faster the blended, bilinear, fogged frame is on this many device threads than
// on one: at least 1.8 on two, 5 on eight (on an idle machine of that many cores).
static void BM_device3d_ratio_threads_speed_up(benchmark::State& state)
{
    int threads = static_cast<int>(state.range(0));
    bench_device device(1);
    bench_frame frame(fill::textured_blended_fogged, large_columns, large_rows);
    double one = 0, many = 0;
    for (auto _ : state) {
        one += seconds_of(frame, device, 1);
        many += seconds_of(frame, device, threads);
    }
    report_ratio(state, one, many, threads >= 8 ? 5.0 : 1.8, true);
}
BENCHMARK(BM_device3d_ratio_threads_speed_up)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes as the colour writes of one frame.
static void BM_device3d_memset_same_bytes(benchmark::State& state)
{
    std::vector<uint16_t> colour(width * height);
    for (auto _ : state) {
        for (int i = 0; i < overdraw; ++i) {
            std::memset(colour.data(), i, colour.size() * 2);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t{width} * height * overdraw);
}
BENCHMARK(BM_device3d_memset_same_bytes)->Unit(benchmark::kMillisecond);
