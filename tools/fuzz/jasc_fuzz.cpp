// tools/fuzz/jasc_fuzz.cpp
// JASC text palettes of any content: 256 colours read or the table left as it was.
#include <cstdlib>
#include <cstring>

#include "library/graphics/loadgfx.h"
#include "tools/fuzz/data_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_write_file(fuzz_data_folder() + "PALETTE.PAL", data, size);

    uint8_t rgb[768];
    std::memset(rgb, 0xA5, sizeof rgb);
    skarn::load_JASC_palette_into_rgb_table("palette.pal", rgb);
    uint16_t table[256];
    skarn::load_JASC_palette_into_table("PALETTE.PAL", table);
    return 0;
}
