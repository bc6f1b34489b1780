// bench/vcockpit_bench.cpp
// The panoramic cockpit drawn over the frame in view 0 at 640 x 480, beside plain block copies of
// the same visible pixels: with the window still (limit 1.3) and moving every frame (limit 1.6).
#include <benchmark/benchmark.h>

#include "bench/ratio.h"
#include "library/2dvisual/draw2d.h"
#include "library/graphics/block.h"
#include "library/graphics/convtab.h"
#include "library/graphics/ddraw.h"
#include "library/graphics/screen.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "platform/window.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/viewmode.h"

using namespace skarn;

// A panorama like the cockpit's: an opaque panel below, the canopy's frames over a transparent
// sky above, so that the masked pieces leave out most of their pixels.
static void set_up_cockpit()
{
    static bool done_once;
    if (done_once)
        return;
    done_once = true;
    platform::select_backend(platform::backend_kind::sdl);
    store_flag(app_active, 1);
    EnumDirectDrawObjects();
    DDSelectUserDevice();
    SelectDeviceAndMode(0, 640, 480, 16);
    create_conv_table();
    set_cockpit_mode(0);
    cockpit_bitmap_w = 1280;
    cockpit_bitmap_h = 780;
    generate_initial_cockpits_section_values();
    view_mode = 0;
    initialise_virtual_cockpit();
    screen_record* p = pilots_panoramic_cockpit;
    int32_t row = p->width + p->modulo;
    for (int32_t y = 0; y < p->height; y++)
        for (int32_t x = 0; x < p->width; x++) {
            bool frame = x % 160 < 12 || y % 97 < 6;
            bool panel = y >= 400;
            p->pixels[y * row + x] = panel || frame ? static_cast<uint16_t>(0x4208 + (x ^ y) % 64) : transparent_pixel;
        }
}

// The visible pieces as plain copies.
static void copy_visible_pixels()
{
    if (!FakeOldScreen())
        return;
    screen_record* p = pilots_panoramic_cockpit;
    int32_t row = p->width + p->modulo;
    for (int32_t i = 0; i < num_pilots_panels_to_draw; i++) {
        const pilots_panel& c = calculated_pilots_panels[i];
        int32_t x = c.x - virtual_offset_x - cockpit_screen_w / 2, y = c.y - virtual_offset_y;
        set_block(y, c.height, c.width, x, p->pixels + c.y * row + c.x, row - c.width);
    }
    EndFakeOldScreen();
}

static void BM_vcockpit_still(benchmark::State& state)
{
    set_up_cockpit();
    virtual_offset_x = 0;
    virtual_offset_y = 81;
    cockpit_scrolled = 1;
    draw_virtual_cockpit();
    ratio_of(state, [] { draw_virtual_cockpit(); }, copy_visible_pixels, 200, 1.3);
}
BENCHMARK(BM_vcockpit_still)->Unit(benchmark::kMillisecond)->Iterations(10);

// The window swept across the panorama: the piece list is rebuilt for every frame.
static void BM_vcockpit_moving(benchmark::State& state)
{
    set_up_cockpit();
    static int32_t step;
    auto move = [] {
        step = (step + 7) % 640;
        virtual_offset_x = step - 320;
        virtual_offset_y = 81 - step / 8;
    };
    ratio_of(
        state,
        [&] {
            move();
            cockpit_scrolled = 1;
            draw_virtual_cockpit();
        },
        [&] {
            move();
            calculate_new_pilots_cockpit_graphics();
            copy_visible_pixels();
        },
        200, 1.6);
}
BENCHMARK(BM_vcockpit_moving)->Unit(benchmark::kMillisecond)->Iterations(10);
