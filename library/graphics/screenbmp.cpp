// library/graphics/screenbmp.cpp
#include "library/graphics/screenbmp.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "library/direct3d/bitmap.h"
#include "platform/display.h"

namespace skarn {

// The top-left width x height pixels of the surface (at most) into rows width + modulo apart;
// false when the surface could not be locked.
static bool copy_from_surface(platform::surface_id surface, const platform::surface_desc& desc, uint16_t* pixels,
                              int32_t width, int32_t height, int32_t modulo)
{
    void* memory;
    int32_t pitch;
    if (platform::lock_surface(surface, &memory, &pitch) != platform::display_ok)
        return false;
    // The smaller of area and surface each way keeps both the read and the write in bounds: a 320
    // x 200 picture in a 640 x 480 area copies 320 x 200 pixels.
    int32_t w = std::min(width, desc.width);
    int32_t h = std::min(height, desc.height);
    const uint8_t* src = static_cast<const uint8_t*>(memory);
    // Rows are copied one by one because the two sides step differently: the target by width +
    // modulo pixels, the source by pitch bytes, which may exceed the row's own w x 2.
    for (int32_t y = 0; y < h; y++)
        std::memcpy(pixels + static_cast<ptrdiff_t>(y) * (width + modulo), src + static_cast<size_t>(y) * pitch,
                    static_cast<size_t>(w) * 2);
    platform::unlock_surface(surface);
    return true;
}

void load_bitmap_into_non_contiguous_memory(uint16_t* pixels, int32_t width, int32_t height,
                                            int32_t modulo, const char* file)
{
    if (!pixels || width < 1 || height < 1)
        return;
    platform::surface_id surface = DDCreateSurfaceFromBitmap(file, width, height);
    if (surface == platform::surface_id::none)
        return;
    platform::surface_desc desc{};
    if (platform::describe_surface(surface, &desc) == platform::display_ok)
        copy_from_surface(surface, desc, pixels, width, height, modulo);
    // Reached also when the description or the lock failed, so a created surface is released on
    // every path.
    platform::release_offscreen_surface(surface);
}

uint16_t* load_bitmap_into_new_memory(const char* file, int32_t* width, int32_t* height)
{
    platform::surface_id surface = DDCreateSurfaceFromBitmap(file);
    if (surface == platform::surface_id::none)
        return nullptr;
    platform::surface_desc desc{};
    uint16_t* pixels = nullptr;
    if (platform::describe_surface(surface, &desc) == platform::display_ok) {
        // Sized from the surface itself at two bytes a pixel, so the copy below covers the whole
        // block and no malloc garbage is left in it.
        pixels = static_cast<uint16_t*>(std::malloc(static_cast<size_t>(desc.width) * desc.height * 2));
        if (pixels && !copy_from_surface(surface, desc, pixels, desc.width, desc.height, 0)) {
            // A failed lock leaves the block unfilled; it is freed here so that the caller gets
            // null instead of undefined pixels.
            std::free(pixels);
            pixels = nullptr;
        }
    }
    platform::release_offscreen_surface(surface);
    if (!pixels)
        return nullptr;
    // desc is a local copy, so the size can still be read after the surface is released.
    if (width)
        *width = desc.width;
    if (height)
        *height = desc.height;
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
    // Passing the modulo keeps the rows in step with screen_line_start and leaves the extra pixels
    // after each line untouched.
    if (active_screen)
        load_bitmap_into_non_contiguous_memory(screen_buffer, screen_width, screen_height, screen_modulo, file);
}

} // namespace skarn
