// bench/mpcd_bench.cpp
// The moving-map display with its map on over the benchmark war zone, as the 2D cockpit draws
// it each frame (scratch picture, symbols, rose, texts, labels and the compositing), at the
// virtual cockpit's 174 x 174 and the largest 2D cockpit's 348 x 348, held against draw_map
// alone over the same viewport, window and rotation in the same run: the overlays and the
// compositing may add at most a quarter.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_world.h"
#include "bench/ratio.h"
#include "library/2dvisual/viewport.h"
#include "library/3dvisual/map2d.h"
#include "library/graphics/convtab.h"
#include "library/graphics/screen.h"
#include "source/avionics/avionics.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/displays.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/avionics/tacan.h"
#include "source/avionics/viewmode.h"
#include "source/drone/drone.h"
#include "source/drone/waypoint.h"
#include "source/models/model.h"
#include "source/weapons/targets.h"
#include "tools/datagen/map_palette.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

constexpr int32_t sector = 1 << 22;

// The player 32 sectors in heading 30 degrees with a three-point route, the TACAN station and a
// target in view.
struct mpcd_scene {
    viewpoint aircraft{};
    drone_record player{};
    waypoint_record points[3]{};
    std::vector<uint16_t> memory;
    screen_record* screen;

    explicit mpcd_scene(int32_t side)
        : memory(static_cast<size_t>(side + 40) * (side + 40)), screen(assign_screen(side + 40, side + 40, 0, memory.data()))
    {
        set_active_screen(screen);
        view_mode = 0;
        moveable_avionics = 0;
        cockpit_multiplier = side > 174 ? 2.0f : 1.0f;
        moveable_displays[2] = {20, 20, side, side, 1};
        aircraft.x = aircraft.y = 32 * sector;
        model_vp = &aircraft;
        user_drone = &player;
        for (int32_t i = 0; i < 3; i++) {
            points[i].x = aircraft.x + (i + 1) * sector / 2;
            points[i].y = aircraft.y + (i % 2 ? -1 : 1) * sector / 3;
            points[i].letter = static_cast<uint8_t>('A' + i);
            if (i > 0) {
                points[i - 1].next = &points[i];
                points[i].previous = &points[i - 1];
            }
        }
        player.first_waypoint = &points[0];
        player.current_waypoint = &points[1];
        cockpit_display_values.heading = bench_support::degrees(30);
        cockpit_display_values.ground_speed = 300;
        tacan_beacon_list__clear();
        tcn_beacon__create2(aircraft.x - sector, aircraft.y + sector, "BCH");
        tacan_beacon_list__iterate_to_next_beacon();
        current_target = {};
        current_target.type = target_kind_fixed_point;
        current_target.track_position[0] = aircraft.x + 3 * sector;
        current_target.track_position[1] = aircraft.y - 2 * sector;
        generate_mpcd_positions(0);
        initialise_mpcd_display();
        mpcd_settings.map_on = 1;
        mpcd_settings.map_scale = 10;
        mpcd_settings.csel_set = 1;
    }
    ~mpcd_scene()
    {
        model_vp = nullptr;
        user_drone = nullptr;
        current_target = {};
        tacan_beacon_list__clear();
        destroy_screen(screen);
    }
};

void mpcd_against_map(benchmark::State& state, int32_t side)
{
    bench_support::load_bench_map_world();
    mpcd_scene scene(side);
    draw_mpcd_display();        // the scratch picture made once, as in a flight
    auto map_alone = [&] {
        calculate_map_centre();
        configure_viewport_for_map();
        static const int32_t configuration[2] = {1000, 10};
        set_map_configuration(configuration);
        draw_map();
        benchmark::ClobberMemory();
    };
    auto display = [&] {
        draw_mpcd_display();
        benchmark::ClobberMemory();
    };
    ratio_of(state, display, map_alone, 10, 1.25);
    state.counters["pixels"] = double(side) * side;
}

} // namespace

static void BM_mpcd_174(benchmark::State& state) { mpcd_against_map(state, 174); }
BENCHMARK(BM_mpcd_174)->Name("draw_mpcd_display 174 x 174 map on against draw_map alone")->Iterations(20);

static void BM_mpcd_348(benchmark::State& state) { mpcd_against_map(state, 348); }
BENCHMARK(BM_mpcd_348)->Name("draw_mpcd_display 348 x 348 map on against draw_map alone")->Iterations(20);
