// bench/display_bench.cpp
// The upload of a software screen and the presenting copy at 800 x 600, beside a plain copy of
// the same bytes, which is the limit both aim at.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "library/graphics/ddraw.h"
#include "library/graphics/screen.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "platform/display.h"
#include "platform/window.h"

using namespace skarn;

// Times a plain memcpy, the upload of the active screen, the presenting copy and the whole present
// in a window, on 16-bit frames. All but the plain copy first call set_up_800x600, which does its
// work once per process and leaves a noise-filled active screen for them to share. Changes to that
// screen or to the gamma setting outlast a benchmark, so upload_band puts the screen back and the
// present benchmarks set the gamma they need.
static constexpr int32_t width = 800, height = 600;
static constexpr size_t frame_bytes = static_cast<size_t>(width) * height * 2;

static void set_up_800x600()
{
    static bool done_once;
    // Google Benchmark may call a function several times to settle its iteration count, and those
    // calls must not create the device and screen again.
    if (done_once)
        return;
    done_once = true;
    store_flag(app_active, 1);
    EnumDirectDrawObjects();
    DDSelectUserDevice();
    SelectDeviceAndMode(0, width, height, 16);
    screen_record* s = create_screen(width, height);
    set_active_screen(s);
    // Bits 16 to 31 of the product become the pixel, so neighbours differ: i = 1 gives 0x9E37 and
    // i = 2 gives 0x3C6E.
    for (size_t i = 0; i < static_cast<size_t>(width) * height; i++)
        s->pixels[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
    down_load_windows_screen();
    DDFlip();
}

static void plain_copy(benchmark::State& state)
{
    std::vector<uint8_t> from(frame_bytes, 1), to(frame_bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), frame_bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame_bytes));
}
BENCHMARK(plain_copy);

static void upload_display_sized_screen(benchmark::State& state)
{
    set_up_800x600();
    for (auto _ : state)
        benchmark::DoNotOptimize(down_load_windows_screen());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame_bytes));
}
BENCHMARK(upload_display_sized_screen);

static void upload_band(benchmark::State& state)
{
    set_up_800x600();
    static screen_record* band = create_screen(width, 200);
    screen_record* whole = get_active_screen();
    set_active_screen(band);
    set_screen_video_position(0, 300);
    for (auto _ : state)
        benchmark::DoNotOptimize(down_load_windows_screen());
    // The other benchmarks expect the full screen to be active.
    set_active_screen(whole);
    // The band is 200 of the 600 rows, so 320,000 of the frame's 960,000 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame_bytes / 3));
}
BENCHMARK(upload_band);

static void present_copy(benchmark::State& state, bool with_gamma)
{
    set_up_800x600();
    gamma_setting = with_gamma ? 60 : 50;
    RestoreSurfaces();      // applies the setting
    std::vector<uint8_t> texture(frame_bytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::copy_front_for_present(texture.data(), width * 2));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame_bytes));
}
BENCHMARK_CAPTURE(present_copy, identity_gamma, false);
BENCHMARK_CAPTURE(present_copy, gamma_ramp, true);

// The whole present in a window of the dummy video driver: the copy into the streaming texture
// and the renderer's scaling.
static void present_in_window(benchmark::State& state)
{
    set_up_800x600();
    // present_copy may have left the setting at 60.
    gamma_setting = 50;
    RestoreSurfaces();
    // Made on the first call only; the static keeps a failure too, so later calls also skip.
    static bool window = platform::create_main_window("display bench") != 0;
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    platform::show_main_window();
    for (auto _ : state)
        platform::present_display();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame_bytes));
}
BENCHMARK(present_in_window);
