// platform/png.h
#pragma once
#include <cstdint>

namespace platform {

// Writes a picture as an 8-bit RGB PNG file; 1 on success, 0 when the file cannot be written.
// 5-6-5 pixels are widened by repeating their top bits, so white stays white.
int write_png_565(const char* path, const uint16_t* pixels, int32_t pitch, int32_t width, int32_t height);
// Red, green, blue bytes per pixel, rows pitch bytes apart.
int write_png_rgb(const char* path, const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height);

} // namespace platform
