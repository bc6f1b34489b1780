// bench/menu_screen.h
// The 800 x 600 menu display of the UI benchmarks, and the plain copy of its bytes that their
// repaints are held against.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "library/graphics/convtab.h"
#include "library/graphics/ddraw.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "platform/window.h"

namespace bench_support {

constexpr size_t menu_screen_bytes = 800 * 600 * 2;

// The program's own flip: the headless backend would keep a copy of every frame.
inline void set_up_menu_display()
{
    platform::select_backend(platform::backend_kind::sdl);
    skarn::store_flag(skarn::app_active, 1);
    skarn::EnumDirectDrawObjects();
    skarn::DDSelectUserDevice();
    skarn::SelectDeviceAndMode(0, 800, 600, 16);
    skarn::create_conv_table();
}

inline void copy_menu_screen()
{
    static std::vector<uint8_t> from(menu_screen_bytes, 1), to(menu_screen_bytes);
    std::memcpy(to.data(), from.data(), menu_screen_bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
}

} // namespace bench_support
