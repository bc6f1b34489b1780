// bench/picture_size_bench.cpp
// A run-length picture of 1,082 bytes claiming 4096 x 4096 loaded for the 11 x 18 pointer,
// against the load of the real pointer picture in the same run: a picture larger than its data
// can fill is refused before anything is made for it, so it costs at most 10 times a real one.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "bench/ratio.h"
#include "library/graphics/ddraw.h"
#include "library/graphics/screen.h"
#include "library/graphics/screenbmp.h"
#include "library/os/file.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "platform/files.h"
#include "platform/window.h"
#include "tools/datagen/bmp_head.h"

using namespace skarn;

// The picture's head (8 bits, run-length coded, a grey palette of 256) and an end of picture.
static std::string claiming_4096_a_side()
{
    return datagen::bitmap_head(4096, 4096, 8, 1, 256) + std::string("\0\1\0\0", 4);
}

static void BM_oversized_run_length_pointer_picture(benchmark::State& state)
{
    platform::select_backend(platform::backend_kind::headless);
    register_read_only_path(SKARN_BENCH_DATA);
    store_flag(app_active, 1);
    if (!DDrawInstalled()) {
        EnumDirectDrawObjects();
        DDSelectUserDevice();
    }
    char folder[] = "/tmp/skarn-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no folder for the picture");
        return;
    }
    platform::set_user_folder(folder);
    std::string path = std::string(folder) + "/huge.bmp";
    std::string file = claiming_4096_a_side();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
    screen_record* pointer = create_screen(11, 18);
    // The refusal's line on stderr is part of what is measured, as the game says it, into
    // nothing for the run.
    std::fflush(stderr);
    int kept = dup(2), nothing = open("/dev/null", O_WRONLY);
    dup2(nothing, 2);
    ratio_of(
        state, [&] { load_bitmap_into_screen(pointer, "huge.bmp"); },
        [&] { load_bitmap_into_screen(pointer, "menuscrn\\cursor.bmp"); }, 200, 10.0);
    std::fflush(stderr);
    dup2(kept, 2);
    close(kept);
    close(nothing);
    destroy_screen(pointer);
    std::remove(path.c_str());
    rmdir(folder);
}
BENCHMARK(BM_oversized_run_length_pointer_picture)->Unit(benchmark::kMillisecond);
