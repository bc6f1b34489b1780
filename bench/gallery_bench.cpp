// bench/gallery_bench.cpp
// A full repaint of the widget gallery (every object type on one 800 x 600 screen) through
// update_screen, beside a plain copy of the menu screen's 960,000 bytes (the limit: within 4
// times of it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "library/graphics/convtab.h"
#include "library/graphics/ddraw.h"
#include "library/os/file.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "library/ui/objman.h"
#include "library/ui/picture.h"
#include "library/ui/repaint.h"
#include "platform/window.h"
#include "tests/support/widget_gallery.h"

using namespace skarn;

static constexpr size_t gallery_screen_bytes = 800 * 600 * 2;

// On a busy machine the fastest of several repetitions says most about the cost itself.
static double fastest(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

static void ignore_events(ui_object*, event_record*) {}

static void set_up_gallery()
{
    static bool done_once;
    if (done_once)
        return;
    done_once = true;
    platform::select_backend(platform::backend_kind::sdl);
    store_flag(app_active, 1);
    EnumDirectDrawObjects();
    DDSelectUserDevice();
    SelectDeviceAndMode(0, 800, 600, 16);
    create_conv_table();
    register_read_only_path(SKARN_BENCH_DATA);
    install_ui_textures();
    test_support::build_widget_gallery(ignore_events);
    initialise_update_screen();
    while (update_screen() > 0) {}      // the pictures load on their first draw
}

static void BM_gallery_screen_copy(benchmark::State& state)
{
    std::vector<uint8_t> from(gallery_screen_bytes, 1), to(gallery_screen_bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), gallery_screen_bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gallery_screen_bytes));
}
BENCHMARK(BM_gallery_screen_copy)->Repetitions(5)->ComputeStatistics("min", fastest);

static void BM_gallery_full_repaint(benchmark::State& state)
{
    set_up_gallery();
    for (auto _ : state) {
        repaint_area(0, 0, 799, 599, 1);
        while (update_screen() > 0) {}
    }
    state.counters["objects"] = object_count;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gallery_screen_bytes));
}
BENCHMARK(BM_gallery_full_repaint)->Repetitions(5)->ComputeStatistics("min", fastest);
