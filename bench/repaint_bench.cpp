// bench/repaint_bench.cpp
// A priority repaint of the whole 800 x 600 menu screen over 48 objects that fill and bevel
// their areas, drawn and copied to the display, beside a plain copy of the screen's bytes
// (the limit: within 4 times of it).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/graphics/ddraw.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "library/ui/clip.h"
#include "library/ui/object.h"
#include "library/ui/repaint.h"
#include "library/ui/setattr.h"
#include "platform/window.h"

using namespace skarn;

static constexpr size_t screen_bytes = 800 * 600 * 2;

static void fill_and_bevel(ui_object* o, event_record* e)
{
    if (e->type != ui_event_redraw)
        return;
    fill_clipped_rgb_block(o->x1, o->y1, o->x2, o->y2, static_cast<uint16_t>(o->colour));
    draw_clipped_inv_surround(o->x1, o->y1, o->x2, o->y2);
}

static void set_up_menu_screen()
{
    static bool done_once;
    if (done_once)
        return;
    done_once = true;
    // The program's own flip: the headless backend would keep a copy of every frame.
    platform::select_backend(platform::backend_kind::sdl);
    store_flag(app_active, 1);
    EnumDirectDrawObjects();
    DDSelectUserDevice();
    SelectDeviceAndMode(0, 800, 600, 16);
    create_conv_table();
    ui_object* root = create_object(ui_type_area, nullptr, "Root", {tag_position, 0, 0, 799, 599, 0});
    for (int32_t i = 0; i < 48; i++) {
        int32_t x = i % 8 * 100, y = i / 8 * 100;
        create_object(ui_type_area, root, "Panel",
                      {tag_position, x, y, x + 99, y + 99, tag_notify, fill_and_bevel, tag_notify_when_redraw, 1,
                       tag_colour, static_cast<int32_t>(GetRGBColour(40 + i * 4, 90, 160 - i * 2)), 0});
    }
    initialise_update_screen();
}

static std::vector<uint8_t> copy_from(screen_bytes, 1), copy_to(screen_bytes);

static void copy_the_screen()
{
    std::memcpy(copy_to.data(), copy_from.data(), screen_bytes);
    benchmark::DoNotOptimize(copy_to.data());
    benchmark::ClobberMemory();
}

static void menu_screen_copy(benchmark::State& state)
{
    for (auto _ : state)
        copy_the_screen();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * screen_bytes));
}
BENCHMARK(menu_screen_copy);

static void repaint_the_screen()
{
    repaint_area(0, 0, 799, 599, 1);
    while (update_screen() > 0) {}
    do_display_screen();
}

static void whole_screen_repaint(benchmark::State& state)
{
    set_up_menu_screen();
    for (auto _ : state)
        repaint_the_screen();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * screen_bytes));
}
BENCHMARK(whole_screen_repaint);

static void BM_ui_ratio_whole_screen_repaint_to_copy(benchmark::State& state)
{
    set_up_menu_screen();
    ratio_of(state, repaint_the_screen, copy_the_screen, 5, 4.0);
}
BENCHMARK(BM_ui_ratio_whole_screen_repaint_to_copy);
