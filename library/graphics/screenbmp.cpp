// library/graphics/screenbmp.cpp
#include "library/graphics/screenbmp.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "library/direct3d/bitmap.h"
#include "platform/display.h"

namespace skarn {

void load_bitmap_into_non_contiguous_memory(uint16_t* pixels, int32_t width, int32_t height,
                                            int32_t modulo, const char* file)
{
    if (!pixels || width < 1 || height < 1)
        return;
    platform::surface_id surface = DDCreateSurfaceFromBitmap(file);
    if (surface == platform::surface_id::none)
        return;
    void* memory;
    int32_t pitch;
    platform::surface_desc desc{};
    if (platform::describe_surface(surface, &desc) == platform::display_ok
        && platform::lock_surface(surface, &memory, &pitch) == platform::display_ok) {
        int32_t w = std::min(width, desc.width);
        int32_t h = std::min(height, desc.height);
        const uint8_t* src = static_cast<const uint8_t*>(memory);
        for (int32_t y = 0; y < h; y++)
            std::memcpy(pixels + static_cast<ptrdiff_t>(y) * (width + modulo), src + static_cast<size_t>(y) * pitch,
                        static_cast<size_t>(w) * 2);
        platform::unlock_surface(surface);
    }
    platform::release_offscreen_surface(surface);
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
