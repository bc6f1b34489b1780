// library/fx/lensflare.h
#pragma once
#include <cstdint>

namespace skarn {

// The lens flare: with the sun in front of the eye, two glows on the sun itself and, unless the
// eye is the pilot's own, twelve rings and hexagons strung along the line from the sun through
// the middle of the screen. A strong flare blinds the pilot. Drawn by the frame driver after the
// frame's scene has ended, in a scene of its own.

// Texture stash slot of the first lens-flare picture, -1 until the game textures are loaded; the
// circles, hexagons and the trail follow it in the stash.
extern int32_t flare_index;

// The flare's pictures, by their place after flare_index.
enum : int32_t {
    flare_lens = 0,
    flare_circle1 = 1,
    flare_circle2 = 2,
    flare_circle3 = 3,
    flare_hex1 = 4,
    flare_hex2 = 5,
    flare_hex3 = 6,
};

// Draws the flare for the light-source unit vector (Q31, towards the light).
void lens_flare(const int32_t light_source[3]);

// One screen-space square of half-size trunc(size / 2) centred on (x, y) at depth z, the picture
// once over it, colour trunc(alpha x alpha_scale), red, green, blue on every corner; the device
// clips it at the screen's edge.
void flare_circle(int32_t x, int32_t y, float z, int32_t texture, int32_t size, int32_t alpha, int32_t red,
                  int32_t green, int32_t blue, float alpha_scale);

// ---- Test hooks ---------------------------------------------------------------------------------

// The squares flare_circle drew since lens_flare last began, in order (the first 14 kept).
struct flare_element_record {
    int32_t x, y, size, texture;
    float z;
    uint32_t colour;
};
constexpr int32_t flare_element_log_size = 14;
extern flare_element_record flare_element_log[flare_element_log_size];
extern int32_t flare_element_count;

} // namespace skarn
