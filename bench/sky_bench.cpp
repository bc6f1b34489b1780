// bench/sky_bench.cpp
// The background of an overcast frame at 800 x 600: the horizon fill, the sky dome and the
// textured, blended cloud layer above it, beside the device filling the viewport three times
// (the pixels the three layers shade at least; the limit): held to at most 3 times the fills.
// Both on one device thread, in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench/bench_device.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/clouds.h"
#include "library/3dvisual/sky.h"
#include "library/3dvisual/texload.h"
#include "library/direct3d/d3dinit.h"
#include "library/direct3d/d3dscene.h"
#include "library/graphics/ddraw.h"
#include "library/ltrunks/ltrunks.h"
#include "library/maths/matrix.h"
#include "library/os/file.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "platform/device3d.h"
#include "platform/window.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

constexpr int32_t width = 800, height = 600;

// The game's textures and an 800 x 600 device; the hills war zone; an eye below the layer
// looking 20 degrees up with the clouds flag and cloud cover set.
struct sky_scene {
    std::vector<uint16_t> colour = std::vector<uint16_t>(width * height, 0);
    std::vector<float> depth = std::vector<float>(width * height, 0.0f);
    visual_initialisation_record record{};

    sky_scene()
    {
        bench_support::set_up_bench_device(colour, depth, width, height);
        create_lighting_trunks();
        std::strcpy(record.data_directory, "3DDATA\\");
        std::strcpy(record.war_zone_directory, (std::string(datagen::bench_war_zone) + "\\").c_str());
        initialise_3d_visual(&record);
        visual_configuration_record config = default_visual_config;
        config.cloud_cover = 1;
        config.flags |= visual_clouds;
        set_3d_visual_configuration(&config);
        SetTrunkColour(trunk_hor_col, 0.6f, 0.65f, 0.7f);
        SetTrunkColour(trunk_cloud_bot_col, 0.8f, 0.8f, 0.8f);
        SetTrunkColour(trunk_cloud_horizon_col, 0.6f, 0.65f, 0.7f);
        for (light_trunk* t : {trunk_hor_col, trunk_cloud_bot_col, trunk_cloud_horizon_col})
            ProcessTrunk(t);
        set_metfx_cloud(1);
        viewpoint eye = {0x8000000, 0x8000000, 1000000, {}};
        get_transformation_matrix(0, 20 * angle_per_degree, 0, eye.matrix);
        initialise_3d_viewpoint(&eye);
    }
};

sky_scene& scene()
{
    static sky_scene s;
    return s;
}

template <typename Draw>
double seconds_of(Draw draw)
{
    auto start = std::chrono::steady_clock::now();
    D3DBeginScene();
    draw();
    D3DEndScene();
    platform::flush_device();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_sky_dome_and_cloud_layer_against_three_fills(benchmark::State& state)
{
    scene();
    platform::set_device_threads(1);
    double sky = 0, fills = 0;
    for (auto _ : state) {
        fills += seconds_of([] {
            for (int i = 0; i < 3; i++)
                D3DFillRGBBlock(0, 0, width, height, 0xFF8090A0u);
        });
        sky += seconds_of([] {
            draw_sky_and_stars_and_stuff();
            do_pre_terrain_cloud_check(&vp);
        });
    }
    double n = static_cast<double>(state.iterations());
    state.counters["ratio"] = sky / fills;
    state.counters["at_most"] = 3.0;
    state.counters["sky_ms"] = 1000.0 * sky / n;
    state.counters["fills_ms"] = 1000.0 * fills / n;
}
BENCHMARK(BM_sky_dome_and_cloud_layer_against_three_fills)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
