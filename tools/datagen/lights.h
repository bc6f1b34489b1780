// tools/datagen/lights.h
// The light class files under 3ddata\: lpoint.lst with steady classes, flashes.lst with the
// flashing set of one of them, each with comment and blank lines.
#pragma once
#include <cstdint>
#include <string>

namespace datagen {

// One colour of a definition line: red, green, blue, alpha.
struct light_rgba {
    int32_t r, g, b, a;
};

struct steady_light {
    int32_t index;
    light_rgba glow, core;      // colours A and B of the line
    float glow_width, core_width;
};
// Class 1 lights the generated mast (shape 503). Classes 8 to 16 are the carrier's landing aid
// (shape 1250): the five amber cells, the green datum lamps, the red wave-off lamps and a spare.
constexpr steady_light steady_lights[] = {
    {1, {255, 210, 140, 200}, {255, 255, 235, 255}, 10.0f, 4.0f},
    {2, {255, 40, 30, 180}, {255, 190, 180, 255}, 8.0f, 3.0f},
    {3, {40, 255, 60, 180}, {210, 255, 210, 255}, 8.0f, 3.0f},
    {8, {255, 170, 30, 200}, {255, 230, 160, 255}, 2.0f, 0.8f},
    {9, {255, 170, 30, 200}, {255, 230, 160, 255}, 2.0f, 0.8f},
    {10, {255, 170, 30, 200}, {255, 230, 160, 255}, 2.0f, 0.8f},
    {11, {255, 170, 30, 200}, {255, 230, 160, 255}, 2.0f, 0.8f},
    {12, {255, 170, 30, 200}, {255, 230, 160, 255}, 2.0f, 0.8f},
    {13, {40, 255, 60, 200}, {210, 255, 210, 255}, 2.0f, 0.8f},
    {14, {40, 255, 60, 200}, {210, 255, 210, 255}, 2.0f, 0.8f},
    {15, {255, 30, 20, 220}, {255, 180, 170, 255}, 2.5f, 1.0f},
    {16, {255, 255, 255, 160}, {255, 255, 255, 255}, 1.5f, 0.6f},
};

struct flashing_light {
    int32_t index;
    light_rgba glow, core;      // set 1
    float glow_width, core_width;
    float offset, hold_0, ramp_0_to_1, hold_1, ramp_1_to_0;    // seconds
};
// Class 3 flashes on a 4-second cycle.
constexpr flashing_light flashing_lights[] = {
    {3, {255, 255, 255, 255}, {255, 255, 255, 255}, 4000.0f, 1500.0f, 0.0f, 2.0f, 0.5f, 1.0f, 0.5f},
};

bool write_light_lists(const std::string& folder);

} // namespace datagen
