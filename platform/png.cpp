// platform/png.cpp
#include "platform/png.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace platform {

// Rows are handed over one at a time by the row routine, as 8-bit RGB.
template <typename RowRoutine>
static int write_rows(const char* path, int32_t width, int32_t height, RowRoutine row)
{
    if (!path || width <= 0 || height <= 0) return 0;
    FILE* file = std::fopen(path, "wb");
    if (!file) return 0;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Built before setjmp, so that an error jump out of libpng passes over no destructor and the
    // buffer is freed on return.
    std::vector<uint8_t> line(static_cast<size_t>(width) * 3);
    // volatile, since a plain local changed after setjmp has no certain value once longjmp has
    // come back.
    volatile int ok = 0;
    // No error routine was given above, so a libpng error jumps back here with a nonzero result:
    // the block is left and the cleanup below still runs, with ok at 0.
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int32_t y = 0; y < height; ++y) {
            row(y, line.data());
            png_write_row(png, line.data());
        }
        png_write_end(png, nullptr);
        ok = 1;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Buffered bytes may reach the disk only now, so a failed close also makes the picture a
    // failure.
    if (std::fclose(file) != 0) ok = 0;
    return ok;
}

int write_png_565(const char* path, const uint16_t* pixels, int32_t pitch, int32_t width, int32_t height)
{
    if (!pixels || pitch < width * 2) return 0;
    return write_rows(path, width, height, [&](int32_t y, uint8_t* out) {
        // pitch counts bytes, so the row is found through a byte pointer; the product is widened
        // first so that a tall picture does not overflow 32 bits.
        const uint16_t* in = reinterpret_cast<const uint16_t*>(
            reinterpret_cast<const uint8_t*>(pixels) + static_cast<intptr_t>(y) * pitch);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t p = in[x], r = p >> 11, g = (p >> 5) & 63, b = p & 31;
            // Five bits to eight: 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
            out[3 * x] = static_cast<uint8_t>(r << 3 | r >> 2);
            out[3 * x + 1] = static_cast<uint8_t>(g << 2 | g >> 4);
            out[3 * x + 2] = static_cast<uint8_t>(b << 3 | b >> 2);
        }
    });
}

int write_png_rgb(const char* path, const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height)
{
    if (!pixels || pitch < width * 3) return 0;
    return write_rows(path, width, height, [&](int32_t y, uint8_t* out) {
        const uint8_t* in = pixels + static_cast<intptr_t>(y) * pitch;
        for (int32_t x = 0; x < width * 3; ++x) out[x] = in[x];
    });
}

} // namespace platform
