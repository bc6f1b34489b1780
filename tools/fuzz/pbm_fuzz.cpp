// tools/fuzz/pbm_fuzz.cpp
// IFF "PBM " pictures of any content through every way the game loads them.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "library/graphics/loadgfx.h"
#include "tools/fuzz/data_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_write_file(fuzz_data_folder() + "PICTURE.LBM", data, size);

    uint8_t palette[768];
    uint8_t* buffer = nullptr;
    int32_t width = -1, height = -1;
    if (skarn::load_and_allocate_graphics("picture.lbm", &buffer, &width, &height, 0, palette)) {
        if (!buffer || width < 0 || height < 0)
            std::abort();
        // The fresh buffer holds the whole picture (a huge one is mostly untouched memory).
        size_t count = static_cast<size_t>(width) * height;
        volatile uint8_t first = buffer[0];
        volatile uint8_t last = count ? buffer[count - 1] : 0;
        (void)first;
        (void)last;
    }
    std::free(buffer);

    // A fixed window smaller and larger than most pictures, rows apart by more than its width.
    constexpr int32_t w = 40, h = 24, modulo = 8;
    std::vector<uint8_t> window((w + modulo) * h);
    skarn::load_graphics("PICTURE.LBM", window.data(), w, h, modulo, palette);

    uint16_t table[256];
    for (int i = 0; i < 256; i++)
        table[i] = static_cast<uint16_t>(i * 257);
    std::vector<uint16_t> window16((w + modulo) * h);
    skarn::load_8bit_to_16bit_graphics("Picture.lbm", window16.data(), w, h, modulo, table);
    uint16_t* buffer16 = nullptr;
    skarn::load_16bit_lbm_graphics("picture.LBM", &buffer16, 0, 0, 0, table, &width, &height);
    std::free(buffer16);
    return 0;
}
