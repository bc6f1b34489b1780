// tools/fuzz/bmp_fuzz.cpp
// Bitmap files of any content: a picture within the size limits or a reason, nothing else.
#include <cstdlib>

#include "platform/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::bmp_picture picture;
    const char* error = platform::decode_bmp(data, size, picture);
    if (error) {
        if (picture.width != 0 || picture.height != 0 || !picture.pixels.empty() || !*error)
            std::abort();
        return 0;
    }
    if (picture.width < 1 || picture.height < 1 || picture.width > platform::bmp_max_side
        || picture.height > platform::bmp_max_side
        || picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height)
        std::abort();
    for (uint32_t p : picture.pixels)
        if (p > 0xFFFFFF)
            std::abort();
    return 0;
}
