// bench/gallery_bench.cpp
// A full repaint of the widget gallery (every object type on one 800 x 600 screen) through
// update_screen, beside a plain copy of the menu screen's 960,000 bytes measured in the same run
// (the limit: within 4 times of it).
#include <benchmark/benchmark.h>

#include "bench/menu_screen.h"
#include "bench/ratio.h"
#include "library/os/file.h"
#include "library/ui/objman.h"
#include "library/ui/picture.h"
#include "library/ui/repaint.h"
#include "tests/support/widget_gallery.h"

using namespace skarn;

static void ignore_events(ui_object*, event_record*) {}

static void set_up_gallery()
{
    static bool done_once;
    if (done_once)
        return;
    done_once = true;
    bench_support::set_up_menu_display();
    register_read_only_path(SKARN_BENCH_DATA);
    install_ui_textures();
    test_support::build_widget_gallery(ignore_events);
    initialise_update_screen();
    while (update_screen() > 0) {}      // the pictures load on their first draw
}

static void repaint_the_gallery()
{
    repaint_area(0, 0, 799, 599, 1);
    while (update_screen() > 0) {}
}

static void BM_gallery_full_repaint(benchmark::State& state)
{
    set_up_gallery();
    for (auto _ : state)
        repaint_the_gallery();
    state.counters["objects"] = object_count;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bench_support::menu_screen_bytes));
}
BENCHMARK(BM_gallery_full_repaint);

static void BM_ui_ratio_gallery_repaint_to_copy(benchmark::State& state)
{
    set_up_gallery();
    ratio_of(state, repaint_the_gallery, bench_support::copy_menu_screen, 5, 4.0);
}
BENCHMARK(BM_ui_ratio_gallery_repaint_to_copy);
