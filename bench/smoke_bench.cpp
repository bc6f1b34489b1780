// bench/smoke_bench.cpp
// 500 large smoke puffs over an 800 x 600 view drawn through draw_smoke, in pixels a second (the
// area of their squares inside the viewport), beside the device's blended, bilinear, fogged fill
// of five layers over the whole target (the limit), both on one device thread in the same run:
// the puffs are held to at least half the fill's rate.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/bench_device.h"
#include "bench/device_frames.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/smoke.h"
#include "library/direct3d/d3dscene.h"
#include "library/ltrunks/ltrunks.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "platform/device3d.h"

using namespace skarn;

namespace {

constexpr int32_t width = device_frames::width, height = device_frames::height;
constexpr int32_t puff_count = 500;
constexpr int32_t foot = 256;

struct point {
    double x, y;
};

// The part of a convex polygon on the inner side of one edge of the viewport.
template <typename Inside, typename Cross>
std::vector<point> clip_edge(const std::vector<point>& in, Inside inside, Cross cross)
{
    std::vector<point> out;
    for (size_t i = 0; i < in.size(); i++) {
        const point& a = in[i];
        const point& b = in[(i + 1) % in.size()];
        if (inside(a))
            out.push_back(a);
        if (inside(a) != inside(b))
            out.push_back(cross(a, b));
    }
    return out;
}

// The area of a convex polygon inside the viewport, in pixels.
double area_in_viewport(std::vector<point> p)
{
    auto at_x = [](const point& a, const point& b, double x) {
        return point{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
    };
    auto at_y = [](const point& a, const point& b, double y) {
        return point{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
    };
    p = clip_edge(p, [](const point& a) { return a.x >= 0; }, [&](const point& a, const point& b) { return at_x(a, b, 0); });
    p = clip_edge(p, [](const point& a) { return a.x <= width; }, [&](const point& a, const point& b) { return at_x(a, b, width); });
    p = clip_edge(p, [](const point& a) { return a.y >= 0; }, [&](const point& a, const point& b) { return at_y(a, b, 0); });
    p = clip_edge(p, [](const point& a) { return a.y <= height; }, [&](const point& a, const point& b) { return at_y(a, b, height); });
    double twice = 0;
    for (size_t i = 0; i < p.size(); i++) {
        const point& a = p[i];
        const point& b = p[(i + 1) % p.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) / 2;
}

// The game's device on an 800 x 600 target, an eye 5,000 feet up looking north, and 500 smoke
// puffs of a quarter of their life scattered over the view 800 to 1,200 feet ahead.
struct smoke_scene {
    std::vector<uint16_t> colour = std::vector<uint16_t>(width * height, 0);
    std::vector<float> depth = std::vector<float>(width * height, 0.0f);
    visual_initialisation_record record{};
    std::vector<object_buffer_entry> entries;
    platform::texture_id fill_texture = 0;
    double pixels = 0;          // of the squares inside the viewport, one frame

    smoke_scene()
    {
        bench_support::set_up_bench_device(colour, depth, width, height);
        create_lighting_trunks();
        initialise_3d_visual(&record);
        SetTrunkColour(trunk_obj_dir, 0.8f, 0.8f, 0.75f);
        viewpoint eye = {0x8000000, 0x8000000, 5000 * foot, {}};
        get_transformation_matrix(0, 0, 0, eye.matrix);
        initialise_3d_viewpoint(&eye);
        skarn::srand(1);
        double s = view_fov_scaler, aspect = double(width) / height;
        for (int32_t i = 0; i < puff_count; i++) {
            double d = (800 + skarn::rand() % 400) * foot;
            double x = (skarn::rand() / 32767.0 - 0.5) * 2 * d / s, z = (skarn::rand() / 32767.0 - 0.5) * 2 * d / s / aspect;
            vec3d at = {eye.x + static_cast<int32_t>(x), eye.y + static_cast<int32_t>(d), eye.z + static_cast<int32_t>(z)};
            smoke_record* p = create_single_damage_smoke(&at, 2048, smoke_burning, 4000);
            p->age = 1000;
        }
        // Far to near, as the object buffer draws them.
        for (smoke_record& p : smoke_buffer)
            if (p.type != puff_free) {
                object_buffer_entry e{};
                e.type = object_smoke;
                e.range = p.y - vp.y;
                e.data.smoke.puff = &p;
                entries.push_back(e);
                pixels += puff_pixels(p);
            }
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.range > b.range; });
        fill_texture = device_frames::create_bench_texture();
    }

    // The puff's square as draw_smoke lays it, projected, inside the viewport.
    static double puff_pixels(const smoke_record& p)
    {
        vec3d e = effect_eye_position(p.x, p.y, p.z);
        double w = p.size * (1.0 + 20.0 * p.age / p.lifetime);
        double b = (static_cast<double>(vp_roll) + p.angle) / 4294967296.0 * 2 * M_PI;
        double s = w * std::sin(b), c = w * std::cos(b);
        const double cx[4] = {e.x - c + s, e.x - c - s, e.x + c - s, e.x + c + s};
        const double cz[4] = {e.z - s - c, e.z - s + c, e.z + s + c, e.z + s - c};
        double f = view_fov_scaler, aspect = double(width) / height;
        std::vector<point> square;
        for (int i = 0; i < 4; i++)
            square.push_back({width / 2.0 * (1 + cx[i] * f / e.y), height / 2.0 * (1 - cz[i] * f * aspect / e.y)});
        return area_in_viewport(square);
    }
};

smoke_scene& scene()
{
    static smoke_scene s;
    return s;
}

// The engine's render-state cache forgotten after the device was driven directly.
void forget_cached_states()
{
    for (uint32_t& s : current_state)
        s = render_state_unknown;
    lasttexture = 0;
}

template <typename Draw>
double seconds_of(Draw draw)
{
    auto start = std::chrono::steady_clock::now();
    draw();
    platform::flush_device();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_smoke_500_large_puffs_against_blended_fogged_fill(benchmark::State& state)
{
    smoke_scene& s = scene();
    platform::set_device_threads(1);
    device_frames::bench_frame fill(device_frames::fill::textured_blended_fogged, device_frames::large_columns,
                                    device_frames::large_rows);
    double smoke = 1e9, fills = 1e9;
    for (auto _ : state) {
        fills = std::min(fills, seconds_of([&] { fill.draw(s.fill_texture); }));
        forget_cached_states();
        smoke = std::min(smoke, seconds_of([&] {
                             D3DBeginScene();
                             for (object_buffer_entry& e : s.entries)
                                 draw_smoke(&e);
                             D3DEndScene();
                         }));
    }
    double fill_rate = double(width) * height * device_frames::overdraw / fills;
    double smoke_rate = s.pixels / smoke;
    state.counters["ratio"] = smoke_rate / fill_rate;
    state.counters["at_least"] = 0.5;
    state.counters["smoke_Mpixels_per_s"] = smoke_rate / 1e6;
    state.counters["fill_Mpixels_per_s"] = fill_rate / 1e6;
    state.counters["smoke_pixels"] = s.pixels;
}
BENCHMARK(BM_smoke_500_large_puffs_against_blended_fogged_fill)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
