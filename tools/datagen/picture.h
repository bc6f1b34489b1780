// tools/datagen/picture.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace datagen {

// A picture of 0x00RRGGBB pixels, the top row first.
struct picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    picture() = default;
    picture(int32_t w, int32_t h, uint32_t colour = 0)
        : width(w), height(h), pixels(static_cast<size_t>(w) * h, colour) {}
    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void set(int32_t x, int32_t y, uint32_t c) { pixels[static_cast<size_t>(y) * width + x] = c; }
};

} // namespace datagen
