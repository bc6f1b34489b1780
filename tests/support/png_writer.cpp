// tests/support/png_writer.cpp
#include "tests/support/png_writer.h"

#include <png.h>

#include <cstdio>
#include <filesystem>

namespace test_support {

bool write_png(const std::string& path, const uint16_t* pixels, int32_t width, int32_t height, bool is_565)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    for (int32_t y = 0; y < height; y++) {
        for (int32_t x = 0; x < width; x++) {
            uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            uint32_t r = is_565 ? (p >> 11) & 31 : (p >> 10) & 31;
            uint32_t g = is_565 ? (p >> 5) & 63 : (p >> 5) & 31;
            uint32_t b = p & 31;
            row[x * 3 + 0] = static_cast<png_byte>(r << 3 | r >> 2);
            row[x * 3 + 1] = static_cast<png_byte>(is_565 ? (g << 2 | g >> 4) : (g << 3 | g >> 2));
            row[x * 3 + 2] = static_cast<png_byte>(b << 3 | b >> 2);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

static std::string output_path(const std::string& name)
{
    std::filesystem::create_directories(SKARN_TEST_OUTPUT);
    return std::string(SKARN_TEST_OUTPUT) + "/" + name + ".png";
}

static std::string save(bool found, const std::vector<uint16_t>& pixels, int32_t w, int32_t h, const std::string& name)
{
    if (!found)
        return {};
    std::string path = output_path(name);
    return write_png(path, pixels.data(), w, h) ? path : std::string();
}

std::string save_surface_png(platform::surface_id surface, const std::string& name)
{
    std::vector<uint16_t> pixels;
    int32_t w = 0, h = 0;
    bool found = platform::copy_surface(surface, pixels, w, h);
    return save(found, pixels, w, h, name);
}

std::string save_kept_frame_png(int32_t age, const std::string& name)
{
    std::vector<uint16_t> pixels;
    int32_t w = 0, h = 0;
    bool found = platform::kept_frame(age, pixels, w, h);
    return save(found, pixels, w, h, name);
}

} // namespace test_support
