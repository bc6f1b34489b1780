// platform/bmp.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Windows bitmap files, read in place of the system's image calls. The header versions read are
// the core header (12 bytes) and the info headers of 40, 52, 56, 108 and 124 bytes; pixels of 1,
// 4, 8, 16, 24 and 32 bits, run-length coded 4- and 8-bit pictures, bit masks for 16 and 32
// bits, rows bottom-up or top-down.

namespace platform {

// A decoded picture: width x height pixels 0x00RRGGBB, the top row first. Fields narrower
// than eight bits are widened by repeating their bits, so a field of all ones becomes 255.
// Pixels that a run-length picture skips take palette colour 0.
struct bmp_picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

// The largest picture accepted, in pixels per side: the game's largest is 1,600 x 1,200, and
// a header claiming more would have a file of a few bytes fill a gigabyte.
constexpr int32_t bmp_max_side = 4096;

// A run-length pair of bytes writes at most 255 pixels: a picture claiming more pixels than this
// many for each byte of its run-length data is refused before anything is allocated for it
// (pixels the data skips count as written).
constexpr uint64_t bmp_run_length_pixels_per_byte = 128;

// Decodes a file held in memory. Returns null on success, otherwise a short text saying why
// the file was refused (the picture is then left empty). Reads nothing outside the data. Only
// the top-left keep_width x keep_height pixels are decoded and kept, for a caller that keeps no
// more; the picture's size is then that part's.
const char* decode_bmp(const uint8_t* data, size_t size, bmp_picture& picture, int32_t keep_width = bmp_max_side,
                       int32_t keep_height = bmp_max_side);

} // namespace platform
