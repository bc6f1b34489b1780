// tools/datagen/bmp_head.h
// The head of a bitmap file alone, for the loaders' tests and benchmarks of hostile files: the
// file and 40-byte info headers and a grey palette, the pixel data to follow at its end.
#pragma once
#include <cstdint>
#include <string>

namespace datagen {

// compression: 0 none, 1 run-length 8-bit, 2 run-length 4-bit. The size words are the head's.
inline std::string bitmap_head(int32_t width, int32_t height, int32_t bit_count, int32_t compression,
                               int32_t colours)
{
    std::string f(14 + 40 + 4 * static_cast<size_t>(colours), '\0');
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int k = 0; k < bytes; k++)
            f[at + k] = static_cast<char>(v >> (8 * k));
    };
    f[0] = 'B', f[1] = 'M';
    put(2, static_cast<uint32_t>(f.size()), 4);
    put(10, static_cast<uint32_t>(f.size()), 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, static_cast<uint32_t>(bit_count), 2);
    put(30, static_cast<uint32_t>(compression), 4);
    put(46, static_cast<uint32_t>(colours), 4);
    for (int32_t i = 0; i < colours; i++) {
        uint32_t grey = static_cast<uint32_t>(colours > 1 ? i * 255 / (colours - 1) : 0);
        put(54 + 4 * static_cast<size_t>(i), grey * 0x010101u, 4);
    }
    return f;
}

} // namespace datagen
