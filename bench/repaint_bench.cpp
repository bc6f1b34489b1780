// bench/repaint_bench.cpp
// A priority repaint of the whole 800 x 600 menu screen over 48 objects that fill and bevel
// their areas, drawn and copied to the display, beside a plain copy of the screen's bytes
// (the limit: within 4 times of it).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/menu_screen.h"
#include "bench/ratio.h"
#include "library/direct3d/colour.h"
#include "library/ui/clip.h"
#include "library/ui/object.h"
#include "library/ui/repaint.h"
#include "library/ui/setattr.h"

using namespace skarn;

using bench_support::menu_screen_bytes;

// Notify handler of each panel: the corners are passed as inclusive, and the fill goes first
// because the bevel is drawn over the same rectangle.
static void fill_and_bevel(ui_object* o, event_record* e)
{
    if (e->type != ui_event_redraw)
        return;
    fill_clipped_rgb_block(o->x1, o->y1, o->x2, o->y2, static_cast<uint16_t>(o->colour));
    draw_clipped_inv_surround(o->x1, o->y1, o->x2, o->y2);
}

static void set_up_menu_screen()
{
    // Two benchmarks call this and the library may enter each several times, so without the guard
    // another 48 panels would pile up on the root.
    static bool done_once;
    if (done_once)
        return;
    done_once = true;
    bench_support::set_up_menu_display();
    ui_object* root = create_object(ui_type_area, nullptr, "Root", {tag_position, 0, 0, 799, 599, 0});
    for (int32_t i = 0; i < 48; i++) {
        // Eight columns by six rows tile the screen without gaps: i = 13 gives x = 500, y = 100, a
        // panel over 500..599 by 100..199.
        int32_t x = i % 8 * 100, y = i / 8 * 100;
        create_object(ui_type_area, root, "Panel",
                      {tag_position, x, y, x + 99, y + 99, tag_notify, fill_and_bevel, tag_notify_when_redraw, 1,
                       tag_colour, static_cast<int32_t>(GetRGBColour(40 + i * 4, 90, 160 - i * 2)), 0});
    }
    initialise_update_screen();
}

static void menu_screen_copy(benchmark::State& state)
{
    for (auto _ : state)
        bench_support::copy_menu_screen();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * menu_screen_bytes));
}
BENCHMARK(menu_screen_copy);

static void repaint_the_screen()
{
    repaint_area(0, 0, 799, 599, 1);
    // One call may leave work pending, so it is repeated until nothing is left, and only then is
    // the screen displayed.
    while (update_screen() > 0) {}
    do_display_screen();
}

static void whole_screen_repaint(benchmark::State& state)
{
    set_up_menu_screen();
    for (auto _ : state)
        repaint_the_screen();
    // Counts one screen per repaint, however often pixels are overdrawn, so the rate compares
    // directly with menu_screen_copy.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * menu_screen_bytes));
}
BENCHMARK(whole_screen_repaint);

static void BM_ui_ratio_whole_screen_repaint_to_copy(benchmark::State& state)
{
    // Done before timing, so that no batch includes creating the objects.
    set_up_menu_screen();
    ratio_of(state, repaint_the_screen, bench_support::copy_menu_screen, 5, 4.0);
}
BENCHMARK(BM_ui_ratio_whole_screen_repaint_to_copy);
