// library/direct3d/bitmap.h
#pragma once
#include <cstdint>
#include <vector>

#include "platform/bmp.h"
#include "platform/device3d.h"
#include "platform/display.h"

namespace skarn {

// A picture read from a bitmap file: width x height pixels 0x00RRGGBB, the top row first.
struct pbitmap {
    int32_t width;
    int32_t height;
    std::vector<uint32_t> pixels;
};

// None when the file is missing, is not a bitmap this program reads, or does not fit in memory
// (the reason is logged, and said on stderr with the file's name). A caller that keeps only the
// top-left part of a picture names its size: no more than that is decoded.
pbitmap* LoadPBitmap(const char* file, int32_t keep_width = platform::bmp_max_side,
                     int32_t keep_height = platform::bmp_max_side);
void DestroyPBitmap(pbitmap* bitmap);

// Surfaces are the display's (platform/display.h): its front and back buffers, or off-screen
// surfaces in the front buffer's pixel format made here and released with
// platform::release_offscreen_surface.

// The picture of the file on a new off-screen surface; none when the file gives no picture.
platform::surface_id DDCreateSurfaceFromBitmap(const char* file, int32_t keep_width = platform::bmp_max_side,
                                               int32_t keep_height = platform::bmp_max_side);
// An empty off-screen surface; no caller.
platform::surface_id DDCreateSurface(int32_t width, int32_t height);

// Copy the whole picture to the top-left corner (or to x, y), clipped to the surface, each
// component cut to the width of its field. The first does nothing when the surface cannot be
// locked; the second is fatal then. Both return 1.
int CopyBitmapToSurface(const pbitmap* bitmap, platform::surface_id surface);
int CopyBitmapToSurface(const pbitmap* bitmap, platform::texture_id texture);
int CopyBitmapToSurfaceAt(const pbitmap* bitmap, platform::surface_id surface, int32_t x, int32_t y);

// Colour-fill the back buffer's columns left to right - 1 of rows top to bottom - 1 with the
// palette colour of the index's low byte, or with an RGB colour; nothing while a scene is open.
// Both return 1.
int DDFillBlock(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t index);
int DDFillRGBBlock(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t r, int32_t g, int32_t b);

// Copies a width x height block from (source_x, source_y) to (destination_x, destination_y),
// its right and bottom edges cut back to each surface's limits (a cut on one side is made on
// the other too); keyed, the source's colour key is left out. A refused copy is fatal with a
// digit for the reason. Returns 1.
int CopyArbSurfaceToSurface(platform::surface_id destination, platform::surface_id source, int32_t destination_x,
                            int32_t destination_y, int32_t source_x, int32_t source_y, int32_t destination_right,
                            int32_t destination_bottom, int32_t source_right, int32_t source_bottom, int32_t width,
                            int32_t height, int32_t keyed);

} // namespace skarn
