// bench/texload_bench.cpp
// The game textures of the generated tree into a fresh stash: start-up allows them 1 s; the
// counter budget_used is the share of it one load takes.
#include <benchmark/benchmark.h>

#include "library/3dvisual/texload.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"
#include "library/os/file.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "platform/window.h"

using namespace skarn;

static void BM_DDLoadGameTextures(benchmark::State& state)
{
    platform::select_backend(platform::backend_kind::headless);
    register_read_only_path(SKARN_BENCH_DATA);
    store_flag(app_active, 1);
    if (!DDrawInstalled()) {
        EnumDirectDrawObjects();
        DDSelectUserDevice();
    }
    for (auto _ : state) {
        state.PauseTiming();
        TextureStash** place = DDGetTexturesPointer();
        DestroyTextureStash(*place);
        *place = CreateTextureStash(texture_stash_size);
        state.ResumeTiming();
        DDLoadGameTextures();
    }
    state.counters["budget_used"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DDLoadGameTextures)->Unit(benchmark::kMillisecond);
