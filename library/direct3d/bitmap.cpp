// library/direct3d/bitmap.cpp
#include "library/direct3d/bitmap.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>

#include "library/debug/debug.h"
#include "library/direct3d/dderror.h"
#include "library/os/file.h"
#include "platform/bmp.h"
#include "platform/display.h"

namespace skarn {

static const char bitmap_source[] = "\\library\\direct3d\\bitmap";

pbitmap* LoadPBitmap(const char* file)
{
    if (!file || !file_exists(file))
        return nullptr;
    int32_t size = 0;
    void* data = load_variable_length_file_verbose(file, &size, bitmap_source, 30);
    if (!data)
        return nullptr;
    platform::bmp_picture picture;
    const char* error = platform::decode_bmp(static_cast<const uint8_t*>(data), static_cast<size_t>(size), picture);
    std::free(data);
    if (error) {
        debug_log_message_long("Bitmap %s refused: %s", bitmap_source, 38, file, error);
        return nullptr;
    }
    pbitmap* b = new (std::nothrow) pbitmap{picture.width, picture.height, nullptr};
    if (b)
        b->pixels = new (std::nothrow) uint32_t[picture.pixels.size()];
    if (!b || !b->pixels) {
        delete b;
        return nullptr;
    }
    std::copy(picture.pixels.begin(), picture.pixels.end(), b->pixels);
    return b;
}

void DestroyPBitmap(pbitmap* bitmap)
{
    if (!bitmap)
        return;
    delete[] bitmap->pixels;
    delete bitmap;
}

// The front buffer's layout: 5-6-5 or 5-5-5.
static dd_pixel_format front_buffer_format()
{
    bool is_565 = DDIs16Bit() != 0;
    dd_pixel_format f{};
    f.size = 32;
    f.flags = dd_pf_rgb;
    f.bit_count = 16;
    f.red_mask = is_565 ? 0xF800 : 0x7C00;
    f.green_mask = is_565 ? 0x07E0 : 0x03E0;
    f.blue_mask = 0x001F;
    return f;
}

dd_surface* DDCreateSurfaceFromBitmap(const char* file)
{
    pbitmap* bitmap = LoadPBitmap(file);
    if (!bitmap)
        return nullptr;
    if (!DDGet_Back_Buffer4()) {
        DestroyPBitmap(bitmap);
        debug_log_fatal_long("sdfsdf", bitmap_source, 87);
        return nullptr;
    }
    dd_surface* s = new (std::nothrow) dd_surface{};
    if (s) {
        s->width = bitmap->width;
        s->height = bitmap->height;
        s->pitch = bitmap->width * 2;
        s->format = front_buffer_format();
        s->memory = new (std::nothrow) uint16_t[static_cast<size_t>(bitmap->width) * bitmap->height]();
    }
    if (!s || !s->memory) {
        delete s;
        DestroyPBitmap(bitmap);
        debug_log_fatal_long("DD Error %s (%s) ", bitmap_source, 101, "Create surface",
                             DDErrorString(platform::display_error_out_of_memory));
        return nullptr;
    }
    CopyBitmapToSurface(bitmap, s);
    DestroyPBitmap(bitmap);
    return s;
}

// An 8-bit component cut to the width of the mask and put in place.
static uint32_t place(uint32_t component, uint32_t mask)
{
    if (mask == 0)
        return 0;
    int bits = std::popcount(mask);
    uint32_t v = bits <= 8 ? component >> (8 - bits) : component << (bits - 8);
    return (v << std::countr_zero(mask)) & mask;
}

int CopyBitmapToSurface(const pbitmap* bitmap, dd_surface* surface)
{
    if (!bitmap || !surface || !surface->memory)
        return 1;
    int32_t w = std::min(bitmap->width, surface->width);
    int32_t h = std::min(bitmap->height, surface->height);
    const dd_pixel_format& f = surface->format;
    for (int32_t y = 0; y < h; y++) {
        const uint32_t* src = bitmap->pixels + static_cast<size_t>(y) * bitmap->width;
        uint16_t* dst = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(surface->memory)
                                                    + static_cast<size_t>(y) * surface->pitch);
        for (int32_t x = 0; x < w; x++) {
            uint32_t c = src[x];
            dst[x] = static_cast<uint16_t>(place(c >> 16 & 0xFF, f.red_mask) | place(c >> 8 & 0xFF, f.green_mask)
                                           | place(c & 0xFF, f.blue_mask));
        }
    }
    return 1;
}

int32_t DDLockSurface(dd_surface* surface, void** memory, int32_t* pitch)
{
    if (!surface || !surface->memory)
        return platform::display_error_no_surfaces;
    if (surface->locked)
        return platform::display_error_surface_busy;
    surface->locked = 1;
    *memory = surface->memory;
    *pitch = surface->pitch;
    return platform::display_ok;
}

int32_t DDUnlockSurface(dd_surface* surface)
{
    if (!surface || !surface->locked)
        return platform::display_error_not_locked;
    surface->locked = 0;
    return platform::display_ok;
}

void DDReleaseSurface(dd_surface* surface)
{
    if (!surface)
        return;
    delete[] surface->memory;
    delete surface;
}

} // namespace skarn
