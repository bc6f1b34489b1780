// tests/support/raster_screen.h
#pragma once
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "library/3dvisual/clip3d.h"
#include "library/graphics/screen.h"
#include "platform/png.h"

namespace test_support {

using point_list = std::vector<std::pair<int32_t, int32_t>>;

// A software screen of the test's own memory, made the active screen, with helpers to read back
// what the rasterisers drew. `background` fills it first.
struct raster_screen {
    int32_t width, height, modulo;
    std::vector<uint16_t> memory;
    skarn::screen_record* screen;

    raster_screen(int32_t w, int32_t h, uint16_t background = 0, int32_t extra = 0)
        : width(w), height(h), modulo(extra), memory(static_cast<size_t>(w + extra) * h, background)
    {
        screen = skarn::assign_screen(w, h, extra, memory.data());
        skarn::set_active_screen(screen);
    }
    ~raster_screen() { skarn::destroy_screen(screen); }

    uint16_t& at(int32_t x, int32_t y) { return memory[static_cast<size_t>(y) * (width + modulo) + x]; }

    // Every pixel that differs from `background`, row by row.
    point_list changed(uint16_t background = 0)
    {
        point_list out;
        for (int32_t y = 0; y < height; y++)
            for (int32_t x = 0; x < width; x++)
                if (at(x, y) != background)
                    out.emplace_back(x, y);
        return out;
    }

    void fill(uint16_t value) { memory.assign(memory.size(), value); }

    // Writes the picture under the test output folder; returns the path or an empty string.
    std::string save_png(const std::string& name)
    {
        std::filesystem::create_directories(SKARN_TEST_OUTPUT);
        std::string path = std::string(SKARN_TEST_OUTPUT) + "/" + name + ".png";
        return platform::write_png_565(path.c_str(), memory.data(), (width + modulo) * 2, width, height) ? path
                                                                                                         : std::string();
    }
};

// Vertices of the test's lists: a window point, or a screen point with the window point equal.
inline skarn::vertex_record vertex_at(int32_t x, int32_t y, skarn::vertex_record* next = nullptr)
{
    skarn::vertex_record v{};
    v.x = v.screen_x = x;
    v.y = v.screen_y = y;
    v.next = next;
    return v;
}

// Sorted copy, for comparing against pixel lists written in any order.
inline point_list sorted(point_list p)
{
    std::sort(p.begin(), p.end(), [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    return p;
}

} // namespace test_support
