// library/direct3d/bitmap.h
#pragma once
#include <cstdint>

#include "library/graphics/ddraw.h"

namespace skarn {

// A picture read from a bitmap file: width x height pixels 0x00RRGGBB, the top row first.
struct pbitmap {
    int32_t width;
    int32_t height;
    uint32_t* pixels;
};

// An off-screen surface in system memory, in the pixel format of the display's front buffer.
struct dd_surface {
    int32_t width;
    int32_t height;
    int32_t pitch;              // bytes from one line to the next
    dd_pixel_format format;
    uint16_t* memory;
    int32_t locked;
};

// None when the file is missing or is not a bitmap this program reads (the reason is logged).
pbitmap* LoadPBitmap(const char* file);
void DestroyPBitmap(pbitmap* bitmap);

// The picture of the file on a new surface; none when the file gives no picture.
dd_surface* DDCreateSurfaceFromBitmap(const char* file);
// Copies the whole picture to the surface's top-left corner, clipped to the surface, each
// component cut to the width of its field. Returns 1.
int CopyBitmapToSurface(const pbitmap* bitmap, dd_surface* surface);

// Lock results are those of the display device: display_ok, or display_error_surface_busy
// when the surface is locked already.
int32_t DDLockSurface(dd_surface* surface, void** memory, int32_t* pitch);
int32_t DDUnlockSurface(dd_surface* surface);
void DDReleaseSurface(dd_surface* surface);

} // namespace skarn
