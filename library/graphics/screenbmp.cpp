// library/graphics/screenbmp.cpp
#include "library/graphics/screenbmp.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "library/direct3d/bitmap.h"

namespace skarn {

// The top-left width x height pixels of the surface (at most) into rows width + modulo apart;
// false when the surface could not be locked.
static bool copy_from_surface(dd_surface* surface, uint16_t* pixels, int32_t width, int32_t height, int32_t modulo)
{
    void* memory;
    int32_t pitch;
    if (DDLockSurface(surface, &memory, &pitch) != 0)
        return false;
    int32_t w = std::min(width, surface->width);
    int32_t h = std::min(height, surface->height);
    const uint8_t* src = static_cast<const uint8_t*>(memory);
    for (int32_t y = 0; y < h; y++)
        std::memcpy(pixels + static_cast<ptrdiff_t>(y) * (width + modulo), src + static_cast<size_t>(y) * pitch,
                    static_cast<size_t>(w) * 2);
    DDUnlockSurface(surface);
    return true;
}

void load_bitmap_into_non_contiguous_memory(uint16_t* pixels, int32_t width, int32_t height,
                                            int32_t modulo, const char* file)
{
    if (!pixels || width < 1 || height < 1)
        return;
    dd_surface* surface = DDCreateSurfaceFromBitmap(file);
    if (!surface)
        return;
    copy_from_surface(surface, pixels, width, height, modulo);
    DDReleaseSurface(surface);
}

uint16_t* load_bitmap_into_new_memory(const char* file, int32_t* width, int32_t* height)
{
    dd_surface* surface = DDCreateSurfaceFromBitmap(file);
    if (!surface)
        return nullptr;
    int32_t w = surface->width, h = surface->height;
    auto* pixels = static_cast<uint16_t*>(std::malloc(static_cast<size_t>(w) * h * 2));
    if (pixels && !copy_from_surface(surface, pixels, w, h, 0)) {
        std::free(pixels);
        pixels = nullptr;
    }
    DDReleaseSurface(surface);
    if (!pixels)
        return nullptr;
    if (width)
        *width = w;
    if (height)
        *height = h;
    return pixels;
}

void load_bitmap_into_memory(uint16_t* pixels, int32_t width, int32_t height, const char* file)
{
    load_bitmap_into_non_contiguous_memory(pixels, width, height, 0, file);
}

void load_bitmap_into_screen(screen_record* screen, const char* file)
{
    if (screen)
        load_bitmap_into_memory(screen->pixels, screen->width, screen->height, file);
}

void load_bitmap_into_active_screen(const char* file)
{
    if (active_screen)
        load_bitmap_into_non_contiguous_memory(screen_buffer, screen_width, screen_height, screen_modulo, file);
}

} // namespace skarn
