// tools/fuzz/bitmap_loaders_fuzz.cpp
// Bitmap files of any content through every loader the game reads them with: each gives the
// picture at one size, within the limits, or nothing at all.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "library/graphics/loadgfx.h"
#include "library/graphics/screenbmp.h"
#include "platform/bmp.h"
#include "tools/fuzz/data_folder.h"

static void check_size(int32_t width, int32_t height)
{
    if (width < 1 || height < 1 || width > platform::bmp_max_side || height > platform::bmp_max_side)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The 16-bit loaders convert to the display's pixels: a display of 640 x 480 x 16.
    static bool display = [] {
        fuzz_data_folder();
        fuzz_set_up_display();
        return true;
    }();
    (void)display;
    fuzz_write_file(fuzz_data_folder() + "PICTURE.BMP", data, size);

    uint16_t* pixels = nullptr;
    int32_t width = -1, height = -1;
    int loaded = skarn::load_and_allocate_16bit_graphics("picture.bmp", &pixels, &width, &height);
    if (!loaded) {
        if (pixels || width != -1 || height != -1)
            std::abort();
        return 0;
    }
    check_size(width, height);
    size_t count = static_cast<size_t>(width) * height;
    std::vector<uint16_t> again(count, 0x5A5A);
    int32_t w = -1, h = -1;
    if (!skarn::load_16bit_graphics("Picture.bmp", again.data(), &w, &h) || w != width || h != height
        || std::memcmp(again.data(), pixels, count * 2) != 0)
        std::abort();
    std::free(pixels);

    uint8_t* rgb = nullptr;
    if (!skarn::load_and_allocate_24bit_graphics("PICTURE.bmp", &rgb, &w, &h) || w != width || h != height)
        std::abort();
    std::vector<uint8_t> rgb_again(count * 3);
    if (!skarn::load_24bit_graphics("picture.BMP", rgb_again.data(), nullptr, nullptr)
        || std::memcmp(rgb_again.data(), rgb, count * 3) != 0)
        std::abort();
    std::free(rgb);

    // A fixed window smaller and larger than most pictures, rows apart by more than its width.
    constexpr int32_t window_width = 40, window_height = 24, modulo = 8;
    std::vector<uint16_t> window((window_width + modulo) * window_height);
    skarn::load_bitmap_into_non_contiguous_memory(window.data(), window_width, window_height, modulo, "picture.bmp");
    return 0;
}
