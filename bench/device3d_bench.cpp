// bench/device3d_bench.cpp
// Fill rates of the 3D device at 800 x 600: a frame of 50 x 50 pixel quads laid five deep over the
// whole target, beside a memset of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/device3d.h"

using namespace platform;

namespace {

constexpr int width = 800, height = 600, overdraw = 5, cell = 50;

enum class fill { flat, gouraud, textured, textured_blended_fogged };

struct frame {
    std::vector<uint16_t> colour = std::vector<uint16_t>(width * height, 0);
    std::vector<float> depth = std::vector<float>(width * height, 0.0f);
    std::vector<tl_vertex> quads;
    texture_id texture = 0;

    frame(fill f, int threads)
    {
        set_device_threads(threads);
        colour_target c = {colour.data(), width * 2, width, height};
        depth_target d = {depth.data(), width * 4, width, height};
        create_device(hal_device_guid, c, &d);
        set_render_state(render_state_z_enable, 1);
        set_render_state(render_state_z_func, compare_greater_equal);
        set_render_state(render_state_cull_mode, cull_counter_clockwise);
        set_render_state(render_state_alpha_test_enable, 1);
        set_render_state(render_state_alpha_func, compare_greater);
        set_render_state(render_state_source_blend, blend_source_alpha);
        set_render_state(render_state_dest_blend, blend_inverse_source_alpha);
        set_render_state(render_state_shade_mode, f == fill::flat ? shade_flat : shade_gouraud);
        bool effects = f == fill::textured_blended_fogged;
        set_render_state(render_state_alpha_blend_enable, effects);
        set_render_state(render_state_fog_enable, effects);
        set_render_state(render_state_fog_colour, 0xFF8090A0);
        set_render_state(render_state_z_write_enable, effects ? 0 : 1);
        set_texture_stage_state(0, stage_state_mag_filter, filter_linear);
        set_texture_stage_state(0, stage_state_min_filter, filter_linear);
        if (f == fill::textured || effects) {
            create_texture(64, 64, texture_pixel_format(texture_format::a4r4g4b4), &texture);
            texture_lock lock;
            lock_texture(texture, &lock);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(lock.memory) + y * lock.pitch)[x] =
                        static_cast<uint16_t>(0xC000 | ((x ^ y) & 15) << 8 | (x & 15) << 4 | (y & 15));
            unlock_texture(texture);
            set_texture(0, texture);
        }
        // Nearer layers later, so that every layer passes the depth test and is shaded.
        for (int layer = 0; layer < overdraw; ++layer) {
            float z = 0.1f + 0.15f * layer;
            for (int y = 0; y < height; y += cell)
                for (int x = 0; x < width; x += cell) {
                    auto v = [&](int dx, int dy, uint32_t diffuse) {
                        float rhw = 0.5f + 0.001f * (y + dy);
                        return tl_vertex{static_cast<float>(x + dx), static_cast<float>(y + dy), z, rhw,
                                         diffuse, static_cast<uint32_t>(255 - (x + dx) * 200 / width) << 24,
                                         dx / 25.0f, dy / 25.0f};
                    };
                    tl_vertex a = v(0, 0, 0xC0FF8040), b = v(cell, 0, 0xC040FF80);
                    tl_vertex c = v(cell, cell, 0xC08040FF), d = v(0, cell, 0xC0FFFFFF);
                    quads.insert(quads.end(), {a, b, c, a, c, d});
                }
        }
    }
    ~frame()
    {
        release_device();
        if (texture) release_texture(texture);
        set_device_threads(1);
    }
    void draw()
    {
        clear(0, nullptr, clear_z_buffer, 0, 0.0f);
        begin_scene();
        draw_primitive(primitive_triangle_list, tl_vertex_format, quads.data(),
                       static_cast<int32_t>(quads.size()), draw_do_not_clip);
        end_scene();
    }
};

void fill_rate(benchmark::State& state, fill f)
{
    frame fr(f, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        fr.draw();
        benchmark::DoNotOptimize(fr.colour.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t{width} * height * overdraw);
}

void BM_device3d_flat(benchmark::State& s) { fill_rate(s, fill::flat); }
void BM_device3d_gouraud(benchmark::State& s) { fill_rate(s, fill::gouraud); }
void BM_device3d_textured_bilinear(benchmark::State& s) { fill_rate(s, fill::textured); }
void BM_device3d_textured_bilinear_blended_fogged(benchmark::State& s) { fill_rate(s, fill::textured_blended_fogged); }

void thread_counts(benchmark::internal::Benchmark* b)
{
    int n = static_cast<int>(std::thread::hardware_concurrency());
    b->Arg(1);
    if (n >= 2) b->Arg(2);
    if (n >= 4) b->Arg(4);
    if (n > 4) b->Arg(n);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_device3d_flat)->Apply(thread_counts);
BENCHMARK(BM_device3d_gouraud)->Apply(thread_counts);
BENCHMARK(BM_device3d_textured_bilinear)->Apply(thread_counts);
BENCHMARK(BM_device3d_textured_bilinear_blended_fogged)->Apply(thread_counts);

// The same bytes as the colour writes of one frame.
void BM_device3d_memset_same_bytes(benchmark::State& state)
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

} // namespace
