// bench/sensor_video_bench.cpp
// The flight frame's world over the benchmark hills at 640 x 480 with both DDIs showing
// half-resolution sensor video (two 140-pixel requests rendered and copied into the panorama),
// beside the same frame without them: held to 1.5 times it. The argument is the video's RNG
// setting: 2 (14 sectors, the FLIR page's start) and 0 (4 sectors).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_world.h"
#include "bench/ratio.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/features.h"
#include "library/graphics/screen.h"
#include "source/avionics/mfd/video.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"

using namespace skarn;

namespace {

constexpr int32_t foot = 256;
constexpr int32_t width = 640, height = 480;

viewpoint eye, flir_eye;
std::vector<uint16_t> panorama_pixels;
screen_record* panorama;

void set_up()
{
    bench_support::load_bench_war_zone(width, height);
    eye.x = 0x8000000;
    eye.y = 0x6000000;
    eye.z = 2000 * foot;
    get_transformation_matrix(bench_support::degrees(20), bench_support::degrees(-10), 0, eye.matrix);
    flir_eye = eye;
    get_transformation_matrix(bench_support::degrees(20), bench_support::degrees(-15), 0, flir_eye.matrix);
    game_visual_config = visual_configuration;
    if (!panorama) {
        panorama_pixels.assign(static_cast<size_t>(1280) * 768, 0);
        panorama = assign_screen(1280, 768, 0, panorama_pixels.data());
    }
    pilots_panoramic_cockpit = panorama;
    view_mode = 0;
    cockpit_visible = 1;
    initialise_mfd_3d_displays();
}

void world_frame()
{
    set_3d_visual_configuration(&game_visual_config);
    set_3d_viewport(0, 0, width, height);
    draw_3d_visual(&eye);
}

int32_t video_range = 2;

void frame_with_both_ddis()
{
    reset_mfd_3d_displays();
    add_mfd_3d_display({300, 500, 140, 140}, flir_eye, 32.0f, 0, nullptr, 0, video_range);
    add_mfd_3d_display({840, 500, 140, 140}, flir_eye, 8.0f, 0, nullptr, 1, video_range);
    draw_mfd_3d_displays();
    world_frame();
}

void flight_frame_with_half_resolution_video(benchmark::State& state)
{
    set_up();
    video_range = static_cast<int32_t>(state.range(0));
    ratio_of(state, frame_with_both_ddis, world_frame, 5, 1.5);
    pilots_panoramic_cockpit = nullptr;
}
BENCHMARK(flight_frame_with_half_resolution_video)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
