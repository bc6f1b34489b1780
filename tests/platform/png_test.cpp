// tests/platform/png_test.cpp
#include "platform/png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Writes small pictures with the platform's PNG functions and decodes them again with libpng, so
// the expected bytes do not depend on the writer. The reader returns packed 8-bit RGB, or an empty
// vector on failure with the sizes left as they were. Output paths come from a helper that makes
// the folder first.
std::vector<uint8_t> read_rgb(const std::string& path, int* width, int* height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return pixels;
}

std::string output(const char* name)
{
    std::filesystem::create_directories(SKARN_TEST_OUTPUT);
    return std::string(SKARN_TEST_OUTPUT) + "/" + name;
}

TEST(png, a_565_picture_with_a_pitch_reads_back_widened)
{
    // Two rows of three pixels, four pixels apart; the slack must not show.
    uint16_t pixels[8] = {0xFFFF, 0xF800, 0x07E0, 0x1234, 0x001F, 0x0000, 0x8410, 0x1234};
    std::string path = output("png_565.png");
    // The pitch is in bytes: 8 is four 16-bit pixels, of which three are drawn.
    ASSERT_EQ(write_png_565(path.c_str(), pixels, 8, 3, 2), 1);
    int w = 0, h = 0;
    std::vector<uint8_t> rgb = read_rgb(path, &w, &h);
    ASSERT_EQ(w, 3);
    ASSERT_EQ(h, 2);
    // Fields are widened by repeating their top bits: 0x8410 holds 16, 32 and 16, which become
    // 132, 130 and 132.
    std::vector<uint8_t> expected = {255, 255, 255, 255, 0, 0, 0, 255, 0,
                                     0, 0, 255, 0, 0, 0, 132, 130, 132};
    EXPECT_EQ(rgb, expected);
}

TEST(png, an_rgb_picture_reads_back_unchanged_and_a_bad_path_fails)
{
    uint8_t pixels[2 * 7] = {1, 2, 3, 4, 5, 6, 99, 7, 8, 9, 10, 11, 12, 99};
    std::string path = output("png_rgb.png");
    ASSERT_EQ(write_png_rgb(path.c_str(), pixels, 7, 2, 2), 1);
    int w = 0, h = 0;
    EXPECT_EQ(read_rgb(path, &w, &h), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(write_png_rgb("/nonexistent-folder/x.png", pixels, 7, 2, 2), 0);
    EXPECT_EQ(write_png_565(path.c_str(), nullptr, 8, 2, 2), 0);
    // Two RGB pixels need 6 bytes, so a pitch of 5 cannot hold a row.
    EXPECT_EQ(write_png_rgb(path.c_str(), pixels, 5, 2, 2), 0);
}

} // namespace
